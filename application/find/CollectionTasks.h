//===- application/find/CollectionTasks.h - Undoable collection changes ---===//
//
// The undoable tasks that make a smart collection from a window's search
// and a hand-made collection of given items (the add and remove tasks of
// hand-made collections live with the content pane's file tasks), and the
// naming rule of new
// collection files: "name.ext", else "name N.ext" for the first N from 1 to
// 1000 whose file does not exist yet.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_FIND_COLLECTIONTASKS_H
#define APPLICATION_FIND_COLLECTIONTASKS_H

#include <memory>
#include <string>

#include "core/extensions/ExtensionTypes.h"
#include "core/query/SearchSpecification.h"
#include "framework/runtime/CTask.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserWindow;
class CollectionAddTask;

/// The path of a new file for a collection of that name in folder; empty
/// for a name a user may not give or when every numbered name is taken.
Tarvo::CString NewCollectionFilePath(const Tarvo::CString& folder, const Tarvo::CString& name,
                                     const char* extension);

/// Writes a new smart collection of that name (the localised "New Smart
/// Collection" when empty) in the collections folder for the search of
/// target; its path, empty when none was written.
Tarvo::CString WriteNewSmartCollection(const Tarvo::CString& name,
                                       const KelvraCore::KelvraNodeRef& target,
                                       const KelvraCore::SearchSpecification& search);

/// Saves the search that a window shows as a new smart collection; undo
/// deletes the file, redo writes it again. With askName set the user
/// names it first (cancelling leaves the task undone and writes nothing).
class CollectionNewSmartTask : public Tarvo::CTask {
public:
  CollectionNewSmartTask(BrowserWindow* window, bool askName);
  /// A task for a given search of target, named name (tests, the find
  /// dialog).
  CollectionNewSmartTask(const KelvraCore::KelvraNodeRef& target,
                         const KelvraCore::SearchSpecification& search, const Tarvo::CString& name,
                         bool askName = false);
  /// "New Smart Collection".
  bool TaskString(Tarvo::CString& name) const override;
  /// Done only when a file was written.
  void Redo() override;
  void DoRedo() override;
  void DoUndo() override;
  /// The file written; empty until it is.
  const Tarvo::CString& GetFilePath() const { return fPath; }

private:
  BrowserWindow* fWindow = nullptr;
  bool fAskName = false;
  KelvraCore::KelvraNodeRef fTarget;
  KelvraCore::SearchSpecification fSearch;
  Tarvo::CString fName;
  Tarvo::CString fPath;
  std::string fText;
  bool fHaveSearch = false;
};

/// Makes a hand-made collection named name (or "name N") in the
/// collections folder, puts the nodes in it and has the window show it.
/// With confirmName, and unless the window shows its Collections panel,
/// the user first confirms or changes the name; cancelling, or an empty
/// name, makes nothing and the task reports itself cancelled. Done only
/// when the collection was made; undo takes the nodes out of it again and
/// redo puts them back (the collection stays).
class CollectionNewArbitraryTask : public Tarvo::CTask {
public:
  CollectionNewArbitraryTask(BrowserWindow* window, const KelvraCore::NodeList& nodes,
                             const Tarvo::CString& name, bool confirmName);
  ~CollectionNewArbitraryTask() override;
  /// The add's name ("Add To Collection"); none before the nodes went in.
  bool TaskString(Tarvo::CString& name) const override;
  void Redo() override;
  void DoRedo() override;
  void DoUndo() override;
  bool WasCancelled() const { return fCancelled; }
  /// Whether nodes went into the collection (the step undo takes back).
  bool AddedNodes() const { return fAdd != nullptr; }
  /// The collection made; empty until it is.
  const KelvraCore::KelvraNodeRef& GetCollection() const { return fCollection; }

private:
  BrowserWindow* fWindow;
  KelvraCore::NodeList fNodes;
  Tarvo::CString fName;
  bool fConfirmName;
  bool fCancelled = false;
  KelvraCore::KelvraNodeRef fCollection;
  std::unique_ptr<CollectionAddTask> fAdd;
};

/// Asks for a name with the text input dialog, titled for a smart or a
/// hand-made collection; false when cancelled.
using CollectionNamePrompt = bool (*)(BrowserWindow* window, Tarvo::CString& name, bool smart);
CollectionNamePrompt SetCollectionNamePrompt(CollectionNamePrompt prompt);

} // namespace KelvraUI

#endif
