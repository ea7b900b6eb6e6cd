//===- application/shell/MessageAlertRunner.cpp - The framework's alert ---===//
//
// Runs the shell's message alerts as the framework's CMessageAlert.
//
//===----------------------------------------------------------------------===//
#include "application/shell/ShellAlerts.h"
#include "framework/windows/CMessageAlert.h"

namespace KelvraUI {

// Builds the framework's alert from the spec, runs it, and returns RunAlert's result as the button
// along with the check box state.
MessageAlertAnswer RunFrameworkMessageAlert(const MessageAlertSpec& spec) {
  Tarvo::CMessageAlert alert(spec.owner, Tarvo::EAlertStyle(spec.style), Tarvo::EAlertIcon(spec.icon),
                             spec.message, spec.detail, spec.title, spec.defaultButton,
                             spec.showCheckBox, false, false, false);
  if (spec.checkBoxLabel.NotEmpty())
    alert.SetDoNotShowAgainLabel(spec.checkBoxLabel);
  MessageAlertAnswer answer;
  // Set before the run because RunAlert gets the address of this field; the label above is
  // replaced only when the spec brings one.
  answer.checked = false;
  answer.button = alert.RunAlert(&answer.checked);
  return answer;
}

} // namespace KelvraUI
