//===- framework/controls/CRadioPopup.cpp - Pop-up menu buttons -----------===//
#include "framework/controls/CRadioPopup.h"

#include <algorithm>
#include <string>

#include "framework/drawing/CSystemPort.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/support/CException.h"
#include "framework/views/CBuilders.h"
#include "framework/windows/CWindow.h"
#include "platform/theme/PlatTheme.h"

namespace Tarvo {
namespace {

// The live pop-ups, newest first (main thread only).
CRadioPopup* gLive = nullptr;

// The byte count is passed along, so the length does not depend on finding a terminator.
std::string RadioPopupUTF8(const CString& s) {
  return std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes());
}

CString RadioPopupLocalised(const CString& text) {
  CString t = text;
  t.ConvertZString();
  return t;
}

// Keep this list in step with the switch in HandleMenuEvent: a kind that is not registered here
// never reaches its case there.
constexpr plat::EventTypeSpec kRadioPopupMenuEvents[] = {
    {plat::kEventClassMenu, plat::kEventMenuBeginTracking},
    {plat::kEventClassMenu, plat::kEventMenuEndTracking},
    {plat::kEventClassMenu, plat::kEventMenuChangeMode},
    {plat::kEventClassMenu, plat::kEventMenuOpening},
    {plat::kEventClassMenu, plat::kEventMenuClosed},
    {plat::kEventClassMenu, plat::kEventMenuTargetItem},
    {plat::kEventClassMenu, plat::kEventMenuMatchKey},
    {plat::kEventClassMenu, plat::kEventMenuEnableItems},
    {plat::kEventClassMenu, plat::kEventMenuDispose},
};

} // namespace

// Items ----------------------------------------------------------------------------------------

CRadioPopupItem::CRadioPopupItem(CRadioPopup* popup, unsigned long flags, void* userData)
    : fPopup(popup), fFlags(flags & kRadioItem_Divider ? flags | kRadioItem_Disabled : flags),
      fUserData(userData) {}

// The text and indent are assigned directly rather than through the setters, since a new item is
// in no list yet and there is nothing to update.
CRadioPopupItem::CRadioPopupItem(CRadioPopup* popup, const CString& text, unsigned long flags,
                                 int32_t indent, void* userData)
    : CRadioPopupItem(popup, flags, userData) {
  fText = RadioPopupLocalised(text);
  fIndent = indent;
}

// The icon is the item's own copy, made in SetIcon.
CRadioPopupItem::~CRadioPopupItem() { delete fIcon; }

// An item that is not in the pop-up's list has position 0, which UpdateItem ignores. The setters
// can therefore be used before the item is inserted; they then change only the item.
void CRadioPopupItem::Changed(bool redraw) {
  if (fPopup != nullptr)
    fPopup->UpdateItem(fPopup->ItemToPosition(this), redraw);
}

void CRadioPopupItem::SetText(const CString& text, bool redraw) {
  fText = RadioPopupLocalised(text);
  Changed(redraw);
}

void CRadioPopupItem::SetEnabled(bool enabled, bool redraw) {
  fFlags = enabled ? fFlags & ~kRadioItem_Disabled : fFlags | kRadioItem_Disabled;
  Changed(redraw);
}

void CRadioPopupItem::SetIcon(const CIconSet* icon, bool redraw) {
  // The copy is made before the old icon is deleted, so passing the item's current icon works, and
  // a failed copy leaves the old one in place.
  CIconSet* copy = icon != nullptr ? new CIconSet(*icon) : nullptr;
  delete fIcon;
  fIcon = copy;
  Changed(redraw);
}

void CRadioPopupItem::SetIconSpace(int32_t space, bool redraw) {
  fIconSpace = space;
  Changed(redraw);
}

void CRadioPopupItem::SetIndent(int32_t indent, bool redraw) {
  fIndent = indent;
  Changed(redraw);
}

// Construction ---------------------------------------------------------------------------------

