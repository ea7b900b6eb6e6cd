//===- framework/menus/CMenuItem.h - The items of a menu's tree ----------===//
//
// Menu items are the nodes of a menu's tree (CMenu.h). Every node knows its
// parent group, its identifier (also the command ID of its system item,
// which is how a chosen system item finds its object again) and how many
// system items it stands for (ItemTotal); positions in the system menu are
// computed from the tree on demand, so items can be inserted, removed and
// grouped while the system menu stays in step. A position counts from 0;
// the system item index is position + 1.
//
//   CMenuItem       the base: no system items
//   CGroupItem      owns an ordered list of children (CMenu and CRadioGroup
//                   are groups)
//   CSoloItem       exactly one system item; CSeparatorItem a line
//   CTextItem       text, key equivalent, enabled and checked state with
//                   defaults, and the update pass: a CMenuMessage goes up
//                   the receiver chain and what nobody set falls back to the
//                   defaults (unless kItemFlag_NoDefaults)
//   CCommandItem, CIconCommandItem, CCheckItem, CRadioItem, CSubMenuItem,
//   CRadioGroup     what a choice sends (CMenuCommand.h)
//   CMenuSelection  one choice: item, menu, modifiers, time, from-menu and
//                   repeat bits
//
// A group owns its children; removing an item hands it back. Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_MENUS_CMENUITEM_H
#define FRAMEWORK_MENUS_CMENUITEM_H

#include <cstdint>
#include <vector>

#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CFlags.h"
#include "framework/runtime/CKeyboardMod.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/text/CString.h"

namespace plat {
class Event;
struct HICommand;
} // namespace plat

namespace Tarvo {

class CGroupItem;
class CKeyboardMessage;
class CMenu;
class CMenuItem;
class CMessenger;
class CRadioGroup;

enum : unsigned long {
  kItemFlag_NoUpdate = 0x01,
  kItemFlag_NoDefaults = 0x02,
  kItemFlag_Enabled = 0x04,
  kItemFlag_Checked = 0x08,
  kItemFlag_EnabledByDefault = 0x10,
  kItemFlag_CheckedByDefault = 0x20,
  kItemFlag_KeepAmpersands = 0x40,
  kItemFlag_Bold = 0x80000000,
};

using CItemFlags = CFlags<unsigned long>;

class CMenuSelection {
public:
  CMenuSelection(CMenuItem* item, const plat::Event* event, const plat::HICommand& command);
  CMenuSelection(CMenuItem* item, const CKeyboardMod& mods, const CSystemTime& time, bool fromMenu,
                 bool repeat);

  CMenuItem* item;
  CMenu* menu;
  CKeyboardMod modifiers;
  CSystemTime time;
  uint32_t flags; ///< bit 0 from a menu, bit 1 a repeat
};

class CMenuItem {
public:
  explicit CMenuItem(CItemID id = CItemID());
  /// Leaves its group.
  virtual ~CMenuItem();
  CMenuItem(const CMenuItem&) = delete;
  CMenuItem& operator=(const CMenuItem&) = delete;

  CItemID ID() const { return fID; }
  CGroupItem* Group() const { return fGroup; }

  // Place in the tree
  virtual void SetGroup(CGroupItem* group) { fGroup = group; }
  virtual unsigned long GetGroupIndex() const;
  virtual CMessenger* GetReceiver() const;
  virtual CMenu* GetMenu() const;
  virtual unsigned long GetPosition() const;
  /// The menu and the position; false (position 0) in no menu.
  virtual bool GetMenuInfo(CMenu*& menu, unsigned long& position) const;
  virtual unsigned long ItemCount() const { return 0; }
  virtual unsigned long ItemTotal() const { return 0; }
  virtual CMenuItem* GetItem(unsigned long) const { return nullptr; }

  // System items
  virtual void Install();
  /// Answers the position after the node's items.
  virtual unsigned long InstallAt(CMenu* menu, unsigned long position) {
    (void)menu;
    return position;
  }
  virtual void Uninstall();
  /// index: the system index of the node's last item; answers the index
  /// before its first.
  virtual unsigned long UninstallAt(CMenu* menu, unsigned long index) {
    (void)menu;
    return index;
  }
  virtual void Detach();

  // Finding
  virtual CMenu* LocateMenu(CMenuID) const { return nullptr; }
  virtual CMenuItem* LocateItem(CItemID id);
  virtual CMenuItem* LocateItemByPos(unsigned long position);
  virtual CMenuItem* FindItemByPos(unsigned long position, unsigned long& start);

