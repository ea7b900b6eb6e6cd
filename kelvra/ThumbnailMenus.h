//===- kelvra/ThumbnailMenus.h - The pane's context menus' calls ---------------===//
//
// Gives the content pane's context menus what lies above the pane: the
// contextual menu factory with its script elements, the favourites, the
// batch rename's test, the menu bar's submenus, the raw converter's
// presets and the Tools menu's metadata templates; File Info the metadata panel's dialog and the queue of
// metadata edits; the paste of develop settings the converter's settings
// operation.
//
//===----------------------------------------------------------------------===//
#ifndef KELVRA_THUMBNAILMENUS_H
#define KELVRA_THUMBNAILMENUS_H

namespace KelvraUI {

class DevelopSettingsServices;
class FileInfoServices;
class ThumbnailMenuServices;

/// The program's ones; its entry hands them to the application object.
DevelopSettingsServices& GetDevelopSettingsServices();
FileInfoServices& GetFileInfoServices();
ThumbnailMenuServices& GetThumbnailMenuServices();

} // namespace KelvraUI

#endif
