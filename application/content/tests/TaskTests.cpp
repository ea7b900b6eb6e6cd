// The undo stack and its tasks: the Edit menu's texts and states, the
// rating and label requests and their per-item undo, renames with sidecars
// and new folders on real files in a private folder with its own Trash,
// the inline editor's selection and commit, the reject-or-delete question,
// drag auto-scroll and held arrow keys.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/FileInfoCommand.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/PaneDragDrop.h"
#include "application/content/PaneInlineRename.h"
#include "application/content/PaneSelectionCommands.h"
#include "application/content/PaneTips.h"
#include "application/content/PreviewNotices.h"
#include "application/content/RatingTasks.h"
#include "application/content/RatingTracker.h"
#include "application/content/ThumbnailContextMenu.h"
#include "application/content/tests/InspectorScriptRecorder.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/PreviewPanelServices.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/SystemServices.h"
#include "application/shell/tests/AlertFakes.h"
#include "application/shell/tests/DocumentFakes.h"
#include "application/shell/tests/BrowserServicesFake.h"
#include "application/shell/tests/PreviewPanelServicesFake.h"
#include "application/shell/tests/ScriptServicesFake.h"
#include "core/metadata/Metadata.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/fileops/SetRatingsOperator.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "core/services/CoreSettings.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CSystemButton.h"
#include "framework/drawing/CImagePort.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CManualClock.h"
#include "framework/views/CContext.h"
#include "framework/controls/CSystemButton.h"
#include "framework/controls/CMessageAlert.h"
#include "platform/loop/PlatLoop.h"
#include "platform/xmp/XMPClient.h"
#include <stdexcept>

using namespace KelvraUI;
using KelvraCore::KelvraNodeRef;
using KelvraCore::fileops_test::C;
using KelvraCore::fileops_test::Names;
using KelvraCore::fileops_test::Write;
namespace stdfs = std::filesystem;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

/// An operator that ends at once with the status the test gives it.
struct FakeOperator : KelvraCore::Operator {
  // The result is set before the completed state, so whatever reacts to completion already finds
  // the final result.
  void Start() override {
    ++starts;
    SetOperationStatus(result);
    SetProcessingStatus(KelvraCore::kProcessingCompleted);
  }
  // Undo of a file operation comes through here. The progress message is copied at this moment to
  // show that the task changed it before restarting; the operation status keeps its earlier value.
  bool Restart() override {
    ++restarts;
    messageAtRestart = GetProgressMessage().UTF8String();
    SetProcessingStatus(KelvraCore::kProcessingCompleted);
    return true;
  }
  // Fills the base class's node list, from which a move learns the items it takes away.
  void SetNodes(const KelvraCore::NodeList& nodes) { fNodes = nodes; }
  int32_t result = KelvraCore::kOperationSucceeded;
  int starts = 0, restarts = 0;
  std::string messageAtRestart;
};

// The text is the result and the enabled state comes back through the reference, so a test must
// make the call first and look at the flag in a later statement.
std::string MenuUndo(const Tarvo::CTaskStack& stack, bool& enabled) {
  CString text;
  enabled = stack.CanMenuUndo(text);
  return text.UTF8String();
}
std::string MenuRedo(const Tarvo::CTaskStack& stack, bool& enabled) {
  CString text;
  enabled = stack.CanMenuRedo(text);
  return text.UTF8String();
}

// The requests the rating and label tasks hand to their operators.
struct Requests {
  // Entry i of ratings belongs with entry i of modes. A rating means nothing without its mode,
  // since the number may be a new value or a step.
  std::vector<std::vector<KelvraCore::RatingEntry>> ratings;
  std::vector<int32_t> modes;
  std::vector<std::vector<KelvraCore::LabelEntry>> labels;
};
// Points at the running test's record from SetUp to TearDown and is null otherwise. The recorders
// below use it unchecked, so a rating or label task may run only between the two.
Requests* gRequests = nullptr;

KelvraCore::OperatorRef RecordRatings(const std::vector<KelvraCore::RatingEntry>& requests,
                                      int32_t mode) {
  gRequests->ratings.push_back(requests);
  gRequests->modes.push_back(mode);
  // The operator returned succeeds as soon as it starts and writes no file. The tests therefore
  // judge a task by what it asked for, not by ratings on disk.
  return boost::make_shared<FakeOperator>();
}
KelvraCore::OperatorRef RecordLabels(const std::vector<KelvraCore::LabelEntry>& requests) {
  gRequests->labels.push_back(requests);
  return boost::make_shared<FakeOperator>();
}

/// The core's operators of the tasks, recording their requests.
struct RecordingCore : SystemServices {
  // The tasks get their operators from the system services, so overriding these two factories is
  // enough to catch the requests of a do and of an undo alike.
  KelvraCore::OperatorRef MakeRatingsOperator(const std::vector<KelvraCore::RatingEntry>& requests,
                                              int32_t mode) override {
    return RecordRatings(requests, mode);
  }
  KelvraCore::OperatorRef MakeLabelsOperator(const std::vector<KelvraCore::LabelEntry>& requests) override {
    return RecordLabels(requests);
  }
};

// Global, so it outlives each test. SetUp empties it, and tests that run several cases clear it
// themselves.
std::vector<std::string> gAlerts;

/// Runs no task's operator itself (each runs to its end in a nested loop)
/// and records the tasks' alerts.
struct RecordedAlerts final : FileTaskServices {
  bool RunFileTask(const FileTaskRun&) override { return false; }
  void ShowTaskAlert(Tarvo::CWindow*, const CString& message) override {
    gAlerts.push_back(message.UTF8String());
  }
};

struct TaskListener : Tarvo::CMessenger {};

/// A window that records what the pane asks of it.
struct TaskHost : NoWindowPaneHost {
  void PostWindowMessage(const char* id, const BrowserNodeRef&) override { messages.push_back(id); }
  void ShowNode(const BrowserNodeRef& node) override { shown.push_back(node); }
  void MarkFoldersListForRefresh() override { ++foldersMarked; }
  // The fixture builds its first pane before the application exists, and TearDown clears the
  // pointer before the application goes. In both spans the base class's services answer instead.
  const ApplicationServices& GetServices() override {
    return services != nullptr ? *services : BrowserPaneHost::GetServices();
  }
  /// The test's application's, handed over once it is made.
  const ApplicationServices* services = nullptr;
  std::vector<std::string> messages;
  int foldersMarked = 0;
  std::vector<BrowserNodeRef> shown;
};

/// Real files in a private folder, the file-system extension, a pane over
/// them and preferences of the test's own.
class Tasks : public KelvraCore::fileops_test::FileOperatorTest {
protected:
  // Runs once for the whole suite, before any fixture is set up, because the event loop belongs to
  // the process and not to a single test.
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  // The base fixture comes first, as it provides the folder the tests work in. The preferences,
  // the active context and the pane follow, and then the application with its recording services.
  // The host learns of the services last, when there are some to hand out.
  void SetUp() override {
    FileOperatorTest::SetUp();
    prefs = new PPreferences("com.tovik.Kelvra.TaskTests");
    context.Activate();
    NewPane();
    gRequests = &requests;
    // The application gets this fixture's core, so rating and label tasks that take their services
    // from it end up in `requests`.
    app = std::make_unique<PApplication>(nullptr, KelvraUI::DocumentHost(),
                                         ApplicationServices(nullptr, nullptr, nullptr, nullptr, &core));
    host.services = &app->Services();
    app->Services().SetFileTasks(&alerts);
    gAlerts.clear();
  }
  // Takes things down from user to used: the pane goes while its services still exist, and the
  // host drops its pointer before the application it points into is destroyed.
  void TearDown() override {
    gRequests = nullptr;
    pane.reset();
    host.services = nullptr;
    app.reset(); // and the preferences with it
    FileOperatorTest::TearDown();
  }
  void NewPane() {
    // Destroys the old pane before the new one is built. With the assignment alone, both would
    // exist over the same context and host for a moment.
    pane.reset();
    pane = std::make_unique<BrowserPane>(context, CRectL(0, 0, 400, 300), &host);
    pane->SetCellSize(Tarvo::CPointL(49, 39), true, true);
  }
  /// A cell for the file, selected alone when select is set.
  KelvraNodeRef Shown(const std::string& name, bool select) {
    const KelvraNodeRef node = Node(fSource + "/" + name);
    BrowserCell* cell = pane->AddCell(node, true);
    if (select) {
      // Comparing with the new cell also deselects the others, so the file ends up as the whole
      // selection. With select unset the existing selection stays as it was.
      for (int32_t i = 0; i < pane->GetShownCellCount(); ++i)
        pane->GetShownCell(i)->SetSelected(pane->GetShownCell(i) == cell);
      // The cells were changed directly, so the pane has to be told that its own idea of the
      // selection is out of date.
      pane->MarkSelectionDirty();
    }
    return node;
  }
  bool Exists(const std::string& name) { return stdfs::exists(fSource + "/" + name); }

  Requests requests;
  RecordingCore core;
  /// The nodes whose media the Preview panels were told to let go.
  struct Panels final : FakePreviewPanelServices {
    void ReleaseNodeMedia(const KelvraNodeRef& node) override { released.push_back(node); }
    std::vector<KelvraNodeRef> released;
  } panels;
  std::unique_ptr<PApplication> app;
  RecordedAlerts alerts;
  // Not owned here: the preferences go with the application in TearDown, and the pointer must not
  // be used or deleted after that.
  PPreferences* prefs = nullptr;
  TaskHost host;
  TaskListener listener;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 300};
  // Built from the listener and the image, so it has to stay declared after both. Members are
  // constructed in the order of declaration and destroyed in reverse.
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 400, 300), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
};