  // State
  virtual bool IsEnabled() const { return true; }
  virtual void SetEnabled(bool, CMenu*, unsigned long) {}
  virtual bool IsChecked() const { return false; }
  virtual void SetChecked(bool, CMenu*, unsigned long) {}
  virtual CString GetText() const { return CString(); }
  virtual void SetText(const CString&, CMenu*, unsigned long) {}
  virtual CItemID GetRadio() const { return CItemID(); }
  virtual void SetRadio(CItemID, CMenu*, unsigned long) {}

  // Updating
  virtual void Defaults();
  virtual unsigned long DefaultsAt(CMenu*, unsigned long position) { return position; }
  virtual void Update(bool forKey, bool skip);
  virtual unsigned long UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position,
                                 bool forKey, bool skip);

  // Choosing
  virtual bool HandleKeyCommand(const CKeyboardMessage&) { return false; }
  virtual bool HandleSelect(const CMenuSelection&) { return false; }
  /// The item's choice through a system command.
  virtual bool DispatchItemSelect(const plat::Event* event, const plat::HICommand& command);

private:
  CGroupItem* fGroup = nullptr;
  CItemID fID;
};

class CGroupItem : public CMenuItem {
public:
  explicit CGroupItem(CItemID id = CItemID());
  CGroupItem(CGroupItem* parent, CItemID id);
  /// Detaches and deletes the children.
  ~CGroupItem() override;

  virtual void Insert(unsigned long index, CMenuItem* item);
  virtual void Append(CMenuItem* item) { Insert(ItemCount(), item); }
  virtual void Prepend(CMenuItem* item) { Insert(0, item); }
  virtual CMenuItem* Remove(CMenuItem* item);
  virtual CMenuItem* RemoveIndex(unsigned long index);
  virtual void RemoveAll();
  virtual void DisposeItem(CMenuItem* item) { delete Remove(item); }
  virtual void DisposeIndex(unsigned long index) { delete RemoveIndex(index); }
  virtual void DisposeAll();
  virtual unsigned long IndexOf(const CMenuItem* item) const;
  virtual unsigned long OffsetTo(const CMenuItem* item) const;
  virtual unsigned long PositionOf(const CMenuItem* item) const;
  virtual void DetachAndRemoveAll();
  virtual void DetachAndDisposeAll();

  unsigned long ItemCount() const override { return static_cast<unsigned long>(fChildren.size()); }
  unsigned long ItemTotal() const override;
  CMenuItem* GetItem(unsigned long index) const override;
  unsigned long InstallAt(CMenu* menu, unsigned long position) override;
  unsigned long UninstallAt(CMenu* menu, unsigned long index) override;
  CMenu* LocateMenu(CMenuID id) const override;
  CMenuItem* LocateItem(CItemID id) override;
  CMenuItem* FindItemByPos(unsigned long position, unsigned long& start) override;
  unsigned long DefaultsAt(CMenu* menu, unsigned long position) override;
  unsigned long UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position, bool forKey,
                         bool skip) override;
  bool HandleKeyCommand(const CKeyboardMessage& message) override;

private:
  std::vector<CMenuItem*> fChildren;
};

class CSoloItem : public CMenuItem {
public:
  explicit CSoloItem(CItemID id = CItemID()) : CMenuItem(id) {}
  unsigned long ItemCount() const override { return 1; }
  unsigned long ItemTotal() const override { return 1; }
  CMenuItem* GetItem(unsigned long) const override { return const_cast<CSoloItem*>(this); }
  unsigned long UninstallAt(CMenu* menu, unsigned long index) override;
  CMenuItem* FindItemByPos(unsigned long position, unsigned long& start) override;
  unsigned long DefaultsAt(CMenu*, unsigned long position) override { return position + 1; }
  unsigned long UpdateAt(CMessenger&, CMenu*, unsigned long position, bool, bool) override {
    return position + 1;
  }
};

class CSeparatorItem : public CSoloItem {
public:
  CSeparatorItem() = default;
  explicit CSeparatorItem(CGroupItem* group);
  unsigned long InstallAt(CMenu* menu, unsigned long position) override;
  CMenuItem* LocateItem(CItemID) override { return nullptr; }
  bool IsEnabled() const override { return false; }
  bool IsChecked() const override { return false; }
};