CRectL CRadioPopup::MakeCushion() {
  const int32_t c = GAquaAppearance() ? 2 : 0;
  return {c, c, c, c};
}

int32_t CRadioPopup::DefaultWidth() {
  ThemeButtonDrawInfo info;
  info.state = static_cast<uint16_t>(plat::kThemeStateActive);
  const ThemeMargins m = ThemeButtonInset(plat::kThemePopupButton, info);
  // The theme's side margins set the width, with 14 as the floor: margins of 9 and 22 give 31,
  // margins of 5 and 5 give 14.
  return std::max(14, m.left + m.right);
}

int32_t CRadioPopup::DefaultHeight(const CFontMetrics& m) {
  return m.ascent + m.descent + m.leading + 4;
}

// Each group of four bits in the view ID, highest first, becomes a letter from A to P. An ID of
// 0x1F ends the name with AAAAAABP. Equal view IDs give equal names, and Construct builds the menu
// ID from the name.
CString CRadioPopup::MenuName(CObjID viewID) {
  std::string name = "tarvoradiopopup_";
  const uint32_t v = static_cast<uint32_t>(viewID.Value());
  for (int shift = 28; shift >= 0; shift -= 4)
    name += static_cast<char>('A' + ((v >> shift) & 0xF));
  return CString(name.c_str());
}

// Of the options passed in, only the kRadio_CustomItems bit is kept. Targeting is set after
// Construct, once the control has been created.
CRadioPopup::CRadioPopup(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         CObjID id, unsigned long radioOptions, const CFont& font, int32_t maxItems)
    : CSystemControl(parent, frame, MakeCushion(), options, binding, id, font),
      fRadioOptions(radioOptions & kRadio_CustomItems), fMaxItems(maxItems) {
  Construct();
  SetTargeting(IsTargetView(), IsBullseyeView(), false);
  SetNoFocusOnClick(true);
}

// The layout supplies the item limit and the options; 32 and 0 stand in when it does not name
// them.
CRadioPopup::CRadioPopup(CView& parent, CExpressView& layout)
    : CSystemControl(parent, layout, MakeCushion()), fMaxItems(YvoMaxItems(layout, 32)) {
  fRadioOptions = YvoRadioOptions(layout, 0) & kRadio_CustomItems;
  Construct();
  SetTargeting(IsTargetView(), IsBullseyeView(), false);
  SetNoFocusOnClick(true);
}

CRadioPopup::~CRadioPopup() { CRadioPopup::DestructPane(); }

// Finds or makes the platform menu, joins the live list and creates the control, in that order.
// The members are cleared first because Destruct may run after a failure at any step and decides
// by fMenu what there is to undo.
void CRadioPopup::Construct() {
  fMenu = nullptr;
  fMenuID = 0;
  fMenuTarget = nullptr;
  fMenuHandler = nullptr;
  fNext = nullptr;
  if (fMaxItems <= 0)
    fMaxItems = 32;
  try {
    const CString name = MenuName(ID());
    const CMenuID id(RadioPopupUTF8(name).c_str());
    // Menu IDs have 16 bits, so only the low half is used: 0x12345678 becomes 0x5678.
    fMenuID = static_cast<plat::MenuID>(id.Value() & 0xFFFF);
    // A live pop-up with the same menu ID already has a menu under it, and that menu is shared
    // instead of a second one being made. Destruct counts on this when it decides whether to
    // dispose of the menu.
    for (CRadioPopup* p = gLive; p != nullptr; p = p->fNext)
      if (p->fMenu != nullptr && p->fMenuID == fMenuID) {
        fMenu = p->fMenu;
        break;
      }
    if (fMenu == nullptr) {
      fMenu = plat::NewMenu(fMenuID, " ");
      RSThrowNull(fMenu);
      RSThrow(plat::InstallStandardEventHandler(plat::GetMenuEventTarget(fMenu)));
      // The position -1 puts the menu in the menu list without showing it in the menu bar, which
      // PopUpMenuSelect needs.
      plat::InsertMenu(fMenu, -1);
    }
    fMenuTarget = plat::GetMenuEventTarget(fMenu);
    // Joining the list makes this menu visible to later pop-ups with the same ID and keeps it
    // alive while this one uses it.
    fNext = gLive;
    gLive = this;
    // The platform's pop-up takes its range as it is: the menu ID is kept
    // here rather than as the control's minimum.
    CreateControl(CString(), 0, 0, 0, plat::kControlPopupButtonProc);
  } catch (...) {
    // Construct is called from the constructors, and a destructor does not run for an object whose
    // constructor throws. The menu and the list entry must be released here.
    Destruct();
    throw;
  }
}

