//===- application/content/FileTasks.cpp - Undoable file operations -------===//

#include "application/content/FileTasks.h"

#include <string>

#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/PaneLoading.h"
#include "application/content/PreviewNotices.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/ShellAlerts.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "framework/support/CException.h"
#include "framework/runtime/WaitAWhile.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using KelvraCore::OperatorRef;
using Tarvo::CString;

namespace {

// The codes a rename or a new folder reports by their own texts.
constexpr int32_t kTaskNameTaken = -48;
// Besides coming from the system, this code is thrown by RenameTask::DoRedo itself when
// IsAllowedName refuses the new name.
constexpr int32_t kTaskReservedName = -1402;
// RenameTask also throws this code before touching the disk, when the node answers that its name
// cannot be set.
constexpr int32_t kTaskAccessDenied = -5000;

// RenameTask compares the answer for this capability with 0, so only a definite no stops a rename;
// an answer that is not known yet lets it go ahead.
constexpr int32_t kTaskCanSetName = 0x10000;
// Locked by the user, never writable, no write permission.
constexpr int32_t kWriteProtectionDescriptors[] = {0x200, 0x40000, 0x80000};

CString FileTaskText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

// Null both for a missing adapter and for an adapter without a pane, so callers need a single
// test.
BrowserPane* TaskPane(BrowserNodeAdapter* adapter) {
  return adapter != nullptr ? adapter->GetBrowserPane() : nullptr;
}

// On the adapter's window, through the file task services of its pane's
// host when it has them, else the shell's alert.
void ShowTaskAlert(BrowserNodeAdapter* adapter, const CString& message) {
  BrowserPane* pane = TaskPane(adapter);
  Tarvo::CWindow* window = pane != nullptr ? pane->GetWindow() : nullptr;
  if (FileTaskServices* tasks =
          pane != nullptr ? pane->GetHost().GetServices().FileTasks() : nullptr)
    tasks->ShowTaskAlert(window, message);
  else
    ShowAlert(window, message, CString());
}

void PostTaskFailure(BrowserNodeAdapter* adapter) {
  if (BrowserPane* pane = TaskPane(adapter))
    pane->GetHost().PostWindowMessage("kBrowser_TaskFailure", KelvraNodeRef());
}

/// The answer of the three write-protection descriptors: 2 when any is not
/// known yet, else 1 when any is set.
int WriteProtection(const KelvraNodeRef& node) {
  // A 2 outranks a 1 wherever it appears, which is why the loop has no early exit on 1: the
  // answers 1, 2, 0 give 2, while 0, 1, 1 give 1.
  int answer = 0;
  for (int32_t bit : kWriteProtectionDescriptors) {
    const int one = node->TestDescriptor(bit, KelvraCore::CallbackRef());
    if (one == 2)
      answer = 2;
    else if (one == 1 && answer == 0)
      answer = 1;
  }
  return answer;
}

// Splits at the last dot and drops it: "a.tar.gz" gives "a.tar" and "gz". A name without a dot, or
// whose only dot comes first as in ".profile", is all base with an empty extension.
void SplitTaskName(const CString& name, std::string& base, std::string& extension) {
  const std::string text = name.UTF8String();
  const size_t dot = text.find_last_of('.');
  if (dot == std::string::npos || dot == 0) {
    base = text;
    extension.clear();
  } else {
    base = text.substr(0, dot);
    extension = text.substr(dot + 1);
  }
}

/// Without a progress dialog the operation runs to its end while the loop
/// runs; its failures and conflicts are the operator's own to report.
void RunToItsEnd(const OperatorRef& op, bool backwards) {
  // op refers to the calling task's own member, so the task must stay alive until this wait is
  // over.
  if (!op)
    return;
  // Going backwards means Restart on the same operator. When it answers false there is nothing to
  // wait for, and the loop is not entered.
  if (backwards) {
    if (!op->Restart())
      return;
  } else {
    op->Start();
  }
  // Polls until the operator is completed or invalid. Going forward, a status of "not started"
  // after Start ends the wait as well, since otherwise an operator that never began would keep the
  // loop running for ever.
  for (;;) {
    const int32_t status = op->GetProcessingStatus();
    // A restarted operator is "not started" until its worker takes it up.
    if (status == KelvraCore::kProcessingCompleted || status == KelvraCore::kProcessingInvalid ||
        (status == KelvraCore::kProcessingNotStarted && !backwards))
      break;
    KelvraCommon::WaitAWhile(10, nullptr);
  }
}

// Offers the run to the program's file task services first. When there are none, or they answer
// false, the operator runs here instead; that path uses only op and backwards, so window, kind,
// autoResolve and folderToShow have no effect on it.
void RunFileTask(const ApplicationServices& services, const OperatorRef& op, BrowserWindow* window,
                 int32_t kind, bool backwards, bool autoResolve = false,
                 const KelvraCore::KelvraNodeRef& folderToShow = KelvraCore::KelvraNodeRef()) {
  if (!op)
    return;
  if (FileTaskServices* runner = services.FileTasks()) {
    FileTaskRun run;
    run.op = op;
    run.window = window;
    run.kind = kind;
    run.backwards = backwards;
    run.autoResolve = autoResolve;
    run.folderToShow = folderToShow;
    if (runner->RunFileTask(run))
      return;
  }
  RunToItsEnd(op, backwards);
}

void SetTaskMessage(const OperatorRef& op, const char* key) {
  if (op)
    op->SetProgressMessage(FileTaskText(key));
}

} // namespace

