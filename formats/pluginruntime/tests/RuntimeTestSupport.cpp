//===- formats/pluginruntime/tests/RuntimeTestSupport.cpp - Test host ------===//
#include "formats/pluginruntime/tests/RuntimeTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace qztest {

using namespace Velmira::qz;
namespace fs = std::filesystem;

// Shared by the host procedures below, which ignore their user-data argument and find their state
// here. RuntimeTest::SetUp puts a new HostLog in its place, so no test sees entries or limits left
// by an earlier one.
HostLog gLog;

namespace {

// The budget counts successes: with allocationsLeft at 2, two calls succeed and the third returns
// null. A negative value is never counted down.
void* LimitedAllocate(int32_t size, void*) {
  if (gLog.allocationsLeft == 0)
    return nullptr;
  if (gLog.allocationsLeft > 0)
    --gLog.allocationsLeft;
  // malloc(0) may return null, which the runtime would take for a failed allocation, so a zero
  // size asks for one byte.
  return std::malloc(size ? size : 1);
}
void Release(void* p, void*) { std::free(p); }
// Fails once the budget is zero but never uses it up. On that failure the old block is left as it
// was and still belongs to the caller.
void* Resize(void* p, int32_t size, void*) {
  if (gLog.allocationsLeft == 0)
    return nullptr;
  return std::realloc(p, size ? size : 1);
}
void Report(QZErr err, void*) { gLog.reports.push_back(err); }

std::string NameOf(QZPlugin* p) { return p && p->name ? p->name : ""; }

// The type behind data depends on kind, so it is cast only for the two kinds whose record is known
// here.
void Notice(int32_t kind, void* data, void*) {
  gLog.notices.push_back(kind);
  if (kind == kQZNotifyStartingPlugin)
    gLog.started.push_back(NameOf(static_cast<QZPlugin*>(data)));
  if (kind == kQZNotifyStartupFailed)
    gLog.startupFailures.push_back(static_cast<QZStartupFailure*>(data)->error);
}

QZBool Defer(QZPlugin* p) {
  for (const auto& n : gLog.deferred)
    if (n == NameOf(p))
      return 1;
  return 0;
}

// The texts are copied, so an entry stays readable after its plug-in or string pool is gone. Null
// words become empty strings.
void Note(QZPlugin* self, QZWord caller, QZWord selector, void* globals, int32_t state) {
  gLog.journal.push_back({NameOf(self), caller ? caller : "", selector ? selector : "", globals, state});
}

const TestJournalSuite kJournal = {Note};

/// Where the plug-in copies of the tests stay linked until the process ends.
const fs::path& KeptCopies() {
  // The path is allocated and never destroyed, because the exit handler still reads it while
  // static objects are being torn down. It is empty if the folder could not be made.
  static const fs::path& kept = *new fs::path([] {
    std::string t = (fs::temp_directory_path() / "qz-kept-XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr)
      return std::string();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(KeptCopies(), ec);
    });
    return t;
  }());
  return kept;
}

} // namespace

QZHostProcs MakeHostProcs() {
  QZHostProcs p = {};
  p.allocateBlock = LimitedAllocate;
  p.freeBlock = Release;
  p.reallocateBlock = Resize;
  p.allocateRecord = LimitedAllocate;
  p.freeRecord = Release;
  p.reportError = Report;
  p.notify = Notice;
  // The plain start-up question is answered from gLog, so a test can change the answer while the
  // runtime runs.
  p.filterItem = [](int32_t kind, const void* item) -> QZBool {
    if (kind == kQZFilterPlainStartup)
      return static_cast<QZBool>(gLog.filterPlainAnswer);
    return DefaultFilterItem(kind, item);
  };
  p.deferStartup = Defer;
  return p;
}

std::vector<std::string> Receivers(const std::string& selector) {
  std::vector<std::string> out;
  for (const auto& e : gLog.journal)
    if (e.selector == selector)
      out.push_back(e.plugin);
  return out;
}

