//===- application/dialogs/tests/GloamOperationsTests.cpp -----------------===//
//
// Raw-converter settings on a selection of real files, with the converter
// and the alert with the link scripted: which files reach the converter,
// what its results do, and which alert each selection gets.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "application/dialogs/GloamOperations.h"
#include "application/dialogs/LinkAndCommandAlerts.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "common/FileSystemUtilities.h"
#include "common/ZFileSpec.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CManualClock.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CString;

// Runs ApplyGloamSettings over small files on disk, while the converter, the alert with the link
// and the image editor are replaced by functions that record into the static members of this
// struct. A test fills results and settings, makes the call through the fixture's hooks, then
// compares what was recorded and which nodes landed in the deletions list. Static members outlive
// a single test, so SetUp resets them before it installs the hooks. Ordinary alerts are counted
// and answered through the helpers of the test base instead.
struct Converter {
  static inline std::vector<std::string> given; // file names reaching the converter
  static inline std::vector<std::array<bool, 4>> results;
  static inline std::vector<std::string> settings;
  static inline int linkAlerts = 0;
  static inline KelvraCore::NodeList opened;
  static inline std::vector<std::string> openedSettings;
  static void Reset() {
    given.clear();
    results.clear();
    settings.clear();
    linkAlerts = 0;
    opened.clear();
    openedSettings.clear();
  }
  // Judges by extension alone and never opens the file. The match is exact: "cr2" is supported,
  // "xyz" is rejected, and anything else, "txt" included, is no raw file at all.
  static Velmira::RawSupportType Handled(const ZFileSpec&, const CString& extension) {
    const std::string e = extension.UTF8String();
    return e == "cr2" ? Velmira::kRawFile : e == "xyz" ? Velmira::kRawRejected : Velmira::kRawNone;
  }
  // Scripted values are matched by position in the list of the current call, not by name, and the
  // index restarts at zero on each call. Files beyond the end of a vector keep the flags and data
  // they came with. Names pile up in given across calls, so a test that calls twice has to clear
  // it in between.
  static bool Apply(std::list<Velmira::FBBulkInfo>& files, const KelvraCommon::GloamParams&) {
    size_t i = 0;
    for (Velmira::FBBulkInfo& file : files) {
      given.push_back(file.spec.GetBaseName(true, false).UTF8String());
      if (i < results.size())
        for (int b = 0; b < 4; ++b)
          file.resultFlags[b] = results[i][b];
      if (i < settings.size()) {
        // One extra byte carries the terminating null, so "<x/>" takes 5 bytes. An empty setting
        // still allocates a 1 byte buffer holding just the null. The pointer leaves with the file
        // record; nothing is kept here.
        file.resultData = Tarvo::MemAlloc(settings[i].size() + 1, true);
        std::memcpy(file.resultData, settings[i].c_str(), settings[i].size() + 1);
      }
      ++i;
    }
    return true;
  }
};

class Gloam : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be checked again
    // here. TearDown runs after a skip as well and makes the same check.
    if (IsSkipped())
      return;
    Converter::Reset();
    calls.available = [] { return true; };
    calls.handledFile = &Converter::Handled;
    calls.applySettings = &Converter::Apply;
    calls.runLinkAlert = [](MessageAlertWithURL&) { ++Converter::linkAlerts; };
    calls.openInImageEditor = [](const KelvraCore::NodeList& nodes, const std::vector<std::string>& s) {
      Converter::opened = nodes;
      Converter::openedSettings = s;
    };
    folder = Folder("raws");
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The pending edits sit in a singleton, so a commit left scheduled by one test would make
      // the next one ask its question too.
      PendingMetadataEdits::GetInstance().Clear();
    }
    DialogTest::TearDown();
  }
  KelvraCore::KelvraNodeRef File(const std::string& name) {
    const std::string path = folder + "/" + name;
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before a node is made for it.
    std::ofstream(path) << "raw";
    return KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(CString::FromUTF8(path)));
  }
  KelvraCore::KelvraNodeRef Directory(const std::string& name) {
    const std::string path = Folder("raws/" + name);
    return KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(CString::FromUTF8(path)));
  }
  static KelvraCommon::GloamParams Kind(int32_t kind) {
    KelvraCommon::GloamParams p;
    p.kind = kind;
    return p;
  }
  GloamCalls calls;
  std::string folder;
};

