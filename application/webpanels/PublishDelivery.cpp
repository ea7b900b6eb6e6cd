//===- application/webpanels/PublishDelivery.cpp - Renditions to their folder =//

#include "application/webpanels/PublishDelivery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "application/shell/PPreferences.h"
#include "core/operators/UniqueNames.h"
#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {

namespace {

// Gives a publish job a private folder and later moves its finished files to the chosen folder
// without replacing what is there. DeliverPublishRenditions checks the destination once, then
// handles each rendition by itself, so one that fails is left out while the rest go on.
// MoveWithoutReplacing picks a free name and lets the move or copy itself confirm it. Failures
// show as empty strings or missing pairs.
constexpr int16_t kNameTaken = -48;    // an item of that name is there
constexpr int16_t kOtherVolume = -1303; // a move across file systems

std::string LeafOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A slash at 0 is the root itself: "/a.jpg" gives "/", where substr would give an empty path.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

/// Moves (or copies and removes) the file under the first free name; the
/// name taken, or empty.
std::string MoveWithoutReplacing(const plat::fs::Ref& file, const plat::fs::Ref& folder,
                                 const std::string& leaf) {
  // A name taken between the choice and the move is chosen again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string target = KelvraCore::UniqueTargetPath(folder.path + "/" + leaf, false);
    const std::string name = LeafOf(target);
    int16_t result = plat::fs::MoveObject(file, folder, name, false, nullptr);
    if (result == kOtherVolume) {
      result = plat::fs::CopyObject(file, folder, name, false, nullptr, nullptr);
      // Removed only once the copy has answered 0, so a failed copy leaves the rendition where it
      // was.
      if (result == 0)
        ::unlink(file.path.c_str());
    }
    if (result == 0)
      return target;
    // Only a taken name is worth another try; any other error ends the attempts at once.
    if (result != kNameTaken)
      return std::string();
  }
  return std::string();
}

} // namespace

std::string MakePublishTempFolder() {
  const std::string parent = AppSupportFilePath("Export Panel");
  if (parent.empty() || (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST))
    return std::string();
  std::string folder = parent + "/Renditions-XXXXXX";
  // mkdtemp writes the chosen letters over the six X in place, so folder holds the real path
  // afterwards.
  if (::mkdtemp(folder.data()) == nullptr)
    return std::string();
  return folder;
}

std::vector<std::pair<std::string, std::string>>
DeliverPublishRenditions(const std::string& folder, const std::vector<std::string>& renditions) {
  std::vector<std::pair<std::string, std::string>> delivered;
  plat::fs::Ref destination;
  bool isFolder = false;
  if (folder.empty() || folder.front() != '/' ||
      plat::fs::MakeRef(folder.c_str(), destination, &isFolder) != 0 || !isFolder)
    return delivered;
  for (const std::string& rendition : renditions) {
    plat::fs::Ref parent, file;
    struct stat info {};
    // The empty test guards front(), and lstat does not follow links, so a symbolic link to a
    // picture is skipped too.
    if (rendition.empty() || rendition.front() != '/' ||
        plat::fs::MakeRef(FolderOf(rendition).c_str(), parent, nullptr) != 0 ||
        plat::fs::MakeChildRef(parent, LeafOf(rendition), file) != 0 ||
        ::lstat(file.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    std::string target = MoveWithoutReplacing(file, destination, LeafOf(rendition));
    if (!target.empty())
      delivered.emplace_back(rendition, std::move(target));
  }
  return delivered;
}

void RemovePublishTempFolder(const std::string& folder) {
  plat::fs::Ref ref;
  // An empty path, as MakePublishTempFolder gives on failure, is ignored.
  if (!folder.empty() && plat::fs::MakeRef(folder.c_str(), ref, nullptr) == 0)
    plat::fs::DeleteTree(ref);
}

} // namespace KelvraUI
