//===- application/rename/BatchRenameDialog.cpp - The batch rename dialog -===//

#include "application/rename/BatchRenameDialog.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/WindowDialogs.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/InputDialog.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/PCopyProgressDialog.h"
#include "application/dialogs/ResetDialog.h"
#include "application/panels/LivenessToken.h"
#include "application/panels/NodeTests.h"
#include "application/rename/BatchRenameElements.h"
#include "application/rename/BatchRenamePane.h"
#include "application/rename/BatchRenamePresets.h"
#include "application/rename/BatchRenamePreview.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/UILanguage.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "core/cache/MainThreadCall.h"
#include "core/fileops/MoveCopyOperator.h"
#include "core/fileops/RenameOperator.h"
#include "framework/controls/CRadioPopup.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/files/CNavigator.h"
#include "framework/files/CVolEntry.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CTracker.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CWindowBuilder.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// These IDs have to match the panes of the window resource. Find answers null for an ID with no
// pane behind it, and the small helpers below accept that null, so a layout may leave a control
// out.
constexpr char kPresetPopupID[] = "Kelvra/BatchRenameDialog/SelectPresetPopup";
constexpr char kSaveID[] = "Kelvra/BatchRenameDialog/SaveButton";
constexpr char kDeleteID[] = "Kelvra/BatchRenameDialog/DeleteButton";
constexpr char kRowsID[] = "Kelvra/BatchRenameDialog/BatchRenamePaneEnclosure";
constexpr char kOptionsID[] = "Kelvra/BatchRenameDialog/OptionsEnclosure";
constexpr char kPreviewGroupID[] = "Kelvra/BatchRenameDialog/PreviewEnclosure";
constexpr char kDestinationPaneID[] = "Kelvra/BatchRenameDialog/DestinationPane";
constexpr char kBrowseID[] = "Kelvra/BatchRenameDialog/BrowseButton";
constexpr char kRenameID[] = "Kelvra/BatchRenameDialog/RenameButton";
constexpr char kMoveID[] = "Kelvra/BatchRenameDialog/MoveButton";
constexpr char kCopyID[] = "Kelvra/BatchRenameDialog/CopyButton";
constexpr char kPreserveCheckID[] = "Kelvra/BatchRenameDialog/PreserveInfoCheck";
constexpr char kWindowsCheckID[] = "Kelvra/BatchRenameDialog/WindowsCheck";
constexpr char kMacCheckID[] = "Kelvra/BatchRenameDialog/MacCheck";
constexpr char kUnixCheckID[] = "Kelvra/BatchRenameDialog/UnixCheck";
constexpr char kStatsID[] = "Kelvra/BatchRenameDialog/StatsText";
constexpr char kDirectoryID[] = "Kelvra/BatchRenameDialog/DirectoryText";
constexpr char kBeforeID[] = "Kelvra/BatchRenameDialog/BeforeText";
constexpr char kAfterID[] = "Kelvra/BatchRenameDialog/AfterText";
constexpr char kOKID[] = "Kelvra/BatchRenameDialog/OKButton";
constexpr char kCancelID[] = "Kelvra/BatchRenameDialog/CancelButton";
constexpr char kPreviewID[] = "Kelvra/BatchRenameDialog/PreviewButton";
// The remove button sits in a row, not in the dialog's own layout, hence the other prefix.
// HandleCommand tells the rows apart by the message's messenger, not by this ID.
constexpr char kRemoveRowID[] = "Kelvra/BatchRenamePane/RemoveButton";
// Show and Hide must use the same key, or the saved bounds would not be found again.
constexpr char kBoundsKey[] = "BatchRenameDialog";

void Able(Tarvo::CView* view, bool on) {
  if (view)
    on ? view->Enable() : view->Disable();
}

void Visible(Tarvo::CView* view, bool on) {
  if (view)
    on ? view->Show() : view->Hide();
}

// A pane that is missing or is no static text is skipped: dynamic_cast gives null for both.
void SetText(Tarvo::CView* view, const CString& text) {
  if (auto* label = dynamic_cast<Tarvo::CStaticText*>(view))
    label->SetText(text, false);
}

void SetMark(Tarvo::CView* view, bool on) {
  if (auto* button = dynamic_cast<Tarvo::CMarkButton*>(view))
    button->SetValue(on ? Tarvo::kOn : Tarvo::kOff);
}

// A missing check box counts as unmarked, so OnOption then treats the option as off.
bool IsMarked(Tarvo::CView* view) {
  auto* button = dynamic_cast<Tarvo::CMarkButton*>(view);
  return button && button->GetValue() == Tarvo::kOn;
}

// Shifts a pane within its parent; a positive dy moves it down. Used when the rows' group or the
// destination pane changes height and what stands below has to follow.
void MoveBy(Tarvo::CView* view, int32_t dy) {
  if (!view || dy == 0)
    return;
  CRectL frame = view->EnclosureView();
  frame.Offset(0, dy);
  view->SetEnclosureView(frame);
}

class DialogBuilder : public Tarvo::CWindowBuilder<BatchRenameDialog> {
public:
  DialogBuilder() : Tarvo::CWindowBuilder<BatchRenameDialog>("BatchRenameDialog") {}
};

PPreferences* Preferences() { return GetPreferences(); }

} // namespace

// The link turns node notices into messages that HandleOther receives. Until RestorePreset has
// read the preferences, the current preset counts as modified and has no name.
BatchRenameDialog::BatchRenameDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view), fNodeCallback(std::make_unique<NodeNoticeLink>(this)) {
  fCurrentPreset.kind = kPresetModified;
}

BatchRenameDialog::~BatchRenameDialog() {
  // Raised before the views go, because UpdateControls and HandleOther return early on it and so
  // do not touch controls that are being taken down.
  fClosing = true;
  // The rows' fields hand in their text as the focus leaves them: the views
  // go while the elements they edit, which the tool owns, are still there.
  DestructWindow();
  // The nodes can outlive the dialog, so the callback is taken off the destination and the files
  // before the link behind it is destroyed with the members.
  SetDestination(BatchRenameNodeRef());
  for (const BatchRenameNodeRef& file : fFiles)
    if (file)
      file->RemoveInfosetCallback(fNodeCallback->Handle());
  // A closed window has disposed of its views, the pop-up among them.
  if (fPresetPopup != nullptr && Find(kPresetPopupID) == fPresetPopup)
    fPresetPopup->RemoveAllItems(false, false);
  fPresetPopup = nullptr;
}

Tarvo::CViewBuilderBase* BatchRenameDialog::GetBuilder() {
  // A function-local static: the builder is constructed on the first call and shared by all later
  // ones. InstallBatchRenameDialog calls this for that effect alone.
  static DialogBuilder builder;
  return &builder;
}

Tarvo::CView* BatchRenameDialog::Find(const char* id) const {
  return FindChildPane(CObjID(id), true);
}

void BatchRenameDialog::Show() {
  // The bounds are restored before the base class shows the window, so it comes up in its old
  // place without a visible jump.
  if (PPreferences* preferences = Preferences())
    preferences->RestoreWindowBounds(CString(kBoundsKey), *this, true, true);
  Tarvo::CDialog::Show();
}

void BatchRenameDialog::Hide() {
  if (PPreferences* preferences = Preferences())
    preferences->SaveWindowBounds(CString(kBoundsKey), *this);
  Tarvo::CDialog::Hide();
}

// Initialisation -----------------------------------------------------------------------------

void BatchRenameDialog::InitializeView() {
  Tarvo::CDialog::InitializeView();
  // The height is kept as a running value: LayOutRows and UpdateControls add their changes to it
  // and then size the window to the result, so both must go through this field.
  fWindowHeight = GetBoundsSize().y;
  fPresetPopup = dynamic_cast<Tarvo::CRadioPopup*>(Find(kPresetPopupID));
  if (Tarvo::CView* rows = Find(kRowsID))
    fRowsTop = rows->EnclosureView().top;
  Tarvo::CApplication* application = Tarvo::CApplication::Get();
  if (auto* document =
          dynamic_cast<BrowserDocument*>(application ? application->GetCurrentDocument() : nullptr)) {
    // The last node of the document's path is the folder being shown. It serves as the starting
    // folder for Browse and as the test for a destination that is no real change of folder.
    if (!document->GetPath().empty())
      fDocumentFolder = document->GetPath().back();
    fBrowserWindow = document->GetWindow();
    fDocument = document;
  }
  BatchRenameNodeList selection;
  if (fBrowserWindow)
    if (BrowserNodeAdapter* adapter = fBrowserWindow->GetNodeAdapter())
      selection = adapter->GetSelection(true);
  for (const BatchRenameNodeRef& node : selection) {
    // Folders in the selection are left out; the dialog works on files alone.
    if (!node || node->IsContainer())
      continue;
    fFiles.push_back(node);
    // The callback goes on before the question is asked, since CheckCanRename may request data
    // whose arrival is announced through it. With answers 1, 0 and 2 for three files,
    // fRenamableCount becomes 1, the first two lose the callback at once and the third keeps it
    // until its notice comes.
    node->AddInfosetCallback(fNodeCallback->Handle());
    if (CheckCanRename(node, false))
      node->RemoveInfosetCallback(fNodeCallback->Handle());
  }
  // The first file stands for the whole selection in the before and after sample; UpdateControls
  // computes the after text from the same file.
  SetText(Find(kBeforeID), fFiles.empty() ? CString() : fFiles.front()->GetName());
  SetText(Find(kAfterID), CString());
  if (PPreferences* preferences = Preferences()) {
    CString url;
    if (preferences->GetString(CString("BatchRenameDestination"), url) && url.NotEmpty())
      fDestination = KelvraNode::GetNode(url, CString());
    int32_t operation = 0;
    // A stored number outside the known operations is pulled into range: 7 becomes 2 and -1
    // becomes 0. A missing preference leaves fOperation as it was.
    if (preferences->GetLong(CString("BatchRenameOperation"), operation))
      fOperation = std::clamp(operation, 0, 2);
  }
  // Moving or copying into the folder the files are shown in would lead nowhere, so a stored
  // destination equal to it is dropped and the operation becomes a rename in place.
  if (fDestination && fDestination == fDocumentFolder) {
    fDestination.reset();
    fOperation = kBatchRenameInPlace;
  }
  // The order matters. RestorePreset looks for its entry among the items just filled in and loads
  // the tool's elements, and SyncRowsWithTool then builds the rows from those elements.
  FillPresetPopup();
  RestorePreset();
  SyncRowsWithTool();
}

