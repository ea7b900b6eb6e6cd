//===- framework/runtime/CTask.h - Undoable tasks and the task stack ------===//
//
// A CTask is one undoable operation: it knows how to do (DoRedo) and undo
// (DoUndo) itself and how the Edit menu names it. A CTaskStack keeps the
// done tasks (the undo list, most recent first) and the undone ones (the
// redo list, most recently undone first), owns all of them, names the
// Undo and Redo menu items with localised texts, and trims itself to a
// maximum number of tasks (1 unless a subclass answers otherwise), so by
// default it keeps exactly the last task, done or undone.
//
// The process owns one stack (CProcess::GetTaskStack). Main thread only.
//
// Exceptions from a task's bodies pass to the caller. In Do, a task whose
// body (or the deletion of the redos) throws is deleted first; one whose
// HandleDone throws stays at the head of the undo list and no trimming is
// done. In Undo and Redo a throwing task stays where it was.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CTASK_H
#define FRAMEWORK_RUNTIME_CTASK_H

#include "framework/runtime/CLinkList.h"

namespace Tarvo {

class CString;

class CTask : public CLink<CTask> {
public:
  explicit CTask(bool done) : fDone(done) {}
  virtual ~CTask() = default;

  // In slot order
  virtual bool IsDone() const { return fDone; }
  virtual bool NotDone() const { return !fDone; }
  /// False: no name. A named task writes its (localisable) name.
  virtual bool TaskString(CString& name) const;
  /// "Undo <name>" (localised) when the task has a name; text is untouched
  /// otherwise. Answers whether there was a name.
  virtual bool UndoString(CString& text) const;
  virtual bool RedoString(CString& text) const;
  virtual void HandleDone() {}
  virtual void HandleUndone() {}
  virtual void HandleRedone() {}
  /// DoUndo and clears done, when done.
  virtual void Undo();
  /// DoRedo and sets done, when not done.
  virtual void Redo();
  /// Undo when done, Redo when not.
  virtual void Do();
  virtual void DoUndo() = 0;
  virtual void DoRedo() = 0;

protected:
  /// For a task whose Undo or Redo decides itself whether it took place.
  void SetDone(bool done) { fDone = done; }

private:
  bool OpString(const char* key, CString& text) const;

  bool fDone;
};

class CTaskStack {
public:
  CTaskStack() = default;
  /// Deletes every task.
  virtual ~CTaskStack();
  CTaskStack(const CTaskStack&) = delete;
  CTaskStack& operator=(const CTaskStack&) = delete;

  // In slot order
  virtual bool CanUndo() const { return !fUndos.IsEmpty(); }
  virtual bool CanRedo() const { return !fRedos.IsEmpty(); }
  /// CanUndo; text becomes the menu text, localised ("Cannot Undo" when
  /// there is nothing to undo).
  virtual bool CanMenuUndo(CString& text) const;
  virtual bool CanMenuRedo(CString& text) const;
  /// False exactly when there is a redo and the last action was an undo.
  virtual bool ToggleWillUndo() const;
  /// Takes ownership of task, performs it when not done yet, clears the
  /// redos and trims. A null task only trims.
  virtual void Do(CTask* task);
  virtual void Undo();
  virtual void Redo();
  /// Redo after an undo, else undo.
  virtual void Toggle();
  /// Redos first, then undos.
  virtual void DeleteAllTasks();
  /// Oldest first.
  virtual void DeleteAllUndos();
  virtual void DeleteAllRedos();
  /// Deletes the oldest redos, then the oldest undos, down to the maximum.
  virtual void ConfirmMaxTasks();
  /// max = 1 and true; a stack that answers false has no limit.
  virtual bool GetMaxTasks(unsigned long& max) const;

  // Inspection
  CTask* LastUndo() const { return fUndos.First(); }
  CTask* LastRedo() const { return fRedos.First(); }
  unsigned long UndoCount() const { return Count(fUndos); }
  unsigned long RedoCount() const { return Count(fRedos); }

private:
  static unsigned long Count(const CLinkList<CTask>& list);
  static void DeleteAll(CLinkList<CTask>& list);

  CLinkList<CTask> fUndos;
  CLinkList<CTask> fRedos;
  bool fUndoneLast = false;
};

} // namespace Tarvo

#endif