TempFolder::TempFolder() {
  std::string base = (fs::temp_directory_path() / "qz-test-XXXXXX").string();
  char* made = ::mkdtemp(base.data());
  EXPECT_NE(made, nullptr);
  // Resolves symbolic links in the temporary path, so that Path() and Spec() name the real folder.
  fPath = fs::canonical(base).string();
}

TempFolder::~TempFolder() {
  // Counts across all TempFolder objects, so links to copies with equal file names do not collide.
  static int kept = 0;
  std::error_code ec;
  // The links must be made before the folder is removed, since they keep each file's inode in use.
  // Errors go to ec because a destructor must not throw.
  for (const std::string& copy : fPlugins)
    if (!KeptCopies().empty())
      fs::create_hard_link(copy, KeptCopies() / std::to_string(kept++), ec);
  // A test may have taken permissions away from the folder, and without them its contents could
  // not be deleted.
  fs::permissions(fPath, fs::perms::owner_all, fs::perm_options::replace, ec);
  fs::remove_all(fPath, ec);
}

std::string TempFolder::AddPlugin(const std::string& file, const std::string& as,
                                  const std::string& sub) {
  const fs::path folder = sub.empty() ? fs::path(fPath) : fs::path(fPath) / sub;
  fs::create_directories(folder);
  const fs::path to = folder / (as.empty() ? file : as);
  fs::copy_file(fs::path(QZ_TEST_PLUGIN_DIR) / file, to, fs::copy_options::overwrite_existing);
  ::chmod(to.c_str(), 0755);
  fPlugins.push_back(to.string());
  return to.string();
}

std::string TempFolder::AddFile(const std::string& name, const std::string& bytes) {
  const fs::path to = fs::path(fPath) / name;
  fs::create_directories(to.parent_path());
  // The temporary stream is closed at the end of this statement, so the bytes are written before
  // the path is returned.
  std::ofstream(to, std::ios::binary) << bytes;
  return to.string();
}

std::string TempFolder::AddFolder(const std::string& name) {
  const fs::path to = fs::path(fPath) / name;
  fs::create_directories(to);
  ::chmod(to.c_str(), 0755);
  return to.string();
}

QZPlatformFileSpecification TempFolder::Spec(const std::string& relative) const {
  QZPlatformFileSpecification spec;
  const std::string path = relative.empty() ? fPath : fPath + "/" + relative;
  EXPECT_EQ(QZMakeFileSpecification(path.c_str(), &spec), 0) << path;
  return spec;
}

void RuntimeTest::SetUp() {
  gLog = HostLog();
  fProcs = MakeHostProcs();
}

void RuntimeTest::TearDown() {
  // Starts nest, so one shutdown is needed for each. A failing shutdown leaves TearDown through
  // the ASSERT instead of looping forever.
  while (fStarted && g.startCount > 0)
    ASSERT_EQ(QZShutdownRuntime(), 0);
  // Every record the runtime made is gone again.
  EXPECT_EQ(g.outstandingBlocks, 0);
  // The debugging switch outlives a shutdown and cannot be changed while blocks exist, so it is
  // reset only at a zero count.
  if (g.blockDebugging && g.outstandingBlocks == 0)
    SetBlockDebugging(0);
}

// The runtime keeps the address of fProcs. Call this once per run: a second call would register
// the journal suite's key again, which AddSuite refuses.
QZErr RuntimeTest::Start(const QZPlatformFileSpecification* folder, int32_t options) {
  const QZErr err = QZStartupRuntime(&fProcs, folder, options);
  if (err == 0) {
    fStarted = true;
    QZSuite* suite = nullptr;
    EXPECT_EQ(AddSuite(nullptr, nullptr, kTestJournalSuite, 1, 1, &kJournal, &suite), 0);
  }
  return err;
}

QZPlugin* RuntimeTest::Named(const char* name) {
  QZPlugin* p = nullptr;
  kPluginsSuite.GetNamedPlugin(name, &p);
  return p;
}

QZWord RuntimeTest::Word(const char* text) {
  QZWord w = nullptr;
  EXPECT_EQ(Intern(nullptr, text, &w), 0);
  return w;
}

} // namespace qztest
