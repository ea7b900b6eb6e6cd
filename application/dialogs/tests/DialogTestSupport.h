//===- application/dialogs/tests/DialogTestSupport.h ----------------------===//
//
// The browser's test world (documents over real folders, the application
// object, alerts recorded) with the dialogs installed, message alerts
// answered from a script and recorded, and a scripted operator on the real
// operator base whose reports reach its callback as its thread's would.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_TESTS_DIALOGTESTSUPPORT_H
#define APPLICATION_DIALOGS_TESTS_DIALOGTESTSUPPORT_H

#include <array>
#include <atomic>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "application/browser/tests/BrowserTestSupport.h"
#include "application/dialogs/FileTaskProgress.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/OperatorRunners.h"
#include "application/dialogs/RenameFolderTask.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/fileops/FileOperators.h"
#include "core/services/Operator.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTask.h"

namespace KelvraUI::testing {

/// An operator whose statuses the test sets and whose answers it records.
class ScriptedOperator : public KelvraCore::Operator {
public:
  explicit ScriptedOperator(int32_t type, int32_t purpose = KelvraCore::kPurposeCopy) {
    SetType(type);
    fPurpose = purpose;
  }
  void Start() override {
    ++starts;
    if (throwOnStart)
      throw std::runtime_error("cannot start");
    if (startsRunning)
      SetProcessingStatus(KelvraCore::kProcessingInProgress);
    if (completesOnStart) {
      SetOperationStatus(KelvraCore::kOperationSucceeded);
      SetProcessingStatus(KelvraCore::kProcessingCompleted);
    }
  }
  void Stop() override { ++stops; }
  void ResolveConflict(int32_t type, int32_t resolution, int32_t scope) override {
    resolutions.push_back({type, resolution, scope});
  }
  Tarvo::CString GetConflictMessage() const override { return conflictMessage; }
  void SetNodes(const KelvraCore::NodeList& nodes) { fNodes = nodes; }

  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
  bool throwOnStart = false;
  bool startsRunning = true;
  bool completesOnStart = false;
  std::vector<std::array<int32_t, 3>> resolutions;
  Tarvo::CString conflictMessage;
};
using ScriptedRef = boost::shared_ptr<ScriptedOperator>;

/// Sets the statuses and reports them through the callback (on the main
/// thread: delivered at once).
inline void Report(const ScriptedRef& op, int32_t operation, int32_t processing) {
  op->SetOperationStatus(operation);
  op->SetProcessingStatus(processing);
  KelvraCore::SendOperatorMessage(op);
}
inline void ReportProgress(const ScriptedRef& op, double percentage) {
  op->SetPercentageComplete(percentage);
  Report(op, KelvraCore::kOperationIncomplete, KelvraCore::kProcessingInProgress);
}
/// A conflict of type with the record's paths; processed of total items.
inline void ReportConflict(const ScriptedRef& op, int32_t type, const std::string& original,
                           const std::string& current, uint32_t processed = 0, uint32_t total = 1) {
  KelvraCore::OperatorConflictInfo info;
  info.conflictType = type;
  info.originalPath = C(original);
  info.currentPath = C(current);
  op->SetConflictInfo(info);
  op->SetProcessedNodeCount(processed);
  op->SetTotalNodeCount(total);
  Report(op, KelvraCore::kOperationInConflict, KelvraCore::kProcessingAwaitingResume);
}
inline void ReportError(const ScriptedRef& op, int32_t type, const std::string& path) {
  KelvraCore::OperatorConflictInfo info;
  info.conflictType = type;
  info.originalPath = info.currentPath = C(path);
  op->SetConflictInfo(info);
  Report(op, KelvraCore::kOperationInError, KelvraCore::kProcessingInProgress);
}

/// Message alerts answered from a script, each one recorded.
struct ScriptedAlerts {
  static inline std::vector<MessageAlertSpec> shown;
  static inline std::deque<MessageAlertAnswer> answers;
  static MessageAlertAnswer Run(const MessageAlertSpec& spec) {
    shown.push_back(spec);
    if (answers.empty())
      return {spec.defaultButton, false};
    const MessageAlertAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  /// The labels of the alert's buttons that were relabelled, in order.
  static std::vector<std::string> Labels(const MessageAlertSpec& spec) {
    std::vector<std::string> out;
    for (const auto& [id, label] : spec.buttonLabels) {
      Tarvo::CString text = label;
      out.push_back(S(text.ConvertZString()));
    }
    return out;
  }
};

class DialogTest : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped())
      return;
    // Running, as the program is once started (modal runners refuse to
    // start operators in a closed application).
    process->Open();
    InstallDialogs();
    process->Services().SetOperators(&GetOperatorRunners());
    process->Services().SetFileTasks(&GetFileTaskServices());
    process->Services().SetFolderRenames(&GetFolderRenameServices());
    process->Documents().SetOperationWindows(&GetOperationWindowHost());
    KelvraCore::InstallFileOperators();
    ScriptedAlerts::shown.clear();
    ScriptedAlerts::answers.clear();
    previousRunner = SetMessageAlertRunner(&ScriptedAlerts::Run);
    ForgetRunOnlyAnswers();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      Pump();
      DeleteAllOperationDialogs();
      SetMessageAlertRunner(previousRunner);
      process->SetDisplayDialogs(0);
    }
    BrowserTest::TearDown();
  }
  /// Runs the queued process events, the deletion requests among them.
  void Pump() {
    for (int i = 0; i < 1000 && process->NextProcessEvent() != nullptr; ++i)
      process->DispatchProcessEvent();
  }
  static ScriptedRef Scripted(int32_t type, int32_t purpose = KelvraCore::kPurposeCopy) {
    return boost::make_shared<ScriptedOperator>(type, purpose);
  }
  /// A task on the application's stack, so that clearing it shows.
  void PushTask() {
    struct Nothing : Tarvo::CTask {
      Nothing() : Tarvo::CTask(false) {}
      void DoUndo() override {}
      void DoRedo() override {}
    };
    process->GetTaskStack()->Do(new Nothing);
  }
  unsigned long UndoCount() { return process->GetTaskStack()->UndoCount(); }

  MessageAlertRunner previousRunner = nullptr;
};

} // namespace KelvraUI::testing

#endif
