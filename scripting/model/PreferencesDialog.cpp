//===- scripting/model/PreferencesDialog.cpp - "PreferencesDialog" -------===//

#include "scripting/model/PreferencesDialog.h"

#include "application/dialogs/PPreferencesDialog.h"
#include "framework/controls/CSystemButton.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/WendlinWrapper.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;

namespace {

// Serves the script object of the preferences dialog by turning its two methods into calls on the
// native dialog. CallMember picks the method by id and asks GetDialog for the dialog on each call,
// so nothing relies on the stored pointer alone. Adding a panel joins a native page to a script-UI
// group; closing presses one of the dialog's own buttons.
const NbCore::LivePropertyInfo kPrefsDialogMembers[] = {
    {"addPanel", MemberID("addp"), 0x10065, "number,name:string"},
    {"close", MemberID("cloz"), 0x10065, "undefined"},
    {nullptr, 0, 0, nullptr},
};

} // namespace

KelvraDomPrefsDialog::KelvraDomPrefsDialog(KelvraUI::PPreferencesDialog* dialog)
    : ScriptClass("PreferencesDialog", kPrefsDialogMembers), fDialog(dialog) {}

KelvraUI::PPreferencesDialog* KelvraDomPrefsDialog::GetDialog() const {
  // The stored pointer is compared with the open dialog before it is used, so one left over from a
  // closed dialog gives null and is not followed.
  return fDialog != nullptr && KelvraUI::PPreferencesDialog::GetCurrent() == fDialog ? fDialog : nullptr;
}

int32_t KelvraDomPrefsDialog::CallMember(uint32_t id, const Array& args, Variant& result) {
  switch (id) {
  case MemberID("addp"): {
    KelvraUI::PPreferencesDialog* dialog = GetDialog();
    if (!dialog) {
      return 1;
    }
    // The page is added before the pane and wrapper are checked; without them it stays, and the
    // result is left untouched.
    const int32_t page = dialog->AddPanel(args.length() > 0 ? VariantToCString(args[0]) : Tarvo::CString());
    auto* pane = dynamic_cast<KelvraUI::KelvraWendlinPane*>(dialog->GetPanelWendlinPane(page));
    WendlinWrapper* wrapper = GetWendlinWrapper();
    if (pane != nullptr && wrapper != nullptr) {
      Variant title = args.length() > 0 ? args[0] : Variant();
      if (title.getType() != Variant::kString) {
        title.doToString(10);
      }
      if (NbCore::LiveObject* group =
              wrapper->CreatePaneWindow(dialog->GetWendlinWindow(), *pane, title.getString(), false, false)) {
        SetNewObject(result, group);
      }
    }
    return 0;
  }
  case MemberID("cloz"): {
    KelvraUI::PPreferencesDialog* dialog = GetDialog();
    if (!dialog) {
      return 0;
    }
    // close() and close(true) pick OK, close(false) picks Cancel.
    const bool ok = args.length() == 0 || args[0].getBool();
    if (Tarvo::CPushButton* button = ok ? dialog->GetOKButton() : dialog->GetCancelButton()) {
      button->SimulatePress();
    }
    return 0;
  }
  default: return kNotServed;
  }
}

} // namespace KelvraScripting