// Leaves the live list and disposes of the menu if no other pop-up uses it. It may run more than
// once: fMenu is null after the first time. It also copes with a pop-up that failed before it
// joined the list, as the search then finds nothing.
void CRadioPopup::Destruct() {
  if (fMenu != nullptr) {
    for (CRadioPopup** p = &gLive; *p != nullptr; p = &(*p)->fNext)
      if (*p == this) {
        *p = fNext;
        break;
      }
    // This pop-up has to be off the list by now, or it would find itself and the menu would never
    // be disposed of.
    bool shared = false;
    for (CRadioPopup* p = gLive; p != nullptr; p = p->fNext)
      shared = shared || (p->fMenu == fMenu);
    if (!shared) {
      // The menu leaves the menu list before its memory goes, so the list never holds a disposed
      // menu.
      plat::DeleteMenu(fMenuID);
      plat::DisposeMenu(fMenu);
    }
    fMenu = nullptr;
    fMenuID = 0;
  }
  fNext = nullptr;
  fMenuTarget = nullptr;
  fMenuHandler = nullptr;
}

// The platform menu goes first, then the control, then the items. Swapping the items into a local
// vector leaves fItems empty, so a second call deletes nothing.
void CRadioPopup::DestructPane() {
  Destruct();
  CSystemControl::DestructPane();
  std::vector<CRadioPopupItem*> items;
  items.swap(fItems);
  for (CRadioPopupItem* item : items)
    delete item;
}

// Station --------------------------------------------------------------------------------------

void CRadioPopup::SetStation(unsigned long position, bool redraw) {
  // Positions count from 1 and 0 means nothing is chosen. A position past the end becomes the last
  // item: 9 of 5 items gives 5.
  position = std::min(position, ItemCount());
  if (position == fStation)
    return;
  // A change made by the program sends no message; StationChanged is called from HandleAction
  // only.
  fStation = position;
  SetListSelection(fStation, redraw);
}

// Copies a position to the platform control and redraws; fStation is left to the caller, which has
// already settled it.
void CRadioPopup::SetListSelection(unsigned long value, bool redraw) {
  if (fControl != nullptr)
    Hidden([&] { plat::SetControlValue(fControl, static_cast<int32_t>(value)); });
  RedrawContent(redraw);
}

// Queries --------------------------------------------------------------------------------------

CRadioPopupItem* CRadioPopup::GetItemByIndex(unsigned long index) const {
  return index < fItems.size() ? fItems[index] : nullptr;
}

// Positions match the platform's menu item indexes, which start at 1, while fItems starts at 0.
// Position 0 and positions past the end give null.
CRadioPopupItem* CRadioPopup::GetItemByPosition(unsigned long position) const {
  return position >= 1 && position <= fItems.size() ? fItems[position - 1] : nullptr;
}

// The result 0 stands for the first item and also for an item that is not found. Use
// ItemToPosition, where 0 means only not found, to tell them apart.
unsigned long CRadioPopup::ItemToIndex(const CRadioPopupItem* item) const {
  const auto it = std::find(fItems.begin(), fItems.end(), item);
  return it != fItems.end() ? static_cast<unsigned long>(it - fItems.begin()) : 0;
}