// The task classes tested here derive directly from CTask, so the order of the tests does not
// matter. Other tasks give null, including the collection tasks, which do hold an operator. A null
// task gives null too, because dynamic_cast of a null pointer yields null.
const OperatorRef* GetFileTaskOperator(const Tarvo::CTask* task) {
  if (const auto* t = dynamic_cast<const DuplicateTask*>(task))
    return &t->GetOperator();
  if (const auto* t = dynamic_cast<const MoveTask*>(task))
    return &t->GetOperator();
  if (const auto* t = dynamic_cast<const CopyTask*>(task))
    return &t->GetOperator();
  if (const auto* t = dynamic_cast<const DeleteTask*>(task))
    return &t->GetOperator();
  return nullptr;
}

// Operator tasks ---------------------------------------------------------------------------

DuplicateTask::DuplicateTask(const ApplicationServices& services, BrowserWindow* window,
                             const OperatorRef& op)
    : Tarvo::CTask(false), fServices(services), fWindow(window), fOperator(op) {
  SetTaskMessage(fOperator, "$$$/Kelvra/CopyProgressDialog/DuplicateText=Duplicating files...");
}
// The name is handed out in its "$$$/key=text" form, without the ConvertZString step that
// FileTaskText applies to messages. The other tasks do the same.
bool DuplicateTask::TaskString(CString& name) const {
  name = "$$$/Kelvra/DuplicateTask/Duplicate=Duplicate";
  return true;
}
void DuplicateTask::DoRedo() {
  RunFileTask(fServices, fOperator, fWindow, FileTaskRun::kDuplicate, false);
}
// Undo runs the same operator object backwards, so the task has to keep it for as long as it can
// be undone or redone.
void DuplicateTask::DoUndo() {
  RunFileTask(fServices, fOperator, fWindow, FileTaskRun::kDuplicate, true);
}

MoveTask::MoveTask(const ApplicationServices& services, BrowserWindow* window,
                   const OperatorRef& op, bool clearClipboard)
    : Tarvo::CTask(false), fServices(services), fWindow(window), fOperator(op),
      fClearClipboard(clearClipboard) {
  SetTaskMessage(fOperator, "$$$/Kelvra/CopyProgressDialog/MoveText=Moving files...");
  // The items leave their place: the Preview panels let go of them first.
  if (fOperator)
    SendNodesToPreviewPanels(fServices.PreviewPanels(), fOperator->GetNodes());
}
bool MoveTask::TaskString(CString& name) const {
  name = "$$$/Kelvra/MoveTask/Move=Move";
  return true;
}
void MoveTask::DoRedo() {
  // Only the forward run passes fFolderToShow; an undo leaves it empty.
  RunFileTask(fServices, fOperator, fWindow, FileTaskRun::kMove, false, false, fFolderToShow);
  // Runs after the operator has been dealt with, whatever its outcome, and again on each redo. The
  // items have left their old place, so a clipboard still naming them there would be out of date.
  if (fClearClipboard)
    if (PApplication* app = fServices.Application())
      app->SetClipboard(KelvraCore::NodeList(), 0);
}
void MoveTask::DoUndo() { RunFileTask(fServices, fOperator, fWindow, FileTaskRun::kMove, true); }

