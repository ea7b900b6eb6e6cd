//===- application/shell/tests/AlertFakes.h - Message alerts answered ------===//
//
// A system for the tests' application objects whose message alerts a test
// answers, standing in for the system its services had while it lives.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_ALERTFAKES_H
#define APPLICATION_SHELL_TESTS_ALERTFAKES_H

#include "application/shell/ApplicationServices.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/tests/SystemFakes.h"

namespace KelvraUI {

/// Answers one message alert in place of the framework's.
using MessageAlertRunner = MessageAlertAnswer (*)(const MessageAlertSpec& spec);

/// Answers the services' message alerts with a runner (null: the
/// replaced system's alert) from its construction to its end.
class AnsweredAlerts final : public StandInSystem {
public:
  AnsweredAlerts(ApplicationServices& services, MessageAlertRunner runner)
      : StandInSystem(services), fRunner(runner) {}
  /// The hosting application's (PApplication::Hosting).
  explicit AnsweredAlerts(MessageAlertRunner runner) : fRunner(runner) {}

  void SetRunner(MessageAlertRunner runner) { fRunner = runner; }

  MessageAlertAnswer RunMessageAlert(const MessageAlertSpec& spec) override {
    return fRunner != nullptr ? fRunner(spec) : Other().RunMessageAlert(spec);
  }

private:
  MessageAlertRunner fRunner;
};

} // namespace KelvraUI

#endif
