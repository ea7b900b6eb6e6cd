//===- framework/runtime/CBroadcaster.cpp - Broadcasters and listeners ----===//
#include "framework/runtime/CBroadcaster.h"

#include "framework/runtime/FrameworkIDs.h"

namespace Tarvo {

// CBroadcaster -----------------------------------------------------------------

CBroadcaster::CBroadcaster() : fListeners(0, 4), fFlags(kEnabled) {}

// Two separate steps: the farewell goes out while the links still exist, then the links are cut.
// Each has its own try block, so a failure in the first does not prevent the second. With
// broadcasting disabled no farewell is sent, but the listeners are still unlinked.
CBroadcaster::~CBroadcaster() {
  try {
    if (fListeners.Count() != 0) {
      CBroadcast farewell(kID_BroadcasterDisposed, kID_NULL, CBroadcast::kDeliverToAll, nullptr);
      SendBroadcast(farewell);
    }
  } catch (...) {
  }
  try {
    // The entry is popped before the listener is called, so the list shrinks on each pass and the
    // loop ends.
    while (fListeners.Count() != 0) {
      CListener* l = fListeners.Pop();
      if (l != nullptr)
        l->VoidBroadcaster(this);
    }
  } catch (...) {
  }
  fListeners.RemoveAll();
}

bool CBroadcaster::HasListener(const CListener* l) const {
  for (CListener* entry : fListeners)
    if (entry == l)
      return true;
  return false;
}

void CBroadcaster::AddListener(CListener* l) {
  if (l == nullptr || HasListener(l))
    return;
  fListeners.Append(l);
  try {
    l->AddBroadcaster(this);
  } catch (...) {
    // The link is kept on both sides or on neither; a one-sided entry would leave a dangling
    // pointer once the listener is destroyed.
    fListeners.RemoveItem(l);
    throw;
  }
}

void CBroadcaster::RemoveListener(CListener* l) {
  if (l == nullptr)
    return;
  l->RemoveBroadcaster(this);
  fListeners.RemoveItem(l);
}

// Called from ~CListener, so l must not be called back; it serves only as an address to remove.
void CBroadcaster::VoidListener(CListener* l) {
  try {
    fListeners.RemoveItem(l);
  } catch (...) {
  }
}

bool CBroadcaster::SendBroadcast(const CBroadcast& b) {
  unsigned long n = fListeners.Count();
  if (n == 0 || !BroadcastingEnabled())
    return true;
  // A copy of the list as it was: listeners may leave it while we walk.
  CArray<CListener*> snapshot(fListeners.Base(), 0, n, 4);
  bool deliveredAll = true;
  for (unsigned long i = 0; i < n; ++i) {
    CListener* l = snapshot[i];
    // HasListener compares addresses only, so a listener deleted during the walk is skipped
    // without being touched. With A, B and C in the list, if A removes B, the walk still takes
    // three steps but only A and C receive the broadcast.
    if (l == nullptr || !HasListener(l))
      continue;
    if (b.Flags().Has(CBroadcast::kDeliverToAll)) {
      try {
        l->ReceiveBroadcast(b, this);
      } catch (...) {
        // Remembers the failure and goes on to the next listener; the exception itself is lost.
        deliveredAll = false;
      }
    } else {
      l->ReceiveBroadcast(b, this);
    }
  }
  return deliveredAll;
}

// CListener ------------------------------------------------------------------------

CListener::CListener() : fBroadcasters(0, 4), fFlags(kEnabled) {}

CListener::~CListener() {
  // Popping first means this side has already forgotten the broadcaster when VoidListener removes
  // the other half of the link.
  while (fBroadcasters.Count() != 0) {
    CBroadcaster* b = fBroadcasters.Pop();
    if (b != nullptr)
      b->VoidListener(this);
  }
  fBroadcasters.RemoveAll();
}

bool CListener::ListensTo(const CBroadcaster* b) const {
  for (CBroadcaster* entry : fBroadcasters)
    if (entry == b)
      return true;
  return false;
}

void CListener::AddBroadcaster(CBroadcaster* b) {
  // Makes only the listener's half of the link. Use CBroadcaster::AddListener, which tests for
  // duplicates and fills in both halves.
  if (b != nullptr)
    fBroadcasters.Append(b);
}

void CListener::RemoveBroadcaster(CBroadcaster* b) {
  if (b != nullptr)
    fBroadcasters.RemoveItem(b);
}

void CListener::VoidBroadcaster(CBroadcaster* b) {
  if (b == nullptr)
    return;
  try {
    fBroadcasters.RemoveItem(b);
  } catch (...) {
  }
}

void CListener::ReceiveBroadcast(const CBroadcast& b, CBroadcaster* sender) {
  // A broadcast that arrives while receiving is disabled is dropped, not kept for later, and the
  // sender still counts it as delivered.
  if (ReceivingEnabled())
    HandleBroadcast(b, sender);
}

void CListener::HandleBroadcast(const CBroadcast&, CBroadcaster*) {}

} // namespace Tarvo
