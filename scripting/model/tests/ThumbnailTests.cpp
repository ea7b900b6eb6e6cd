// The script class "Thumbnail": construction, reads in both modes, the
// writes that make undoable tasks, the copy suffix, and the notices a
// script subscribes to.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application/content/RatingTasks.h"
#include "application/dialogs/RotateTask.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/tests/NodeTestSupport.h"
#include "core/fileops/SetRatingsOperator.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/model/Thumbnail.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

using NbCore::Variant;
using Tarvo::CString;
using testing::Hold;

namespace {

/// The tasks the members hand to the undo stack, as text.
std::vector<std::string> gTasks;

// Takes the place of the undo stack: the fixture installs it as the task runner, and each task a
// Thumbnail member makes ends up as a short text in gTasks. The task is noted and deleted but not
// carried out, so the node keeps its values, and every case in a table of writes starts from the
// same state.
void RecordTask(Tarvo::CTask* task) {
  if (auto* rotate = dynamic_cast<KelvraUI::RotateTask*>(task)) {
    gTasks.push_back("rotate " + std::to_string(rotate->GetAngle()));
  } else if (auto* rating = dynamic_cast<KelvraUI::SetRatingTask*>(task)) {
    std::vector<KelvraCore::RatingEntry> requests;
    int32_t mode = 0;
    rating->MakeRequests(requests, mode);
    // A task without requests is noted as "?", which also keeps the index from reading an empty
    // list.
    gTasks.push_back("rating " + (requests.empty() ? std::string("?") : std::to_string(requests[0].rating)));
  } else if (dynamic_cast<KelvraUI::SetLabelTask*>(task)) {
    gTasks.push_back("label");
  } else {
    // A task of any other class leaves a trace too, so it makes a comparison fail instead of going
    // unnoticed.
    gTasks.push_back("other");
  }
  // The runner owns the task it is given.
  delete task;
}

} // namespace

// Gives each test a script engine and nodes over temporary files, with the task runner replaced by
// RecordTask. The runner, the synchronous mode and gTasks are shared beyond a single test, so
// SetUp brings them to a known state and TearDown puts the old runner back and switches the mode
// off.
class ThumbnailScripts : public KelvraCore::test::NodeTest {
protected:
  void SetUp() override {
    NodeTest::SetUp();
    fEngine = std::make_unique<testing::ScriptEngine>();
    fOldRunner = SetThumbnailTaskRunner(&RecordTask);
    gTasks.clear();
    SetSynchronousMode(false);
  }
  void TearDown() override {
    SetSynchronousMode(false);
    SetThumbnailTaskRunner(fOldRunner);
    fEngine.reset();
    NodeTest::TearDown();
  }
  KelvraCore::KelvraNodeRef Node(const std::string& path) {
    return KelvraCore::KelvraNode::MakeNode(KelvraCore::test::C(Uri(path)), CString());
  }
  /// Runs "function (t) { return <expression>; }" on a Thumbnail of node.
  std::string On(const KelvraCore::KelvraNodeRef& node, const std::string& expression) {
    // The text goes behind "return", so an assignment works too and yields the assigned value.
    // Each call wraps the node in a new Thumbnail; what carries over between calls is the node's
    // state, not the thumbnail's.
    return fEngine->Call("function (t) { return " + expression + "; }", {Hold(new Thumbnail(node))});
  }
  /// Makes the node's QuickMetadata infoset good with a rating and label.
  static void Quick(const KelvraCore::KelvraNodeRef& node, int32_t rating, const char* label) {
    auto quick = node->GetCacheElement()->GetQuickMetadataInfoset();
    // A failed assertion returns only from this helper, not from the test that called it.
    ASSERT_TRUE(quick);
    quick->SetRating(rating);
    quick->SetLabel(CString(label));
    // The status is set last, once the values it vouches for are in place.
    quick->SetStatus(KelvraCore::kStatusGood);
  }

  std::unique_ptr<testing::ScriptEngine> fEngine;
  ThumbnailTaskRunner fOldRunner = nullptr;
};

