//===- application/dialogs/WorkspaceDialogs.cpp ---------------------------===//
#include "application/dialogs/WorkspaceDialogs.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/XmlWorkspace.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/Workspaces.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/text/NumberConversion.h"
#include "framework/windows/CWindowBuilder.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CString;

namespace {

// Runs the two dialogs that save and delete user workspaces for the current browser document. Each
// dialog fills its controls in InitializeView, and HandleCommand then sends its two buttons'
// commands to the handlers. Both dialogs look up the document and the application's workspace
// lists afresh whenever they need them, so each step copes with either being null. After a save or
// a delete the order is the same: change the file, read the user list again, mark the workspaces
// dirty, then update the window's menu. The check boxes' states and the last saved name pass from
// one use to the next through the preferences.
constexpr char kNameEditID[] = "Kelvra/SaveWorkspaceDialog/WorkspaceNameEdit";
constexpr char kBoundsCheckID[] = "Kelvra/SaveWorkspaceDialog/SaveWindowBoundsCheckbox";
constexpr char kSortCheckID[] = "Kelvra/SaveWorkspaceDialog/SaveSortOrderCheckbox";
constexpr char kSaveID[] = "Kelvra/SaveWorkspaceDialog/SaveButton";
constexpr char kSaveCancelID[] = "Kelvra/SaveWorkspaceDialog/CancelButton";
constexpr char kWorkspacesComboID[] = "Kelvra/DeleteWorkspaceDialog/WorkspacesCombo";
constexpr char kDeleteID[] = "Kelvra/DeleteWorkspaceDialog/DeleteButton";
constexpr char kDeleteCancelID[] = "Kelvra/DeleteWorkspaceDialog/CancelButton";

constexpr char kSaveBoundsKey[] = "WorkspaceSaveBounds";
constexpr char kSortOrderKey[] = "WorkspaceSortOrder";
constexpr char kLastSavedKey[] = "LastSavedWorkspace";

class SaveBuilder : public Tarvo::CWindowBuilder<SaveWorkspaceDialog> {
public:
  SaveBuilder() : Tarvo::CWindowBuilder<SaveWorkspaceDialog>("SaveWorkspaceDialog") {}
};

class DeleteBuilder : public Tarvo::CWindowBuilder<DeleteWorkspaceDialog> {
public:
  DeleteBuilder() : Tarvo::CWindowBuilder<DeleteWorkspaceDialog>("DeleteWorkspaceDialog") {}
};

/// The browser document the dialogs act on: the current document.
BrowserDocument* CurrentDocument() {
  Tarvo::CApplication* application = Tarvo::CApplication::Get();
  // The cast gives null for a document of another kind as well as for no document, so callers have
  // one case to test.
  return dynamic_cast<BrowserDocument*>(application != nullptr ? application->GetCurrentDocument() : nullptr);
}

/// The workspaces of the document's application; null without one.
WorkspaceLists* ListsOf(const BrowserDocument* document) {
  // Accepts null, so the result of CurrentDocument can be passed straight in.
  PApplication* app = document != nullptr ? document->GetServices().Application() : nullptr;
  return app != nullptr ? &app->Workspaces() : nullptr;
}

/// The user workspaces' display names, in the list's order.
std::vector<CString> UserWorkspaceNames(WorkspaceLists* lists) {
  std::vector<CString> names;
  // False takes the list as it stands; the handlers below pass true after they change a file, to
  // have the folder read again.
  if (lists != nullptr)
    for (BrowserWorkspace* workspace : lists->ListUserWorkspaces(false))
      if (workspace != nullptr)
        names.push_back(workspace->GetDisplayName());
  return names;
}

/// A stored flag, true when missing.
bool StoredFlag(const char* key) {
  bool value = true;
  if (PPreferences* prefs = GetPreferences())
    if (!prefs->GetBool(CString(key), value))
      value = true;
  return value;
}

} // namespace

CString ProposeWorkspaceName(const std::vector<CString>& names) {
  // Names are recognised by this localised prefix, while the proposal is built from a second
  // localised text. A translation has to begin the proposal with the same prefix, or later scans
  // skip the names made from it.
  const CString base = Localised("$$$/Kelvra/Workspace/BaseName=Workspace ");
  uint32_t next = 1;
  for (const CString& name : names) {
    if (!name.StartsWith(base, true))
      continue;
    const uint32_t count = Tarvo::StringToUInt32(name.GetStringAfter(Tarvo::CStrPos(name, base.Count())));
    // Equality counts too: next starts at 1, so an existing "Workspace 1" must move it to 2. With
    // "Workspace 2", "Workspace 7" and "Holiday", next goes from 1 to 3 to 8, the last name is
    // skipped, and "Workspace 8" is proposed. Gaps are not filled, and the order of the names does
    // not matter.
    if (count >= next)
      next = count + 1;
  }
  CString proposal = Localised("$$$/Kelvra/SaveWorkspaceDialog/WorkspaceDefaultName=Workspace ^0");
  proposal.ReplaceHatParam(0, Tarvo::UInt32ToString(next));
  return proposal;
}