unsigned long CRadioPopup::ItemToPosition(const CRadioPopupItem* item) const {
  const auto it = std::find(fItems.begin(), fItems.end(), item);
  return it != fItems.end() ? static_cast<unsigned long>(it - fItems.begin()) + 1 : 0;
}

// A position without an item counts as not enabled; the queries below likewise answer false, an
// empty string or null.
bool CRadioPopup::IsItemEnabled(unsigned long position) const {
  const CRadioPopupItem* item = GetItemByPosition(position);
  return item != nullptr && item->IsEnabled();
}

bool CRadioPopup::IsItemDivider(unsigned long position) const {
  const CRadioPopupItem* item = GetItemByPosition(position);
  return item != nullptr && item->IsDivider();
}

bool CRadioPopup::IsItemSelectable(unsigned long position) const {
  const CRadioPopupItem* item = GetItemByPosition(position);
  return item != nullptr && item->IsSelectable();
}

CString CRadioPopup::GetItemText(unsigned long position) const {
  const CRadioPopupItem* item = GetItemByPosition(position);
  return item != nullptr ? item->Text() : CString();
}

void* CRadioPopup::GetItemData(unsigned long position) const {
  const CRadioPopupItem* item = GetItemByPosition(position);
  return item != nullptr ? item->UserData() : nullptr;
}

// Changes --------------------------------------------------------------------------------------

void CRadioPopup::SetItemText(unsigned long position, const CString& text, bool redraw) {
  // Positions without an item are ignored here and in the setters that follow.
  if (CRadioPopupItem* item = GetItemByPosition(position))
    item->SetText(text, redraw);
}

void CRadioPopup::SetItemEnabled(unsigned long position, bool enabled, bool redraw) {
  if (CRadioPopupItem* item = GetItemByPosition(position))
    item->SetEnabled(enabled, redraw);
}

void CRadioPopup::SetItemData(unsigned long position, void* data) {
  if (CRadioPopupItem* item = GetItemByPosition(position))
    item->SetUserData(data);
}

// The style goes to the platform menu only. The item does not record it, so it cannot be read back
// from there.
void CRadioPopup::SetItemStyle(unsigned long position, unsigned long style) {
  if (GetItemByPosition(position) == nullptr || fMenu == nullptr)
    return;
  // The low three bits stay, bit 3 is dropped and the higher bits move down by one, within seven
  // bits in all. For example 0x21 becomes 0x11: bit 0 stays and bit 5 moves to bit 4.
  const unsigned long bits = ((style & 0x7) | ((style >> 1) & ~0x7ul)) & 0x7F;
  plat::SetItemStyle(fMenu, static_cast<plat::MenuItemIndex>(position), static_cast<uint8_t>(bits));
}

void CRadioPopup::AppendNewItem(CRadioPopupItem* item, bool update, bool redraw) {
  InsertNewItem(item, ItemCount() + 1, update, redraw);
}

void CRadioPopup::PrependNewItem(CRadioPopupItem* item, bool update, bool redraw) {
  InsertNewItem(item, 1, update, redraw);
}

