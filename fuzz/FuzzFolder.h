// FuzzFolder.h - a scratch folder for a fuzz target's files.
//
// Made under $TMPDIR (the replay runner points it into the test process's
// private folder), or /tmp when that is unset, and removed when the process
// that made it exits, so that no run leaves one behind.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

/// A new folder named PREFIX followed by six random characters; "" when
/// none can be made.
inline std::string MakeScratchFolder(const char* prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  if (::mkdtemp(path.data()) == nullptr)
    return std::string();
  static std::string made;
  static pid_t maker = 0;
  if (made.empty()) {
    made = path;
    maker = ::getpid();
    std::atexit([] {
      if (::getpid() == maker) {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
      }
    });
  }
  return path;
}

/// The stem of this process's scratch files: "input" in a folder named
/// PREFIX and six random characters, made at the first call.
inline const std::string& ScratchStem(const char* prefix) {
  static const std::string stem = MakeScratchFolder(prefix) + "/input";
  return stem;
}

} // namespace fuzz
