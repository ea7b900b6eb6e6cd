//===- wendlin/types/MenuElement.cpp - Menus, commands and pop-up menus ---===//

#include "wendlin/types/MenuElement.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <vector>

#include "scriptruntime/nbcore/Localizer.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/types/MenuElementProperties.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

// Makes menu elements and keeps them reachable by id in one registry, which the prototype and
// native-entry constructors and initialize fill, findMenuElement reads, and removeMenu and
// shutdownMenus empty. A script's element starts unplaced from clone; initialize then gives it an
// id, turns the location phrase into a parent and a position, and inserts it there. An entry known
// only to the native menus gets its element on the first lookup. Since placing relies on lookups,
// configureMenuIds must run before a location can be resolved.
constexpr uint32_t kMenuChecked = MemberID("chkd");
constexpr uint32_t kMenuIdMember = MemberID("id  ");
constexpr uint32_t kMenuLocationMember = MemberID("locn");
constexpr uint32_t kMenuSeparatorAfter = MemberID("sepa");
constexpr uint32_t kMenuSeparatorBefore = MemberID("sepb");

/// The registry (one reference each), ordered by id.
std::map<String, MenuElement*>& MenuRegistry() {
  static std::map<String, MenuElement*> registry;
  return registry;
}

struct MenuIds {
  String elementPrefix;
  String menuPrefix;
  String commandPrefix;
  bool lookups = false;
  int32_t counter = 0;
};
MenuIds& Ids() {
  static MenuIds ids;
  return ids;
}

MenuElementProperties* gMenuGroup = nullptr;
int32_t gMenuElements = 0;

// The first element creates the shared group and its defaults; the creation reference stays with
// gMenuGroup until the destructor of the last element drops it.
void AttachMenuGroup(MenuElement* element) {
  if (gMenuElements++ == 0) {
    gMenuGroup = new MenuElementProperties;
    gMenuGroup->initDefaults(element);
  }
  element->addComponent(gMenuGroup);
}

UIWidgetMenu* MenuWidget(ElementBase* element) {
  return element ? dynamic_cast<UIWidgetMenu*>(element->widget()) : nullptr;
}

/// A reference held until the end of a scope.
struct Held {
  // Owns one reference, which a throw in initialize also gives back; a copy would release it
  // twice.
  MenuElement* element = nullptr;
  ~Held() {
    if (element) {
      element->release();
    }
  }
};

/// "Open(&O)" loses its "(&O)"; every "&" goes and keeps what follows it.
String MenuText(const String& given) {
  String text = given;
  if (const NbCore::Localizer* localizer = NbCore::Localizer::current()) {
    text = localizer->localizeText(text);
  }
  // Looked for after localizing, so marks in translated text go too. In "Save(&S)..." p is 4 and
  // text[7] is ")", which leaves "Save..."; only the first "(&" is tested.
  const std::size_t p = text.find(String("(&"));
  if (p != String::npos && p + 2 < text.length() && p + 3 < text.length() && text[p + 3] == u')') {
    text = text.substr(0, p) + text.substr(p + 4);
  }
  std::u16string out;
  for (std::size_t i = 0; i < text.length(); ++i) {
    if (text[i] == u'&') {
      // The character after "&" is copied without a test, so "A && B" gives "A & B"; a lone "&" at
      // the end is dropped.
      if (i + 1 < text.length()) {
        out += text[++i];
      }
      continue;
    }
    out += text[i];
  }
  return String(std::move(out));
}

[[noreturn]] void BadPlace(const Variant& location) {
  throw RuntimeError(kErrBadValue, location);
}

} // namespace

// Registers as "menubar" so that a location can name the menu bar like any other menu. The widget
// is created before refreshFromWidget, which does nothing without a live one.
MenuElement::MenuElement(WidgetCreator creator)
    : ElementBase(String("MenuElement"), String("menu"), String("menubar"), 0x40, nullptr, "onSelect", creator),
      fKind(kMenuBar) {
  AttachMenuGroup(this);
  registerAs(String("menubar"));
  registerElementClass(getClassName(), this);
  defineType(String("menu"), getClassName(), nullptr, nullptr);
  defineType(String("popupmenu"), getClassName(), nullptr, nullptr);
  createWidget();
  refreshFromWidget();
}

