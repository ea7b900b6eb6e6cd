//===- formats/handlers/tests/HandlerTestSupport.h - Shared test helpers --===//
#ifndef FORMATS_HANDLERS_TESTS_HANDLERTESTSUPPORT_H
#define FORMATS_HANDLERS_TESTS_HANDLERTESTSUPPORT_H

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/ZFileSpec.h"
#include "framework/text/CString.h"
#include "platform/fs/PlatFS.h"

namespace handlers_test {

/// One private folder for the process, with the desktop folders inside it.
inline const std::string& SandboxRoot() {
  // The string is allocated with new and not deleted, so it outlives the static destructors and
  // the exit handler below can still read it. The lambda runs once, on the first call.
  static const std::string& root = *new std::string([] {
    std::string templ = std::filesystem::temp_directory_path().string() + "/handlers-tests-XXXXXX";
    // mkdtemp replaces the six X's inside templ itself, so after this line templ holds the name of
    // the folder that was created.
    if (::mkdtemp(templ.data()) == nullptr)
      std::abort();
    char real[PATH_MAX];
    // A temporary folder reached through a symbolic link is replaced by its resolved path; if that
    // fails, the created name is used as it is.
    std::string base = ::realpath(templ.c_str(), real) ? real : templ;
    for (const char* sub : {"/data", "/config", "/cache", "/run"})
      std::filesystem::create_directories(base + sub);
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
    // This call to SandboxRoot() runs at exit, when the string is complete. Calling it inside the
    // initializer would enter the same static again before it is ready.
    std::atexit([] { std::filesystem::remove_all(SandboxRoot()); });
    return base;
  }());
  return root;
}

// Writing a name a second time replaces the earlier file. The temporary stream closes at the end
// of its statement, so the bytes are flushed before the path is returned.
inline std::string WriteFile(const std::string& name, const std::string& bytes) {
  const std::string path = SandboxRoot() + "/" + name;
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

// A file that does not open gives an empty string, the same as an empty file.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Sets the Finder type (and creator) of a file.
inline void SetTypeCreator(const std::string& path, uint32_t type, uint32_t creator = 0) {
  plat::fs::Ref ref;
  // ASSERT_EQ leaves this helper alone, not the calling test, and needs a void return type.
  ASSERT_EQ(plat::fs::MakeRef(path.c_str(), ref, nullptr), 0);
  plat::fs::CatalogInfo info;
  // Both codes are stored high byte first: type 0x4A504547 becomes 4A 50 45 47 in bytes 0 to 3,
  // and the creator fills bytes 4 to 7.
  for (int i = 0; i < 4; ++i) {
    info.finderInfo[i] = uint8_t(type >> (24 - 8 * i));
    info.finderInfo[4 + i] = uint8_t(creator >> (24 - 8 * i));
  }
  ASSERT_EQ(plat::fs::SetCatalogInfo(ref, plat::fs::kCatInfoFinderInfo, info), 0);
}

/// Replaces the resource fork of a file.
inline void SetResourceFork(const std::string& path, const std::string& fork) {
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(path.c_str(), ref, nullptr), 0);
  int16_t number = -1;
  ASSERT_EQ(plat::fs::OpenFork(ref, true, plat::fs::kRdWrPerm, number), 0);
  // Emptying the fork first drops the old tail, which would otherwise remain after a shorter
  // replacement.
  ASSERT_EQ(plat::fs::SetForkSize(number, plat::fs::kFSFromStart, 0), 0);
  ASSERT_EQ(plat::fs::WriteFork(number, plat::fs::kFSFromStart, 0, fork.size(), fork.data(), nullptr), 0);
  plat::fs::CloseFork(number);
}

// A file or fork that cannot be opened gives an empty string, so the caller cannot tell it from an
// empty fork.
inline std::string GetResourceFork(const std::string& path) {
  plat::fs::Ref ref;
  if (plat::fs::MakeRef(path.c_str(), ref, nullptr) != 0)
    return std::string();
  int16_t number = -1;
  if (plat::fs::OpenFork(ref, true, plat::fs::kRdPerm, number) != 0)
    return std::string();
  uint64_t size = 0;
  plat::fs::GetForkSize(number, size);
  std::string bytes(size, '\0');
  plat::fs::ReadFork(number, plat::fs::kFSFromStart, 0, size, bytes.data(), nullptr);
  plat::fs::CloseFork(number);
  return bytes;
}

inline ZFileSpec SpecFor(const std::string& path) { return ZFileSpec(Tarvo::CString::FromUTF8(path)); }

/// The folder of the committed test files.
inline std::string DataPath(const std::string& name) { return std::string("tests/data/") + name; }

} // namespace handlers_test

#endif