bool IsSavableWorkspaceName(const CString& name) {
  return !name.IsEmpty() && !name.StartsWithASCII("$$$", true) && !name.StartsWithASCII("!!", true);
}

// Save --------------------------------------------------------------------------------------

SaveWorkspaceDialog::SaveWorkspaceDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view) {}

SaveWorkspaceDialog::~SaveWorkspaceDialog() = default;

Tarvo::CViewBuilderBase* SaveWorkspaceDialog::GetBuilder() {
  // Built on the first call and kept until the program ends; later calls return the same builder.
  static SaveBuilder builder;
  return &builder;
}

Tarvo::CEditString* SaveWorkspaceDialog::NameField() const {
  // Null when the pane found is not an edit field; the callers check before they use it. The other
  // lookups work the same way.
  return dynamic_cast<Tarvo::CEditString*>(FindChildPane(CObjID(kNameEditID), true));
}

Tarvo::CCheckButton* SaveWorkspaceDialog::Check(const char* id) const {
  return dynamic_cast<Tarvo::CCheckButton*>(FindChildPane(CObjID(id), true));
}

Tarvo::CPushButton* SaveWorkspaceDialog::GetSaveButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kSaveID), true));
}

Tarvo::CPushButton* SaveWorkspaceDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kSaveCancelID), true));
}

void SaveWorkspaceDialog::InitializeView() {
  Tarvo::CView::InitializeView();
  AutoPosition(2);
  Tarvo::CEditString* field = NameField();
  // Without a name field the check boxes and the Save button stay as the layout made them.
  if (field == nullptr)
    return;
  field->SetString(ProposeWorkspaceName(UserWorkspaceNames(ListsOf(CurrentDocument()))), false, false);
  // The boxes open as they were at the last save, since HandleSave stores both states; before any
  // save they open checked.
  if (Tarvo::CCheckButton* bounds = Check(kBoundsCheckID))
    bounds->Set(StoredFlag(kSaveBoundsKey));
  if (Tarvo::CCheckButton* sort = Check(kSortCheckID))
    sort->Set(StoredFlag(kSortOrderKey));
  // Comes after the proposal is in the field, because the button's state is worked out from the
  // field's text.
  UpdateSaveButton();
}

void SaveWorkspaceDialog::UpdateSaveButton() {
  Tarvo::CPushButton* save = GetSaveButton();
  Tarvo::CEditString* field = NameField();
  if (save == nullptr || field == nullptr)
    return;
  const bool enable = IsSavableWorkspaceName(field->GetString());
  // The button is touched only when its state changes, not on each change of the name.
  if (enable != save->IsEnabled())
    save->SetAble(enable);
}

bool SaveWorkspaceDialog::HandleValue(const Tarvo::CValueMessage& msg) {
  if (msg.ID() == CObjID(kNameEditID))
    UpdateSaveButton();
  return false; // the default handling sees every change too
}

bool SaveWorkspaceDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  bool handled = false;
  if (msg.ID() == CObjID(kSaveID))
    handled = HandleSave();
  else if (msg.ID() == CObjID(kSaveCancelID))
    handled = HandleCancel();
  // A command the handler turns down, such as Save while its button is disabled, goes on to the
  // window's own handling.
  return handled || Tarvo::CWindow::HandleCommand(msg);
}

bool SaveWorkspaceDialog::HandleSave() {
  BrowserDocument* document = CurrentDocument();
  Tarvo::CEditString* field = NameField();
  Tarvo::CPushButton* save = GetSaveButton();
  // The button's state is tested here as well, so a Save command that did not come from the button
  // cannot store a name the button refuses.
  if (document == nullptr || field == nullptr || save == nullptr || !save->IsEnabled())
    return false;
  CString name = field->GetString();
  if (name.IsEmpty())
    name = Localised("$$$/Kelvra/Workspaces/UnnamedWorkspace=unnamed workspace");

  // Asked before anything is written, so a refusal leaves the file and the preferences as they
  // were.
  if (WorkspaceFileExists(name)) {
    AlertRequest question;
    question.owner = this;
    question.message = Localised("$$$/Kelvra/Workspaces/OverwriteWorkspace=Are you sure you want to overwrite "
                                 "the workspace '^0'?");
    question.message.ReplaceHatParam(0, name);
    question.style = 1;
    question.key = "DNSAOverwriteWorkspace";
    question.persistent = true;
    // Refusing counts as handled: the command goes no further and the dialog stays open for
    // another name.
    if (!ShowDontShowAgainAlert(question))
      return true;
  }

  XmlWorkspace workspace(name);
  PPreferences* prefs = GetPreferences();
  if (Tarvo::CCheckButton* bounds = Check(kBoundsCheckID)) {
    // Indexing relies on a new XmlWorkspace already holding a record. Both flags are set before
    // Capture takes the document's state.
    workspace.Records()[0].hasBounds = bounds->IsOn();
    // Stored as the state the next Save dialog opens with; Cancel does not store it.
    if (prefs != nullptr)
      prefs->SetBool(CString(kSaveBoundsKey), bounds->IsOn());
  }
  if (Tarvo::CCheckButton* sort = Check(kSortCheckID)) {
    workspace.Records()[0].hasSort = sort->IsOn();
    if (prefs != nullptr)
      prefs->SetBool(CString(kSortOrderKey), sort->IsOn());
  }
  workspace.Capture(document);

  // The user's list reads its folder again, the new file with it, before
  // the switcher and the menu list the names.
  WorkspaceLists* lists = ListsOf(document);
  if (lists != nullptr) {
    lists->ListUserWorkspaces(true);
    lists->SetWorkspacesDirty(true);
  }
  if (BrowserWindow* window = document->GetWindow()) {
    window->UpdateWorkspaceMenu();
    if (lists != nullptr)
      if (BrowserWorkspace* saved = lists->FindWorkspaceByName(name))
        saved->Apply(document, true, false);
    if (prefs != nullptr)
      prefs->SetWorkspaceLastName(name, true);
  }
  // Stored even when the document has no window, unlike the last name above. HandleCancel removes
  // this value, so after the dialog its presence tells a save from a cancel.
  if (prefs != nullptr)
    prefs->SetString(CString(kLastSavedKey), name);
  SetClosing(true);
  return true;
}