// Returns true once the answer for the file is settled, whether it can be renamed or not; the
// caller then removes the callback, which keeps a file from being counted twice. False means the
// data has been requested and HandleOther will ask again when the notice arrives.
bool BatchRenameDialog::CheckCanRename(const BatchRenameNodeRef& file, bool update) {
  const int answer = NodeCanSetName(file, CoreArgHandle());
  // 2 stands for not known yet, 1 for a name that can be set. Any other answer is settled too but
  // adds nothing to the count.
  if (answer == 2) {
    file->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    return false;
  }
  if (answer == 1)
    ++fRenamableCount;
  if (update)
    UpdateControls(false);
  return true;
}

void BatchRenameDialog::SetDestination(const BatchRenameNodeRef& destination) {
  // The old destination's callback must go before the pointer is replaced, as nothing else here
  // remembers that node. No callback is added for the new one: UpdateControls hands the link's
  // handle to NodeIsWriteProtected when it asks about the folder.
  if (fDestination)
    fDestination->RemoveInfosetCallback(fNodeCallback->Handle());
  fDestination = destination;
}

void BatchRenameDialog::SetPresetEditingMode() { fPresetEditing = true; }

bool BatchRenameDialog::HandleOther(const Tarvo::CMessage& message) {
  const auto* notice = dynamic_cast<const KelvraNodeMessage*>(&message);
  // Messages of other kinds belong to the base class. Node messages end here even when nothing is
  // done with them, so the returns below give true.
  if (!notice)
    return Tarvo::CDialog::HandleOther(message);
  if (notice->Kind() != KelvraNodeMessage::kInfosetNotice || fClosing)
    return true;
  const BatchRenameNodeRef node =
      notice->Notice() ? notice->Notice()->GetSourceNode() : BatchRenameNodeRef();
  if (!node)
    return true;
  // A notice for the destination can change whether the folder is writable, so the buttons are
  // worked out again. For a file it can settle the question CheckCanRename left open.
  if (node == fDestination) {
    UpdateControls(true);
  } else if (std::find(fFiles.begin(), fFiles.end(), node) != fFiles.end()) {
    if (CheckCanRename(node, true))
      node->RemoveInfosetCallback(fNodeCallback->Handle());
  }
  return true;
}

// Controls -----------------------------------------------------------------------------------

void BatchRenameDialog::UpdateControls(bool redraw) {
  if (fClosing)
    return;
  for (BatchRenamePane* row : fRows)
    row->UpdateAddRemoveButtons(redraw);
  // Pop-up positions count from 1, and 0 means nothing is selected, so item data is asked for only
  // with a position above 0.
  const unsigned long station = fPresetPopup ? fPresetPopup->GetStation() : 0;
  const auto* record = station ? static_cast<BatchRenamePresetInfo*>(fPresetPopup->GetItemData(station))
                               : nullptr;
  // Delete is offered for the user's own presets alone; built-in, last used and modified entries
  // keep it disabled.
  Able(Find(kDeleteID), record && !fPresetPopup->IsItemDivider(station) &&
                            record->kind == kPresetUser);
  if (fPresetEditing) {
    Tarvo::CView* destination = Find(kDestinationPaneID);
    // The enabled state doubles as a marker that the pane has not been folded away yet. Disabling
    // it below makes this block run once; a second pass would shrink the window again.
    if (destination && destination->IsEnabled()) {
      destination->Hide();
      destination->Disable();
      const CRectL gone = destination->EnclosureView();
      // The 15 is the gap that goes along with the pane. A pane 40 high gives -55: what lies below
      // it moves up by 55, and the group and window lose 55 in height.
      const int32_t shrink = -(gone.Height() + 15);
      // What stood below it in its group moves up, and the group shrinks.
      if (Tarvo::CView* group = destination->GetParent()) {
        for (int32_t i = 0; i < group->ChildCount(); ++i)
          if (Tarvo::CPane* child = group->GetChild(i);
              child != destination && child->EnclosureView().top >= gone.bottom)
            MoveBy(child, shrink);
        CRectL frame = group->EnclosureView();
        frame.bottom += shrink;
        group->SetEnclosureView(frame);
      }
      // The preview group is a separate group below, so it is moved on its own, not by the loop
      // over the children.
      MoveBy(Find(kPreviewGroupID), shrink);
      Visible(Find(kDirectoryID), false);
      fWindowHeight += shrink;
      Size(GetBoundsSize().x, fWindowHeight);
      Able(Find(kOKID), false);
      Able(Find(kPreviewID), false);
      if (auto* cancel = dynamic_cast<Tarvo::CPushButton*>(Find(kCancelID)))
        cancel->SetTitle(Localised("$$$/Kelvra/BatchRenameDialog/CloseButton=Close"));
    }
  } else {
    SetMark(Find(kRenameID), fOperation == kBatchRenameInPlace);
    SetMark(Find(kMoveID), fOperation == kBatchRenameMove);
    SetMark(Find(kCopyID), fOperation == kBatchRenameCopy);
    Able(Find(kBrowseID), fOperation != kBatchRenameInPlace);
    Visible(Find(kDirectoryID), fOperation != kBatchRenameInPlace);
    bool ready = true;
    // A rename in place needs no destination. For move and copy the folder must exist in
    // fDestination and be answered with exactly 0; any other answer keeps OK and Preview off until
    // a notice for the folder brings control back here.
    if (fOperation != kBatchRenameInPlace)
      ready = fDestination && NodeIsWriteProtected(fDestination, fNodeCallback->Handle()) == 0;
    Able(Find(kOKID), ready);
    Able(Find(kPreviewID), ready);
    SetText(Find(kDirectoryID),
            fDestination ? fDestination->GetFilePath()
                         : Localised("$$$/Kelvra/BatchRenameDialog/PleaseSelectDestinationFolder="
                                     "Please select a destination folder..."));
    if (fFiles.empty()) {
      // With no files there is nothing to choose between, so all three operations are off.
      Able(Find(kRenameID), false);
      Able(Find(kMoveID), false);
      Able(Find(kCopyID), false);
    } else if (fRenamableCount == 0) {
      // When no file is known to accept a new name, rename and move are ruled out and copy is
      // selected, because a copy leaves the original's name alone. The count may still grow as
      // CheckCanRename settles further files, and each settled answer leads back here.
      Able(Find(kRenameID), false);
      Able(Find(kMoveID), false);
      fOperation = kBatchRenameCopy;
      SetMark(Find(kRenameID), false);
      SetMark(Find(kCopyID), true);
    }
  }
  SetText(Find(kStatsID), BatchRenameStatsText(fFiles.size()));
  Able(Find(kWindowsCheckID), true);
  Able(Find(kUnixCheckID), true);
  // A row that uses the preserved file name and the option to preserve the current one exclude
  // each other. The row wins: the check box is cleared and disabled, and its element leaves the
  // tool so that it takes no part in the names.
  if (fTool.HasElementOfType(kBatchRenamePreservedFilename)) {
    Able(Find(kPreserveCheckID), false);
    SetMark(Find(kPreserveCheckID), false);
    if (fPreserveElement) {
      fTool.RemoveElement(fPreserveElement);
      fPreserveElement = nullptr;
    }
  } else {
    Able(Find(kPreserveCheckID), true);
  }
  // If the new extension is the sole row, the result would lack a name part. A hidden element
  // holding the current name is therefore put ahead of it; fNameElement being set keeps it from
  // being added twice.
  if (fTool.GetElementCount(kBatchRenameNormal) == 1 &&
      fTool.HasElementOfType(kBatchRenameNewExtension) && !fNameElement) {
    fNameElement = fTool.AddElement(kBatchRenameCurrentFilename, kBatchRenamePre);
    fNameElement->SetFormat(kOptionName);
  } else if (!fTool.HasElementOfType(kBatchRenameNewExtension) && fNameElement) {
    // The hidden element goes again as soon as no row asks for a new extension.
    fTool.RemoveElement(fNameElement);
    fNameElement = nullptr;
  }
  // A sample still waiting for its file's data is of rows that have
  // changed: it gives way to the current rows' sample.
  if (fSampleComputing && fTool.IsBusy())
    fTool.ResetRun();
  fSampleComputing = false;
  // While such a run is busy no sample is started, and OK and Preview stay off so that a second
  // run cannot begin on top of it.
  if (fFiles.empty() || fTool.IsBusy()) {
    Able(Find(kOKID), false);
    Able(Find(kPreviewID), false);
  } else {
    // Set before the call because PreviewName may deliver the name at once, and
    // OnSampleNameComputed clears the flag. Setting it afterwards would leave it raised with
    // nothing pending.
    fSampleComputing = true;
    fTool.PreviewName(fFiles.front(),
                      [this](const BatchRenameNodeList&, const BatchRenameNames& names) { OnSampleNameComputed(names); });
    // If the tool is idle again there is no sample to wait for, whether or not a name was
    // delivered.
    if (!fTool.IsBusy())
      fSampleComputing = false;
  }
  // Presets can be edited without renaming anything, so these two stay off whatever was decided
  // above.
  if (fPresetEditing) {
    Able(Find(kOKID), false);
    Able(Find(kPreviewID), false);
  }
  if (redraw && IsVisible())
    RedrawView(false);
}

