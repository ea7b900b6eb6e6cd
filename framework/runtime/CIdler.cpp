//===- framework/runtime/CIdler.cpp - Idle-time tasks of the main loop ----===//
#include "framework/runtime/CIdler.h"

#include "framework/runtime/CReporter.h"

namespace Tarvo {

namespace {
CLinkList<CIdler> gRunning;
} // namespace

CIdler::~CIdler() {
  // The list links run through the idlers themselves, so a destroyed one must not remain in it.
  if (IsRunning())
    gRunning.Remove(this);
}

CIdler* CIdler::First() { return gRunning.First(); }

bool CIdler::NeedsTime() { return !gRunning.IsEmpty(); }

bool CIdler::ProcessNext() {
  if (CIdler* first = gRunning.First())
    first->Process();
  // Asked after the turn, because Process may have stopped the last running idler.
  return !gRunning.IsEmpty();
}

void CIdler::InsertAtBack() {
  CIdler* at = gRunning.First();
  // Passes equals and stops at the first lower priority. With 5, 3, 3, 1 running, a new 3 goes
  // before the 1; InsertAtFront would put it before the first 3.
  while (at != nullptr && at->fPriority >= fPriority)
    at = at->Next();
  gRunning.InsertBefore(this, at);
}

void CIdler::InsertAtFront() {
  CIdler* at = gRunning.First();
  while (at != nullptr && at->fPriority > fPriority)
    at = at->Next();
  gRunning.InsertBefore(this, at);
}

void CIdler::StartRunning(bool atFront) {
  if (IsRunning())
    return;
  atFront ? InsertAtFront() : InsertAtBack();
  // Set before the hook runs, so DoStartRunning may itself call StopRunning.
  fState |= kRunning;
  DoStartRunning();
}

void CIdler::StopRunning() {
  if (!IsRunning())
    return;
  gRunning.Remove(this);
  fState &= ~kRunning;
  DoStopRunning();
}

void CIdler::SetPriority(short priority, bool atFront) {
  if (!IsRunning()) {
    fPriority = priority;
    return;
  }
  if (priority != fPriority) {
    // Taken out while the priority changes, since both insert methods rely on the list being
    // sorted.
    gRunning.Remove(this);
    fPriority = priority;
    atFront ? InsertAtFront() : InsertAtBack();
  } else if (atFront) {
    MoveToFront();
  }
}

void CIdler::MoveToFront() {
  if (!IsRunning())
    return;
  gRunning.Remove(this);
  InsertAtFront();
}

void CIdler::MoveToBack() {
  if (!IsRunning())
    return;
  gRunning.Remove(this);
  InsertAtBack();
}

void CIdler::Process() {
  if (!IsRunning())
    return;
  // Moved before the work, so an idler that throws has still used its turn and can't hold up its
  // equals.
  MoveToBack();
  ErrorBoundary([&] {
    // DoProcess must not destroy the idler and then answer false, as StopRunning would use it
    // afterwards.
    if (!DoProcess())
      StopRunning();
  });
}

} // namespace Tarvo