CopyTask::CopyTask(const ApplicationServices& services, BrowserWindow* window,
                   const OperatorRef& op, bool autoResolve)
    : Tarvo::CTask(false), fServices(services), fWindow(window), fOperator(op),
      fAutoResolve(autoResolve) {
  SetTaskMessage(fOperator, "$$$/Kelvra/CopyProgressDialog/CopyText=Copying files...");
}
bool CopyTask::TaskString(CString& name) const {
  name = "$$$/Kelvra/CopyTask/Copy=Copy";
  return true;
}
void CopyTask::DoRedo() {
  // fAutoResolve applies to the forward run only; the undo takes the default, false.
  RunFileTask(fServices, fOperator, fWindow, FileTaskRun::kCopy, false, fAutoResolve);
}
void CopyTask::DoUndo() { RunFileTask(fServices, fOperator, fWindow, FileTaskRun::kCopy, true); }

DeleteTask::DeleteTask(const ApplicationServices& services, BrowserWindow* window,
                       const OperatorRef& op)
    : Tarvo::CTask(false), fServices(services), fWindow(window), fOperator(op) {}
bool DeleteTask::TaskString(CString& name) const {
  name = "$$$/Kelvra/DeleteTask/Delete=Delete";
  return true;
}
void DeleteTask::DoRedo() {
  // Set before each run rather than in the constructor, because the same operator shows "Deleting"
  // one way and "Restoring" the other.
  SetTaskMessage(fOperator, "$$$/Kelvra/CopyProgressDialog/DeleteText=Deleting files...");
  RunFileTask(fServices, fOperator, fWindow, FileTaskRun::kDelete, false, false, fFolderToShow);
}
void DeleteTask::DoUndo() {
  SetTaskMessage(fOperator, "$$$/Kelvra/CopyProgressDialog/RestoreText=Restoring files...");
  RunFileTask(fServices, fOperator, fWindow, FileTaskRun::kDelete, true);
}

CollectionOperatorTask::CollectionOperatorTask(const OperatorRef& op)
    : Tarvo::CTask(false), fOperator(op) {}
// Unlike the file tasks, this neither goes through the file task services nor waits in
// RunToItsEnd: it only starts the operator, and its progress is not followed here.
void CollectionOperatorTask::DoRedo() {
  if (fOperator)
    fOperator->Start();
}
void CollectionOperatorTask::DoUndo() {
  if (fOperator)
    fOperator->Restart();
}

bool CollectionAddTask::TaskString(CString& name) const {
  name = "$$$/Kelvra/CollectionAddTask/AddToCollection=Add To Collection";
  return true;
}

bool CollectionRemoveTask::TaskString(CString& name) const {
  name = "$$$/Kelvra/CollectionRemoveTask/RemoveFromCollection=Remove From Collection";
  return true;
}

// Rename -----------------------------------------------------------------------------------

RenameTask::RenameTask(BrowserNodeAdapter* adapter, const KelvraNodeRef& node,
                       const CString& newName)
    : Tarvo::CTask(false), fNode(node), fNewName(newName), fAdapter(adapter) {
  // The name and URI are copied now because fNode is dropped after the first run. A later redo
  // finds the item again by fOldUri, and an undo gives back fOldName.
  if (fNode) {
    fOldName = fNode->GetPhysicalFileName();
    fOldUri = fNode->GetURI();
  }
}

bool RenameTask::TaskString(CString& name) const {
  name = "$$$/Kelvra/RenameTask/Rename=Rename";
  return true;
}

bool RenameTask::IsAllowedName(const CString& name) {
  const std::string text = name.UTF8String();
  if (text.empty() || text == "." || text == "..")
    return false;
  // The explicit length 3 puts the null character into the set; built from the literal alone, the
  // string would end before it. So "a:b" and "a/b" are refused while ".hidden" passes.
  return text.find_first_of(std::string(":/\0", 3)) == std::string::npos;
}

