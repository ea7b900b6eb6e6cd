//===- application/find/CollectionTasks.cpp - Undoable collection changes -===//
#include "application/find/CollectionTasks.h"

#include <sys/stat.h>
#include <unistd.h>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/FileTasks.h"
#include "application/dialogs/InputDialog.h"
#include "application/find/CollectionPane.h"
#include "core/cache/KelvraNode.h"
#include "core/search/Collections.h"
#include "core/search/SmartCollection.h"
#include "core/services/Operator.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

namespace {

// Highest number tried after a taken name; once this one is taken too, no path is given.
constexpr int32_t kMaxCollectionNumber = 1000;

// Uses lstat, so a symbolic link counts as taken even when its target is gone.
bool CollectionPathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool AskCollectionName(BrowserWindow* window, CString& name, bool smart) {
  CString title(smart ? "$$$/Kelvra/SaveCollectionDialog/Title=Save Smart Collection"
                      : "$$$/Kelvra/Collections/NewCollectionName=New Collection");
  return RunInputDialog(window, title.ConvertZString(), name);
}

// Holds the prompt in a function-local static, set up on first use, so it can be replaced at any
// time without depending on static initialization order. The slot may hold null, which the tasks
// take as "do not ask".
CollectionNamePrompt& CollectionNamePromptSlot() {
  static CollectionNamePrompt prompt = &AskCollectionName;
  return prompt;
}

CString DefaultSmartCollectionName() {
  CString name("$$$/Kelvra/Collections/NewSmartCollectionName=New Smart Collection");
  return name.ConvertZString();
}

/// The collections list learns of a file made or removed behind it.
void RefreshCollectionsRoot() {
  if (KelvraNodeRef root = KelvraNode::GetNode(CString(KelvraCore::kCollectionRootUri), CString()))
    root->VerifyExternalChanges();
}

/// The search a window shows and the node it searches; false when it
/// shows none.
bool WindowSearchOf(BrowserWindow* window, KelvraNodeRef& target,
                  KelvraCore::SearchSpecification& search) {
  // Without a window or a watched node there is no search to save, and the smart collection task
  // then ends undone.
  if (window == nullptr || !window->GetWatchedNode())
    return false;
  CString targetText;
  if (!window->GetWatchedNode()->GetSearchDetails(search, targetText))
    return false;
  if (targetText.NotEmpty())
    target = KelvraNode::GetNode(targetText, CString());
  // With no target text, or one that gives no node, the target becomes the first scope that
  // contains a colon and resolves to a node. The target may still be null on a true return.
  if (!target)
    for (const CString& scope : search.scopeSpecifiers)
      if (scope.UTF8String().find(':') != std::string::npos)
        if ((target = KelvraNode::GetNode(scope, CString())))
          break;
  return true;
}

} // namespace

// Returns the prompt replaced, so a caller can put it back afterwards.
CollectionNamePrompt SetCollectionNamePrompt(CollectionNamePrompt prompt) {
  const CollectionNamePrompt old = CollectionNamePromptSlot();
  CollectionNamePromptSlot() = prompt;
  return old;
}

// Gives a path not yet in use, or an empty string for an empty folder, a name that is not
// acceptable or when all numbers are taken. With "Trip" and ".collection" it tries
// "Trip.collection", then "Trip 1.collection", up to "Trip 1000.collection".
CString NewCollectionFilePath(const CString& folder, const CString& name, const char* extension) {
  if (folder.IsEmpty() || !KelvraCore::IsAcceptableCollectionName(name))
    return CString();
  const std::string base = folder.UTF8String() + "/" + name.UTF8String();
  std::string path = base + extension;
  for (int32_t n = 1; CollectionPathExists(path); ++n) {
    if (n > kMaxCollectionNumber)
      return CString();
    path = base + " " + std::to_string(n) + extension;
  }
  return CString::FromUTF8(path);
}

CString WriteNewSmartCollection(const CString& name, const KelvraNodeRef& target,
                                const KelvraCore::SearchSpecification& search) {
  const CString path = NewCollectionFilePath(KelvraCore::GetCollectionsFolder(),
                                             name.IsEmpty() ? DefaultSmartCollectionName() : name,
                                             ".collection");
  if (path.IsEmpty())
    return CString();
  // The search is saved as a copy that carries its own file path; the caller's search stays
  // unchanged.
  KelvraCore::SearchSpecification saved = search;
  saved.savedSearchPath = path;
  SmartCollectionFile file(target);
  file.SetSearch(saved);
  if (!file.Write())
    return CString();
  RefreshCollectionsRoot();
  return path;
}

// New smart collection -------------------------------------------------------------------------

CollectionNewSmartTask::CollectionNewSmartTask(BrowserWindow* window, bool askName)
    : Tarvo::CTask(false), fWindow(window), fAskName(askName) {}

// The search is given here, so fHaveSearch starts true and DoRedo does not read one from a window.
CollectionNewSmartTask::CollectionNewSmartTask(const KelvraNodeRef& target,
                                               const KelvraCore::SearchSpecification& search,
                                               const CString& name, bool askName)
    : Tarvo::CTask(false), fAskName(askName), fTarget(target), fSearch(search), fName(name),
      fHaveSearch(true) {}

