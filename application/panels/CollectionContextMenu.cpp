//===- application/panels/CollectionContextMenu.cpp - The collections' menu ===//
#include "application/panels/CollectionContextMenu.h"

#include "application/browser/MenuElements.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/CommandIDs.h"
#include "core/services/KelvraURI.h"

namespace KelvraUI {

using Tarvo::CItemFlags;
using Tarvo::CItemID;
using Tarvo::CString;

namespace {

// Builds the collections' context menu anew for each row it is given. Rebuild empties the menu,
// adds the two creation items, and for a row with a node adds items whose command IDs carry the
// collection's path under this parameter name. The favourites item depends on what PlacesModel
// holds at that moment, so the menu is only as current as its last Rebuild.
constexpr const char* kCollectionPathParameter = "Kelvra/ContextMenu/Collection/CollectionItemPath";

CString CollectionMenuText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

// Without a PlacesModel nothing counts as a favourite, so the menu offers Add to Favorites.
bool IsFavouritePlace(const CString& uri) {
  PlacesModel* places = PlacesModel::Instance();
  return places != nullptr && places->HasPlace(uri);
}

} // namespace

CollectionContextMenu::CollectionContextMenu()
    : Tarvo::CMenu(Tarvo::CMenuID("Kelvra/ContextMenu/Collection"), CItemFlags(16)) {}

CollectionContextMenu::~CollectionContextMenu() { DetachAndDisposeAll(); }

void CollectionContextMenu::Rebuild(const CollectionMenuRow* row) {
  // Rebuild runs repeatedly on the same menu; without this, the items would pile up.
  DetachAndDisposeAll();
  try {
    // A row whose node is null is treated like empty space, which keeps the node calls below from
    // dereferencing null.
    const bool given = row != nullptr && row->node;
    CommandIDPairs parameters;
    if (given)
      parameters.emplace_back(CString(kCollectionPathParameter), row->node->GetFilePath());
    auto command = [&](const char* base) {
      return CItemID(MakeCommandID(Tarvo::CObjID(base), parameters));
    };
    StContextualMenuFactory factory(this);
    factory.AddCommand(
        CollectionMenuText("$$$/Kelvra/Menu/CollectionContext/NewSmartCollection=New Smart Collection"),
        CItemID("Kelvra/ContextMenu/Collection/NewSmartKey"), false, true, CItemFlags(0));
    factory.AddCommand(
        CollectionMenuText("$$$/Kelvra/Menu/CollectionContext/NewCollection=New Collection"),
        CItemID("Kelvra/ContextMenu/Collection/NewArbitraryKey"), false, true, CItemFlags(0));
    if (!given)
      return;
    factory.AddCommand(CollectionMenuText("$$$/Kelvra/Menu/CollectionContext/Rename=Rename"),
                       command("Kelvra/ContextMenu/Collection/Rename"), true, true, CItemFlags(0));
    factory.AddCommand(CollectionMenuText("$$$/Kelvra/Menu/CollectionContext/Delete=Delete"),
                       command("Kelvra/ContextMenu/Collection/Delete"), false, true, CItemFlags(0));
    if (row->smart)
      factory.AddCommand(CollectionMenuText("$$$/Kelvra/Menu/CollectionContext/Edit=Edit"),
                         command("Kelvra/ContextMenu/Collection/Edit"), true, true, CItemFlags(0));
    // The place is looked up under two URIs. Not found under the first gives Add, found under both
    // gives Remove, and found only under the first leaves text null and adds no item.
    const bool favourite = IsFavouritePlace(row->node->GetKelvraURI().AsString());
    const char* text = nullptr;
    if (!favourite)
      text = "$$$/Kelvra/Menu/CollectionContext/AddToFavorites=Add to Favorites";
    else if (IsFavouritePlace(row->node->GetURI()))
      text = "$$$/Kelvra/Menu/CollectionContext/RemoveFromFavorites=Remove from Favorites";
    if (text != nullptr)
      factory.AddCommand(CollectionMenuText(text),
                         command("Kelvra/ContextMenu/Collection/ToggleAsFavorite"), true, true,
                         CItemFlags(0));
  } catch (...) {
    // Drops the items added before the failure, so a half-built menu is never left behind.
    DetachAndDisposeAll();
    throw;
  }
}

} // namespace KelvraUI