class CTextItem : public CSoloItem {
public:
  CTextItem(const CString& text, CItemID id, CItemFlags flags);
  CTextItem(const CString& text, const CKeyCommand& command, CItemID id, CItemFlags flags);
  CTextItem(CGroupItem* group, const CString& text, CItemID id, CItemFlags flags);
  CTextItem(CGroupItem* group, const CString& text, const CKeyCommand& command, CItemID id,
            CItemFlags flags);

  unsigned long InstallAt(CMenu* menu, unsigned long position) override;
  bool IsEnabled() const override { return Has(kEnabled); }
  void SetEnabled(bool enabled, CMenu* menu, unsigned long position) override;
  bool IsChecked() const override { return Has(kChecked); }
  void SetChecked(bool checked, CMenu* menu, unsigned long position) override;
  CString GetText() const override { return fText; }
  void SetText(const CString& text, CMenu* menu, unsigned long position) override;
  unsigned long DefaultsAt(CMenu* menu, unsigned long position) override;
  unsigned long UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position, bool forKey,
                         bool skip) override;
  bool HandleKeyCommand(const CKeyboardMessage& message) override;

  virtual bool DoesUpdate() const { return !Has(kNoUpdate); }
  virtual bool UsesDefaults() const { return !Has(kNoDefaults); }
  virtual bool IsEnabledByDefault() const { return Has(kEnabledByDefault); }
  virtual bool IsCheckedByDefault() const { return Has(kCheckedByDefault); }
  virtual void SetDoesUpdate(bool b) { Set(kNoUpdate, !b); }
  virtual void SetUsesDefaults(bool b) { Set(kNoDefaults, !b); }
  virtual void SetEnabledByDefault(bool b) { Set(kEnabledByDefault, b); }
  virtual void SetCheckedByDefault(bool b) { Set(kCheckedByDefault, b); }
  virtual CKeyCommand GetCommand() const { return fCommand; }
  virtual void SetCommand(const CKeyCommand& command, CMenu* menu, unsigned long position);
  virtual CString GetDefaultText() const { return fDefaultText; }
  virtual void SetDefaultText(const CString& text);

protected:
  enum : uint32_t {
    kNoUpdate = 0x01,
    kNoDefaults = 0x02,
    kEnabled = 0x04,
    kChecked = 0x08,
    kEnabledByDefault = 0x10,
    kCheckedByDefault = 0x20,
    kEnableSet = 0x100,
    kCheckSet = 0x200,
    kTextSet = 0x400,
    kCommandSet = 0x800,
    kKeepAmpersands = 0x1000,
  };
  bool Has(uint32_t bit) const { return fState & bit; }
  void Set(uint32_t bit, bool on) { fState = on ? (fState | bit) : (fState & ~bit); }
  /// The text as shown: without accelerator markers unless kept.
  CString ShownText(const CString& text) const;

private:
  void Init(const CString& text, CItemFlags flags);

  uint32_t fState = 0;
  CString fDefaultText;
  CString fText;
  CKeyCommand fCommand;
};

class CCommandItem : public CTextItem {
public:
  CCommandItem(const CString& text, CItemID id, CItemFlags flags) : CTextItem(text, id, flags) {}
  CCommandItem(CGroupItem* group, const CString& text, CItemID id, CItemFlags flags)
      : CTextItem(group, text, id, flags) {}
  CCommandItem(CGroupItem* group, const CString& text, const CKeyCommand& command, CItemID id,
               CItemFlags flags)
      : CTextItem(group, text, command, id, flags) {}
  bool HandleSelect(const CMenuSelection& selection) override;
};

/// An icon of a menu item: a counted platform icon (plat::IconRef), of
/// which it holds one reference of its own, and its size, -1 while unknown.
class CMaskIcon {
public:
  CMaskIcon() = default;
  /// Acquires the icon (null: none).
  explicit CMaskIcon(void* iconRef);
  CMaskIcon(const CMaskIcon& other);
  CMaskIcon& operator=(const CMaskIcon& other);
  /// Releases the icon.
  ~CMaskIcon();
  void* IconRef() const { return fIconRef; }
  long Width() { return fWidth < 0 && fHeight < 0 ? (fWidth = 0) : fWidth; }
  long Height() { return fWidth < 0 && fHeight < 0 ? (fHeight = 0) : fHeight; }

private:
  void* fIconRef = nullptr;
  long fWidth = -1;
  long fHeight = -1;
};