// The undo stack ----------------------------------------------------------------------------

TEST_F(Tasks, OneLevelOfUndoAndTheFrontWindowDecidesWhetherTheMenuOffersIt) {
  // The browser answers a front window showing `front`; while that is
  // unset the window shows nothing and the menu offers what the stack holds.
  static KelvraNodeRef front;
  // A local class cannot use its function's automatic variables, which is why `front` is static.
  // That also makes it outlive the test, hence the reset at the end.
  struct Front : FakeBrowserServices {
    ShellDocument* CurrentBrowserDocument(const DocumentHost&) override { return KelvraUI::testing::AnyBrowserDocument(); }
    KelvraNodeRef FolderNodeOf(ShellDocument*) override { return front; }
  } browser;
  // Made without document hosts; the browser fake alone decides what stands in front.
  KelvraTaskStack stack(&browser);
  bool enabled = false;
  EXPECT_EQ(MenuUndo(stack, enabled), "Cannot Undo");
  EXPECT_FALSE(enabled);
  // Without an adapter and a node there is nothing to rename, yet the task still takes the one
  // place on the stack. The label task after it then pushes it out.
  stack.Do(new RenameTask(nullptr, KelvraNodeRef(), C("x")));
  stack.Do(new SetLabelTask(app->Services(), std::vector<RecordedLabel>{}, 1, true));
  EXPECT_EQ(stack.UndoCount(), 1u) << "only the last task is kept";
  EXPECT_EQ(MenuUndo(stack, enabled), "Undo Label");
  EXPECT_TRUE(enabled);
  // Undoing moves the task to the redo side, so the two menu texts swap roles.
  stack.Undo();
  EXPECT_EQ(MenuRedo(stack, enabled), "Redo Label");
  EXPECT_TRUE(enabled);
  EXPECT_EQ(MenuUndo(stack, enabled), "Cannot Undo");
  EXPECT_FALSE(enabled);

  // A front window on another extension offers neither.
  const std::string folder = fSource + "/shown";
  stdfs::create_directories(folder);
  front = Node(folder);
  EXPECT_EQ(MenuRedo(stack, enabled), "Redo Label") << "a folder of the file system";
  const CString name = front->GetExtensionHandler()->GetName();
  // Changes the name on the handler the node uses, not on a copy, so the saved name must be put
  // back before anything else works with file system nodes.
  front->GetExtensionHandler()->SetName(C("search"));
  EXPECT_EQ(MenuRedo(stack, enabled), "Cannot Redo");
  EXPECT_FALSE(enabled);
  stack.Redo();
  EXPECT_EQ(MenuUndo(stack, enabled), "Cannot Undo");
  EXPECT_FALSE(enabled);
  front->GetExtensionHandler()->SetName(name);
  front.reset();
}

TEST_F(Tasks, TheFrontWindowIsAskedByTheDocumentHostsTheStackWasMadeWith) {
  // A show in front stands for its browser document by the presentations
  // of the hosts handed; a stack made without hosts hands unset ones.
  struct Asked : FakeBrowserServices {
    // Notes the address of the hosts it is handed and answers with no document, which the stack
    // takes as leave to undo.
    ShellDocument* CurrentBrowserDocument(const DocumentHost& documents) override {
      asked = &documents;
      return nullptr;
    }
    const DocumentHost* asked = nullptr;
  } browser;
  // The factory returns a raw pointer that the caller must delete, so the smart pointer takes it
  // over at once.
  std::unique_ptr<Tarvo::CTaskStack> made(MakeKelvraTaskStack(browser, app->Documents()));
  // The call is made for its side effect as well: it is what makes the stack ask the browser and
  // so fills `asked`.
  ASSERT_TRUE(static_cast<KelvraTaskStack&>(*made).FrontWindowAllowsUndo());
  EXPECT_EQ(browser.asked, &app->Documents());
  KelvraTaskStack bare(&browser);
  ASSERT_TRUE(bare.FrontWindowAllowsUndo());
  // Comparing addresses shows that it is the shared unset services' own hosts object, not merely
  // an equal one.
  EXPECT_EQ(browser.asked, &UnsetServices().Documents());
}

TEST_F(Tasks, FileOperationsUndoOnlyOnceSucceededAndNeverRedoFromTheMenu) {
  KelvraTaskStack stack;
  bool enabled = true;
  // The test keeps its own reference to the operator, so it can change the status later while the
  // task on the stack holds the same object.
  auto copy = boost::make_shared<FakeOperator>();
  copy->result = KelvraCore::kOperationFailed;
  // A failed operation still leaves its task on the stack: the menu names it but does not offer
  // it.
  stack.Do(new CopyTask(app->Services(), nullptr, copy, false));
  EXPECT_EQ(copy->starts, 1);
  EXPECT_EQ(MenuUndo(stack, enabled), "Undo Copy");
  EXPECT_FALSE(enabled) << "the copy did not succeed";
  // Nothing runs again here. The menu state follows the operator's status at the time of asking,
  // so changing the status alone enables Undo.
  copy->SetOperationStatus(KelvraCore::kOperationSucceeded);
  // Called only to refresh `enabled`; the text was checked above.
  MenuUndo(stack, enabled);
  EXPECT_TRUE(enabled);

  auto move = boost::make_shared<FakeOperator>();
  stack.Do(new MoveTask(app->Services(), nullptr, move, false));
  stack.Undo();
  // Undo reuses the operator the task was given and restarts it, instead of making a second one.
  EXPECT_EQ(move->restarts, 1) << "the move runs backwards";
  EXPECT_EQ(MenuRedo(stack, enabled), "Redo Move");
  EXPECT_FALSE(enabled);

  auto trash = boost::make_shared<FakeOperator>();
  stack.Do(new DeleteTask(app->Services(), nullptr, trash));
  EXPECT_EQ(trash->GetProgressMessage().UTF8String(), "Deleting files...");
  // The message has to change before the operator restarts, because the fake keeps what it reads
  // at that moment.
  stack.Undo();
  EXPECT_EQ(trash->messageAtRestart, "Restoring files...");
}

// Rating and label tasks ------------------------------------------------------------------

TEST_F(Tasks, RatingRequestsToggleAdjustAndUndoEachItemsOwnRating) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    Write(fSource + "/" + name, name);
  const KelvraNodeRef a = Node(fSource + "/a.jpg"), b = Node(fSource + "/b.jpg"),
                      c = Node(fSource + "/c.jpg");
  using K = KelvraCore::SetRatingsOperator;
  // What the operator writes for each request: only ratings that change.
  auto written = [](const std::vector<RecordedRating>& before,
                    const std::vector<KelvraCore::RatingEntry>& asked, int32_t mode) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < asked.size(); ++i) {
      const int32_t now = K::NewRating(asked[i].rating, before[i].rating, mode);
      if (now != before[i].rating)
        out.push_back(static_cast<int32_t>(i));
    }
    return out;
  };
  // `after` holds the rating each item ends with, and `writes` the indices that differ from
  // `before`. Keeping both apart shows that requesting a rating and changing a file are not the
  // same.
  struct Case {
    const char* what;
    std::vector<int16_t> before;
    int kind; // 0 toggle, 1 adjust
    int16_t step;
    std::vector<int32_t> after;
    std::vector<int32_t> writes;
  } cases[] = {
      {"toggle 1 1 1 clears all three", {1, 1, 1}, 0, 0, {0, 0, 0}, {0, 1, 2}},
      {"toggle 1 1 0 writes the third", {1, 1, 0}, 0, 0, {1, 1, 1}, {2}},
      {"+1 on 5 stays 5", {5, 5, 5}, 1, 1, {5, 5, 5}, {}},
      {"-1 on rejected stays rejected", {-1, -1, -1}, 1, -1, {-1, -1, -1}, {}},
      {"-1 on 0 rejects", {0, 0, 0}, 1, -1, {-1, -1, -1}, {0, 1, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Starts each case with an empty record, so index 0 below is the request of this case's own
    // task.
    requests = Requests();
    std::vector<RecordedRating> before{{a, k.before[0]}, {b, k.before[1]}, {c, k.before[2]}};
    KelvraTaskStack stack;
    if (k.kind == 0)
      stack.Do(new ToggleRatingTask(app->Services(), before, true));
    else
      stack.Do(new AdjustRatingTask(app->Services(), before, k.step, true));
    ASSERT_EQ(requests.ratings.size(), 1u);
    const auto& asked = requests.ratings[0];
    // Items that will not change are asked for too; leaving them out is up to the operator, as
    // `written` models it.
    ASSERT_EQ(asked.size(), 3u) << "one request per item";
    std::vector<int32_t> after;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(asked[i].node, before[i].node);
      // The entry alone is not the final rating. NewRating combines it with the old rating and the
      // mode and keeps the result in range: 5 plus 1 stays 5, and a rejected item stays at -1.
      after.push_back(K::NewRating(asked[i].rating, before[i].rating, requests.modes[0]));
    }
    EXPECT_EQ(after, k.after);
    EXPECT_EQ(written(before, asked, requests.modes[0]), k.writes);
  }

  // Undo writes each item's own rating back.
  requests = Requests();
  // Starts from three different ratings, so an undo that gave all items one common value would be
  // noticed.
  KelvraTaskStack stack;
  stack.Do(new SetRatingTask(app->Services(), std::vector<RecordedRating>{{a, 3}, {b, 0}, {c, -1}},
                             5, true));
  stack.Undo();
  ASSERT_EQ(requests.ratings.size(), 2u);
  // The mode matters for the restored -1: taken as a step it would lower the rating by one instead
  // of rejecting the item.
  EXPECT_EQ(requests.modes[1], K::kRatingAbsolute);
  std::vector<int32_t> restored;
  for (const auto& entry : requests.ratings[1])
    restored.push_back(entry.rating);
  EXPECT_EQ(restored, (std::vector<int32_t>{3, 0, -1}));
  EXPECT_EQ(stack.RedoCount(), 1u);
}

