//===- application/shell/ShellAlerts.cpp - The program's alerts -----------===//
#include "application/shell/ShellAlerts.h"

#include <map>
#include <string>

#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SystemServices.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CExecutable.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/controls/CMessageAlert.h"
#include "framework/windows/CWindow.h"

namespace KelvraUI {

using Tarvo::CExecutable;
using Tarvo::CObjID;
using Tarvo::CString;

namespace {

constexpr int32_t kIconNote = 2;
constexpr int32_t kIconCaution = 3;
constexpr int32_t kStyleYesNo = 2;

std::map<std::string, bool>& RunOnlyAnswers() {
  static std::map<std::string, bool> answers;
  return answers;
}

/// An alert is application-modal: while it waits, nothing that arrives
/// (a file handed over by the desktop, a request) opens or raises a window
/// behind it.
MessageAlertAnswer Run(const MessageAlertSpec& spec) {
  AppModalUIScope modal;
  return HostingSystem().RunMessageAlert(spec);
}

/// The application's dialog display mode; -1 without an application.
int32_t DisplayMode() {
  const PApplication* app = PApplication::Get();
  return app != nullptr ? app->GetDisplayDialogs() : -1;
}

// The given owner, else the application-modal owner; a closed one gives
// way to its supervisor.
CExecutable* ChooseOwner(CExecutable* owner) {
  if (owner == nullptr)
    if (Tarvo::CProcess* process = Tarvo::CProcess::Get())
      owner = process->DefaultAppModalOwner();
  if (owner != nullptr && !owner->IsOpen())
    if (auto* supervisor = dynamic_cast<CExecutable*>(owner->Supervisor()))
      owner = supervisor;
  return owner;
}

bool StoredAnswer(const char* key) {
  bool value = false;
  if (PPreferences* prefs = GetPreferences())
    prefs->GetBool(CString(key), value);
  return value;
}

} // namespace

const CString& GetDialogTitle() {
  static CString title;
  title = CString("$$$/Kelvra/DialogTitle=Tovik Kelvra");
  title.ConvertZString();
  return title;
}

CExecutable* GetAlertOwner() {
  CExecutable* running = CExecutable::GetRunning();
  if (dynamic_cast<Tarvo::CWindow*>(running) != nullptr)
    return running;
  if (Tarvo::CMessenger* bullseye = Tarvo::CMessenger::Bullseye())
    if (CExecutable* owner = bullseye->DefaultWindowOwner())
      return owner;
  Tarvo::CProcess* process = Tarvo::CProcess::Get();
  return process ? process->DefaultWindowOwner() : nullptr;
}

bool IsSlideshowCurrent() { return Documents().Presentations().SlideshowIsCurrent(); }

bool ShowInCurrentSlideshow(const CString& message, const CString& detail) {
  if (!IsSlideshowCurrent())
    return false;
  Documents().Presentations().ShowInSlideshow(message, detail);
  return true;
}

CObjID ShowAlert(Tarvo::CWindow* window, const CString& message, const CString& detail) {
  const int32_t mode = DisplayMode();
  if (mode < 0 || ShowInCurrentSlideshow(message, detail) || mode == 2)
    return CObjID();
  return Tarvo::CSystemAlert::Run(Tarvo::kAlertStyle_OK, Tarvo::kAlertIcon_Stop, Tarvo::EAlertMode(0),
                                  message, detail, GetDialogTitle(), Tarvo::kAlert_OK.ID(),
                                  window ? static_cast<void*>(window->GetOSWindow()) : nullptr);
}

void ShowMessageAlert(CExecutable* owner, const CString& message, const CString& detail,
                      const char* key) {
  if (DisplayMode() != 0)
    return;
  if (key != nullptr && GetPreferences() != nullptr && StoredAnswer(key))
    return;
  if (ShowInCurrentSlideshow(message, detail))
    return;
  MessageAlertSpec spec;
  spec.owner = ChooseOwner(owner);
  spec.style = 0;
  spec.icon = kIconCaution;
  spec.message = message;
  spec.detail = detail;
  spec.title = GetDialogTitle();
  spec.defaultButton = Tarvo::kAlert_OK.ID();
  spec.showCheckBox = key != nullptr;
  const MessageAlertAnswer answer = Run(spec);
  if (key != nullptr && answer.checked)
    if (PPreferences* prefs = GetPreferences())
      prefs->SetBool(CString(key), true);
}

void ShowScriptAlert(const CString& message, const CString& detail) {
  ShowMessageAlert(GetAlertOwner(), message, detail, nullptr);
}

bool ShowDontShowAgainAlert(const AlertRequest& request) {
  const int32_t mode = DisplayMode();
  if (mode < 0)
    return false;
  if (mode != 0)
    return true;
  bool suppressed = false;
  if (request.key != nullptr) {
    if (request.persistent) {
      suppressed = StoredAnswer(request.key);
    } else {
      const auto it = RunOnlyAnswers().find(request.key);
      suppressed = it != RunOnlyAnswers().end() && it->second;
    }
  }
  if (suppressed)
    return true;
  MessageAlertSpec spec;
  spec.owner = ChooseOwner(request.owner);
  spec.style = request.style;
  spec.icon = kIconNote;
  spec.message = request.message;
  spec.detail = request.detail;
  spec.title = GetDialogTitle();
  spec.defaultButton = Tarvo::kAlert_OK.ID();
  spec.showCheckBox = request.key != nullptr;
  const MessageAlertAnswer answer = Run(spec);
  const bool yes = answer.button == Tarvo::kAlert_Yes.ID();
  if (yes && request.key != nullptr && answer.checked) {
    if (!request.persistent)
      RunOnlyAnswers()[request.key] = true;
    else if (PPreferences* prefs = GetPreferences())
      prefs->SetBool(CString(request.key), true);
  }
  return yes;
}

bool ShowScriptConfirm(const CString& message, const CString& detail) {
  AlertRequest request;
  request.owner = GetAlertOwner();
  request.message = message;
  request.detail = detail;
  request.style = kStyleYesNo;
  return ShowDontShowAgainAlert(request);
}

bool AskApplyToAll(CExecutable* owner, const CString& message, const CString& detail,
                   bool& applyToAll) {
  MessageAlertSpec spec;
  spec.owner = ChooseOwner(owner);
  spec.style = kStyleYesNo;
  spec.icon = kIconNote;
  spec.message = message;
  spec.detail = detail;
  spec.title = GetDialogTitle();
  spec.defaultButton = Tarvo::kAlert_Yes.ID();
  spec.showCheckBox = true;
  spec.checkBoxLabel = CString("$$$/Kelvra/AlertText/ApplyToAll=Apply to all?");
  const MessageAlertAnswer answer = Run(spec);
  applyToAll = answer.checked;
  return answer.button == Tarvo::kAlert_Yes.ID();
}

void ForgetRunOnlyAnswers() { RunOnlyAnswers().clear(); }

std::unique_ptr<Tarvo::CMessageAlert> MakeMessageAlert(const MessageAlertSpec& spec) {
  auto alert = std::make_unique<Tarvo::CMessageAlert>(
      spec.owner, Tarvo::EAlertStyle(spec.style), Tarvo::EAlertIcon(spec.icon), spec.message, spec.detail,
      spec.title, spec.defaultButton, spec.showCheckBox, false, false, false);
  if (spec.checkBoxLabel.NotEmpty())
    alert->SetDoNotShowAgainLabel(spec.checkBoxLabel);
  for (const auto& [id, label] : spec.buttonLabels)
    alert->SetButtonLabel(id, label);
  if (spec.cancelButton != CObjID())
    alert->SetCancelButtonID(spec.cancelButton);
  return alert;
}

MessageAlertAnswer RunFrameworkMessageAlert(const MessageAlertSpec& spec) {
  const std::unique_ptr<Tarvo::CMessageAlert> alert = MakeMessageAlert(spec);
  MessageAlertAnswer answer;
  answer.checked = false;
  answer.button = alert->RunAlert(&answer.checked);
  return answer;
}

MessageAlertAnswer RunMessageAlert(const MessageAlertSpec& spec) { return Run(spec); }

} // namespace KelvraUI
