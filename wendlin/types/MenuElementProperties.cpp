//===- wendlin/properties/MenuElementProperties.cpp - Menu element members ===//

#include "wendlin/types/MenuElementProperties.h"

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/events/KeyState.h"
#include "wendlin/properties/TextProperties.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/types/MenuElement.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

using MemberIDs::kEnabled;
using MemberIDs::kNotify;
using MemberIDs::kShortcutKey;
using MemberIDs::kShow;
using MemberIDs::kText;
using MemberIDs::kType;

namespace {

// Serves the script members of every menu element from one shared group, so anything about a
// single element is reached through the owner passed in. get and put check that owner first, and
// put also converts the value before handing it to the base class; call runs the methods, while
// fetchFromWidget and applyToWidget carry values from and to the native menu. Members a script may
// not set are written by the menu element itself.
constexpr uint32_t kChecked = MemberID("chkd");
constexpr uint32_t kFindMenu = MemberID("find");
constexpr uint32_t kRemoveMenu = MemberID("remv");
constexpr uint32_t kMenuID = MemberID("id  ");
constexpr uint32_t kMenuLocation = MemberID("locn");
constexpr uint32_t kSeparatorAfter = MemberID("sepa");
constexpr uint32_t kSeparatorBefore = MemberID("sepb");

// The null row ends the table. Read-write rows need a case in put as well, or writing them fails
// with kErrNotAvailable.
const NbCore::LivePropertyInfo kMenuRows[] = {{"checked", kChecked, kMemberReadWrite, "boolean;;;false"},
                                              {"enabled", kEnabled, kMemberReadWrite, "boolean;;;true"},
                                              {"find", kFindMenu, kMemberMethod, "MenuElement"},
                                              {"remove", kRemoveMenu, kMemberMethod, ""},
                                              {"id", kMenuID, kMemberReadOnly, "string"},
                                              {"location", kMenuLocation, kMemberReadOnly, "string"},
                                              {"notify", kNotify, kMemberMethod, "undefined,event:string"},
                                              {"separatorAfter", kSeparatorAfter, kMemberReadOnly, "boolean"},
                                              {"separatorBefore", kSeparatorBefore, kMemberReadOnly, "boolean"},
                                              {"show", kShow, kMemberMethod, "undefined"},
                                              {"text", kText, kMemberReadWrite, "string"},
                                              {"type", kType, kMemberReadOnly, "string"},
                                              {"shortcutKey", kShortcutKey, kMemberReadWrite, "string"},
                                              {nullptr, 0, 0, nullptr}};
SharedPropertyManager gMenuShared{kMenuRows};

// Null when the owner has no widget or one of another class, so callers test it before use.
UIWidgetMenu* MenuWidgetOf(LiveObject* owner) {
  return dynamic_cast<UIWidgetMenu*>(nativeWidgetOf(owner));
}

} // namespace

MenuElementProperties::MenuElementProperties() : UIElementProperties("MenuElementProperties", gMenuShared) {}

// Run when the first menu element creates the group. The id and type given here stand only until
// an element sets its own.
void MenuElementProperties::initDefaults(LiveObject*) {
  setDefault(kChecked, Variant(false));
  setDefault(kEnabled, Variant(true));
  setDefault(kMenuID, Variant(String("menubar")));
  setDefault(kMenuLocation, Variant(String()));
  setDefault(kText, Variant(String()));
  setDefault(kShortcutKey, Variant(String()));
  setDefault(kSeparatorAfter, Variant(false));
  setDefault(kSeparatorBefore, Variant(false));
  setDefault(kType, Variant(String("menu")));
}

int32_t MenuElementProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  return UIElementProperties::get(owner, id, result, error);
}

int32_t MenuElementProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  // Values are converted up front, so "checked" and "enabled" go on as booleans and the other two
  // as strings whatever the script passed; read-only members end in the default case.
  switch (id) {
  case kChecked:
  case kEnabled: return UIElementProperties::put(owner, id, Variant(value.getBool()), error);
  case kText:
  case kShortcutKey: return UIElementProperties::put(owner, id, Variant(toText(value)), error);
  default: return owner->setError(kErrNotAvailable, id, error, false);
  }
}

int32_t MenuElementProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                    Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  result.doErase();
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    switch (id) {
    case kFindMenu:
      if (MenuElement* found = MenuElement::findMenuElement(toText(arguments[0]))) {
        // findMenuElement hands over a reference and result takes its own, so this one is
        // released; with no match result stays erased.
        result.setLiveObject(found);
        found->release();
      }
      return 0;
    case kRemoveMenu:
      if (auto* menu = static_cast<MenuElement*>(owner->getAs(kMenuElementID))) {
        menu->removeMenu();
      }
      return 0;
    case kNotify: {
      // An undefined first argument means the element's default event: notify(undefined, 5) sends
      // it with 5 as the sole further argument. A disabled or missing widget gets nothing, and the
      // call still succeeds.
      const String name = arguments[0].isUndefined() ? element->getDefaultEventName() : arguments[0].toString();
      UIWidget* widget = element->getLiveWidget();
      if (!name.empty() && widget && widget->isEnabled()) {
        Array rest;
        for (uint32_t i = 1; i < arguments.length(); ++i) {
          rest.append(arguments[i]);
        }
        widget->notify(name, rest);
      }
      return 0;
    }
    case kShow: {
      Variant type;
      element->get(kType, type, nullptr);
      // Checked before the coordinates are read; a pop-up menu without a menu widget passes the
      // check but shows nothing and reports no error.
      if (toText(type) != String("popupmenu")) {
        throw RuntimeError(kErrGeneral, Variant(String("Can only show a menu of type 'popupmenu'")));
      }
      const int32_t x = toInteger(arguments[0]);
      const int32_t y = toInteger(arguments[1]);
      if (UIWidgetMenu* menu = MenuWidgetOf(owner)) {
        menu->popUp(x, y);
      }
      return 0;
    }
    default: return kErrUnknownMethod;
    }
  });
}

// Leaves out untouched without a menu widget and for members not listed, "shortcutKey" among them.
void MenuElementProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  UIWidgetMenu* menu = MenuWidgetOf(owner);
  if (!menu) {
    return;
  }
  switch (id) {
  case kChecked: out.setBool(menu->isChecked()); break;
  case kEnabled: out.setBool(menu->isEnabled()); break;
  case kText: out.setString(textRead(menu->getTitle())); break;
  default: break;
  }
}

// False means there was no widget to take the value; a widget that is not a menu, or a member not
// listed, still gives true.
bool MenuElementProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  UIWidgetMenu* menu = dynamic_cast<UIWidgetMenu*>(widget);
  if (!menu) {
    return true;
  }
  switch (id) {
  case kChecked: menu->setChecked(value.getBool()); break;
  case kEnabled: menu->setEnabled(value.getBool()); break;
  case kText: menu->setTitle(toText(value)); break;
  case kShortcutKey: {
    KeyState keys;
    const String text = toText(value);
    // Empty text skips the parser and passes on a fresh KeyState. Text that does not parse throws
    // before setShortcut, so the menu keeps the shortcut it had.
    if (!text.empty() && !keys.parseShortcut(text)) {
      throw RuntimeError(kErrBadValue, value);
    }
    menu->setShortcut(keys);
    break;
  }
  default: break;
  }
  return true;
}

} // namespace Wendlin
