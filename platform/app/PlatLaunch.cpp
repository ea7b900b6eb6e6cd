//===- platform/app/PlatLaunch.cpp - Item kinds and display names ---------===//
#include "platform/app/PlatLaunch.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/app/PlatDesktop.h"
#include "platform/fs/PlatFSInternal.h"

namespace plat::app {
namespace {

using fs::internal::LeafOf;

bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

// Only ASCII letters: the names are matched against ASCII endings, which no
// other byte's case could make or break.
std::string LowerASCII(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool StartsAsProgram(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return false;
  char head[4] = {};
  ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return (n == 4 && std::memcmp(head,
                                "\x7f"
                                "ELF",
                                4) == 0) ||
         (n >= 2 && head[0] == '#' && head[1] == '!');
}

/// A regular file that starts a program when it is opened: a desktop entry,
/// or an executable ELF image or "#!" script. With kept, the first bytes of
/// a file whose status is kept (one being listed) are read once for it.
bool StartsProgram(const std::string& path, const struct stat& st, const std::string& lowerLeaf,
                   bool kept = false) {
  if (!S_ISREG(st.st_mode))
    return false;
  if (EndsWith(lowerLeaf, ".desktop"))
    return true;
  if (!(st.st_mode & 0111))
    return false;
  if (!kept)
    return StartsAsProgram(path);
  if (const int head = fs::internal::KeptProgramHead(path); head >= 0)
    return head == 1;
  const bool starts = StartsAsProgram(path);
  fs::internal::KeepProgramHead(path, starts);
  return starts;
}

/// Read afresh: the check made before an item is opened.
bool StartsProgram(const std::string& path, const struct stat& st) {
  return S_ISREG(st.st_mode) && StartsProgram(path, st, LowerASCII(LeafOf(path)));
}

} // namespace

bool IsForeignProgram(const std::string& path) {
  if (path.empty())
    return false;
  // A plain file that is neither executable nor a desktop entry starts
  // nothing, wherever the links among its folders lead: its own status,
  // read afresh as the check before opening must, settles it without
  // resolving each folder of its path.
  struct stat own;
  if (::lstat(path.c_str(), &own) == 0 && S_ISREG(own.st_mode) && !MayStartProgram(LeafOf(path), own.st_mode))
    return false;
  char resolved[PATH_MAX];
  struct stat st;
  if (::realpath(path.c_str(), resolved) == nullptr ||
      ::stat(resolved, &st) != 0)
    return false;
  return StartsProgram(resolved, st) && !InApplicationFolder(path);
}

bool MayStartProgram(std::string_view leaf, uint32_t mode) {
  if (!S_ISREG(mode))
    return false;
  if (mode & 0111)
    return true;
  // The tail's letters in either case, without a lowered copy.
  constexpr std::string_view kTail = ".desktop";
  if (leaf.size() <= kTail.size())
    return false;
  leaf.remove_prefix(leaf.size() - kTail.size());
  for (std::size_t i = 0; i < kTail.size(); ++i) {
    char c = leaf[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != kTail[i])
      return false;
  }
  return true;
}

int16_t CopyItemInfo(const fs::Ref& item, uint32_t& flags) {
  flags = 0;
  // The reference's check and the status come from one read (the status
  // a listing already holds, when it holds one).
  struct stat st;
  if (int16_t err = fs::internal::StatRef(item, st))
    return err;
  const std::string leaf = LowerASCII(LeafOf(item.path));
  if (!leaf.empty() && leaf[0] == '.')
    flags |= kItemIsInvisible;
  if (S_ISLNK(st.st_mode)) {
    flags |= kItemIsSymlink | kItemIsAlias;
    return fs::kNoErr;
  }
  if (S_ISDIR(st.st_mode)) {
    flags |= kItemIsContainer;
    fs::CatalogInfo info;
    if (fs::GetCatalogInfo(item, fs::kCatInfoParentDirID, &info, nullptr, nullptr) == fs::kNoErr &&
        info.parentDirID == fs::kRootParentID)
      flags |= kItemIsVolume;
    static const char* const kPackages[] = {".app", ".bundle", ".framework", ".plugin", ".kext"};
    for (const char* tail : kPackages)
      if (EndsWith(leaf, tail))
        flags |= kItemIsPackage;
    if (EndsWith(leaf, ".app"))
      flags |= kItemIsApplication;
    return fs::kNoErr;
  }
  flags |= kItemIsPlainFile;
  if (StartsProgram(item.path, st, leaf, true))
    flags |= InApplicationFolder(item.path) ? kItemIsApplication : kItemIsForeignProgram;
  return fs::kNoErr;
}

int16_t CopyDisplayName(const fs::Ref& item, std::string& name) {
  name.clear();
  uint32_t flags = 0;
  if (int16_t err = CopyItemInfo(item, flags))
    return err;
  if (int16_t err = fs::GetCatalogInfo(item, 0, nullptr, &name, nullptr))
    return err;
  const std::string lower = LowerASCII(name);
  if ((flags & kItemIsContainer) && EndsWith(lower, ".localized"))
    name.resize(name.size() - 10);
  else if ((flags & kItemIsApplication) && EndsWith(lower, ".app"))
    name.resize(name.size() - 4);
  else if ((flags & kItemIsApplication) && EndsWith(lower, ".desktop"))
    name.resize(name.size() - 8);
  return fs::kNoErr;
}

int16_t CopyKindString(const fs::Ref& item, std::string& kind) {
  kind.clear();
  uint32_t flags = 0;
  if (int16_t err = CopyItemInfo(item, flags))
    return err;
  if (flags & kItemIsAlias) {
    kind = "Alias";
  } else if (flags & kItemIsVolume) {
    kind = "Volume";
  } else if (flags & (kItemIsApplication | kItemIsForeignProgram)) {
    const bool launcher = EndsWith(LowerASCII(LeafOf(item.path)), ".desktop");
    if (flags & kItemIsForeignProgram)
      kind = launcher ? "Application Launcher" : "Unix Executable File";
    else
      kind = (flags & kItemIsContainer) || launcher ? "Application" : "Unix Executable File";
  } else if (flags & kItemIsContainer) {
    kind = "Folder";
  } else {
    const std::string leaf = LeafOf(item.path);
    std::size_t dot = leaf.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == leaf.size()) {
      kind = "Document";
    } else {
      for (char c : leaf.substr(dot + 1))
        kind += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      kind += " File";
    }
  }
  return fs::kNoErr;
}

} // namespace plat::app
