//===- application/metadatapanel/MetadataCopyMenu.cpp - A field's copy menu =//

#include "application/metadatapanel/MetadataCopyMenu.h"

#include "application/browser/MenuElements.h"

namespace KelvraUI {

// Builds the menu with its single localised Copy command and disposes the items when the menu
// goes.
MetadataCopyMenu::MetadataCopyMenu()
    : Tarvo::CMenu(Tarvo::CMenuID("Kelvra/Menu/MetadataCopy"), Tarvo::CItemFlags(16)) {
  try {
    StContextualMenuFactory factory(this);
    factory.AddCommand(Tarvo::CString("$$$/Kelvra/Menu/MetadataCopy/Copy=Copy").ConvertZString(),
                       Tarvo::CItemID("Copy"), false, true, Tarvo::CItemFlags(7));
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the items are
    // disposed here.
    DetachAndDisposeAll();
    throw;
  }
}

MetadataCopyMenu::~MetadataCopyMenu() { DetachAndDisposeAll(); }

} // namespace KelvraUI
