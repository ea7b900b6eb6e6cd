//===- framework/menus/CMenu.cpp - The menu bar and its menus ------------===//
#include "framework/menus/CMenu.h"

#include <algorithm>
#include <cmath>

#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/support/CException.h"
#include "platform/menu/PlatMenu.h"

namespace Tarvo {

// Ties each menu object to a platform menu and keeps the two in step. A CMenu creates its platform
// menu and installs an event handler that carries the object's own pointer, so events come back
// through MenuHandlerProc and HandleMenuEvent. When the platform asks for items to be enabled,
// Update lets the receiver prepare the menus and then asks it for their state. Key presses enter
// at CMenuBar::KeyProc, which runs the same update before it offers the key to the menus. The
// receiver is looked up from the menu outwards, through its bar or parent item.
void ApplyMenuKey(plat::Menu* os, unsigned long index, const CKeyCommand& command);

namespace {

// The kinds CreateOSMenu subscribes to. Each has a case in HandleMenuEvent, and a new kind needs
// both: a case without an entry here is not reached through this handler.
constexpr plat::EventTypeSpec kMenuEvents[] = {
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

// As the sole character of a title, this mark makes InstallTitle pass it on directly, without
// accelerator handling.
const char16_t kAppleMark = 0x14;

} // namespace

// CMenu --------------------------------------------------------------------------------------

CMenu::CMenu(const CString& title, CMenuID id, CItemFlags flags) : CGroupItem(CItemID(id.Value())) {
  // Flags and title come before CreateOSMenu, which reads the enabled state and installs the
  // title.
  InitItemFlags(flags);
  fTitle = title;
  fTitle.ConvertZString();
  CreateOSMenu();
}

CMenu::CMenu(CMenuBar* bar, const CString& title, CMenuID id, CItemFlags flags)
    : CGroupItem(CItemID(id.Value())) {
  InitItemFlags(flags);
  fTitle = title;
  fTitle.ConvertZString();
  CreateOSMenu();
  // The destructor does not run when a constructor throws, so the platform menu and the handler
  // holding this pointer have to be released here.
  try {
    if (bar != nullptr)
      bar->Append(this);
  } catch (...) {
    DisposeOSMenu();
    throw;
  }
}

CMenu::CMenu(CMenuID id, CItemFlags flags) : CGroupItem(CItemID(id.Value())) {
  InitItemFlags(flags);
  CreateOSMenu();
}

CMenu::~CMenu() {
  // A popup menu may be destroyed while it is the current one; gPopup must not keep pointing at
  // it.
  if (gPopup == this)
    gPopup = nullptr;
  if (fMenuBar != nullptr)
    fMenuBar->Remove(this);
  // The items go while the platform menu still exists; the handler and the menu follow last.
  DetachAndDisposeAll();
  DisposeOSMenu();
}

// Translates the constructor's flags into state bits. CItemFlags(0), as CAppleMenu passes, turns
// all five off.
void CMenu::InitItemFlags(CItemFlags flags) {
  const unsigned long f = flags;
  Set(kNoUpdate, f & kItemFlag_NoUpdate);
  Set(kNoDefaults, f & kItemFlag_NoDefaults);
  Set(kEnabled, f & kItemFlag_Enabled);
  Set(kEnabledByDefault, f & kItemFlag_EnabledByDefault);
  Set(kKeepAmpersands, f & kItemFlag_KeepAmpersands);
}

void CMenu::CreateOSMenu() {
  // The title is only a placeholder until InstallTitle runs below.
  fOSMenu = plat::NewMenu(static_cast<plat::MenuID>(ID().Value()), " ");
  RSThrowNull(fOSMenu);
  plat::EventTargetRef target = plat::GetMenuEventTarget(fOSMenu);
  RSThrow(plat::InstallStandardEventHandler(target));
  // The handler gets this object as its user data, so it must not outlive the object;
  // DisposeOSMenu removes it.
  RSThrow(plat::InstallEventHandler(target, &CMenu::MenuHandlerProc, std::size(kMenuEvents),
                                    kMenuEvents, this, &fHandler));
  // Item 0 stands for the menu as a whole; its items count from 1.
  if (IsEnabled())
    plat::EnableMenuItem(fOSMenu, 0);
  else
    plat::DisableMenuItem(fOSMenu, 0);
  InstallTitle();
}

// Removes the handler before the menu it is installed on. Both pointers are cleared, so a second
// call does nothing.
void CMenu::DisposeOSMenu() {
  if (fHandler != nullptr)
    plat::RemoveEventHandler(fHandler);
  fHandler = nullptr;
  if (fOSMenu != nullptr)
    plat::DisposeMenu(fOSMenu);
  fOSMenu = nullptr;
}

void CMenu::InstallTitle() {
  if (fTitle.IsEmpty()) {
    // An empty title, as the constructor without a title leaves it, is shown as a single space.
    plat::SetMenuTitle(fOSMenu, " ");
  } else if (fTitle.Count() == 1 && fTitle.UTF8String() == std::string(1, char(kAppleMark))) {
    plat::SetMenuTitle(fOSMenu, "\x14");
  } else {
    // The accelerator is taken out of a copy, so fTitle keeps the full text that SetText compares
    // against.
    CString shown(fTitle);
    if (!(fState & kKeepAmpersands))
      shown.RemoveAccelerator();
    plat::SetMenuTitle(fOSMenu, shown.UTF8String());
  }
  if (fMenuBar != nullptr)
    fMenuBar->MenuTitleChanged(this);
}

void CMenu::SetText(const CString& text, CMenu*, unsigned long) {
  CString localised(text);
  localised.ConvertZString();
  // fTitle holds converted text, so the new text is converted before the comparison. An equal
  // title leaves the platform menu and the bar untouched.
  if (localised != fTitle) {
    fTitle = localised;
    InstallTitle();
  }
}

void CMenu::SetEnabled(bool enabled, CMenu*, unsigned long) {
  if (enabled != IsEnabled()) {
    Set(kEnabled, enabled);
    if (enabled)
      plat::EnableMenuItem(fOSMenu, 0);
    else
      plat::DisableMenuItem(fOSMenu, 0);
    // In a bar, the bar is told. Otherwise a parent item without an identifier of its own follows
    // the submenu's state, while one with an identifier keeps its own.
    if (fMenuBar != nullptr)
      fMenuBar->MenuEnableChanged(this);
    else if (fParentItem != nullptr && fParentItem->ID() == CItemID())
      fParentItem->SetEnabled(enabled, nullptr, 0);
  }
  // Set even when the state did not change: it tells UpdateAt that the receiver has decided, so
  // the default is not applied over it.
  Set(kEnableSet, true);
}

// The menu's own receiver, which Popup sets for the time of tracking, wins over the bar's, then
// the parent item's, with the Bullseye as the last resort.
CMessenger* CMenu::GetReceiver() const {
  if (fReceiver != nullptr)
    return fReceiver;
  if (fMenuBar != nullptr)
    if (CMessenger* r = fMenuBar->GetReceiver())
      return r;
  if (fParentItem != nullptr)
    if (CMessenger* r = fParentItem->GetReceiver())
      return r;
  return CMessenger::Bullseye();
}

void CMenu::Detach() {
  if (fMenuBar != nullptr)
    fMenuBar->Remove(this);
  CGroupItem::Detach();
}

CMenu* CMenu::LocateMenu(CMenuID id) const {
  if (id.Value() == ID().Value())
    return const_cast<CMenu*>(this);
  return CGroupItem::LocateMenu(id);
}

// The menu's own state is reset first, then the base class continues with the items from the given
// position.
unsigned long CMenu::DefaultsAt(CMenu* menu, unsigned long position) {
  if (UsesDefaults())
    SetEnabled(IsEnabledByDefault());
  return CGroupItem::DefaultsAt(menu, position);
}

namespace {
/// How many menu updates are under way: a submenu's update runs inside its
/// menu's, which walks the menu's items.
int gMenuUpdates = 0;
} // namespace

void CMenu::Update(bool forKey, bool skip) {
  // A receiver prepares the menus once, when the outermost menu's update
  // begins: preparing may rebuild submenus, which must not happen while an
  // enclosing update walks their items.
  if (!skip && gMenuUpdates == 0)
    if (CMessenger* receiver = GetReceiver())
      receiver->PropagateMenuPrepare(this, forKey);
  ++gMenuUpdates;
  // Lowers the count on an exception too. MenuHandlerProc catches exceptions and the program runs
  // on, so a count left at 1 would keep receivers from preparing menus from then on.
  struct Done {
    ~Done() { --gMenuUpdates; }
  } done;
  CMenuItem::Update(forKey, skip);
}

unsigned long CMenu::UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position,
                              bool forKey, bool skip) {
  if (DoesUpdate()) {
    // Cleared before the receiver is asked. If the receiver calls SetEnabled, even with the
    // current value, the bit is on again afterwards; if it stays off, the default applies.
    Set(kEnableSet, false);
    receiver.ReceiveMenu(CMenuMessage(ID(), this, this, position, forKey));
    if (UsesDefaults() && !(fState & kEnableSet))
      SetEnabled(IsEnabledByDefault());
  }
  return CGroupItem::UpdateAt(receiver, menu, position, forKey, skip);
}

void CMenu::SetItemEnabled(unsigned long position, bool enabled) {
  // Positions count from 0 and platform items from 1, so position 0 is item 1. Without the
  // addition, position 0 would switch the whole menu.
  const auto index = plat::MenuItemIndex(position + 1);
  if (enabled)
    plat::EnableMenuItem(fOSMenu, index);
  else
    plat::DisableMenuItem(fOSMenu, index);
}

void CMenu::SetItemChecked(unsigned long position, bool checked) {
  // A mark of 0 takes the check mark away.
  plat::SetItemMark(fOSMenu, plat::MenuItemIndex(position + 1), checked ? plat::kMenuCheckMark : 0);
}

void CMenu::SetItemText(unsigned long position, const CString& text) {
  plat::SetMenuItemText(fOSMenu, plat::MenuItemIndex(position + 1), text.UTF8String());
}

void CMenu::SetItemCommand(unsigned long position, const CKeyCommand& command) {
  // ApplyMenuKey expects the platform's index, counted from 1.
  ApplyMenuKey(fOSMenu, position + 1, command);
}

// Shows the menu so that the given fractions of its width and height lie at the click, apart from
// a shift of 4 down. A null receiver means the Bullseye, and a null rounding function means
// std::lround.
void CMenu::Popup(CMessenger* receiver, const CPointL& click, double xFraction, double yFraction,
                  long (*rounding)(double)) {
  if (receiver == nullptr)
    receiver = CMessenger::Bullseye();
  CMessenger* const oldReceiver = fReceiver;
  CMenu* const oldPopup = gPopup;
  fReceiver = receiver;
  gPopup = this;
  // Puts back the previous receiver and popup on return or exception, so a popup opened during
  // another one leaves the outer one's values intact.
  struct Restore {
    CMenu* menu;
    CMessenger* receiver;
    CMenu* popup;
    ~Restore() {
      menu->fReceiver = receiver;
      gPopup = popup;
    }
  } restore{this, oldReceiver, oldPopup};
  // The size has to be calculated before width and height are read.
  plat::CalcMenuSize(fOSMenu);
  const double width = plat::GetMenuWidth(fOSMenu);
  const double height = plat::GetMenuHeight(fOSMenu);
  auto round = [rounding](double v) { return rounding ? rounding(v) : std::lround(v); };
  // With a width of 200, xFraction 0.5 and a click at x 300, left is 300 - 100 = 200. With
  // yFraction 0 and a click at y 50, top is 50 - 0 + 4 = 54.
  const long left = click.x - round(width * xFraction);
  const long top = click.y - round(height * yFraction) + 4;
  // The platform takes top before left. The call returns when tracking ends, so the receiver set
  // above holds throughout.
  plat::PopUpMenuSelect(fOSMenu, static_cast<int16_t>(top), static_cast<int16_t>(left), 0);
}

int32_t CMenu::HandleDefaultEvent(THandlerInfo& info) {
  return plat::CallNextEventHandler(info.call, info.event);
}

// These eight kinds do no work of their own and go on to the next handler.
int32_t CMenu::HandleMenuBeginTracking(THandlerInfo& info) { return HandleDefaultEvent(info); }
int32_t CMenu::HandleMenuEndTracking(THandlerInfo& info) { return HandleDefaultEvent(info); }
int32_t CMenu::HandleMenuChangeTrackingMode(THandlerInfo& info) { return HandleDefaultEvent(info); }
int32_t CMenu::HandleMenuOpening(THandlerInfo& info) { return HandleDefaultEvent(info); }
int32_t CMenu::HandleMenuClosed(THandlerInfo& info) { return HandleDefaultEvent(info); }
int32_t CMenu::HandleMenuTargetItem(THandlerInfo& info) { return HandleDefaultEvent(info); }
int32_t CMenu::HandleMenuMatchKey(THandlerInfo& info) { return HandleDefaultEvent(info); }
int32_t CMenu::HandleMenuDispose(THandlerInfo& info) { return HandleDefaultEvent(info); }

int32_t CMenu::HandleMenuEnableItems(THandlerInfo& info) {
  // Starting at 0 makes an event without the parameter count as an update that is not for a key.
  uint32_t forKey = 0;
  info.event->GetParameter(plat::kEventParamEnableMenuForKeyEvent, forKey);
  Update(forKey != 0, false);
  // Zero reports the event as handled, so it is not passed on.
  return 0;
}

int32_t CMenu::HandleMenuEvent(THandlerInfo& info) {
  // Event kinds are numbered within their class, so the class is checked before the kind.
  if (info.event->Class() != plat::kEventClassMenu)
    return HandleDefaultEvent(info);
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
  default: return HandleDefaultEvent(info);
  }
}