TEST_F(ThumbnailScripts, ConstructionAndPlainReads) {
  const std::string path = File("a.jpg");
  std::filesystem::create_directory(folder.path + "/sub");
  // Each script runs by itself, and a thrown error reads as "ERROR" with its number. A relative
  // path gets the same 19 as a missing file. A missing argument is not the same everywhere: add()
  // gives 20, but copyTo() gives 19.
  struct Case {
    const char* script;
    std::string expected;
  } cases[] = {
      {"new Thumbnail()", "ERROR 20"},
      {"new Thumbnail(undefined)", "ERROR 20"},
      {"new Thumbnail('/no/such/file.jpg')", "ERROR 19"},
      {"new Thumbnail('relative.jpg')", "ERROR 19"},
      // Its Item infoset is not loaded: whether it is a file is not known yet.
      {"var t = new Thumbnail(PATH); [t.name, t.path, t.container, t.exists, t.type].join()",
       "a.jpg," + path + ",false,true,other"},
      {"new Thumbnail(new Thumbnail(PATH)).uri", Uri(path)},
      {"new Thumbnail(PATH) == new Thumbnail(PATH)", "true"},
      {"new Thumbnail(PATH).parent.path", folder.path},
      {"new Thumbnail(SUB).type + ',' + new Thumbnail(SUB).children.length", "folder,0"},
      {"new Thumbnail(PATH).children.length", "0"},
      {"typeof new Thumbnail(PATH).aliasType", "undefined"},
      {"var t = new Thumbnail(PATH); t.resolve() == t", "true"},
      {"new Thumbnail(PATH).location", "local"},
      {"new Thumbnail(PATH).extensions.length", "1"},
      {"new Thumbnail(PATH).spec.fsName", path},
      {"new Thumbnail(PATH).open(1)", "ERROR 20"},
      {"new Thumbnail(PATH).openWith()", "ERROR 20"},
      {"new Thumbnail(PATH).openWith('/no/such/program')", "ERROR 48"},
      {"new Thumbnail(PATH).add()", "ERROR 20"},
      {"new Thumbnail(PATH).add(1)", "ERROR 20"},
      {"new Thumbnail(PATH).insert(new Color(0, 0, 0))", "ERROR 26"},
      {"new Thumbnail(PATH).copyTo()", "ERROR 19"},
      {"new Thumbnail(PATH).moveTo('/no/such/folder')", "ERROR 19"},
      // No browser document: the operators are not asked.
      {"new Thumbnail(PATH).copyTo(SUB)", "ERROR 2"},
      {"new Thumbnail(PATH).remove()", "ERROR 2"},
  };
  for (const Case& c : cases) {
    std::string script = c.script;
    for (const auto& [word, value] : {std::pair<std::string, std::string>{"PATH", path}, {"SUB", folder.path + "/sub"}}) {
      // Repeats until the word is gone, because a script can hold it more than once, as the
      // comparison of two new Thumbnails does. The quotes are added here, so the table writes PATH
      // and SUB without them.
      for (std::size_t at; (at = script.find(word)) != std::string::npos;) {
        script.replace(at, word.size(), "'" + value + "'");
      }
    }
    EXPECT_EQ(fEngine->Eval(script), c.expected) << c.script;
  }
}

TEST_F(ThumbnailScripts, ReadsOutsideSynchronousModeAnswerWhatIsLoaded) {
  // With the handler holding back its answers nothing gets loaded, so the reads below show what a
  // script sees before any data has arrived.
  handler->answerAtOnce = false;
  const auto node = Node(File("b.jpg"));
  ASSERT_TRUE(node);
  // The members without data are undefined, except locked, which is false.
  EXPECT_EQ(On(node, "[typeof t.label, typeof t.rating, typeof t.rotation, t.locked, typeof t.mimeType].join()"),
            "undefined,undefined,undefined,false,undefined");
  Quick(node, 3, "Red");
  auto quick = node->GetCacheElement()->GetQuickMetadataInfoset();
  // Orientations share turns in pairs: 3 and 4 read as 180, 5 and 8 as -90, 6 and 7 as 90. Both 1
  // and 9, the value past the others, read as 0.
  const struct {
    int32_t orientation;
    const char* rotation;
  } turns[] = {{1, "0"}, {3, "180"}, {4, "180"}, {5, "-90"}, {8, "-90"}, {6, "90"}, {7, "90"}, {9, "0"}};
  for (const auto& turn : turns) {
    // This is the node's own infoset, so the next Thumbnail made for the node sees the change at
    // once.
    quick->SetRotation(turn.orientation);
    EXPECT_EQ(On(node, "t.rotation"), turn.rotation) << turn.orientation;
  }
  EXPECT_EQ(On(node, "t.rating + ',' + t.label"), "3,Red");
}

