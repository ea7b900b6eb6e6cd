// The Favorites list in a browser window: row heights, rows following the
// model, reordering by dragging a row, drops between and onto rows, and
// scrolling while a drag is held at an edge (by the manual clock).
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/browser/StandardPanelKinds.h"
#include "application/content/BrowserPane.h"
#include "application/content/PaneDragDrop.h"
#include "application/panels/ContentPanels.h"
#include "application/panels/PlacesList.h"
#include "application/panels/PlacesModel.h"
#include "application/panels/SidePanels.h"
#include "application/panels/tests/FileTaskRecorder.h"
#include "application/panels/tests/RecordingFileManager.h"
#include "application/shell/PPreferences.h"
#include "application/shell/Workspaces.h"
#include "core/nodes/Infoset.h"
#include "core/search/Collections.h"
#include "framework/runtime/CManualClock.h"
#include "framework/views/CTracker.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/dnd/PlatDndTesting.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"

namespace KelvraUI::testing {
namespace {

TEST(PlacesRows, RowsStretchBetween20And36PixelsToFillThePanel) {
  // The last case is the only one inside the limits: 120 / 4 gives 30 unclamped, so it checks the
  // plain division. Zero rows must give the upper limit rather than divide by zero, and a negative
  // height must give the lower one.
  const struct {
    long available, rows, subRows, height;
  } cases[] = {{300, 7, 0, 36},  // six rows and the hint: 42, at most 36
               {300, 21, 0, 20}, // twenty rows and the hint: 14, at least 20
               {300, 0, 0, 36},  // no rows
               {200, 4, 12, 20}, // twelve open sub-rows leave less than nothing
               {-5, 3, 0, 20},   {120, 4, 0, 30}};
  for (const auto& c : cases)
    EXPECT_EQ(PlacesRowHeight(c.available, c.rows, c.subRows), c.height)
        << c.available << " " << c.rows << " " << c.subRows;
  // The caption grows in steps, not with each pixel: rows of 21 to 24 pixels give 1 and rows from
  // 25 up to the limit of 36 give 2. The heights sit on both sides of each step.
  const struct {
    long height;
    int32_t more;
  } fonts[] = {{20, 0}, {21, 1}, {24, 1}, {25, 2}, {36, 2}};
  for (const auto& f : fonts)
    EXPECT_EQ(PlacesCaptionEnlargement(f.height), f.more) << f.height;
}

class FavoritesList : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (process)
      tasks.Attach(process->Services());
    // The panel makers must be installed before a test opens a window, because OpenList looks for
    // the list inside that window.
    InstallSidePanels();
    // The stored favourites go before the model is loaded. Otherwise entries left by another test
    // would come back as rows and shift every index and count below.
    for (const char* key : {"Favorites", "FavoritesVersion"})
      GetPreferences()->RemoveValue(CString(key), true);
    // The model is a singleton that outlives a test, so it is dropped and made again to read the
    // emptied preferences.
    PlacesModel::DeleteInstance();
    PlacesModel::Instance()->Load();
  }
  void TearDown() override {
    // These three hooks are global. The drag hook holds a pointer to a DragSession on a test's
    // stack, so it has to be reset before another test can start a drag.
    Tarvo::CTracker::SetStepFunction(nullptr);
    plat::SetTrackDragForTesting(nullptr, nullptr);
    plat::SetMouseForTesting(std::nullopt, false);
    // The windows go first, while the model and the panel makers that their lists use still exist;
    // the base class is torn down last.
    for (BrowserDocument* document : documents)
      delete document;
    documents.clear();
    PlacesModel::DeleteInstance();
    ForgetStandardPanelMakers();
    BrowserTest::TearDown();
  }
  void Drain() {
    // Each turn handles what is queued without blocking, and the loop stops once nothing is
    // pending. The limit of 200 turns keeps work that queues itself again from hanging the test.
    // Tests call this between a change to the model and a look at the rows.
    for (int i = 0; i < 200 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }
  PlacesList* OpenList() {
    document = Open(Folder("shown"));
    Drain();
    PlacesList* list = FindPlacesList(*document->GetWindow());
    // A fatal assertion cannot be used in a function that returns a value, so a missing list is
    // only recorded here. Each caller has to stop on null itself.
    EXPECT_NE(list, nullptr);
    return list;
  }
  /// A folder, its Item infoset read (drops take physical items only).
  KelvraNodeRef Place(const std::string& name) {
    KelvraNodeRef node = Node(Folder(name));
    node->WaitForInfoset(KelvraCore::kItemInfoset);
    return node;
  }
  static std::vector<std::string> Names(PlacesList* list) {
    std::vector<std::string> out;
    // Only direct children of the root are read, so open sub-rows are left out, and a child that
    // is not a PlacesNode is skipped.
    Tarvo::CListSheetRoot* root = list->GetRoot();
    for (unsigned long i = 0; i < root->GetChildCount(); ++i)
      if (auto* row = dynamic_cast<PlacesNode*>(root->GetChildByIndex(i)))
        out.push_back(S(row->Entry().displayName));
    return out;
  }
  static PlacesNode* Row(PlacesList* list, unsigned long index) {
    // The index counts all children of the root, also those that Names skips; the result is null
    // when the child there is not a PlacesNode.
    return dynamic_cast<PlacesNode*>(list->GetRoot()->GetChildByIndex(index));
  }
  /// A global point in the row, at a height from its top (negative: from
  /// its bottom).
  static plat::Point At(PlacesList* list, PlacesNode* row, long fromTop) {
    Tarvo::CRectL rect;
    row->GetSlotRect(*list, rect);
    // For a row from 100 to 136, a height of 3 gives 103 and a height of -3 gives 133. The point
    // lies 40 pixels in from the row's left edge.
    Tarvo::CPointL p(rect.left + 40, static_cast<int32_t>(fromTop >= 0 ? rect.top + fromTop
                                                                        : rect.bottom + fromTop));
    list->LocalToGlobal(p);
    // The platform's point takes the vertical coordinate first, the reverse of CPointL.
    return plat::Point{static_cast<int16_t>(p.y), static_cast<int16_t>(p.x)};
  }
  plat::WindowRef Window() { return document->GetWindow()->GetOSWindow(); }
  static std::vector<std::string> Uris(int32_t which) {
    std::vector<std::string> out;
    // The URIs come in the model's own order, so two results can be compared to check a move or an
    // insertion.
    for (const PlaceEntry& e : PlacesModel::Instance()->GetList(which))
      out.push_back(S(e.uri));
    return out;
  }

  // Set by OpenList, so Window() may only be called after it. TearDown deletes the windows through
  // the documents list, not through this pointer.
  BrowserDocument* document = nullptr;
  FileTaskRecorder tasks;
};

TEST_F(FavoritesList, RowsFollowTheModel) {
  PlacesList* list = OpenList();
  ASSERT_NE(list, nullptr);
  PlacesModel* model = PlacesModel::Instance();
  const size_t before = Names(list).size();
  // Rows come from these two lists of the model together, and the hint is not among the names
  // counted.
  EXPECT_EQ(before, model->GetList(0).size() + model->GetList(2).size());
  ASSERT_TRUE(model->AddPlace(PlacesModel::kUser, Place("added")));
  Drain();
  EXPECT_EQ(Names(list).back(), "added");
  // The divider takes the last two pixels of the standard section: if that ends at 180, the
  // divider runs from 178 to 180.
  const Tarvo::CRectL divider = list->GetDividerRect();
  EXPECT_EQ(divider.bottom, list->GetStandardSectionRect().bottom) << "under the standard rows";
  EXPECT_EQ(divider.Height(), 2);
  model->RemovePlace(Node(root + "/added")->GetURI());
  Drain();
  EXPECT_EQ(Names(list).size(), before);
  // The hint takes a row's space too, hence one more than the number of entries; no row is open,
  // so there are no sub-rows.
  EXPECT_EQ(list->GetRowHeight(), PlacesRowHeight(list->View().Height(),
                                                  static_cast<long>(before) + 1, 0));
  for (const PlaceEntry& entry : model->GetList(PlacesModel::kUser))
    model->RemovePlace(entry.uri);
  Drain();
  EXPECT_TRUE(list->GetDividerRect().IsEmpty()) << "no divider without user rows";
}

/// The top-level row that stands for the node; null when none.
PlacesNode* RowOf(PlacesList* list, const KelvraNodeRef& node) {
  // Rows are matched by URI, so a row is found even before it has looked up its node. Sub-rows are
  // not searched. The pointer is good only until the rows are rebuilt, so look it up again after a
  // change to the model.
  Tarvo::CListSheetRoot* root = list->GetRoot();
  for (unsigned long i = 0; i < root->GetChildCount(); ++i)
    if (auto* row = dynamic_cast<PlacesNode*>(root->GetChildByIndex(i));
        row && row->Entry().uri == node->GetURI())
      return row;
  return nullptr;
}

/// The colour of a point of the list (its own coordinates).
uint32_t ListPixel(const Tarvo::CView& view, int32_t x, int32_t y) {
  // Pixels are read from the window's port, so the list's coordinates have to be shifted by its
  // place in that port. The window must have been updated first, or the colour is that of an older
  // drawing.
  const Tarvo::CPointL offset = view.LocalToPortOffset();
  // The mask drops the top byte, so that two pixels compare by their 24 bits of colour alone.
  return plat::GetPixelColor(view.GetPort()->GetOSPort(), static_cast<int16_t>(x + offset.x),
                             static_cast<int16_t>(y + offset.y)) &
         0xFFFFFF;
}

// At a start after the first, the entries come from the preferences by URI
// alone and carry no stored icon for a folder: every row, selected or not,
// still shows its node's icon once it arrives, without another redraw of
// the whole list.
TEST_F(FavoritesList, EveryFavouriteReadBackShowsItsIconWhenItArrives) {
  ASSERT_TRUE(PlacesModel::Instance()->AddPlace(PlacesModel::kUser, Place("iconic")));
  // Making the model anew forces the entry through the preferences. This has to happen before the
  // window opens, so that the list is built from the entries read back.
  PlacesModel::DeleteInstance();
  PlacesModel::Instance()->Load();
  PlacesList* list = OpenList();
  ASSERT_NE(list, nullptr);
  const KelvraNodeRef iconic = Node(root + "/iconic");
  PlacesNode* row = RowOf(list, iconic);
  ASSERT_NE(row, nullptr);
  ASSERT_FALSE(row->IsSelected());

  Tarvo::CWindow* window = document->GetWindow();
  // This is the only full redraw in the test. It makes the row look up its node, which the row
  // needs before it can learn that an icon has arrived.
  window->InvalidateAll();
  window->UpdateAll();
  ASSERT_TRUE(row->Entry().node) << "the row looks its node up when it is drawn";
  iconic->WaitForInfoset(KelvraCore::kIconInfoset);
  // Nothing is invalidated here by the test. UpdateAll paints just the areas that the code under
  // test has marked, so the icon appears only if its arrival marked the row.
  for (int i = 0; i < 50; ++i) {
    Drain();
    window->UpdateAll();
  }
  Tarvo::CRectL rect;
  ASSERT_TRUE(row->GetSlotRect(*list, rect));
  const long h = rect.Height();
  // The sample lies 4 pixels in, left of the icon's square, which is searched from 10 pixels in.
  const uint32_t background = ListPixel(*list, rect.left + 4, rect.top + h / 2);
  int differing = 0;
  // The square has sides of the row height less 3: in a row of 36 pixels, y runs from 2 to 34 and
  // x covers 33 columns, which makes 1089 pixels. More than 20 of them must differ from the
  // background.
  for (long y = rect.top + 2; y < rect.top + h - 1; ++y)
    for (long x = rect.left + 10; x < rect.left + 10 + h - 3; ++x)
      differing += ListPixel(*list, static_cast<int32_t>(x), static_cast<int32_t>(y)) != background;
  EXPECT_GT(differing, 20) << "the icon's square is drawn";
}

TEST_F(FavoritesList, CaptionsTellTwinsApartCountHandMadeCollectionsAndMarkMissingItems) {
  // The handler has to be registered before a node is asked for by a collection's URI below.
  KelvraCore::RegisterCollectionHandler();
  const std::string collections = S(KelvraCore::GetCollectionsFolder());
  std::string text = "<arbitrary_collection version='7'>";
  for (int i = 0; i < 7; ++i)
    text += "<file uri='" + S(KelvraCore::MakeFileSystemUri(C(File("m" + std::to_string(i))))) + "'/>";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // is complete when the node reads it.
  std::ofstream(collections + "/Trip.filelist") << text << "</arbitrary_collection>";
  const KelvraNodeRef trip =
      KelvraNode::GetNode(KelvraCore::CollectionUriForPath(C(collections + "/Trip.filelist")));
  ASSERT_TRUE(trip);
  trip->WaitForInfoset(KelvraCore::kImmediateInfoset);

  PlacesModel* model = PlacesModel::Instance();
  const KelvraNodeRef one = Place("one/same"), two = Place("two/same"), single = Place("single");
  for (const KelvraNodeRef& node : {one, two, single, trip})
    ASSERT_TRUE(model->AddPlace(PlacesModel::kUser, node));
  PlacesList* list = OpenList();
  ASSERT_NE(list, nullptr);
  // Twins show, in at most 16 characters, the first folder, "..." and the
  // folder that tells them apart.
  const std::string top = "/" + root.substr(1, root.find('/', 1) - 1);
  // With a root such as /tmp/run, the search from index 1 skips the leading slash and finds the
  // next one at 4, so top is "/tmp" and the first twin should read "/tmp/.../one/same".
  const std::string oneCaption = top + "/.../one/same", twoCaption = top + "/.../two/same";
  struct Case {
    // The captions are bare pointers into the strings above, which therefore have to outlive this
    // table.
    KelvraNodeRef node;
    const char* caption;
  } cases[] = {{one, oneCaption.c_str()}, {two, twoCaption.c_str()}, {single, "single"},
               {trip, "Trip (7)"}};
  for (const Case& c : cases) {
    PlacesNode* row = RowOf(list, c.node);
    ASSERT_NE(row, nullptr) << c.caption;
    // A row looks its node up when it is drawn, and this test forces no redraw, so it asks for the
    // node before it reads the caption.
    row->GetNode(false);
    EXPECT_EQ(S(row->GetCaption()), c.caption);
  }
  PlacesNode* row = RowOf(list, single);
  row->HandleClickSlot(KelvraNodeRef());
  EXPECT_EQ(S(row->GetCaption()), "?") << "a click that found nothing";
  std::filesystem::remove_all(collections);
  KelvraCore::UnregisterCollectionHandler();
}

TEST_F(FavoritesList, FollowingTheWindowOpensTheRowOfAChildFavouriteAndSelectingARowClosesTheOthers) {
  PlacesModel* model = PlacesModel::Instance();
  const KelvraNodeRef first = Place("first"), second = Place("second");
  const KelvraNodeRef firstChild = Place("first/child"), secondChild = Place("second/child");
  ASSERT_TRUE(model->AddPlace(PlacesModel::kUser, first));
  ASSERT_TRUE(model->AddPlace(PlacesModel::kUser, second));
  // A child is filed under its parent's URI, so both parents are added first.
  ASSERT_TRUE(model->AddChildPlace(PlacesModel::kUser, first->GetURI(), firstChild));
  ASSERT_TRUE(model->AddChildPlace(PlacesModel::kUser, second->GetURI(), secondChild));
  PlacesList* list = OpenList();
  ASSERT_NE(list, nullptr);
  Drain();

  // The favourite lies one level down, where RowOf would not find it; the selected slot is read
  // instead, and its parent row must have opened to show it.
  list->SelectTarget(firstChild);
  auto* selected = dynamic_cast<PlacesNode*>(list->SelectedSlot());
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->Entry().uri, firstChild->GetURI()) << "the sub-row is selected";
  PlacesNode* firstRow = RowOf(list, first);
  PlacesNode* secondRow = RowOf(list, second);
  ASSERT_TRUE(firstRow && secondRow);
  EXPECT_TRUE(firstRow->IsOpen());

