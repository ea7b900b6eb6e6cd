//===- application/dialogs/OperationDialogs.cpp ---------------------------===//
#include "application/dialogs/OperationDialogs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/WindowDialogs.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/RatingTasks.h"
#include "application/dialogs/BuildCacheOptionsDialog.h"
#include "application/dialogs/DebugPane.h"
#include "application/dialogs/FileTaskProgress.h"
#include "application/dialogs/InputDialog.h"
#include "application/dialogs/OpenerAssociations.h"
#include "application/dialogs/OperatorRunners.h"
#include "application/dialogs/PColorSettingsDialog.h"
#include "application/dialogs/PPreferencesDialog.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/dialogs/ProgressDialog.h"
#include "application/dialogs/RefineTaskDropDown.h"
#include "application/dialogs/RenameFolderTask.h"
#include "application/dialogs/ResetDialog.h"
#include "application/dialogs/RotateTask.h"
#include "application/dialogs/ShowDetailsDialog.h"
#include "application/dialogs/SlideShowOptionsDialog.h"
#include "application/dialogs/WorkspaceDialogs.h"
#include "application/preview/CinemaBrowser.h"
#include "application/preview/CinemaPreviewTab.h"
#include "application/shell/ApplicationRequests.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/DialogServices.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/PreviewItemActions.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/cache/KelvraNode.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/controls/CProgressDialog.h"

namespace KelvraUI {

namespace {

// Keeps progress windows and build-cache windows in two owning lists and destroys them on request.
// A window enters through an Add function and later has its address posted to the application
// object; DeleteFinishedDialog then looks that address up, takes the entry out and destroys it.
// Document pointers held across an operation are treated alike: LiveDocument checks them against
// the application's children, and the window, adapter and preview lookups build on it. The
// remaining classes are single objects through which the shell calls back into these functions,
// and InstallDialogs registers the dialogs with the shell.
constexpr signed char kDeletionPriority = -50;

struct Lists {
  std::vector<std::unique_ptr<Tarvo::CProgressDialog>> operations;
  std::vector<std::unique_ptr<Tarvo::CWindow>> buildCache;
};

// Never destroyed: a window left at exit must not be torn down after the
// framework it belongs to (the application deletes them while it exits).
Lists& Dialogs() {
  // A function-local static pointer: the lists are made on the first call, and no destructor is
  // registered for them, so their contents go only through the delete functions below.
  static Lists* lists = new Lists;
  return *lists;
}

// Matches by address and never looks into item, so a pointer to a window already gone just yields
// null. The address is compared as void*, so callers must pass the pointer as the list's own
// element type; a differently based pointer to the same object could compare unequal.
template <typename T>
std::unique_ptr<T> Take(std::vector<std::unique_ptr<T>>& list, const void* item) {
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const std::unique_ptr<T>& p) { return p.get() == item; });
  if (it == list.end())
    return nullptr;
  // Ownership moves out before the erase, which would otherwise destroy the window while the list
  // is being changed. From [A, B, C] with item B the list becomes [A, C] and B lives on in the
  // result.
  std::unique_ptr<T> taken = std::move(*it);
  list.erase(it);
  return taken;
}

void PostToApplication(const DeleteDialogMessage& message) {
  // Without an application object nothing is posted, and the window stays on its list until
  // DeleteAllOperationDialogs.
  if (PApplication* app = PApplication::Get())
    Tarvo::CMessageEvent::Post(message, app, Tarvo::CMessageEvent::kRouteTarget, kDeletionPriority);
}

// The base destructor is virtual, so deleting a BackgroundOperator through CThread runs its own
// destructor, which calls Terminate first.
void DeleteThread(Tarvo::CThread* thread) { delete thread; }

} // namespace

// Null is ignored, which keeps null entries out of the list. A dialog must be added only once: two
// entries would own, and delete, the same object.
void AddOperationDialog(Tarvo::CProgressDialog* dialog) {
  if (dialog != nullptr)
    Dialogs().operations.emplace_back(dialog);
}

void AddBuildCacheDialog(Tarvo::CWindow* window) {
  if (window != nullptr)
    Dialogs().buildCache.emplace_back(window);
}

size_t CountOperationDialogs() { return Dialogs().operations.size(); }
size_t CountBuildCacheDialogs() { return Dialogs().buildCache.size(); }

// The pointer is borrowed and the index holds only until the next removal: once entry 0 is
// deleted, the former entry 1 answers to index 0.
Tarvo::CWindow* BuildCacheDialogAt(size_t index) {
  return index < Dialogs().buildCache.size() ? Dialogs().buildCache[index].get() : nullptr;
}

// Compares addresses without touching the dialog, so callers can ask about a pointer they kept
// before they call anything on it. Null gives false.
bool IsOperationDialog(const Tarvo::CProgressDialog* dialog) {
  const auto& list = Dialogs().operations;
  return std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.get() == dialog; });
}

