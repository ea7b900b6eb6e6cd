//===- application/preview/PresentationDocuments.h - Shows the shell starts -===//
//
// What the application's requests reach of the full-screen presentations:
// a slideshow or review mode made and opened on an origin browser
// document, whether a show runs, stopping it, closing a review and
// deleting a half-made document. Both present the origin window's items
// by the review rule: every shown item when at most one is selected, else
// the selection; a slideshow starts at the first selected item, its movie
// and sound items shown by movie items. The browser window's full-screen
// preview is a show of the items it hands over, paused at its start item.
//
// Documents are the shell's handles (ShellDocument.h). The backdrop windows
// and the slideshow options dialog are not built here.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_PRESENTATIONDOCUMENTS_H
#define APPLICATION_PREVIEW_PRESENTATIONDOCUMENTS_H

#include <memory>

#include "application/preview/CinemaBrowser.h"
#include "application/preview/CinemaShow.h"

namespace KelvraUI {

/// Slides of nodes: their previews, and movie items for movies and sounds.
class NodeShowSource : public CinemaShowSource {
public:
  NodeShowSource(CinemaNodeList nodes, std::shared_ptr<CinemaBrowserSource> pictures);
  int32_t Count() const override { return static_cast<int32_t>(fNodes.size()); }
  bool Fetch(int32_t index, int32_t maxWidth, int32_t maxHeight, CinemaSlide& out) override;
  std::unique_ptr<CinemaMovieSource> MovieAt(int32_t index) override;

private:
  std::vector<CinemaNodeRef> fNodes;
  std::shared_ptr<CinemaBrowserSource> fPictures;
};

class BrowserWindow;
class PresentationHost;

/// The presentations as the shell drives them (DocumentHost.h); one for
/// the program, which its entry hands to the application object.
PresentationHost& GetPresentationHost();
/// The browser window's full-screen preview: a show of the items from the
/// start item, paused, in a full-screen document of its own (the one it
/// replaces goes). False when it could not be made.
bool ShowItemsFullScreen(BrowserWindow& window, const KelvraCore::NodeList& items,
                         const KelvraCore::KelvraNodeRef& start);
/// Installs the slideshow's window.
void InstallPresentationDocuments();

} // namespace KelvraUI

#endif
