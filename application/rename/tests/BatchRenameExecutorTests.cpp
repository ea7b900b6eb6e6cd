//===- application/rename/tests/BatchRenameExecutorTests.cpp --------------===//
//
// A saved preset applied to real files without the dialog: the names are
// computed, the rename operator runs on its thread and the files on disk
// end under their new names; a preset that cannot be read, a busy window
// and a second run are refused.
//
//===----------------------------------------------------------------------===//

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "application/rename/BatchRenameDialog.h"
#include "application/rename/BatchRenameElements.h"
#include "application/rename/BatchRenamePresetExecutor.h"
#include "application/rename/tests/RenameTestSupport.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/fileops/RenameOperator.h"
#include "application/shell/tests/OperatorRunnersFake.h"

namespace KelvraUI {
namespace {

using testing::C;
using Tarvo::CString;
using testing::KelvraNodeRef;
using testing::S;

// Shared by the test's thread and whichever thread delivers the callback, so calls is read and
// written under the mutex.
struct Completion {
  std::mutex mutex;
  std::condition_variable done;
  int calls = 0;
};

// The cast relies on Callback() having wrapped a Completion pointer as the user data; any other
// payload here would be misread.
void OnCompletion(int32_t, int32_t, const KelvraCore::NoticeRef&,
                  const KelvraCore::UserDataRef& data) {
  auto* completion = static_cast<Completion*>(data.get());
  std::lock_guard<std::mutex> hold(completion->mutex);
  ++completion->calls;
  completion->done.notify_all();
}

/// The window of the run, and whether it held back its cells' rebuild when
/// the operator started.
BrowserWindow* gExecutorWindow = nullptr;
// Written by StartNow on each start; it says something about the window only when a test has set
// gExecutorWindow before the run, and is false otherwise.
bool gExecutorHeldAtStart = false;

// Samples the window before Start, because afterwards the operator may already be renaming or even
// done, and the flag would no longer show the state at the start.
bool StartNow(const OperatorRef& op) {
  gExecutorHeldAtStart = gExecutorWindow != nullptr && gExecutorWindow->IsRenameInProgress();
  op->Start();
  return true;
}

class BatchRenameExecutorTest : public testing::RenameTest {
protected:
  // The base fixture is set up first and taken down last, so the runners are swapped in and out
  // while the process is there to hold them.
  void SetUp() override {
    RenameTest::SetUp();
    previousRunners = process->Services().SetOperators(&runners);
  }
  void TearDown() override {
    process->Services().SetOperators(previousRunners);
    RenameTest::TearDown();
  }
  /// A user preset "name" of the tool's elements.
  BatchRenamePresetInfo Save(const char* name, BatchRenameTool& tool) {
    // The file's path is worked out from the name and the user kind, and the returned info carries
    // the same name and kind, which is how the executor finds the file again.
    CString path;
    EXPECT_TRUE(GetBatchRenamePresetFile(path, C(name), kPresetUser));
    EXPECT_TRUE(tool.SavePresetToFile(path));
    return {C(name), C(name), kPresetUser};
  }
  KelvraCore::CallbackRef Callback() {
    // The deleter does nothing: completion is a member of the fixture, not of the callback. The
    // callback must therefore not be invoked after the fixture is gone.
    return KelvraCore::MakeCallback(&OnCompletion,
                                    KelvraCore::UserDataRef(&completion, [](Completion*) {}));
  }
  /// Runs the main thread's events until the run has told its caller.
  void WaitForCompletion() {
    // Any count above zero ends the wait, including one left from an earlier run, so a test that
    // runs twice must set calls back to zero in between.
    for (;;) {
      {
        // The lock is confined to this block. OnCompletion takes the same mutex and may be called
        // from the events dispatched below, on this very thread, which would deadlock if the lock
        // were still held.
        std::lock_guard<std::mutex> hold(completion.mutex);
        if (completion.calls > 0)
          return;
      }
      // Empties the whole queue before sleeping, so a chain of events that post one another isn't
      // slowed by a millisecond per step.
      while (process->NextProcessEvent() != nullptr)
        process->DispatchProcessEvent();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Gives each entry as name=contents, so one comparison checks both the new names and that each
  // name holds the right file: a.jpg containing x gives "a.jpg=x".
  std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      out.push_back(entry.path().filename().string() + "=" +
                    std::string(std::istreambuf_iterator<char>(
                                    *std::make_unique<std::ifstream>(entry.path())),
                                {}));
    // Directory iteration has no set order; sorting lets the tests compare with a fixed list.
    std::sort(out.begin(), out.end());
    return out;
  }
  /// Background runs start at once.
  struct : FakeOperatorRunners {
    bool RunInBackground(const OperatorRef& op) override { return StartNow(op); }
  } runners;
  // What SetOperators returned for the runners in place before the test, kept so that TearDown can
  // put them back.
  OperatorRunners* previousRunners = nullptr;
  Completion completion;
};

TEST_F(BatchRenameExecutorTest, APresetRenamesTheFilesOnDiskInOrderWithTheirSidecars) {
  if (IsSkipped())
    return;
  BatchRenameTool tool;
  // Builds Trip_, then a two-digit number, then each file's own extension, which is in the post
  // list and so comes last.
  tool.AddElement(kBatchRenameText)->SetValue(C("Trip_"));
  tool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatTwoDigits);
  tool.AddElement(kBatchRenameAutoExtension, kBatchRenamePost);
  const BatchRenamePresetInfo preset = Save("Trip", tool);
  const std::string folder = Folder("shoot");
  BrowserDocument* document = Open(folder);
  // Written before FileNode is called, since that makes a missing file with "x" but leaves an
  // existing one alone. The distinct contents show later which file got which name.
  std::ofstream(folder + "/b.jpg") << "B";
  std::ofstream(folder + "/a.NEF") << "A";
  std::ofstream(folder + "/a.xmp") << "AX";
  const KelvraNodeRef raw = FileNode("shoot/a.NEF"), sidecar = FileNode("shoot/a.xmp"),
                      jpeg = FileNode("shoot/b.jpg");
  BatchRenamePresetExecutor executor(preset);
  ASSERT_TRUE(executor.IsLoaded());
  // Set before Run, as StartNow reads it when the operator starts, and cleared after the wait so
  // that no later start looks at this test's window.
  gExecutorWindow = document->GetWindow();
  // The list's order decides the numbers: the raw file takes 01, its sidecar shares it, and the
  // jpeg takes 02 rather than 03.
  ASSERT_TRUE(executor.Run(document->GetWindow(), {raw, sidecar, jpeg}, Callback()));
  WaitForCompletion();
  gExecutorWindow = nullptr;
  EXPECT_EQ(Files(folder),
            (std::vector<std::string>{"Trip_01.NEF=A", "Trip_01.xmp=AX", "Trip_02.jpg=B"}))
      << "the sidecar follows its raw file and takes no number of its own";
  EXPECT_EQ(document->GetWindow()->GetOperationState(), BrowserWindow::kIdle);
  EXPECT_FALSE(executor.IsRunning());
  EXPECT_TRUE(gExecutorHeldAtStart) << "the window holds back its rebuild while the files are renamed";
  EXPECT_FALSE(document->GetWindow()->IsRenameInProgress()) << "and refreshes once after";
  // Which node became which, by their paths.
  std::map<std::string, std::string> renamed;
  // Pairs with a null side are passed over. Cutting folder.size() + 1 characters drops the folder
  // and its slash, leaving just the file name.
  for (const auto& [from, to] : executor.GetRenameResults())
    if (from && to)
      renamed[S(from->GetFilePath()).substr(folder.size() + 1)] =
          S(to->GetFilePath()).substr(folder.size() + 1);
  EXPECT_EQ(renamed, (std::map<std::string, std::string>{{"a.NEF", "Trip_01.NEF"},
                                                         {"a.xmp", "Trip_01.xmp"},
                                                         {"b.jpg", "Trip_02.jpg"}}));
}

TEST_F(BatchRenameExecutorTest, AnUnreadablePresetRenamesNothing) {
  if (IsSkipped())
    return;
  CString path;
  ASSERT_TRUE(GetBatchRenamePresetFile(path, C("Broken"), kPresetUser));
  // Well-formed XML, but its one element has no type, so no element can be read from it and the
  // preset doesn't load.
  std::ofstream(S(path)) << "<setting><element value='no type'/></setting>";
  const std::string folder = Folder("kept");
  BrowserDocument* document = Open(folder);
  const KelvraNodeRef file = FileNode("kept/a.jpg");
  // Two ways to fail: a file without a usable element, and a name for which no file was written.
  for (const char* name : {"Broken", "Missing"}) {
    BatchRenamePresetExecutor executor({C(name), C(name), kPresetUser});
    EXPECT_FALSE(executor.IsLoaded());
    EXPECT_FALSE(executor.Run(document->GetWindow(), {file}, Callback())) << name;
  }
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"a.jpg=x"}));
}

