//===- core/extensions/ModelLock.h - A model's hold on its own mutex ------===//
//
// A model calls out under its mutex: the element's setters notify the
// element's listeners, whose copies of the listener lists may hold the last
// reference to a node. A node's end takes the node registry's mutex, and
// the registry's holders call into models (a node's end lets the model go
// of its element, a node made asks its model for the immediate infoset),
// so a node must not end on a thread that holds a model's mutex.
//
// ModelMutexLocker holds a model's mutex and counts, per thread, the holds
// open. Work handed to EndAfterModelLocks while the thread holds one runs when
// the thread's outermost hold has let its mutex go, in the order it came;
// without a hold it is refused and the caller does it at once.
//
// A model's Enter and Leave of its mutex outside a ModelMutexLocker go
// through EnterModelLock and LeaveModelLock, in pairs on one thread.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_MODELLOCK_H
#define CORE_EXTENSIONS_MODELLOCK_H

#include "framework/support/CMutex.h"

namespace KelvraCore {

void EnterModelLock(Tarvo::CMutex& mutex);
/// Lets the mutex go; the last hold on this thread then runs the work
/// handed over while it held.
void LeaveModelLock(Tarvo::CMutex& mutex);

/// Whether this thread holds a model's mutex through these calls.
bool HoldsModelLock();

/// Hands end(what) over to run once this thread holds no model mutex.
/// False, with nothing kept, when it holds none now.
bool EndAfterModelLocks(void (*end)(void*), void* what);

class ModelMutexLocker {
public:
  explicit ModelMutexLocker(Tarvo::CMutex& mutex) : fMutex(mutex) { EnterModelLock(fMutex); }
  ~ModelMutexLocker() { LeaveModelLock(fMutex); }
  ModelMutexLocker(const ModelMutexLocker&) = delete;
  ModelMutexLocker& operator=(const ModelMutexLocker&) = delete;

private:
  Tarvo::CMutex& fMutex;
};

} // namespace KelvraCore

#endif
