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

} // namespace plat::app
