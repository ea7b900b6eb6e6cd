//===- scripting/host/KelvraDomGlobals.cpp - alert, confirm, prompt, app --===//

#include "scripting/host/KelvraDomGlobals.h"

#include "application/shell/ShellAlerts.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/controls/CMessageAlert.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/host/ScriptClass.h"
#include "scripting/host/ScriptConversions.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace KelvraScripting {

using NbCore::MemberID;
using Tarvo::CString;

namespace {

const NbCore::LivePropertyInfo kGlobalsMembers[] = {
    {"alert", MemberID("alrt"), 0x10065, "undefined,message:String"},
    {"app", MemberID("app "), 0x10062, "Application"},
    {"confirm", MemberID("cnfr"), 0x10065, "Boolean,message:String"},
    {"prompt", MemberID("prmp"), 0x10065, "String,message:String"},
    {nullptr, 0, 0, nullptr},
};

bool RunPromptAlert(const CString& message, const CString& initial, CString& entered) {
  Tarvo::CMessageAlert alert(KelvraUI::GetAlertOwner(), Tarvo::kAlertStyle_OKCancel, Tarvo::kAlertIcon_None,
                             message, CString(), KelvraUI::GetDialogTitle(), Tarvo::kAlert_OK.ID(), false,
                             false, true, false);
  if (initial.NotEmpty()) {
    alert.SetPromptText(initial);
  }
  if (alert.RunAlert(nullptr) != Tarvo::kAlert_OK.ID()) {
    return false;
  }
  entered = alert.GetPromptText();
  return true;
}

KelvraDomGlobals::PromptRunner gPromptRunner = nullptr;

class MessageAlertPresenter : public NbCore::Dialogs::Presenter {
public:
  void alert(const NbCore::String& title, const NbCore::String& message, bool errorIcon) override {
    Tarvo::CMessageAlert alert(KelvraUI::GetAlertOwner(), Tarvo::kAlertStyle_OK,
                               errorIcon ? Tarvo::kAlertIcon_Stop : Tarvo::kAlertIcon_Note, ToCString(message),
                               CString(), ToCString(title), Tarvo::kAlert_OK.ID(), false, false, false, false);
    alert.RunAlert(nullptr);
  }
  bool confirm(const NbCore::String& title, const NbCore::String& message, bool noAsDefault) override {
    Tarvo::CMessageAlert alert(KelvraUI::GetAlertOwner(), Tarvo::kAlertStyle_YesNo, Tarvo::kAlertIcon_Caution,
                               ToCString(message), CString(), ToCString(title),
                               noAsDefault ? Tarvo::kAlert_No.ID() : Tarvo::kAlert_Yes.ID(), false, false, false,
                               false);
    return alert.RunAlert(nullptr) == Tarvo::kAlert_Yes.ID();
  }
  bool prompt(const NbCore::String& title, const NbCore::String& message, NbCore::String& text) override {
    Tarvo::CMessageAlert alert(KelvraUI::GetAlertOwner(), Tarvo::kAlertStyle_OKCancel, Tarvo::kAlertIcon_None,
                               ToCString(message), CString(), ToCString(title), Tarvo::kAlert_OK.ID(), false,
                               false, true, false);
    alert.SetPromptText(ToCString(text));
    if (alert.RunAlert(nullptr) != Tarvo::kAlert_OK.ID()) {
      return false;
    }
    text = ToNbString(alert.GetPromptText());
    return true;
  }
};

} // namespace

NbCore::Dialogs::Presenter& ScriptDialogPresenter() {
  static MessageAlertPresenter presenter;
  return presenter;
}

const NbCore::LivePropertyInfo* KelvraDomGlobals::MemberTable() {
  return kGlobalsMembers;
}

KelvraDomGlobals::KelvraDomGlobals() : NbCore::LiveComponent(NbCore::String("globals")), fManager(kGlobalsMembers) {
  fProperties = &fManager;
  fApp = new KelvraDomApp();
}

KelvraDomGlobals::~KelvraDomGlobals() {
  if (fApp) {
    fApp->release();
  }
}

KelvraDomGlobals::PromptRunner KelvraDomGlobals::SetPromptRunner(PromptRunner runner) {
  PromptRunner previous = gPromptRunner;
  gPromptRunner = runner;
  return previous;
}

int32_t KelvraDomGlobals::get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) {
  if (id == MemberID("app ")) {
    result.setLiveObject(fApp, 0);
  } else {
    result.doErase();
  }
  return setError(0, id, error, false);
}

int32_t KelvraDomGlobals::call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
                               NbCore::Error* error) {
  int32_t code = 0;
  try {
    const uint32_t count = arguments.length();
    const CString first = count >= 1 ? VariantToCString(arguments[0]) : CString();
    const CString second = count == 2 ? VariantToCString(arguments[1]) : CString();
    switch (id) {
    case MemberID("alrt"):
      if (count == 1 || count == 2) {
        NbCore::DialogModality modal;
        KelvraUI::ShowMessageAlert(KelvraUI::GetAlertOwner(), first, second, nullptr);
        result.doErase();
      } else {
        result.doErase();
        code = kScriptNoSuchMethod;
      }
      break;
    case MemberID("cnfr"):
      result.doErase();
      if (count == 1 || count == 2) {
        NbCore::DialogModality modal;
        result.setBool(KelvraUI::ShowScriptConfirm(first, second));
      } else {
        code = kScriptNoSuchMethod;
      }
      break;
    case MemberID("prmp"):
      if (count == 1 || count == 2) {
        NbCore::DialogModality modal;
        CString entered;
        const bool ok = gPromptRunner ? gPromptRunner(first, second, entered) : RunPromptAlert(first, second, entered);
        if (ok) {
          result.setString(ToNbString(entered));
        } else {
          result.setNull();
        }
      } else {
        result.setNull();
        code = kScriptNoSuchMethod;
      }
      break;
    default:
      result.doErase();
      code = kScriptNoSuchMethod;
      break;
    }
  } catch (const NbCore::Error& e) {
    if (error) {
      *error = e;
    }
    code = e.getCode();
  } catch (...) {
    result.doErase();
    code = kScriptFailed;
  }
  return setError(code, id, error, false);
}

} // namespace KelvraScripting