  list->SetSelectedSlot(secondRow, true);
  EXPECT_TRUE(secondRow->IsOpen()) << "the selected row opens";
  EXPECT_FALSE(firstRow->IsOpen()) << "every other row closes";
  EXPECT_EQ(LeafPath(document), root + "/second") << "and the window goes there";

  // A target without a favourite has to clear the selection; leaving the second row selected would
  // point to a folder the window no longer shows.
  list->SelectTarget(Node(Folder("elsewhere")));
  EXPECT_EQ(list->SelectedSlot(), nullptr) << "no favourite stands for it";
}

// A favourite that names a workspace applies it to the window on every
// click, also on the row that is already selected.
TEST_F(FavoritesList, AFavouritesWorkspaceIsAppliedOnEveryClick) {
  PlaceEntry entry(Place("studio"), CString());
  // The name and the flag are separate fields, and the entry is given both.
  entry.workspace = C("$$$Essentials");
  entry.hasWorkspace = true;
  ASSERT_TRUE(PlacesModel::Instance()->AddPlaceEntry(PlacesModel::kUser, entry));
  PlacesList* list = OpenList();
  ASSERT_NE(list, nullptr);
  FakeAdapter& adapter = AdapterOf(document);
  ASSERT_NE(PApplication::Get()->Workspaces().FindWorkspaceByName(C("$$$Essentials")), nullptr);
  // The press is released where it began: a click, no drag.
  Tarvo::CTracker::SetStepFunction([](Tarvo::CTracker& tracker) { tracker.MouseUp(); });
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    // The size is set to another value before each click, so 72 can only come from this click.
    // Without the reset the second turn would pass on the first one's result.
    adapter.size = 200;
    PlacesNode* row = RowOf(list, Node(root + "/studio"));
    ASSERT_NE(row, nullptr);
    Tarvo::CRectL rect;
    row->GetSlotRect(*list, rect);
    const Tarvo::CMouseClick press(Tarvo::CPointL(rect.left + 40, rect.top + 3), Tarvo::CKeyboardMod(),
                                   Tarvo::CSystemTime::Now(), Tarvo::CObjID(), Tarvo::CObjID());
    // The click carries the point in the list's coordinates, and the last two arguments give the
    // same point relative to the row: 40 across and 3 down.
    row->ClickSlot(*list, press, 40, 3);
    Drain();
    EXPECT_EQ(adapter.size, 72) << "the workspace's thumbnail size";
    // The list is looked up again after each click, and the row at the top of the loop, so no
    // pointer from before the workspace was applied is used afterwards.
    list = FindPlacesList(*document->GetWindow());
    ASSERT_NE(list, nullptr);
  }
  EXPECT_EQ(LeafPath(document), root + "/studio");
}