void BatchRenameDialog::SetSampleName(const CString& name) { SetText(Find(kAfterID), name); }

// Receives the name for the single file given to PreviewName, hence front(). An empty list leaves
// the text shown before.
void BatchRenameDialog::OnSampleNameComputed(const BatchRenameNames& names) {
  fSampleComputing = false;
  if (!names.empty())
    SetSampleName(names.front());
}

// Makes the tool's elements follow one option check box. The caller runs UpdateControls
// afterwards, so the sample is computed with the element already added or removed.
void BatchRenameDialog::OnOption(const CObjID& id) {
  SetPresetModified(true);
  struct Option {
    // Each entry ties a check box to the member that remembers its element, and to the type and
    // option the element is made with. A null member means the tool has no element for that
    // option.
    const char* check;
    BatchRenameElement** element;
    int32_t type, option;
  } options[] = {
      {kWindowsCheckID, &fWindowsElement, kBatchRenameCompatibility, kOptionWindows},
      {kMacCheckID, &fMacElement, kBatchRenameCompatibility, kOptionMacintosh},
      {kUnixCheckID, &fUnixElement, kBatchRenameCompatibility, kOptionUnix},
      {kPreserveCheckID, &fPreserveElement, kBatchRenamePreserveFilename, kOptionYes},
  };
  for (const Option& option : options) {
    if (id != CObjID(option.check))
      continue;
    const bool on = IsMarked(Find(option.check));
    // The tool is changed only where mark and member disagree. Ticking Windows with
    // fWindowsElement null adds a compatibility element and stores it; a second message with the
    // box still ticked adds nothing.
    if (on && !*option.element) {
      *option.element = fTool.AddElement(option.type, kBatchRenamePost);
      (*option.element)->SetFormat(option.option);
    } else if (!on && *option.element) {
      fTool.RemoveElement(*option.element);
      *option.element = nullptr;
    }
  }
}

bool BatchRenameDialog::HandleValue(const Tarvo::CValueMessage& message) {
  const CObjID id = message.ID();
  if (id == CObjID(kWindowsCheckID) || id == CObjID(kMacCheckID) || id == CObjID(kUnixCheckID) ||
      id == CObjID(kPreserveCheckID)) {
    OnOption(id);
    UpdateControls(true);
    return true;
  }
  if (id == CObjID(kPresetPopupID)) {
    // SelectPreset updates the controls itself by way of SyncRowsWithTool, so no further call is
    // needed here.
    SelectPreset();
    return true;
  }
  return Tarvo::CDialog::HandleValue(message);
}

bool BatchRenameDialog::HandleCommand(const Tarvo::CCommandMessage& message) {
  const CObjID id = message.ID();
  if (id == CObjID(kOKID)) {
    OnOK();
  } else if (id == CObjID(kCancelID)) {
    OnCancel();
  } else if (id == CObjID(kPreviewID)) {
    OnPreview();
  } else if (id == CObjID(kSaveID)) {
    SavePreset();
  } else if (id == CObjID(kDeleteID)) {
    DeletePreset();
  } else if (id == CObjID(kRenameID) || id == CObjID(kMoveID) || id == CObjID(kCopyID)) {
    // Choosing an operation does not touch the preset: the operation is stored as a preference of
    // its own by SavePreferences.
    fOperation = id == CObjID(kRenameID) ? kBatchRenameInPlace
                 : id == CObjID(kMoveID) ? kBatchRenameMove
                                         : kBatchRenameCopy;
    UpdateControls(true);
  } else if (id == CObjID(kBrowseID)) {
    ChooseDestination();
  } else if (id == CObjID(kRemoveRowID)) {
    // Removing a row deletes the view whose button sent the command. Acting on the posted message
    // alone means the button has finished its own handling by then; the direct one goes on to the
    // base class.
    if (!message.Posted())
      return Tarvo::CDialog::HandleCommand(message);
    OnRemoveRowCommand(message);
  } else {
    return Tarvo::CDialog::HandleCommand(message);
  }
  return true;
}

void BatchRenameDialog::OnRemoveRowCommand(const Tarvo::CCommandMessage& message) {
  auto* row = dynamic_cast<BatchRenamePane*>(message.Messenger());
  // The messenger is looked up among the rows, so a command from a pane that is not one of them
  // has no effect.
  if (row && std::find(fRows.begin(), fRows.end(), row) != fRows.end())
    RemoveRow(row);
}

void BatchRenameDialog::ChooseDestination() {
  try {
    Tarvo::CChooseFolder chooser(this, Tarvo::CFlags<unsigned long>(0), 0x4F536967 /* 'OSig' */);
    chooser.SetMessageString(Localised("$$$/Kelvra/Search/BrowseFolder/SelectFolder=Please select a folder."));
    // The chooser opens at the current destination, or at the document's folder if none is set; a
    // folder that no longer exists is not proposed.
    const BatchRenameNodeRef start = fDestination ? fDestination : fDocumentFolder;
    if (start && start->Exists())
      chooser.SetDefaultDirectory(Tarvo::CDirectory(start->GetFilePath()));
    Tarvo::CDirectory folder;
    // Cancelling the chooser changes nothing, so the controls need no update either.
    if (!chooser.ChooseFolder(folder))
      return;
    // Kept so that a refused choice can be undone below.
    const BatchRenameNodeRef previous = fDestination;
    SetDestination(KelvraNode::GetNode(folder.Path(), CString()));
    if (fDestination && fDestination == fDocumentFolder) {
      // Moving files into the folder they are in is the same as renaming them there, so the
      // operation is switched to that and the destination cleared. A copy has no such equivalent:
      // the choice is refused and the previous destination comes back.
      if (fOperation == kBatchRenameMove) {
        SetDestination(BatchRenameNodeRef());
        fOperation = kBatchRenameInPlace;
      } else {
        SetDestination(previous);
        ShowAlert(this, Localised("$$$/Kelvra/BatchRename/CannotCopyToTheSameFolder=Cannot copy "
                                  "files to the same folder. Please select another one."),
                  CString());
      }
    }
  } catch (...) {
    // The destination stays as it was.
  }
  UpdateControls(true);
}

// Rows ---------------------------------------------------------------------------------------

BatchRenamePane* BatchRenameDialog::AddRowOfKind(BatchRenamePane* row, int32_t type) {
  // Ten rows are the limit: with nine a tenth is added, with ten null is returned. The test comes
  // before the tool is touched, since an element without a row could not be edited or removed by
  // the user.
  if (fRows.size() > 9)
    return nullptr;
  // The element goes in after the given row's element and the new row after that same row, so tool
  // and rows keep the same order.
  BatchRenameElement* element =
      fTool.InsertElementAfter(type, row ? row->GetElement() : nullptr, kBatchRenameNormal);
  return InsertRow(row, element);
}

// Adds a row for an element the tool already holds, directly after the given row or at the end if
// that row is null or unknown. Returns null when the group is missing or ten rows are there.
BatchRenamePane* BatchRenameDialog::InsertRow(BatchRenamePane* row, BatchRenameElement* element) {
  Tarvo::CView* enclosure = Find(kRowsID);
  if (!enclosure || (fRows.size() > 9 && element))
    return nullptr;
  auto at = std::find(fRows.begin(), fRows.end(), row);
  // With rows A, B, C and row B the index is 2, so the new one lands between B and C. For a row
  // that is not found it is 3, the end.
  const size_t index = at == fRows.end() ? fRows.size() : static_cast<size_t>(at - fRows.begin()) + 1;
  // Leaves a margin of 6 on both sides: an inner width of 412 gives a row from 6 to 406. The
  // height is provisional; LayOutRows replaces it with what the row asks for.
  const int32_t width = enclosure->View().Width() - 12;
  auto* made = new BatchRenamePane(*enclosure, CRectL(6, 4, 6 + width, 4 + BatchRenamePane::kLineHeight),
                                   this);
  fRows.insert(fRows.begin() + static_cast<long>(index), made);
  made->SetElement(element);
  made->Show();
  LayOutRows();
  UpdateControls(true);
  return made;
}