TEST_F(Tasks, FilesAboutToChangeAreAnnouncedToThePreviewPanels) {
  // The panels are a fixture member and outlive the application, which TearDown destroys, so this
  // need not be taken back.
  app->Services().SetPreviewPanels(&panels);
  std::vector<KelvraNodeRef>& released = panels.released;
  for (const char* name : {"clip.mov", "still.jpg"})
    Write(fSource + "/" + name, name);
  const KelvraNodeRef clip = Node(fSource + "/clip.mov"), still = Node(fSource + "/still.jpg");
  // The clip plays: its dynamic media type is 2.
  clip->GetInfoset(KelvraCore::kItemContentInfoset);
  // The element's infoset is asked for only after GetInfoset on the node, and the assertion stops
  // the test if there is still none to change.
  auto element = clip->GetCacheElement();
  ASSERT_TRUE(element->GetItemContentInfoset());
  element->GetItemContentInfoset()->SetDynamicMediaType(2);
  element->SetInfosetStatus(KelvraCore::kItemContentInfoset, CString(), CString(),
                            KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
  {
    KelvraTaskStack stack;
    // The still has no dynamic media type and is passed over, so one of the two nodes is
    // announced.
    stack.Do(new SetRatingTask(app->Services(), std::vector<RecordedRating>{{clip, 0}, {still, 0}},
                               3, true));
    EXPECT_EQ(released, (std::vector<KelvraNodeRef>{clip})) << "only what may be playing";
    stack.Undo();
    // The undo writes to the files again, and the clip may have been started in between, so it
    // must be let go a second time.
    EXPECT_EQ(released.size(), 2u) << "and again before the undo writes";
    released.clear();
    stack.Do(new SetLabelTask(app->Services(), KelvraCore::NodeList{clip, still}, 1, true));
    EXPECT_EQ(released, (std::vector<KelvraNodeRef>{clip}));
  }
  // A move announces the items it takes away, before it starts.
  released.clear();
  {
    auto move = boost::make_shared<FakeOperator>();
    move->SetNodes({clip, still});
    // The task never goes onto a stack, which shows that the announcement comes from its
    // constructor. For the same reason the test has to delete it itself.
    auto* task = new MoveTask(app->Services(), nullptr, move, false);
    EXPECT_EQ(released, (std::vector<KelvraNodeRef>{clip, still}));
    EXPECT_EQ(move->starts, 0);
    delete task;
  }
  // A rename announces the item it renames, whatever it is.
  released.clear();
  // A still serves here on purpose. A rating would not announce it, but a rename takes away the
  // path itself, so the media type plays no part.
  const KelvraNodeRef shown = Shown("still.jpg", true);
  KelvraTaskStack stack;
  stack.Do(new RenameTask(&pane->GetAdapter(), shown, C("other.jpg")));
  // Exactly one announcement: the rename reports its item once and does not repeat it.
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released.front(), shown);
}