// Renames the item, then gives each sidecar the item's new base name while keeping its own
// extension: "a.jpg" to "b.jpg" takes "a.xmp" to "b.xmp". With record true the sidecars are looked
// up and their extensions noted for undo; with record false those notes decide which files to
// rename back. A CSystemError passes through to DoRedo or DoUndo, which report it.
KelvraNodeRef RenameTask::RenameWithSidecars(const KelvraNodeRef& node, const CString& name,
                                             bool record) {
  BrowserPane* pane = TaskPane(fAdapter);
  NotifyPreviewPanelsOfNode(
      (pane != nullptr ? pane->GetHost().GetServices() : UnsetServices()).PreviewPanels(), node);
  // The sidecars are found before the item's name changes.
  std::vector<CString> sidecarUris;
  if (!node->IsContainer()) {
    if (record) {
      if (KelvraCore::SidecarMapRef map = KelvraNode::GetSidecars(KelvraCore::NodeList{node}))
        for (const auto& [master, uris] : *map)
          sidecarUris.insert(sidecarUris.end(), uris.begin(), uris.end());
    } else {
      // Back from the new name: each recorded extension beside the item.
      const std::string uri = fNewUri.UTF8String();
      const size_t slash = uri.find_last_of('/');
      const std::string folder = slash == std::string::npos ? std::string() : uri.substr(0, slash + 1);
      std::string base, extension;
      SplitTaskName(CString::FromUTF8(uri.substr(folder.size())), base, extension);
      for (const CString& ext : fSidecarExtensions)
        sidecarUris.push_back(CString::FromUTF8(folder + base + "." + ext.UTF8String()));
    }
  }
  // The item goes first: when it gives no renamed node, the sidecars keep their names and stay
  // beside it.
  const KelvraNodeRef renamed = node->Rename(name, KelvraCore::CallbackRef());
  if (!renamed)
    return renamed;
  if (fAdapter != nullptr) {
    if (pane != nullptr)
      pane->Loading().QueueRefresh(renamed);
    fAdapter->ReplaceNode(node, renamed, true);
  }
  if (renamed->IsContainer())
    return renamed;
  std::string newBase, newExtension;
  SplitTaskName(name, newBase, newExtension);
  for (const CString& uri : sidecarUris) {
    const KelvraNodeRef sidecar = KelvraNode::GetNode(uri, CString());
    // A sidecar may have gone since it was listed or recorded; it is skipped and the others are
    // still handled.
    if (!sidecar || !sidecar->Exists())
      continue;
    std::string base, extension;
    SplitTaskName(sidecar->GetPhysicalFileName(), base, extension);
    const CString target = CString::FromUTF8(newBase + "." + extension);
    // An unknown protection answer (2) also leads to an attempt to unlock. The flag is true only
    // when Unlock was called and succeeded, so a sidecar that was not protected does not come out
    // locked.
    const bool unlocked = WriteProtection(sidecar) != 0 && sidecar->Unlock();
    const KelvraNodeRef renamedSidecar = sidecar->Rename(target, KelvraCore::CallbackRef());
    if (!renamedSidecar)
      continue;
    if (pane != nullptr)
      pane->Loading().QueueRefresh(renamedSidecar);
    if (unlocked)
      renamedSidecar->Lock();
    // Only a sidecar that was really renamed is noted, so an undo does not reach for files this
    // task left alone.
    if (record)
      fSidecarExtensions.push_back(CString::FromUTF8(extension));
    if (fAdapter != nullptr)
      fAdapter->ReplaceNode(sidecar, renamedSidecar, false);
  }
  return renamed;
}