int32_t CMenu::MenuHandlerProc(plat::EventHandlerCall* call, const plat::Event* event,
                               void* userData) {
  if (userData == nullptr)
    return plat::CallNextEventHandler(call, event);
  THandlerInfo info{event, call};
  // Exceptions must not pass into the platform code that calls this function. They are reported
  // here, and the event counts as handled.
  try {
    return static_cast<CMenu*>(userData)->HandleMenuEvent(info);
  } catch (...) {
    ReportCaughtException();
    return 0;
  }
}

// CMenuBar ------------------------------------------------------------------------------------

CMenuBar::CMenuBar() { fMenus.reserve(4); }

CMenuBar::~CMenuBar() { DetachAndDisposeAll(); }

CMessenger* CMenuBar::GetReceiver() const {
  return fReceiver != nullptr ? fReceiver : CMessenger::Bullseye();
}

// Returns the previous receiver so that a caller can put it back later.
CMessenger* CMenuBar::SetReceiver(CMessenger* receiver) {
  CMessenger* old = fReceiver;
  fReceiver = receiver;
  return old;
}

CMenu* CMenuBar::Remove(CMenu* menu) {
  // IndexFromMenu answers Count() for a menu not in the bar, so removing one twice gives null and
  // changes nothing.
  const unsigned long index = IndexFromMenu(menu);
  return index < Count() ? RemoveIndex(index) : nullptr;
}