TEST_F(Tasks, ALabelAllItemsCarryComesOffAndLabelZeroOnlyTouchesLabelledItems) {
  for (const char* name : {"a.jpg", "b.jpg"})
    Write(fSource + "/" + name, name);
  const KelvraNodeRef a = Node(fSource + "/a.jpg"), b = Node(fSource + "/b.jpg");
  const CString two = prefs->GetLabelName(2);
  // The name comes from the preferences. Were it empty, the labelled items below could not be told
  // from the unlabelled ones.
  ASSERT_FALSE(two.IsEmpty());
  // `requests` counts only the items that need a write, unlike ratings, where one entry goes out
  // per item. With label 2 on {two, none} the first already carries it, so a single request for
  // the second is left.
  struct Case {
    const char* what;
    std::vector<CString> before;
    int32_t number;
    size_t requests;
    bool remove;
  } cases[] = {
      {"label 2 on items all carrying it removes it", {two, two}, 2, 2, true},
      {"label 2 on one carrying it sets the other", {two, CString()}, 2, 1, false},
      {"label 0 removes only existing labels", {two, CString()}, 0, 1, true},
      {"label 7 does nothing", {CString(), CString()}, 7, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Asks the task for its requests directly and never runs it, so nothing reaches `requests` and
    // the cases cannot affect each other.
    SetLabelTask task(app->Services(),
                      std::vector<RecordedLabel>{{a, false, k.before[0]}, {b, false, k.before[1]}},
                      k.number, true);
    std::vector<KelvraCore::LabelEntry> out;
    task.MakeRequests(out);
    ASSERT_EQ(out.size(), k.requests);
    for (const auto& entry : out)
      EXPECT_EQ(entry.clearLabel, k.remove);
  }
  // Undo writes each item's recorded label, an empty one included.
  requests = Requests();
  KelvraTaskStack stack;
  // One item had a label and the other none, so the undo has to bring back both states from what
  // was recorded.
  stack.Do(new SetLabelTask(app->Services(),
                            std::vector<RecordedLabel>{{a, false, two}, {b, false, CString()}}, 1,
                            true));
  stack.Undo();
  // Index 0 holds what Do asked for and index 1 what Undo asked for.
  ASSERT_EQ(requests.labels.size(), 2u);
  ASSERT_EQ(requests.labels[1].size(), 2u);
  EXPECT_EQ(requests.labels[1][0].label.UTF8String(), two.UTF8String());
  // An item that had no label gets an empty label written, with the removal flag unset. It is
  // restored as a value, not sent as a request to remove.
  EXPECT_FALSE(requests.labels[1][1].clearLabel);
  EXPECT_TRUE(requests.labels[1][1].label.IsEmpty());
}

// File tasks on real files ------------------------------------------------------------------

TEST_F(Tasks, ARenameTakesItsSidecarsAlongAndTheUndoBringsThemBack) {
  // The companions the core finds: a raw file's XMP, a JPEG's THM.
  struct Case {
    std::vector<std::string> files;
    const char* from;
    const char* to;
    std::vector<std::string> after;
  } cases[] = {
      {{"photo.nef", "photo.xmp"}, "photo.nef", "image.nef", {"image.nef", "image.xmp"}},
      {{"photo.jpg", "photo.thm"}, "photo.jpg", "image.jpg", {"image.jpg", "image.thm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    stdfs::remove_all(fSource);
    stdfs::create_directories(fSource);
    for (const std::string& name : c.files)
      Write(fSource + "/" + name, name);
    // The folder was just emptied, so cells from the previous case would stand for files that are
    // gone. A new pane starts without them.
    NewPane();
    const KelvraNodeRef photo = Shown(c.from, true);
    KelvraTaskStack stack;
    // The count runs on through the host, which outlives the panes, so each case starts it at
    // zero.
    host.foldersMarked = 0;
    stack.Do(new RenameTask(&pane->GetAdapter(), photo, C(c.to)));
    EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0]);
    EXPECT_EQ(Names(fSource), c.after);
    EXPECT_EQ(host.foldersMarked, 1) << "the Folders list checks its next click";
    // The renamed file may sit in a shown or a hidden cell, so both are counted. A total of one
    // means the old cell was neither duplicated nor lost.
    ASSERT_EQ(pane->GetShownCellCount() + pane->GetHiddenCellCount(), 1);
    BrowserCell* cell = pane->GetShownCellCount() == 1 ? pane->GetShownCell(0) : pane->GetHiddenCell(0);
    EXPECT_EQ(cell->GetNode()->GetPhysicalFileName().UTF8String(), c.to) << "the cell follows";
    EXPECT_TRUE(pane->Renaming().GetRenameSucceeded());
    stack.Undo();
    // Comparing the whole folder also shows that no file is left behind under its new name.
    EXPECT_EQ(Names(fSource), c.files);
    EXPECT_EQ(stack.RedoCount(), 1u);
  }
}

TEST_F(Tasks, ReservedAndTakenNamesShowTheirAlertAndTouchNothing) {
  Write(fSource + "/photo.jpg", "jpeg");
  Write(fSource + "/taken.jpg", "other");
  const KelvraNodeRef photo = Shown("photo.jpg", true);
  // The names \"..\" and \".\" hold no separator but get the same alert, as they stand for folders
  // and not for files. The name with a zero byte is built with an explicit length, since the
  // constructor without one would stop at the zero.
  struct Case {
    std::string name;
    const char* says;
  } cases[] = {
      {"a:b.jpg", "contains characters reserved by the system"},
      {"../photo.jpg", "contains characters reserved by the system"},
      {"..", "contains characters reserved by the system"},
      {".", "contains characters reserved by the system"},
      {std::string("a\0b", 3), "contains characters reserved by the system"},
      {"taken.jpg", "because the name is already taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gAlerts.clear();
    KelvraTaskStack stack;
    // Set to true beforehand, so that finding it false below proves the failed rename cleared it.
    pane->Renaming().SetRenameSucceeded(true);
    stack.Do(new RenameTask(&pane->GetAdapter(), photo, CString::FromUTF8(c.name)));
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_NE(gAlerts[0].find("This file cannot be renamed to"), std::string::npos) << gAlerts[0];
    EXPECT_NE(gAlerts[0].find(c.says), std::string::npos) << gAlerts[0];
    // Leaves out the name with an embedded zero byte, which cannot be expected to show up unbroken
    // in the alert's text.
    if (c.name.find('\0') == std::string::npos)
      EXPECT_NE(gAlerts[0].find(c.name), std::string::npos) << "the name stands for ^0";
    EXPECT_FALSE(pane->Renaming().GetRenameSucceeded());
    EXPECT_EQ(host.messages.back(), "kBrowser_TaskFailure");
    EXPECT_EQ(stack.UndoCount(), 1u) << "a failed rename still counts as done";
    // Checked after each case: the source keeps its name and the file that already has the wanted
    // name is not replaced.
    EXPECT_EQ(Names(fSource), (std::vector<std::string>{"photo.jpg", "taken.jpg"}));
  }
}

/// An adapter whose trash can refuse.
struct RefusingAdapter : NullNodeAdapter {
  explicit RefusingAdapter(BrowserPane& p) : pane(p) {}
  BrowserPane* GetBrowserPane() override { return &pane; }
  // Keeps the list even when it refuses, so a test can see what the undo wanted removed. Nothing
  // is moved to the Trash either way.
  bool DeleteNodes(const KelvraCore::NodeList& nodes, bool, bool) override {
    asked = nodes;
    return accept;
  }
  BrowserPane& pane;
  KelvraCore::NodeList asked;
  bool accept = false;
};

TEST_F(Tasks, ANewFolderUndoesToTheTrashAndStaysUndoableWhenThatCannotStart) {
  const KelvraNodeRef parent = Node(fSource);
  RefusingAdapter adapter(*pane);
  KelvraTaskStack stack;
  // The pointer is kept to ask for the folder the task made. It stays usable as long as the stack
  // holds the task, which is the case on both the undo and the redo side.
  auto* task = new NewFolderTask(&adapter, parent);
  stack.Do(task);
  ASSERT_TRUE(task->GetNewFolder());
  EXPECT_TRUE(stdfs::is_directory(fSource + "/untitled folder"));
  // The adapter refuses at first. The task must then stay on the undo side; moving it to redo
  // would claim the folder was gone.
  stack.Undo();
  ASSERT_EQ(adapter.asked.size(), 1u);
  EXPECT_EQ(adapter.asked.front(), task->GetNewFolder());
  EXPECT_EQ(stack.UndoCount(), 1u) << "the trash refused: Undo stays";
  bool enabled = false;
  EXPECT_EQ(MenuUndo(stack, enabled), "Undo New Folder");
  EXPECT_TRUE(enabled);
  adapter.accept = true;
  // The same task is undone again, now with the adapter accepting, and only this time does it
  // change sides.
  stack.Undo();
  EXPECT_EQ(stack.UndoCount(), 0u);
  EXPECT_EQ(stack.RedoCount(), 1u);
}

// The inline editor -------------------------------------------------------------------------

TEST_F(Tasks, TheEditorSelectsAFilesBaseNameAndAFoldersWholeName) {
  const TextStyle& style = pane->GetCellTextStyle(2);
  // `end` is where the selection stops: after the 5 letters of \"beach\" for a file, but after all
  // 11 characters of \"2009.backup\" for a folder, where the dot starts no extension. A file
  // without a dot is selected whole.
  struct Case {
    const char* text;
    bool folder;
    long end;
  } cases[] = {{"beach.jpg", false, 5}, {"2009.backup", true, 11}, {"README", false, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Tarvo::CEditString* field =
        pane->OpenEditField(CRectL(10, 10, 150, 30), style.font, C(c.text), Tarvo::kAlign_Center,
                            c.folder);
    ASSERT_NE(field, nullptr);
    long start = -1, end = -1;
    field->GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, c.end);
    // Closes the editor without a rename, so the next case opens a fresh field.
    pane->Renaming().CancelInlineRename();
  }
}

TEST_F(Tasks, CommittingTheEditorRenamesOnceAndAsksOnlyForAnotherExtension) {
  // Static, because the lambda below captures nothing and can only reach variables of static
  // lifetime.
  static int asked = 0;
  static bool answer = true;
  // The question holds for panes made later too: the loop replaces the pane for each case and
  // still expects its answers. The former one must therefore be put back at the end.
  const PaneInlineRename::ExtensionQuestion old =
      pane->Renaming().SetExtensionQuestion([] { return ++asked, answer; });
  prefs->SetShowToolTips(true, false);
  // `questions` is how often the extension question may appear and `after` the only file left in
  // the folder. Declining, cancelling and an empty name all leave photo.jpg as it was.
  struct Case {
    const char* typed;
    bool cancel;
    bool declined;
    int questions;
    const char* after;
  } cases[] = {
      {"image.jpg", false, false, 0, "image.jpg"},
      {"photo.JPG", false, false, 0, "photo.JPG"}, // letter case of the extension: no question
      {"photo.png", false, false, 1, "photo.png"},
      {"photo.png", false, true, 1, "photo.jpg"},
      {"other.jpg", true, false, 0, "photo.jpg"}, // Escape
      {"", false, false, 0, "photo.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    stdfs::remove_all(fSource);
    stdfs::create_directories(fSource);
    Write(fSource + "/photo.jpg", "jpeg");
    NewPane();
    Shown("photo.jpg", true);
    asked = 0;
    answer = !c.declined;
    Tarvo::CEditString* field = pane->OpenEditField(CRectL(10, 10, 150, 30),
                                                    pane->GetCellTextStyle(2).font, C("photo.jpg"),
                                                    Tarvo::kAlign_Center, false);
    ASSERT_NE(field, nullptr);
    // Opening the editor turns the setting off, and closing it by either way must turn it on
    // again, as checked at the end of the case.
    EXPECT_FALSE(prefs->GetShowToolTips()) << "no tooltips while editing";
    field->SetString(C(c.typed), false, false);
    if (c.cancel)
      pane->Renaming().CancelInlineRename();
    else
      pane->CloseEditField();
    pane->CloseEditField(); // a second close commits nothing
    EXPECT_EQ(asked, c.questions);
    EXPECT_EQ(Names(fSource), std::vector<std::string>{c.after});
    EXPECT_TRUE(prefs->GetShowToolTips());
  }
  // Starts as true, so the check below fails only if a stored false is read back. A setting that
  // was never stored passes as well.
  bool stored = true;
  EXPECT_FALSE(prefs->GetBool(C("ShowToolTips"), stored) && !stored)
      << "\"ShowToolTips\" is never written off";

  // Two selected cells rename nothing.
  NewPane();
  // The last case left photo.jpg in place, so the folder now holds two files for the two cells.
  Write(fSource + "/second.jpg", "jpeg");
  Shown("photo.jpg", true);
  Shown("second.jpg", false);
  // Adds the second cell to the selection. An inline name can belong to one file only, so the
  // commit must be dropped when two are selected.
  pane->GetShownCell(1)->SetSelected(true);
  pane->MarkSelectionDirty();
  Tarvo::CEditString* field = pane->OpenEditField(CRectL(10, 10, 150, 30),
                                                  pane->GetCellTextStyle(2).font, C("photo.jpg"),
                                                  Tarvo::kAlign_Center, false);
  field->SetString(C("image.jpg"), false, false);
  pane->CloseEditField();
  EXPECT_EQ(Names(fSource), (std::vector<std::string>{"photo.jpg", "second.jpg"}));
  pane->Renaming().SetExtensionQuestion(old);
}

// Reject or delete ------------------------------------------------------------------------

MessageAlertAnswer gAnswer;
// Global because the alert runners are plain functions. Each test that counts questions sets it to
// zero first.
int gQuestions = 0;
// Answers in place of the alert with whatever gAnswer holds, and checks on the way that the
// question offers three buttons and a check box.
MessageAlertAnswer AnswerAlert(const MessageAlertSpec& spec) {
  ++gQuestions;
  EXPECT_EQ(spec.style, Tarvo::kAlertStyle_YesNoCancel);
  EXPECT_TRUE(spec.showCheckBox);
  return gAnswer;
}

TEST_F(Tasks, TheRejectOrDeleteQuestionStoresOnlyAnAnswerAndThenAsksNoMore) {
  // The runner is in place for as long as this object lives, so it has to stay in scope for all
  // the questions below.
  const AnsweredAlerts answered(app->Services(), &AnswerAlert);
  gQuestions = 0;
  bool cancelled = false, value = false;
  // The button identifiers do not match their labels: here Yes stands for Reject, No for Cancel
  // and Cancel for Delete. The box is ticked, and even so nothing may be stored.
  gAnswer = {Tarvo::kAlert_No.ID(), true}; // Cancel
  pane->SelectionCommands().UsesRejectForDelete(true, cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(prefs->GetBool(C("UseRejectForDelete"), value)) << "Cancel stores nothing";
  EXPECT_FALSE(prefs->GetBool(C("DNSAUseRejectForDelete"), value));

  gAnswer = {Tarvo::kAlert_Cancel.ID(), true}; // Delete, with the box
  EXPECT_FALSE(pane->SelectionCommands().UsesRejectForDelete(false, cancelled));
  EXPECT_FALSE(cancelled);
  // Both settings are now present: the chosen way, false for delete, and the wish not to be asked
  // again. Reading them returns whether they are stored, apart from their value.
  ASSERT_TRUE(prefs->GetBool(C("UseRejectForDelete"), value));
  EXPECT_FALSE(value);
  ASSERT_TRUE(prefs->GetBool(C("DNSAUseRejectForDelete"), value));
  EXPECT_TRUE(value);
  EXPECT_FALSE(pane->SelectionCommands().UsesRejectForDelete(false, cancelled))
      << "deletes without asking";
  // Three calls but two questions: the last call took its answer from the preferences.
  EXPECT_EQ(gQuestions, 2);
}

/// What the real alert of the question shows: each button's answer and
/// label, the default's and the one the cancel key presses.
struct BuiltAlert {
  std::vector<std::pair<Tarvo::CObjID, std::string>> buttons;
  Tarvo::CObjID defaultButton, cancelButton;
};
BuiltAlert gBuilt;
/// Builds the framework's alert of the question and presses the cancel key
/// (Escape) on it: its cancel button ends the run.
MessageAlertAnswer EscapeRealAlert(const MessageAlertSpec& spec) {
  ++gQuestions;
  // Clears what an earlier run left, so buttons do not pile up and an alert without a cancel
  // button leaves an empty identifier.
  gBuilt = BuiltAlert();
  const std::unique_ptr<Tarvo::CMessageAlert> alert = MakeMessageAlert(spec);
  // The window state, with its size, is given before the window is built.
  alert->SetWindowState(Tarvo::CWindowState(Tarvo::kMonitor_Main, alert->RunSize(), Tarvo::CPointL(-50, -33)));
  alert->BuildWindow();
  // Asks for up to four button places; the check skips those the alert does not fill.
  for (int i = 0; i < 4; ++i)
    if (Tarvo::CPushButton* button = alert->Button(i)) {
      gBuilt.buttons.emplace_back(button->ID(), alert->ButtonLabel(i).UTF8String());
      if (button->IsDefaultState())
        gBuilt.defaultButton = button->ID();
    }
  Tarvo::CPushButton* cancel = alert->GetCancelButton();
  if (cancel != nullptr)
    gBuilt.cancelButton = cancel->ID();
  // Identifiers and labels have been copied by now, so the window can go before the answer is
  // returned.
  alert->DisposeWindow();
  return {gBuilt.cancelButton, false};
}

TEST_F(Tasks, TheRejectOrDeleteAlertNamesItsButtonsAndEscapeDoesNothing) {
  AnsweredAlerts answered(app->Services(), &EscapeRealAlert);
  gQuestions = 0;
  // Asked, with Reject the answer a later question would begin from.
  prefs->SetBool(C("UseRejectForDelete"), true);
  prefs->SetBool(C("DNSAUseRejectForDelete"), false);
  const auto unchanged = [&] {
    // The starting values are the opposite of what is expected, so a setting that had disappeared
    // would also count as changed.
    bool reject = false, dontAsk = true;
    prefs->GetBool(C("UseRejectForDelete"), reject);
    prefs->GetBool(C("DNSAUseRejectForDelete"), dontAsk);
    return reject && !dontAsk;
  };
  bool cancelled = false;
  EXPECT_FALSE(pane->SelectionCommands().UsesRejectForDelete(true, cancelled));
  EXPECT_TRUE(cancelled) << "Escape neither rejects nor deletes";
  EXPECT_TRUE(unchanged());
  // Keyed by identifier, so the comparison does not depend on the order in which the alert places
  // its buttons.
  std::map<std::string, std::string> byAnswer;
  for (const auto& [id, label] : gBuilt.buttons)
    byAnswer[id.GetNameString().UTF8String()] = label;
  EXPECT_EQ(byAnswer, (std::map<std::string, std::string>{
                          {Tarvo::kAlert_Yes.ID().GetNameString().UTF8String(), "Reject"},
                          {Tarvo::kAlert_No.ID().GetNameString().UTF8String(), "Cancel"},
                          {Tarvo::kAlert_Cancel.ID().GetNameString().UTF8String(), "Delete"}}));
  EXPECT_TRUE(gBuilt.defaultButton == Tarvo::kAlert_Yes.ID()) << "Reject is the default";
  EXPECT_TRUE(gBuilt.cancelButton == Tarvo::kAlert_No.ID()) << "Escape presses Cancel";

  // An alert closed without any button does nothing either.
  answered.SetRunner(&AnswerAlert);
  // An empty identifier matches no button. Although the box is ticked, it must count as cancelled
  // and store nothing.
  gAnswer = {Tarvo::CObjID(), true};
  EXPECT_FALSE(pane->SelectionCommands().UsesRejectForDelete(true, cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(unchanged());
  EXPECT_EQ(gQuestions, 2);
}

// The rating tracker ------------------------------------------------------------------------

TEST_F(Tasks, AClickOnASelectedCellsRatingRowTracksTheRatingThroughTheMousePath) {
  prefs->SetShowLabels(true, false);
  Write(fSource + "/a.jpg", "a");
  const KelvraNodeRef node = Ready(fSource + "/a.jpg");
  // Added before the cell is made and clicked, since without it the item would not take a rating.
  node->GetCacheElement()->AddContentCapabilities(0x20000); // it can be rated
  pane->SetCellSize(Tarvo::CPointL(160, 160), true, true);
  pane->AddCell(node, true);
  BrowserCell& cell = *pane->GetShownCell(0);
  cell.SetSelected(true);
  pane->MarkSelectionDirty();
  ASSERT_NE(pane->GetRenderer(), nullptr);
  // Placed as drawing the cell places it.
  pane->GetRenderer()->GetRatingRect(cell, pane->GetCellRectAt(0));
  // The empty rectangle places nothing new; the call returns the row as the one above has placed
  // it.
  const CRectL row = pane->GetRenderer()->GetRatingRect(cell, CRectL());
  ASSERT_FALSE(row.IsEmpty());
  const auto clickAt = [&](Tarvo::CPointL at, Tarvo::CPointL to) {
    // Stands in for the mouse while the tracker runs: it reports the pointer at `to` and then
    // releases the button, so one step ends the drag. `to` is captured by value because the
    // function is stored beyond this statement.
    Tarvo::CTracker::SetStepFunction([to](Tarvo::CTracker& t) {
      t.HandleMouse(Tarvo::CMouseState(to, Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0)));
      t.MouseUp();
    });
    const Tarvo::CMouseClick click(at, Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0), Tarvo::CObjID(),
                                   Tarvo::CObjID(Tarvo::kMsg_MouseDown));
    cell.ClickCell(click, 0, 0, 0);
    // The step function is shared by all trackers and must not stay set after the click.
    Tarvo::CTracker::SetStepFunction(nullptr);
  };
  const int32_t y = (row.top + row.bottom) / 2;
  // Presses just inside the left edge and releases 20 past the right one. That is still within
  // reach of the row, so it counts as the fifth glyph.
  clickAt(Tarvo::CPointL(row.left + 2, y), Tarvo::CPointL(row.right + 20, y));
  ASSERT_EQ(requests.ratings.size(), 1u) << "the drag to past the fifth glyph rates";
  ASSERT_EQ(requests.ratings[0].size(), 1u);
  EXPECT_EQ(requests.ratings[0][0].rating, 5);
  EXPECT_FALSE(cell.IsRatingTracked());
  // Far off the row the drag cancels; above the row the click is no rating.
  clickAt(Tarvo::CPointL(row.left + 2, y), Tarvo::CPointL(row.left - 200, y));
  // Presses 30 above the row, where no tracking may begin, although the release point is the one
  // that gave five above.
  clickAt(Tarvo::CPointL(row.left + 2, row.top - 30), Tarvo::CPointL(row.right + 20, y));
  EXPECT_EQ(requests.ratings.size(), 1u);
  EXPECT_TRUE(cell.IsSelected());
}

// The label and rating items of the menu bar and of the context menu.
TEST_F(Tasks, TheLabelItemsTakeTheLabelNamesIndentedOnlyInTheMenuBar) {
  prefs->SetLabelName(1, CString("Select"), false);
  Write(fSource + "/a.jpg", "a");
  const KelvraNodeRef node = Ready(fSource + "/a.jpg");
  node->GetCacheElement()->AddContentCapabilities(0x20000); // it can be labelled
  pane->AddCell(node, true);
  pane->GetShownCell(0)->SetSelected(true);
  pane->MarkSelectionDirty();
  // All items begin with the same placeholder text, so any other text found later was put there by
  // the update.
  const auto fill = [](Tarvo::CMenu& menu) {
    for (const char* name : {"NoLabel", "Red", "Yellow", "Green", "Blue", "Purple", "FiveDots"})
      menu.Append(new Tarvo::CTextItem(CString("<no label>"), Tarvo::CItemID(name), Tarvo::CItemFlags(0)));
  };
  auto* labels =
      new Tarvo::CMenu(CString("Label"), Tarvo::CMenuID("submenu/Label"), Tarvo::CItemFlags(0));
  // The same items go into a menu of the bar and into a free-standing one, so the two results
  // differ only by where the menu lives.
  fill(*labels);
  Tarvo::CMenuBar bar;
  bar.Append(labels);
  Tarvo::CMenu context(CString("Label"), Tarvo::CMenuID("submenu/Label"), Tarvo::CItemFlags(0));
  fill(context);
  const auto text = [](Tarvo::CMenuItem* item) { return item->GetText().UTF8String(); };
  ClassicBrowserNodeAdapter& adapter = pane->GetAdapter();
  EXPECT_FALSE(adapter.UpdateMenuBar(nullptr));
  // Marks the menus as out of date, so that the update below has work to do and can be seen to
  // clear the mark.
  adapter.InvalidateMenus();
  EXPECT_TRUE(adapter.UpdateMenuBar(&bar));
  EXPECT_EQ(text(bar.LocateItem(Tarvo::CItemID("Red"))), "  Select");
  EXPECT_EQ(text(bar.LocateItem(Tarvo::CItemID("Purple"))), "  " + prefs->GetLabelName(5).UTF8String());
  EXPECT_TRUE(bar.LocateItem(Tarvo::CItemID("FiveDots"))->IsEnabled());
  // A successful update of the menu bar leaves the menus marked as current.
  EXPECT_FALSE(pane->AreMenusDirty());
  EXPECT_TRUE(adapter.UpdateLabelMenu(&context, false));
  EXPECT_EQ(text(context.LocateItem(Tarvo::CItemID("Red"))), "Select") << "no indent in the context menu";
  EXPECT_EQ(text(context.LocateItem(Tarvo::CItemID("NoLabel"))), "<no label>") << "only the colours";
  // Nothing selected: the items are disabled.
  pane->GetShownCell(0)->SetSelected(false);
  pane->MarkSelectionDirty();
  EXPECT_FALSE(adapter.UpdateLabelMenu(&context, false));
  EXPECT_FALSE(context.LocateItem(Tarvo::CItemID("FiveDots"))->IsEnabled());
  EXPECT_FALSE(adapter.UpdateLabelMenu(nullptr, false));
}

namespace {
// One entry per fill, with the menu's identifier and whether an adapter came along, so both the
// number of calls and their arguments can be checked.
std::vector<std::string> gTemplateFills;
struct TemplateFills final : NoThumbnailMenus {
  void FillTemplateMenus(Tarvo::CMenu& tools, BrowserNodeAdapter* adapter) override {
    gTemplateFills.push_back(tools.ID().GetNameString().UTF8String() + (adapter != nullptr ? "+adapter" : ""));
  }
};
} // namespace

TEST_F(Tasks, PreparingTheMenuBarFillsTheTemplateMenusAndRebuildsStalePresetsOnce) {
  gTemplateFills.clear();
  TemplateFills fills;
  // Setting the menus returns the former ones, which are put back at the end because `fills` is
  // local to this test.
  ThumbnailMenuServices* const old = app->Services().SetThumbnailMenus(&fills);
  Tarvo::CMenuBar bar;
  bar.Append(new Tarvo::CMenu(CString("Tools"), Tarvo::CMenuID("Tools"), Tarvo::CItemFlags(0)));
  ClassicBrowserNodeAdapter& adapter = pane->GetAdapter();
  // This flag is static and not part of the pane, so the test clears it again before it ends.
  PaneSelectionCommands::SetRebuildRawPresets(true);
  adapter.InvalidateMenus();
  EXPECT_TRUE(adapter.UpdateMenuBar(&bar));
  EXPECT_EQ(gTemplateFills, std::vector<std::string>{"Tools+adapter"});
  // The outcome depends on the machine: with the converter present the flag is cleared, without it
  // the request must stay pending. Comparing with this value lets the test hold in both cases.
  const bool converter = KelvraCore::GetGloamFormat() != nullptr;
  EXPECT_EQ(PaneSelectionCommands::GetRebuildRawPresets(), !converter)
      << "cleared once the installed converter rebuilt them";
  EXPECT_FALSE(pane->AreMenusDirty());
  // Without a fill the Tools menu is left as it is.
  app->Services().SetThumbnailMenus(nullptr);
  adapter.InvalidateMenus();
  EXPECT_TRUE(adapter.UpdateMenuBar(&bar));
  // The count is unchanged, so the second update went through without calling the fill that was
  // taken away.
  EXPECT_EQ(gTemplateFills.size(), 1u);
  PaneSelectionCommands::SetRebuildRawPresets(false);
  app->Services().SetThumbnailMenus(old);
}

// File Info ---------------------------------------------------------------------------------

/// Records what File Info shows and queues.
struct FileInfoRecord final : FileInfoServices {
  bool WritesPending() override { return pending; }
  bool RunDialog(const CString& packet, bool readOnlyDialog, CString& edited) override {
    // Recorded before the possible throw, so a failing dialog still counts as shown.
    shown.push_back(packet.UTF8String());
    readOnly = readOnlyDialog;
    if (fail)
      throw std::runtime_error("the dialog failed");
    // The edited text is filled in even when the dialog is cancelled. The caller has to go by the
    // returned value and not by whether there is text.
    edited = CString::FromUTF8(answer);
    return accept;
  }
  void QueueWrite(const BrowserNodeRef& node, const CString& packet) override {
    queued.emplace_back(node->GetName().UTF8String(), packet.UTF8String());
  }
  void StartWrite(BrowserWindow*) override { ++started; }

  std::vector<std::string> shown;
  bool readOnly = false;
  bool accept = false;
  bool fail = false;
  std::string answer;
  std::vector<std::pair<std::string, std::string>> queued;
  int started = 0;
  bool pending = false;
};

// Parses the packet and reads its default title, so tests can compare the value without depending
// on how the packet was serialised.
std::string Title(const std::string& packet) {
  SXMPMeta meta(packet.data(), static_cast<unsigned>(packet.size()));
  std::string title;
  meta.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &title, nullptr);
  return title;
}

TEST_F(Tasks, FileInfoShowsTheItemsXmpAndQueuesAnAcceptedPacketForEachWritableItem) {
  // Makes a file whose metadata exists only in memory: the packet goes into the cache element and
  // the infoset is marked as good, so it counts as loaded. The file itself holds a single letter.
  const auto give = [&](const std::string& name, const char* title, bool writable) {
    Write(fSource + "/" + name, "x");
    const KelvraNodeRef node = Ready(fSource + "/" + name);
    auto element = node->GetCacheElement();
    node->GetInfoset(KelvraCore::kMetadataInfoset);
    element->SetInfosetStatus(KelvraCore::kMetadataInfoset, CString(), CString(),
                              KelvraCore::InfosetStatus(CString("s"), KelvraCore::kStatusGood, 0));
    auto metadata = boost::make_shared<KelvraCore::Metadata>();
    SXMPMeta packet;
    packet.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title);
    // The same value in each item, while the titles differ. This gives the dialog for several
    // items something shared to show.
    packet.SetProperty(kXMP_NS_XMP, "CreatorTool", "Same");
    metadata->AssignPacket(packet);
    element->GetMetadataInfoset()->SetMetadata(metadata);
    if (writable)
      element->AddContentCapabilities(0x2000);
    pane->AddCell(node, true);
    return node;
  };
  const KelvraNodeRef one = give("one.jpg", "One", true);
  const KelvraNodeRef two = give("two.jpg", "Two", true);
  const KelvraNodeRef locked = give("three.jpg", "Three", false);
  locked->GetCacheElement()->AddItemFlags(0x200); // locked by the user
  FileInfoRecord fileInfo;
  app->Services().SetFileInfo(&fileInfo);

  EXPECT_EQ(FileInfoDictionaryPath(), "") << "the English dialog needs no dictionary";
  // One item, cancelled: shown with its packet, nothing written.
  EXPECT_FALSE(ShowFileInfo(*pane, {one}));
  ASSERT_EQ(fileInfo.shown.size(), 1u);
  EXPECT_EQ(Title(fileInfo.shown[0]), "One");
  EXPECT_FALSE(fileInfo.readOnly);
  EXPECT_TRUE(fileInfo.queued.empty());

  // Accepted: the edited packet goes to the queue as it stands.
  SXMPMeta edited;
  edited.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Edited");
  // Writes the packet straight into the dialog's answer, so that later accepted dialogs return
  // exactly this text.
  edited.SerializeToBuffer(&fileInfo.answer, kXMP_UseCompactFormat, 0);
  fileInfo.accept = true;
  EXPECT_TRUE(ShowFileInfo(*pane, {one}));
  ASSERT_EQ(fileInfo.queued.size(), 1u);
  // With a single item the edited packet is passed on unchanged, so the texts can be compared as a
  // whole. With several, each item has its own packet and only the title is compared.
  EXPECT_EQ(fileInfo.queued[0], std::make_pair(std::string("one.jpg"), fileInfo.answer));
  EXPECT_EQ(fileInfo.started, 1);

  // Several: the shared values are shown, the edit reaches each item's own packet.
  fileInfo.queued.clear();
  EXPECT_TRUE(ShowFileInfo(*pane, {one, two}));
  ASSERT_EQ(fileInfo.queued.size(), 2u);
  for (const auto& [name, packet] : fileInfo.queued)
    EXPECT_EQ(Title(packet), "Edited") << name;
  EXPECT_NE(fileInfo.shown.back().find("Same"), std::string::npos) << "the shared tool";

  // An item that cannot take XMP makes the dialog read-only and writes nothing.
  fileInfo.queued.clear();
  // The dialog is still set to accept here, so the false result comes from the locked item and not
  // from a cancel. The writable item in the same selection is not written either.
  EXPECT_FALSE(ShowFileInfo(*pane, {one, locked}));
  EXPECT_TRUE(fileInfo.readOnly);
  EXPECT_TRUE(fileInfo.queued.empty());

  // A failing dialog counts as cancelled.
  fileInfo.fail = true;
  // The exception must not leave ShowFileInfo; the command ends as if nothing had been entered.
  EXPECT_FALSE(ShowFileInfo(*pane, {one}));
  EXPECT_TRUE(fileInfo.queued.empty());
  fileInfo.fail = false;

  // Without metadata nothing is shown.
  Write(fSource + "/bare.jpg", "x");
  // Remembered so that the checks below can tell whether the dialog appeared, without depending on
  // how often it did so earlier.
  const size_t before = fileInfo.shown.size();
  EXPECT_FALSE(ShowFileInfo(*pane, {Ready(fSource + "/bare.jpg")}));
  EXPECT_EQ(fileInfo.shown.size(), before);

  // With writes pending the command asks first (here, without an
  // application, the question answers No) and shows nothing; without, it
  // shows File Info for the selection at once.
  for (int32_t i = 0; i < pane->GetShownCellCount(); ++i)
    pane->GetShownCell(i)->SetSelected(i == 0);
  pane->MarkSelectionDirty();
  ASSERT_EQ(pane->GetSelectedNodes(true).size(), 1u);
  static int questions = 0;
  // Set again by an assignment, because the initialiser of a static runs only once, even if the
  // test is repeated.
  questions = 0;
  // Held in an optional so that the runner can be removed before the end of the test.
  std::optional<AnsweredAlerts> answered(std::in_place, app->Services(), [](const MessageAlertSpec&) {
    ++questions;
    return MessageAlertAnswer{Tarvo::kAlert_No.ID(), false};
  });
  const auto command = [&] {
    Tarvo::CCommandMessage message(Tarvo::CItemID("DadiZizu"));
    pane->GetAdapter().HandleCommand(message);
  };
  fileInfo.pending = true;
  command();
  EXPECT_EQ(fileInfo.shown.size(), before) << "No: the dialog stays closed";
  fileInfo.pending = false;
  command();
  EXPECT_EQ(fileInfo.shown.size(), before + 1) << "nothing pending: File Info for the selection";
  EXPECT_EQ(questions, 0) << "and no question";
  answered.reset();

  // Without the services every File Info is cancelled.
  app->Services().SetFileInfo(nullptr);
  fileInfo.queued.clear();
  // The record still says accept, so only the missing services can make this false.
  EXPECT_FALSE(ShowFileInfo(*pane, {one}));
  EXPECT_TRUE(fileInfo.queued.empty());
}

TEST_F(Tasks, DraggingOverTheGlyphsRatesTheSelectionUnlessItEndsWhereItBegan) {
  const CRectL area(0, 0, 100, 13);
  // Five glyphs of 12 set 14 apart take 4 * 14 + 12 = 68. Centred in 100 this leaves 16 on the
  // left, and the row runs from 16 to 84.
  EXPECT_EQ(RatingTracker::GlyphRowStart(area, 12, true), 16) << "(100 - 68) / 2";
  EXPECT_EQ(RatingTracker::GlyphRowStart(area, 12, false), 7);
  // From the row start at 16 a new glyph begins every 14: offset 13 is still the first, 14 the
  // second, and 56 the fifth. Slightly left of the row means no rating and slightly right of it
  // five; further out is outside the zone.
  struct Case {
    int32_t x;
    bool inZone;
    int16_t rating;
  } cases[] = {
      {16 - 30, true, 0},  {16 - 60, false, 0}, {16, true, 1},   {16 + 13, true, 1},
      {16 + 14, true, 2},  {16 + 56, true, 5},  {84 + 30, true, 5}, {84 + 50, false, 0},
  };
  for (const Case& c : cases) {
    // A value that is no rating, so a call that reports success without setting one is noticed.
    int16_t rating = -7;
    EXPECT_EQ(RatingTracker::RatingAt(area, 12, true, Tarvo::CPointL(c.x, 6), rating), c.inZone)
        << c.x;
    if (c.inZone)
      EXPECT_EQ(rating, c.rating) << c.x;
  }
  int16_t ignored = 0;
  EXPECT_FALSE(RatingTracker::RatingAt(area, 12, true, Tarvo::CPointL(50, 34), ignored))
      << "21 below the area";

  Write(fSource + "/a.jpg", "a");
  Shown("a.jpg", true);
  BrowserCell& cell = *pane->GetShownCell(0);
  Tarvo::CTaskStack& stack = GetUndoStack();
  // This stack is shared and may hold tasks from earlier tests, while the counts below start from
  // zero.
  stack.DeleteAllTasks();
  {
    RatingTracker back(*pane, cell, area, 12, true);
    // Offset 28 is two steps of 14, which gives the third glyph.
    EXPECT_TRUE(back.Evaluate(Tarvo::CPointL(16 + 28, 6)));
    EXPECT_EQ(cell.GetShownRating(), 3) << "the cell shows the rating under the pointer";
    // At 2 the pointer is left of the row but still in the zone, which means rating 0, the one the
    // cell started with.
    EXPECT_TRUE(back.Evaluate(Tarvo::CPointL(2, 6)));
    back.TrackEnd(false);
    EXPECT_FALSE(cell.IsRatingTracked());
    EXPECT_EQ(stack.UndoCount(), 0u) << "ended on the rating it began with";
  }
  {
    RatingTracker away(*pane, cell, area, 12, true);
    away.Evaluate(Tarvo::CPointL(16 + 28, 6));
    EXPECT_FALSE(away.Evaluate(Tarvo::CPointL(16 - 60, 6)));
    EXPECT_EQ(cell.GetShownRating(), 0) << "leaving the zone shows the first rating again";
    away.TrackEnd(true);
    EXPECT_EQ(stack.UndoCount(), 0u);
  }
  {
    RatingTracker set(*pane, cell, area, 12, true);
    // Right of the row but inside the zone, so the fifth glyph counts.
    set.Evaluate(Tarvo::CPointL(84 + 30, 6));
    set.TrackEnd(false);
    ASSERT_EQ(stack.UndoCount(), 1u);
    EXPECT_NE(dynamic_cast<SetRatingTask*>(stack.LastUndo()), nullptr);
    // The two drags before this one made no request, so this is the first.
    ASSERT_EQ(requests.ratings.size(), 1u);
    EXPECT_EQ(requests.ratings[0].at(0).rating, 5);
  }
  // The stack outlives the test, but its tasks refer to this test's services, so they are removed
  // while those still exist.
  stack.DeleteAllTasks();
}

// Links ------------------------------------------------------------------------------------

TEST_F(Tasks, OnlyATemplatesOwnLinkTextRunsAsScriptAndOtherLinksShowTheirNode) {
  KelvraUI::testing::InspectorScriptRecorder recorded;
  app->Services().SetScripts(&recorded);
  Write(fSource + "/a.jpg", "a");
  stdfs::create_directories(fSource + "/linked");
  Shown("a.jpg", true);
  BrowserCell& cell = *pane->GetShownCell(0);
  // Each link has an area, a target and a flag that tells whether the text is the template's own.
  // The first two both look like scripts, so the flag alone decides between them.
  cell.MeasuresToWrite().links = {{CRectL(0, 0, 50, 10), C("JAVASCRIPT://run()"), true},
                                  {CRectL(0, 20, 50, 30), C("javascript://alert(1)"), false},
                                  {CRectL(0, 40, 50, 50), C(fSource + "/linked"), false}};
  EXPECT_TRUE(IsScriptLinkTarget(C("JavaScript://x")));
  EXPECT_FALSE(IsScriptLinkTarget(C("javascript:/x")));
  EXPECT_TRUE(cell.FollowLinkAt(Tarvo::CPointL(5, 5)));
  EXPECT_EQ(recorded.scripts, std::vector<std::string>{"run()"}) << "letter case ignored";
  // The click counts as handled although nothing runs and nothing is shown.
  EXPECT_TRUE(cell.FollowLinkAt(Tarvo::CPointL(5, 25)));
  EXPECT_EQ(recorded.scripts.size(), 1u) << "a metadata value never runs as script";
  EXPECT_TRUE(host.shown.empty()) << "and names no node";
  EXPECT_TRUE(cell.FollowLinkAt(Tarvo::CPointL(5, 45)));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0]->GetPhysicalFileName().UTF8String(), "linked");
  EXPECT_FALSE(cell.FollowLinkAt(Tarvo::CPointL(5, 15))) << "between the links";
  cell.SetSelected(false);
  EXPECT_FALSE(cell.FollowLinkAt(Tarvo::CPointL(5, 5))) << "only a selected cell's links";
  // The recorder is local and goes before the application does, so the services must let go of it
  // here.
  app->Services().SetScripts(nullptr);
}