// The name passed in is the one that could not be given: fNewName from DoRedo, fOldName from
// DoUndo. Codes without a text of their own show the system's text.
void RenameTask::Fail(int32_t code, const CString& systemText, const CString& name,
                      bool container) {
  CString message;
  switch (code) {
  case kTaskNameTaken:
    message = container ? "$$$/Kelvra/AlertText/RenameTask/CouldNotRenameFolder=This folder cannot "
                          "be renamed to ^U^0^U because the name is already taken. Please choose "
                          "a different name."
                        : "$$$/Kelvra/AlertText/RenameTask/CouldNotRenameFile=This file cannot be "
                          "renamed to ^U^0^U because the name is already taken. Please choose a "
                          "different name.";
    break;
  case kTaskReservedName:
    message = container ? "$$$/Kelvra/AlertText/RenameTask/IllegalFolderName=This folder cannot be "
                          "renamed to ^U^0^U because the name contains characters reserved by the "
                          "system. Please choose a different name."
                        : "$$$/Kelvra/AlertText/RenameTask/IllegalFileName=This file cannot be "
                          "renamed to ^U^0^U because the name contains characters reserved by the "
                          "system. Please choose a different name.";
    break;
  case kTaskAccessDenied:
    message = container ? "$$$/Kelvra/AlertText/RenameTask/FolderAccessDenied=This folder cannot be "
                          "renamed to ^U^0^U because you do not have sufficient permissions or it "
                          "is in use."
                        : "$$$/Kelvra/AlertText/RenameTask/FileAccessDenied=This file cannot be "
                          "renamed to ^U^0^U because you do not have sufficient permissions or it "
                          "is in use.";
    break;
  default: message = systemText; break;
  }
  // The text is converted before the name is put in place of ^0, so the user's file name is not
  // itself treated as part of a "$$$/" string.
  message.ConvertZString();
  message.ReplaceHatParam(0, name);
  ShowTaskAlert(fAdapter, message);
  if (fAdapter != nullptr)
    fAdapter->SetRenameSucceeded(false);
  PostTaskFailure(fAdapter);
}

void RenameTask::DoRedo() {
  // Only a window that shows a pane renames.
  BrowserPane* pane = TaskPane(fAdapter);
  if (pane == nullptr) {
    fNode.reset();
    return;
  }
  // The first run uses the node given to the constructor. A redo finds fNode empty and looks the
  // item up by fOldUri, which an undo has brought up to date.
  KelvraNodeRef node = fNode;
  if (!node)
    node = KelvraNode::GetNode(fOldUri, CString());
  if (!node) {
    fNode.reset();
    return;
  }
  // Read before the rename because the catch block needs it to choose between the folder and file
  // wording.
  const bool container = node->IsContainer();
  try {
    if (node->TestCapability(kTaskCanSetName, KelvraCore::CallbackRef()) == 0)
      throw Tarvo::CSystemError(kTaskAccessDenied);
    if (!IsAllowedName(fNewName))
      throw Tarvo::CSystemError(kTaskReservedName);
    BrowserPaneHost& host = pane->GetHost();
    // The old URI has to be noted before the rename, as afterwards it would no longer match the
    // entry. It stays empty unless the folder is both the host's last recent folder and first in
    // the application's list.
    CString recentUri;
    if (host.IsLastRecentFolder(node))
      if (PApplication* app = host.GetServices().Application()) {
        const std::vector<RecentFolderEntry>& recent = app->GetRecentFolders();
        if (!recent.empty() && recent.front().uri == node->GetURI())
          recentUri = recent.front().uri;
      }
    // Cleared for each run, since a redo records the extensions afresh and would otherwise add
    // them a second time.
    fSidecarExtensions.clear();
    const KelvraNodeRef renamed = RenameWithSidecars(node, fNewName, true);
    if (renamed) {
      fNewUri = renamed->GetURI();
      if (!recentUri.IsEmpty())
        if (PApplication* app = host.GetServices().Application()) {
          // Works on a copy: entries with the old URI are removed, the shortened list is set, and
          // only then is the renamed folder added, so the old and new names do not stand side by
          // side.
          std::vector<RecentFolderEntry> recent = app->GetRecentFolders();
          std::erase_if(recent, [&](const RecentFolderEntry& e) { return e.uri == recentUri; });
          app->SetRecentFolders(std::move(recent));
          app->AddRecentFolder(*renamed);
          host.SetLastRecentFolder(renamed);
        }
      fAdapter->RevealNode(renamed, true, false);
    }
    fAdapter->SetRenameSucceeded(true);
    host.MarkFoldersListForRefresh();
  } catch (const Tarvo::CSystemError& error) {
    CString text;
    error.GetError(text);
    Fail(error.Code(), text, fNewName, container);
  }
  // The node stands for the item under its old name; dropping it makes a redo look the item up
  // again.
  fNode.reset();
}

// The task is marked as not done only when DoUndo raised no failure, so after a reported error it
// still counts as done and can be undone again. An item that has vanished raises no failure, and
// the task then becomes not done.
void RenameTask::Undo() {
  if (!IsDone())
    return;
  fUndoFailed = false;
  DoUndo();
  if (!fUndoFailed)
    SetDone(false);
}