TEST_F(FavoritesList, RevealFromTheContextMenuShowsTheFavouriteInTheFileManagerThroughTheWindow) {
  ASSERT_TRUE(PlacesModel::Instance()->AddPlaceEntry(PlacesModel::kUser, PlaceEntry(Place("studio"), CString())));
  PlacesList* list = OpenList();
  ASSERT_NE(list, nullptr);
  PlacesNode* row = RowOf(list, Node(root + "/studio"));
  ASSERT_NE(row, nullptr);
  RecordingFileManager fileManager(root);
  // The command below names no row. Asking for this row's menu first is what ties the command to
  // the favourite.
  ASSERT_NE(list->GetSheetSlotContextMenu(*row, nullptr), nullptr);
  EXPECT_TRUE(list->HandleCommand(Tarvo::CCommandMessage(Tarvo::CObjID("Kelvra/ContextMenu/Keyword/Reveal"))));
  // The list hands the node to its window, which shows it.
  EXPECT_EQ(fileManager.Shown([&] { Drain(); }), root)
      << "the favourite's own folder, where the file manager shows it";
}

// Plays the platform's drag loop for a row drag: it enters the window at the first point, moves
// through all of them and drops at the last. There must be at least one point, since front and
// back are read unchecked. An empty file list stands for a drag that brings no files from outside.
struct DragSession {
  plat::WindowRef window;
  std::vector<plat::Point> moves;
  std::vector<std::string> files;
  bool dropped = false;
  // The hook takes a plain function, so the session comes back through the untyped pointer given
  // when the hook was set. That session must live until the drag has ended.
  static void Run(plat::DragRef, void* data) {
    auto* s = static_cast<DragSession*>(data);
    plat::SimulateDrag(s->window, plat::kSimDragEnter, s->moves.front(), s->files, 0);
    for (const plat::Point& p : s->moves)
      plat::SimulateDrag(s->window, plat::kSimDragMove, p, s->files, 0);
    s->dropped = plat::SimulateDrag(s->window, plat::kSimDrop, s->moves.back(), s->files, 0);
  }
};