TEST_F(ThumbnailScripts, CoreIsOneObjectAndThePathOfOtherSchemesIsTheirText) {
  const auto node = Node(File("c.jpg"));
  auto* thumbnail = new Thumbnail(node);
  const Variant held = Hold(thumbnail);
  NbCore::LiveObject* core = testing::MemberObject(thumbnail, "core");
  ASSERT_NE(core, nullptr);
  // The second read must give the very same object, not an equal one, so that a script can compare
  // or keep it.
  EXPECT_EQ(testing::MemberObject(thumbnail, "core"), core);
  // The handler's own member reads the same object.
  EXPECT_EQ(testing::MemberObject(thumbnail, "fileSystem"), core);
  EXPECT_EQ(fEngine->Call("function (t) { return t.core.immediate.infosetName; }", {held}), "immediate");
}

TEST_F(ThumbnailScripts, WritesMakeTasksOnlyForChanges) {
  const auto node = Node(File("d.jpg"));
  Quick(node, 2, "Blue");
  // Rotations are brought to a quarter turn: 270 becomes -90, 450 becomes 90 and -180 becomes 180,
  // while 45 and text make no task. A full turn of 360 still makes a task, with angle 0. Ratings
  // are kept within -1 to 5, so 7 becomes 5 and -3 becomes -1. Writing the rating or label the
  // node already has, here 2 and Blue, makes none.
  const struct {
    const char* script;
    std::vector<std::string> tasks;
  } cases[] = {
      {"t.rotation = 45", {}},
      {"t.rotation = 'x'", {}},
      {"t.rotation = 270", {"rotate -90"}},
      {"t.rotation = -90", {"rotate -90"}},
      {"t.rotation = 450", {"rotate 90"}},
      {"t.rotation = -180", {"rotate 180"}},
      {"t.rotation = 360", {"rotate 0"}},
      {"t.rating = 7", {"rating 5"}},
      {"t.rating = -3", {"rating -1"}},
      {"t.rating = 2", {}},
      {"t.label = 'Blue'", {}},
      {"t.label = 'Green'", {"label"}},
      {"t.displayMode = 'x'; t.iconPath = 'y'", {}},
  };
  for (const auto& c : cases) {
    gTasks.clear();
    // Searching at position 0 only asks whether the result begins with "ERROR": a value that
    // cannot be used is ignored quietly, not thrown.
    EXPECT_NE(On(node, c.script).rfind("ERROR", 0), 0u) << c.script;
    EXPECT_EQ(gTasks, c.tasks) << c.script;
  }
  int32_t angle = 1;
  EXPECT_FALSE(RotationStep(45, angle));
  // A refused angle leaves the output alone. It started at 1, which is no quarter turn, so any
  // write would show.
  EXPECT_EQ(angle, 1);
}

