//===- framework/menus/CMenuItem.cpp - The items of a menu's tree --------===//
#include "framework/menus/CMenuItem.h"

#include <algorithm>

#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuCommand.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMessenger.h"
#include "platform/loop/PlatEvent.h"
#include "platform/menu/PlatMenu.h"
#include "platform/text/PlatShownText.h"

namespace Tarvo {

// Messages ------------------------------------------------------------------------------

CMenuCommand::CMenuCommand(CMenuItem* item)
    : CCommandMessage(item ? CObjID(item->ID()) : CObjID()), fItem(item) {}

// The kind is kValue_Changed whatever the two values are, because CCheckItem::HandleSelect flips
// the state before it builds this message. A null item gives an empty identifier.
CMenuCheck::CMenuCheck(CMenuItem* item, bool value, bool oldValue)
    : CValMsg<bool>(item ? CObjID(item->ID()) : CObjID(), kValue_Changed, value, oldValue,
                    oldValue),
      fItem(item) {}

// Equal values mean that the checked item was chosen again: with 7 checked, choosing 7 sends
// kValue_Default and choosing 9 sends kValue_Changed with 7 as the old value.
CMenuRadio::CMenuRadio(CMenuItem* group, CItemID value, CItemID oldValue)
    : CValMsg<CItemID>(group ? CObjID(group->ID()) : CObjID(),
                       value == oldValue ? kValue_Default : kValue_Changed, value, oldValue,
                       oldValue),
      fItem(group) {}

// CMenuSelection ------------------------------------------------------------------------

CMenuSelection::CMenuSelection(CMenuItem* item, const plat::Event* event,
                               const plat::HICommand& command)
    : item(item), menu(item ? item->GetMenu() : nullptr), modifiers(event), time(event),
      flags((command.attributes & plat::kHICommandFromMenu) ? 1u : 0u) {}

// Bit 1 of the flags means "from a menu", bit 2 "auto-repeat". CTextItem::HandleKeyCommand passes
// true for fromMenu, so a held key equivalent arrives with flags 3.
CMenuSelection::CMenuSelection(CMenuItem* item, const CKeyboardMod& mods, const CSystemTime& time,
                               bool fromMenu, bool repeat)
    : item(item), menu(item ? item->GetMenu() : nullptr), modifiers(mods), time(time),
      flags((fromMenu ? 1u : 0u) | (repeat ? 2u : 0u)) {}

// CMenuItem ---------------------------------------------------------------------------------

namespace {

/// Notes ITEM as chosen through ROUTE, and each submenu item it lies under.
void NoteChosen(const CMenuItem& item, const char* route) {
  plat::text::NoteChosenCommand(item.ID().GetNameString().UTF8String(), route);
  int depth = 0;
  // Climbs from the item's menu to the submenu item it hangs below, then to that item's menu,
  // until a menu has no parent item. The limit of 16 ends the walk even if menus were linked in a
  // circle.
  for (CMenu* menu = item.GetMenu(); menu != nullptr && menu->ParentItem() != nullptr && depth < 16; ++depth) {
    CSubMenuItem* parent = menu->ParentItem();
    plat::text::NoteChosenCommand(parent->ID().GetNameString().UTF8String(), route);
    menu = parent->GetMenu();
  }
}

} // namespace

CMenuItem::CMenuItem(CItemID id) : fID(id) {}

// An item that is still in a group takes itself out, or the group would keep a pointer to freed
// memory. DisposeAll removes its children before deleting them, so they come here without a group.
CMenuItem::~CMenuItem() {
  if (fGroup != nullptr)
    fGroup->Remove(this);
}

// Without a group the result is 0, which is also the index of a first child; a caller that must
// tell the two apart has to check the group.
unsigned long CMenuItem::GetGroupIndex() const { return fGroup ? fGroup->IndexOf(this) : 0; }
CMessenger* CMenuItem::GetReceiver() const { return fGroup ? fGroup->GetReceiver() : nullptr; }
CMenu* CMenuItem::GetMenu() const { return fGroup ? fGroup->GetMenu() : nullptr; }
// Positions are not stored but summed up the tree on demand: PositionOf adds the group's own
// position to the item's offset in it, and CMenu ends the recursion with 0. The third solo item of
// a group that follows one solo item has position 0 + 1 + 2 = 3, and the system's index for it is
// 4.
unsigned long CMenuItem::GetPosition() const { return fGroup ? fGroup->PositionOf(this) : 0; }

// On failure both results are still set, to null and 0, so a caller may pass them on without
// looking at the return value, as CRadioItem::SetGroup does.
bool CMenuItem::GetMenuInfo(CMenu*& menu, unsigned long& position) const {
  menu = GetMenu();
  if (menu == nullptr) {
    position = 0;
    return false;
  }
  position = GetPosition();
  return true;
}

// Does nothing while the tree has no CMenu at its top. A group can therefore be filled first; its
// children get their system items when the group itself is inserted into a menu.
void CMenuItem::Install() {
  CMenu* menu;
  unsigned long position;
  if (GetMenuInfo(menu, position))
    InstallAt(menu, position);
}

void CMenuItem::Uninstall() {
  CMenu* menu;
  unsigned long position;
  // Uninstalling runs backwards from the 1-based index of the last system item. A group at
  // position 2 with three items passes 5; its children delete 5, 4 and 3, and 2 comes back.
  if (GetMenuInfo(menu, position))
    UninstallAt(menu, position + ItemTotal());
}

void CMenuItem::Detach() {
  if (fGroup != nullptr)
    fGroup->Remove(this);
  fGroup = nullptr;
}

CMenuItem* CMenuItem::LocateItem(CItemID id) { return id == fID ? this : nullptr; }

// The start value is passed by reference through the whole search as a running count: it begins at
// this item's own position, and a solo item raises it by one as it is visited.
CMenuItem* CMenuItem::LocateItemByPos(unsigned long position) {
  unsigned long start = GetPosition();
  return FindItemByPos(position, start);
}

CMenuItem* CMenuItem::FindItemByPos(unsigned long, unsigned long&) { return nullptr; }

void CMenuItem::Defaults() {
  CMenu* menu;
  unsigned long position;
  if (GetMenuInfo(menu, position))
    DefaultsAt(menu, position);
}

// Without a receiver nobody can answer for the items, so they fall back to their defaults. Without
// a menu nothing happens at all.
void CMenuItem::Update(bool forKey, bool skip) {
  CMessenger* receiver = GetReceiver();
  CMenu* menu;
  unsigned long position;
  if (!GetMenuInfo(menu, position))
    return;
  if (receiver != nullptr)
    UpdateAt(*receiver, menu, position, forKey, skip);
  else
    DefaultsAt(menu, position);
}

// The returned position is that of the next sibling. An item that stands for no system item
// returns it unchanged; one that stands for a system item must return one more, or later siblings
// would change the wrong system items.
unsigned long CMenuItem::UpdateAt(CMessenger&, CMenu*, unsigned long position, bool, bool) {
  return position;
}

bool CMenuItem::DispatchItemSelect(const plat::Event* event, const plat::HICommand& command) {
  // The choice is noted before it is handled, so the note does not depend on what the receiver
  // does to the menus.
  NoteChosen(*this, plat::MenuChoiceRoute());
  return HandleSelect(CMenuSelection(this, event, command));
}

// CGroupItem ------------------------------------------------------------------------------

CGroupItem::CGroupItem(CItemID id) : CMenuItem(id) { fChildren.reserve(8); }

CGroupItem::CGroupItem(CGroupItem* parent, CItemID id) : CGroupItem(id) {
  if (parent != nullptr)
    parent->Append(this);
}

// The children belong to the group and are deleted with it.
CGroupItem::~CGroupItem() { DetachAndDisposeAll(); }

// A null item is ignored and an index past the end appends. From here on the group owns the item,
// which must already be out of any former group, as nothing here removes it from there.
void CGroupItem::Insert(unsigned long index, CMenuItem* item) {
  if (item == nullptr)
    return;
  index = std::min<unsigned long>(index, ItemCount());
  fChildren.insert(fChildren.begin() + long(index), item);
  item->SetGroup(this);
  // Install comes last because it finds the menu through the item's group and the position through
  // the group's list; both must already know the item.
  item->Install();
}

CMenuItem* CGroupItem::Remove(CMenuItem* item) {
  if (item == nullptr)
    return nullptr;
  const unsigned long index = IndexOf(item);
  return index < ItemCount() ? RemoveIndex(index) : nullptr;
}

// Uninstall needs the item still in the list and linked to its group, to work out its position, so
// unlinking and erasing follow it. The caller owns the returned item; an index out of range gives
// null.
CMenuItem* CGroupItem::RemoveIndex(unsigned long index) {
  if (index >= ItemCount())
    return nullptr;
  CMenuItem* item = fChildren[index];
  item->Uninstall();
  item->SetGroup(nullptr);
  fChildren.erase(fChildren.begin() + long(index));
  return item;
}

void CGroupItem::RemoveAll() {
  while (!fChildren.empty())
    RemoveIndex(ItemCount() - 1);
}

// Works from the back so that no remaining child has to move, and removes a child before deleting
// it so that its destructor finds no group to call back into.
void CGroupItem::DisposeAll() {
  while (!fChildren.empty())
    delete RemoveIndex(ItemCount() - 1);
}

// A null or foreign item gives ItemCount(), one past the last valid index; Remove relies on that
// to recognise an item that is not a child.
unsigned long CGroupItem::IndexOf(const CMenuItem* item) const {
  auto it = std::find(fChildren.begin(), fChildren.end(), item);
  return item == nullptr ? ItemCount() : static_cast<unsigned long>(it - fChildren.begin());
}

// Counts system items, not children: with children that take 1, 3 and 1 system items, the third
// has index 2 but offset 4. For an item that is not a child the result is the group's whole total.
unsigned long CGroupItem::OffsetTo(const CMenuItem* item) const {
  unsigned long offset = 0;
  for (CMenuItem* child : fChildren) {
    if (child == item)
      break;
    offset += child->ItemTotal();
  }
  return offset;
}

unsigned long CGroupItem::PositionOf(const CMenuItem* item) const {
  return GetPosition() + OffsetTo(item);
}

void CGroupItem::DetachAndRemoveAll() {
  Detach();
  RemoveAll();
}

// Detaching first takes the group's system items out of the menu in one pass. The children then
// find no menu above a plain group and are deleted without touching the system menu again.
void CGroupItem::DetachAndDisposeAll() {
  Detach();
  DisposeAll();
}

unsigned long CGroupItem::ItemTotal() const {
  unsigned long total = 0;
  for (CMenuItem* child : fChildren)
    total += child->ItemTotal();
  return total;
}

CMenuItem* CGroupItem::GetItem(unsigned long index) const {
  return index < ItemCount() ? fChildren[index] : nullptr;
}

unsigned long CGroupItem::InstallAt(CMenu* menu, unsigned long position) {
  for (CMenuItem* child : fChildren)
    position = child->InstallAt(menu, position);
  return position;
}

// Goes from the last child to the first, because deleting a system item shifts those behind it;
// the lower indexes still to be deleted stay valid.
unsigned long CGroupItem::UninstallAt(CMenu* menu, unsigned long index) {
  for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it)
    index = (*it)->UninstallAt(menu, index);
  return index;
}