bool SaveWorkspaceDialog::HandleCancel() {
  if (PPreferences* prefs = GetPreferences())
    prefs->RemoveValue(CString(kLastSavedKey), false);
  SetClosing(true);
  return true;
}

// Delete ------------------------------------------------------------------------------------

DeleteWorkspaceDialog::DeleteWorkspaceDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view) {}

DeleteWorkspaceDialog::~DeleteWorkspaceDialog() = default;

Tarvo::CViewBuilderBase* DeleteWorkspaceDialog::GetBuilder() {
  static DeleteBuilder builder;
  return &builder;
}

Tarvo::CRadioPopup* DeleteWorkspaceDialog::Popup() const {
  return dynamic_cast<Tarvo::CRadioPopup*>(FindChildPane(CObjID(kWorkspacesComboID), true));
}

Tarvo::CPushButton* DeleteWorkspaceDialog::GetOKButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kDeleteID), true));
}

Tarvo::CPushButton* DeleteWorkspaceDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kDeleteCancelID), true));
}

void DeleteWorkspaceDialog::InitializeView() {
  Tarvo::CView::InitializeView();
  AutoPosition(2);
  Tarvo::CRadioPopup* popup = Popup();
  if (popup == nullptr)
    return;
  // Items from the layout go first, so that station N is the Nth user workspace.
  popup->RemoveAllItems(false, false);
  const std::vector<CString> names = UserWorkspaceNames(ListsOf(CurrentDocument()));
  for (const CString& name : names)
    popup->AppendNewItem(new Tarvo::CRadioPopupItem(popup, name, 0, 0, nullptr), false, false);
  popup->UpdateItems(false);
  // Stations count from 1: three names take stations 1 to 3. With no names nothing is selected.
  if (!names.empty())
    popup->SetStation(1, false);
}

bool DeleteWorkspaceDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  bool handled = false;
  if (msg.ID() == CObjID(kDeleteID))
    handled = HandleDelete();
  else if (msg.ID() == CObjID(kDeleteCancelID))
    handled = HandleCancel();
  return handled || Tarvo::CWindow::HandleCommand(msg);
}

bool DeleteWorkspaceDialog::HandleDelete() {
  if (Tarvo::CRadioPopup* popup = Popup()) {
    BrowserDocument* document = CurrentDocument();
    WorkspaceLists* lists = ListsOf(document);
    const unsigned long station = popup->GetStation();
    // Rejects a station that matches no item; with an empty list ItemCount is 0, so no station
    // passes.
    if (lists != nullptr && station >= 1 && station <= popup->ItemCount()) {
      const CString name = popup->GetItemText(station);
      // Only a workspace kept as an XmlWorkspace is removed. A name that is no longer found, or
      // one of another kind, is left alone and the dialog still closes.
      if (auto* workspace = dynamic_cast<XmlWorkspace*>(lists->FindWorkspaceByName(name)))
        workspace->Remove();
    }
    // The list is read again even when nothing was removed, so a file that has disappeared in the
    // meantime also leaves the menu.
    if (lists != nullptr) {
      lists->ListUserWorkspaces(true);
      lists->SetWorkspacesDirty(true);
    }
    // The Workspace menu lists the names left, as after a save.
    if (document != nullptr)
      if (BrowserWindow* window = document->GetWindow())
        window->UpdateWorkspaceMenu();
  }
  // Reached without a popup or a document too: unlike HandleSave, Delete closes the dialog in
  // every case.
  SetClosing(true);
  return true;
}

bool DeleteWorkspaceDialog::HandleCancel() {
  // Leaves the preferences alone, whereas cancelling a save removes the last saved name.
  SetClosing(true);
  return true;
}

void InstallWorkspaceDialogs() {
  // The calls are made for their effect, not their result: the first one constructs the static
  // builder, which registers the dialog's name. Calling this again registers nothing more.
  SaveWorkspaceDialog::GetBuilder();
  DeleteWorkspaceDialog::GetBuilder();
}

} // namespace KelvraUI