MenuElement::MenuElement()
    : ElementBase(String("MenuElement"), String("menu"), String(), 0x40, nullptr, "onSelect", nullptr),
      fKind(kMenuUnplaced) {
  AttachMenuGroup(this);
}

// Wraps an entry that already exists, so it is adopted and not inserted; position -2 sets it apart
// from the 0, -1 and indexes that initialize stores.
MenuElement::MenuElement(const String& id, int32_t kind)
    : ElementBase(String("MenuElement"), String(kind == kMenuCommand ? "command" : "menu"), id, 0x40, nullptr,
                  "onSelect", nullptr),
      fKind(kind), fPosition(-2) {
  AttachMenuGroup(this);
  registerAs(id);
  setPropertyValue(MemberIDs::kType, Variant(String(kind == kMenuCommand ? "command" : "menu")), false, nullptr);
  if (UIWidgetMenu* service = UIWidgetMenu::prototype()) {
    if (UIWidget* made = service->adoptExisting(this, id)) {
      setWidget(made);
    }
  }
  refreshFromWidget();
}

// The element gives up the group before the count is lowered, as the last one also releases the
// shared group and clears the pointer for a later first element.
MenuElement::~MenuElement() {
  logMessage(String("Begin destruction"));
  removeComponent(gMenuGroup);
  if (--gMenuElements == 0) {
    gMenuGroup->release();
    gMenuGroup = nullptr;
  }
}

void MenuElement::registerAs(const String& id) {
  setElementName(id);
  setPropertyValue(kMenuIdMember, Variant(id), false, nullptr);
  // Taken before the slot's old holder is released, so registering an element twice under one id
  // cannot destroy it. A new id yields a null slot and nothing to release.
  addRef();
  MenuElement*& slot = MenuRegistry()[id];
  if (slot) {
    slot->release();
  }
  slot = this;
}

void MenuElement::refreshFromWidget() {
  if (!getLiveWidget()) {
    return;
  }
  for (uint32_t id : {kMenuChecked, MemberIDs::kEnabled, kMenuIdMember, MemberIDs::kText, MemberIDs::kType,
                      MemberIDs::kShortcutKey}) {
    rereadProperty(id);
  }
}

void* MenuElement::getAs(uint32_t id) {
  return id == kMenuElementID ? this : ElementBase::getAs(id);
}

const void* MenuElement::getAs(uint32_t id) const {
  return id == kMenuElementID ? this : ElementBase::getAs(id);
}

// Gives a blank unplaced element, not a copy: id, kind and place are not carried over and come
// from initialize.
int32_t MenuElement::clone(LiveObject*& out) {
  out = nullptr;
  try {
    out = new MenuElement;
    return 0;
  } catch (const std::bad_alloc&) {
    return kErrNoMemory;
  }
}

ElementBase* MenuElement::createElement(ElementBase*, const String&, const Array&) {
  return nullptr;
}

void MenuElement::detachWidget() {
  if (UIWidgetMenu* menu = MenuWidget(this)) {
    menu->detachFromMenu();
  }
  ElementBase::detachWidget();
}

String MenuElement::getFullId() const {
  return Ids().elementPrefix.empty() ? elementName() : Ids().elementPrefix + elementName();
}

// The counter moves on with each try: if "__ID__0" is registered and the counter is 0, the call
// returns "__ID__1" and leaves it at 2. Native names are not consulted.
String MenuElement::makeUniqueId() {
  for (;;) {
    char text[32];
    std::snprintf(text, sizeof text, "__ID__%d", Ids().counter++);
    const String id(text);
    if (!MenuRegistry().count(id)) {
      return id;
    }
  }
}