// An inspector script runs through the scripting host after a prelude that
// binds the node's Thumbnail objects to its URI as a string literal; a
// failed prelude runs nothing.
std::vector<std::string> gExecuted;
// Makes only the first script of a run fail. That is the prelude, so a second entry in gExecuted
// would mean the script ran in spite of it.
bool gPreludeFails = false;
TEST_F(Tasks, InspectorScriptsRunAfterAPreludeNamingTheNodeAsALiteral) {
  struct Recording : FakeScriptServices {
    bool ExecuteScript(const CString& script, CString*) override {
      gExecuted.push_back(script.UTF8String());
      return !(gPreludeFails && gExecuted.size() == 1);
    }
  } scripts;
  app->Services().SetScripts(&scripts);
  // The name contains a quotation mark and a backslash, the characters that could end or alter a
  // string literal if they were put in as they are.
  Write(fSource + "/it\"s\\x.jpg", "a");
  const BrowserNodeRef node = Node(fSource + "/it\"s\\x.jpg");
  ASSERT_TRUE(node);
  const std::string literal = ScriptStringLiteral(node->GetURI().UTF8String());

  gExecuted.clear();
  EXPECT_TRUE(RunInspectorScript(app->Services().Scripts(), C("show()"), node));
  ASSERT_EQ(gExecuted.size(), 2u);
  // The prelude binds two names to the same node, and the caller's script follows as a separate
  // execution with its text unchanged.
  EXPECT_EQ(gExecuted[0], "var inspectorThumbnail = new Thumbnail(" + literal +
                              ");\nvar pivotThumbnail = new Thumbnail(" + literal + ");");
  EXPECT_EQ(gExecuted[1], "show()");

  gExecuted.clear();
  gPreludeFails = true;
  EXPECT_FALSE(RunInspectorScript(app->Services().Scripts(), C("show()"), node));
  EXPECT_EQ(gExecuted.size(), 1u) << "the script waits for its prelude";
  gPreludeFails = false;

  gExecuted.clear();
  // Without a node there is nothing to bind, so not even the prelude is executed.
  EXPECT_FALSE(RunInspectorScript(app->Services().Scripts(), C("show()"), BrowserNodeRef()));
  EXPECT_TRUE(gExecuted.empty()) << "no node, no script";
  app->Services().SetScripts(nullptr);
}

