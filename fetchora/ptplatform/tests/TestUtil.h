//===- fetchora/ptplatform/tests/TestUtil.h -------------------------------===//
//
// Small helpers shared by the platform layer's tests.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_TESTS_TESTUTIL_H
#define FETCHORA_PTPLATFORM_TESTS_TESTUTIL_H

#include <string>
#include <vector>

// A zero-terminated UTF-16 copy of ASCII or UTF-8 text.
std::vector<unsigned short> U16(const std::string& utf8);
std::string ToUtf8(const unsigned short* s);

// A fresh private folder removed with its contents at destruction.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// Waits until the thread tid of this process sleeps in the kernel (blocked
// in a wait); false when it ended first or did not block within a minute.
bool WaitUntilAsleep(int tid);

// Captures what is written to standard error between construction and text().
class StderrCapture {
public:
  StderrCapture();
  ~StderrCapture();
  std::string text();

private:
  int saved_;
  std::string file_;
  bool done_ = false;
};

#endif