CMenu* CMenuBar::RemoveID(CMenuID id) {
  const unsigned long index = IndexFromID(id);
  return index < Count() ? RemoveIndex(index) : nullptr;
}

// Takes menus out from the back without deleting them; DisposeAll deletes them as well.
void CMenuBar::RemoveAll() {
  while (Count() != 0)
    RemoveIndex(Count() - 1);
}

void CMenuBar::DisposeAll() {
  // The menu leaves the list before it is deleted, so its destructor does not run while the bar
  // still lists it.
  while (Count() != 0)
    delete RemoveIndex(Count() - 1);
}

void CMenuBar::DetachAndRemoveAll() {
  Detach();
  RemoveAll();
}

void CMenuBar::DetachAndDisposeAll() {
  Detach();
  DisposeAll();
}

CMenuItem* CMenuBar::LocateItem(CItemID id) const {
  // The default identifier means none, and several items may carry it, so it finds nothing.
  if (id == CItemID())
    return nullptr;
  for (CMenu* menu : fMenus)
    if (CMenuItem* item = menu->LocateItem(id))
      return item;
  return nullptr;
}

CMenu* CMenuBar::LocateMenu(CMenuID id) const {
  if (id == CMenuID())
    return nullptr;
  for (CMenu* menu : fMenus)
    if (CMenu* found = menu->LocateMenu(id))
      return found;
  return nullptr;
}