void BatchRenameDialog::RemoveRow(BatchRenamePane* row) {
  // The last remaining row cannot be removed, which keeps at least one element to build a name
  // from.
  if (fRows.size() < 2)
    return;
  auto at = std::find(fRows.begin(), fRows.end(), row);
  if (at == fRows.end())
    return;
  // The element is taken out while the row can still name it, and the row leaves the list before
  // it is deleted, because the two calls below walk through fRows.
  fTool.RemoveElement(row->GetElement());
  fRows.erase(at);
  delete row;
  LayOutRows();
  UpdateControls(true);
}

void BatchRenameDialog::LayOutRows() {
  Tarvo::CView* enclosure = Find(kRowsID);
  if (!enclosure)
    return;
  // Rows are stacked without gaps, with 4 above and 4 below. Two rows of 30 end at 34 and 64, so
  // the group should be 68 high; if it was 38, the change is 30, and the groups below and the
  // window's bottom move down by 30. Removing a row gives a negative change.
  int32_t y = 4;
  for (BatchRenamePane* row : fRows) {
    CRectL frame = row->EnclosureView();
    // The row states its own height, which may differ from row to row, so no position can be
    // computed from an index alone.
    frame.bottom = y + row->WantedHeight();
    frame.top = y;
    row->SetEnclosureView(frame);
    y = frame.bottom;
  }
  CRectL frame = enclosure->EnclosureView();
  const int32_t change = y + 4 - frame.Height();
  // With the total unchanged, as after a reordering, the rows have their new places and the window
  // needs no resizing.
  if (change == 0)
    return;
  frame.bottom += change;
  enclosure->SetEnclosureView(frame);
  MoveBy(Find(kOptionsID), change);
  MoveBy(Find(kPreviewGroupID), change);
  fWindowHeight += change;
  Size(GetBoundsSize().x, fWindowHeight);
}

namespace {

/// Follows the pointer over the rows' group while a row is dragged.
class RowDragTracker : public Tarvo::CTracker {
public:
  // Tracks in the coordinates of the rows' group; TrackRowDrag converts the click to match.
  RowDragTracker(Tarvo::CView& rows, BatchRenameDialog& dialog, BatchRenamePane* row)
      : Tarvo::CTracker(&rows, 0), fDialog(dialog), fRow(row) {}

  bool TrackChange(bool moved, bool) override {
    if (!moved)
      return true;
    const Tarvo::CPointL at = fCurrent.Where(), from = fStart.Where();
    // Until the pointer has gone 4 units in either direction the press is still a plain click: 3
    // across and 3 down does nothing, 4 across alone starts the drag. Once a row is being dragged,
    // the distance no longer counts.
    if (!fDialog.DraggedRow()) {
      // The framework's minimum drag.
      if (std::abs(at.x - from.x) < 4 && std::abs(at.y - from.y) < 4)
        return true;
      fDialog.BeginRowDrag(fRow);
      Tarvo::ClosedHandCursor().Set();
    }
    // Remembered because the end of tracking brings no position of its own: the last place decides
    // whether the drop counts.
    fOver = fDialog.DragRowTo(at);
    return true;
  }
  void TrackEnd(bool cancelled) override {
    // A press that never became a drag has nothing to end. A cancelled drag, or one released
    // outside the rows, is reported as not dropped, and EndRowDrag puts the row back.
    if (fDialog.DraggedRow())
      fDialog.EndRowDrag(!cancelled && fOver);
  }

private:
  BatchRenameDialog& fDialog;
  BatchRenamePane* fRow;
  bool fOver = false;
};

} // namespace

void BatchRenameDialog::TrackRowDrag(BatchRenamePane* row, const Tarvo::CMouseClick& click) {
  Tarvo::CView* rows = Find(kRowsID);
  // One drag at a time: a second one would overwrite the row and index that the first needs in
  // order to end.
  if (!rows || !row || fDraggedRow)
    return;
  Tarvo::CPointL where = click.Where();
  // The click is in the row's own coordinates. Going through global ones gives the point in the
  // group, where the rows' frames are, so that FindRowAt can compare the two directly.
  row->LocalToGlobal(where);
  rows->GlobalToLocal(where);
  Tarvo::CMouseClick local(click);
  local.SetWhere(where);
  RowDragTracker tracker(*rows, *this, row);
  tracker.Track(local);
}

void BatchRenameDialog::BeginRowDrag(BatchRenamePane* row) {
  auto at = std::find(fRows.begin(), fRows.end(), row);
  if (at == fRows.end())
    return;
  fDraggedRow = row;
  // The starting index lets EndRowDrag restore the order and tell a real change from a row dropped
  // where it began.
  fDraggedRowIndex = static_cast<size_t>(at - fRows.begin());
  // The hidden row stays in fRows and LayOutRows still reserves its place, so a gap shows where it
  // would land.
  row->Hide();
  if (Tarvo::CView* rows = Find(kRowsID))
    rows->RedrawView(false);
}

BatchRenamePane* BatchRenameDialog::FindRowAt(const Tarvo::CPointL& point) const {
  for (BatchRenamePane* row : fRows) {
    const CRectL frame = row->EnclosureView();
    // Left and top belong to the frame, right and bottom do not. With rows from 4 to 34 and 34 to
    // 64, a point at 34 falls in the second one alone.
    if (point.x < frame.left || point.x >= frame.right || point.y < frame.top ||
        point.y >= frame.bottom)
      continue;
    const int32_t y = point.y - frame.top;
    // A string substitution row accepts another row in its upper part only. If the line height
    // were 28, the bound would be 36: 12 below the top is still taken, as 3 * 12 is 36, and 13 is
    // not. The dragged row itself is exempt.
    if (row != fDraggedRow && row->GetKind() == kBatchRenameStringSubstitution &&
        3 * y > BatchRenamePane::kLineHeight + 8)
      return nullptr;
    return row;
  }
  return nullptr;
}

// Moves the row as the pointer passes over others, so the order on screen is the one a drop would
// keep. The result tells whether a release at this point counts as a drop; the tool's order is not
// changed yet.
bool BatchRenameDialog::DragRowTo(const Tarvo::CPointL& point) {
  if (!fDraggedRow)
    return false;
  BatchRenamePane* target = FindRowAt(point);
  if (target && target != fDraggedRow)
    MoveRow(fDraggedRow, target);
  if (target)
    return true;
  // Over a row that does not take the dragged one the drop still moves it.
  for (BatchRenamePane* row : fRows) {
    const CRectL frame = row->EnclosureView();
    if (point.x >= frame.left && point.x < frame.right && point.y >= frame.top &&
        point.y < frame.bottom)
      return true;
  }
  return false;
}

void BatchRenameDialog::MoveRow(BatchRenamePane* dragged, BatchRenamePane* target) {
  auto from = std::find(fRows.begin(), fRows.end(), dragged);
  auto to = std::find(fRows.begin(), fRows.end(), target);
  if (from == fRows.end() || to == fRows.end() || from == to)
    return;
  // Taken before the erase, so the row ends up in the place the target had. From A B C D, A onto C
  // has index 2 and gives B C A D; D onto B has index 1 and gives A D B C. Downward it lands after
  // the target, upward before it.
  const long index = to - fRows.begin();
  fRows.erase(from);
  fRows.insert(fRows.begin() + index, dragged);
  LayOutRows();
  if (Tarvo::CView* rows = Find(kRowsID))
    rows->RedrawView(false);
}

void BatchRenameDialog::EndRowDrag(bool dropped) {
  BatchRenamePane* row = fDraggedRow;
  if (!row)
    return;
  // Cleared first, so that the layout and drawing below already see the drag as over.
  fDraggedRow = nullptr;
  auto at = std::find(fRows.begin(), fRows.end(), row);
  const size_t index = at == fRows.end() ? fDraggedRowIndex : static_cast<size_t>(at - fRows.begin());
  // Moving the row back onto its first index undoes all the steps made during the drag, since
  // those shifted the other rows without changing their order among themselves.
  if (!dropped && index != fDraggedRowIndex && fDraggedRowIndex < fRows.size())
    MoveRow(row, fRows[fDraggedRowIndex]);
  row->Show();
  if (dropped && index != fDraggedRowIndex) {
    // Only now does the tool learn the new order, read off the rows from top to bottom. It has to
    // be set before SetPresetModified, which may update the controls and so compute a sample from
    // the tool.
    BatchRenameElementList elements;
    for (BatchRenamePane* each : fRows)
      if (each->GetElement())
        elements.push_back(each->GetElement());
    fTool.SetNormalElements(elements);
    SetPresetModified(true);
    SyncRowsWithTool();
  } else if (Tarvo::CView* rows = Find(kRowsID)) {
    rows->RedrawView(false);
  }
}

// These members point at elements the tool owns. Once a preset is loaded the old elements are
// replaced, so the pointers have to be dropped before UpdateControls could hand one of them to
// RemoveElement.
void BatchRenameDialog::ClearElementPointers() {
  fWindowsElement = fMacElement = fUnixElement = fPreserveElement = fNameElement = nullptr;
}

