//===- application/metadatapanel/PMetadataMenu.h - The Metadata panel's flyout menu ===//
//
// One menu shared by every Metadata panel of the process (made with the
// first panel, destroyed with the last): Find, the font size steps,
// Preferences, the placard switch, Create Metadata Template, and the
// Edit, Append and Replace template submenus, refilled for the window of
// the Metadata pane the menu is updated for.
//
// The six commands are one block of item ids made from
// "Kelvra/MetadataMenu/Base"; the pane handles and enables them.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_PMETADATAMENU_H
#define APPLICATION_METADATAPANEL_PMETADATAMENU_H

#include "framework/menus/CMenu.h"

namespace KelvraUI {

class PMetadataMenu : public Tarvo::CMenu {
public:
  enum Command : unsigned long {
    kFind = 0,
    kIncreaseFont = 1,
    kDecreaseFont = 2,
    kPreferences = 3,
    kShowPlacard = 4,
    kCreateTemplate = 5,
    kCommandCount = 6,
  };

  PMetadataMenu();
  unsigned long UpdateAt(Tarvo::CMessenger& receiver, Tarvo::CMenu* menu, unsigned long position,
                         bool forKey, bool skip) override;

  /// The item id of a command of the block.
  static Tarvo::CItemID CommandID(Command command);
  /// The command of an id of the block; false for another id.
  static bool IsCommand(const Tarvo::CObjID& id, Command& command);
};

/// The shared menu: Acquire makes it with the first panel, Release
/// destroys it with the last.
PMetadataMenu* AcquireMetadataMenu();
void ReleaseMetadataMenu();
PMetadataMenu* GetMetadataMenu();

} // namespace KelvraUI

#endif
