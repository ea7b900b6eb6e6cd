//===- formats/pluginruntime/tests/RuntimeTestSupport.h - Test host --------===//
//
// A host for the runtime's tests: a host procedure table that records the
// errors reported and the notifications sent, a journal suite that the test
// plug-ins note their messages in, and private plug-in folders filled with
// copies of the test plug-ins.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINRUNTIME_TESTS_RUNTIMETESTSUPPORT_H
#define FORMATS_PLUGINRUNTIME_TESTS_RUNTIMETESTSUPPORT_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/pluginruntime/QZFileSpecs.h"
#include "formats/pluginruntime/RuntimeInternal.h"
#include "formats/pluginruntime/tests/plugins/TestJournal.h"

namespace qztest {

struct JournalEntry {
  std::string plugin; // the plug-in's name
  std::string caller;
  std::string selector;
  void* globals;
  int32_t state;
};

/// Everything the host procedures saw.
struct HostLog {
  std::vector<QZErr> reports;
  std::vector<int32_t> notices;
  std::vector<std::string> started;     // names, notification kind 5
  std::vector<QZErr> startupFailures;   // errors, notification kind 4
  std::vector<JournalEntry> journal;
  int allocationsLeft = -1;             // -1: no limit
  int filterPlainAnswer = 1;            // filterItem kind 3
  std::vector<std::string> deferred;    // names deferStartup answers yes for
};

extern HostLog gLog;

/// A host table whose procedures write into gLog.
QZHostProcs MakeHostProcs();

/// Names of the journal entries for a selector, in order.
std::vector<std::string> Receivers(const std::string& selector);

/// A private folder removed when the object goes. The plug-in copies in it
/// stay on disk, linked from a folder of the process's, until the process
/// ends: the runtime keeps a bundle's resources open for the process and
/// knows them by the file's device and inode, so a copy deleted earlier
/// would free its inode for a later test's copy, which would then be handed
/// this one's resources.
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return fPath; }
  /// Copies a test plug-in (by file name, "qz-twin.so") into the folder (or
  /// a sub-folder), mode 0755.
  std::string AddPlugin(const std::string& file, const std::string& as = "",
                        const std::string& sub = "");
  std::string AddFile(const std::string& name, const std::string& bytes = "x");
  std::string AddFolder(const std::string& name);
  QZPlatformFileSpecification Spec(const std::string& relative = "") const;

private:
  std::string fPath;
  std::vector<std::string> fPlugins;
};

/// Starts the runtime with the test host (and its journal suite) and
/// shuts it down at the end.
class RuntimeTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  QZErr Start(const QZPlatformFileSpecification* folder = nullptr, int32_t options = 0);
  QZPlugin* Named(const char* name);
  QZWord Word(const char* text);

  QZHostProcs fProcs = {};
  bool fStarted = false;
};

} // namespace qztest

#endif
