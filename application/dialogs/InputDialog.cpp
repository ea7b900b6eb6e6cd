//===- application/dialogs/InputDialog.cpp --------------------------------===//
#include "application/dialogs/InputDialog.h"

#include <memory>

#include "framework/controls/CEditString.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/windows/CWindowBuilder.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CString;

namespace {

// Asks the user for one line of text in a modal dialog. RunInputDialog loads the window, seeds the
// field and runs it; while it is open, value messages keep fText and the OK button in step with
// the field, and command messages close it. The caller's text is replaced only after an accepted
// run. The IDs here must match those in the window resource, since the panes are looked up by
// them.
constexpr char kInputEditID[] = "Kelvra/InputDialog/InputEdit";
constexpr char kInputOKID[] = "Kelvra/InputDialog/OKButton";
constexpr char kInputCancelID[] = "Kelvra/InputDialog/CancelButton";

class InputBuilder : public Tarvo::CWindowBuilder<InputDialog> {
public:
  InputBuilder() : Tarvo::CWindowBuilder<InputDialog>("InputDialog") {}
};

} // namespace

InputDialog::InputDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view) : Tarvo::CDialog(owner, view) {}

Tarvo::CViewBuilderBase* InputDialog::GetBuilder() {
  static InputBuilder builder;
  return &builder;
}

// Null when the pane is missing or is not an edit field, so each caller tests the result.
Tarvo::CEditString* InputDialog::Field() const {
  return dynamic_cast<Tarvo::CEditString*>(FindChildPane(CObjID(kInputEditID), true));
}

Tarvo::CPushButton* InputDialog::GetOKButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kInputOKID), true));
}

Tarvo::CPushButton* InputDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kInputCancelID), true));
}

void InputDialog::SetText(const CString& text) {
  // Stored apart from the field, so GetText has the text even when no field is found.
  fText = text;
  if (Tarvo::CEditString* field = Field())
    field->SetString(text, false, false);
}

bool InputDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (msg.ID() == CObjID(kInputOKID))
    return HandleOK();
  if (msg.ID() == CObjID(kInputCancelID))
    return HandleCancel();
  return Tarvo::CDialog::HandleCommand(msg);
}

bool InputDialog::HandleValue(const Tarvo::CValueMessage& msg) {
  if (msg.ID() == CObjID(kInputEditID)) {
    if (Tarvo::CEditString* field = Field())
      fText = field->GetString();
    if (Tarvo::CPushButton* ok = GetOKButton()) {
      const bool enable = !fText.IsEmpty();
      // Touches the button only when its state has to change: the first character typed enables
      // it, further ones do nothing, and emptying the field disables it.
      if (enable != ok->IsEnabled()) {
        if (enable)
          ok->Enable();
        else
          ok->Disable();
      }
    }
    return false; // the window sees the change too
  }
  return Tarvo::CMessenger::HandleValue(msg);
}

bool InputDialog::HandleOK() {
  Tarvo::CPushButton* ok = GetOKButton();
  // A command that arrives while OK is disabled is refused, and the dialog stays open.
  if (ok != nullptr && !ok->IsEnabled())
    return false;
  // Read once more, so the accepted text is what the field holds at this moment.
  if (Tarvo::CEditString* field = Field())
    fText = field->GetString();
  fCancelled = false;
  SetClosing(true);
  return true;
}

bool InputDialog::HandleCancel() {
  SetClosing(true);
  return true;
}

bool RunInputDialog(Tarvo::CExecutable* owner, const CString& title, CString& text) {
  // Called for its side effect: the static builder is constructed before the window is made from
  // its resource.
  InputDialog::GetBuilder();
  std::unique_ptr<Tarvo::CWindow> window(Tarvo::MakeWindowFromResourceName("InputDialog.yvo", owner));
  // The unique_ptr keeps ownership; a window of another type is freed on the early return.
  auto* dialog = dynamic_cast<InputDialog*>(window.get());
  if (dialog == nullptr)
    return false;
  dialog->SetTitle(title);
  dialog->SetText(text);
  dialog->Run(); // the window goes in every case, also when the run throws
  if (dialog->IsCancelled())
    return false;
  text = dialog->GetText();
  return true;
}

} // namespace KelvraUI
