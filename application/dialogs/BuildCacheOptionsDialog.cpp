//===- application/dialogs/BuildCacheOptionsDialog.cpp --------------------===//
#include "application/dialogs/BuildCacheOptionsDialog.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/PBuildCacheStatusDialog.h"
#include "application/shell/PPreferences.h"
#include "core/extensions/CorePreferences.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CWindowBuilder.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CString;

namespace {

// The IDs by which FindChildPane finds the dialog's controls. Each lookup in this code copes with
// a control that is missing or of another type.
constexpr char kTitleID[] = "Kelvra/BuildCacheOptionsDialog/TitleText";
constexpr char kExportID[] = "Kelvra/BuildCacheOptionsDialog/ExportCacheCheck";
constexpr char kFullSizeID[] = "Kelvra/BuildCacheOptionsDialog/BuildFullsizeCheck";
constexpr char kFullSizeMessageID[] = "Kelvra/BuildCacheOptionsDialog/BuildFullSizeMessage";
constexpr char kOKID[] = "Kelvra/BuildCacheOptionsDialog/OKButton";
constexpr char kCancelID[] = "Kelvra/BuildCacheOptionsDialog/CancelButton";
// The quality passed to BuildCache: 1 when the thumbnail preference is "draft", 2 for any other
// value or without preferences.
constexpr int32_t kDraftQuality = 1;
constexpr int32_t kHighQuality = 2;

class OptionsBuilder : public Tarvo::CWindowBuilder<BuildCacheOptionsDialog> {
public:
  OptionsBuilder() : Tarvo::CWindowBuilder<BuildCacheOptionsDialog>("BuildCacheOptionsDialog") {}
};

} // namespace

BuildCacheOptionsDialog::BuildCacheOptionsDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view) {}

Tarvo::CViewBuilderBase* BuildCacheOptionsDialog::GetBuilder() {
  // Made at the first call and shared by all later ones. InstallBuildCacheOptionsDialog calls this
  // only to have it made.
  static OptionsBuilder builder;
  return &builder;
}

void BuildCacheOptionsDialog::InitializeView() {
  Tarvo::CDialog::InitializeView();
  // The target is the last node of the current document's path. Without a document or with an
  // empty path it is not set here, the title gets an empty name, and Start builds nothing.
  if (BrowserDocument* document = CurrentBrowserDocument())
    if (!document->GetPath().empty())
      fTarget = document->GetPath().back();
  CString title("$$$/Kelvra/BuildCacheOptionsDialog/ConfirmBuildCache=Build Cache For Folder ^U^1^U and All "
                "Enclosed Folders");
  // Converted before the name goes in, because the converted text is the one whose ^1 has to be
  // replaced.
  title.ConvertZString();
  title.ReplaceHatParam(1, fTarget ? fTarget->GetName() : CString());
  if (auto* text = dynamic_cast<Tarvo::CStaticText*>(FindChildPane(CObjID(kTitleID), true)))
    text->SetText(title, false);
  const bool keepsFullSize = KelvraCore::GetPersistFullsizeFlag();
  if (Tarvo::CView* message = FindChildPane(CObjID(kFullSizeMessageID), true)) {
    if (keepsFullSize)
      message->Enable();
    else
      message->Disable();
  }
  // Read before the check box is set from it. Without preferences the field keeps the value it
  // already had.
  if (PPreferences* prefs = GetPreferences())
    fExportCache = prefs->GetExportCacheToFolder();
  if (auto* check = dynamic_cast<Tarvo::CCheckButton*>(FindChildPane(CObjID(kExportID), true)))
    check->Set(fExportCache);
  RefreshFullSizeCheck();
}

// Brings the check box in line with fBuildFullSize, both at the start and after each click on it.
// It is disabled while full-size images are not kept.
void BuildCacheOptionsDialog::RefreshFullSizeCheck() {
  auto* check = dynamic_cast<Tarvo::CCheckButton*>(FindChildPane(CObjID(kFullSizeID), true));
  if (check == nullptr)
    return;
  check->Set(fBuildFullSize);
  if (!KelvraCore::GetPersistFullsizeFlag())
    check->Disable();
}

bool BuildCacheOptionsDialog::HandleKeyboard(const Tarvo::CKeyboardMessage& msg) {
  return Tarvo::CDialog::HandleKeyboard(msg);
}

Tarvo::CPushButton* BuildCacheOptionsDialog::GetOKButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kOKID), true));
}

Tarvo::CPushButton* BuildCacheOptionsDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kCancelID), true));
}

bool BuildCacheOptionsDialog::HandleMenu(const Tarvo::CMenuMessage& msg) { return Tarvo::CDialog::HandleMenu(msg); }

bool BuildCacheOptionsDialog::HandleValue(const Tarvo::CValueMessage& msg) {
  // Null for value messages of another type, which then go on to the base handler. The two choices
  // are only kept in fields here, so cancelling leaves the stored preference as it was.
  const auto* value = dynamic_cast<const Tarvo::CValMsg<Tarvo::EButtonValue>*>(&msg);
  if (value != nullptr && msg.ID() == CObjID(kFullSizeID)) {
    fBuildFullSize = value->value == Tarvo::kOn;
    RefreshFullSizeCheck();
    return true;
  }
  if (value != nullptr && msg.ID() == CObjID(kExportID)) {
    fExportCache = value->value == Tarvo::kOn;
    return true;
  }
  return Tarvo::CMessenger::HandleValue(msg);
}

bool BuildCacheOptionsDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (msg.ID() == CObjID(kOKID)) {
    Start();
    return true;
  }
  if (msg.ID() == CObjID(kCancelID)) {
    SetClosing(true);
    return true;
  }
  return Tarvo::CDialog::HandleCommand(msg);
}

// Saves the export choice, closes the dialog and starts the build. The choice is saved even when
// there is no target to build for.
void BuildCacheOptionsDialog::Start() {
  PPreferences* prefs = GetPreferences();
  if (prefs != nullptr)
    prefs->SetExportCacheToFolder(fExportCache, true);
  SetClosing(true);
  // Display mode 0 means dialogs may be shown. BuildCache gets the opposite value, and the build
  // then runs without a status dialog or callback.
  const bool dialogsAllowed = GetDialogDisplayMode() == 0;
  if (!fTarget)
    return;
  const bool draft = prefs != nullptr && prefs->GetThumbnailQuality().UTF8String() == "draft";
  const KelvraCore::OperatorRef op =
      fTarget->BuildCache(fExportCache, fBuildFullSize, draft ? kDraftQuality : kHighQuality,
                          KelvraCore::CallbackRef(), 0, !dialogsAllowed, CString());
  // Only a progress operator is started; an empty result or another type ends here.
  if (!op || op->GetType() != KelvraCore::kOperatorTypeProgress)
    return;
  if (!dialogsAllowed) {
    op->Start();
    return;
  }
  PBuildCacheStatusDialog* status = MakeBuildCacheStatusDialog();
  if (status == nullptr)
    return;
  // Set before Start, so the status dialog does not miss the operator's first reports.
  op->SetCallback(status->GetCallback());
  op->Start();
  status->SetOperator(op);
}

void InstallBuildCacheOptionsDialog() { BuildCacheOptionsDialog::GetBuilder(); }

void RunBuildCacheOptionsDialog(BrowserWindow* window) {
  // The builder has to exist before the resource that names this dialog is opened.
  InstallBuildCacheOptionsDialog();
  Tarvo::RunWindowFromResourceName("BuildCacheOptionsDialog.yvo", window);
}

} // namespace KelvraUI
