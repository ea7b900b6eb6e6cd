//===- framework/runtime/CExecutable.cpp - The owner tree of executables --===//
#include "framework/runtime/CExecutable.h"

#include "framework/runtime/CProcessLink.h"

namespace Tarvo {

// Construction only joins the tree. The new executable starts closed, and even with autoOpen set
// it isn't opened here when its owner is already open: the flag is read when the owner's Open
// walks its children.
CExecutable::CExecutable(CExecutable* owner, bool autoOpen, bool autoDelete) : fChildren(0, 4) {
  Link(owner, autoOpen, autoDelete);
}

CExecutable::CExecutable(CExecutable* owner, CObjID id, bool canTarget, bool canBullseye,
                         bool autoOpen, bool autoDelete)
    : fChildren(0, 4) {
  Link(owner, autoOpen, autoDelete);
  // The calls name CMessenger explicitly, so they reach the base versions whatever a subclass
  // declares.
  CMessenger::ID(id);
  CMessenger::SetCanTarget(canTarget);
  CMessenger::SetCanBullseye(canBullseye);
}

void CExecutable::Link(CExecutable* owner, bool autoOpen, bool autoDelete) {
  fOwner = owner;
  SetSupervisor(owner);
  // Assigns the whole flag word, so the open and closing bits start clear.
  fFlags = (autoOpen ? uint32_t(kAutoOpen) : 0u) | (autoDelete ? uint32_t(kAutoDelete) : 0u);
  if (owner != nullptr)
    owner->fChildren.Append(this);
}

CExecutable::~CExecutable() {
  // Virtual calls made from a destructor stop at this class, so a subclass's DoClose and
  // JustClosed aren't reached from here. A subclass that needs them must call Close in its own
  // destructor.
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; the executable is gone either way.
  }
  // Children that survived Close, for instance those without the auto-delete flag, are cut loose
  // here. Otherwise their own destructors would later try to remove themselves from this destroyed
  // list.
  for (CExecutable* child : fChildren) {
    if (child != nullptr && child->fOwner == this) {
      child->fOwner = nullptr;
      // The child's messages must not travel to a destroyed supervisor.
      child->SetSupervisor(nullptr);
    }
  }
  if (fOwner != nullptr)
    fOwner->fChildren.RemoveItem(this);
  fChildren.RemoveAll();
}

// Queries -------------------------------------------------------------------------

CMessenger* CExecutable::SubLocate(CObjID id) {
  for (unsigned long i = 0; i < fChildren.Count(); ++i)
    if (CMessenger* found = fChildren[i]->Locate(id))
      return found;
  return nullptr;
}

CExecutable* CExecutable::DefaultWindowOwner() { return this; }
CExecutable* CExecutable::DefaultFloaterOwner() { return DefaultWindowOwner(); }
CExecutable* CExecutable::DefaultDocumentOwner() { return DefaultWindowOwner(); }

// Changes of state -------------------------------------------------------------------

void CExecutable::SetAllClosing(bool on) {
  // Marks this node first and then climbs through the owners. Siblings and children aren't
  // touched.
  SetClosing(on);
  if (fOwner != nullptr)
    fOwner->SetAllClosing(on);
}

void CExecutable::Open() {
  bool wasClosed = IsClosed();
  // Opening also withdraws a pending close, even when the executable was already open. The open
  // bit is set before DoOpen runs, so DoOpen already sees itself as open.
  fFlags = (fFlags | kOpen) & ~kClosing;
  if (!wasClosed)
    return;
  try {
    DoOpen();
  } catch (...) {
    fFlags &= ~(kOpen | kClosing);
    throw;
  }
  // DoOpen may have closed this executable or asked it to close, in which case the children must
  // stay shut.
  if (!IsOpen() || IsClosing())
    return;
  // The count is read again on each pass, so children added while another one opens are visited
  // too.
  for (unsigned long i = 0; i < fChildren.Count(); ++i) {
    CExecutable* child = fChildren[i];
    if (child->AutoOpen())
      child->Open();
  }
}

