//===- kelvra/ThumbnailMenus.h - The pane's context menus' calls ---------------===//
//
// Gives the content pane's context menus what lies above the pane: the
// contextual menu factory with its script elements, the favourites, the
// batch rename's test, the menu bar's submenus and the raw converter's
// presets, and the paste of develop settings the converter's settings
// operation.
//
//===----------------------------------------------------------------------===//
#ifndef KELVRA_THUMBNAILMENUS_H
#define KELVRA_THUMBNAILMENUS_H

namespace KelvraUI {

class DevelopSettingsServices;

void InstallThumbnailMenus();
/// The program's one; its entry hands it to the application object.
DevelopSettingsServices& GetDevelopSettingsServices();

} // namespace KelvraUI

#endif
