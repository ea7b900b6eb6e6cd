//===- framework/menus/CMenu.h - The menu bar and its menus --------------===//
//
//   CMenuBar     the application's bar: an ordered list of menus that it
//                owns; the desktop installs it (CDesktop::InstallMenuBar)
//                into the system bar, which every document window shows
//   CMenu        a group item (CMenuItem.h) that mirrors one system menu
//                (plat::MenuRef, owned): its children install their system
//                items into it. Its ID (16000 to 32766) is the system
//                menu's ID. A menu can hang below a submenu item.
//   CAppleMenu   the first menu of the bar (title U+0014, the program's
//                name); CAppleItems stands for the items the system puts
//                there (Preferences, Quit)
//
// Before a menu opens (and before a key is matched) the receiver chain
// prepares it (PropagateMenuPrepare) and every item sends a CMenuMessage
// up the chain; a chosen item arrives as a system command and is found in
// CMenu::gPopup first, then in the installed bar (CProcess).
//
// Failures inside the system's menu events are reported and count as
// handled. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_MENUS_CMENU_H
#define FRAMEWORK_MENUS_CMENU_H

#include <cstdint>
#include <vector>

#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CPoint.h"

namespace plat {
struct Menu;
struct EventHandler;
struct EventHandlerCall;
class Event;
} // namespace plat

namespace Tarvo {

class CDesktop;
class CMenuBar;
class CMouseState;
struct THandlerInfo;

class CMenu : public CGroupItem {
public:
  CMenu(const CString& title, CMenuID id, CItemFlags flags);
  CMenu(CMenuBar* bar, const CString& title, CMenuID id, CItemFlags flags);
  CMenu(CMenuID id, CItemFlags flags);
  ~CMenu() override;

  CMenuID MenuID() const { return CMenuID(ID().Value()); }
  plat::Menu* OSMenu() const { return fOSMenu; }
  CMenuBar* MenuBar() const { return fMenuBar; }
  void SetMenuBar(CMenuBar* bar) { fMenuBar = bar; }
  CSubMenuItem* ParentItem() const { return fParentItem; }
  void SetParentItem(CSubMenuItem* item) { fParentItem = item; }

  // Overrides of the item
  CMessenger* GetReceiver() const override;
  CMenu* GetMenu() const override { return const_cast<CMenu*>(this); }
  unsigned long GetPosition() const override { return 0; }
  void Detach() override;
  CMenu* LocateMenu(CMenuID id) const override;
  bool IsEnabled() const override { return fState & kEnabled; }
  void SetEnabled(bool enabled, CMenu* menu = nullptr, unsigned long position = 0) override;
  bool IsChecked() const override { return false; }
  CString GetText() const override { return fTitle; }
  void SetText(const CString& text, CMenu* menu = nullptr, unsigned long position = 0) override;
  unsigned long DefaultsAt(CMenu* menu, unsigned long position) override;
  void Update(bool forKey, bool skip) override;
  unsigned long UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position, bool forKey,
                         bool skip) override;

  // Own operations
  virtual void SetReceiver(CMessenger* receiver) { fReceiver = receiver; }
  virtual bool DoesUpdate() const { return !(fState & kNoUpdate); }
  virtual bool UsesDefaults() const { return !(fState & kNoDefaults); }
  virtual bool IsEnabledByDefault() const { return fState & kEnabledByDefault; }
  virtual void SetDoesUpdate(bool b) { Set(kNoUpdate, !b); }
  virtual void SetUsesDefaults(bool b) { Set(kNoDefaults, !b); }
  virtual void SetEnabledByDefault(bool b) { Set(kEnabledByDefault, b); }
  /// What items call to change their system item at a position.
  virtual void SetItemEnabled(unsigned long position, bool enabled);
  virtual void SetItemChecked(unsigned long position, bool checked);
  virtual void SetItemText(unsigned long position, const CString& text);
  virtual void SetItemCommand(unsigned long position, const CKeyCommand& command);
  /// Shows the menu at a click point (global): the point lies at the
  /// fractions of its width and height, 4 pixels higher. A chosen item
  /// arrives as a command during the call. Restores the receiver and
  /// gPopup on every exit.
  virtual void Popup(CMessenger* receiver, const CPointL& click, double xFraction, double yFraction,
                     long (*rounding)(double));
  virtual bool BeforeClosed(double) { return false; }

  // System menu events (all but enable-items pass to the next handler)
  virtual int32_t HandleMenuBeginTracking(THandlerInfo& info);
  virtual int32_t HandleMenuEndTracking(THandlerInfo& info);
  virtual int32_t HandleMenuChangeTrackingMode(THandlerInfo& info);
  virtual int32_t HandleMenuOpening(THandlerInfo& info);
  virtual int32_t HandleMenuClosed(THandlerInfo& info);
  virtual int32_t HandleMenuTargetItem(THandlerInfo& info);
  virtual int32_t HandleMenuMatchKey(THandlerInfo& info);
  virtual int32_t HandleMenuEnableItems(THandlerInfo& info);
  virtual int32_t HandleMenuDispose(THandlerInfo& info);
  virtual int32_t HandleDefaultEvent(THandlerInfo& info);
  virtual int32_t HandleMenuEvent(THandlerInfo& info);

