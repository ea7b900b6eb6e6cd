//===- framework/windows/CSystemAlert.cpp - The standard alert ------------===//
#include <map>
#include <string>

#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CDesktop.h"
#include "platform/win/PlatAlert.h"

namespace Tarvo {

namespace {

/// A button label, looked up once and kept.
const std::string& Label(const char* key) {
  // Allocated once and never freed, so labels stay usable even while the process exits. A std::map
  // does not move its entries, so a returned reference stays valid when further labels are added.
  static auto* labels = new std::map<std::string, std::string>();
  auto it = labels->find(key);
  if (it == labels->end())
    it = labels->emplace(key, CAlertPresenter::LookUp(CString(key)).UTF8String()).first;
  return it->second;
}

// The platform's own texts for OK, Cancel and Don't Save.
const char* const kSystemOK = "OK";
const char* const kSystemCancel = "Cancel";
const char* const kSystemDontSave = "Don\u2019t Save";

/// Leaves the modal state however the alert ends.
struct ModalScope {
  CDesktop* desktop;
  explicit ModalScope(CDesktop* d) : desktop(d) { desktop->EnterModalState(); }
  ~ModalScope() {
    // The desktop is fetched again without creating one and compared, so that a desktop that went
    // away or was replaced during the alert is not touched.
    if (CDesktop* d = CDesktop::Get(false); d == desktop)
      d->LeaveModalState();
  }
};

} // namespace

CObjID CSystemAlert::Run(EAlertStyle style, EAlertIcon icon, EAlertMode mode,
                         const CString& message, const CString& explanation, const CString& title,
                         CObjID defaultButton, void*) {
  CAlertRequest request;
  request.style = style;
  request.icon = icon;
  request.mode = mode;
  // The request carries the texts as they were passed in; the looked-up versions go only to the
  // platform's alert.
  request.message = message;
  request.explanation = explanation;
  request.title = title;
  request.defaultButton = defaultButton;
  // Tests and runs without a display have their presenter.
  CAlertPresenter* presenter = CAlertPresenter::Installed();
  plat::StandardAlertParams p;
  if (presenter == nullptr && !plat::HaveWindows())
    presenter = &CAlertPresenter::Current();

  const std::string text = CAlertPresenter::LookUp(message).UTF8String();
  const std::string more = CAlertPresenter::LookUp(explanation).UTF8String();
  const std::string heading = CAlertPresenter::LookUp(title).UTF8String();
  // Entered before the paths split, so the modal state covers a presenter's answer as well as the
  // system alert, and it ends at every return.
  ModalScope modal(CDesktop::Get(true));

  p.movable = mode == 0;
  p.message = text;
  p.explanation = more;
  p.title = heading;
  std::string& ok = p.buttons[0];
  std::string& cancel = p.buttons[1];
  std::string& other = p.buttons[2];
  // The position of a button decides the answer, not its label: first is OK, second Cancel, third
  // Other. So "No" answers kAlert_Cancel in style 2 but kAlert_Other in style 3, where Cancel has
  // the second place. Buttons not set here stay empty.
  switch (static_cast<int>(style)) {
  case 1:
    ok = kSystemOK;
    cancel = kSystemCancel;
    break;
  case 2:
    ok = Label("$$$/Tarvo/SystemAlert/Yes=Yes");
    cancel = Label("$$$/Tarvo/SystemAlert/No=No");
    break;
  case 3:
    ok = Label("$$$/Tarvo/SystemAlert/Yes=Yes");
    cancel = kSystemCancel;
    other = Label("$$$/Tarvo/SystemAlert/No=No");
    break;
  case 4:
    ok = Label("$$$/Tarvo/SystemAlert/Retry=Retry");
    cancel = kSystemCancel;
    break;
  case 5:
    ok = Label("$$$/Tarvo/SystemAlert/Retry=Retry");
    cancel = Label("$$$/Tarvo/SystemAlert/Abort=Abort");
    other = Label("$$$/Tarvo/SystemAlert/Ignore=Ignore");
    break;
  case 6:
    ok = Label("$$$/Tarvo/SystemAlert/Save=Save");
    cancel = kSystemCancel;
    other = kSystemDontSave;
    break;
  case 7:
    ok = Label("$$$/Tarvo/SystemAlert/Apply=Apply");
    cancel = Label("$$$/Tarvo/SystemAlert/DontApply=Don^}t Apply");
    break;
  case 8:
    ok = Label("$$$/Tarvo/SystemAlert/Apply=Apply");
    cancel = kSystemCancel;
    other = Label("$$$/Tarvo/SystemAlert/DontApply=Don^}t Apply");
    break;
  default: ok = kSystemOK; break;
  }
  switch (static_cast<int>(icon)) {
  case 1: p.type = plat::kAlertNoteAlert; break;
  case 2:
  case 3: p.type = plat::kAlertCautionAlert; break;
  case 4: p.type = plat::kAlertStopAlert; break;
  default: p.type = plat::kAlertPlainAlert; break;
  }
  // Button numbers count from 1 in the order of p.buttons. Any ID other than Cancel or Other makes
  // the first button the default.
  p.defaultButton = defaultButton == kAlert_Cancel.ID()  ? 2
                    : defaultButton == kAlert_Other.ID() ? 3
                                                         : 1;
  // With a Cancel label and the first button as default this is 2. It is 0 when there is no second
  // button, or when that button is already the default.
  p.cancelButton = !cancel.empty() && p.defaultButton != 2 ? 2 : 0;

  ArrowCursor().Set();
  if (presenter != nullptr) {
    // A presenter records the alert, then the beep that comes with it.
    const CObjID answer = presenter->Show(request);
    presenter->Beep();
    return answer;
  }
  Beep();
  int16_t hit = 0;
  // An alert that fails to run answers Cancel, and so does any hit other than 1 or 3, so a failure
  // is never taken for consent.
  if (plat::RunStandardAlert(p, &hit) != 0)
    return kAlert_Cancel.ID();
  return hit == 1 ? kAlert_OK.ID() : hit == 3 ? kAlert_Other.ID() : kAlert_Cancel.ID();
}

} // namespace Tarvo
