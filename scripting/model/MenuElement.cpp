//===- scripting/model/MenuElement.cpp - The script class "MenuElement" --===//

#include "scripting/model/MenuElement.h"

#include <algorithm>
#include <string>
#include <vector>

#include "application/browser/MenuElements.h"
#include "application/dialogs/RefineTaskDropDown.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CKeyboardMod.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CSystemTime.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"

namespace KelvraScripting {

using KelvraUI::ScriptMenuElement;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

const NbCore::LivePropertyInfo kMenuElementMembers[] = {
    {"altDown", MemberID("adwn"), 0x10061, "boolean"},
    {"checked", MemberID("chkd"), 0x10062, "boolean"},
    {"cmdDown", MemberID("cdwn"), 0x10061, "boolean"},
    {"ctrlDown", MemberID("ctdn"), 0x10061, "boolean"},
    {"enabled", MemberID("abld"), 0x10062, "boolean"},
    {"canBeChecked", MemberID("cbck"), 0x10061, "boolean"},
    {"help", MemberID("help"), 0x100e2, "string"},
    {"icon", MemberID("icon"), 0x100e2, "File"},
    {"id", MemberID(" id "), 0x10061, "string"},
    {"location", MemberID("loc "), 0x10061, "string"},
    {"optionDown", MemberID("odwn"), 0x10061, "boolean"},
    {"separatorAfter", MemberID("sepa"), 0x10062, "boolean"},
    {"separatorBefore", MemberID("sepb"), 0x10062, "boolean"},
    {"shiftDown", MemberID("sdwn"), 0x10061, "boolean"},
    {"text", MemberID("text"), 0x10062, "string"},
    {"type", MemberID("type"), 0x10061, "string"},
    {nullptr, 0, 0, nullptr},
};

const NbCore::LivePropertyInfo kMenuElementClassMethods[] = {
    {"create", MemberID("crea"), 0x10065, "MenuElement,type:String,text:String,location:String,id:String"},
    {"find", MemberID("find"), 0x10065, "MenuElement,id:String"},
    {"remove", MemberID("remv"), 0x10065, "undefined,id:String"},
    {nullptr, 0, 0, nullptr},
};

/// The one counter of generated ids; never reset.
int32_t gGeneratedIDs = 0;

/// The script elements that hold the menu code's reference.
std::vector<MenuElement*>& HeldElements() {
  static std::vector<MenuElement*> held;
  return held;
}

/// The element's script object, when it is one of ours.
void SetHeldElement(Variant& result, const ScriptMenuElement* entry) {
  for (MenuElement* held : HeldElements()) {
    if (&held->Entry() == entry) {
      result.setLiveObject(held);
      return;
    }
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && IsBlank(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

bool EqualsIgnoringASCIICase(const std::string& a, const char* b) {
  const std::size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) {
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

/// The built-in item or menu of the id in the main menu bar.
Tarvo::CMenuItem* LiveItem(const CString& id, bool statusUpdate) {
  return id.IsEmpty() ? nullptr : KelvraUI::FindMainMenuItem(id, false, statusUpdate);
}

bool IsMenu(const ScriptMenuElement& entry) { return entry.type == CString("menu"); }

bool ModifierDown(uint32_t bit) {
  return (Tarvo::CKeyboard::Modifiers(false).Flags() & bit) != 0;
}

int32_t Throwing(NbCore::Error* error, int32_t code, const String& text) {
  const NbCore::Error thrown(code, text);
  if (error) {
    error->push(thrown.getCode(), String(), &thrown.getMessage(), false);
  }
  return code;
}

} // namespace

// Construction --------------------------------------------------------------------------------

MenuElement::MenuElement()
    : ScriptClass("MenuElement", kMenuElementMembers), fEntry(CString(), CString(), CString(), CString()) {
  InstallHandlers();
}

MenuElement::MenuElement(Tarvo::CMenuItem* item) : MenuElement() {
  if (!item) {
    return;
  }
  fEntry.type = CString(dynamic_cast<Tarvo::CMenu*>(item) ? "menu" : "command");
  fEntry.text = item->GetText();
  fEntry.id = item->ID().GetNameString();
  fEntry.enabled = item->IsEnabled();
  fEntry.checked = item->IsChecked();
}

MenuElement::MenuElement(bool) : MenuElement() {
  fProperties->registerProperties(kMenuElementClassMethods);
}

MenuElement::~MenuElement() {
  std::erase(HeldElements(), this);
}

MenuElementFactory::MenuElementFactory() : MenuElement(true) {}

const NbCore::LivePropertyInfo* MenuElementFactory::ElementTable() {
  return kMenuElementMembers;
}

const NbCore::LivePropertyInfo* MenuElementFactory::ClassMethodTable() {
  return kMenuElementClassMethods;
}

int32_t MenuElement::clone(NbCore::LiveObject*& out) { return CloneAs<MenuElement>(out); }

void MenuElement::InstallHandlers() {
  fEntry.onSelect = [this](ScriptMenuElement&) {
    RunHandler("onSelect", CString("MenuElement"));
    return CString();
  };
  fEntry.onDisplay = [this](ScriptMenuElement& entry) {
    RunHandler("onDisplay", entry.text);
    return CString();
  };
}

void MenuElement::RunHandler(const char* name, const CString& context) {
  RiReravi::Engine* engine = GetScriptEngine();
  if (!engine) {
    return;
  }
  // The element may be removed by its own handler.
  addRef();
  Array arguments;
  Variant self;
  self.setLiveObject(this);
  arguments.append(self);
  Variant result;
  NbCore::Error error;
  invoke(String(name), arguments, result, &error);
  CString where = context;
  ReportScriptError(engine, where, false);
  release();
}

// Location and registration ------------------------------------------------------------------

int32_t MenuElement::ParseLocation(const CString& location, CString& target, ScriptMenuElement& entry) {
  std::string text = Trimmed(ToStdString(location));
  if (text.empty()) {
    text = "unknown";
  }
  if (text.front() == '-') {
    entry.separatorBefore = true;
    text.erase(0, 1);
  }
  if (!text.empty() && text.back() == '-') {
    entry.separatorAfter = true;
    text.pop_back();
  }
  int32_t placement = KelvraUI::kElementAfter;
  const std::size_t blank = text.find_last_of(' ');
  std::string name = text;
  if (blank != std::string::npos) {
    const std::string keyword = text.substr(0, blank);
    name = text.substr(blank + 1);
    if (EqualsIgnoringASCIICase(keyword, "before")) {
      placement = KelvraUI::kElementBefore;
    } else if (EqualsIgnoringASCIICase(keyword, "at the end of")) {
      placement = KelvraUI::kElementAtEnd;
    } else if (EqualsIgnoringASCIICase(keyword, "at the beginning of")) {
      placement = KelvraUI::kElementAtBeginning;
    }
  }
  if (name.empty()) {
    target = CString("Tools");
    return KelvraUI::kElementAtEnd;
  }
  target = CString::FromUTF8(name);
  return placement;
}

bool MenuElement::Register(int32_t placement, const CString& target) {
  const bool registered = KelvraUI::RegisterMenuElement(placement, target, &fEntry);
  if (registered && !fHeldByMenus) {
    // The menu code's reference, given up when remove unregisters the id.
    fHeldByMenus = true;
    addRef();
    HeldElements().push_back(this);
  }
  return registered;
}

namespace {
/// Gives up a reference once the current event is over: a menu being
/// built or a handler running may still reach the element.
class DeferredRelease : public Tarvo::CProcessEvent {
public:
  explicit DeferredRelease(NbCore::LiveObject* object) : fObject(object) {}
  void Execute() override { fObject->release(); }

private:
  NbCore::LiveObject* fObject;
};
} // namespace

void MenuElement::Unregistered() {
  if (!fHeldByMenus) {
    return;
  }
  fHeldByMenus = false;
  std::erase(HeldElements(), this);
  if (Tarvo::CProcess* process = Tarvo::CProcess::Get()) {
    process->PostProcessEvent(new DeferredRelease(this));
  } else {
    release();
  }
}

int32_t MenuElement::initialize(const Array& args, NbCore::Error* error) {
  if (args.length() <= 2) {
    return Throwing(error, kScriptBadArguments, String());
  }
  if (args[0].getType() == Variant::kString) {
    const CString type = ToCString(args[0].getString());
    if (type != CString("menu") && type != CString("command")) {
      return Throwing(error, kScriptBadValue, args[0].getString());
    }
    fEntry.type = type;
  }
  if (args[1].getType() == Variant::kString) {
    fEntry.text = ToCString(args[1].getString());
  }
  int32_t placement = KelvraUI::kElementAfter;
  CString target;
  if (args[2].getType() == Variant::kString && !args[2].getString().empty()) {
    fEntry.location = ToCString(args[2].getString());
    placement = ParseLocation(VariantToCString(args[2]), target, fEntry);
  }
  if (args.length() > 3 && !args[3].isUndefined()) {
    std::string id = Trimmed(ToStdString(VariantToCString(args[3])));
    std::erase_if(id, IsBlank);
    fEntry.id = CString::FromUTF8(id);
  }
  if (fEntry.id.IsEmpty()) {
    fEntry.id = CString::FromUTF8("JavaScriptCommand" + std::to_string(gGeneratedIDs++));
  }
  if (Register(placement, target)) {
    return 0;
  }
  return Register(KelvraUI::kElementAtEnd, CString("Tools")) ? 0 : kScriptBadValue;
}

// Members ------------------------------------------------------------------------------------

int32_t MenuElement::GetMember(uint32_t id, Variant& result) {
  ScriptMenuElement* script = KelvraUI::FindMenuElement(fEntry.id);
  switch (id) {
  case MemberID("adwn"):
    result.setBool(fAlt);
    return 0;
  case MemberID("chkd"):
    if (script) {
      fEntry.checked = script->checked.value_or(false);
    } else if (Tarvo::CMenuItem* item = LiveItem(fEntry.id, true)) {
      fEntry.checked = item->IsChecked();
    }
    result.setBool(fEntry.checked.value_or(false));
    return 0;
  case MemberID("cdwn"):
    result.setBool(fCommand = ModifierDown(Tarvo::CKeyboardMod::kCommand));
    return 0;
  case MemberID("ctdn"):
    result.setBool(fControl = ModifierDown(Tarvo::CKeyboardMod::kControl));
    return 0;
  case MemberID("odwn"):
    result.setBool(fOption = ModifierDown(Tarvo::CKeyboardMod::kOption));
    return 0;
  case MemberID("sdwn"):
    result.setBool(fShift = ModifierDown(Tarvo::CKeyboardMod::kShift));
    return 0;
  case MemberID("abld"):
    if (script) {
      fEntry.enabled = script->enabled.value_or(true);
    } else if (Tarvo::CMenuItem* item = LiveItem(fEntry.id, true)) {
      fEntry.enabled = item->IsEnabled();
    }
    result.setBool(fEntry.enabled.value_or(true));
    return 0;
  case MemberID("cbck"):
    result.setBool(script != nullptr || dynamic_cast<Tarvo::CCheckItem*>(LiveItem(fEntry.id, false)) != nullptr);
    return 0;
  case MemberID("help"):
    result.setString(ToNbString(fHelp));
    return 0;
  case MemberID("icon"):
    result.setString(ToNbString(fIcon));
    return 0;
  case MemberID(" id "):
    result.setString(ToNbString(fEntry.id));
    return 0;
  case MemberID("loc "):
    result.setString(ToNbString(fEntry.location));
    return 0;
  case MemberID("sepa"):
    result.setBool(fEntry.separatorAfter);
    return 0;
  case MemberID("sepb"):
    result.setBool(fEntry.separatorBefore);
    return 0;
  case MemberID("text"):
    result.setString(ToNbString(fEntry.text));
    return 0;
  case MemberID("type"):
    result.setString(ToNbString(fEntry.type));
    return 0;
  default:
    return kNotServed;
  }
}

int32_t MenuElement::PutChecked(bool value) {
  Tarvo::CMenuItem* item = LiveItem(fEntry.id, true);
  if (!item) {
    return 0;
  }
  if (ScriptMenuElement* script = KelvraUI::FindMenuElement(fEntry.id)) {
    if (!IsMenu(*script)) {
      item->SetChecked(value, nullptr, 0);
      fEntry.checked = value;
    }
    return 0;
  }
  if (dynamic_cast<Tarvo::CCheckItem*>(item) && item->IsEnabled() && item->IsChecked() != value) {
    // Chosen as the user would: its command runs.
    item->HandleSelect(Tarvo::CMenuSelection(item, Tarvo::CKeyboard::Modifiers(false), Tarvo::CSystemTime::Now(),
                                             true, false));
    fEntry.checked = value;
  }
  return 0;
}

int32_t MenuElement::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("chkd"):
    return PutChecked(value.getBool());
  case MemberID("abld"):
    fEntry.enabled = value.getBool();
    if (Tarvo::CMenuItem* item = LiveItem(fEntry.id, false)) {
      item->SetEnabled(value.getBool(), nullptr, 0);
    }
    return 0;
  case MemberID("help"):
    fHelp = VariantToCString(value);
    return 0;
  case MemberID("icon"):
    fIcon = VariantToCString(value);
    return 0;
  case MemberID("text"): {
    fEntry.text = VariantToCString(value);
    if (!IsMenu(fEntry)) {
      return 0;
    }
    if (auto* menu = dynamic_cast<Tarvo::CMenu*>(LiveItem(fEntry.id, false))) {
      if (Tarvo::CSubMenuItem* title = menu->ParentItem()) {
        title->SetText(fEntry.text, nullptr, 0);
      } else {
        menu->SetText(fEntry.text, nullptr, 0);
      }
    }
    return 0;
  }
  default:
    // separatorAfter and separatorBefore too: the separators come from the
    // location alone.
    return kNotServed;
  }
}

// Class methods ------------------------------------------------------------------------------

int32_t MenuElement::CallMember(uint32_t id, const Array& args, Variant& result) {
  switch (id) {
  case MemberID("crea"): {
    if (args.length() < 3) {
      return kScriptBadArguments;
    }
    ScriptMenuElement* candidate = nullptr;
    if (args.length() > 3) {
      const CString wanted = VariantToCString(args[3]);
      if (wanted.NotEmpty()) {
        candidate = KelvraUI::FindMenuElement(wanted);
      }
    }
    if (!candidate) {
      candidate = KelvraUI::FindMenuElementByDefinition(VariantToCString(args[0]), VariantToCString(args[1]),
                                                        VariantToCString(args[2]));
    }
    if (candidate) {
      if (VariantToCString(args[0]) == CString("command")) {
        return 40;
      }
      SetHeldElement(result, candidate);
      return 0;
    }
    auto* made = new MenuElement();
    NbCore::Error error;
    const int32_t code = made->initialize(args, &error);
    SetNewObject(result, made);
    return code;
  }
  case MemberID("find"): {
    if (args.length() < 1) {
      return kScriptBadArguments;
    }
    const CString wanted = VariantToCString(args[0]);
    if (ScriptMenuElement* script = KelvraUI::FindMenuElement(wanted)) {
      SetHeldElement(result, script);
      return 0;
    }
    Tarvo::CMenuItem* item = wanted.IsEmpty() ? nullptr : KelvraUI::FindMainMenuItem(wanted, true, false);
    if (!item) {
      item = KelvraUI::FindTaskMenuItem(wanted);
    }
    if (item) {
      SetNewObject(result, new MenuElement(item));
    }
    return 0;
  }
  case MemberID("remv"): {
    if (args.length() < 1 || args[0].getType() != Variant::kString || args[0].getString().empty()) {
      return kScriptBadArguments;
    }
    const CString wanted = ToCString(args[0].getString());
    ScriptMenuElement* script = KelvraUI::FindMenuElement(wanted);
    if (!script) {
      return 0;
    }
    if (Tarvo::CMenuItem* item = KelvraUI::FindMainMenuItem(script->id, false, false)) {
      if (auto* menu = dynamic_cast<Tarvo::CMenu*>(item)) {
        Tarvo::CSubMenuItem* title = menu->ParentItem();
        if (dynamic_cast<KelvraUI::PSubMenuItem*>(title)) {
          delete title; // leaves its group and deletes its menu
        } else {
          if (title) {
            if (Tarvo::CGroupItem* group = title->Group()) {
              group->Remove(title);
            }
            delete title;
            menu->SetParentItem(nullptr);
          }
          if (Tarvo::CGroupItem* group = menu->Group()) {
            group->Remove(menu);
          }
          delete menu;
        }
      } else {
        if (Tarvo::CGroupItem* group = item->Group()) {
          group->Remove(item);
        }
        delete item;
      }
    }
    const CString removed = script->id;
    KelvraUI::UnregisterMenuElement(script);
    // Every element registered under the id has left the menu code.
    const std::vector<MenuElement*> held = HeldElements();
    for (MenuElement* element : held) {
      if (element->fEntry.id == removed) {
        element->Unregistered();
      }
    }
    return 0;
  }
  default:
    return kNotServed;
  }
}

} // namespace KelvraScripting
