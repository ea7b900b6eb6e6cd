//===- application/browser/StandardPanelKinds.h - Who makes each panel ----===//
//
// The registry of the standard panels' makers. A browser document's hub
// holds its panels in a fixed order (the content panel, Folders,
// Favorites, Metadata, Keywords, Filter, Preview, Inspector, Collections,
// Export); the classes of most of them live in the components above this
// folder. Each of those components registers the makers of the kinds it
// owns, by the kind's internal name, when it is installed; the hub asks
// the registry for every name in its own order, so neither the set nor the
// order of a hub's panels depends on the order in which the components
// were installed.
//
// One kind has two makers: the side panels make a plain Metadata panel,
// and the Metadata panel's component refines it with its pane and menu.
// A refining maker wins over a base one whichever registers first; two
// makers of the same rank for one kind are a fault, and the first one
// stays.
//
//   kind               base maker            refining maker
//   contentTab         panels/SidePanels
//   foldersTab         panels/SidePanels
//   favoritesTab       panels/SidePanels
//   metadataTab        panels/SidePanels     metadatapanel/PMetadataPane
//   keywordsTab        panels/SidePanels
//   filterTab          panels/SidePanels
//   cinemaPreviewTab   preview/CinemaPreviewTab
//   inspectorTab       panels/SidePanels
//   collectionTab      find/CollectionPane
//   publishTab         webpanels/PublishViews
//
// A kind without a maker (tests of this folder) is a plain
// PBrowserTabPanel, made by the hub. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_STANDARDPANELKINDS_H
#define APPLICATION_BROWSER_STANDARDPANELKINDS_H

#include <cstdint>

namespace Tarvo {
class CString;
} // namespace Tarvo

namespace KelvraUI {

class PBrowserTabHub;
class PBrowserTabPanel;

/// Makes the descriptor of one standard panel kind in the hub, which the
/// descriptor adds itself to; null to have the hub make a plain one.
using StandardPanelMaker = PBrowserTabPanel* (*)(PBrowserTabHub& hub);

/// How a maker stands to another of the same kind.
enum class PanelMakerRank : int32_t {
  kBase = 0,    ///< the kind's own panel class
  kRefining = 1 ///< a class that gives the base one its full pane
};

/// Registers the maker of the standard panel kind with that internal name
/// ("foldersTab" ...) for every hub made afterwards. False, and nothing
/// changes, for a name that is no standard kind, a null maker, or a kind
/// that already has another maker of the same rank; true when the maker is
/// the kind's (also when it already was, or a refining one is).
bool RegisterStandardPanelMaker(const char* name, StandardPanelMaker maker,
                                PanelMakerRank rank = PanelMakerRank::kBase);

/// Forgets every registered maker: hubs made afterwards hold plain panels.
void ForgetStandardPanelMakers();

} // namespace KelvraUI

#endif
