//===- framework/runtime/CTask.cpp - Undoable tasks and the task stack ----===//
#include "framework/runtime/CTask.h"

#include "framework/text/CString.h"

namespace Tarvo {

namespace {
const char* const kUndo = "$$$/Tarvo/Tasks/Undo=Undo";
const char* const kRedo = "$$$/Tarvo/Tasks/Redo=Redo";
const char* const kCannotUndo = "$$$/Tarvo/Tasks/CannotUndo=Cannot Undo";
const char* const kCannotRedo = "$$$/Tarvo/Tasks/CannotRedo=Cannot Redo";
const char* const kUndoOp = "$$$/Tarvo/Tasks/UndoOp=Undo ^0";
const char* const kRedoOp = "$$$/Tarvo/Tasks/RedoOp=Redo ^0";
} // namespace

// Tasks -------------------------------------------------------------------------------

bool CTask::TaskString(CString&) const { return false; }

bool CTask::OpString(const char* key, CString& text) const {
  CString name;
  if (!TaskString(name))
    return false;
  name.ConvertZString();
  text = key;
  text.ConvertZString();
  text.ReplaceHatParam(0, name);
  return true;
}

bool CTask::UndoString(CString& text) const { return OpString(kUndoOp, text); }
bool CTask::RedoString(CString& text) const { return OpString(kRedoOp, text); }

void CTask::Undo() {
  if (!fDone)
    return;
  DoUndo();
  fDone = false;
}

void CTask::Redo() {
  if (fDone)
    return;
  DoRedo();
  fDone = true;
}

void CTask::Do() { fDone ? Undo() : Redo(); }

// The stack ------------------------------------------------------------------------------

CTaskStack::~CTaskStack() {
  DeleteAll(fRedos);
  DeleteAll(fUndos);
}

unsigned long CTaskStack::Count(const CLinkList<CTask>& list) {
  unsigned long n = 0;
  for (CTask* t = list.First(); t != nullptr; t = t->Next())
    ++n;
  return n;
}

void CTaskStack::DeleteAll(CLinkList<CTask>& list) {
  while (CTask* oldest = list.Last()) {
    list.Remove(oldest);
    delete oldest;
  }
}

bool CTaskStack::CanMenuUndo(CString& text) const {
  const bool can = CanUndo();
  if (!can)
    text = kCannotUndo;
  else if (!fUndos.First()->UndoString(text))
    text = kUndo;
  text.ConvertZString();
  return can;
}

bool CTaskStack::CanMenuRedo(CString& text) const {
  const bool can = CanRedo();
  if (!can)
    text = kCannotRedo;
  else if (!fRedos.First()->RedoString(text))
    text = kRedo;
  text.ConvertZString();
  return can;
}

bool CTaskStack::ToggleWillUndo() const { return !(CanRedo() && fUndoneLast); }

void CTaskStack::Do(CTask* task) {
  if (task != nullptr) {
    try {
      if (task->NotDone())
        task->Do();
      DeleteAllRedos();
    } catch (...) {
      delete task;
      throw;
    }
    fUndos.InsertAfter(task, nullptr);
    fUndoneLast = false;
    task->HandleDone();
  }
  ConfirmMaxTasks();
}

void CTaskStack::Undo() {
  CTask* task = fUndos.First();
  if (task == nullptr)
    return;
  task->Undo();
  fUndos.Remove(task);
  fRedos.InsertAfter(task, nullptr);
  fUndoneLast = true;
  task->HandleUndone();
}

void CTaskStack::Redo() {
  CTask* task = fRedos.First();
  if (task == nullptr)
    return;
  task->Redo();
  fRedos.Remove(task);
  fUndos.InsertAfter(task, nullptr);
  fUndoneLast = false;
  task->HandleRedone();
}

void CTaskStack::Toggle() {
  if (!CanRedo())
    fUndoneLast = false;
  fUndoneLast ? Redo() : Undo();
}

void CTaskStack::DeleteAllTasks() {
  DeleteAllRedos();
  DeleteAllUndos();
}

void CTaskStack::DeleteAllUndos() { DeleteAll(fUndos); }
void CTaskStack::DeleteAllRedos() { DeleteAll(fRedos); }

bool CTaskStack::GetMaxTasks(unsigned long& max) const {
  max = 1;
  return true;
}

void CTaskStack::ConfirmMaxTasks() {
  unsigned long max = 1;
  if (!GetMaxTasks(max))
    return;
  if (max == 0)
    max = 1;
  unsigned long total = UndoCount() + RedoCount();
  for (; total > max && !fRedos.IsEmpty(); --total) {
    CTask* oldest = fRedos.Last();
    fRedos.Remove(oldest);
    delete oldest;
  }
  for (; total > max && !fUndos.IsEmpty(); --total) {
    CTask* oldest = fUndos.Last();
    fUndos.Remove(oldest);
    delete oldest;
  }
}

} // namespace Tarvo