TEST_F(BatchRenameExecutorTest, ABusyWindowRefusesTheRunAndTheCallbackStillComes) {
  if (IsSkipped())
    return;
  BatchRenameTool tool;
  // A fixed whole name with no extension element: had the run renamed anything, the folder would
  // list new.jpg instead of a.jpg.
  tool.AddElement(kBatchRenameText)->SetValue(C("new.jpg"));
  const BatchRenamePresetInfo preset = Save("New", tool);
  const std::string folder = Folder("busy");
  BrowserDocument* document = Open(folder);
  const KelvraNodeRef file = FileNode("busy/a.jpg");
  BatchRenamePresetExecutor executor(preset);
  // Without a window or without files Run returns false, unlike the busy case below, where it
  // returns true.
  EXPECT_FALSE(executor.Run(nullptr, {file}, Callback()));
  EXPECT_FALSE(executor.Run(document->GetWindow(), {}, Callback()));
  // Takes the window's operation slot, so the run that follows finds it occupied.
  ASSERT_TRUE(document->GetWindow()->BeginOperation());
  // True here means that the callback will come, not that files were renamed; the unchanged folder
  // below shows the difference.
  ASSERT_TRUE(executor.Run(document->GetWindow(), {file}, Callback()));
  WaitForCompletion();
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"a.jpg=x"}));
  EXPECT_EQ(document->GetWindow()->GetOperationState(), BrowserWindow::kOperation)
      << "the slot stays with the operation that holds it";
}