int32_t MenuElement::initialize(const Array& arguments, Error* error) {
  const String type = toText(arguments[0]);
  const bool popUp = type == String("popupmenu");
  if (arguments.length() < 2 || (!popUp && arguments.length() < 3)) {
    throw RuntimeError(kErrMissingArgument);
  }
  const String text = toText(arguments[1]);
  String location = popUp ? String() : toText(arguments[2]);
  String id;
  if (!arguments[3].isUndefined()) {
    id = toText(arguments[3]);
    // The lookup covers native entries as well, so their ids count as taken; a hit there registers
    // a wrapper as a side effect.
    Held found{findMenuElement(id)};
    if (found.element) {
      throw RuntimeError(kErrMissingArgument);
    }
  } else {
    id = makeUniqueId();
  }
  if (!elementName().empty()) {
    auto at = MenuRegistry().find(elementName());
    if (at != MenuRegistry().end() && at->second == this) {
      MenuRegistry().erase(at);
      release();
    }
  }
  registerAs(id);
  put(MemberIDs::kText, Variant(MenuText(text)), nullptr);

  bool before = false;
  bool after = false;
  // "-after save-" sets both flags and leaves "after save"; a run of hyphens counts once. This
  // comes before the spaces are stripped, so only hyphens at the very ends count.
  while (!location.empty() && location[0] == u'-') {
    location = location.substr(1);
    before = true;
  }
  while (!location.empty() && location[location.length() - 1] == u'-') {
    location = location.substr(0, location.length() - 1);
    after = true;
  }
  location = stripSpace(location);
  const Variant given = arguments[2];

  enum class Place { Beginning, End, Before, After } place = Place::Beginning;
  Held reference;
  MenuElement* parent = nullptr;
  Held parentHeld;
  String rest;
  if (popUp) {
    if (!location.empty()) {
      BadPlace(given);
    }
    fKind = kPopUpMenu;
  } else {
    // Each phrase ends in a space and location has been stripped, so "before" with no id after it
    // is too short to match.
    static const std::pair<const char*, Place> kPhrases[] = {{"before ", Place::Before},
                                                             {"after ", Place::After},
                                                             {"at the end of ", Place::End},
                                                             {"at the beginning of ", Place::Beginning}};
    bool matched = false;
    for (const auto& [phrase, which] : kPhrases) {
      const String words(phrase);
      if (location.length() >= words.length() && location.nucmp(words, words.length()) == 0) {
        rest = stripSpace(location.substr(words.length()));
        place = which;
        matched = true;
        break;
      }
    }
    if (!matched) {
      BadPlace(given);
    }
    reference.element = findMenuElement(rest);
    // This element is registered by now but still unplaced, so a location that names its own id is
    // refused here.
    if (!reference.element || reference.element->fKind == kMenuUnplaced) {
      BadPlace(given);
    }
    MenuElement* sibling = nullptr;
    if (place == Place::End || place == Place::Beginning) {
      if (reference.element->fKind == kMenuCommand) {
        BadPlace(given);
      }
      parent = reference.element;
    } else {
      sibling = reference.element;
      // A sibling's parent is its container if it has one; otherwise the native parent id is
      // looked up, and failing that the registry is searched in id order for a menu holding the
      // entry.
      if (ElementBase* container = sibling->getContainer()) {
        parent = static_cast<MenuElement*>(container->getAs(kMenuElementID));
      } else if (UIWidgetMenu* entry = MenuWidget(sibling)) {
        const String menuId = entry->getParentMenuId();
        auto at = menuId.empty() ? MenuRegistry().end() : MenuRegistry().find(menuId);
        if (at != MenuRegistry().end()) {
          parent = at->second;
        } else {
          for (const auto& [key, element] : MenuRegistry()) {
            if (entry->isInMenu(key)) {
              parent = element;
              break;
            }
          }
        }
      }
    }
    if (!parent || parent->fKind == kMenuCommand || parent->fKind == kMenuUnplaced ||
        (sibling && sibling->fKind == kMenuUnplaced)) {
      BadPlace(given);
    }
    if (type == String("command")) {
      if (parent->fKind == kMenuBar) {
        BadPlace(given);
      }
      fKind = kMenuCommand;
    } else {
      fKind = parent->fKind == kMenuBar ? kMenuInMenuBar : kSubmenu;
    }
    if (fKind == kMenuInMenuBar) {
      before = false;
      after = false;
    }
    parent->addRef();
    parentHeld.element = parent;
  }

  setPropertyValue(MemberIDs::kType, Variant(type), false, nullptr);
  // Keeps just the reference id: "before quit" stores "quit". These members go in through
  // setPropertyValue because put refuses read-only ones.
  setPropertyValue(kMenuLocationMember, Variant(rest), false, nullptr);
  setPropertyValue(kMenuSeparatorAfter, Variant(after), false, nullptr);
  setPropertyValue(kMenuSeparatorBefore, Variant(before), false, nullptr);

  switch (place) {
  case Place::Beginning: fPosition = 0; break;
  case Place::End: fPosition = -1; break;
  case Place::Before:
  case Place::After: {
    UIWidgetMenu* entry = MenuWidget(reference.element);
    if (!entry) {
      BadPlace(given);
    }
    // With the reference at index 3, "before" gives 3 and "after" gives 4; -1 above stands for the
    // end.
    fPosition = entry->getIndex() + (place == Place::After ? 1 : 0);
    break;
  }
  }
  if (parent) {
    addRef();
    parent->insertChild(this, fPosition);
  }
  if (const int32_t code = initializeChildren(error)) {
    throw RuntimeError(code);
  }
  return 0;
}