TEST_F(FavoritesList, DraggingTheThirdStandardRowAboveTheSecondMovesItInTheModel) {
  PlacesModel* model = PlacesModel::Instance();
  // The count is read again for each name, so every insertion goes to the end and the three keep
  // their order.
  for (const char* name : {"s1", "s2", "s3"})
    model->InsertPlace(PlacesModel::kShown, model->GetPlaceCount(false), PlaceEntry(Place(name), CString()));
  PlacesList* list = OpenList();
  ASSERT_NE(list, nullptr);
  const std::vector<std::string> shownBefore = Uris(PlacesModel::kShown);
  ASSERT_GE(shownBefore.size(), 3u);
  PlacesNode* third = Row(list, 2);
  PlacesNode* second = Row(list, 1);
  ASSERT_NE(third, nullptr);

  // Both points are worked out before the drag, while the rows still stand in their old order. The
  // drop point is 2 pixels below the second row's top, near enough to the edge to mean "before
  // this row" and not "onto it".
  DragSession session{Window(), {At(list, third, 3), At(list, second, 2)}, {}};
  plat::SetTrackDragForTesting(&DragSession::Run, &session);
  // The press moves 10 pixels, then is released.
  auto turns = std::make_shared<int>(0);
  // The counter is shared with the step function, which stays set until TearDown, after this
  // test's locals are gone. Every step after the first releases the button, so a tracker that
  // starts no drag still comes to an end.
  Tarvo::CTracker::SetStepFunction([turns](Tarvo::CTracker& tracker) {
    if ((*turns)++ == 0)
      tracker.HandleMouse(Tarvo::CMouseState(Tarvo::CPointL(1000, 1000), Tarvo::CKeyboardMod(),
                                             Tarvo::CSystemTime::Now()));
    else
      tracker.MouseUp();
  });
  Tarvo::CRectL rect;
  third->GetSlotRect(*list, rect);
  const Tarvo::CMouseClick click(Tarvo::CPointL(rect.left + 40, rect.top + 3), Tarvo::CKeyboardMod(),
                                 Tarvo::CSystemTime::Now(), Tarvo::CObjID(), Tarvo::CObjID());
  EXPECT_TRUE(list->DragRow(click));
  EXPECT_TRUE(session.dropped);
  std::vector<std::string> expected = shownBefore;
  // Moving index 2 to index 1 exchanges two neighbours: a, b, c becomes a, c, b, and any rows
  // after them keep their places.
  std::swap(expected[1], expected[2]);
  EXPECT_EQ(Uris(PlacesModel::kShown), expected) << "MovePlace(shown, 2, 1)";
  // The model has changed already, but the rows follow only when the queue is handled. The row
  // pointers taken earlier are not used after this; the row is fetched anew.
  Drain();
  EXPECT_EQ(S(Row(list, 1)->Entry().uri), shownBefore[2]) << "the rows are rebuilt in that order";
}

