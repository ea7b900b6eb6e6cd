//===- formats/handlers/StoppedFiles.cpp - Files a child's limits stopped -===//

#include "formats/handlers/StoppedFiles.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <tuple>

#include "framework/runtime/KelvraLog.h"

namespace Velmira {

namespace {

using Key = std::tuple<uint64_t, uint64_t, int64_t, int64_t, int64_t>;

// Guards the set returned by Files; hold it for every lookup or change.
std::mutex gLock;
std::set<Key>& Files() {
  // Allocated once and never deleted, so the set stays usable while other statics are destroyed at
  // exit.
  static auto* files = new std::set<Key>;
  return *files;
}

bool KeyOf(const std::string& path, Key& key) {
  struct stat info;
  if (path.empty() || ::stat(path.c_str(), &info) != 0)
    return false;
  // Size and modification time are part of the key, so a file rewritten in place no longer matches
  // its old entry.
  key = Key{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size), int64_t(info.st_mtim.tv_sec),
            int64_t(info.st_mtim.tv_nsec)};
  return true;
}

/// The path with control characters shown as '?': a file name never
/// writes escape sequences into the log.
std::string Printable(const std::string& path) {
  std::string out = path;
  // Bytes from 0x80 up pass unchanged, which keeps UTF-8 names readable.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = '?';
  return out;
}

} // namespace

void StoppedFiles::Note(const std::string& path, const char* what) {
  Key key;
  if (!KeyOf(path, key))
    return;
  {
    std::lock_guard<std::mutex> guard(gLock);
    // Insertion and the duplicate test are one step under the lock, so of two threads noting the
    // same file only one goes on to log.
    if (!Files().insert(key).second)
      return;
  }
  const std::string shown = Printable(path);
  std::fprintf(stderr, "Drawing stopped at its limits (%s): %s\n", what, shown.c_str());
  KelvraCommon::LogString("Drawing stopped at its limits (%s): %s", what, shown.c_str());
}

bool StoppedFiles::Stopped(const std::string& path) {
  Key key;
  if (!KeyOf(path, key))
    return false;
  std::lock_guard<std::mutex> guard(gLock);
  return Files().count(key) != 0;
}

void StoppedFiles::Clear() {
  std::lock_guard<std::mutex> guard(gLock);
  Files().clear();
}

} // namespace Velmira
