// PrivateTestFolder.cpp - see PrivateTestFolder.h.
#include "PrivateTestFolder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra_testing {

namespace {

constexpr const char* kRootVariable = "KELVRA_TEST_ROOT";

// Plain storage: the removal runs after every static object of the program
// is gone, these included if they had destructors.
char gMadeRoot[PATH_MAX];
pid_t gMaker = 0;

bool IsPrivateFolder(const char* path) {
  struct stat st;
  return path != nullptr && path[0] == '/' && ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

void RemoveMadeRoot() {
  // A process forked by a test runs the exit handlers too; only the one
  // that made the folder removes it.
  if (gMadeRoot[0] != 0 && ::getpid() == gMaker)
    RemoveTree(gMadeRoot);
}

} // namespace

void RemoveTree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0)
    return;
  if (S_ISDIR(st.st_mode)) {
    if ((st.st_mode & S_IRWXU) != S_IRWXU)
      ::chmod(path.c_str(), st.st_mode | S_IRWXU);
    if (DIR* dir = ::opendir(path.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          RemoveTree(path + "/" + entry->d_name);
      }
      ::closedir(dir);
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

std::string EnterPrivateTestFolder() {
  const char* inherited = std::getenv(kRootVariable);
  if (IsPrivateFolder(inherited))
    return inherited;

  // A test that runs itself again as another user inherits a TMPDIR it
  // cannot write; that run makes its folder in /tmp.
  const char* tmp = std::getenv("TMPDIR");
  struct stat st;
  std::string base = tmp != nullptr && tmp[0] == '/' && ::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode) &&
                             ::access(tmp, W_OK | X_OK) == 0
                         ? std::string(tmp)
                         : std::string("/tmp");
  // Named after the program, so that a folder left by one that was killed
  // tells whose it was.
  std::string root = base + "/kelvra-test-" + program_invocation_short_name + ".XXXXXX";
  if (::mkdtemp(root.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a private test folder in %s: %s\n", base.c_str(), std::strerror(errno));
    return std::string();
  }
  if (root.size() >= sizeof gMadeRoot) {
    std::fprintf(stderr, "the private test folder's path is too long: %s\n", root.c_str());
    ::rmdir(root.c_str());
    return std::string();
  }
  std::memcpy(gMadeRoot, root.c_str(), root.size() + 1);
  gMaker = ::getpid();
  std::atexit(RemoveMadeRoot);

  static const struct {
    const char* variable;
    const char* leaf;
  } kFolders[] = {
      {"TMPDIR", "tmp"},          {"HOME", "home"},           {"XDG_CACHE_HOME", "cache"},
      {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "state"},
      {"XDG_RUNTIME_DIR", "runtime"},
  };
  for (const auto& folder : kFolders) {
    std::string path = root + "/" + folder.leaf;
    if (::mkdir(path.c_str(), 0700) != 0) {
      std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), std::strerror(errno));
      return std::string();
    }
    ::setenv(folder.variable, path.c_str(), 1);
  }
  ::setenv(kRootVariable, root.c_str(), 1);
  return root;
}

} // namespace kelvra_testing