// Pointer --------------------------------------------------------------------------------

TEST(PanePointer, AutoScrollGrowsWithTheSquareOfTheDepthIntoTheEdgeBand) {
  const CRectL view(0, 0, 400, 300);
  struct Case {
    int32_t x, y, dx, dy;
  } cases[] = {
      {200, 10, 0, -19},   // 10 inside the top: 50 * 50 / 130
      {200, -40, 0, 0},    // 40 outside: beyond the band
      {200, -30, 0, -62},  // the deepest step
      {200, 150, 0, 0},    // the middle
      {395, 150, 23, 0},   // 55 into the right band: 55 * 55 / 130
      {-10, -10, 0, 0},    // a corner outside both bands' spans
  };
  for (const Case& c : cases) {
    int32_t dx = 0, dy = 0;
    const bool moves = PaneDragDrop::GetAutoScrollDelta(view, Tarvo::CPointL(c.x, c.y), dx, dy);
    EXPECT_EQ(dx, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(dy, c.dy) << c.x << "," << c.y;
    // The result is true exactly when at least one of the two deltas is not zero.
    EXPECT_EQ(moves, dx != 0 || dy != 0);
  }
}

TEST_F(Tasks, HeldArrowKeysRepeatWithoutAnimation) {
  // The pane is not handed this clock. It must exist before the first key press, so that the times
  // the pane compares come from here.
  Tarvo::CManualClock clock;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    Write(fSource + "/" + name, name);
    Shown(name, false);
  }
  pane->SelectItemToRight(false);
  EXPECT_FALSE(pane->IsFastArrowRepeat()) << "the first press";
  clock.Advance(Tarvo::CSystemTime(0.1));
  pane->SelectItemToRight(false);
  EXPECT_TRUE(pane->IsFastArrowRepeat()) << "0.1 s after the last";
  // Half a second is too long for a held key, so the next press counts as a new one, whatever its
  // direction.
  clock.Advance(Tarvo::CSystemTime(0.5));
  pane->SelectItemToLeft(false);
  EXPECT_FALSE(pane->IsFastArrowRepeat());
}