CMenu* CGroupItem::LocateMenu(CMenuID id) const {
  for (CMenuItem* child : fChildren)
    if (CMenu* m = child->LocateMenu(id))
      return m;
  return nullptr;
}

CMenuItem* CGroupItem::LocateItem(CItemID id) {
  // An empty ID is refused up front; otherwise the search would return the first child that was
  // made without an ID.
  if (id == CItemID())
    return nullptr;
  if (id == ID())
    return this;
  for (CMenuItem* child : fChildren)
    if (CMenuItem* found = child->LocateItem(id))
      return found;
  return nullptr;
}

CMenuItem* CGroupItem::FindItemByPos(unsigned long position, unsigned long& start) {
  for (CMenuItem* child : fChildren)
    if (CMenuItem* found = child->FindItemByPos(position, start))
      return found;
  return nullptr;
}

unsigned long CGroupItem::DefaultsAt(CMenu* menu, unsigned long position) {
  for (CMenuItem* child : fChildren)
    position = child->DefaultsAt(menu, position);
  return position;
}

unsigned long CGroupItem::UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position,
                                   bool forKey, bool skip) {
  // A skipped group still has to report the room it takes, or the siblings after it would be
  // updated at positions that are too low.
  if (skip)
    return position + ItemTotal();
  // The receiver is called from inside this loop, so it must not insert or remove children of the
  // group while it answers: that would invalidate the iteration and the positions handed on.
  for (CMenuItem* child : fChildren)
    position = child->UpdateAt(receiver, menu, position, forKey, false);
  return position;
}