// The pop-up takes ownership of the item. fItems and the platform menu must hold the same entries
// in the same order, since positions index both. A position of 0 becomes 1 and one past the end
// appends.
void CRadioPopup::InsertNewItem(CRadioPopupItem* item, unsigned long position, bool update,
                                bool redraw) {
  if (item == nullptr)
    return;
  position = std::clamp(position, 1ul, ItemCount() + 1);
  fItems.insert(fItems.begin() + static_cast<long>(position - 1), item);
  try {
    // The platform inserts after a given item, so position 3 is passed as 2, and position 1 as 0,
    // which puts the item at the top.
    const auto after = static_cast<plat::MenuItemIndex>(position - 1);
    // InsertMenuItem interprets metacharacters, and "(-" is its notation for a disabled dividing
    // line. Ordinary items ignore them, so a title with a bracket or a semicolon appears as
    // written.
    if (item->IsDivider()) {
      RSThrow(plat::InsertMenuItem(fMenu, "(-", after));
    } else {
      RSThrow(plat::InsertMenuItemText(fMenu, RadioPopupUTF8(item->Text()), after,
                                       plat::kMenuItemAttrIgnoreMeta,
                                       static_cast<uint32_t>(position)));
      // Insertion does not carry the item's enabled state, so it is set separately once the item
      // has an index.
      const auto index = static_cast<plat::MenuItemIndex>(position);
      item->IsEnabled() ? plat::EnableMenuItem(fMenu, index) : plat::DisableMenuItem(fMenu, index);
    }
  } catch (...) {
    // The item is the pop-up's from the start: it goes with the failure.
    fItems.erase(fItems.begin() + static_cast<long>(position - 1));
    // Callers must not use or delete the item after an exception from the platform calls.
    delete item;
    throw;
  }
  // Keeps the same item chosen as its position shifts: with station 3, an insertion at 2 gives 4
  // and an insertion at 4 leaves 3.
  if (fStation >= position)
    ++fStation;
  // The control's maximum and value follow only in UpdateItems. When adding many items, pass
  // update as false and call UpdateItems once at the end.
  if (update)
    UpdateItems(redraw);
}

void CRadioPopup::RemoveItem(unsigned long position, bool update, bool redraw) {
  if (fItems.empty())
    return;
  // Out-of-range positions are not ignored here: 0 removes the first item and a position past the
  // end removes the last.
  position = std::clamp(position, 1ul, ItemCount());
  CRadioPopupItem* item = fItems[position - 1];
  fItems.erase(fItems.begin() + static_cast<long>(position - 1));
  delete item;
  // An item after the removed one keeps its choice at one position less. If the chosen item itself
  // goes, the choice moves to the one before it, or to none when it was the first.
  if (fStation >= position)
    --fStation;
  if (fMenu != nullptr)
    plat::DeleteMenuItem(fMenu, static_cast<plat::MenuItemIndex>(position));
  if (update)
    UpdateItems(redraw);
}

void CRadioPopup::RemoveAllItems(bool update, bool redraw) {
  std::vector<CRadioPopupItem*> items;
  // fItems is emptied before the deletions, so the pop-up never lists a deleted item.
  items.swap(fItems);
  for (CRadioPopupItem* item : items)
    delete item;
  fStation = 0;
  // Counting down from the end means that a deletion never shifts an item still to be deleted.
  if (fMenu != nullptr)
    for (uint16_t n = plat::CountMenuItems(fMenu); n > 0; --n)
      plat::DeleteMenuItem(fMenu, n);
  if (update)
    UpdateItems(redraw);
}

void CRadioPopup::UpdateItems(bool redraw) {
  if (fMenu != nullptr) {
    // The items' command IDs stay as inserted (the platform has no
    // setter); a choice is read by the item's index.
    const uint16_t count = plat::CountMenuItems(fMenu);
    // The maximum must be set before the value below, because the platform control limits its
    // value to its range. With the old maximum of 4, a new choice of 5 would be cut back to 4.
    if (fControl != nullptr)
      Hidden([&] { plat::SetControlMaximum(fControl, count); });
  }
  SetListSelection(fStation, redraw);
}

// Brings the platform menu in line after an item changed its text or enabled state.
void CRadioPopup::UpdateItem(unsigned long position, bool redraw) {
  CRadioPopupItem* item = GetItemByPosition(position);
  if (item == nullptr)
    return;
  // A divider was inserted by its notation and not by its text, so writing the item's text here
  // would spoil the line.
  if (!item->IsDivider() && fMenu != nullptr) {
    const auto index = static_cast<plat::MenuItemIndex>(position);
    plat::SetMenuItemText(fMenu, index, RadioPopupUTF8(item->Text()));
    item->IsEnabled() ? plat::EnableMenuItem(fMenu, index) : plat::DisableMenuItem(fMenu, index);
  }
  // The button shows only the chosen item, so a change to another item needs no redraw.
  if (position == fStation)
    SetListSelection(position, redraw);
}