TEST_F(Tasks, TheAdapterSelectsMovesAndRevealsThroughItsPane) {
  std::vector<KelvraNodeRef> nodes;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
    Write(fSource + "/" + name, name);
    nodes.push_back(Shown(name, false));
  }
  BrowserNodeAdapter& adapter = pane->GetAdapter();
  adapter.SelectAll(2, false);
  ASSERT_EQ(pane->GetSelectedNodes(false).size(), 4u);
  EXPECT_TRUE(adapter.SelectNone(2, false));
  EXPECT_TRUE(pane->GetSelectedNodes(false).empty()) << "a script's deselect empties the selection";

  EXPECT_TRUE(adapter.RevealNodes(KelvraCore::NodeList{nodes[1], nodes[3]}, true, false));
  EXPECT_EQ(pane->GetSelectedNodes(false), (KelvraCore::NodeList{nodes[1], nodes[3]}))
      << "every listed node is selected, not the first alone";
  // Revealing one node replaces the two selected before instead of adding to them.
  EXPECT_TRUE(adapter.RevealNode(nodes[0], true, false));
  EXPECT_EQ(pane->GetSelectedNodes(false), (KelvraCore::NodeList{nodes[0]}));

  // Starts from the first file, which the reveal left selected, so one step to the right is the
  // second.
  adapter.SelectItemToRight(false);
  EXPECT_EQ(pane->GetSelectedNodes(false), (KelvraCore::NodeList{nodes[1]})) << "the arrow keys move";
  adapter.SelectItemToRight(true);
  EXPECT_EQ(pane->GetSelectedNodes(false).size(), 2u) << "and extend with shift";
  // Without shift the extended selection shrinks to a single item again.
  adapter.SelectItemToLeft(false);
  EXPECT_EQ(pane->GetSelectedNodes(false).size(), 1u);

  EXPECT_FALSE(adapter.GetOpenedNode());
  // The opened node is empty until a cell is noted as double-clicked; selecting alone does not set
  // it.
  pane->SetLastDoubleClickedCell(pane->GetShownCell(2));
  EXPECT_EQ(adapter.GetOpenedNode(), nodes[2]) << "the opened node is the last double-clicked";
}