// The first child that takes the key ends the search, so of two enabled items with the same key
// equivalent the earlier one wins.
bool CGroupItem::HandleKeyCommand(const CKeyboardMessage& message) {
  for (CMenuItem* child : fChildren)
    if (child->HandleKeyCommand(message))
      return true;
  return false;
}

// CSoloItem, CSeparatorItem -------------------------------------------------------------

unsigned long CSoloItem::UninstallAt(CMenu* menu, unsigned long index) {
  // The index is this item's own 1-based system index, unlike the 0-based positions used for
  // installing. The result, one less, is the index of the item before it.
  if (menu != nullptr)
    plat::DeleteMenuItem(menu->OSMenu(), plat::MenuItemIndex(index));
  return index - 1;
}

CMenuItem* CSoloItem::FindItemByPos(unsigned long position, unsigned long& start) {
  CMenuItem* found = start == position ? this : nullptr;
  ++start;
  return found;
}

CSeparatorItem::CSeparatorItem(CGroupItem* group) {
  if (group != nullptr)
    group->Append(this);
}

unsigned long CSeparatorItem::InstallAt(CMenu* menu, unsigned long position) {
  // In the Menu Manager's text notation the parenthesis disables the item and the hyphen makes it
  // a dividing line, so this insertion must interpret such characters, whereas a text item's
  // insertion must not. The new item goes behind the one numbered position; 0 puts it at the
  // front.
  if (menu != nullptr)
    plat::InsertMenuItem(menu->OSMenu(), "(-", plat::MenuItemIndex(position));
  return position + 1;
}

