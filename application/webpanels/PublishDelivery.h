//===- application/webpanels/PublishDelivery.h - Renditions to their folder =//
//
// The publish movie here is a web page, which cannot touch files: the
// program makes the private folder a job's renditions are written into and
// moves the finished renditions into the folder the user chose.
//
//   MakePublishTempFolder     a new folder (0700) "Renditions-XXXXXX" in the
//                             "Export Panel" support folder
//   DeliverPublishRenditions  moves each rendition into the folder under its
//                             own name, or the first free variant of it
//                             ("a (1).jpg"): a file already there is never
//                             replaced. Across file systems the rendition
//                             is copied and then removed.
//   RemovePublishTempFolder   the folder and what is left in it
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_PUBLISHDELIVERY_H
#define APPLICATION_WEBPANELS_PUBLISHDELIVERY_H

#include <string>
#include <utility>
#include <vector>

namespace KelvraUI {

/// Empty when no folder could be made.
std::string MakePublishTempFolder();

/// (rendition, delivered path) of each rendition moved, in order; none
/// when folder is not an existing folder given by its absolute path.
/// Renditions that are missing or no plain file are left out.
std::vector<std::pair<std::string, std::string>>
DeliverPublishRenditions(const std::string& folder, const std::vector<std::string>& renditions);

void RemovePublishTempFolder(const std::string& folder);

} // namespace KelvraUI

#endif