// Rebuilds the rows and check boxes from the tool's elements, after these were loaded, reordered
// or found empty. The tool is the source here: the option members are found anew from its list.
void BatchRenameDialog::SyncRowsWithTool() {
  const unsigned long station = fPresetPopup ? fPresetPopup->GetStation() : 0;
  const auto* record =
      station ? static_cast<BatchRenamePresetInfo*>(fPresetPopup->GetItemData(station)) : nullptr;
  // Texts in a built-in preset are run through ConvertZString so they show in the user's language.
  // Texts from other presets are used as they are.
  if (record && record->kind == kPresetBuiltIn)
    for (BatchRenameElement* element : fTool.GetElements(kBatchRenameNormal))
      if (element->GetType() == kBatchRenameText) {
        CString value = element->GetValue();
        element->SetValue(value.ConvertZString());
      }
  // With no normal elements a default is set up: the text Project_, the creation date as YYYYMMDD,
  // an underscore and a four-digit sequence number. The dialog therefore does not open without
  // rows.
  if (fTool.GetElementCount(kBatchRenameNormal) == 0) {
    fTool.AddElement(kBatchRenameText)
        ->SetValue(Localised("$$$/Kelvra/BatchRename/DefaultTemplatePrefix=Project_"));
    BatchRenameElement* date = fTool.AddElement(kBatchRenameDate);
    date->SetFormat(kOptionDateCreated);
    date->SetOption(kFormatYYYYMMDD);
    fTool.AddElement(kBatchRenameText)->SetValue(CString("_"));
    fTool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatFourDigits);
  }
  // The element that supplies the extension has no row of its own, so a preset lacking it is
  // completed here.
  if (!fTool.HasElementOfType(kBatchRenameAutoExtension, kBatchRenamePost))
    fTool.AddElement(kBatchRenameAutoExtension, kBatchRenamePost);
  const BatchRenameElementList elements = fTool.GetElements(kBatchRenameNormal);
  auto element = elements.begin();
  size_t bound = 0;
  // Existing rows are reused in order. With three rows and five elements three are rebound and two
  // inserted; with five rows and three elements the last two are deleted. InsertRow stops at ten.
  for (; bound < fRows.size() && element != elements.end(); ++bound, ++element)
    fRows[bound]->SetElement(*element);
  while (fRows.size() > bound) {
    delete fRows.back(); // its element belonged to settings already replaced
    fRows.pop_back();
  }
  for (; element != elements.end(); ++element)
    InsertRow(fRows.empty() ? nullptr : fRows.back(), *element);
  // All marks and members are cleared first, so an option the new settings lack does not stay on
  // from the previous ones.
  for (const char* check : {kWindowsCheckID, kMacCheckID, kUnixCheckID, kPreserveCheckID})
    SetMark(Find(check), false);
  fWindowsElement = fMacElement = fUnixElement = fPreserveElement = nullptr;
  for (BatchRenameElement* post : fTool.GetElements(kBatchRenamePost)) {
    if (post->GetType() == kBatchRenameCompatibility) {
      const int32_t option = post->GetOptionCode();
      // An option that is neither Windows nor Unix is taken as Macintosh, for the check box and
      // for the member alike.
      const char* check = option == kOptionWindows ? kWindowsCheckID
                          : option == kOptionUnix  ? kUnixCheckID
                                                   : kMacCheckID;
      (option == kOptionWindows ? fWindowsElement
       : option == kOptionUnix  ? fUnixElement
                                : fMacElement) = post;
      SetMark(Find(check), true);
    } else if (post->GetType() == kBatchRenamePreserveFilename &&
               post->GetOptionCode() == kOptionYes) {
      fPreserveElement = post;
      SetMark(Find(kPreserveCheckID), true);
    }
  }
  // Macintosh compatibility always applies: it is added if the settings lack it, and its box is
  // marked and disabled so it cannot be turned off.
  if (!fMacElement) {
    fMacElement = fTool.AddElement(kBatchRenameCompatibility, kBatchRenamePost);
    fMacElement->SetFormat(kOptionMacintosh);
  }
  SetMark(Find(kMacCheckID), true);
  Able(Find(kMacCheckID), false);
  LayOutRows();
  UpdateControls(true);
}

// Presets ------------------------------------------------------------------------------------

void BatchRenameDialog::FillPresetPopup() {
  if (!fPresetPopup)
    return;
  // The items carry raw pointers to the records, so they are removed before the records are freed.
  // A shown modified entry would go too without fModifiedShown being reset, which is why
  // SavePreset takes that entry down beforehand.
  fPresetPopup->RemoveAllItems(false, false);
  fRecords.clear();
  std::vector<BatchRenamePresetInfo> presets;
  ListBatchRenamePresets(presets);
  bool divided = false;
  for (const BatchRenamePresetInfo& preset : presets) {
    // One divider is placed ahead of the first user preset, and only if something stands above it.
    if (preset.kind == kPresetUser && !divided && fPresetPopup->ItemCount() > 0) {
      fPresetPopup->AppendDivider(false, false);
      divided = true;
    }
    // Each record is allocated on its own, so its address holds when the vector grows and the
    // pop-up's pointers remain good.
    fRecords.push_back(std::make_unique<BatchRenamePresetInfo>(preset));
    fPresetPopup->AppendTextItem(preset.displayName, fRecords.back().get(), true, false, false);
  }
  fPresetPopup->UpdateItems(false);
  // Nothing is selected afterwards; the caller picks the entry.
  fPresetPopup->SetStation(0, false);
}

// Puts the dialog back where it was left: it selects the last used preset, loads its file, or
// falls back on the last used settings if they had been modified or the preset cannot be found or
// read.
void BatchRenameDialog::RestorePreset() {
  bool modified = false;
  PPreferences* preferences = Preferences();
  CString display, id;
  int32_t kind = kPresetModified;
  if (preferences) {
    preferences->GetString(CString("BatchRenameLastUsedPresetDisplay"), display);
    preferences->GetString(CString("BatchRenameLastUsedPreset"), id);
    preferences->GetLong(CString("BatchRenameLastUsedPresetType"), kind);
    preferences->GetBool(CString("BatchRenamePresetModified"), modified);
  }
  fCurrentPreset = {display, id, kind};
  const unsigned long count = fPresetPopup ? fPresetPopup->ItemCount() : 0;
  // Without a remembered preset the first entry is taken, unless the list is empty or starts with
  // a divider. SetCurrentPreset also fills fCurrentPreset, which the file lookup below relies on.
  if (id.IsEmpty()) {
    auto* first = count ? static_cast<BatchRenamePresetInfo*>(fPresetPopup->GetItemData(1)) : nullptr;
    if (!first || fPresetPopup->IsItemDivider(1)) {
      modified = true;
    } else {
      fPresetPopup->SetStation(1, false);
      SetCurrentPreset(*first);
      modified = false;
    }
  } else {
    bool found = false;
    // Both file name and kind must match, so a user preset named like a built-in one is not
    // mistaken for it.
    for (unsigned long position = 1; position <= count && !found; ++position) {
      auto* record = static_cast<BatchRenamePresetInfo*>(fPresetPopup->GetItemData(position));
      if (record && !fPresetPopup->IsItemDivider(position) &&
          CollateCompareUTF16(record->fileName, id, true) == 0 && record->kind == kind) {
        fPresetPopup->SetStation(position, false);
        found = true;
      }
    }
    if (!found)
      modified = true;
  }
  // An unmodified preset is read from its own file. A failure here is treated like a modification,
  // which leads to the fallback below.
  if (!modified) {
    CString path;
    if (!GetBatchRenamePresetFile(path, fCurrentPreset.fileName, fCurrentPreset.kind) ||
        !fTool.LoadPresetFromFile(path))
      modified = true;
  }
  if (modified)
    fTool.LoadLastUsedPreset();
  // Comes after loading, because showing the modified entry updates the controls and computes a
  // sample from the tool's elements.
  SetPresetModified(modified);
}

void BatchRenameDialog::SetCurrentPreset(const BatchRenamePresetInfo& preset) {
  fCurrentPreset = preset;
  if (PPreferences* preferences = Preferences()) {
    preferences->SetString(CString("BatchRenameLastUsedPresetDisplay"), preset.displayName);
    preferences->SetString(CString("BatchRenameLastUsedPreset"), preset.fileName);
    preferences->SetLong(CString("BatchRenameLastUsedPresetType"), preset.kind);
  }
}

// Keeps one extra entry at the top of the pop-up while the settings differ from their preset. A
// call that repeats the present state changes only the stored preference and returns false; true
// from the removal tells SelectPreset that the remaining items have moved up by two.
bool BatchRenameDialog::SetPresetModified(bool modified) {
  if (PPreferences* preferences = Preferences())
    preferences->SetBool(CString("BatchRenamePresetModified"), modified);
  if (!fPresetPopup)
    return false;
  if (fModifiedShown && !modified) {
    fModifiedShown = false;
    if (fPresetPopup->ItemCount() >= 2) {
      auto* record = static_cast<BatchRenamePresetInfo*>(fPresetPopup->GetItemData(1));
      // The entry is item 1 and its divider item 2. Taking out 2 first leaves the number of the
      // other unchanged, and the record is freed after the item that pointed to it is gone.
      fPresetPopup->RemoveItem(2, false, false);
      fPresetPopup->RemoveItem(1, true, false);
      fRecords.erase(std::remove_if(fRecords.begin(), fRecords.end(),
                                    [&](const auto& r) { return r.get() == record; }),
                     fRecords.end());
      UpdateControls(true);
      return true;
    }
    return false;
  }
  if (!fModifiedShown && modified) {
    fModifiedShown = true;
    if (fPresetPopup->ItemCount() > 0) {
      CString text;
      // A preset called Portraits is shown as Portraits (Modified). Without a name to build on the
      // entry's text stays empty.
      if (fCurrentPreset.displayName.NotEmpty()) {
        text = Localised("$$$/Kelvra/BatchRename/ModifiedPreset=^1 (Modified)");
        text.ReplaceHatParam(1, fCurrentPreset.displayName);
      }
      fRecords.push_back(std::make_unique<BatchRenamePresetInfo>(
          BatchRenamePresetInfo{fCurrentPreset.displayName, fCurrentPreset.fileName, kPresetModified}));
      // The divider goes in first and the text on top of it, which gives the order entry, divider,
      // presets that the removal above counts on.
      fPresetPopup->PrependDivider(false, false);
      fPresetPopup->PrependTextItem(text, fRecords.back().get(), true, true, false);
      fPresetPopup->SetStation(1, false);
      UpdateControls(true);
    }
    return true;
  }
  return false;
}