void CMenuBar::Defaults() {
  for (CMenu* menu : fMenus)
    menu->Defaults();
}

void CMenuBar::Update(bool forKey, bool skip) {
  if (!skip)
    if (CMessenger* receiver = GetReceiver())
      receiver->PropagateMenuPrepare(nullptr, forKey);
  // Counts by index and reads the size anew each time, because a receiver may change the bar's
  // menus during the update, which would invalidate iterators.
  for (size_t i = 0; i < fMenus.size(); ++i)
    fMenus[i]->Update(forKey, skip);
}

void CMenuBar::SetDesktop(CDesktop* desktop) {
  fDesktop = desktop;
  if (desktop != nullptr)
    plat::SetMenuKeyProc(&CMenuBar::KeyProc, this);
  else if (plat::IsMenuKeyProc(&CMenuBar::KeyProc, this))
    plat::SetMenuKeyProc(nullptr, nullptr);
}

namespace {

/// Whether some text item under item has the key (enabled or not); a
/// submenu item's own key is not matched, its submenu's are.
bool AnyItemHasKey(const CMenuItem* item, const CKeyboardMessage& message) {
  if (const auto* sub = dynamic_cast<const CSubMenuItem*>(item))
    return sub->Submenu() != nullptr && AnyItemHasKey(sub->Submenu(), message);
  if (const auto* text = dynamic_cast<const CTextItem*>(item)) {
    // A key of 0 means the item has no command, so it is ruled out before matching.
    const CKeyCommand command = text->GetCommand();
    return command.Key() != 0 && command.Matches(message, false);
  }
  // A CMenu is a group too, so a search that starts at a menu enters here and walks its items.
  if (dynamic_cast<const CGroupItem*>(item) != nullptr)
    for (unsigned long i = 0; i < item->ItemCount(); ++i)
      if (AnyItemHasKey(item->GetItem(i), message))
        return true;
  return false;
}

} // namespace

