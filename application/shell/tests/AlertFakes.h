//===- application/shell/tests/AlertFakes.h - Message alerts answered ------===//
//
// A system for the tests' application objects whose message alerts a test
// answers: it stands in for the system its services had while it lives,
// and hands every other question on to that one.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_ALERTFAKES_H
#define APPLICATION_SHELL_TESTS_ALERTFAKES_H

#include <vector>

#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SystemServices.h"

namespace KelvraUI {

/// Answers one message alert in place of the framework's.
using MessageAlertRunner = MessageAlertAnswer (*)(const MessageAlertSpec& spec);

/// Answers the services' message alerts with a runner (null: the
/// replaced system's alert) from its construction to its end.
class AnsweredAlerts final : public SystemServices {
public:
  AnsweredAlerts(ApplicationServices& services, MessageAlertRunner runner)
      : fServices(services), fOther(services.System()), fRunner(runner) {
    fReplaced = services.SetSystem(this);
  }
  /// The hosting application's (PApplication::Hosting).
  explicit AnsweredAlerts(MessageAlertRunner runner)
      : AnsweredAlerts(PApplication::Hosting()->Services(), runner) {}
  ~AnsweredAlerts() override { fServices.SetSystem(fReplaced); }
  AnsweredAlerts(const AnsweredAlerts&) = delete;
  AnsweredAlerts& operator=(const AnsweredAlerts&) = delete;

  void SetRunner(MessageAlertRunner runner) { fRunner = runner; }

  MessageAlertAnswer RunMessageAlert(const MessageAlertSpec& spec) override {
    return fRunner != nullptr ? fRunner(spec) : fOther.RunMessageAlert(spec);
  }
  bool OtherCopyRuns() override { return fOther.OtherCopyRuns(); }
  bool StartCore() override { return fOther.StartCore(); }
  void StopCore() override { fOther.StopCore(); }
  int32_t PendingJobCount(int32_t kind) override { return fOther.PendingJobCount(kind); }
  void ExportFolderCache(const boost::shared_ptr<KelvraCore::KelvraNode>& folder) override {
    fOther.ExportFolderCache(folder);
  }
  boost::shared_ptr<KelvraCore::Operator>
  MakeRatingsOperator(const std::vector<KelvraCore::RatingEntry>& requests, int32_t mode) override {
    return fOther.MakeRatingsOperator(requests, mode);
  }
  boost::shared_ptr<KelvraCore::Operator>
  MakeLabelsOperator(const std::vector<KelvraCore::LabelEntry>& requests) override {
    return fOther.MakeLabelsOperator(requests);
  }
  uint64_t PhysicalMemory() override { return fOther.PhysicalMemory(); }
  uint64_t FreeDiskBytes() override { return fOther.FreeDiskBytes(); }
  uint32_t SystemVersion() override { return fOther.SystemVersion(); }

private:
  ApplicationServices& fServices;
  SystemServices& fOther;
  SystemServices* fReplaced = nullptr;
  MessageAlertRunner fRunner;
};

} // namespace KelvraUI

#endif
