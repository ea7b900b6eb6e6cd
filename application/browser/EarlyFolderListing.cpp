//===- application/browser/EarlyFolderListing.cpp - The first folder, early ===//
#include "application/browser/EarlyFolderListing.h"

#include <string_view>

#include <sys/stat.h>

#include "core/cache/KelvraNode.h"
#include "core/startup/CoreStartup.h"
#include "framework/text/CString.h"

namespace KelvraUI {
namespace {

// Start only needs the listing to get under way, so the callback it registers drops each notice.
void IgnoreNotice(int32_t, int32_t, const KelvraCore::NoticeRef&, const KelvraCore::UserDataRef&) {}

} // namespace

std::string CommandLineFolder(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg.empty())
      continue;
    if (arg[0] == '-') {
      const std::string_view name = arg.substr(1);
      // These options take a value, so i moves past it as well: with "-logfile /tmp /pics", i goes
      // from 1 to 3 and /tmp is not taken for the folder.
      if (name == "logfile" || name == "instance" || name == "specifier")
        ++i;
      continue;
    }
    struct stat st {};
    // The first path that exists decides: a file gives an empty result even if a folder follows,
    // while a path that stat cannot find is passed over.
    if (::stat(argv[i], &st) == 0)
      return S_ISDIR(st.st_mode) ? std::string(arg) : std::string();
  }
  return {};
}

void EarlyFolderListing::Start(int argc, char** argv) {
  const std::string folder = CommandLineFolder(argc, argv);
  if (folder.empty() || !KelvraCore::IsCoreStarted())
    return;
  try {
    fFolder = KelvraCore::KelvraNode::GetNode(Tarvo::CString::FromUTF8(folder));
    if (!fFolder || !fFolder->IsContainer()) {
      fFolder.reset();
      return;
    }
    fInterest = KelvraCore::MakeCallback(&IgnoreNotice, {});
    fFolder->AddInfosetCallback(fInterest);
    fFolder->GetChildren(nullptr, nullptr, fInterest, KelvraCore::kPriorityNormal,
                         KelvraCore::kLevelUnlimited);
  } catch (...) {
    End();
  }
}

void EarlyFolderListing::End() {
  // An exception in Start can leave only fFolder set, hence the test of both; after the resets a
  // second call, such as the destructor's, does nothing.
  if (fFolder && fInterest) {
    fFolder->RemoveChildrenCallback(fInterest);
    fFolder->RemoveInfosetCallback(fInterest);
  }
  fInterest.reset();
  fFolder.reset();
}

} // namespace KelvraUI