TEST_F(Tasks, ScrollingKeepsTooltipsAwayUntilItSettles) {
  Tarvo::CManualClock clock;
  // Enough cells to overflow the pane, so the scroll calls below have somewhere to go.
  for (int i = 0; i < 40; ++i) {
    const std::string name = "f" + std::to_string(i) + ".jpg";
    Write(fSource + "/" + name, name);
    Shown(name, false);
  }
  pane->ScrollView(0, 20, true, false);
  EXPECT_TRUE(pane->IsScrolling());
  EXPECT_FALSE(pane->Tips().TipsAllowed());
  clock.Advance(Tarvo::CSystemTime(0.15));
  pane->ScrollView(0, 20, true, false);
  clock.Advance(Tarvo::CSystemTime(0.15));
  // 0.3 s have passed since the first scroll but only 0.15 s since the second, so the wait is
  // still running.
  EXPECT_TRUE(pane->IsScrolling()) << "each step starts the 0.2 s over";
  clock.Advance(Tarvo::CSystemTime(0.1));
  // Now 0.25 s after the last scroll, which is past the limit.
  EXPECT_FALSE(pane->IsScrolling());
}

// A step that more keys or wheel turns follow moves the view at once and
// leaves its drawing to the next update; a step with nothing after it
// draws at once, what was left invalid first.
TEST_F(Tasks, AScrollStepThatMoreInputFollowsLeavesItsDrawingToTheUpdate) {
  Tarvo::CManualClock clock;
  // The content must be high enough for a scroll position of 100, as the steps below add up to
  // that.
  for (int i = 0; i < 120; ++i) {
    const std::string name = "f" + std::to_string(i) + ".jpg";
    Write(fSource + "/" + name, name);
    Shown(name, false);
  }
  plat::EventQueueRef queue = plat::GetMainEventQueue();
  // An event left over from elsewhere would count as waiting input and keep the first scroll from
  // drawing at once.
  plat::FlushEventQueue(queue);
  pane->ScrollView(0, 20, true, false);
  ASSERT_EQ(pane->GetScrollPosition().y, 20);
  ASSERT_TRUE(context.InvalidRegion().IsEmpty()) << "drawn at once";

  // The key is posted but never taken out, so each scroll in the loop sees more input waiting.
  plat::EventPtr key;
  ASSERT_EQ(plat::CreateEvent(plat::kEventClassKeyboard, plat::kEventRawKeyDown, 0, key), plat::noErr);
  ASSERT_EQ(plat::PostEventToQueue(queue, key, plat::kEventPriorityStandard), plat::noErr);
  for (int step = 1; step <= 3; ++step) {
    pane->ScrollView(0, 20, true, false);
    // The positions run through 40, 60 and 80: putting off the drawing must not hold back or merge
    // the movement.
    EXPECT_EQ(pane->GetScrollPosition().y, 20 + 20 * step) << "each step scrolls";
    EXPECT_FALSE(context.InvalidRegion().IsEmpty()) << "and is drawn later, step " << step;
  }
  EXPECT_TRUE(pane->IsScrolling());
  // Scrolling may look at the queue but must not consume the event, or the key press would be
  // lost.
  EXPECT_EQ(plat::GetNumEventsInQueue(queue), 1u) << "the waiting key stays for the loop";

  // With the queue empty again the next step is the last of its series and also has to draw what
  // the earlier ones left invalid.
  plat::FlushEventQueue(queue);
  pane->ScrollView(0, 20, true, false);
  EXPECT_EQ(pane->GetScrollPosition().y, 100);
  EXPECT_TRUE(context.InvalidRegion().IsEmpty()) << "the last step draws the view whole";
}

} // namespace
