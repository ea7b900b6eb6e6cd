//===- application/shell/tests/SystemFakes.h - A system standing in --------===//
//
// A base for the tests' systems that stand in for the one an application's
// services have: it takes that one's place while it lives and hands every
// question on to it, so that a test overrides only what it watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_SYSTEMFAKES_H
#define APPLICATION_SHELL_TESTS_SYSTEMFAKES_H

#include <string>
#include <vector>

#include "application/shell/ApplicationServices.h"
#include "application/shell/CompanionLauncher.h"
#include "application/shell/PApplication.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SystemServices.h"

namespace KelvraUI {

class StandInSystem : public SystemServices {
public:
  explicit StandInSystem(ApplicationServices& services)
      : fServices(services), fOther(services.System()) {
    fReplaced = services.SetSystem(this);
  }
  /// The hosting application's (PApplication::Hosting).
  StandInSystem() : StandInSystem(PApplication::Hosting()->Services()) {}
  ~StandInSystem() override { fServices.SetSystem(fReplaced); }
  StandInSystem(const StandInSystem&) = delete;
  StandInSystem& operator=(const StandInSystem&) = delete;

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
  size_t ImageDeviceCount() override { return fOther.ImageDeviceCount(); }
  CompanionLocation Companion() override { return fOther.Companion(); }
  bool LanguageShips(const Tarvo::CString& code) override { return fOther.LanguageShips(code); }
  bool UpdateColorSettings() override { return fOther.UpdateColorSettings(); }
  bool RevealFolder(const std::string& folder) override { return fOther.RevealFolder(folder); }
  MessageAlertAnswer RunMessageAlert(const MessageAlertSpec& spec) override {
    return fOther.RunMessageAlert(spec);
  }

protected:
  /// The system it stands in for.
  SystemServices& Other() const { return fOther; }

private:
  ApplicationServices& fServices;
  SystemServices& fOther;
  SystemServices* fReplaced = nullptr;
};

} // namespace KelvraUI

#endif
