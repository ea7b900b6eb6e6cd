//===- fetchora/ptplatform/linux/PtTempFolder.cpp -------------------------===//
//
// The process's private folder for temporary files.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtTempFolder.h"
#include "fetchora/ptplatform/public/includes/PtException.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real folder (not a link) owned by this user that nobody else can enter.
bool isPrivateFolder(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a link to a folder is refused. The mask 077 covers group
  // and others: mode 0700 passes, 0750 does not.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string tempFolderMakeFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && *runtime == '/' && isPrivateFolder(runtime)) {
    const std::string folder = std::string(runtime) + "/fetchora";
    // A folder left from before is accepted, but mkdir says nothing about its owner or mode, hence
    // the check that follows.
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
      if (isPrivateFolder(folder))
        return folder;
    }
  }
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base == '/' ? base : "/tmp") + "/fetchora-XXXXXX";
  // Replaces the X characters in place and makes a new folder with mode 0700.
  if (!::mkdtemp(templ.data()))
    throw PtExSystem(PtErrorCode(), PT_WHERE, nullptr);
  return templ;
}

} // namespace

std::string PtPrivateTempFolder() {
  static std::mutex lock;
  static std::string folder;
  std::lock_guard<std::mutex> guard(lock);
  // Checked again on each call, so a folder deleted or opened up to others meanwhile is replaced
  // by a new one.
  if (folder.empty() || !isPrivateFolder(folder))
    folder = tempFolderMakeFolder();
  return folder;
}