void CRadioPopup::InsertItem(const CString& text, unsigned long position, bool update,
                             bool redraw) {
  // InsertNewItem becomes the owner of the new item, so nothing is deleted here.
  InsertNewItem(new CRadioPopupItem(this, text, 0, 0, nullptr), position, update, redraw);
}

void CRadioPopup::AppendItem(const CString& text, bool update, bool redraw) {
  InsertItem(text, ItemCount() + 1, update, redraw);
}

void CRadioPopup::InsertTextItem(const CString& text, unsigned long position, void* userData,
                                 bool enabled, bool update, bool redraw) {
  // The enabled argument turns into the opposite flag, since items record being disabled.
  InsertNewItem(new CRadioPopupItem(this, text, enabled ? 0 : kRadioItem_Disabled, 0, userData),
                position, update, redraw);
}

void CRadioPopup::PrependTextItem(const CString& text, void* userData, bool enabled, bool update,
                                  bool redraw) {
  InsertTextItem(text, 1, userData, enabled, update, redraw);
}

void CRadioPopup::AppendTextItem(const CString& text, void* userData, bool enabled, bool update,
                                 bool redraw) {
  InsertTextItem(text, ItemCount() + 1, userData, enabled, update, redraw);
}

void CRadioPopup::InsertDivider(unsigned long position, bool update, bool redraw) {
  InsertNewItem(new CRadioPopupItem(this, kRadioItem_Divider | kRadioItem_Disabled, nullptr),
                position, update, redraw);
}

void CRadioPopup::PrependDivider(bool update, bool redraw) { InsertDivider(1, update, redraw); }

void CRadioPopup::AppendDivider(bool update, bool redraw) {
  InsertDivider(ItemCount() + 1, update, redraw);
}

// Interaction ----------------------------------------------------------------------------------

void CRadioPopup::ClickControl(const CMouseClick&) {
  if (fMenu == nullptr || fControl == nullptr)
    return;
  // Removes the handler and clears fMenuHandler however the method is left, by an early return or
  // an exception. The handler is thus installed only during a click, and pop-ups that share a menu
  // do not receive each other's events.
  struct Handler {
    plat::EventHandlerRef& ref;
    ~Handler() {
      if (ref != nullptr)
        plat::RemoveEventHandler(ref);
      ref = nullptr;
    }
  } handler{fMenuHandler};
  RSThrow(plat::InstallEventHandler(fMenuTarget, MenuHandlerProc, std::size(kRadioPopupMenuEvents),
                                    kRadioPopupMenuEvents, this, &fMenuHandler));
  // The menu opens with the chosen item over the button.
  CPointL at(Bounds().left + Inset().left, Bounds().top + Inset().top);
  // PopUpMenuSelect expects screen coordinates, not the view's own.
  LocalToGlobal(at);
  // The menu's height has to be computed again before it is read, as items may have changed since
  // the last time.
  plat::CalcMenuSize(fMenu);
  const uint16_t count = plat::CountMenuItems(fMenu);
  // The height is an average over the items; an empty menu uses 0 and avoids a division by zero.
  const int32_t itemHeight = count > 0 ? plat::GetMenuHeight(fMenu) / count : 0;
  const int32_t above = fStation > 0 ? static_cast<int32_t>(fStation - 1) * itemHeight : 0;
  // The low 16 bits of the result hold the chosen item's index and the high ones the menu ID. An
  // index of 0 means the menu was closed without a choice.
  const int32_t chosen =
      plat::PopUpMenuSelect(fMenu, static_cast<int16_t>(at.y - above), static_cast<int16_t>(at.x),
                            static_cast<plat::MenuItemIndex>(fStation)) &
      0xFFFF;
  // Event handlers run while the menu is open, so fControl is tested again before it is used.
  if (chosen == 0 || fControl == nullptr)
    return;
  // The control's value has to be set first: HandleAction reads the choice back from the control
  // and does not look at the track data.
  Hidden([&] { plat::SetControlValue(fControl, chosen); });
  TTrackData data;
  data.value = chosen;
  HandleAction(kTrack_End, data, nullptr, plat::kControlButtonPart);
}

