//===- kelvra/ThumbnailMenus.h - The pane's context menus' calls ---------------===//
//
// Gives the content pane's context menus what lies above the pane: the
// contextual menu factory with its script elements, the favourites, the
// batch rename's test, the menu bar's submenus and the raw converter's
// presets.
//
//===----------------------------------------------------------------------===//
#ifndef KELVRA_THUMBNAILMENUS_H
#define KELVRA_THUMBNAILMENUS_H

namespace KelvraUI {

void InstallThumbnailMenus();

} // namespace KelvraUI

#endif
