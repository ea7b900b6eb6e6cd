//===- application/webpanels/tests/PublishRenamerTests.cpp ----------------===//
//
// A job's renditions renamed with its batch-rename preset: the preset is
// chosen by its exact name, the live files are renamed on disk in the
// first browser window and every renamed file's old and new path comes
// back; without a preset that loaded nothing runs.
//
//===----------------------------------------------------------------------===//

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "application/browser/BrowserDocuments.h"
#include "application/rename/BatchRenameElements.h"
#include "application/rename/BatchRenamePresets.h"
#include "application/rename/BatchRenameTool.h"
#include "application/rename/tests/RenameTestSupport.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/webpanels/PublishViews.h"
#include "application/shell/tests/OperatorRunnersFake.h"

namespace KelvraUI {
namespace {



bool StartRenditionRenameNow(const OperatorRef& op) {
  op->Start();
  return true;
}

class PublishRenamerTest : public testing::RenameTest {
protected:
  void SetUp() override {
    RenameTest::SetUp();
    previousRunners = process->Services().SetOperators(&runners);
  }
  void TearDown() override {
    process->Services().SetOperators(previousRunners);
    RenameTest::TearDown();
  }
  /// Background runs start at once.
  struct : FakeOperatorRunners {
    bool RunInBackground(const OperatorRef& op) override { return StartRenditionRenameNow(op); }
  } runners;
  OperatorRunners* previousRunners = nullptr;
};

TEST_F(PublishRenamerTest, TheChosenPresetRenamesTheLiveRenditionsAndHandsBackTheirNewPaths) {
  if (IsSkipped())
    return;
  BatchRenameTool tool;
  tool.AddElement(kBatchRenameText)->SetValue(testing::C("web_"));
  tool.AddElement(kBatchRenameSequenceNumber)->SetOption(kFormatOneDigit);
  tool.AddElement(kBatchRenameAutoExtension, kBatchRenamePost);
  Tarvo::CString path;
  ASSERT_TRUE(GetBatchRenamePresetFile(path, testing::C("Web"), kPresetUser));
  ASSERT_TRUE(tool.SavePresetToFile(path));
  const std::string folder = Folder("renditions");
  // A browser document of the program's, as the first browser window.
  OpenBrowserDocuments();
  process->OpenPath(KelvraCore::MakeFileSystemUri(testing::C(folder)));
  ASSERT_EQ(process->CountBrowserDocuments(), 1u);
  auto* document = static_cast<BrowserDocument*>(process->GetBrowserDocument(0));
  documents.push_back(document);
  adapters.push_back(std::make_unique<testing::FakeAdapter>());
  document->GetWindow()->UnregisterNodeAdapter(1);
  ASSERT_TRUE(document->GetWindow()->RegisterNodeAdapter(1, adapters.back().get()));
  // Held, as the publish operator's nodes are, with their item data read.
  const testing::KelvraNodeRef x = FileNode("renditions/x.jpg", "X");
  const testing::KelvraNodeRef y = FileNode("renditions/y.jpg", "Y");

  PublishRenamer renamer;
  EXPECT_FALSE(renamer.Choose("web")) << "the name is matched exactly";
  EXPECT_FALSE(renamer.Run({folder + "/x.jpg"}, [](const PublishRenamer::Renamed&) {}));
  ASSERT_TRUE(renamer.Choose("Web"));
  EXPECT_FALSE(renamer.Run({folder + "/gone.jpg"}, [](const PublishRenamer::Renamed&) {}))
      << "no live file, no run";

  bool done = false;
  PublishRenamer::Renamed renamed;
  ASSERT_TRUE(renamer.Run({folder + "/x.jpg", folder + "/gone.jpg", folder + "/y.jpg"},
                          [&](const PublishRenamer::Renamed& pairs) {
                            renamed = pairs;
                            done = true;
                          }));
  while (!done) {
    while (process->NextProcessEvent() != nullptr)
      process->DispatchProcessEvent();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::sort(renamed.begin(), renamed.end());
  EXPECT_EQ(renamed, (PublishRenamer::Renamed{{folder + "/x.jpg", folder + "/web_1.jpg"},
                                              {folder + "/y.jpg", folder + "/web_2.jpg"}}));
  EXPECT_TRUE(std::filesystem::exists(folder + "/web_1.jpg"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/web_2.jpg"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/x.jpg"));
}

} // namespace
} // namespace KelvraUI