// CTextItem --------------------------------------------------------------------------------

CTextItem::CTextItem(const CString& text, CItemID id, CItemFlags flags) : CSoloItem(id) {
  Init(text, flags);
}

CTextItem::CTextItem(const CString& text, const CKeyCommand& command, CItemID id, CItemFlags flags)
    : CSoloItem(id), fCommand(command) {
  Init(text, flags);
}

CTextItem::CTextItem(CGroupItem* group, const CString& text, CItemID id, CItemFlags flags)
    : CSoloItem(id) {
  // Text and flags must be in place before Append, because appending to a group that is already in
  // a menu creates the system item at once from the current state.
  Init(text, flags);
  if (group != nullptr)
    group->Append(this);
}

CTextItem::CTextItem(CGroupItem* group, const CString& text, const CKeyCommand& command, CItemID id,
                     CItemFlags flags)
    : CSoloItem(id), fCommand(command) {
  Init(text, flags);
  if (group != nullptr)
    group->Append(this);
}

void CTextItem::Init(const CString& text, CItemFlags flags) {
  const unsigned long f = flags;
  Set(kNoUpdate, f & kItemFlag_NoUpdate);
  Set(kNoDefaults, f & kItemFlag_NoDefaults);
  Set(kEnabled, f & kItemFlag_Enabled);
  Set(kChecked, f & kItemFlag_Checked);
  Set(kEnabledByDefault, f & kItemFlag_EnabledByDefault);
  Set(kCheckedByDefault, f & kItemFlag_CheckedByDefault);
  Set(kKeepAmpersands, f & kItemFlag_KeepAmpersands);
  fDefaultText = text;
  fDefaultText.ConvertZString();
  fText = fDefaultText;
}

// Strips the accelerator marks from a copy, so fText keeps them and SetText goes on comparing
// unstripped texts.
CString CTextItem::ShownText(const CString& text) const {
  CString shown(text);
  if (!Has(kKeepAmpersands))
    shown.RemoveAccelerator();
  return shown;
}

namespace {

/// Steps 3 to 5 of giving a system item its key equivalent (the menu form
/// exists); step 2 clears it.
void ApplyKey(plat::Menu* os, plat::MenuItemIndex index, const CKeyCommand& command) {
  uint16_t character, virtualKey, glyph;
  uint8_t mask;
  // Without a menu form the four values are not read. Virtual-key attribute, character, glyph and
  // modifiers are all reset, so that nothing of an earlier key equivalent stays visible.
  if (!command.GetMenuCommand(&character, &virtualKey, &glyph, &mask)) {
    plat::ChangeMenuItemAttributes(os, index, 0, plat::kMenuItemAttrUseVirtualKey);
    plat::SetMenuItemCommandKey(os, index, false, 0);
    plat::SetMenuItemKeyGlyph(os, index, 0);
    plat::SetMenuItemModifiers(os, index, 0);
    return;
  }
  // A virtual key of 255 means that there is none, so the character alone is matched. The
  // attribute is cleared in case the item's previous command used a virtual key.
  if (virtualKey == 255) {
    plat::ChangeMenuItemAttributes(os, index, 0, plat::kMenuItemAttrUseVirtualKey);
    plat::SetMenuItemCommandKey(os, index, false, character);
  } else {
    // The character is given only when no glyph will stand for the key; the second call then sets
    // the virtual key, which the attribute below makes the one that counts.
    plat::SetMenuItemCommandKey(os, index, false, glyph == 0 ? character : 0);
    plat::SetMenuItemCommandKey(os, index, true, virtualKey);
    plat::ChangeMenuItemAttributes(os, index, plat::kMenuItemAttrUseVirtualKey, 0);
  }
  plat::SetMenuItemKeyGlyph(os, index, glyph);
  plat::SetMenuItemModifiers(os, index, mask);
}

} // namespace

// The index is the system's 1-based one, so for an item of this tree it is the position plus one.
void ApplyMenuKey(plat::Menu* os, unsigned long index, const CKeyCommand& command) {
  ApplyKey(os, plat::MenuItemIndex(index), command);
}

