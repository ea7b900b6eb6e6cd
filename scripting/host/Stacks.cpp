//===- scripting/host/Stacks.cpp - The script classes of a window's stacks ===//

#include "scripting/host/Stacks.h"

#include "application/browser/BrowserDocument.h"
#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/XmlStack.h"
#include "framework/text/NumberConversion.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptThumbnail.h"

namespace KelvraScripting {

using KelvraUI::BrowserCell;
using KelvraUI::BrowserPane;
using KelvraUI::KelvraStack;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

const NbCore::LivePropertyInfo kStackMembers[] = {
    {"thumbnails", MemberID("thum"), 0x10061, "Array"},
    {"properties", MemberID("prop"), 0x10062, "StackProperty"},
    {"isValid", MemberID("ivld"), 0x10065, "Bool"},
    {nullptr, 0, 0, nullptr},
};


} // namespace

// KelvraDomStack --------------------------------------------------------------------------------

KelvraDomStack::KelvraDomStack(KelvraStack* stack, KelvraUI::BrowserDocument* document)
    : NbCore::LiveObject(String("KelvraDomStack"), true), fManager(kStackMembers), fDocument(document),
      fDocumentNumber(document ? document->GetDocumentNumber() : -1), fStack(stack),
      fSerial(stack ? stack->GetSerial() : 0) {
  fProperties = &fManager;
}

bool KelvraDomStack::IsValid() const {
  if (!fStack || !KelvraDomDocument::IsOpenDocument(fDocument, fDocumentNumber)) {
    return false;
  }
  BrowserPane* pane = KelvraDomDocument::ContentPane(fDocument);
  if (!pane) {
    return false;
  }
  const KelvraUI::XmlStack& stacks = pane->GetStacks();
  for (int32_t n = 1; n <= stacks.CountStacks(); ++n) {
    if (stacks.GetStack(n) == fStack) {
      return fStack->IsInUse() && fStack->GetMemberCount() != 0 && fStack->GetSerial() == fSerial;
    }
  }
  return false;
}

int32_t KelvraDomStack::GetThumbnails(Variant& result) const {
  BrowserCell* top = fStack->topCell;
  if (!top) {
    return 0;
  }
  BrowserPane& pane = top->GetPane();
  const int32_t number = top->GetStackNumber();
  Array thumbnails;
  if (fStack->expanded) {
    for (long i = 0; i < pane.CellCount(); ++i) {
      auto* cell = dynamic_cast<BrowserCell*>(pane.GetCellItem(i));
      if (cell && cell->GetStackNumber() == number && cell->GetNode()) {
        AppendThumbnail(thumbnails, cell->GetNode());
      }
    }
  } else {
    if (top->GetNode()) {
      AppendThumbnail(thumbnails, top->GetNode());
    }
    for (long i = 0; i < pane.GetHiddenCellCount(); ++i) {
      BrowserCell* cell = pane.GetHiddenCell(i);
      if (cell && cell->GetStackNumber() == number && cell->GetNode()) {
        AppendThumbnail(thumbnails, cell->GetNode());
      }
    }
  }
  result.setArray(thumbnails);
  return 0;
}

int32_t KelvraDomStack::get(uint32_t id, Variant& result, NbCore::Error* error) {
  result.doErase();
  const int32_t code = RunGuarded(
      [&]() -> int32_t {
        if (!IsValid()) {
          return kStackGone;
        }
        switch (id) {
        case MemberID("prop"):
          SetNewObject(result, new StackProperties(this));
          return 0;
        case MemberID("thum"):
          return GetThumbnails(result);
        default:
          return NbCore::LiveObject::get(id, result, error);
        }
      },
      &result, error);
  return setError(code, id, error, false);
}

int32_t KelvraDomStack::call(uint32_t id, const Array&, Variant& result, NbCore::Error*) {
  result.doErase();
  if (id == MemberID("ivld")) {
    result.setBool(IsValid());
  }
  return 0;
}

void KelvraDomStack::StacksOf(KelvraUI::BrowserDocument* document, Variant& result) {
  BrowserPane* pane = KelvraDomDocument::ContentPane(document);
  if (!pane) {
    return;
  }
  const KelvraUI::XmlStack& stacks = pane->GetStacks();
  Array list;
  for (int32_t n = 1; n <= stacks.CountStacks(); ++n) {
    KelvraStack* stack = stacks.GetStack(n);
    if (!stack || stack->GetMemberCount() == 0) {
      continue;
    }
    Variant value;
    SetNewObject(value, new KelvraDomStack(stack, document));
    list.append(value);
  }
  result.setArray(list);
}

// StackProperties -------------------------------------------------------------------------------

StackProperties::StackProperties(KelvraDomStack* stack)
    : NbCore::LiveObject(String("StackProperties"), true), fManager(nullptr), fStack(stack) {
  fProperties = &fManager;
  fStack->addRef();
}

StackProperties::~StackProperties() { fStack->release(); }

int32_t StackProperties::getIDForName(const String& name, uint32_t& id, int32_t& kind, uint32_t flags) const {
  if (NbCore::LiveObject::getIDForName(name, id, kind, flags) == 0) {
    return 0;
  }
  return fRowNames.AddReadWrite(*fProperties, name, id, kind);
}

int32_t StackProperties::get(uint32_t id, Variant& result, NbCore::Error* error) {
  result.doErase();
  const int32_t code = RunGuarded(
      [&]() -> int32_t {
        if (!fStack->IsValid()) {
          return kStackGone;
        }
        String name;
        if (getNameForID(id, name, 0x10000) != 0) {
          return 0;
        }
        const KelvraStack::Properties& properties = fStack->Record()->GetProperties();
        const auto found = name.empty() ? properties.end() : properties.find(ToStdString(name));
        if (found == properties.end()) {
          return kScriptGone;
        }
        const auto& [type, text] = found->second;
        switch (type) {
        case KelvraUI::kStackPropertyInteger:
          result.setInteger(Tarvo::StringToInt32(text));
          break;
        case KelvraUI::kStackPropertyBoolean:
          result.setBool(text == CString("true"));
          break;
        case KelvraUI::kStackPropertyText:
          result.setString(ToNbString(text));
          break;
        default:
          break;
        }
        return 0;
      },
      &result, error);
  return setError(code, id, error, false);
}

int32_t StackProperties::put(uint32_t id, const Variant& value, NbCore::Error* error) {
  const int32_t code = RunGuarded(
      [&]() -> int32_t {
        if (!fStack->IsValid()) {
          return kStackGone;
        }
        String name;
        if (getNameForID(id, name, 0x10000) != 0) {
          return NbCore::LiveObject::put(id, value, error);
        }
        KelvraStack* record = fStack->Record();
        const CString key = ToCString(name);
        switch (value.getType()) {
        case Variant::kUndefined:
          record->RemoveProperty(key);
          break;
        case Variant::kBoolean:
          record->SetProperty(key, CString(value.getBool() ? "true" : "false"), KelvraUI::kStackPropertyBoolean);
          break;
        case Variant::kNumber:
          record->SetProperty(key, CString::FromUTF8(std::to_string(value.getInteger())),
                              KelvraUI::kStackPropertyText);
          break;
        case Variant::kString:
          record->SetProperty(key, ToCString(value.getString()), KelvraUI::kStackPropertyText);
          break;
        default:
          break;
        }
        return 0;
      },
      nullptr, error);
  return setError(code, id, error, false);
}

} // namespace KelvraScripting