bool CMenuBar::KeyProc(const plat::Event* keyDown, void* data) {
  auto* bar = static_cast<CMenuBar*>(data);
  try {
    const CKeyboardMessage message(keyDown);
    // The update for keys runs only when some item has the key, so typing
    // does not run the receiver chain's menu pass for every letter.
    if (bar->HasKeyCommand(message))
      bar->Update(true, false);
    // Comes after the update, so that the items have the state the receivers just gave them.
    return bar->HandleKeyCommand(message);
  } catch (...) {
    ReportCaughtException();
    // After a failure the key counts as used, so it is not processed further as typing.
    return true;
  }
}

bool CMenuBar::HasKeyCommand(const CKeyboardMessage& message) const {
  return std::any_of(fMenus.begin(), fMenus.end(),
                     [&](const CMenu* menu) { return AnyItemHasKey(menu, message); });
}

bool CMenuBar::HandleKeyCommand(const CKeyboardMessage& message) {
  // The first menu in bar order that accepts the key ends the search.
  for (size_t i = 0; i < fMenus.size(); ++i)
    if (fMenus[i]->HandleKeyCommand(message))
      return true;
  return false;
}

// Answers Count() when the menu is not found, which callers must test before using the index.
unsigned long CMenuBar::IndexFromMenu(const CMenu* menu) const {
  auto it = std::find(fMenus.begin(), fMenus.end(), menu);
  return static_cast<unsigned long>(it - fMenus.begin());
}

// With duplicate identifiers the first menu in the bar is found; with none, the answer is Count().
unsigned long CMenuBar::IndexFromID(CMenuID id) const {
  auto it = std::find_if(fMenus.begin(), fMenus.end(),
                         [&](CMenu* m) { return m->ID().Value() == id.Value(); });
  return static_cast<unsigned long>(it - fMenus.begin());
}

// The application menu ---------------------------------------------------------------------------

CAppleItems::CAppleItems(CMenu* menu) : CMenuItem(kItem_AppleItems.ID()) {
  if (menu != nullptr)
    menu->Append(this);
}

CMenuItem* CAppleItems::FindItemByPos(unsigned long position, unsigned long& start) {
  // Claims start and every later position without advancing start. With start 2, positions 2 and
  // 40 give this item and position 1 gives null.
  return position >= start ? this : nullptr;
}

CAppleMenu::CAppleMenu(CMenuBar* bar, CMenuID id)
    : CMenu(bar, CString::FromUTF8(std::string(1, char(kAppleMark))), id, CItemFlags(0)) {
  // Created unattached and then prepended; the pointer is kept for the destructor.
  fAppleItems = new CAppleItems(nullptr);
  Prepend(fAppleItems);
}

CAppleMenu::~CAppleMenu() {
  if (MenuBar() != nullptr)
    MenuBar()->Remove(this);
  // Emptying the menu first keeps the base destructor's DetachAndDisposeAll from reaching
  // fAppleItems after it is deleted here.
  RemoveAll();
  delete fAppleItems;
}

void SetSystemPrefsMenuKey(const CKeyCommand& command) {
  plat::Menu* menu = nullptr;
  plat::MenuItemIndex index = 0;
  // Looks for the first item with the preferences command, starting at the root menu. The index
  // found already counts from 1, so it is passed on unchanged; when there is no such item, nothing
  // happens.
  if (plat::GetIndMenuItemWithCommandID(nullptr, plat::kHICommandPreferences, 1, &menu, &index) ==
      plat::noErr)
    ApplyMenuKey(menu, index, command);
}

} // namespace Tarvo