void CExecutable::Close() {
  try {
    if (IsOpen()) {
      // Last first: deleting a child takes it out of the list.
      for (unsigned long i = fChildren.Count(); i > 0; --i) {
        if (i > fChildren.Count()) {
          // The loop's --i brings this back to the new count. If the list shrinks from 5 to 2
          // while i is 4, i becomes 3 here and 2 on the next pass. With an empty list it becomes
          // 1, then 0, and the loop ends.
          i = fChildren.Count() + 1; // a closing child deleted others
          continue;
        }
        CExecutable* child = fChildren[i - 1];
        // Read before the child closes, so what happens during closing doesn't change the
        // decision. Auto-delete children that aren't open are deleted too, but without a
        // JustClosed call.
        bool autoDelete = child->AutoDelete();
        if (child->IsOpen()) {
          child->Close();
          JustClosed(child);
        }
        if (autoDelete)
          delete child;
      }
      // Runs after the children are closed, so a subclass can release here what its children were
      // using.
      DoClose();
    }
  } catch (...) {
    // A failure still leaves the executable marked closed, so a second Close won't repeat the work
    // that threw.
    fFlags &= ~(kOpen | kClosing);
    throw;
  }
  fFlags &= ~(kOpen | kClosing);
}

void CExecutable::SetOpenState(bool open) {
  if (open)
    Open();
  else
    Close();
}

void CExecutable::ToggleOpenState() { SetOpenState(!IsOpen()); }

void CExecutable::Suspend() {
  for (unsigned long i = 0; i < fChildren.Count(); ++i)
    fChildren[i]->Suspend();
  DoSuspend();
}

void CExecutable::Resume(bool flag) {
  DoResume(flag);
  for (unsigned long i = 0; i < fChildren.Count(); ++i)
    fChildren[i]->Resume(flag);
}

// Closing negotiation ------------------------------------------------------------------

bool CExecutable::ConfirmClose() { return true; }

void CExecutable::JustClosed(CExecutable*) {}

void CExecutable::CheckClose(bool& closing) {
  for (unsigned long i = fChildren.Count(); i > 0; --i) {
    if (i > fChildren.Count()) {
      i = fChildren.Count() + 1;
      continue;
    }
    CExecutable* child = fChildren[i - 1];
    bool wasOpen = child->IsOpen();
    bool autoDelete = child->AutoDelete();
    // A child that was already closed also answers false, so wasOpen keeps it from being announced
    // or deleted as if it had just closed. The same reference goes to each child: with A, B and C,
    // C may agree and close, then B refuses and sets closing to false, and A is then only asked if
    // it is itself marked closing. C stays closed.
    if (!child->StillOpen(closing) && wasOpen) {
      JustClosed(child);
      if (autoDelete)
        delete child;
    }
  }
}

bool CExecutable::StillOpen(bool& closing) {
  if (!IsOpen())
    return false;
  // The request may come from the owner through the argument or from this executable's own closing
  // bit. ConfirmClose is asked only when one of them is set.
  bool flag = closing || IsClosing();
  if (flag && !ConfirmClose())
    flag = false;
  // Called even when nothing is closing, so that a descendant with its own closing bit gets
  // closed. A child that refuses turns flag to false.
  CheckClose(flag);
  // A JustClosed override may have closed this executable during the walk over the children.
  if (!IsOpen())
    return false;
  if (flag) {
    Close();
    return false;
  }
  // A refusal cancels the whole request: the closing bits up to the root are cleared, and the
  // reference tells the caller to stay open as well.
  SetAllClosing(false);
  closing = false;
  return true;
}

// Running ---------------------------------------------------------------------------------

bool CExecutable::RunStart() { return true; }

void CExecutable::RunEnd() {}

void CExecutable::RunExecute() {
  // Converted while alive: reaching the virtual base reads the object.
  const CMessenger* self = this;
  // Kept on the stack so nested loops restore each other: when a dialog's loop ends, the outer
  // executable is the running one again.
  CExecutable* previous = gRunning;
  gRunning = this;
  try {
    for (;;) {
      CProcessLink* process = CProcessLink::Get();
      if (process == nullptr)
        break; // nothing could ever close it: no loop to run
      process->Execute(0);
      // An owner may have closed and deleted this executable in the step.
      if (!CMessenger::IsValid(self))
        break;
      // Each step ends with the closing negotiation, so a request made by setting the closing bit
      // during the step takes effect here. A refusal clears the bit and the loop goes on.
      bool closing = IsClosing();
      if (!StillOpen(closing))
        break;
    }
  } catch (...) {
    gRunning = previous;
    throw;
  }
  gRunning = previous;
}

void CExecutable::Run() {
  const CMessenger* self = this;
  Open();
  try {
    if (RunStart()) {
      RunExecute();
      // After deletion no member may be touched, so neither RunEnd nor the final Close is reached.
      if (!CMessenger::IsValid(self))
        return; // deleted by its owner during the loop
      RunEnd();
    }
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

} // namespace Tarvo