unsigned long CTextItem::InstallAt(CMenu* menu, unsigned long position) {
  if (menu == nullptr)
    return position + 1;
  plat::Menu* os = menu->OSMenu();
  // The attribute keeps characters such as "(" or "/" in the text literal. The item's ID goes in
  // as the system command ID, by which a chosen item can be found again.
  plat::InsertMenuItemText(os, ShownText(fText).UTF8String(), plat::MenuItemIndex(position),
                           plat::kMenuItemAttrIgnoreMeta, ID().Value());
  // The insertion is behind the item numbered position, so the new one has the next index: at
  // position 3 it becomes system item 4. A new system item is enabled, unmarked and without a key,
  // hence only departures from that are applied below.
  const auto index = plat::MenuItemIndex(position + 1);
  uint16_t c, v, g;
  uint8_t m;
  if (fCommand.GetMenuCommand(&c, &v, &g, &m))
    ApplyKey(os, index, fCommand);
  if (!IsEnabled())
    plat::DisableMenuItem(os, index);
  if (IsChecked())
    plat::SetItemMark(os, index, plat::kMenuCheckMark);
  return position + 1;
}

void CTextItem::SetEnabled(bool enabled, CMenu* menu, unsigned long position) {
  // The system item is touched only on a real change. A caller that knows menu and position passes
  // them to spare the walk up the tree; with a null menu they are looked up, and outside a menu
  // only the state changes, for InstallAt to apply later.
  if (enabled != IsEnabled()) {
    Set(kEnabled, enabled);
    if (menu != nullptr || GetMenuInfo(menu, position))
      menu->SetItemEnabled(position, enabled);
  }
  // Set even when the value did not change: the bit records that the question was answered, and
  // UpdateAt would otherwise put the default back.
  Set(kEnableSet, true);
}

void CTextItem::SetChecked(bool checked, CMenu* menu, unsigned long position) {
  if (checked != IsChecked()) {
    Set(kChecked, checked);
    if (menu != nullptr || GetMenuInfo(menu, position))
      menu->SetItemChecked(position, checked);
  }
  Set(kCheckSet, true);
}

void CTextItem::SetText(const CString& text, CMenu* menu, unsigned long position) {
  CString localised(text);
  localised.ConvertZString();
  if (localised != fText) {
    fText = localised;
    if (menu != nullptr || GetMenuInfo(menu, position))
      menu->SetItemText(position, ShownText(fText));
  }
  Set(kTextSet, true);
}

void CTextItem::SetCommand(const CKeyCommand& command, CMenu* menu, unsigned long position) {
  if (!command.Equals(fCommand)) {
    fCommand = command;
    if (menu != nullptr || GetMenuInfo(menu, position))
      menu->SetItemCommand(position, fCommand);
  }
  // UpdateAt neither clears this bit nor restores a key equivalent, so a command set here stays
  // until the next SetCommand.
  Set(kCommandSet, true);
}

// The shown text does not change here. It follows when the defaults are next applied, either by
// DefaultsAt or by an UpdateAt in which the receiver sets no text.
void CTextItem::SetDefaultText(const CString& text) {
  fDefaultText = text;
  fDefaultText.ConvertZString();
}

unsigned long CTextItem::DefaultsAt(CMenu* menu, unsigned long position) {
  if (UsesDefaults()) {
    SetEnabled(IsEnabledByDefault(), menu, position);
    SetChecked(IsCheckedByDefault(), menu, position);
    SetText(fDefaultText, menu, position);
  }
  return position + 1;
}

unsigned long CTextItem::UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position,
                                  bool forKey, bool skip) {
  // In an update for a key, an item without a key equivalent cannot match, so its receiver is not
  // asked.
  if (skip || !DoesUpdate() || (forKey && fCommand.Key() == 0))
    return position + 1;
  // The answer bits are cleared, then the receiver is asked, and its calls to the setters raise
  // them again. If it answers with SetChecked(true) alone, the check mark stays while enabling and
  // text return to their defaults.
  Set(kEnableSet | kCheckSet | kTextSet, false);
  receiver.ReceiveMenu(CMenuMessage(ID(), this, menu, position, forKey));
  if (!UsesDefaults())
    return position + 1;
  if (!Has(kEnableSet))
    SetEnabled(IsEnabledByDefault(), menu, position);
  if (!Has(kCheckSet))
    SetChecked(IsCheckedByDefault(), menu, position);
  if (!Has(kTextSet))
    SetText(fDefaultText, menu, position);
  return position + 1;
}

bool CTextItem::HandleKeyCommand(const CKeyboardMessage& message) {
  // The enabled state is the one left by the last update, so an update for keys has to come before
  // the match.
  if (!IsEnabled() || fCommand.Key() == 0 || !fCommand.Matches(message, false))
    return false;
  NoteChosen(*this, "key");
  // The key counts as taken even if HandleSelect reports that no receiver handled the command;
  // otherwise the search would go on to other items.
  HandleSelect(
      CMenuSelection(this, message.Modifiers(), message.Time(), true, message.IsAutoRepeat()));
  return true;
}