void RenameTask::DoUndo() {
  const KelvraNodeRef node = fNewUri.IsEmpty() ? KelvraNodeRef() : KelvraNode::GetNode(fNewUri, CString());
  if (!node || !node->Exists())
    return;
  const bool container = node->IsContainer();
  try {
    if (node->TestCapability(kTaskCanSetName, KelvraCore::CallbackRef()) == 0)
      throw Tarvo::CSystemError(kTaskAccessDenied);
    const KelvraNodeRef renamed = RenameWithSidecars(node, fOldName, false);
    // The URI is taken from the node that came back, so a redo looks for the item where the undo
    // really put it.
    if (renamed && fAdapter != nullptr) {
      fOldUri = renamed->GetURI();
      fAdapter->RevealNode(renamed, true, false);
    }
    if (fAdapter != nullptr)
      fAdapter->SetRenameSucceeded(true);
  } catch (const Tarvo::CSystemError& error) {
    CString text;
    error.GetError(text);
    Fail(error.Code(), text, fOldName, container);
    fUndoFailed = true;
  }
}

// New folder -------------------------------------------------------------------------------

NewFolderTask::NewFolderTask(BrowserNodeAdapter* adapter, const KelvraNodeRef& parent)
    : Tarvo::CTask(false), fParent(parent), fAdapter(adapter) {}

bool NewFolderTask::TaskString(CString& name) const {
  name = "$$$/Kelvra/NewFolderTask/NewFolder=New Folder";
  return true;
}

void NewFolderTask::Undo() {
  if (!IsDone())
    return;
  // DoUndo clears fUndoFailed itself, so it is not reset here as it is in RenameTask::Undo. When
  // the deletion fails the task stays done.
  DoUndo();
  if (!fUndoFailed)
    SetDone(false);
}

void NewFolderTask::DoRedo() {
  if (fAdapter == nullptr)
    return;
  // An open inline editor is closed first, before the pane is navigated and the new folder
  // revealed.
  fAdapter->CloseEditField();
  BrowserPane* pane = TaskPane(fAdapter);
  if (pane == nullptr)
    return;
  if (!fParent || !fParent->Exists())
    return;
  BrowserPaneHost& host = pane->GetHost();
  // The pane is moved to the parent before the folder is made, so that RevealNode below has the
  // right folder showing.
  host.NavigateTo(fParent);
  // Stays 0 when CreateNewContainer returns null without throwing; the general text is then shown.
  int32_t code = 0;
  try {
    fNewFolder = fParent->CreateNewContainer(
        FileTaskText("$$$/Kelvra/Filename/NewFolderName/Mac=untitled folder"));
  } catch (const Tarvo::CSystemError& error) {
    // On a redo fNewFolder may still hold the folder of the earlier run. Without this reset a
    // failed creation would pass the test below and be treated as a success.
    fNewFolder.reset();
    code = error.Code();
  }
  if (fNewFolder) {
    fAdapter->RevealNode(fNewFolder, true, false);
    pane->Loading().QueueRefresh(fNewFolder);
    if (PApplication* app = host.GetServices().Application())
      app->AddRecentFolder(*fNewFolder);
    host.SetLastRecentFolder(fNewFolder);
    return;
  }
  ShowTaskAlert(
      fAdapter,
      FileTaskText(code == kTaskAccessDenied
                       ? "$$$/Kelvra/AlertText/NewFolderTask/CreateFolderAccessDenied=The "
                         "folder could not be created because you do not have sufficient "
                         "permissions."
                       : "$$$/Kelvra/AlertText/NewFolderTask/CouldNotCreateFolder=The folder "
                         "could not be created."));
  PostTaskFailure(fAdapter);
}

void NewFolderTask::DoUndo() {
  fUndoFailed = false;
  if (fAdapter == nullptr || !fNewFolder)
    return;
  // The node is kept after a deletion, and the next redo overwrites it. With no adapter or no
  // folder the early return leaves the flag false, so Undo counts the task as undone.
  fUndoFailed = !fAdapter->DeleteNodes(KelvraCore::NodeList{fNewFolder}, true, false);
}

} // namespace KelvraUI