TEST_F(Gloam, ALockedFileReachesTheConverterOnlyForKindZero) {
  const KelvraCore::KelvraNodeRef a = File("a.cr2"), b = File("b.cr2");
  // Locks the real file. With kind 1 only a.cr2 gets through; with kind 0 the locked b.cr2 follows
  // it, in selection order.
  ASSERT_EQ(KelvraCommon::FileSystemUtilities::SetFileLocked(b->GetFileSpec(), true,
                                                            KelvraCommon::FileSystemUtilities::FilePermission()),
            0);
  KelvraCore::NodeList deletions;
  ApplyGloamSettings({a, b}, Kind(1), deletions, calls);
  EXPECT_EQ(Converter::given, (std::vector<std::string>{"a.cr2"}));
  Converter::given.clear();
  ApplyGloamSettings({a, b}, Kind(0), deletions, calls);
  EXPECT_EQ(Converter::given, (std::vector<std::string>{"a.cr2", "b.cr2"}));
  // The lock would outlast the test on disk, so it is taken off again. The checks since locking
  // are EXPECTs: a failed ASSERT would return early and leave the file locked.
  KelvraCommon::FileSystemUtilities::SetFileLocked(b->GetFileSpec(), false,
                                                   KelvraCommon::FileSystemUtilities::FilePermission());
  EXPECT_EQ(Converter::linkAlerts, 0);
}

TEST_F(Gloam, EachSelectionGetsItsAlert) {
  KelvraCore::NodeList deletions;
  // Baseline for the counts below: folders alone add one ordinary alert, two rejected raws add
  // only a link alert, and a rejected raw beside a text file adds one of each, ending at alerts +
  // 2 and linkAlerts 2.
  const size_t alerts = AlertCount();
  ApplyGloamSettings({Directory("d1"), Directory("d2")}, Kind(1), deletions, calls);
  EXPECT_TRUE(Converter::given.empty());
  ASSERT_EQ(AlertCount(), alerts + 1) << "folders only: nothing could be applied";
  EXPECT_EQ(Alerts().back().rfind("The Gloam settings could not be applied", 0), 0u) << Alerts().back();
  ApplyGloamSettings({File("x.xyz"), File("y.xyz")}, Kind(1), deletions, calls);
  EXPECT_EQ(Converter::linkAlerts, 1) << "unrecognised raws: the alert with the link only";
  EXPECT_EQ(AlertCount(), alerts + 1);
  ApplyGloamSettings({File("z.xyz"), File("notes.txt")}, Kind(1), deletions, calls);
  EXPECT_EQ(Converter::linkAlerts, 2);
  EXPECT_EQ(AlertCount(), alerts + 2) << "and one more when other files were selected";
}

TEST_F(Gloam, TheResultsDeleteOpenAndRefresh) {
  const KelvraCore::KelvraNodeRef a = File("a.cr2"), b = File("b.cr2"), c = File("c.cr2");
  // One row per file, in the order a, b, c. Flag 0 gets a opened and flag 3 puts b on the
  // deletions list. Row c sets both, and deletion wins: c is listed for deletion and its "<z/>"
  // never reaches the editor.
  Converter::results = {{true, false, false, false}, {false, false, false, true}, {true, true, false, true}};
  Converter::settings = {"<x/>", "", "<z/>"};
  KelvraCore::NodeList deletions;
  ApplyGloamSettings({a, b, c}, Kind(2), deletions, calls);
  EXPECT_EQ(deletions, (KelvraCore::NodeList{b, c})) << "marked for deletion: nothing else";
  EXPECT_EQ(Converter::opened, (KelvraCore::NodeList{a}));
  EXPECT_EQ(Converter::openedSettings, (std::vector<std::string>{"<x/>"}));
}

TEST_F(Gloam, PendingWritesAskFirstAndNoStopsEverything) {
  const KelvraCore::KelvraNodeRef a = File("a.cr2");
  Tarvo::CManualClock clock; // the countdown never fires here
  PendingMetadataEdits::GetInstance().ScheduleCommit(nullptr);
  // The No answer must end the call before the converter sees any file. The same selection is then
  // tried again with Yes, which lets a.cr2 through.
  ScriptedAlerts::answers = {{Tarvo::kAlert_No.ID(), false}};
  KelvraCore::NodeList deletions;
  ApplyGloamSettings({a}, Kind(1), deletions, calls);
  ASSERT_EQ(ScriptedAlerts::shown.size(), 1u);
  EXPECT_EQ(S(ScriptedAlerts::shown[0].message).rfind("Metadata write operations are pending.", 0), 0u);
  EXPECT_TRUE(Converter::given.empty());
  ScriptedAlerts::answers = {{Tarvo::kAlert_Yes.ID(), false}};
  ApplyGloamSettings({a}, Kind(1), deletions, calls);
  EXPECT_EQ(Converter::given, (std::vector<std::string>{"a.cr2"}));
  // The clock is a local and is gone by the time TearDown runs, so the pending commit is settled
  // while it still exists.
  PendingMetadataEdits::GetInstance().CommitNow(nullptr);
}

} // namespace
} // namespace KelvraUI
