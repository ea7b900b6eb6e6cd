//===- fetchora/ptplatform/tests/TestUtil.cpp -----------------------------===//
//
// Small helpers shared by the platform layer's tests.
//
//===----------------------------------------------------------------------===//
#include "TestUtil.h"

#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// Gives the tests text conversion through the platform's own converters, throw-away files and
// folders, capture of standard error and a check that a thread is blocked. Each text helper calls
// its converter twice: a null output measures the result in bytes, then a buffer of that size
// takes it. StderrCapture points descriptor 2 at a temporary file until the first text() call or
// its destruction, whichever comes first.
std::vector<unsigned short> U16(const std::string& utf8) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto length = static_cast<unsigned int>(utf8.size());
  std::vector<unsigned short> out(UTF8ToUTF16HostEndian(bytes, length, nullptr) / 2);
  UTF8ToUTF16HostEndian(bytes, length, out.data());
  return out;
}

std::string ToUtf8(const unsigned short* s) {
  const unsigned int bytes = (ptucslen(s) + 1) * 2;
  std::string out(UTF16HostEndianToUTF8(s, bytes, nullptr), '\0');
  UTF16HostEndianToUTF8(s, bytes, reinterpret_cast<unsigned char*>(out.data()));
  // The measured size counts the terminating zero, which must not stay in the string as a
  // character.
  out.pop_back();
  return out;
}

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp writes the final name over the X's in place.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/ptplatform-test-XXXXXX";
  if (!mkdtemp(templ.data()))
    std::abort();
  path_ = templ;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Folders a test made read-only must become writable to go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // chmod follows links, so a link is skipped to leave its target's mode alone.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      ::chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link still exists.
  return ::lstat(path.c_str(), &st) == 0;
}

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  char name[] = "/tmp/ptplatform-stderr-XXXXXX";
  const int fd = mkstemp(name);
  file_ = name;
  saved_ = ::dup(2);
  ::dup2(fd, 2);
  ::close(fd);
}

std::string StderrCapture::text() {
  if (!done_) {
    // Text still buffered must reach the file before descriptor 2 goes back.
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    done_ = true;
  }
  std::string t = ReadFile(file_);
  return t;
}

StderrCapture::~StderrCapture() {
  text();
  ::unlink(file_.c_str());
}

bool WaitUntilAsleep(int tid) {
  const std::string stat = "/proc/self/task/" + std::to_string(tid) + "/stat";
  for (int i = 0; i < 60000; ++i) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "tid (name) S ...": the state follows the last parenthesis.
    const std::size_t close = text.rfind(')');
    // In "7 (a) S 1" the last parenthesis is at 4 and the state at 6. A thread that has ended
    // leaves nothing to read.
    if (!in || close == std::string::npos || close + 2 >= text.size())
      return false;
    const char state = text[close + 2];
    if (state == 'S' || state == 'D')
      return true;
    usleep(1000);
  }
  return false;
}