class CIconCommandItem : public CCommandItem {
public:
  CIconCommandItem(const CMaskIcon* icon, CGroupItem* group, const CString& text, CItemID id,
                   CItemFlags flags);
  ~CIconCommandItem() override;
  void CopyMaskIcon(const CMaskIcon* icon);
  void UpdateMenuIcon();

private:
  CMaskIcon* fIcon = nullptr;
  bool fOwnsIcon = true;
  bool fBold = false;
};

class CCheckItem : public CTextItem {
public:
  CCheckItem(CGroupItem* group, const CString& text, CItemID id, CItemFlags flags)
      : CTextItem(group, text, id, flags) {}
  CCheckItem(CGroupItem* group, const CString& text, const CKeyCommand& command, CItemID id,
             CItemFlags flags)
      : CTextItem(group, text, command, id, flags) {}
  bool HandleSelect(const CMenuSelection& selection) override;
};

class CRadioItem : public CTextItem {
public:
  CRadioItem(CRadioGroup* group, const CString& text, CItemID id, CItemFlags flags);
  CRadioItem(CRadioGroup* group, const CString& text, const CKeyCommand& command, CItemID id,
             CItemFlags flags);
  void SetGroup(CGroupItem* group) override;
  bool IsEnabledByDefault() const override;
  bool IsCheckedByDefault() const override;
  bool HandleSelect(const CMenuSelection& selection) override;

private:
  CRadioGroup* fRadioGroup = nullptr;
};

class CSubMenuItem : public CTextItem {
public:
  CSubMenuItem(CGroupItem* group, const CString& text, CMenu* submenu, CItemID id,
               CItemFlags flags);
  CSubMenuItem(const CString& text, CMenu* submenu, CItemID id, CItemFlags flags);
  CMenu* Submenu() const { return fSubmenu; }

  unsigned long InstallAt(CMenu* menu, unsigned long position) override;
  unsigned long UninstallAt(CMenu* menu, unsigned long index) override;
  CMenu* LocateMenu(CMenuID id) const override;
  CMenuItem* LocateItem(CItemID id) override;
  unsigned long DefaultsAt(CMenu* menu, unsigned long position) override;
  unsigned long UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position, bool forKey,
                         bool skip) override;
  bool HandleKeyCommand(const CKeyboardMessage& message) override;

private:
  CMenu* fSubmenu; // not owned
};

class CRadioGroup : public CGroupItem {
public:
  CRadioGroup(CGroupItem* parent, CItemID id, CItemID defaultRadio, CItemFlags flags);

  bool IsEnabled() const override { return fState & kEnabled; }
  void SetEnabled(bool enabled, CMenu* menu, unsigned long position) override;
  CItemID GetRadio() const override { return fRadio; }
  void SetRadio(CItemID id, CMenu* menu, unsigned long position) override;
  unsigned long DefaultsAt(CMenu* menu, unsigned long position) override;
  unsigned long UpdateAt(CMessenger& receiver, CMenu* menu, unsigned long position, bool forKey,
                         bool skip) override;

  virtual bool DoesUpdate() const { return !(fState & kNoUpdate); }
  virtual bool UsesDefaults() const { return !(fState & kNoDefaults); }
  virtual bool IsEnabledByDefault() const { return fState & kEnabledByDefault; }
  virtual void SetDoesUpdate(bool b) { Set(kNoUpdate, !b); }
  virtual void SetUsesDefaults(bool b) { Set(kNoDefaults, !b); }
  virtual void SetEnabledByDefault(bool b) { Set(kEnabledByDefault, b); }
  virtual CItemID GetDefaultRadio() const { return fDefaultRadio; }
  virtual void SetDefaultRadio(CItemID id) { fDefaultRadio = id; }
  virtual bool HandleRadioSelect(CItemID id);

private:
  enum : uint32_t {
    kNoUpdate = 0x01,
    kNoDefaults = 0x02,
    kEnabled = 0x04,
    kEnabledByDefault = 0x10,
    kEnableSet = 0x100,
    kRadioSet = 0x200,
  };
  void Set(uint32_t bit, bool on) { fState = on ? (fState | bit) : (fState & ~bit); }

  uint32_t fState = 0;
  CItemID fDefaultRadio;
  CItemID fRadio;
};

} // namespace Tarvo

#endif