// Loads the preset chosen in the pop-up. The settings in use are first saved as the last used
// ones, so an accidental choice can be taken back through the Last Used entry.
void BatchRenameDialog::SelectPreset() {
  if (!fPresetPopup)
    return;
  const unsigned long station = fPresetPopup->GetStation();
  if (station == 0 || fPresetPopup->IsItemDivider(station))
    return;
  auto* record = static_cast<BatchRenamePresetInfo*>(fPresetPopup->GetItemData(station));
  unsigned long position = station;
  // For the Last Used entry itself this is skipped: saving now would overwrite the very settings
  // about to be loaded.
  if (record && record->kind != kPresetLastUsed) {
    fTool.SaveLastUsedPreset();
    for (unsigned long i = 1; i <= fPresetPopup->ItemCount(); ++i) {
      if (fPresetPopup->IsItemDivider(i))
        continue;
      auto* entry = static_cast<BatchRenamePresetInfo*>(fPresetPopup->GetItemData(i));
      // An entry from an earlier choice is kept; its file has just been rewritten, so it needs no
      // second item.
      if (entry && entry->kind == kPresetLastUsed)
        break;
      if (entry && entry->kind == kPresetModified)
        continue;
      if (entry && entry->kind == kPresetUser) {
        // If a user preset comes first, a divider is put between it and the new entry. Both
        // insertions happen at i, so the entry ends up above the divider.
        fPresetPopup->InsertDivider(i, false, false);
        if (position >= i)
          ++position;
      }
      const CString name = Localised("$$$/Kelvra/BatchRename/LastUsedPresetName=Last Used");
      fRecords.push_back(std::make_unique<BatchRenamePresetInfo>(
          BatchRenamePresetInfo{name, CString("!!Last"), kPresetLastUsed}));
      fPresetPopup->InsertTextItem(name, i, fRecords.back().get(), true, true, false);
      // Items from i on have moved down by one, and the selection moves with them. With Modified,
      // divider, A, B and B chosen at 4, Last Used goes in at 3 and B is then at 5.
      if (position >= i)
        ++position;
      break;
    }
    fPresetPopup->SetStation(position, false);
  }
  CString path;
  const bool located = record && GetBatchRenamePresetFile(path, record->fileName, record->kind);
  if (located && fTool.LoadPresetFromFile(path)) {
    // Follows directly on the load, as the calls below may update the controls and must not find
    // pointers to the replaced elements.
    ClearElementPointers();
    SetCurrentPreset(*record);
    // Read before the modified entry is removed. In the example above B is noted at 5, two items
    // go, and the selection is set to 3, where B now is; a position of 2 or less becomes 1.
    const unsigned long noted = fPresetPopup->GetStation();
    if (SetPresetModified(false))
      fPresetPopup->SetStation(noted > 2 ? noted - 2 : 1, false);
    SyncRowsWithTool();
    return;
  }
  if (located)
    ShowAlert(this,
              Localised("$$$/Kelvra/BatchRename/PresetCouldNotBeLoaded=The Batch Rename preset could "
                        "not be loaded."),
              Localised("$$$/Kelvra/BatchRename/PresetMayBeCorrupt=The file may be corrupt or is not "
                        "in the correct format."));
  else
    ShowAlert(this,
              Localised("$$$/Kelvra/BatchRename/PresetCouldNotBeFound=The Batch Rename preset could "
                        "not be found."),
              CString());
  // The entry that failed leaves the pop-up, but no file is deleted. If that clears the selection,
  // the item now in its place is selected, or the last one, and loading is tried again with it.
  const unsigned long failed = fPresetPopup->GetStation();
  fPresetPopup->RemoveItem(failed, true, false);
  if (fPresetPopup->GetStation() == 0 && fPresetPopup->ItemCount() > 0)
    fPresetPopup->SetStation(std::min<unsigned long>(failed, fPresetPopup->ItemCount()), false);
  if (fPresetPopup->GetStation() != 0 && !fPresetPopup->IsItemDivider(fPresetPopup->GetStation()))
    SelectPreset();
  // Also reached when no other preset could be selected, so that the rows show what the tool
  // holds.
  SyncRowsWithTool();
}

void BatchRenameDialog::SavePreset() {
  CString name;
  const unsigned long station = fPresetPopup ? fPresetPopup->GetStation() : 0;
  if (station && !fPresetPopup->IsItemDivider(station))
    name = fPresetPopup->GetItemText(station);
  if (name.IsEmpty())
    name = Localised("$$$/Kelvra/BatchRename/DefaultPresetName=My Batch Rename Preset");
  // The name is passed by reference and keeps what the user typed, so after a rejected name the
  // prompt comes back with it. Cancelling the prompt leaves the loop without saving.
  while (PromptForBatchRenamePresetName(this, name)) {
    // Trimming comes before the tests, so a name made up of blanks alone can be caught as empty.
    name.TrimWhitespace(false, true);
    if (name.IsEmpty()) {
      ShowAlert(this, Localised("$$$/Kelvra/BatchRename/PresetNameCantBeEmpty=The Batch Rename "
                                "preset name cannot be empty."),
                CString());
      continue;
    }
    if (name.StartsWithASCII("._", true)) {
      ShowAlert(this, Localised("$$$/Kelvra/BatchRename/IllegalPresetName=The preset name cannot "
                                "start with \"._\"."),
                CString());
      continue;
    }
    if (HasIllegalPresetNameCharacters(name)) {
      ShowAlert(this, Localised("$$$/Kelvra/BatchRename/IllegalCharInPresetName=The preset name "
                                "contains illegal characters ( / \\ : * ? \" < > ^V )."),
                CString());
      continue;
    }
    CString presetName = name;
    // The ending is 8 characters long: Trip.setting has 12 and becomes Trip.
    if (presetName.EndsWith(CString(".setting"), true))
      presetName.TruncateToLength(presetName.Count() - 8);
    // That name belongs to the Last Used entry made in SelectPreset. The test follows the removal
    // of the ending, so the name is caught with the ending as well.
    if (presetName.CompareASCII("!!Last", false) == 0) {
      CString text = Localised("$$$/Kelvra/BatchRename/PresetNameReserved=The preset name ^1 is reserved.");
      text.ReplaceHatParam(1, presetName);
      ShowAlert(this, text, CString());
      continue;
    }
    CString path;
    if (!GetBatchRenamePresetFile(path, presetName, kPresetUser)) {
      ShowAlert(this, Localised("$$$/Kelvra/BatchRename/PresetCouldNotBeSaved=The Batch Rename "
                                "preset could not be saved."),
                Localised("$$$/Kelvra/BatchRename/PresetNotFoundOrWritable=The file is not "
                          "writable or cannot be found."));
      continue;
    }
    // An existing preset is replaced only after the user agrees; otherwise the prompt returns for
    // another name.
    if (Tarvo::PathIsValid(path)) {
      AlertRequest ask;
      ask.owner = this;
      ask.message = Localised("$$$/Kelvra/BatchRename/PresetAlreadyExists=^1 already exists.  Do "
                              "you want to replace it?");
      ask.message.ReplaceHatParam(1, presetName);
      ask.style = 2;
      if (!ShowDontShowAgainAlert(ask))
        continue;
    }
    fTool.ResetRun();
    fTool.ResetSequences();
    // Written whole to a temporary file and renamed over the old one.
    if (!fTool.SavePresetToFile(path)) {
      ShowAlert(this, Localised("$$$/Kelvra/BatchRename/PresetCouldNotBeSaved=The Batch Rename "
                                "preset could not be saved."),
                Localised("$$$/Kelvra/BatchRename/PresetNotFoundOrWritable=The file is not "
                          "writable or cannot be found."));
      continue;
    }
    // The steps build on each other: the modified entry is removed while its position is known,
    // the saved preset becomes the current one, the list is filled again with the new file in it,
    // and the entry is then looked up, as filling leaves nothing selected.
    SetPresetModified(false);
    SetCurrentPreset({presetName, presetName, kPresetUser});
    FillPresetPopup();
    for (unsigned long i = 1; fPresetPopup && i <= fPresetPopup->ItemCount(); ++i) {
      auto* record = static_cast<BatchRenamePresetInfo*>(fPresetPopup->GetItemData(i));
      if (record && record->kind == kPresetUser && record->fileName.Equals(presetName))
        fPresetPopup->SetStation(i, false);
    }
    UpdateControls(true);
    return;
  }
}

