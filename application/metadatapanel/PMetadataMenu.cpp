//===- application/metadatapanel/PMetadataMenu.cpp ------------------------===//
#include "application/metadatapanel/PMetadataMenu.h"

#include <memory>

#include "application/browser/BrowserWindow.h"
#include "application/browser/MenuElements.h"
#include "application/metadatapanel/MetadataTemplates.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "framework/menus/CMenuItem.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// Builds the flyout menu and maps its six commands to and from one block of item ids. The
// constructor fills the menu once; UpdateAt refills the template submenus from the receiving
// pane's window before the base class updates the items. Panels share a single instance through a
// use count: AcquireMetadataMenu makes it when the count leaves zero and ReleaseMetadataMenu
// destroys it when the count returns there, so each Acquire needs one Release and the returned
// pointer is borrowed.
constexpr char kBaseName[] = "Kelvra/MetadataMenu/Base";
constexpr unsigned long kEnabledMenuItem = 20;

std::unique_ptr<PMetadataMenu> gMenu;
int gPanels = 0;

} // namespace

Tarvo::CItemID PMetadataMenu::CommandID(Command command) {
  return Tarvo::CItemID(kBaseName, kCommandCount, command);
}

bool PMetadataMenu::IsCommand(const Tarvo::CObjID& id, Command& command) {
  const Tarvo::CObjID first(CommandID(kFind).Value());
  const Tarvo::CObjID last(CommandID(kCreateTemplate).Value());
  if (!id.InRange(first, last))
    return false;
  // The block's ids are consecutive, so the distance from Find's id is the enumerator: an id three
  // past it gives kPreferences. On a false return the caller's command is left untouched.
  command = static_cast<Command>(id.Value() - first.Value());
  return true;
}

PMetadataMenu::PMetadataMenu()
    : Tarvo::CMenu(CString(), Tarvo::CMenuID("Kelvra/Menu/Metadata"), Tarvo::CItemFlags(16)) {
  SetDoesUpdate(true);
  auto command = [&](const char* key, Command id) {
    Append(new Tarvo::CCommandItem(CString(key), CommandID(id), Tarvo::CItemFlags(kEnabledMenuItem)));
  };
  command("$$$/Kelvra/Menu/MetadataTab/Find=Find...", kFind);
  Append(new Tarvo::CSeparatorItem());
  command("$$$/Kelvra/Menu/MetadataTab/IncFont=Increase Font Size", kIncreaseFont);
  command("$$$/Kelvra/Menu/MetadataTab/DecFont=Decrease Font Size", kDecreaseFont);
  Append(new Tarvo::CSeparatorItem());
  command("$$$/Kelvra/Menu/MetadataTab/Preferences=Preferences...", kPreferences);
  Append(new Tarvo::CSeparatorItem());
  command("$$$/Kelvra/PreferencesDialog/Meta/ShowPlacardCheck=Show Metadata Placard", kShowPlacard);
  Append(new Tarvo::CSeparatorItem());
  command("$$$/Kelvra/Menu/MetadataTab/CreateTemplate=Create Metadata Template...",
          kCreateTemplate);
  auto* edit = new Tarvo::CMenu(CString("<none>"), Tarvo::CMenuID("submenu/EditMetadata"),
                                Tarvo::CItemFlags(16));
  // The item owns the submenu.
  Append(new PSubMenuItem(CString("$$$/Kelvra/Menu/Tools/EditMetaTemplate=Edit Metadata "
                                  "Template"),
                          edit, Tarvo::CItemID("item/EditMetadataTemplate"),
                          Tarvo::CItemFlags(kEnabledMenuItem)));
}

unsigned long PMetadataMenu::UpdateAt(Tarvo::CMessenger& receiver, Tarvo::CMenu* menu,
                                      unsigned long position, bool forKey, bool skip) {
  // Updates for a keyboard shortcut skip the refill, as does a receiver that is not a
  // PMetadataPane in a BrowserWindow; the submenus then keep their earlier items.
  if (!forKey)
    if (auto* pane = dynamic_cast<PMetadataPane*>(&receiver))
      if (auto* window = dynamic_cast<BrowserWindow*>(pane->GetWindow()))
        FillTemplateSubmenus(*this, window->GetNodeAdapter());
  return Tarvo::CMenu::UpdateAt(receiver, menu, position, forKey, skip);
}

PMetadataMenu* AcquireMetadataMenu() {
  if (gPanels++ == 0)
    gMenu = std::make_unique<PMetadataMenu>();
  return gMenu.get();
}

void ReleaseMetadataMenu() {
  // The test for a positive count makes a surplus release do nothing instead of driving the count
  // below zero.
  if (gPanels > 0 && --gPanels == 0)
    gMenu.reset();
}

PMetadataMenu* GetMetadataMenu() { return gMenu.get(); }

} // namespace KelvraUI