// Acts on the end of tracking only. Choosing the item that is already chosen changes nothing and
// sends no message.
void CRadioPopup::HandleAction(ETrackAction action, TTrackData&, void*, int16_t) {
  if (action != kTrack_End || fControl == nullptr)
    return;
  const auto value = static_cast<unsigned long>(std::max(0, plat::GetControlValue(fControl)));
  if (value == fStation)
    return;
  const unsigned long old = fStation;
  // The new station is stored before the message goes out, so a receiver that asks the pop-up sees
  // the new choice.
  fStation = value;
  RedrawContent(false);
  // The old position also serves as the start, since no intermediate values are reported while the
  // menu is open.
  StationChanged(old, old, value, false, false);
}

// Tells the supervisor about a new choice. Nothing is sent without a supervisor, without a change,
// or when the pop-up has the default ID, by which a receiver could not tell it apart.
void CRadioPopup::StationChanged(unsigned long start, unsigned long oldPosition,
                                 unsigned long newPosition, bool live, bool post) {
  if (Supervisor() == nullptr || oldPosition == newPosition || ID() == CObjID())
    return;
  const CValMsg<unsigned long> message(this, ID(), live ? kValue_Tracking : kValue_Changed,
                                       newPosition, oldPosition, start);
  // A posted message is queued and arrives later; otherwise the receiver runs before this method
  // returns.
  if (post)
    CMessageEvent::Post(message, Supervisor(), 0, 1);
  else
    SendValue(message);
}

// Passing the event on lets the handlers installed earlier, among them the menu's standard one, do
// their work.
plat::OSStatus CRadioPopup::HandleDefaultMenuEvent(THandlerInfo& info) {
  return plat::CallNextEventHandler(info.call, info.event);
}

plat::OSStatus CRadioPopup::HandleMenuEvent(THandlerInfo& info) {
  // Event kinds are numbered within their class, so the class has to match before the kind means
  // anything.
  if (info.event->Class() != plat::kEventClassMenu)
    return HandleDefaultMenuEvent(info);
  switch (info.event->Kind()) {
  case plat::kEventMenuBeginTracking: return HandleMenuBeginTracking(info);
  case plat::kEventMenuEndTracking: return HandleMenuEndTracking(info);
  case plat::kEventMenuChangeMode: return HandleMenuChangeTrackingMode(info);
  case plat::kEventMenuOpening: return HandleMenuOpening(info);
  case plat::kEventMenuClosed: return HandleMenuClosed(info);
  case plat::kEventMenuTargetItem: return HandleMenuTargetItem(info);
  case plat::kEventMenuMatchKey: return HandleMenuMatchKey(info);
  case plat::kEventMenuEnableItems: return HandleMenuEnableItems(info);
  case plat::kEventMenuDispose: return HandleMenuDispose(info);
  default: return HandleDefaultMenuEvent(info);
  }
}

// The bridge from the platform's plain function pointer to the object: userData is the pop-up that
// ClickControl passed at installation.
plat::OSStatus CRadioPopup::MenuHandlerProc(plat::EventHandlerCallRef call, plat::EventRef event,
                                            void* userData) {
  if (userData == nullptr)
    return plat::CallNextEventHandler(call, event);
  THandlerInfo info{event, call};
  try {
    return static_cast<CRadioPopup*>(userData)->HandleMenuEvent(info);
  } catch (...) {
    // An exception must not travel through the platform's event code. It is reported here, and the
    // result 0 marks the event as handled.
    ReportCaughtException();
    return 0;
  }
}

