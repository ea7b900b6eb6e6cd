//===- core/fs/HiddenFileList.cpp - A folder's ".hidden" list ---===//

#include "core/fs/HiddenFileList.h"

#include <sys/stat.h>

#include <map>
#include <mutex>

#include "platform/fs/PlatFS.h"

namespace KelvraCore {

namespace {

std::string LowerASCII(std::string_view given) {
  std::string text(given);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

struct KeptList {
  struct timespec modified {};
  off_t size = -1;
  std::shared_ptr<const HiddenNames> names;
};

struct Kept {
  std::mutex lock;
  std::map<std::string, KeptList> lists;
};

Kept& TheKept() {
  static Kept* kept = new Kept();
  return *kept;
}

// Never destroyed: a listing on a worker thread may still ask for it while
// the process's static objects end at exit.
const std::shared_ptr<const HiddenNames>& NoNames() {
  static const auto* none = new std::shared_ptr<const HiddenNames>(std::make_shared<HiddenNames>());
  return *none;
}

/// The folder's lists kept: a bound on how many folders are remembered.
constexpr std::size_t kKeptFolders = 256;

thread_local HiddenListingScope* tScope = nullptr;

} // namespace

std::shared_ptr<const HiddenNames> ParseHiddenFile(const std::string& bytes) {
  auto names = std::make_shared<HiddenNames>();
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos)
      end = bytes.size();
    if (end > start)
      names->insert(LowerASCII(std::string_view(bytes).substr(start, end - start)));
    start = end + 1;
  }
  return names;
}

std::shared_ptr<const HiddenNames> GetHiddenNames(const std::string& folder) {
  const std::string path = folder + "/.hidden";
  struct stat info {};
  Kept& kept = TheKept();
  if (plat::fs::LStatus(path, info) != 0 || !S_ISREG(info.st_mode)) {
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.lists.erase(folder);
    return NoNames();
  }
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    auto it = kept.lists.find(folder);
    if (it != kept.lists.end() && it->second.size == info.st_size &&
        it->second.modified.tv_sec == info.st_mtim.tv_sec &&
        it->second.modified.tv_nsec == info.st_mtim.tv_nsec)
      return it->second.names;
  }
  std::string bytes;
  std::shared_ptr<const HiddenNames> names =
      plat::fs::ReadSmallFile(path, bytes, kHiddenFileCap) ? ParseHiddenFile(bytes) : NoNames();
  std::lock_guard<std::mutex> hold(kept.lock);
  if (kept.lists.size() >= kKeptFolders && kept.lists.find(folder) == kept.lists.end())
    kept.lists.clear();
  kept.lists[folder] = KeptList{info.st_mtim, info.st_size, names};
  return names;
}

bool IsNameInHiddenFile(std::string_view folder, std::string_view name) {
  for (const HiddenListingScope* scope = tScope; scope; scope = scope->fOuter)
    if (scope->fFolder == folder)
      return !scope->fNames->empty() && scope->fNames->count(LowerASCII(name)) != 0;
  auto names = GetHiddenNames(std::string(folder));
  return !names->empty() && names->count(LowerASCII(name)) != 0;
}

HiddenListingScope::HiddenListingScope(const std::string& folder)
    : fFolder(folder), fNames(GetHiddenNames(folder)), fOuter(tScope) {
  tScope = this;
}

HiddenListingScope::~HiddenListingScope() { tScope = fOuter; }

HiddenListingScope* HiddenListingScope::Find(std::string_view folder) {
  for (HiddenListingScope* scope = tScope; scope; scope = scope->fOuter)
    if (scope->fFolder == folder)
      return scope;
  return nullptr;
}

} // namespace KelvraCore
