//===- scripting/model/PreferencesDialog.h - "PreferencesDialog" ---------===//
//
// The preferences dialog as its script events hand it over: every event of
// the dialog ("create", "ok", "cancel", "destroy", "enabled", "disabled")
// carries a fresh object of this class. "addPanel(name)" appends a page of
// the script's own after the dialog's pages, keeping the page shown, and
// answers the script-UI group that fills it (undefined while no script UI
// runs); "close(ok)" presses OK (no argument or true) or Cancel as a click would.
//
// The object holds its dialog weakly: once the dialog is no longer the
// open one, "addPanel" answers 1 and "close" does nothing.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_PREFERENCESDIALOG_H
#define SCRIPTING_MODEL_PREFERENCESDIALOG_H

#include <cstdint>

#include "scripting/host/ScriptClass.h"

namespace KelvraUI {
class PPreferencesDialog;
} // namespace KelvraUI

namespace KelvraScripting {

class KelvraDomPrefsDialog : public ScriptClass {
public:
  explicit KelvraDomPrefsDialog(KelvraUI::PPreferencesDialog* dialog = nullptr);

  /// The dialog while it is the open one, else null.
  KelvraUI::PPreferencesDialog* GetDialog() const;

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomPrefsDialog>(out); }
  int32_t initialize(const NbCore::Array&, NbCore::Error*) override { return 0; }

protected:
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  KelvraUI::PPreferencesDialog* fDialog;
};

} // namespace KelvraScripting

#endif