TEST_F(ThumbnailScripts, ANameWithAColonIsRefusedAndTheNodeKept) {
  const std::string path = File("e.jpg");
  // The refusal throws nothing; reading the name back simply gives the old one.
  EXPECT_EQ(fEngine->Eval("var t = new Thumbnail('" + path + "'); t.name = 'x:y.jpg'; t.name"), "e.jpg");
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(ThumbnailCopies, TheCopySuffixGoesBeforeTheExtensionOnce) {
  // The suffix goes before the last dot, so only .gz counts as the extension of archive.tar.gz,
  // and README gets it at the end. A name that already ends in " copy" stays as it is, but the
  // match is case-sensitive, so "a Copy" gets another one.
  const struct {
    const char* name;
    const char* copy;
  } cases[] = {
      {"a.jpg", "a copy.jpg"},
      {"a copy.jpg", "a copy.jpg"},
      {"archive.tar.gz", "archive.tar copy.gz"},
      {"README", "README copy"},
      {"a Copy.jpg", "a Copy copy.jpg"},
  };
  for (const auto& c : cases) {
    CString name(c.name);
    AppendCopySuffix(name);
    EXPECT_EQ(name.UTF8String(), c.copy) << c.name;
  }
}

TEST_F(ThumbnailScripts, InterestKeepsItsFirstFunctionAndNoticesFromWorkersAreQueued) {
  const auto node = Node(File("f.jpg"));
  ASSERT_TRUE(fEngine->Get()->evaluate(NbCore::String("heard = [];"), nullptr, 0, 0, 0, nullptr, 0));
  auto* thumbnail = new Thumbnail(node);
  const Variant held = Hold(thumbnail);
  // The second registration is ignored without an error; the returned 1 shows that neither call
  // threw.
  EXPECT_EQ(fEngine->Call("function (t) {"
                          " t.registerInterest(function (x, e) { heard.push('first:' + e + ':' + (x == t)); });"
                          " t.registerInterest(function (x, e) { heard.push('second:' + e); }); return 1; }",
                          {held}),
            "1");
  const KelvraCore::CallbackRef interest = thumbnail->GetInterestCallback();
  ASSERT_TRUE(interest);
  // On the main thread the function runs at once with the kind's name.
  interest->Invoke(0, 0, KelvraCore::CacheMessageData::Create(1, KelvraCore::kThumbnailInfoset, node));
  interest->Invoke(0, 0, KelvraCore::MessageData::Create(CString("mine"), node));
  EXPECT_EQ(fEngine->Eval("heard.join()"), "first:thumbnail:true,first:mine:true");
  // From a worker it only queues.
  const std::size_t before = QueuedThumbnailCallbacks();
  std::thread([&] {
    for (int i = 0; i < 3; ++i) {
      interest->Invoke(0, 0, KelvraCore::CacheMessageData::Create(1, KelvraCore::kMetadataInfoset, node));
    }
  }).join();
  EXPECT_EQ(QueuedThumbnailCallbacks(), before + 3);
  // Still the two entries from the main thread: the queued notices have not run.
  EXPECT_EQ(fEngine->Eval("heard.length"), "2");
  // unregisterInterest, then a new function is taken.
  EXPECT_EQ(fEngine->Call("function (t) { t.unregisterInterest();"
                          " t.registerInterest(function (x, e) { heard.push('new:' + e); }); return 1; }",
                          {held}),
            "1");
  ASSERT_TRUE(thumbnail->GetInterestCallback());
  // The test still holds the old callback, so its address cannot have been reused and the two can
  // be told apart.
  EXPECT_NE(thumbnail->GetInterestCallback(), interest);
  thumbnail->GetInterestCallback()->Invoke(0, 0, KelvraCore::MessageData::Create(CString("x"), node));
  // Index 2 is the next entry after the first two, so the new function was called and the queued
  // notices still have not run.
  EXPECT_EQ(fEngine->Eval("heard[2]"), "new:x");
}

TEST_F(ThumbnailScripts, AThumbnailThatEndsTakesEveryQueuedRecordOfItsOwn) {
  const auto node = Node(File("g.jpg"));
  auto* thumbnail = new Thumbnail(node);
  // Both thumbnails share one node, so a record has to be matched by its thumbnail and not by its
  // node.
  auto* other = new Thumbnail(node);
  const std::size_t before = QueuedThumbnailCallbacks();
  std::thread([&] {
    // The other thumbnail's record lies between the two, so the removal has to go on past a record
    // that does not match.
    QueueThumbnailCallback(node, Variant(), CString("a"), thumbnail);
    QueueThumbnailCallback(node, Variant(), CString("b"), other);
    QueueThumbnailCallback(node, Variant(), CString("c"), thumbnail);
  }).join();
  thumbnail->release();
  // Of the three records, "a" and "c" go with their thumbnail and "b" stays until its own is
  // released.
  EXPECT_EQ(QueuedThumbnailCallbacks(), before + 1);
  other->release();
  EXPECT_EQ(QueuedThumbnailCallbacks(), before);
}

} // namespace KelvraScripting
