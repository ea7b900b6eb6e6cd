//===- application/dialogs/PBuildCacheStatusDialog.cpp --------------------===//
#include "application/dialogs/PBuildCacheStatusDialog.h"

#include "application/shell/KelvraNodeMessage.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/panels/LivenessToken.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "core/services/Operator.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/windows/CWindowState.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/text/NumberConversion.h"
#include "framework/views/CCursor.h"

namespace KelvraUI {

using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Shows the progress of a build-cache operator in a small window with two lines of text and a Stop
// button. SetOperator starts the clock and opens the window at once or leaves that to CheckOpen;
// node messages then refresh the text in HandleOther. When the operator has completed or was
// cancelled, PostClose asks the application to delete the window, whose owner is the build-cache
// list. The window's position is kept in the preferences under one key, saved on hiding and
// destruction and restored on showing.
constexpr char kStatusBoundsKey[] = "BuildCacheStatusDialog";
constexpr unsigned long kStatusFeatures = 0x102;

CString StatusText(const char* key) {
  CString text(key);
  return text.ConvertZString();
}

} // namespace

PBuildCacheStatusDialog::PBuildCacheStatusDialog(Tarvo::CExecutable* owner, double delay, bool waitCursor)
    : Tarvo::CWindow(owner, Tarvo::kWin_Document, Tarvo::CFlags<unsigned long>(kStatusFeatures),
                     Tarvo::CWindowState(Tarvo::kMonitor_Main, Tarvo::CPointL(340, 100), Tarvo::CPointL(-50, -33)),
                     Tarvo::CObjID(), false),
      fCachingLabel(StatusText("$$$/Kelvra/BuildCacheForSubFoldersDialog/Caching=Caching: ")),
      fProcessedLabel(StatusText("$$$/Kelvra/BuildCacheForSubFoldersDialog/NumProcessed=Processed Files: ")),
      fStartTime(Tarvo::CSystemTime::Now()), fDelay(delay), fWaitCursor(waitCursor),
      fCallback(std::make_unique<NodeNoticeLink>(this)) {
  // The build-cache list owns the window through a unique_ptr; a window that deleted itself would
  // leave that entry dangling.
  SetAutoDelete(false);
}

PBuildCacheStatusDialog::~PBuildCacheStatusDialog() {
  // The order matters: the notice link goes first so that no notice reaches a window being torn
  // down, and the bounds are stored before Close because StoreBounds skips a closed window.
  // Closing happens here, not in the base destructor, where virtual calls would no longer reach
  // this class's overrides such as DoDispose.
  fCallback.reset();
  StoreBounds();
  Close();
  DestructWindow();
}

void PBuildCacheStatusDialog::StoreBounds() {
  if (IsOpen())
    if (PPreferences* prefs = GetPreferences())
      prefs->SaveWindowBounds(CString(kStatusBoundsKey), *this);
}

void PBuildCacheStatusDialog::Show() {
  // The bounds are restored before the base class shows the window, so it does not appear in one
  // place and then jump. Without preferences it keeps the position it has.
  if (PPreferences* prefs = GetPreferences())
    prefs->RestoreWindowBounds(CString(kStatusBoundsKey), *this, false, false);
  Tarvo::CWindow::Show();
}

void PBuildCacheStatusDialog::Hide() {
  StoreBounds();
  Tarvo::CWindow::Hide();
}

void PBuildCacheStatusDialog::DoBuild() {
  // The views hang on the window's edges with a margin of 15. In bounds of 0, 0, 340, 100 the
  // labels span 15 to 325, one from 15 to 35 and the other from 35 to 55, and the button spans 230
  // to 325.
  const CRectL b = Bounds();
  fFirst = new Tarvo::CStaticText(*this, CRectL(b.left + 15, b.top + 15, b.right - 15, b.top + 35),
                                  Tarvo::CFlags<unsigned long>(Tarvo::kView_NoOptions),
                                  Tarvo::CFlags<unsigned long>(3), Tarvo::CObjID(), fCachingLabel, LabelFont(),
                                  Tarvo::kAlign_Default, Tarvo::kAlign_Default, false, false);
  fSecond = new Tarvo::CStaticText(*this, CRectL(b.left + 15, b.top + 35, b.right - 15, b.top + 55),
                                   Tarvo::CFlags<unsigned long>(Tarvo::kView_NoOptions),
                                   Tarvo::CFlags<unsigned long>(3), Tarvo::CObjID(), fProcessedLabel,
                                   LabelFont(), Tarvo::kAlign_Default, Tarvo::kAlign_Default, false, false);
  fStop = new Tarvo::CPushButton(*this, CRectL(b.right - 110, b.bottom - 35, b.right - 15, b.bottom - 15),
                                 Tarvo::kView_NoOptions, 192, Tarvo::kID_DefaultCancel, PushButtonFont(),
                                 StatusText("$$$/Kelvra/CacheProgressDialog/Stop=Stop"), false, false);
  // The button is as high as the push-button font asks.
  const long height = fStop->GetDefaultSize().y;
  // The bottom edge stays 15 above the window's and only the top moves: with a bottom of 100 and a
  // height of 22 the button runs from 63 to 85.
  fStop->SetEnclosureView(CRectL(b.right - 110, b.bottom - height - 15, b.right - 15, b.bottom - 15));
  SetTitle(GetDialogTitle());
}

