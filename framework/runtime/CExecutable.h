//===- framework/runtime/CExecutable.h - The owner tree of executables ----===//
//
// An executable is a node of the framework's owner tree: the process and
// application, documents, windows, dialogs and menu bars. Each can be
// opened and closed, owns child executables (some open with it, some are
// deleted when it closes them), takes part in the closing negotiation in
// which any child may veto the closing of its owner, is suspended and
// resumed with the program, and can run a nested event loop of its own
// (Run, RunExecute) that repeats the process's loop step until it is no
// longer open. A modal dialog runs its loop inside the application's.
//
// The child list does not own its children: children delete themselves
// from it when destroyed, and an owner deletes only the auto-delete
// children it closes. Destroying an owner leaves its remaining children
// without owner (and without supervisor); they are not deleted.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CEXECUTABLE_H
#define FRAMEWORK_RUNTIME_CEXECUTABLE_H

#include <cstdint>

#include "framework/runtime/CMessenger.h"
#include "framework/support/CArray.h"

namespace Tarvo {

class CExecutable : public virtual CMessenger {
public:
  enum : uint32_t {
    kOpen = 1,
    kClosing = 2,
    kAutoOpen = 4,
    kAutoDelete = 8,
  };

  // Construction
  /// Appends itself to owner's children; the owner becomes the supervisor.
  CExecutable(CExecutable* owner, bool autoOpen, bool autoDelete);
  /// Also gives the messenger its identifier and target flags.
  CExecutable(CExecutable* owner, CObjID id, bool canTarget, bool canBullseye, bool autoOpen,
              bool autoDelete);
  /// Close(); the children lose their owner; leaves the owner's children.
  ~CExecutable() override;

  // Tree
  CExecutable* Owner() const { return fOwner; }
  unsigned long ChildCount() const { return fChildren.Count(); }
  CExecutable* ChildAt(unsigned long i) const { return fChildren[i]; }
  uint32_t ExecutableFlags() const { return fFlags; }
  /// The executable whose RunExecute loop is the innermost one running.
  static CExecutable* GetRunning() { return gRunning; }

  // Virtual operations, in slot order
  /// The first child (in list order) whose Locate finds id.
  CMessenger* SubLocate(CObjID id) override;
  /// This executable.
  CExecutable* DefaultWindowOwner() override;
  virtual CExecutable* DefaultFloaterOwner();
  virtual CExecutable* DefaultDocumentOwner();
  virtual bool IsOpen() const { return fFlags & kOpen; }
  virtual bool IsClosed() const { return !(fFlags & kOpen); }
  virtual bool IsClosing() const { return (fFlags & (kOpen | kClosing)) == (kOpen | kClosing); }
  virtual bool AutoOpen() const { return fFlags & kAutoOpen; }
  virtual bool AutoDelete() const { return fFlags & kAutoDelete; }
  virtual void SetClosing(bool on) { SetFlag(kClosing, on); }
  /// SetClosing here and on every owner up to the root.
  virtual void SetAllClosing(bool on);
  virtual void SetAutoOpen(bool on) { SetFlag(kAutoOpen, on); }
  virtual void SetAutoDelete(bool on) { SetFlag(kAutoDelete, on); }
  virtual void Open();
  virtual void Close();
  virtual void SetOpenState(bool open);
  virtual void ToggleOpenState();
  /// True here; subclasses ask the user and answer false to refuse.
  virtual bool ConfirmClose();
  /// Asks the children, last first, whether they stay open.
  virtual void CheckClose(bool& closing);
  /// Called after this executable closed a child.
  virtual void JustClosed(CExecutable* child);
  /// Whether this executable stays open; may close it (see the .cpp).
  virtual bool StillOpen(bool& closing);
  /// Children first, then DoSuspend.
  virtual void Suspend();
  /// DoResume first, then the children.
  virtual void Resume(bool flag);
  virtual bool RunStart();
  /// The nested loop: process steps until this executable is closed.
  virtual void RunExecute();
  virtual void RunEnd();
  /// Open, RunStart, RunExecute and RunEnd, then Close (also on failure).
  virtual void Run();
  virtual void DoOpen() {}
  virtual void DoClose() {}
  virtual void DoSuspend() {}
  virtual void DoResume(bool) {}

private:
  void Link(CExecutable* owner, bool autoOpen, bool autoDelete);
  void SetFlag(uint32_t bit, bool on) { fFlags = on ? (fFlags | bit) : (fFlags & ~bit); }

  CExecutable* fOwner = nullptr;
  CList<CExecutable, CObjectBlock> fChildren;
  uint32_t fFlags = 0;

  static inline CExecutable* gRunning = nullptr;
};

} // namespace Tarvo

#endif