TEST_F(FavoritesList, DropsBetweenUserRowsAddAndDropsOntoOneCopyOrMoveIntoIt) {
  PlacesModel* model = PlacesModel::Instance();
  ASSERT_TRUE(model->AddPlace(PlacesModel::kUser, Place("u1")));
  ASSERT_TRUE(model->AddPlace(PlacesModel::kUser, Place("u2")));
  PlacesList* list = OpenList();
  ASSERT_NE(list, nullptr);
  // User rows come after the standard ones, so the last child is the user favourite added last.
  const unsigned long count = list->GetRoot()->GetChildCount();
  PlacesNode* u2 = Row(list, count - 1);
  ASSERT_EQ(S(u2->Entry().displayName), "u2");
  Place("dropped");
  Place("into");
  const std::string dropped = root + "/dropped", into = root + "/into";

  // The drop is played step by step here, instead of in one DragSession, so that the insertion
  // mark can be read while the drag is still over the row.
  plat::SimulateDrag(Window(), plat::kSimDragEnter, At(list, u2, 2), {dropped}, 0);
  plat::SimulateDrag(Window(), plat::kSimDragMove, At(list, u2, 2), {dropped}, 0);
  bool atEnd = true;
  EXPECT_EQ(list->GetInsertionMark(&atEnd), u2) << "the top 5 pixels mark the row";
  auto* thumbnails = dynamic_cast<ThumbnailPane*>(document->GetWindow()->GetTabHub()->GetContentPane());
  ASSERT_TRUE(thumbnails != nullptr && thumbnails->GetBrowserPane() != nullptr);
  thumbnails->GetBrowserPane()->Drags().SetDragOutPending(
      true); // as a drag from the content pane sets it
  EXPECT_TRUE(plat::SimulateDrag(Window(), plat::kSimDrop, At(list, u2, 2), {dropped}, 0));
  EXPECT_FALSE(thumbnails->GetBrowserPane()->Drags().IsDragOutPending())
      << "the drop stayed in the program";
  std::vector<std::string> user = Uris(PlacesModel::kUser);
  ASSERT_GE(user.size(), 3u);
  // The list now ends with u1, dropped, u2, so the new entry is the last but one.
  EXPECT_EQ(user[user.size() - 2], S(Node(dropped)->GetURI())) << "inserted before u2";
  EXPECT_FALSE(list->IsHintShown()) << "the first add hides the hint for good";
  // The variable starts as true, so the check passes only if false was really stored and read.
  bool shown = true;
  GetPreferences()->GetBool(CString("ShowFavoritesMessage"), shown);
  EXPECT_FALSE(shown);
  Drain();

  // The row is fetched again, as the insertion made the list rebuild its rows.
  PlacesNode* last = Row(list, list->GetRoot()->GetChildCount() - 1);
  ASSERT_EQ(S(last->Entry().displayName), "u2");
  // The recorded runs are static and shared by all tests, so they are emptied before the drop
  // whose single task is counted.
  FileTaskRecorder::runs.clear();
  // The default workspace gives the Favorites tab part of a column: the
  // last row may lie below the visible rows.
  list->ScrollSlotIntoView(*last, false);
  // Rows are 20 to 36 pixels high, so the middle is 10 to 18 pixels down, well clear of the top 5
  // that would mark an insertion.
  const long middle = list->GetRowHeight() / 2;
  plat::SimulateDrag(Window(), plat::kSimDragEnter, At(list, last, middle), {into}, 0);
  plat::SimulateDrag(Window(), plat::kSimDragMove, At(list, last, middle), {into}, 0);
  // Over the middle the row itself is the target: it is highlighted and there is no insertion
  // mark.
  EXPECT_EQ(list->GetInsertionMark(&atEnd), nullptr);
  EXPECT_FALSE(atEnd);
  EXPECT_EQ(list->GetHighlightedRow(), last);
  plat::SimulateDrag(Window(), plat::kSimDrop, At(list, last, middle), {into}, 0);
  const std::vector<FileTaskRun>& runs = FileTaskRecorder::runs;
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].kind, FileTaskRun::kMove);
  EXPECT_NE(dynamic_cast<MoveTask*>(process->GetTaskStack()->LastUndo()), nullptr);
  // A drop onto a row puts the item into that row's folder and must not make it a favourite as
  // well.
  EXPECT_FALSE(PlacesModel::Instance()->HasPlace(Node(into)->GetURI()));
}

