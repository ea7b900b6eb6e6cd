//===- application/find/FindServices.cpp - What the program asks of Find --===//
#include "application/find/FindServices.h"

#include <memory>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/WindowDialogs.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/find/CollectionPane.h"
#include "application/find/CollectionTasks.h"
#include "application/find/FixCollectionDialog.h"
#include "application/find/PSearchDialog.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/PKeywordsPane.h"
#include "application/preview/CinemaReview.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "core/cache/KelvraNode.h"
#include "core/search/Collections.h"
#include "core/search/SmartCollection.h"
#include "core/services/Operator.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTask.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

namespace {

/// The query string of the last search run, empty when none.
CString LastSearch() {
  // Missing preferences count as no last search, so the find functions below need no check of
  // their own.
  PPreferences* prefs = GetPreferences();
  return prefs != nullptr ? prefs->GetLastSearchSpec() : CString();
}

} // namespace

void OpenKeywordSearch(BrowserWindow& window, const CString& keyword) {
  // The stored last search is the base, and the condition in braces is handed over with it. The
  // dialog opens on the combined search, and nothing is searched here.
  RunSearchDialogWith(&window,
                      SearchFromLastSearch(LastSearch(), {CString("keyword"),
                                                          KelvraCore::SearchCondition::kContains,
                                                          keyword, CString()}));
}

void OpenMetadataSearch(BrowserWindow& window) {
  RunSearchDialogWith(
      &window,
      SearchFromLastSearch(LastSearch(), {CString("xmp"), KelvraCore::SearchCondition::kContains,
                                          CString(), CString()}));
}

// Runs the task first and decides afterwards whether it belongs on the undo stack. The result
// tells whether the collection was made, not whether any nodes went into it.
bool MakeCollectionForDocument(BrowserDocument* document, const CinemaNodeList& nodes,
                               const CString& name, bool confirmName) {
  // The document may be null or have no window, and the task then gets a null window.
  auto task = std::make_unique<CollectionNewArbitraryTask>(
      document != nullptr ? document->GetWindow() : nullptr,
      KelvraCore::NodeList(nodes.begin(), nodes.end()), name, confirmName);
  task->Redo();
  // A cancelled or failed task is still owned by the unique_ptr and is deleted on this return, so
  // it leaves no undo step.
  if (!task->IsDone())
    return false;
  // The task had no window in which to show the collection, so the document is pointed at it here.
  if (document != nullptr && document->GetWindow() == nullptr)
    document->SetPath(KelvraCore::NodeList{task->GetCollection()}, false);
  // release() hands the task to the undo stack. A collection made without adding nodes has nothing
  // to undo, so its task is deleted here and the result is still true.
  if (task->AddedNodes())
    GetUndoStack().Do(task.release());
  return true;
}

void SaveWindowSearchAsSmartCollection(BrowserWindow& window) {
  GetUndoStack().Do(new CollectionNewSmartTask(&window, true));
}

void InstallFind() {
  // The returned builder is not used; the call is made for its effect.
  PSearchDialog::GetBuilder();
  InstallCollectionPanel();
  RegisterWindowDialog("PSearchDialog.yvo",
                       [](BrowserWindow& window) { return RunSearchDialog(&window); });
  RegisterWindowDialog("FixCollectionDialog.yvo",
                       [](BrowserWindow& window) { return RunFixCollectionDialog(&window); });
}

} // namespace KelvraUI