// Command, icon, check and radio items ------------------------------------------------------

bool CCommandItem::HandleSelect(const CMenuSelection&) {
  CMessenger* receiver = GetReceiver();
  return receiver != nullptr && receiver->ReceiveCommand(CMenuCommand(this));
}

CMaskIcon::CMaskIcon(void* iconRef) : fIconRef(iconRef), fWidth(128), fHeight(128) {
  plat::AcquireIconRef(static_cast<plat::IconRef>(fIconRef));
}

CMaskIcon::CMaskIcon(const CMaskIcon& other)
    : fIconRef(other.fIconRef), fWidth(other.fWidth), fHeight(other.fHeight) {
  plat::AcquireIconRef(static_cast<plat::IconRef>(fIconRef));
}

// The new reference is acquired before the old one is released. If both are the same icon and this
// object holds its last reference, the opposite order would free it in between.
CMaskIcon& CMaskIcon::operator=(const CMaskIcon& other) {
  if (this != &other) {
    plat::AcquireIconRef(static_cast<plat::IconRef>(other.fIconRef));
    plat::ReleaseIconRef(static_cast<plat::IconRef>(fIconRef));
    fIconRef = other.fIconRef;
    fWidth = other.fWidth;
    fHeight = other.fHeight;
  }
  return *this;
}

CMaskIcon::~CMaskIcon() { plat::ReleaseIconRef(static_cast<plat::IconRef>(fIconRef)); }

CIconCommandItem::CIconCommandItem(const CMaskIcon* icon, CGroupItem* group, const CString& text,
                                   CItemID id, CItemFlags flags)
    : CCommandItem(group, text, id, flags) {
  fOwnsIcon = true;
  CopyMaskIcon(icon);
  fBold = (static_cast<unsigned long>(flags) & kItemFlag_Bold) != 0;
  // The base constructor has already appended the item, so if the group is in a menu the system
  // item exists by now and can take the icon.
  UpdateMenuIcon();
}

CIconCommandItem::~CIconCommandItem() {
  if (fOwnsIcon)
    delete fIcon;
}

// Keeps a CMaskIcon of its own with its own reference, so the caller's object need not outlive
// this item. Built from the reference alone, the copy has the default size of 128 by 128.
void CIconCommandItem::CopyMaskIcon(const CMaskIcon* icon) {
  delete fIcon;
  fIcon = nullptr;
  if (icon != nullptr && icon->IconRef() != nullptr)
    fIcon = new CMaskIcon(icon->IconRef());
}

void CIconCommandItem::UpdateMenuIcon() {
  CMenu* menu;
  unsigned long position;
  if (fIcon == nullptr || !GetMenuInfo(menu, position))
    return;
  const auto index = plat::MenuItemIndex(position + 1);
  plat::SetMenuItemIconHandle(menu->OSMenu(), index, 6, fIcon->IconRef());
  if (fBold)
    plat::SetItemStyle(menu->OSMenu(), index, 1);
}

bool CCheckItem::HandleSelect(const CMenuSelection&) {
  CMessenger* receiver = GetReceiver();
  const bool old = IsChecked();
  // The state flips before the message goes out and even without a receiver. An item that uses
  // defaults loses it at the next update unless the receiver keeps the value and answers with
  // SetChecked.
  SetChecked(!old, nullptr, 0);
  return receiver != nullptr && receiver->ReceiveValue(CMenuCheck(this, IsChecked(), old));
}

CRadioItem::CRadioItem(CRadioGroup* group, const CString& text, CItemID id, CItemFlags flags)
    : CTextItem(text, id, flags) {
  // Appending is left to this constructor's body instead of CTextItem's: there the object would
  // still be a CTextItem, and the call to SetGroup would miss the override that notes the radio
  // group.
  if (group != nullptr)
    group->Append(this);
}

CRadioItem::CRadioItem(CRadioGroup* group, const CString& text, const CKeyCommand& command,
                       CItemID id, CItemFlags flags)
    : CTextItem(text, command, id, flags) {
  if (group != nullptr)
    group->Append(this);
}

void CRadioItem::SetGroup(CGroupItem* group) {
  CTextItem::SetGroup(group);
  // In a plain group, or on removal with a null group, this gives null, and the item then falls
  // back on its own default flags.
  fRadioGroup = dynamic_cast<CRadioGroup*>(group);
  if (fRadioGroup == nullptr)
    return;
  CMenu* menu = nullptr;
  unsigned long position = 0;
  GetMenuInfo(menu, position);
  SetEnabled(fRadioGroup->IsEnabled(), menu, position);
  SetChecked(fRadioGroup->GetRadio() == ID(), menu, position);
}