void BatchRenameDialog::DeletePreset() {
  const unsigned long station = fPresetPopup ? fPresetPopup->GetStation() : 0;
  if (station == 0 || fPresetPopup->IsItemDivider(station))
    return;
  const CString name = fPresetPopup->GetItemText(station);
  auto* record = static_cast<BatchRenamePresetInfo*>(fPresetPopup->GetItemData(station));
  const int32_t kind = record ? record->kind : kPresetUser;
  AlertRequest ask;
  ask.owner = this;
  ask.message = Localised("$$$/Kelvra/BatchRename/ConfirmPresetRemoval=Do you really want to delete ^1?");
  ask.message.ReplaceHatParam(1, name);
  ask.style = 2;
  // Nothing has been touched up to this point, so declining leaves both file and entry.
  if (!ShowDontShowAgainAlert(ask))
    return;
  CString path;
  if (GetBatchRenamePresetFile(path, record ? record->fileName : name, kind)) {
    // If the file cannot be deleted the entry stays, since the preset still exists. If it cannot
    // be found, the user is told and the entry goes all the same.
    if (!DeleteBatchRenamePresetFile(path)) {
      ShowAlert(this, Localised("$$$/Kelvra/BatchRename/PresetCouldNotBeDeleted=The Batch Rename "
                                "preset could not be deleted."),
                CString());
      return;
    }
  } else {
    ShowAlert(this, Localised("$$$/Kelvra/BatchRename/PresetCouldNotBeFound=The Batch Rename "
                              "preset could not be found."),
              CString());
  }
  fPresetPopup->RemoveItem(station, true, false);
  const unsigned long count = fPresetPopup->ItemCount();
  // A divider left at the end has nothing below it to set apart. From A, divider, U, deleting U at
  // 3 leaves the divider at 2, which goes too, and the selection becomes the smaller of 3 and 1,
  // that is A.
  if (count > 0 && fPresetPopup->IsItemDivider(count))
    fPresetPopup->RemoveItem(count, true, false);
  unsigned long next = std::min<unsigned long>(station, fPresetPopup->ItemCount());
  // A divider cannot be a selection, so the item after it is taken if there is one.
  if (next > 0 && fPresetPopup->IsItemDivider(next) && next < fPresetPopup->ItemCount())
    ++next;
  fPresetPopup->SetStation(next, false);
  // Loads the newly selected preset; with an empty pop-up it returns at once.
  SelectPreset();
  SyncRowsWithTool();
}

// OK, Preview, Cancel ------------------------------------------------------------------------

bool BatchRenameDialog::ValidateRows() {
  for (BatchRenamePane* row : fRows) {
    CString message;
    int32_t control = 0;
    // ValidateValue returns true when something is wrong and then fills in the message and the
    // control at fault. The first such row ends the check, with the focus put where the user has
    // to correct it.
    if (row->GetElement() && row->GetElement()->ValidateValue(message, control)) {
      ShowAlert(this, message.ConvertZString(), CString());
      row->FocusControl(control);
      return false;
    }
  }
  return true;
}

void BatchRenameDialog::SavePreferences() {
  if (PPreferences* preferences = Preferences()) {
    // Without a destination the stored one is kept, so renaming in place does not forget the
    // folder used for earlier moves or copies.
    if (fDestination)
      preferences->SetString(CString("BatchRenameDestination"), fDestination->GetFileUrl());
    preferences->SetLong(CString("BatchRenameOperation"), fOperation);
  }
}

void BatchRenameDialog::OnOK() {
  if (!ValidateRows())
    return;
  SavePreferences();
  // The names may arrive later through the callback. Until then the buttons are off, so a second
  // press cannot start another run.
  Able(Find(kOKID), false);
  Able(Find(kPreviewID), false);
  fTool.ResetSequences();
  if (!fFiles.empty()) {
    // A copy is trimmed, because fFiles has to stay complete: the callbacks are later removed from
    // its nodes. The callback receives the trimmed list along with the names, so the two belong
    // together.
    BatchRenameNodeList files = fFiles;
    BatchRenameTool::RemoveCompanionNodes(files);
    fTool.ComputeNames(files, [this](const BatchRenameNodeList& named, const BatchRenameNames& names) {
      RunRename(named, names);
    });
  }
}

void BatchRenameDialog::OnPreview() {
  if (!ValidateRows())
    return;
  // Drops a sample that may still be waiting for data before the tool is asked for the full list
  // of names.
  fTool.ResetRun();
  fTool.ResetSequences();
  if (!fFiles.empty()) {
    BatchRenameNodeList files = fFiles;
    BatchRenameTool::RemoveCompanionNodes(files);
    fTool.ComputeNames(files, [this](const BatchRenameNodeList& named, const BatchRenameNames& names) {
      ShowPreview(named, names);
    });
  }
}

void BatchRenameDialog::OnCancel() {
  fTool.ResetRun();
  fTool.ResetSequences();
  // The hidden name element exists only to support the current rows, so it is removed before
  // saving and does not end up in the last used settings.
  if (fNameElement) {
    fTool.RemoveElement(fNameElement);
    fNameElement = nullptr;
  }
  // Cancelling gives up the renaming, not the settings: rows, destination and operation are there
  // again the next time.
  fTool.SaveLastUsedPreset();
  SavePreferences();
  fClosing = true; // its rows go with the window's views
  Close();
}

// Checked again when the names are ready, since the folder may have vanished or become protected
// after the buttons were enabled. Here only a definite 1 refuses the folder, whereas
// UpdateControls requires a 0. A refused folder is cleared after the alert.
bool BatchRenameDialog::DestinationUsable() {
  if (fOperation == kBatchRenameInPlace)
    return true;
  if (fDestination && fDestination->Exists() &&
      NodeIsWriteProtected(fDestination, CoreArgHandle()) != 1)
    return true;
  ShowAlert(this, Localised("$$$/Kelvra/BatchRename/DestFolderBad=The files could not be renamed "
                            "because the destination folder cannot be used."),
            CString());
  SetDestination(BatchRenameNodeRef());
  return false;
}

void BatchRenameDialog::ShowPreview(const BatchRenameNodeList& files,
                                    const BatchRenameNames& names) {
  if (!DestinationUsable()) {
    // The destination has just been cleared, so the text and the buttons have to show that a
    // folder must be chosen.
    UpdateControls(true);
    return;
  }
  // Kept in a member, so the preview remains available after the presenter returns.
  fLastPreview = MakeBatchRenamePreview(files, names, fOperation,
                                        fDestination ? fDestination->GetFilePath() : CString());
  (fPreviewPresenter != nullptr ? fPreviewPresenter : &PresentBatchRenamePreview)(this, fLastPreview);
  // Computing the full list replaced the waiting sample; this starts a new one and sets the
  // buttons again.
  UpdateControls(true);
}

namespace {

/// What the end of a run frees: the window of a document that may have
/// closed meanwhile, and what the operator wrote into until then.
struct RunRelease {
  BrowserDocument* document;
  // The rename operator writes into this map through a raw pointer. The finish callback holds this
  // record, so the map lives on after the dialog is gone.
  std::shared_ptr<KelvraCore::RenameResultMap> results;
  /// The window held back its cells' rebuild for a rename in place.
  bool refresh = false;
  /// The files whose pending metadata did not land, asked of the operator
  /// at its end (empty when the run had no operator of ours).
  std::function<std::vector<CString>()> metadataFailures;
};

/// Asks the operator, not kept alive by the question, for its failures.
template <typename Op>
std::function<std::vector<CString>()> FailuresOf(const boost::shared_ptr<Op>& op) {
  // The operator holds the finish callback, the callback holds the record and the record holds
  // this function. A strong pointer here would close that circle and none of them would be freed.
  boost::weak_ptr<Op> weak(op);
  return [weak] {
    if (boost::shared_ptr<Op> live = weak.lock())
      return live->GetMetadataFailures();
    return std::vector<CString>();
  };
}

/// The operator's completion, on its own thread: the window is freed on
/// the main thread, where its document is known to be open or gone.
void OnRenameFinished(int32_t, int32_t, const KelvraCore::NoticeRef&,
                   const KelvraCore::UserDataRef& data) {
  auto* release = static_cast<RunRelease*>(data.get());
  if (!release)
    return;
  BrowserDocument* document = release->document;
  const bool refresh = release->refresh;
  // Asked for here, while the operator is still finishing; by the time the main thread runs the
  // operator may be gone. What crosses over is a copy of the list and two plain values.
  const std::vector<CString> failures =
      release->metadataFailures ? release->metadataFailures() : std::vector<CString>();
  KelvraCore::RunOnMainThread([document, refresh, failures] {
    // The document pointer is not used until LiveDocument has confirmed it is still open; if it
    // was closed meanwhile, there is no window to free.
    if (BrowserDocument* live = LiveDocument(document))
      if (BrowserWindow* window = live->GetWindow()) {
        // Only a rename in place held the cells back, so only then are they rebuilt, before the
        // window is given up for other operations.
        if (refresh)
          window->RefreshAfterRename();
        window->EndOperation();
        ShowRenameMetadataFailures(window, failures);
      }
  });
}

} // namespace