/// A scripted model's own operator: it ends when the test says so.
class ModelOperator : public KelvraCore::Operator {
public:
  ModelOperator() : Operator(0) { SetType(KelvraCore::kOperatorTypeBackground); }
  // Only counts and reports itself in progress. It never finishes by itself, which lets the test
  // look at the run while the operator is still going.
  void Start() override {
    ++starts;
    SetProcessingStatus(KelvraCore::kProcessingInProgress);
  }
  int starts = 0;
};

// What MakeModelRename hands back; null stands for a model that makes no operator.
boost::shared_ptr<ModelOperator> gModelOperator;
// Filled per request in a fixed order: the number of files and whether a model came along, then
// each name, then the title.
std::vector<std::string> gModelAsked;

/// A model that renames its own nodes, recording what it is asked.
struct RecordedModelRenames final : ModelRenameServices {
  KelvraCore::OperatorRef MakeModelRename(const KelvraCore::ExtensionModelRef& model,
                                          const KelvraCore::NodeList& files, const CString& title,
                                          const std::vector<CString>& names, bool& served) override {
    // Set even when the returned operator is null, so the caller can tell a model that took the
    // request from one that left it to the core.
    served = true;
    gModelAsked.push_back(std::to_string(files.size()) + (model ? " files, a model" : " files"));
    for (const CString& name : names)
      gModelAsked.push_back(name.UTF8String());
    gModelAsked.push_back(title.UTF8String());
    return gModelOperator;
  }
};

TEST_F(BatchRenameExecutorTest, AScriptedModelRenamesItsFilesWithItsOwnOperatorAndTheRunEndsWithIt) {
  if (IsSkipped())
    return;
  BatchRenameTool tool;
  tool.AddElement(kBatchRenameText)->SetValue(C("n"));
  tool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatOneDigit);
  tool.AddElement(kBatchRenameAutoExtension, kBatchRenamePost);
  const BatchRenamePresetInfo preset = Save("Scripted", tool);
  const std::string folder = Folder("scripted");
  BrowserDocument* document = Open(folder);
  std::ofstream(folder + "/b.jpg") << "B";
  const KelvraNodeRef a = FileNode("scripted/a.jpg"), b = FileNode("scripted/b.jpg");
  RecordedModelRenames modelRenames;
  // The services get the address of a local object, so it must be unregistered before the test
  // returns, as is done after the loop.
  process->Services().SetModelRenames(&modelRenames);
  for (const bool withOperator : {true, false}) {
    SCOPED_TRACE(withOperator ? "the model makes an operator" : "the model makes none");
    gModelAsked.clear();
    // A new operator for each pass that uses one, so that starts counts from zero.
    gModelOperator = withOperator ? boost::make_shared<ModelOperator>() : nullptr;
    // Without this the second pass would see the first pass's count and WaitForCompletion would
    // return at once.
    completion.calls = 0;
    BatchRenamePresetExecutor executor(preset);
    ASSERT_TRUE(executor.Run(document->GetWindow(), {a, b}, Callback()));
    // Both passes expect n1 and n2: each executor loads the preset afresh, so the numbering
    // doesn't run on to n3.
    EXPECT_EQ(gModelAsked, (std::vector<std::string>{"2 files, a model", "n1.jpg", "n2.jpg", "Renaming files"}));
    EXPECT_EQ(document->GetWindow()->GetOperationState(), BrowserWindow::kIdle)
        << "the window is free as soon as the model's operator starts";
    EXPECT_FALSE(document->GetWindow()->IsRenameInProgress());
    EXPECT_EQ(executor.GetOperator(), nullptr) << "no rename of the core's";
    if (withOperator) {
      EXPECT_EQ(gModelOperator->starts, 1);
      EXPECT_TRUE(executor.IsRunning()) << "the run lasts while the model's operator does";
      // This status change is what ends the run; in the pass without an operator the completion
      // must arrive with no such help.
      gModelOperator->SetProcessingStatus(KelvraCore::kProcessingCompleted);
    }
    WaitForCompletion();
    EXPECT_EQ(completion.calls, 1);
    EXPECT_FALSE(executor.IsRunning());
  }
  process->Services().SetModelRenames(nullptr);
  gModelOperator.reset();
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"a.jpg=x", "b.jpg=B"})) << "the model renames, not the core";
}

} // namespace
} // namespace KelvraUI