// The pointers are set to null because HandleOther tests both labels before writing to them, and
// so that a second call deletes nothing.
void PBuildCacheStatusDialog::DoDispose() {
  delete fStop;
  fStop = nullptr;
  delete fSecond;
  fSecond = nullptr;
  delete fFirst;
  fFirst = nullptr;
}

KelvraCore::CallbackRef PBuildCacheStatusDialog::GetCallback() const { return fCallback->Handle(); }

void PBuildCacheStatusDialog::SetOperator(const boost::shared_ptr<KelvraCore::Operator>& op) {
  fOperator = op;
  // A null operator, or one already completed or in error, has nothing to show and leads straight
  // to the deletion request.
  if (op && op->GetProcessingStatus() != KelvraCore::kProcessingCompleted &&
      op->GetOperationStatus() != KelvraCore::kOperationInError) {
    fStartTime = Tarvo::CSystemTime::Now();
    fStopRequested = false;
    // With a positive delay the window stays closed here and is opened by a later notice through
    // CheckOpen.
    if (fDelay <= 0) {
      Open();
      UpdateAll();
    }
    if (fWaitCursor)
      Tarvo::AnimatedWaitCursor().Reset();
    return;
  }
  PostClose();
}

bool PBuildCacheStatusDialog::CheckOpen() {
  if (IsOpen())
    return true;
  // No timer is involved; the delay is checked when a notice arrives. With a delay of 2 seconds a
  // notice after 1.5 leaves the window closed, and one after 2.1 opens it.
  if ((Tarvo::CSystemTime::Now() - fStartTime).Seconds() < fDelay)
    return false;
  Open();
  UpdateAll();
  return true;
}

bool PBuildCacheStatusDialog::HandleOther(const Tarvo::CMessage& msg) {
  const auto* node = dynamic_cast<const KelvraNodeMessage*>(&msg);
  if (node == nullptr || node->Kind() != 2)
    return Tarvo::CWindow::HandleOther(msg);
  // The local reference keeps the operator alive until the handler returns, even if fOperator
  // changes meanwhile.
  const boost::shared_ptr<KelvraCore::Operator> op = fOperator;
  if (!op)
    return Tarvo::CWindow::HandleOther(msg);
  if (op->GetProcessingStatus() == KelvraCore::kProcessingCompleted ||
      op->GetOperationStatus() == KelvraCore::kOperationCancelled) {
    PostClose();
  } else if (CheckOpen() && fFirst != nullptr && fSecond != nullptr) {
    fFirst->SetText(op->GetProgressMessage(), true);
    // The count is appended to a copy so that the label stays bare for the next notice: 42 and
    // then 43 give "Processed Files: 42" and "Processed Files: 43", not "4243".
    CString processed = fProcessedLabel;
    processed.Append(Tarvo::UInt32ToString(op->GetProcessedNodeCount()));
    fSecond->SetText(processed, true);
  }
  return true;
}

bool PBuildCacheStatusDialog::HandleMenu(const Tarvo::CMenuMessage& msg) {
  // Calls the CMessenger handler directly and so passes over the one of CWindow.
  return Tarvo::CMessenger::HandleMenu(msg);
}

bool PBuildCacheStatusDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  // This is the ID given to the Stop button in DoBuild. The window is not closed here; that
  // follows when a notice shows the operator as cancelled or completed.
  if (msg.ID() == Tarvo::kID_DefaultCancel.ID()) {
    fStopRequested = true;
    if (fOperator)
      fOperator->Stop();
    return true;
  }
  return Tarvo::CWindow::HandleCommand(msg);
}

void PBuildCacheStatusDialog::PostClose() {
  // Several notices may report the end. The flag is never cleared, so a window posts at most one
  // deletion request in its life.
  if (fClosePosted)
    return;
  fClosePosted = true;
  PostWindowDeletion(this);
}

PBuildCacheStatusDialog* MakeBuildCacheStatusDialog() {
  // With a delay of 0 the window opens as soon as SetOperator gets a running operator. The list
  // owns the dialog, so the caller must not delete the pointer it gets.
  auto* dialog = new PBuildCacheStatusDialog(GetApplicationOwner(), 0, false);
  AddBuildCacheDialog(dialog);
  return dialog;
}

} // namespace KelvraUI
