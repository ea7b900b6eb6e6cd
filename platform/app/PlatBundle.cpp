//===- platform/app/PlatBundle.cpp - The program's folders and preference files ===//
#include "platform/app/PlatBundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/fs/PlatFS.h"

namespace plat::app {

namespace {

constexpr int16_t kBdNamErr = -37;
constexpr int16_t kParamErr = -50;
constexpr uint32_t kPreferencesFolderType = 0x70726566; // 'pref'

std::string Dirname(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Leaf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& leaf) {
  return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

bool IsLeaf(const std::string& leaf) {
  return !leaf.empty() && leaf != "." && leaf != ".." && leaf.find('/') == std::string::npos &&
         leaf.find('\0') == std::string::npos;
}

} // namespace

BundleLayout LayoutForExecutable(const std::string& executablePath) {
  BundleLayout layout;
  layout.executableFile = executablePath;
  layout.executable = Dirname(executablePath);
  layout.prefix = Leaf(layout.executable) == "bin" ? Dirname(layout.executable) : layout.executable;
  layout.resources = Join(Join(layout.prefix, "share"), "kelvra");
  layout.frameworks = Join(Join(layout.prefix, "lib"), "kelvra");
  layout.plugins = Join(layout.frameworks, "plugins");
  return layout;
}

const BundleLayout& MainBundle() {
  static const BundleLayout layout = [] {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("/");
    return LayoutForExecutable(path);
  }();
  return layout;
}

std::string PreferencesFolder() {
  fs::Ref folder;
  if (fs::FindFolder(fs::kUserDomain, kPreferencesFolderType, true, folder) != 0)
    return std::string();
  return folder.path;
}

int16_t ReplaceFileContents(const std::string& folder, const std::string& leaf, const void* data,
                            std::size_t size) {
  if (!IsLeaf(leaf))
    return kBdNamErr;
  if (folder.empty() || (size != 0 && data == nullptr))
    return kParamErr;
  std::string temp = Join(folder, "." + leaf + ".XXXXXX");
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return fs::ErrnoToResult(errno);
  // The new file keeps the old one's permissions when there is one.
  struct stat old;
  if (::stat(Join(folder, leaf).c_str(), &old) == 0 && S_ISREG(old.st_mode))
    ::fchmod(fd, old.st_mode & 07777);
  else
    ::fchmod(fd, 0600);
  int err = 0;
  const char* p = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0 && err == 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno != EINTR)
        err = errno;
    } else {
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  if (err == 0 && ::fsync(fd) != 0)
    err = errno;
  if (::close(fd) != 0 && err == 0)
    err = errno;
  if (err == 0 && ::rename(temp.c_str(), Join(folder, leaf).c_str()) != 0)
    err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return fs::ErrnoToResult(err);
  }
  return 0;
}

} // namespace plat::app