bool CRadioItem::IsEnabledByDefault() const {
  return fRadioGroup ? fRadioGroup->IsEnabled() : CTextItem::IsEnabledByDefault();
}

// The default of a radio item is the group's current choice, not its own flag, so applying
// defaults to the items does not undo what the group has selected.
bool CRadioItem::IsCheckedByDefault() const {
  return fRadioGroup ? fRadioGroup->GetRadio() == ID() : CTextItem::IsCheckedByDefault();
}

bool CRadioItem::HandleSelect(const CMenuSelection&) {
  bool handled = false;
  if (CMessenger* receiver = GetReceiver())
    handled = receiver->ReceiveCommand(CMenuCommand(this));
  // The item sends its own command first, then the group its change. HandleRadioSelect stands left
  // of the || so that it runs even when the command was already handled; swapped, the selection
  // would not move.
  if (fRadioGroup != nullptr)
    handled = fRadioGroup->HandleRadioSelect(ID()) || handled;
  return handled;
}

// CSubMenuItem --------------------------------------------------------------------------------

CSubMenuItem::CSubMenuItem(CGroupItem* group, const CString& text, CMenu* submenu, CItemID id,
                           CItemFlags flags)
    : CTextItem(text, id, flags), fSubmenu(submenu) {
  // Appended here rather than through a CTextItem constructor, so that installing reaches this
  // class's InstallAt and hooks up the submenu.
  if (group != nullptr)
    group->Append(this);
}

CSubMenuItem::CSubMenuItem(const CString& text, CMenu* submenu, CItemID id, CItemFlags flags)
    : CTextItem(text, id, flags), fSubmenu(submenu) {}

unsigned long CSubMenuItem::InstallAt(CMenu* menu, unsigned long position) {
  // The text item has to exist before a submenu can be attached to its index. The parent link set
  // below is what NoteChosen climbs.
  const unsigned long next = CTextItem::InstallAt(menu, position);
  if (fSubmenu != nullptr && menu != nullptr) {
    fSubmenu->SetParentItem(this);
    plat::SetMenuItemHierarchicalMenu(menu->OSMenu(), plat::MenuItemIndex(position + 1),
                                      fSubmenu->OSMenu());
  }
  return next;
}

unsigned long CSubMenuItem::UninstallAt(CMenu* menu, unsigned long index) {
  if (fSubmenu != nullptr) {
    // The submenu is unhooked while its item still exists; once CTextItem::UninstallAt has run,
    // the index belongs to another item or to none.
    if (menu != nullptr)
      plat::SetMenuItemHierarchicalMenu(menu->OSMenu(), plat::MenuItemIndex(index), nullptr);
    fSubmenu->SetParentItem(nullptr);
  }
  return CTextItem::UninstallAt(menu, index);
}

CMenu* CSubMenuItem::LocateMenu(CMenuID id) const {
  return fSubmenu ? fSubmenu->LocateMenu(id) : nullptr;
}

CMenuItem* CSubMenuItem::LocateItem(CItemID id) {
  if (id == ID())
    return this;
  return fSubmenu ? fSubmenu->LocateItem(id) : nullptr;
}

unsigned long CSubMenuItem::DefaultsAt(CMenu* menu, unsigned long position) {
  const unsigned long next = CTextItem::DefaultsAt(menu, position);
  // The submenu is a system menu of its own, whose positions start again at 0, so it is called
  // without this menu's position.
  if (fSubmenu != nullptr)
    fSubmenu->Defaults();
  return next;
}

unsigned long CSubMenuItem::UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position,
                                     bool forKey, bool skip) {
  // The item itself takes part in a key update only with a key; its
  // submenu always does.
  const unsigned long next = CTextItem::UpdateAt(receiver, menu, position, forKey, skip);
  if (!skip && fSubmenu != nullptr)
    fSubmenu->Update(forKey, false);
  return next;
}

// The item takes no key for itself; the key goes straight to the items of its submenu.
bool CSubMenuItem::HandleKeyCommand(const CKeyboardMessage& message) {
  return fSubmenu != nullptr && fSubmenu->HandleKeyCommand(message);
}

// CRadioGroup -----------------------------------------------------------------------------------

CRadioGroup::CRadioGroup(CGroupItem* parent, CItemID id, CItemID defaultRadio, CItemFlags flags)
    : CGroupItem(id), fDefaultRadio(defaultRadio), fRadio(defaultRadio) {
  const unsigned long f = flags;
  Set(kNoUpdate, f & kItemFlag_NoUpdate);
  Set(kNoDefaults, f & kItemFlag_NoDefaults);
  Set(kEnabled, f & kItemFlag_Enabled);
  Set(kEnabledByDefault, f & kItemFlag_EnabledByDefault);
  // Appended last, with flags and selection in place. Radio items added later read both from the
  // group as they join it.
  if (parent != nullptr)
    parent->Append(this);
}

