//===- application/browser/MenuElements.h - Menus that scripts extend -----===//
//
// Every menu of the program is filled through a menu factory, which places
// the script-defined elements registered around each item it adds: before
// or after an item or menu, or at the beginning or end of a menu. A
// registered element also shows at once in the main menu bar when its
// anchor is there.
//
//   registry     four placement lists in registration order and a map from
//                an element's identifier to the first element registered
//                under it (which holds one reference on it)
//   factories    StMenuFactory for one menu group, StContextualMenuFactory
//                for context menus (which leave out disabled elements) and
//                StMenuGroupFactory for one radio group
//   dispatch     an element's choice runs its "onSelect"; the menu update
//                runs its "onDisplay" and reads "enabled", "checked" and
//                "text"; script errors go to the scripting host's report
//
// Chains of elements anchored to elements are followed 15 levels deep, the
// elements inside a submenu element one level deeper than the submenu, and
// one build takes up at most kMaxElementsPerBuild elements: the rest are
// skipped and reported once.
//
// Main thread only; the registry has no lock.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_MENUELEMENTS_H
#define APPLICATION_BROWSER_MENUELEMENTS_H

#include <cstdint>

#include "application/browser/ScriptMenuElement.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CMessage.h"

namespace KelvraUI {

class ApplicationServices;

enum : int32_t {
  kElementBefore = 1,
  kElementAfter = 2,
  kElementAtEnd = 3,
  kElementAtBeginning = 4,
};

/// Elements one menu build takes up at most.
constexpr int32_t kMaxElementsPerBuild = 1000;

// Registry --------------------------------------------------------------------------------------

/// Records the element under the placement and anchor (an item or menu
/// name). False without element or id, for a type other than "menu" or
/// "command", or an anchor that names no item or menu.
bool RegisterMenuElement(int32_t kind, const Tarvo::CString& anchor, ScriptMenuElement* element);
/// Takes every registration with the element's id out of the lists, and
/// the map's entry with its separators.
void UnregisterMenuElement(ScriptMenuElement* element);
ScriptMenuElement* FindMenuElement(const Tarvo::CString& id);
ScriptMenuElement* FindMenuElementByDefinition(const Tarvo::CString& type,
                                               const Tarvo::CString& text,
                                               const Tarvo::CString& location);

// Dispatch --------------------------------------------------------------------------------------

/// False when the command is no element's; else runs "onSelect" and
/// answers whether it left no error.
bool DispatchMenuElementSelect(const Tarvo::CCommandMessage& msg);
/// False when the item is no element's; else sets its state, read quietly
/// while modal or while the services' application has no browser document.
bool UpdateMenuElementItem(const ApplicationServices& services, const Tarvo::CMenuMessage& msg);

/// The item (or menu) of the process's main menu bar that the name
/// denotes, or null; with updateFirst the bar is brought up to date first,
/// with refreshItem the item's own state.
Tarvo::CMenuItem* FindMainMenuItem(const Tarvo::CString& name, bool updateFirst,
                                   bool refreshItem);

// Factories -------------------------------------------------------------------------------------

class StMenuFactory {
public:
  /// Inserts the elements registered at the beginning of the group.
  explicit StMenuFactory(Tarvo::CGroupItem* group);
  /// Inserts the elements registered at its end.
  virtual ~StMenuFactory();
  StMenuFactory(const StMenuFactory&) = delete;
  StMenuFactory& operator=(const StMenuFactory&) = delete;

  /// Each answers whether it added anything (the item or an element). The
  /// item is added only when include is set; the separator goes before it
  /// unless an element took the request or the group is empty.
  virtual bool AddCommand(const Tarvo::CString& title, Tarvo::CItemID id, bool separatorBefore,
                          bool include, Tarvo::CItemFlags flags);
  virtual bool AddKeyCommand(const Tarvo::CString& title, const Tarvo::CKeyCommand& key,
                             Tarvo::CItemID id, bool separatorBefore, bool include,
                             Tarvo::CItemFlags flags);
  bool AddCheckItem(const Tarvo::CString& title, Tarvo::CItemID id, bool separatorBefore,
                    bool include, Tarvo::CItemFlags flags);
  bool AddKeyCheckItem(const Tarvo::CString& title, const Tarvo::CKeyCommand& key,
                       Tarvo::CItemID id, bool separatorBefore, bool include,
                       Tarvo::CItemFlags flags);
  bool AddIconCommand(const Tarvo::CMaskIcon* icon, const Tarvo::CString& title, Tarvo::CItemID id,
                      bool separatorBefore, bool include, Tarvo::CItemFlags flags, bool bold);
  /// The submenu item (only when submenu is given); elements keyed by the
  /// menu identifier. The item owns the submenu unless owns is clear.
  bool AddSubMenu(const Tarvo::CString& title, Tarvo::CItemID item, Tarvo::CMenuID menu,
                  Tarvo::CMenu* submenu, bool separatorBefore, bool owns = true);

  Tarvo::CGroupItem* Group() const { return fGroup; }

  /// What one build has taken up so far.
  struct Build {
    int32_t elements = 0;
    bool reported = false;
  };

protected:
  bool fContextual = false;

private:
  template <class Make>
  bool AddItem(uint32_t key, bool separatorBefore, bool include, Make make);

  Tarvo::CGroupItem* fGroup;
  Build fBuild;
};

class StContextualMenuFactory : public StMenuFactory {
public:
  explicit StContextualMenuFactory(Tarvo::CGroupItem* group) : StMenuFactory(group) {
    fContextual = true;
  }
  bool AddCommand(const Tarvo::CString& title, Tarvo::CItemID id, bool separatorBefore,
                  bool include, Tarvo::CItemFlags flags) override;
  bool AddKeyCommand(const Tarvo::CString& title, const Tarvo::CKeyCommand& key, Tarvo::CItemID id,
                     bool separatorBefore, bool include, Tarvo::CItemFlags flags) override;
};

class StMenuGroupFactory {
public:
  /// A separator first when asked, then a radio group on the group.
  StMenuGroupFactory(Tarvo::CGroupItem* group, Tarvo::CItemID radioGroup, bool separatorBefore,
                     Tarvo::CItemID defaultRadio, Tarvo::CItemFlags flags);
  virtual ~StMenuGroupFactory() = default;
  StMenuGroupFactory(const StMenuGroupFactory&) = delete;
  StMenuGroupFactory& operator=(const StMenuGroupFactory&) = delete;

  virtual bool AddRadioItem(const Tarvo::CString& title, Tarvo::CItemID id,
                            Tarvo::CItemFlags flags);
  virtual bool AddKeyRadioItem(const Tarvo::CString& title, const Tarvo::CKeyCommand& key,
                               Tarvo::CItemID id, Tarvo::CItemFlags flags);
  Tarvo::CRadioGroup* RadioGroup() const { return fRadioGroup; }

private:
  Tarvo::CGroupItem* fGroup;
  Tarvo::CRadioGroup* fRadioGroup = nullptr;
};

/// A submenu item that owns its submenu.
class PSubMenuItem : public Tarvo::CSubMenuItem {
public:
  PSubMenuItem(const Tarvo::CString& text, Tarvo::CMenu* submenu, Tarvo::CItemID id,
               Tarvo::CItemFlags flags)
      : CSubMenuItem(text, submenu, id, flags) {}
  ~PSubMenuItem() override;
};

} // namespace KelvraUI

#endif