void MenuElement::removeMenu() {
  if (fKind == kMenuBar) {
    return;
  }
  // Entries are gathered first and removed afterwards, so the native menus do not change during
  // the walk.
  std::vector<MenuElement*> entries;
  if (UIWidgetMenu* menu = MenuWidget(this)) {
    bool changed = false;
    menu->walk(
        [](UIWidgetMenu* entry, void* userData) {
          ElementBase* element = entry->getElement();
          if (auto* item = element ? static_cast<MenuElement*>(element->getAs(kMenuElementID)) : nullptr) {
            static_cast<std::vector<MenuElement*>*>(userData)->push_back(item);
          }
          return true;
        },
        true, &entries, changed);
  }
  if (std::find(entries.begin(), entries.end(), this) == entries.end()) {
    entries.push_back(this);
  }
  for (MenuElement* entry : entries) {
    // Keeps the entry alive while the container and the registry let go of it, so invalidate still
    // has an object to work on.
    entry->addRef();
    if (ElementBase* parent = entry->getContainer()) {
      parent->removeChild(entry);
    }
    entry->detachWidget();
    auto at = MenuRegistry().find(entry->elementName());
    if (at != MenuRegistry().end() && at->second == entry) {
      MenuRegistry().erase(at);
      entry->release();
    }
    entry->invalidate();
    entry->release();
  }
}

MenuElement* MenuElement::findMenuElement(const String& id) {
  if (!Ids().lookups) {
    return nullptr;
  }
  auto at = MenuRegistry().find(id);
  if (at != MenuRegistry().end()) {
    at->second->addRef();
    return at->second;
  }
  UIWidgetMenu* service = UIWidgetMenu::prototype();
  String native;
  int32_t kind = 0;
  if (service && service->resolveName(id, native, kind)) {
    // The constructor registers the wrapper with a reference of its own, so the next lookup finds
    // it; the creation reference goes to the caller.
    return new MenuElement(id, kind);
  }
  return nullptr;
}

void MenuElement::configureMenuIds(const String& elementPrefix, const String& menuPrefix, const String& commandPrefix) {
  Ids().elementPrefix = elementPrefix;
  Ids().menuPrefix = menuPrefix;
  Ids().commandPrefix = commandPrefix;
  Ids().lookups = true;
}

const String& MenuElement::applicationPrefix() {
  return Ids().elementPrefix;
}
const String& MenuElement::menuPrefix() {
  return Ids().menuPrefix;
}
const String& MenuElement::commandPrefix() {
  return Ids().commandPrefix;
}

String MenuElement::stripIdPrefix(const String& id) {
  const String& prefix = Ids().elementPrefix;
  // With the prefix "App/", "App/Save" gives "Save", undoing getFullId; other ids go to the menu
  // service, or come back unchanged without one.
  if (!prefix.empty() && id.length() >= prefix.length() && id.substr(0, prefix.length()) == prefix) {
    return id.substr(prefix.length());
  }
  UIWidgetMenu* service = UIWidgetMenu::prototype();
  return service ? service->normalizeName(id) : id;
}

void MenuElement::shutdownMenus() {
  Ids().lookups = false;
  // Moved out first, so calls made during the teardown meet an empty registry; the clear is needed
  // because a moved-from map may still hold entries.
  std::map<String, MenuElement*> registered = std::move(MenuRegistry());
  MenuRegistry().clear();
  // Invalidates all while each is still referenced; releasing in the same pass could destroy one
  // that a later element still uses.
  for (auto& [id, element] : registered) {
    element->invalidate();
  }
  for (auto& [id, element] : registered) {
    element->release();
  }
}

} // namespace Wendlin