void CRadioGroup::SetEnabled(bool enabled, CMenu* menu, unsigned long position) {
  Set(kEnabled, enabled);
  Set(kEnableSet, true);
  // Outside a menu only the group's own state changes. Radio items that use defaults catch up
  // later, as their IsEnabledByDefault asks the group.
  if (menu == nullptr && !GetMenuInfo(menu, position))
    return;
  for (unsigned long i = 0; i < ItemCount(); ++i) {
    CMenuItem* child = GetItem(i);
    child->SetEnabled(enabled, menu, position);
    position += child->ItemTotal();
  }
}

void CRadioGroup::SetRadio(CItemID id, CMenu* menu, unsigned long position) {
  // Noted before the early return, so a receiver that confirms the present selection still counts
  // as having answered and UpdateAt does not reset it to the default.
  Set(kRadioSet, true);
  if (id == fRadio)
    return;
  const CItemID old = fRadio;
  fRadio = id;
  if (menu == nullptr && !GetMenuInfo(menu, position))
    return;
  CMenuItem* oldItem = nullptr;
  CMenuItem* newItem = nullptr;
  unsigned long oldPos = 0, newPos = 0;
  // Finds both items in one pass, with p as the running position. In a group at position 4 with
  // radio items 101, 102 and 103, going from 101 to 103 unchecks position 4 and checks position 6.
  // If IDs repeat, the first match counts; an ID that matches no child leaves nothing checked.
  for (unsigned long i = 0, p = position; i < ItemCount(); p += GetItem(i)->ItemTotal(), ++i) {
    CMenuItem* child = GetItem(i);
    if (oldItem == nullptr && child->ID() == old) {
      oldItem = child;
      oldPos = p;
    }
    if (newItem == nullptr && child->ID() == id) {
      newItem = child;
      newPos = p;
    }
  }
  if (oldItem != nullptr)
    oldItem->SetChecked(false, menu, oldPos);
  if (newItem != nullptr)
    newItem->SetChecked(true, menu, newPos);
}

bool CRadioGroup::HandleRadioSelect(CItemID id) {
  CMessenger* receiver = GetReceiver();
  const CItemID old = fRadio;
  // The selection moves before the message goes out, so a receiver that asks the group sees the
  // new one. Choosing the checked item again leaves fRadio equal to old, and CMenuRadio turns that
  // into its other kind.
  SetRadio(id, nullptr, 0);
  return receiver != nullptr && receiver->ReceiveValue(CMenuRadio(this, fRadio, old));
}

// The group goes first because its radio items derive their defaults from the group's enabled
// state and selection.
unsigned long CRadioGroup::DefaultsAt(CMenu* menu, unsigned long position) {
  if (UsesDefaults()) {
    SetEnabled(IsEnabledByDefault(), menu, position);
    SetRadio(fDefaultRadio, menu, position);
  }
  return CGroupItem::DefaultsAt(menu, position);
}

unsigned long CRadioGroup::UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position,
                                    bool forKey, bool skip) {
  if (skip)
    return position + ItemTotal();
  if (DoesUpdate()) {
    Set(kEnableSet | kRadioSet, false);
    // The group is asked before its items, whose defaults depend on its answer. The items are
    // asked below even if the group itself takes no part in updates.
    receiver.ReceiveMenu(CMenuMessage(ID(), this, menu, position, forKey));
    if (UsesDefaults()) {
      if (!(fState & kEnableSet))
        SetEnabled(IsEnabledByDefault(), menu, position);
      if (!(fState & kRadioSet))
        SetRadio(fDefaultRadio, menu, position);
    }
  }
  for (unsigned long i = 0; i < ItemCount(); ++i)
    position = GetItem(i)->UpdateAt(receiver, menu, position, forKey, false);
  return position;
}

// CMenuMessage: its answers change the item it asks about ----------------------------

void CMenuMessage::SetEnabled(bool enabled) const {
  // Menu and index come from the running update, which spares a lookup, and the setter raises the
  // bit that tells UpdateAt not to apply the default. They hold only while the menu keeps its
  // items, so the message should be answered during the call and not stored.
  if (fItem)
    fItem->SetEnabled(enabled, fMenu, fIndex);
}

void CMenuMessage::SetChecked(bool checked) const {
  if (fItem)
    fItem->SetChecked(checked, fMenu, fIndex);
}

void CMenuMessage::SetText(const CString& text) const {
  if (fItem)
    fItem->SetText(text, fMenu, fIndex);
}

void CMenuMessage::SetRadio(CItemID id) const {
  if (fItem)
    fItem->SetRadio(id, fMenu, fIndex);
}

} // namespace Tarvo
