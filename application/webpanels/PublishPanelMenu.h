//===- application/webpanels/PublishPanelMenu.h - The Export panel's flyout =//
//
// One flyout menu serves the Export panels of all windows: "Export
// Progress", a separator and "Manage Modules...", whose commands are the
// two identifiers of the block "Kelvra/PublishPanelMenu/Base". The first
// panel made creates it, the last one gone deletes it (main thread only).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_PUBLISHPANELMENU_H
#define APPLICATION_WEBPANELS_PUBLISHPANELMENU_H

#include "framework/menus/CMenu.h"
#include "framework/runtime/CObjID.h"

namespace KelvraUI {

class PublishPanelMenu : public Tarvo::CMenu {
public:
  /// "Kelvra/Menu/PublishPanel", updated before it shows.
  PublishPanelMenu();
  ~PublishPanelMenu() override;
};

Tarvo::CItemID ExportProgressCommand();
Tarvo::CItemID ManageModulesCommand();

/// A panel was made: the shared menu, created for the first.
PublishPanelMenu* AcquirePublishPanelMenu();
/// A panel went: the last one deletes the menu.
void ReleasePublishPanelMenu();
/// The shared menu; null while no Export panel lives.
PublishPanelMenu* GetPublishPanelMenu();

} // namespace KelvraUI

#endif
