//===- application/browser/MenuElements.cpp -------------------------------===//
#include "application/browser/MenuElements.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/shell/PApplication.h"
#include "framework/runtime/CProcess.h"
#include "framework/windows/CDesktop.h"

namespace KelvraUI {

using Tarvo::CGroupItem;
using Tarvo::CItemFlags;
using Tarvo::CItemID;
using Tarvo::CMenuID;
using Tarvo::CString;

namespace {

// Deepest level at which an element still pulls in its neighbours or submenu contents. Insertion
// starts at depth 0, so elements appear at depths 0 to 15, and the ones at 15 bring in nothing
// further. Without it, two elements anchored before each other would recurse until the element
// limit.
constexpr int32_t kMaxDepth = 14;
constexpr unsigned long kElementFlags = 20;
constexpr unsigned long kElementSubMenuFlags = 21;

using Anchored = std::vector<std::pair<uint32_t, ScriptMenuElement*>>;

// The four lists pair an anchor's identifier value with an element, in order of registration, and
// take no reference. The map is keyed by the element's own identifier and holds one reference for
// each entry.
struct Registry {
  Anchored before, after, end, start;
  std::map<uint32_t, ScriptMenuElement*> elements;

  Anchored* List(int32_t kind) {
    switch (kind) {
    case kElementBefore: return &before;
    case kElementAfter: return &after;
    case kElementAtEnd: return &end;
    case kElementAtBeginning: return &start;
    default: return nullptr;
    }
  }
  // Compares addresses only and never reads through the pointer, so it may be asked about an
  // element that has already been destroyed. ElementSeparator's destructor depends on that.
  bool Holds(const ScriptMenuElement* element) const {
    for (const Anchored* list : {&before, &after, &end, &start})
      for (const auto& entry : *list)
        if (entry.second == element)
          return true;
    for (const auto& entry : elements)
      if (entry.second == element)
        return true;
    return false;
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Command identifiers fill 0x8000 to 0xFFFE inclusive: 0x7FFF and 0xFFFF are both refused. Menu
// identifiers are told apart by CObjID's own test.
bool IsItemValue(uint32_t v) { return v >= 0x8000 && v <= 0xFFFE; }
bool IsMenuValue(uint32_t v) { return Tarvo::CObjID::IsMenuID(v); }

// Gives 0 for an empty name, which the callers treat as no identifier.
uint32_t IDValueOf(const CString& name) {
  const std::string utf8 = name.UTF8String();
  return utf8.empty() ? 0 : Tarvo::CObjID::NameToIDValue(utf8.c_str());
}

/// A separator made for an element: when it goes, the element forgets it,
/// so that unregistering never touches a separator whose menu is gone.
class ElementSeparator : public Tarvo::CSeparatorItem {
public:
  // The element remembers just the newest separator on each side. When a second menu is built with
  // the same element, its separator replaces the first one in the slot.
  ElementSeparator(ScriptMenuElement* element, bool before) : fElement(element), fBefore(before) {
    (before ? element->separatorBeforeItem : element->separatorAfterItem) = this;
  }
  ~ElementSeparator() override {
    // The element may be gone by the time a menu is destroyed, so the registry is asked before
    // fElement is read.
    if (!TheRegistry().Holds(fElement))
      return;
    Tarvo::CSeparatorItem*& slot =
        fBefore ? fElement->separatorBeforeItem : fElement->separatorAfterItem;
    // Clears the slot only if it still names this separator; a newer menu's separator may have
    // taken it over and must stay recorded.
    if (slot == this)
      slot = nullptr;
  }

private:
  ScriptMenuElement* fElement;
  bool fBefore;
};

void DeleteSeparator(Tarvo::CSeparatorItem*& separator) {
  Tarvo::CSeparatorItem* item = separator;
  // The slot is emptied first, so the destructor run by the delete below finds nothing of its own
  // to clear. Removing the item from its group keeps the group from holding a deleted pointer.
  separator = nullptr;
  if (item == nullptr)
    return;
  if (CGroupItem* group = item->Group())
    group->Remove(item);
  delete item;
}

struct ElementState {
  bool enabled = false;
  bool checked = false;
  CString text;
};

// With full set, the element's onDisplay script runs first and the properties are read afterwards,
// so changes the script makes show at once. An enabled property that was not set counts as true.
// Without full no script runs and the item reads as disabled, while its check mark and text keep
// their present values.
ElementState ReadMenuElementState(ScriptMenuElement& element, bool full) {
  ElementState state;
  if (full) {
    CString error;
    // A failing script is reported but does not stop the item: its state is still read from the
    // properties as they stand.
    if (element.Invoke("onDisplay", error) == ScriptMenuElement::Invocation::kError)
      ReportScriptError("MenuElement", error);
    state.enabled = element.enabled.value_or(true);
  }
  state.checked = element.checked.value_or(false);
  state.text = element.text;
  if (state.text.IsEmpty())
    state.text = CString("$$$/Kelvra/Scripting/DefaultCommandName=JavaScript Command")
                     .ConvertZString();
  return state;
}

/// One factory build's insertion of elements.
struct Inserter {
  CGroupItem* group;
  bool contextual;
  StMenuFactory::Build& build;

  // Adds the elements registered for the anchor, in registration order, and tells whether at least
  // one was really added. Callers use the answer to decide who draws the separator.
  bool InsertAnchored(const Anchored& list, uint32_t anchor, bool separator, int32_t depth) {
    bool any = false;
    // Registration may not happen while a menu is built, but a handler may
    // unregister: walk a copy.
    const Anchored entries = list;
    for (const auto& [key, element] : entries)
      if (key == anchor && Element(element, separator, depth))
        any = true;
    return any;
  }

  // Inserts one element together with the elements anchored before, inside and after it, each of
  // which comes back through this method. The result speaks for the element alone: false when it
  // was left out, even if its neighbours were added.
  bool Element(ScriptMenuElement* element, bool separator, int32_t depth) {
    if (group == nullptr || element == nullptr || element->id.IsEmpty())
      return false;
    // The count lives in build, which nested inserters share, so the limit covers the menu and its
    // submenus together. The reported flag keeps the message to one for each build.
    if (build.elements >= kMaxElementsPerBuild) {
      if (!build.reported) {
        build.reported = true;
        ReportScriptError("MenuElement",
                          CString("$$$/Kelvra/Scripting/TooManyMenuElements=The menu holds too "
                                  "many script menu elements; the rest are left out.")
                              .ConvertZString());
      }
      return false;
    }
    // Counted before the script runs, so an element that turns out disabled and is left out still
    // uses up its place.
    ++build.elements;
    Registry& registry = TheRegistry();
    const uint32_t id = IDValueOf(element->id);
    bool before = false;
    // A wanted separator belongs above the whole run, so it is handed to the elements that go
    // before this one. If one of them was added, before is true and this element draws none of its
    // own.
    if (depth <= kMaxDepth)
      before = InsertAnchored(registry.before, id, separator || element->separatorBefore, depth + 1);
    const ElementState state = ReadMenuElementState(*element, true);
    // A contextual menu leaves disabled elements out; other menus keep them.
    const bool added = !(contextual && !state.enabled);
    if (added) {
      if ((element->separatorBefore || separator) && !before)
        group->Append(new ElementSeparator(element, true));
      if (IsMenuValue(id)) {
        auto* menu = new Tarvo::CMenu(state.text, CMenuID(id), CItemFlags(kElementFlags));
        group->Append(new PSubMenuItem(state.text, menu, CItemID(), CItemFlags(kElementSubMenuFlags)));
        // The inner inserter is contextual whatever the outer one is, so disabled elements are
        // left out of submenus even when the outer menu would keep them.
        Inserter inside{menu, true, build};
        // The elements inside a submenu element sit one level deeper, so
        // submenus that name one another end.
        if (depth <= kMaxDepth)
          inside.InsertAnchored(registry.end, id, false, depth + 1);
      } else {
        new Tarvo::CCommandItem(group, state.text, CItemID(id), CItemFlags(kElementFlags));
      }
    }
    // Runs even when the element itself was left out, so its followers still appear; they then
    // inherit the separator it would have had.
    if (depth <= kMaxDepth)
      InsertAnchored(registry.after, id, !added && separator, depth + 1);
    if (added && element->separatorAfter)
      group->Append(new ElementSeparator(element, false));
    return added;
  }
};

/// The element's item or menu, made for the live menu bar.
Tarvo::CMenuItem* MakeLiveItem(ScriptMenuElement* element, uint32_t id) {
  // Goes by the element's type, and uses its text as registered: no onDisplay script runs when an
  // item is put into the live bar.
  if (element->type == CString("menu")) {
    auto* menu = new Tarvo::CMenu(element->text, CMenuID(id), CItemFlags(kElementFlags));
    return new PSubMenuItem(element->text, menu, CItemID(), CItemFlags(kElementSubMenuFlags));
  }
  return new Tarvo::CCommandItem(element->text, CItemID(id), CItemFlags(kElementFlags));
}

/// Separator before, the element, separator after, from index on.
void InsertLive(CGroupItem* group, unsigned long index, ScriptMenuElement* element, uint32_t id) {
  // An index beyond the end becomes an append. With index 3 and both separators wanted, the first
  // separator lands at 3, the item at 4 and the second separator at 5.
  index = std::min(index, group->ItemCount());
  if (element->separatorBefore)
    group->Insert(index++, new ElementSeparator(element, true));
  group->Insert(index, MakeLiveItem(element, id));
  if (element->separatorAfter)
    group->Insert(index + 1, new ElementSeparator(element, false));
}

void InsertIntoMenuBar(int32_t kind, uint32_t anchor, ScriptMenuElement* element, uint32_t id) {
  PBrowserMenuBar* bar = GetBrowserMenuBar();
  // Without a menu bar only the registry knows the element, and it appears in menus that a factory
  // builds later.
  if (bar == nullptr)
    return;
  Tarvo::CMenuItem* anchorItem = IsItemValue(anchor) ? bar->LocateItem(CItemID(anchor)) : nullptr;
  Tarvo::CMenu* anchorMenu = IsMenuValue(anchor) ? bar->LocateMenu(CMenuID(anchor)) : nullptr;
  // Beginning and end make sense only inside a menu, so an anchor that names a command inserts
  // nothing here.
  if (kind == kElementAtBeginning || kind == kElementAtEnd) {
    if (anchorMenu != nullptr)
      InsertLive(anchorMenu, kind == kElementAtBeginning ? 0 : anchorMenu->ItemCount(), element, id);
    return;
  }
  // An insertion at the anchor's own index pushes the anchor down, which is what before needs. For
  // an anchor at index 4, before inserts at 4 and after at 5.
  const unsigned long offset = kind == kElementAfter ? 1 : 0;
  if (anchorItem != nullptr) {
    if (CGroupItem* group = anchorItem->Group())
      InsertLive(group, group->IndexOf(anchorItem) + offset, element, id);
    return;
  }
  if (anchorMenu == nullptr)
    return;
  // A submenu is placed through the item that holds it, so the element becomes that item's
  // neighbour in the parent menu.
  if (Tarvo::CSubMenuItem* holder = anchorMenu->ParentItem()) {
    if (CGroupItem* group = holder->Group())
      InsertLive(group, group->IndexOf(holder) + offset, element, id);
    return;
  }
  // Beside a menu of the bar itself only another menu can stand; a command anchored there is not
  // put into the live bar.
  if (anchorMenu->MenuBar() == bar && element->type == CString("menu")) {
    auto* menu = new Tarvo::CMenu(element->text, CMenuID(id), CItemFlags(kElementFlags));
    bar->Insert(bar->IndexFromMenu(anchorMenu) + offset, menu);
  }
}

} // namespace

// Registry ----------------------------------------------------------------------------------------

bool RegisterMenuElement(int32_t kind, const CString& anchorName, ScriptMenuElement* element) {
  Registry& registry = TheRegistry();
  Anchored* list = registry.List(kind);
  if (element == nullptr || element->id.IsEmpty() || list == nullptr)
    return false;
  // An element of another type is not recorded: it would show in built
  // menus as an item without identifier.
  const bool isMenu = element->type == CString("menu");
  if (!isMenu && element->type != CString("command"))
    return false;
  GetBrowserMenuBar();
  const uint32_t anchor = IDValueOf(anchorName);
  if (anchor == 0 || (!IsItemValue(anchor) && !IsMenuValue(anchor)))
    return false;
  const std::string idName = element->id.UTF8String();
  // The type decides whether the name becomes a menu or a command identifier, and this value is
  // the key under which selection and update messages find the element.
  const uint32_t id =
      isMenu ? CMenuID(idName.c_str()).Value() : CItemID(idName.c_str()).Value();
  list->emplace_back(anchor, element);
  InsertIntoMenuBar(kind, anchor, element, id);
  if (id == 0)
    return false;
  // One reference is taken for each identifier, by the first element to claim it;
  // UnregisterMenuElement gives that one back.
  if (registry.elements.emplace(id, element).second)
    element->AddRef();
  return true;
}

void UnregisterMenuElement(ScriptMenuElement* element) {
  if (element == nullptr)
    return;
  Registry& registry = TheRegistry();
  const CString id = element->id;
  const uint32_t value = IDValueOf(id);
  // Entries are matched by identifier, not by address, so a script may pass another element object
  // with the same identifier and still clear the lists.
  for (Anchored* list : {&registry.before, &registry.after, &registry.end, &registry.start})
    std::erase_if(*list, [&](const auto& entry) { return entry.second->id == id; });
  if (!registry.Holds(element)) {
    // Its separators belong to their menus now.
    element->separatorBeforeItem = nullptr;
    element->separatorAfterItem = nullptr;
  }
  const auto it = registry.elements.find(value);
  if (it == registry.elements.end())
    return;
  // The map's element may be another object than the argument. Its separators are deleted while it
  // is still registered, and Release comes last because it may destroy the element; nothing may
  // touch it afterwards.
  ScriptMenuElement* held = it->second;
  DeleteSeparator(held->separatorBeforeItem);
  DeleteSeparator(held->separatorAfterItem);
  registry.elements.erase(it);
  held->Release();
}

ScriptMenuElement* FindMenuElement(const CString& id) {
  // No element is ever stored under 0, since RegisterMenuElement returns before recording one.
  const uint32_t value = IDValueOf(id);
  if (value == 0)
    return nullptr;
  const auto& elements = TheRegistry().elements;
  const auto it = elements.find(value);
  return it != elements.end() ? it->second : nullptr;
}

ScriptMenuElement* FindMenuElementByDefinition(const CString& type, const CString& text,
                                               const CString& location) {
  // The map is ordered by identifier value, so among several matches the one with the lowest value
  // is returned, not the one registered first.
  for (const auto& [value, element] : TheRegistry().elements)
    if (element->type == type && element->text == text && element->location == location)
      return element;
  return nullptr;
}

// Dispatch ----------------------------------------------------------------------------------------

bool DispatchMenuElementSelect(const Tarvo::CCommandMessage& msg) {
  const auto& elements = TheRegistry().elements;
  const auto it = elements.find(msg.ID().Value());
  if (it == elements.end())
    return false;
  CString error;
  // Any outcome but an error counts as handled. After an error the result is false, the same
  // answer as for a command that belongs to no element.
  if (it->second->Invoke("onSelect", error) != ScriptMenuElement::Invocation::kError)
    return true;
  ReportScriptError("MenuElement", error);
  return false;
}

bool UpdateMenuElementItem(const ApplicationServices& services, const Tarvo::CMenuMessage& msg) {
  const auto& elements = TheRegistry().elements;
  const auto it = elements.find(msg.ID().Value());
  if (it == elements.end())
    return false;
  Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(false);
  PApplication* app = services.Application();
  // No onDisplay script runs during a modal state or while no browser document is open. The state
  // is then read without full, so the item shows its present text and check mark but is disabled.
  const bool quiet = (desktop != nullptr && desktop->InModalState()) || app == nullptr ||
                     app->CountBrowserDocuments() == 0;
  const ElementState state = ReadMenuElementState(*it->second, !quiet);
  msg.SetEnabled(state.enabled);
  msg.SetText(state.text);
  msg.SetChecked(state.checked);
  return true;
}

Tarvo::CMenuItem* FindMainMenuItem(const CString& name, bool updateFirst, bool refreshItem) {
  Tarvo::CProcess* process = Tarvo::CProcess::Get();
  Tarvo::CMenuBar* bar = process != nullptr ? process->GetMainMenuBar() : nullptr;
  if (bar == nullptr)
    return nullptr;
  const uint32_t id = IDValueOf(name);
  if (!IsItemValue(id) && !IsMenuValue(id))
    return nullptr;
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  auto* document =
      app != nullptr ? dynamic_cast<BrowserDocument*>(app->GetCurrentDocument()) : nullptr;
  // The window is found through the application's current document. When that is not a browser
  // document, both the update and the refresh are skipped, and the item is still looked up and
  // returned.
  BrowserWindow* window = document != nullptr ? document->GetWindow() : nullptr;
  if (updateFirst && window != nullptr)
    bar->Update(false, false);
  Tarvo::CMenuItem* item = IsItemValue(id) ? bar->LocateItem(CItemID(id))
                                           : static_cast<Tarvo::CMenuItem*>(
                                                 bar->LocateMenu(CMenuID(id)));
  if (item == nullptr || !refreshItem)
    return item;
  // Sends the window a menu message for this one item, so its state is refreshed without updating
  // the rest of the bar.
  if (window != nullptr)
    window->HandleMenu(Tarvo::CMenuMessage(CItemID(id), item, false));
  return item;
}

// Factories ---------------------------------------------------------------------------------------

StMenuFactory::StMenuFactory(CGroupItem* group) : fGroup(group) {
  // Construction adds the elements meant for the beginning and destruction those for the end, so
  // the menu's own items must be added in between, while the factory lives. The group must outlive
  // the factory.
  if (group != nullptr)
    Inserter{fGroup, fContextual, fBuild}.InsertAnchored(TheRegistry().start, group->ID().Value(), true,
                                                   0);
}

StMenuFactory::~StMenuFactory() {
  if (fGroup == nullptr)
    return;
  try {
    Inserter{fGroup, fContextual, fBuild}.InsertAnchored(TheRegistry().end, fGroup->ID().Value(), true,
                                                   0);
  } catch (...) {
    // A destructor must not throw; the menu keeps what was added.
  }
}

template <class Make>
bool StMenuFactory::AddItem(uint32_t key, bool separatorBefore, bool include, Make make) {
  // Every Add method of a menu item comes through here, which gives them all the same order:
  // elements before, separator, the item made by make, elements after.
  if (fGroup == nullptr)
    return false;
  const Registry& registry = TheRegistry();
  Inserter inserter{fGroup, fContextual, fBuild};
  // The neighbours are inserted even when include is false, so an element anchored to an item that
  // is not shown still appears in its place.
  const bool before = inserter.InsertAnchored(registry.before, key, separatorBefore, 0);
  bool added = false;
  if (include) {
    // No separator is drawn at the top of an empty group, nor when an element before the item has
    // already taken it.
    if (separatorBefore && !before && fGroup->ItemCount() > 0)
      new Tarvo::CSeparatorItem(fGroup);
    added = make();
  }
  // The separator passes to the following elements only if neither an element before nor the item
  // itself was added. The result is true when anything at all went in.
  const bool after =
      inserter.InsertAnchored(registry.after, key, !before && !added && separatorBefore, 0);
  return before || added || after;
}

bool StMenuFactory::AddCommand(const CString& title, CItemID id, bool separatorBefore,
                               bool include, CItemFlags flags) {
  return AddItem(id.Value(), separatorBefore, include, [&] {
    new Tarvo::CCommandItem(fGroup, title, id, flags);
    return true;
  });
}

bool StMenuFactory::AddKeyCommand(const CString& title, const Tarvo::CKeyCommand& key, CItemID id,
                                  bool separatorBefore, bool include, CItemFlags flags) {
  return AddItem(id.Value(), separatorBefore, include, [&] {
    new Tarvo::CCommandItem(fGroup, title, key, id, flags);
    return true;
  });
}

bool StMenuFactory::AddCheckItem(const CString& title, CItemID id, bool separatorBefore,
                                 bool include, CItemFlags flags) {
  return AddItem(id.Value(), separatorBefore, include, [&] {
    new Tarvo::CCheckItem(fGroup, title, id, flags);
    return true;
  });
}

bool StMenuFactory::AddKeyCheckItem(const CString& title, const Tarvo::CKeyCommand& key,
                                    CItemID id, bool separatorBefore, bool include,
                                    CItemFlags flags) {
  return AddItem(id.Value(), separatorBefore, include, [&] {
    new Tarvo::CCheckItem(fGroup, title, key, id, flags);
    return true;
  });
}

bool StMenuFactory::AddIconCommand(const Tarvo::CMaskIcon* icon, const CString& title, CItemID id,
                                   bool separatorBefore, bool include, CItemFlags flags,
                                   bool bold) {
  // Bold is added to the caller's flags rather than replacing them.
  const unsigned long f = static_cast<unsigned long>(flags) |
                          (bold ? static_cast<unsigned long>(Tarvo::kItemFlag_Bold) : 0ul);
  return AddItem(id.Value(), separatorBefore, include, [&] {
    new Tarvo::CIconCommandItem(icon, fGroup, title, id, CItemFlags(f));
    return true;
  });
}

bool StMenuFactory::AddSubMenu(const CString& title, CItemID item, CMenuID menu,
                               Tarvo::CMenu* submenu, bool separatorBefore, bool owns) {
  // The anchor here is the menu's identifier, not the item's, so scripts place elements around a
  // submenu by naming the menu.
  return AddItem(menu.Value(), separatorBefore, true, [&] {
    if (submenu == nullptr)
      return false;
    // An owning item deletes the submenu along with itself; otherwise the caller keeps the submenu
    // and must delete it. A null submenu adds no item, though its neighbours may still be added.
    if (owns)
      fGroup->Append(new PSubMenuItem(title, submenu, item, CItemFlags(kElementFlags)));
    else
      fGroup->Append(new Tarvo::CSubMenuItem(title, submenu, item, CItemFlags(kElementFlags)));
    return true;
  });
}

bool StContextualMenuFactory::AddCommand(const CString& title, CItemID id, bool separatorBefore,
                                         bool include, CItemFlags flags) {
  // The bits of 0x15 are merged into the caller's flags: 0x02, for example, becomes 0x17.
  return StMenuFactory::AddCommand(title, id, separatorBefore, include,
                                   CItemFlags(static_cast<unsigned long>(flags) | 0x15));
}

bool StContextualMenuFactory::AddKeyCommand(const CString& title, const Tarvo::CKeyCommand& key,
                                            CItemID id, bool separatorBefore, bool include,
                                            CItemFlags flags) {
  return StMenuFactory::AddKeyCommand(title, key, id, separatorBefore, include,
                                      CItemFlags(static_cast<unsigned long>(flags) | 0x15));
}

StMenuGroupFactory::StMenuGroupFactory(CGroupItem* group, CItemID radioGroup, bool separatorBefore,
                                       CItemID defaultRadio, CItemFlags flags)
    : fGroup(group) {
  if (group == nullptr)
    return;
  // This separator is drawn even in an empty group, unlike the one in AddItem, and no script
  // elements are inserted around the radio group.
  if (separatorBefore)
    new Tarvo::CSeparatorItem(group);
  fRadioGroup = new Tarvo::CRadioGroup(group, radioGroup, defaultRadio, flags);
}

bool StMenuGroupFactory::AddRadioItem(const CString& title, CItemID id, CItemFlags flags) {
  // Without a group the constructor makes no radio group, and the Add methods then answer false.
  if (fRadioGroup == nullptr)
    return false;
  new Tarvo::CRadioItem(fRadioGroup, title, id, flags);
  return true;
}

bool StMenuGroupFactory::AddKeyRadioItem(const CString& title, const Tarvo::CKeyCommand& key,
                                         CItemID id, CItemFlags flags) {
  if (fRadioGroup == nullptr)
    return false;
  new Tarvo::CRadioItem(fRadioGroup, title, key, id, flags);
  return true;
}

PSubMenuItem::~PSubMenuItem() {
  // The submenu is fetched first and deleted last, after the item has left its group, so the group
  // never lists an item whose menu is gone.
  Tarvo::CMenu* submenu = Submenu();
  if (CGroupItem* group = Group())
    group->Remove(this);
  delete submenu;
}

} // namespace KelvraUI
