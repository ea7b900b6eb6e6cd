//===- application/dialogs/OperatorRunners.h - Running operators and their tasks ===//
//
// How the user interface runs a core operator. StartOperator (the shell's,
// application/shell/SynchronizedWindows.h) records the operator in the
// pending-operator list and hands it to one of these runners:
//
//   BackgroundOperator  a worker thread that starts the operator and polls
//                       it every 20 ms until it has completed; then it
//                       takes the operator off the pending list and asks
//                       the application (priority -50) to delete it on the
//                       main thread. A Start that throws, or an operator
//                       that never left "not started", ends the runner the
//                       same way, the operator reported as failed to
//                       whoever listens to it (its progress dialog).
//   ModalOperator       a process event that starts the operator on the
//                       main thread inside an application-modal scope,
//                       telling the progress dialog first, and takes it off
//                       the list once Start has returned (not when the
//                       application is closing or closed: then it only
//                       takes it off).
//
// OperatorTask is the base of undoable tasks whose work an operator does.
//
// The application's wait callback: while the core waits on the main thread
// for an infoset it calls its wait callbacks; this one carries out the
// library starts the core asked for meanwhile (RunDeferredLibraryStarts),
// so a synchronous wait never holds them back. It does nothing on other
// threads. It is registered when the application starts the core and taken
// off, and let go, when it stops the core.
//
// The pending-operator list's re-entrant mutex is the only lock here; the
// runner thread holds it while it takes its operator off and posts its
// deletion (posting only queues).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_OPERATORRUNNERS_H
#define APPLICATION_DIALOGS_OPERATORRUNNERS_H

#include <boost/shared_ptr.hpp>

#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/CThread.h"

namespace KelvraCore {
class Callback;
class Operator;
} // namespace KelvraCore

namespace KelvraUI {

class OperatorRunners;
class ProgressDialog;

using OperatorRef = boost::shared_ptr<KelvraCore::Operator>;

class BackgroundOperator : public Tarvo::CThread {
public:
  /// The creator calls Start(0) and forgets the object.
  explicit BackgroundOperator(const OperatorRef& op);
  ~BackgroundOperator() override;

  long Run() override;

  /// Empty once Run has ended.
  const OperatorRef& GetOperator() const { return fOperator; }

private:
  OperatorRef fOperator;
};

class ModalOperator : public Tarvo::CProcessEvent {
public:
  /// dialog watches the operator (not owned), or null.
  ModalOperator(const OperatorRef& op, ProgressDialog* dialog);

  void Execute() override;

private:
  OperatorRef fOperator;
  ProgressDialog* fDialog;
};

class OperatorTask : public Tarvo::CTask {
public:
  OperatorTask(bool done, const OperatorRef& op) : Tarvo::CTask(done), fOperator(op) {}

  /// Done, and either no operator or one that has completed (or is
  /// invalid).
  bool IsDone() const override;
  bool NotDone() const override { return !IsDone(); }
  /// An operator in conflict skips this and every later conflict; true
  /// when it was.
  virtual bool SkipConflicts();

  const OperatorRef& GetOperator() const { return fOperator; }

protected:
  OperatorRef fOperator;
};

/// True when a metadata write operator of the pending list is in conflict.
bool IsMetadataOperatorInConflict();

/// The one wait callback, made on first use.
boost::shared_ptr<KelvraCore::Callback> GetWaitCallback();

/// The wait callback runs while the core waits (the core started); and
/// goes (the core stopped). The dialogs' services call them
/// (OperationDialogs.h).
void AddCoreWaitCallback();
void RemoveCoreWaitCallback();

/// StartOperator's runners and progress dialog, which the program hands to
/// the application.
OperatorRunners& GetOperatorRunners();

} // namespace KelvraUI

#endif