bool CollectionNewSmartTask::TaskString(CString& name) const {
  name = "$$$/Kelvra/CollectionNewSmartTask/NewSmartCollection=New Smart Collection";
  return true;
}

// The task counts as done only once it has a path, so a cancelled prompt or a failed write leaves
// it undone.
void CollectionNewSmartTask::Redo() {
  if (IsDone())
    return;
  DoRedo();
  SetDone(fPath.NotEmpty());
}

void CollectionNewSmartTask::DoRedo() {
  if (fPath.NotEmpty()) {
    // Redo puts back the very file that undo took away.
    std::string folder = fPath.UTF8String(), leaf;
    const size_t slash = folder.find_last_of('/');
    // Splits at the last slash: "/c/Trip.collection" gives the folder "/c" and the leaf
    // "Trip.collection".
    leaf = folder.substr(slash + 1);
    folder.resize(slash);
    // A file already at the path is kept rather than overwritten.
    if (!CollectionPathExists(fPath.UTF8String()))
      plat::fs::ReplaceFileContents(folder, leaf, fText.data(), fText.size(), 0644);
    RefreshCollectionsRoot();
    return;
  }
  // The window's search is read once and kept, so a later attempt does not depend on what the
  // window shows by then.
  if (!fHaveSearch) {
    if (!WindowSearchOf(fWindow, fTarget, fSearch))
      return;
    fHaveSearch = true;
  }
  if (fAskName) {
    CString name = fName.IsEmpty() ? DefaultSmartCollectionName() : fName;
    // A null prompt accepts the proposed name. Cancelling returns before anything is written, with
    // fPath still empty.
    if (CollectionNamePromptSlot() != nullptr && !CollectionNamePromptSlot()(fWindow, name, true)) {
      return;
    }
    fName = name;
  }
  fPath = WriteNewSmartCollection(fName, fTarget, fSearch);
  if (fPath.IsEmpty())
    return;
  // Builds the text again from the same target, search and path and keeps it in memory, since undo
  // deletes the file and redo needs the content to write it back.
  SmartCollectionFile file(fTarget);
  KelvraCore::SearchSpecification saved = fSearch;
  saved.savedSearchPath = fPath;
  file.SetSearch(saved);
  fText = file.MakeFileText();
}

// Removes the file but keeps fPath and fText; a set fPath is what sends the next DoRedo down the
// restoring branch.
void CollectionNewSmartTask::DoUndo() {
  if (fPath.IsEmpty())
    return;
  ::unlink(fPath.UTF8String().c_str());
  RefreshCollectionsRoot();
}

// New hand-made collection ---------------------------------------------------------------------

CollectionNewArbitraryTask::CollectionNewArbitraryTask(BrowserWindow* window,
                                                       const KelvraCore::NodeList& nodes,
                                                       const CString& name, bool confirmName)
    : Tarvo::CTask(false), fWindow(window), fNodes(nodes), fName(name), fConfirmName(confirmName) {}

CollectionNewArbitraryTask::~CollectionNewArbitraryTask() = default;

// The name comes from the inner add task, so there is none when no items were added.
bool CollectionNewArbitraryTask::TaskString(CString& name) const {
  return fAdd != nullptr && fAdd->TaskString(name);
}

void CollectionNewArbitraryTask::Redo() {
  if (IsDone())
    return;
  DoRedo();
  SetDone(fCollection != nullptr);
}

void CollectionNewArbitraryTask::DoRedo() {
  // The collection outlives an undo, so redo only adds the items again and makes no second
  // collection.
  if (fCollection) {
    if (fAdd)
      fAdd->Redo();
    return;
  }
  // A cancelled prompt is remembered, and running the task again neither asks nor creates
  // anything.
  if (fCancelled)
    return;
  if (fConfirmName) {
    CollectionList* list = fWindow != nullptr ? FindCollectionList(*fWindow) : nullptr;
    // The prompt appears only when the window has no visible Collections list; otherwise fName is
    // used as it is.
    if (list == nullptr || !list->IsVisible()) {
      CString name = fName;
      // An empty name counts as cancelling, just like a refused prompt.
      if (CollectionNamePromptSlot() != nullptr &&
          (!CollectionNamePromptSlot()(fWindow, name, false) || name.IsEmpty())) {
        fCancelled = true;
        return;
      }
      fName = name;
    }
  }
  const KelvraNodeRef root = KelvraNode::GetNode(CString(KelvraCore::kCollectionRootUri), CString());
  const KelvraNodeRef collection = root ? root->CreateNewContainer(fName) : KelvraNodeRef();
  if (!collection)
    return;
  // Set before the items are linked, so the task is done even if linking yields no operator.
  fCollection = collection;
  if (!fNodes.empty())
    if (KelvraCore::OperatorRef op =
            collection->LinkFrom(fNodes, KelvraCore::CallbackRef(), 0, true, CString(), {})) {
      fAdd = std::make_unique<CollectionAddTask>(op);
      fAdd->Redo();
    }
  if (BrowserDocument* document = fWindow != nullptr ? fWindow->GetDocument() : nullptr)
    document->SetPath(KelvraCore::NodeList{collection}, false);
}

// Takes back only the added items; the collection itself stays, empty or not.
void CollectionNewArbitraryTask::DoUndo() {
  if (fAdd)
    fAdd->Undo();
}

} // namespace KelvraUI