TEST_F(FavoritesList, HoldingADragAtTheTopEdgeScrollsByTheClock) {
  PlacesModel* model = PlacesModel::Instance();
  // Even at the least height of 20 pixels, forty rows need 800 pixels, which is meant to be more
  // than the panel has.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(model->AddPlace(PlacesModel::kUser, Place("many" + std::to_string(i))));
  PlacesList* list = OpenList();
  ASSERT_NE(list, nullptr);
  Drain();
  ASSERT_GT(list->GetScrollMax().y, 20) << "the rows overflow the panel, which scrolls";
  // The list starts at its lowest position, because scrolling at the top edge needs room above.
  list->ScrollTo(list->GetScrollMax(), true, false);
  const long bottom = list->GetScrollPosition().y;

  // Time moves only through Advance. The clock is made before the drag enters, so that the wait
  // for scrolling is measured by it from the start.
  Tarvo::CManualClock clock;
  Tarvo::CPointL edge(list->View().left + 40, list->View().top + 3);
  list->LocalToGlobal(edge);
  const plat::Point at{static_cast<int16_t>(edge.y), static_cast<int16_t>(edge.x)};
  // No drag event follows the move below, so the later scrolling depends on the clock and on this
  // pointer, held with its button down.
  plat::SetMouseForTesting(at, true);
  const std::vector<std::string> files{Folder("held")};
  plat::SimulateDrag(Window(), plat::kSimDragEnter, at, files, 0);
  plat::SimulateDrag(Window(), plat::kSimDragMove, at, files, 0);
  // This query takes the list's own coordinates, while the simulated drag above takes global ones.
  EXPECT_EQ(list->GetAutoScrollEdges(Tarvo::CPointL(list->View().left + 40, list->View().top + 3)), 1);
  EXPECT_EQ(list->GetAutoScrollEdges(Tarvo::CPointL(list->View().left + 40, list->View().top + 8)),
            0x11);
  ASSERT_TRUE(list->IsAutoScrolling());
  // The advances add up to 0.49, 0.50 and 0.525 seconds. From a position of 400 the list should
  // stand at 400, then 395, then 390.
  clock.Advance(Tarvo::CSystemTime(0.49));
  EXPECT_EQ(list->GetScrollPosition().y, bottom) << "nothing before half a second";
  clock.Advance(Tarvo::CSystemTime(0.01));
  EXPECT_EQ(list->GetScrollPosition().y, bottom - 5);
  clock.Advance(Tarvo::CSystemTime(0.025));
  EXPECT_EQ(list->GetScrollPosition().y, bottom - 10) << "then 5 pixels every 0.025 s";
  // Leaving has to stop the scrolling without a drop, or the list would go on moving under a drag
  // that is no longer over it.
  plat::SimulateDrag(Window(), plat::kSimDragLeave, at, files, 0);
  EXPECT_FALSE(list->IsAutoScrolling());
}

} // namespace
} // namespace KelvraUI::testing