// Drawing and sizes ----------------------------------------------------------------------------

void CRadioPopup::Draw(const CRegion& region) {
  // The order matters, as each step paints over the one before: the background, the control, then
  // the face and the text.
  PaintBehind(region);
  CSystemControl::Draw(region);
  // The platform's pop-up button has no face of its own: the theme's
  // pop-up button and the chosen item's text.
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL b = Bounds(), in = Inset();
  const CRectL face(b.left + in.left, b.top + in.top, b.right - in.right, b.bottom - in.bottom);
  // A pane no larger than its insets leaves no room for a face, and drawing ends here.
  if (face.IsEmpty())
    return;
  port->DrawThemeButton(face, plat::kThemePopupButton, 0,
                        MakeThemeDrawState(IsActive(), IsAble(), false, false), 0);
  ThemeButtonDrawInfo info;
  const ThemeMargins m = ThemeButtonInset(plat::kThemePopupButton, info);
  // The theme's margins keep the text clear of the button's border and arrow. With station 0
  // GetItemText gives an empty string, so the button appears blank.
  const CRectL text(face.left + m.left, face.top + m.top, face.right - m.right,
                    face.bottom - m.bottom);
  if (!text.IsEmpty())
    port->DrawString(GetItemText(fStation), text, Font(), kAlign_Left, kAlign_Center,
                     CTextFlags(IsActive() && IsAble() ? 1 : 3));
}

// Text cannot be measured without a context and a port; the width then covers just the button's
// margins and the height is 0.
CPointL CRadioPopup::GetMinSize() const {
  CSystemPort* port = GetPort();
  if (GetContext() == nullptr || port == nullptr)
    return {DefaultWidth(), 0};
  // The widest of all items counts, not the chosen one, so a new choice does not change the size
  // needed. A default width of 31 and a widest text of 60 give 91.
  int32_t widest = 0;
  for (const CRadioPopupItem* item : fItems)
    widest = std::max(widest, port->StringWidth(item->Text(), Font(), CTextFlags(1)));
  CFontMetrics m;
  port->FontMetrics(Font(), m);
  return {DefaultWidth() + widest, DefaultHeight(m)};
}

// Builder --------------------------------------------------------------------------------------

namespace {
// The base builder is made for CPane; overriding Build is what makes it create a CRadioPopup.
class CRadioPopupBuilder : public CPaneBuilder<CPane> {
public:
  explicit CRadioPopupBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  // Fills in only sizes the layout left undefined, so explicit ones are kept. It works from the
  // view's layout without a CRadioPopup, so no item texts are measured.
  void Measure(CContext& context, CExpressView& view) override {
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = CRadioPopup::DefaultWidth() + YvoPadWidth(view, 0) + 32;
    if (view.MeasuredHeight() == kUndefinedLong) {
      CFontMetrics m;
      if (CSystemPort* port = context.GetPort())
        port->FontMetrics(context.ControlFont(), m);
      // The same sum as in DefaultHeight, with the layout's padding added: 12 + 3 + 1 + 4 gives 20
      // before padding.
      view.MeasuredHeight() = m.ascent + m.descent + m.leading + YvoPadHeight(view, 0) + 4;
    }
    // Under Aqua the bottom cushion is at least 1; a larger value from the layout stays.
    if (UIMacAqua() && YvoCushionBottom(view) < 1)
      view.SetLong("cushion_bottom", 1);
    // The base runs last so that it works with the completed sizes and cushion.
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CRadioPopup(parent, view); }
};
} // namespace

CViewBuilderBase* CRadioPopup::GetBuilder() {
  // The builder is created on the first call and shared by all later ones. It lasts until the
  // program ends, so callers must not delete it.
  static CRadioPopupBuilder builder("CRadioPopup");
  return &builder;
}

} // namespace Tarvo
