//===- platform/app/PlatBundle.cpp ----------------------------------------===//
//
// The program's folders and preference files.
//
//===----------------------------------------------------------------------===//
#include "platform/app/PlatBundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/fs/PlatFS.h"
#include "platform/fs/PlatFSInternal.h"

namespace plat::app {

namespace {

// Works out the program's folders from the path of its executable, and asks the File Manager layer
// for the preferences folder. MainBundle reads the path once and passes it to LayoutForExecutable;
// PreferencesFolder stands apart and asks anew on each call.
constexpr int16_t kBdNamErr = -37;
constexpr int16_t kParamErr = -50;
constexpr uint32_t kPreferencesFolderType = 0x70726566; // 'pref'

using fs::internal::JoinPath;
using fs::internal::LeafOf;

// Unlike ParentPath, a bare name (a program started from its own folder)
// lies in ".".
std::string Dirname(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  // A slash at index 0 means the file lies in the root, where substr would give an empty string.
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

BundleLayout LayoutForExecutable(const std::string& executablePath) {
  BundleLayout layout;
  layout.executableFile = executablePath;
  layout.executable = Dirname(executablePath);
  // /opt/k/bin/tool gives the prefix /opt/k, while /tmp/out/tool gives /tmp/out, the same as its
  // executable folder.
  layout.prefix =
      LeafOf(layout.executable) == "bin" ? Dirname(layout.executable) : layout.executable;
  layout.resources = JoinPath(JoinPath(layout.prefix, "share"), "kelvra");
  layout.frameworks = JoinPath(JoinPath(layout.prefix, "lib"), "kelvra");
  layout.plugins = JoinPath(layout.frameworks, "plugins");
  return layout;
}

const BundleLayout& MainBundle() {
  static const BundleLayout layout = [] {
    char buffer[PATH_MAX];
    // readlink writes no terminator, so the string is built from the count n.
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