void PostDialogDeletion(Tarvo::CProgressDialog* dialog) { PostToApplication(DeleteDialogMessage(dialog)); }

void PostWindowDeletion(Tarvo::CWindow* window) {
  PostToApplication(DeleteDialogMessage(nullptr, window));
}

// A progress dialog takes precedence: when both pointers are given, window is ignored. A second
// request for the same window finds no entry and does nothing.
void DeleteFinishedDialog(Tarvo::CProgressDialog* dialog, Tarvo::CWindow* window) {
  if (dialog != nullptr) {
    // The dialog is already off the list when End runs, so IsOperationDialog answers false for it
    // during End and during its destructor.
    if (std::unique_ptr<Tarvo::CProgressDialog> finished = Take(Dialogs().operations, dialog))
      finished->End();
    return;
  }
  if (window != nullptr)
    Take(Dialogs().buildCache, window);
}

void DeleteAllOperationDialogs() {
  // A destructor may post or look at the lists: take them out first.
  std::vector<std::unique_ptr<Tarvo::CProgressDialog>> operations;
  // After the swaps both shared lists are empty, and the windows die with the locals at the
  // closing brace, in reverse order of declaration: build-cache windows first, then progress
  // dialogs. End is not called on this path, unlike in DeleteFinishedDialog.
  operations.swap(Dialogs().operations);
  std::vector<std::unique_ptr<Tarvo::CWindow>> buildCache;
  buildCache.swap(Dialogs().buildCache);
}

int32_t GetDialogDisplayMode() {
  const PApplication* app = PApplication::Get();
  return app != nullptr ? app->GetDisplayDialogs() : 0;
}

Tarvo::CExecutable* GetApplicationOwner() { return PApplication::Get(); }

BrowserDocument* CurrentBrowserDocument() {
  return AsBrowserDocument(Documents().Browser().CurrentDocument());
}

BrowserDocument* LiveDocument(BrowserDocument* document) {
  PApplication* app = PApplication::Get();
  if (document == nullptr || app == nullptr)
    return nullptr;
  // The document counts as open while it is among the application's children. Only the address is
  // compared, so a caller may pass a pointer it kept from before an operation and must go on with
  // the result, not with its own copy.
  for (unsigned long i = 0; i < app->ChildCount(); ++i)
    if (app->ChildAt(i) == document)
      return document;
  return nullptr;
}

// Null at any stage ends the chain: no live document, no window, or no preview browser in that
// window.
CinemaBrowser* PreviewBrowserOf(BrowserDocument* document) {
  BrowserDocument* live = LiveDocument(document);
  BrowserWindow* window = live != nullptr ? live->GetWindow() : nullptr;
  return window != nullptr ? GetPreviewCinemaBrowser(*window) : nullptr;
}

bool ReloadPreviewOf(BrowserDocument* document, const Tarvo::CString& path) {
  CinemaBrowser* browser = PreviewBrowserOf(document);
  if (browser == nullptr || path.IsEmpty())
    return false;
  // The node is looked up only once there is a browser to reload and a path to look for. The
  // result is true only if the node exists and ReloadCell accepts it.
  const KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(path, Tarvo::CString());
  return node && browser->ReloadCell(node);
}

BrowserWindow* LiveWindowOf(BrowserDocument* document) {
  BrowserDocument* live = LiveDocument(document);
  return live != nullptr ? live->GetWindow() : nullptr;
}

BrowserNodeAdapter* LiveAdapterOf(BrowserDocument* document) {
  BrowserWindow* window = LiveWindowOf(document);
  return window != nullptr ? window->GetNodeAdapter() : nullptr;
}

void RestoreFocusAfterOperation(BrowserDocument* document) {
  // The document may have been closed while the operation ran; then there is no adapter and the
  // focus is left as it is.
  if (BrowserNodeAdapter* adapter = LiveAdapterOf(document))
    adapter->RestoreFocusAfterOperation();
}

bool PostTaskFailure(BrowserDocument* document) {
  BrowserWindow* window = LiveWindowOf(document);
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  // The adapter supplies the pane that the message names as its sender, so an open window without
  // an adapter also gives false and nothing is posted.
  if (adapter == nullptr)
    return false;
  Tarvo::CMessenger* pane = adapter->GetBrowserPane();
  Tarvo::CMessageEvent::Post(BrowserMessage(pane, BrowserIDs::TaskFailure(), KelvraCore::KelvraNodeRef()),
                             window, Tarvo::CMessageEvent::kRouteTarget, kDeletionPriority);
  return true;
}