  /// The menu shown by Popup; null otherwise.
  static inline CMenu* gPopup = nullptr;

  /// The shared handler of the menus' system events.
  static int32_t MenuHandlerProc(plat::EventHandlerCall* call, const plat::Event* event,
                                 void* userData);

protected:
  void CreateOSMenu();
  void DisposeOSMenu();
  void InstallTitle();

private:
  enum : uint32_t {
    kNoUpdate = 0x01,
    kNoDefaults = 0x02,
    kEnabled = 0x04,
    kEnabledByDefault = 0x10,
    kKeepAmpersands = 0x40,
    kEnableSet = 0x100,
  };
  void InitItemFlags(CItemFlags flags);
  void Set(uint32_t bit, bool on) { fState = on ? (fState | bit) : (fState & ~bit); }

  CMenuBar* fMenuBar = nullptr;
  CSubMenuItem* fParentItem = nullptr;
  CMessenger* fReceiver = nullptr;
  plat::Menu* fOSMenu = nullptr;
  uint32_t fState = 0;
  CString fTitle;
  plat::EventHandler* fHandler = nullptr;
};

class CMenuBar {
public:
  CMenuBar();
  /// Detaches and deletes its menus.
  virtual ~CMenuBar();
  CMenuBar(const CMenuBar&) = delete;
  CMenuBar& operator=(const CMenuBar&) = delete;

  virtual CMessenger* GetReceiver() const;
  virtual CMessenger* SetReceiver(CMessenger* receiver);
  virtual void MenuTitleChanged(CMenu* menu);
  virtual void MenuEnableChanged(CMenu* menu);
  virtual void Insert(unsigned long index, CMenu* menu);
  virtual void Append(CMenu* menu) { Insert(Count(), menu); }
  virtual void Prepend(CMenu* menu) { Insert(0, menu); }
  virtual CMenu* Remove(CMenu* menu);
  virtual CMenu* RemoveIndex(unsigned long index);
  virtual CMenu* RemoveID(CMenuID id);
  virtual void RemoveAll();
  virtual void DisposeAll();
  virtual void Detach();
  virtual void DetachAndRemoveAll();
  virtual void DetachAndDisposeAll();
  virtual CMenuItem* LocateItem(CItemID id) const;
  virtual CMenu* LocateMenu(CMenuID id) const;
  virtual void Defaults();
  /// Unless skip, the receiver prepares the whole bar; then every menu.
  virtual void Update(bool forKey, bool skip);
  /// The first menu that takes the key ends the search.
  virtual bool HandleKeyCommand(const CKeyboardMessage& message);
  /// Whether some item of the bar has the key, enabled or not: only then
  /// can HandleKeyCommand take it, so only then is the bar updated for it.
  bool HasKeyCommand(const CKeyboardMessage& message) const;

  unsigned long IndexFromMenu(const CMenu* menu) const;
  unsigned long IndexFromID(CMenuID id) const;
  unsigned long Count() const { return static_cast<unsigned long>(fMenus.size()); }
  CMenu* MenuAt(unsigned long index) const {
    return index < fMenus.size() ? fMenus[index] : nullptr;
  }

  CDesktop* Desktop() const { return fDesktop; }
  /// Set and cleared by the desktop that installs the bar. While installed
  /// the bar matches the key equivalents of every key-down that reaches a
  /// window, before the window sees it: an update for keys, then
  /// HandleKeyCommand.
  void SetDesktop(CDesktop* desktop);

private:
  static bool KeyProc(const plat::Event* keyDown, void* bar);

  CMessenger* fReceiver = nullptr;
  std::vector<CMenu*> fMenus;
  CDesktop* fDesktop = nullptr;
};

class CAppleItems : public CMenuItem {
public:
  explicit CAppleItems(CMenu* menu);
  unsigned long InstallAt(CMenu*, unsigned long position) override { return position; }
  unsigned long UninstallAt(CMenu*, unsigned long index) override { return index; }
  CMenuItem* FindItemByPos(unsigned long position, unsigned long& start) override;
};

class CAppleMenu : public CMenu {
public:
  CAppleMenu(CMenuBar* bar, CMenuID id);
  ~CAppleMenu() override;
  CAppleItems* AppleItems() const { return fAppleItems; }

private:
  CAppleItems* fAppleItems = nullptr;
};

/// Gives the system's Preferences item the key equivalent.
void SetSystemPrefsMenuKey(const CKeyCommand& command);

} // namespace Tarvo

#endif