// Starts the actual work once the names are known, then closes the dialog while the operator
// carries on. Whatever path is taken after the window is claimed, OnRenameFinished has to be
// reached, either from the operator or by invoking the callback here, or the window would stay
// claimed.
void BatchRenameDialog::RunRename(const BatchRenameNodeList& files, const BatchRenameNames& names) {
  if (!DestinationUsable())
    return;
  if (!fBrowserWindow || !fBrowserWindow->GetNodeAdapter()) {
    SetDestination(BatchRenameNodeRef());
    return;
  }
  // From here on notices about the files no longer matter, and the nodes must not keep a handle to
  // a dialog about to close.
  for (const BatchRenameNodeRef& file : fFiles)
    if (file)
      file->RemoveInfosetCallback(fNodeCallback->Handle());
  fClosing = true;
  bool claimed = false;
  fBrowserWindow->BeginFolderRename(claimed);
  // The window did not grant the operation, so the dialog closes with no file changed and nothing
  // to release.
  if (!claimed) {
    Close();
    return;
  }
  auto data = boost::make_shared<RunRelease>();
  data->document = fDocument;
  data->results = std::make_shared<KelvraCore::RenameResultMap>();
  const KelvraCore::CallbackRef release = KelvraCore::MakeCallback(&OnRenameFinished, data);
  const std::vector<CString> newNames(names.begin(), names.end());
  // Copied out of the tool, because the operator may still need the data when the dialog and its
  // tool are gone.
  const KelvraCore::RenamePendingMetadata pending(fTool.GetPendingMetadata().begin(),
                                                  fTool.GetPendingMetadata().end());
  if (fOperation == kBatchRenameInPlace) {
    const CString title =
        Localised("$$$/Kelvra/BatchRenameProgressDialog/RenamingFiles=Renaming files");
    ModelRenameServices* modelRenames = fBrowserWindow->GetServices().ModelRenames();
    if (modelRenames != nullptr && !files.empty() && files.front()) {
      const BatchRenameNodeRef parent = files.front()->GetParent();
      // The folder's model decides; a file without a parent is asked for its own.
      const KelvraCore::ExtensionModelRef model = (parent ? parent : files.front())->GetModel();
      bool served = false;
      const KelvraCore::OperatorRef op =
          model ? modelRenames->MakeModelRename(model, files, title, newNames, served) : KelvraCore::OperatorRef();
      // If the service did not take the rename on, control falls through to the ordinary operator
      // below.
      if (served) {
        // Pending metadata and the finish callback can be handed only to a RenameOperator. Any
        // other kind cannot report its end here.
        auto* own = dynamic_cast<KelvraCore::RenameOperator*>(op.get());
        if (own) {
          own->SetPendingMetadata(pending);
          data->metadataFailures = FailuresOf(boost::dynamic_pointer_cast<KelvraCore::RenameOperator>(op));
          own->SetFinishCallback(release);
        }
        // Covers three cases in which no completion will come: no operator, one that did not
        // start, and one of another kind. The window is then released by hand. The test for null
        // stands first so that StartOperator is not given a null operator.
        if (!op || !StartOperator(fBrowserWindow->GetServices().Operators(), op, fBrowserWindow) ||
            !own)
          release->Invoke(2, 0, KelvraCore::NoticeRef());
        AfterRun();
        Close();
        return;
      }
    }
    auto rename = KelvraCore::MakeRenameOperator(files, KelvraCore::CallbackRef(), 1000, false,
                                                     title, newNames, data->results.get());
    rename->SetType(KelvraCore::kOperatorTypeProgress);
    rename->SetPendingMetadata(pending);
    data->metadataFailures = FailuresOf(rename);
    rename->SetFinishCallback(release);
    // The folder's cells are rebuilt once, after the rename.
    fBrowserWindow->SetRenameInProgress(true);
    data->refresh = true;
    if (!StartOperator(fBrowserWindow->GetServices().Operators(), rename, fBrowserWindow))
      release->Invoke(2, 0, KelvraCore::NoticeRef());
  } else {
    const bool move = fOperation == kBatchRenameMove;
    const CString title = Localised(
        move ? "$$$/Kelvra/BatchRenameProgressDialog/MovingAndRenamingFiles=Moving and renaming files"
             : "$$$/Kelvra/BatchRenameProgressDialog/CopyingAndRenamingFiles=Copying and renaming "
               "files");
    // LiveDocument stands between the stored pointer and the dialog, as the document may have been
    // closed while the names were computed.
    PCopyProgressDialog* progress = MakeCopyProgressDialog(title, LiveDocument(fDocument));
    progress->SetAutoResolveAll(true);
    // DestinationUsable has made sure above that fDestination is set for these two operations.
    const KelvraCore::OperatorRef op =
        move ? fDestination->MoveFrom(files, progress->GetCallback(), 1000, false, title, newNames)
             : fDestination->CopyFrom(files, progress->GetCallback(), 1000, false, title, newNames);
    if (op) {
      if (auto* moveCopy = dynamic_cast<KelvraCore::MoveCopyOperator*>(op.get())) {
        moveCopy->SetPendingMetadata(pending);
        data->metadataFailures = FailuresOf(boost::dynamic_pointer_cast<KelvraCore::MoveCopyOperator>(op));
        moveCopy->SetCompletionCallback(release);
      }
      op->Start();
      progress->SetOperator(op);
      // An operator of another kind was given no completion callback, so the window is released as
      // soon as it has been started.
      if (!dynamic_cast<KelvraCore::MoveCopyOperator*>(op.get()))
        release->Invoke(2, 0, KelvraCore::NoticeRef());
    } else {
      // Without an operator nothing would ever end the progress dialog, so its deletion is posted
      // and the window released.
      PostDialogDeletion(progress);
      release->Invoke(2, 0, KelvraCore::NoticeRef());
    }
  }
  // Must come before Close, as it still reads the selected preset from the pop-up.
  AfterRun();
  Close();
}

// Stores the settings after a run. As in OnCancel, the hidden name element is taken out first so
// that it is not saved as part of them.
void BatchRenameDialog::AfterRun() {
  if (fNameElement) {
    fTool.RemoveElement(fNameElement);
    fNameElement = nullptr;
  }
  fTool.SaveLastUsedPreset();
  const unsigned long station = fPresetPopup ? fPresetPopup->GetStation() : 0;
  auto* record =
      station ? static_cast<BatchRenamePresetInfo*>(fPresetPopup->GetItemData(station)) : nullptr;
  // The rest concerns settings with a sequence number; for others the last used settings saved
  // above are enough.
  if (!record || !fTool.HasSequenceElement())
    return;
  if (record->kind == kPresetBuiltIn) {
    // The flag is lowered because SetPresetModified updates the controls, which UpdateControls
    // refuses while closing. With the modified preference stored, RestorePreset next time loads
    // the last used settings instead of the built-in file.
    fClosing = false;
    SetPresetModified(true);
    fClosing = true;
  } else if (record->kind == kPresetUser) {
    // A user preset can be written to, so the settings go back into its own file and it does not
    // count as modified.
    CString path;
    if (GetBatchRenamePresetFile(path, record->displayName, kPresetUser))
      fTool.SavePresetToFile(path);
  }
}

/// The alert that names the renamed files whose metadata could not be
/// written; the renames themselves stand.
void ShowRenameMetadataFailures(BrowserWindow* window, const std::vector<CString>& names) {
  // Called after each run, so an empty list is the normal case and brings up no alert.
  if (names.empty())
    return;
  CString list;
  for (const CString& name : names) {
    // The separator goes in front of every name but the first: two files a.jpg and b.jpg give
    // a.jpg, b.jpg.
    if (!list.IsEmpty())
      list.Append(CString(", "));
    list.Append(name);
  }
  CString message = Localised("$$$/Kelvra/BatchRename/MetadataNotWritten=The files were renamed, "
                               "but the metadata of ^1 could not be written.");
  message.ReplaceHatParam(1, list);
  ShowAlert(window, message, CString());
}

void InstallBatchRenameDialog() { BatchRenameDialog::GetBuilder(); }

// Connects the dialog to the rest of the application: the browser window opens it by its resource
// name, and the presets get their name prompt, without either needing to know this class.
void InstallBatchRename() {
  RegisterWindowDialog("PBatchRenameDialog.yvo", [](BrowserWindow& window) {
    RunBatchRenameDialog(&window);
    return true;
  });
  // A preset's name is asked for in the text input dialog.
  SetBatchRenameNamePrompt([](Tarvo::CWindow* owner, const CString& title, CString& name) {
    return RunInputDialog(owner, title, name);
  });
}

RenameSettingsServices& GetRenameSettingsServices() {
  // A static object, so the reference handed out stays valid for as long as the program runs
  // normally.
  static struct LastSettings final : RenameSettingsServices {
    void RemoveLastRenameSettings() override { DeleteLastUsedBatchRenamePreset(false); }
  } settings;
  return settings;
}

void RunBatchRenameDialog(Tarvo::CExecutable* owner) {
  // The builder has to exist before the window is made from its resource, as it is what ties the
  // resource to this class.
  InstallBatchRenameDialog();
  // The pointer owns the window and destroys it when this function ends, after Run has returned.
  // If the resource yields a window of another class, the cast gives null and the window is
  // destroyed without being run.
  std::unique_ptr<Tarvo::CWindow> made(Tarvo::MakeWindowFromResourceName("PBatchRenameDialog.yvo", owner));
  if (auto* dialog = dynamic_cast<BatchRenameDialog*>(made.get()))
    dialog->Run();
}

} // namespace KelvraUI