namespace {

/// The preview browser's actions: the content pane's undoable tasks and the
/// rotate task, each on the one item, on the application's undo stack,
/// with the services of the application object that owns the dialogs; the
/// browser window the user worked in last opens the items, as its own Open
/// and Open in Raw Converter do.
class PreviewItems final : public PreviewItemActions {
public:
  // Like the rating and label actions below, this wraps the node in a one-element list because the
  // tasks work on lists.
  void Rotate(const Node& node, int32_t degrees) override {
    Do(new RotateTask(Owner().Operators(), KelvraCore::NodeList{node}, degrees, false));
  }
  void Label(const Node& node, int32_t label) override {
    Do(new SetLabelTask(Owner(), KelvraCore::NodeList{node}, label, false));
  }
  void Rate(const Node& node, int32_t rating) override {
    // 255 is the reject, -1 to the tasks.
    Do(new SetRatingTask(Owner(), KelvraCore::NodeList{node},
                         static_cast<int16_t>(rating == 255 ? -1 : rating), false));
  }
  void AdjustRating(const Node& node, int32_t step) override {
    Do(new AdjustRatingTask(Owner(), KelvraCore::NodeList{node}, static_cast<int16_t>(step),
                            false));
  }
  void ToggleRating(const Node& node) override {
    Do(new ToggleRatingTask(Owner(), KelvraCore::NodeList{node}, false));
  }
  // Needs a last active browser window; without one the request is dropped silently, as in Open.
  void OpenInRawConverter(const KelvraCore::NodeList& nodes) override {
    if (BrowserWindow* window = BrowserWindow::GetLastActive())
      window->OpenInRawConverter(nodes);
  }
  void Open(const KelvraCore::NodeList& nodes) override {
    if (BrowserWindow* window = BrowserWindow::GetLastActive())
      window->OpenNodes(window, nodes, false, true, KelvraCore::KelvraNodeRef(), true);
  }

private:
  // The one way from these actions to the undo stack. Nothing here deletes the task after handing
  // it over.
  static void Do(Tarvo::CTask* task) { GetUndoStack().Do(task); }
  /// The services of the application object from its construction to its
  /// destruction; every part unset without one.
  static const ApplicationServices& Owner() {
    const PApplication* app = PApplication::Hosting();
    return app != nullptr ? app->Services() : UnsetServices();
  }
};

} // namespace

PreviewItemActions& GetPreviewItemActions() {
  // The object holds no data: the services and the last active window are looked up anew at each
  // action, so it can outlast any application object or window.
  static PreviewItems actions;
  return actions;
}

namespace {

/// The application deletes what the dialogs keep through this host.
class OperationWindows final : public OperationWindowHost {
public:
  void DeleteDialog(Tarvo::CProgressDialog* dialog, Tarvo::CWindow* window) override {
    DeleteFinishedDialog(dialog, window);
  }
  void DeleteBackgroundThread(Tarvo::CThread* thread) override { DeleteThread(thread); }
  void DeleteAllDialogs() override { DeleteAllOperationDialogs(); }
};

} // namespace

namespace {

// The start and stop calls belong together: CoreStopped removes and releases the callback that
// CoreStarted registered. A stop with no callback made does nothing.
class FileAssociations final : public DialogServices {
public:
  void LoadFileAssociations() override { ApplyOpenerAssociations(1); }
  void CoreStarted() override { AddCoreWaitCallback(); }
  void CoreStopped() override { RemoveCoreWaitCallback(); }
};

} // namespace

DialogServices& GetDialogServices() {
  static FileAssociations services;
  return services;
}

OperationWindowHost& GetOperationWindowHost() {
  static OperationWindows host;
  return host;
}

void InstallDialogs() {
  InstallBuildCacheOptionsDialog();
  InputDialog::GetBuilder();
  InstallShowDetailsDialog();
  InstallSlideShowOptionsDialog();
  InstallWorkspaceDialogs();
  InstallResetDialog();
  InstallPreferencesDialog();
  InstallColorSettingsDialog();
  InstallDebugPane();
  WorkflowTaskFrame::GetBuilder();
  RefineTaskDropDown::GetBuilder();
  // The instance is fetched when the saver runs, not when it is installed.
  SetShellSaver(ShellSave::kPendingEdits,
                [] { PendingMetadataEdits::GetInstance().CommitBeforeExit(); });
  // Handlers are keyed by the dialog's resource name and get the browser window as its owner. They
  // return true whatever the user chose in the dialog, so the result says nothing about OK or
  // Cancel.
  RegisterWindowDialog("BuildCacheOptionsDialog.yvo", [](BrowserWindow& window) {
    RunBuildCacheOptionsDialog(&window);
    return true;
  });
  RegisterWindowDialog("PPreferencesDialog.yvo", [](BrowserWindow& window) {
    RunPreferencesDialog(&window);
    return true;
  });
  // The two workspace dialogs are run straight from their resource, so the registered name and the
  // name passed to the run call must stay the same.
  RegisterWindowDialog("SaveWorkspaceDialog.yvo", [](BrowserWindow& window) {
    Tarvo::RunWindowFromResourceName("SaveWorkspaceDialog.yvo", &window);
    return true;
  });
  RegisterWindowDialog("DeleteWorkspaceDialog.yvo", [](BrowserWindow& window) {
    Tarvo::RunWindowFromResourceName("DeleteWorkspaceDialog.yvo", &window);
    return true;
  });
}

} // namespace KelvraUI
