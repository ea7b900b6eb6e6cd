// Drops into the content pane over real folders (where a drop lands, moves
// into a folder as undoable tasks) and drags out of it (which cells join,
// the hit box of small thumbnails, the fanned slides, the Trash and the
// revalidation after a drag that left the program).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/Draw2DContext.h"
#include "application/content/FileTasks.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/PaneDragDrop.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellAlerts.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/operators/NodeDrag.h"
#include "core/fileops/FileOperators.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "framework/docking/CDrop.h"
#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CManualClock.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "framework/views/CTracker.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/dnd/PlatDndTesting.h"
#include "platform/loop/PlatLoop.h"

using namespace KelvraUI;
namespace stdfs = std::filesystem;
using KelvraCore::KelvraNodeRef;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Drives a real BrowserPane over temporary folders with no window and no real pointer, and checks
// what its drag and drop helper decides, draws and hands on. Drops are built from a NodeDrag and
// passed to the pane; drags out start from a simulated press whose tracker steps are scripted. The
// drag session is replaced by EndSession, which reads three globals, so a test has to set them
// before it calls PressAndDrag. The fixture resets these globals for each test and tears the pane
// down ahead of the preferences and folders. Tests that swap in a local host or service put the
// old one back before the local goes out of scope.
struct DropListener : Tarvo::CMessenger {};

// Stands in for the pane's window. It counts the calls that a finished drag out should cause, and
// its current node decides which folder the pane believes it is showing.
struct DropHost : NoWindowPaneHost {
  BrowserNodeRef current;
  int revalidations = 0, redraws = 0;
  BrowserNodeRef GetCurrentNode() override { return current; }
  void RevalidateWindows() override { ++revalidations; }
  void RedrawCollectionsAndFavorites() override { ++redraws; }
  const ApplicationServices& GetServices() override { return services; }
  /// The window's services, which a test fills in.
  ApplicationServices services;
};

// How the drag sessions end.
long gDropAction = 0;
// Takes precedence over gDropAction: when both are set, EndSession reports the Trash and the
// action is ignored.
bool gOnTrash = false;
std::string gSaveUri; // where the receiver asks a promised file to be saved
// Plays the receiving side of a drag. With the globals at their reset values it does nothing,
// which leaves the drag as one that nobody took.
void EndSession(plat::DragRef drag, void*) {
  // The save comes first and does not exclude the branches below, so one session can both save a
  // promised file and report an accepted drop.
  if (!gSaveUri.empty())
    plat::DragDirectSaveTo(drag, gSaveUri);
  if (gOnTrash)
    plat::SetDragDroppedOnTrashForTesting(drag);
  else if (gDropAction != 0)
    plat::SetDragDroppedForTesting(drag, gDropAction);
}

// Shared set-up for the drop and drag tests, on top of the base fixture that supplies the fSource
// and fTarget folders. Helpers create files, show them as cells, select them and play a drag from
// press to release.
class DragDrop : public KelvraCore::fileops_test::FileOperatorTest {
protected:
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    // The base goes first because the lines below already use its folder fSource.
    FileOperatorTest::SetUp();
    KelvraCore::InstallFileOperators(); // as the core's start-up does
    prefs = new PPreferences("com.tovik.Kelvra.DragDropTests");
    context.Activate();
    host.current = Node(fSource);
    // The pane holds on to the address of host, a fixture member, so a test that passes another
    // host must set this one again before the other is destroyed.
    pane = std::make_unique<BrowserPane>(context, CRectL(0, 0, 400, 300), &host);
    plat::SetTrackDragForTesting(&EndSession, nullptr);
    // The globals outlive a single test; without this reset a Trash drop or a save address would
    // leak into the next one.
    gDropAction = 0;
    gOnTrash = false;
    gSaveUri.clear();
  }
  void TearDown() override {
    // The step function and the session hook are static too, and are taken out so that later tests
    // do not run with them.
    Tarvo::CTracker::SetStepFunction(nullptr);
    plat::SetTrackDragForTesting(nullptr, nullptr);
    // The pane goes while the preferences and the folders it shows still exist.
    pane.reset();
    PPreferences::Terminate();
    FileOperatorTest::TearDown();
  }
  // The file's content is its own name, so a test can recognise a copy by its bytes: "cached"
  // holds the text cached.
  void Write(const std::string& name) { std::ofstream(fSource + "/" + name) << name; }
  /// Cells for the names (a trailing "/" makes a folder), size by size.
  void Show(const std::vector<std::string>& names, CPointL cellSize) {
    // Each name is created on disk before its node is made. For "f/" the slash is cut off, giving
    // the node path fSource/f; for "a.jpg" no slash is found and the whole name is used.
    for (const std::string& name : names) {
      if (name.back() == '/')
        stdfs::create_directories(fSource + "/" + name);
      else
        Write(name);
      pane->AddCell(Node(fSource + "/" + name.substr(0, name.find('/'))), true);
    }
    pane->SetCellSize(cellSize, true, true);
    // The count is set after the size and after all cells are in, so the layout covers every shown
    // cell.
    pane->SetCellCount(pane->GetShownCellCount(), 0, true, true);
  }
  // Replaces the selection rather than adding to it. The indexes are positions among the shown
  // cells, so members hidden in a collapsed stack cannot be reached here.
  void Select(const std::vector<int>& indexes) {
    for (int32_t i = 0; i < pane->GetShownCellCount(); ++i)
      pane->GetShownCell(i)->SetSelected(false);
    for (int i : indexes)
      pane->GetShownCell(i)->SetSelected(true);
    // The flags were set on the cells one by one, so the pane is told at the end that its
    // selection changed.
    pane->MarkSelectionDirty();
  }
  /// A press on the cell's middle that moves 10 pixels and lets go.
  bool PressAndDrag(long index) {
    // The middle of the cell keeps the press well away from the cell's edges.
    const CRectL r = pane->GetCellRectAt(index);
    const CPointL press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Runs once per tracker step. In the first step the pointer is still at the start, so it moves
    // by 10 and 10; in the next one it has moved, so the button is released. Without the release
    // the tracking would have no end.
    Tarvo::CTracker::SetStepFunction([](Tarvo::CTracker& t) {
      const CPointL start = t.StartClick().Where();
      if (t.CurrentState().Where() == start)
        t.HandleMouse(Tarvo::CMouseState(CPointL(start.x + 10, start.y + 10), Tarvo::CKeyboardMod(),
                                         Tarvo::CSystemTime::Now()));
      else
        t.MouseUp();
    });
    // The result tells whether a drag began, not whether somebody took it: it is true even with
    // gDropAction at 0.
    const bool result = pane->Drags().TrackCellDrag(
        Tarvo::CMouseClick(press, Tarvo::CKeyboardMod(), Tarvo::CSystemTime::Now(),
                           Tarvo::kID_PrimaryButton.ID(), Tarvo::kMsg_MouseDown.ID()));
    Tarvo::CTracker::SetStepFunction(nullptr);
    return result;
  }
  /// A drag of files from elsewhere, as another program hands it over.
  std::unique_ptr<KelvraCore::NodeDrag> FilesDrag(const std::vector<std::string>& paths) {
    // The null source marks the drag as belonging to no pane, unlike the NodeDrag built with
    // pane.get() in the drag move test.
    auto drag = std::make_unique<KelvraCore::NodeDrag>(nullptr, Tarvo::CFlags<unsigned long>(0));
    for (const std::string& path : paths) {
      KelvraCore::NodeDragItem item;
      item.SetFile(ZFileSpec(CString::FromUTF8(path)));
      drag->AddItem(item);
    }
    // Called after the loop, when all items are in the drag that the flavours describe.
    drag->AddFlavours();
    return drag;
  }

  PPreferences* prefs = nullptr;
  DropHost host;
  DropListener listener;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 300};
  // Members are built in the order they are declared, so listener and image must stay above the
  // context that takes them, and the context above the pane that draws with it.
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 400, 300), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
};

// Where a drop lands ------------------------------------------------------------------------

TEST_F(DragDrop, TheEdgesOfAFolderInsertAndItsMiddleTakesTheDrop) {
  std::ofstream(fTarget + "/x.jpg") << "x";
  auto drag = FilesDrag({fTarget + "/x.jpg"});
  Tarvo::CDrop drop(drag->DragReference());
  // Makes the drag count as a reorder within the pane. Without it no insertion bar is offered, as
  // the test of a drop from another program shows.
  pane->Drags().SetDragFromHere(true);
  // One pointer position with the expected outcome. In each row either a cell is highlighted or a
  // place to insert is given, not both.
  struct Case {
    const char* what;
    CPointL cellSize;
    int cell;      // the cell pointed at
    int dx, dy;    // from the cell frame's top-left corner (negative: from the far edge)
    long dropCell; // the highlighted cell, -1 none
    int marker;    // the cell inserted before, -1 none, -2 after the last
  };
  // One column of 380 by 40: a folder, then two files.
  Show({"f/", "a.jpg", "b.jpg"}, CPointL(380, 40));
  // With a single column the distance from the top and bottom edges decides; the rows below rest
  // on that.
  ASSERT_EQ(pane->Matrix().x, 1);
  // Worked for a cell 40 pixels high: 3 from the top inserts before the folder, -3 means 37 from
  // the top and inserts before cell 1, and 20 is the middle, which highlights the folder. A file
  // has no middle zone: 12 is in its upper half and inserts before it, while -12 means 28 and
  // inserts after it.
  const Case single[] = {
      {"top 10 of the folder", {}, 0, 50, 3, -1, 0},
      {"bottom 10 of the folder", {}, 0, 50, -3, -1, 1},
      {"between", {}, 0, 50, 20, 0, -1},
      {"upper half of a file", {}, 1, 50, 12, -1, 1},
      {"lower half of the last file", {}, 2, 50, -12, -1, -2},
  };
  auto check = [&](const Case& c) {
    // Offsets are measured from the cell's actual frame, so the rows hold whatever margins the
    // layout uses.
    const CRectL frame = pane->GetCellFrame(pane->IndexToCell(c.cell));
    const CPointL where(c.dx >= 0 ? frame.left + c.dx : frame.right + c.dx,
                        c.dy >= 0 ? frame.top + c.dy : frame.bottom + c.dy);
    // Starts at -2, which is neither an index nor the -1 for no cell, so a result that was left
    // unwritten fails the comparison.
    long cell = -2;
    BrowserCell* marker = nullptr;
    pane->Drags().LocateDropPosition(drop, where, cell, marker);
    EXPECT_EQ(cell, c.dropCell) << c.what;
    // Three outcomes: no bar, the special marker for the place after the last cell, or the cell
    // that the bar stands in front of.
    BrowserCell* expected = c.marker == -1   ? nullptr
                            : c.marker == -2 ? BrowserPane::kAfterLastCell
                                             : pane->GetShownCell(c.marker);
    EXPECT_EQ(marker, expected) << c.what;
  };
  for (const Case& c : single)
    check(c);
  // Several columns: the left and right 10 pixels decide.
  pane->SetCellSize(CPointL(120, 120), true, true);
  // Guards the rows below, whose left and right edges count only when cells stand side by side.
  ASSERT_GT(pane->Matrix().x, 1);
  // All rows use 60, half of the 120 pixel height, so that only the horizontal position matters.
  // An offset of -30 is 90 from the left, in the right half of the last file, and inserts after
  // it.
  const Case columns[] = {
      {"left 10 of the folder", {}, 0, 4, 60, -1, 0},
      {"right 10 of the folder", {}, 0, -4, 60, -1, 1},
      {"right half of the last file", {}, 2, -30, 60, -1, -2},
  };
  for (const Case& c : columns)
    check(c);
  // A folder whose node keeps no user order (here: a file's) shows no bar;
  // the folder cell takes the drop.
  pane->SetCellSize(CPointL(380, 40), true, true);
  host.current = Node(fSource + "/a.jpg");
  // The same 3 pixels that gave a bar before the folder now highlight cell 0, and a file cell is
  // likewise returned as the drop cell in place of a bar.
  const Case noOrder[] = {{"top 10 without a user order", {}, 0, 50, 3, 0, -1},
                          {"a file without a user order", {}, 1, 50, 30, 1, -1}};
  for (const Case& c : noOrder)
    check(c);
}

TEST_F(DragDrop, DragMovesSetTheBarTheActionAndTheAutoScrollAndLeavingClearsThem) {
  // Time for the timers and mouse states comes from this clock, which stands still unless a test
  // advances it.
  Tarvo::CManualClock clock;
  std::vector<std::string> names;
  // Twelve rows of 40 pixels make 480, more than the 300 of the pane, so there is something to
  // scroll. Counting from 10 keeps the names equally long.
  for (int i = 0; i < 12; ++i)
    names.push_back("p" + std::to_string(10 + i) + ".jpg");
  Show(names, CPointL(380, 40)); // taller than the pane
  Select({0});
  pane->Drags().SetDragFromHere(true);
  KelvraCore::NodeDrag drag(pane.get(), Tarvo::CFlags<unsigned long>(0));
  // Plays one drag move at a point in pane coordinates and returns the action the pane chose. The
  // point is taken by value because LocalToGlobal rewrites it.
  auto moveTo = [&](CPointL local) {
    pane->LocalToGlobal(local);
    Tarvo::CDrop drop(&drag, Tarvo::CMouseState(local, Tarvo::CKeyboardMod(), clock.Now()));
    // The move starts out as a copy, so a Move coming back can only have been set by DragMove.
    drop.SetDropAction(Tarvo::CDrag::kDragAction_Copy);
    pane->DragMove(&drop);
    return drop.GetDropAction();
  };
  EXPECT_EQ(moveTo(CPointL(50, 70)), Tarvo::CDrag::kDragAction_Move) << "a reorder moves";
  EXPECT_EQ(pane->Drags().GetInsertionTarget(), pane->GetShownCell(2))
      << "the lower half of the second cell";
  EXPECT_EQ(pane->Drags().GetAutoScrollTimer(), nullptr);
  CRectL view;
  // The scrolling band is measured from the visible part, so the points below are derived from the
  // view's bottom edge.
  pane->GetView(view);
  moveTo(CPointL(50, view.bottom - 5));
  ASSERT_NE(pane->Drags().GetAutoScrollTimer(), nullptr) << "near the bottom edge";
  EXPECT_TRUE(pane->Drags().GetAutoScrollTimer()->IsTicking());
  EXPECT_EQ(pane->Drags().GetAutoScrollTimer()->Period().Seconds(), 0.3);
  EXPECT_TRUE(pane->IsScrolling());
  // Asks whether the pane lets the drag go when the pointer is at this point; false means that it
  // keeps it.
  auto leaves = [&](CPointL local) {
    pane->LocalToGlobal(local);
    Tarvo::CDrop drop(&drag, Tarvo::CMouseState(local, Tarvo::CKeyboardMod(), clock.Now()));
    return pane->DragConfirmLeave(&drop);
  };
  // The pane holds a scrolling drag for some distance beyond its edge: 20 pixels below is still
  // held, 40 below is released.
  EXPECT_FALSE(leaves(CPointL(50, view.bottom + 20))) << "the pane keeps a drag that scrolls it";
  EXPECT_TRUE(leaves(CPointL(50, view.bottom + 40)));
  moveTo(CPointL(50, 100));
  EXPECT_EQ(pane->Drags().GetAutoScrollTimer(), nullptr) << "back out of the band";
  EXPECT_FALSE(pane->IsScrolling());
  // Starts the scrolling again, so that the DragLeave below has a running timer and a bar to
  // clear.
  moveTo(CPointL(50, view.bottom - 5));
  Tarvo::CDrop leave(&drag, Tarvo::CMouseState());
  pane->DragLeave(&leave);
  EXPECT_EQ(pane->Drags().GetInsertionTarget(), nullptr);
  EXPECT_EQ(pane->Drags().GetAutoScrollTimer(), nullptr);
  EXPECT_EQ(pane->Drags().GetHoverCellIndex(), -1);
}

TEST_F(DragDrop, ADropFromAnotherProgramShowsNoBarAndTheFolderTakesItAsOneUndoableMove) {
  std::ofstream(fTarget + "/x.jpg") << "x";
  Show({"f/", "a.jpg"}, CPointL(380, 40));
  // A drag from another program: no bar, the folder is highlighted.
  auto drag = FilesDrag({fTarget + "/x.jpg"});
  // Built from the drag's reference alone, and SetDragFromHere is not called, so the pane has to
  // treat the files as foreign.
  Tarvo::CDrop drop(drag->DragReference());
  long cell = -2;
  BrowserCell* marker = nullptr;
  pane->Drags().LocateDropPosition(drop, CPointL(50, 3), cell, marker);
  EXPECT_EQ(marker, nullptr);
  EXPECT_EQ(cell, 0) << "the folder itself, even at its edge";
  // DragDrop acts on the remembered cell. No DragMove ran before it here, so the index is set by
  // hand.
  pane->Drags().SetDropCellIndex(0);
  drop.SetDropAction(Tarvo::CDrag::kDragAction_Move);
  pane->DragDrop(&drop);
  EXPECT_TRUE(stdfs::exists(fSource + "/f/x.jpg"));
  EXPECT_FALSE(stdfs::exists(fTarget + "/x.jpg"));
  // A single event was sent for the drop, in keeping with the single undo step checked below.
  ASSERT_EQ(pane->Drags().GetLastDropEvents().size(), 1u);
  EXPECT_STREQ(pane->Drags().GetLastDropEvents().front(), "BrowserPaneMove");
  CString undo;
  EXPECT_TRUE(GetUndoStack().CanMenuUndo(undo));
  EXPECT_EQ(undo.UTF8String(), "Undo Move");
  GetUndoStack().Undo();
  EXPECT_TRUE(stdfs::exists(fTarget + "/x.jpg")) << "one undoable step";
}

// Dragging out ------------------------------------------------------------------------------

TEST(DragImage, SmallThumbnailsGrowTowardTheirFrameAndSlidesFan) {
  // The box grows evenly to both sides but upwards only. For the first row the middle is x = 15,
  // so 32 wide gives -1 to 31, while the bottom stays at 30 and the top becomes -2. The frame
  // limits the size, not the position: in the second row the top, 10, lies above the frame's 15.
  const struct {
    CRectL thumbnail, frame, box;
  } boxes[] = {
      {{10, 20, 20, 30}, {0, 0, 60, 60}, {-1, -2, 31, 30}},  // 10 x 10 grows to 32 x 32
      {{10, 20, 20, 30}, {5, 15, 25, 35}, {5, 10, 25, 30}},  // to its frame of 20 x 20
      {{10, 20, 50, 60}, {0, 0, 90, 90}, {10, 20, 50, 60}},  // large enough
  };
  for (const auto& b : boxes)
    EXPECT_EQ(PaneDragDrop::GrowDragHitBox(b.thumbnail, b.frame), b.box);
  // Slides are 10 degrees apart and the last one is upright. More than three cells still give
  // three angles.
  EXPECT_EQ(PaneDragDrop::DragSlideAngles(1), (std::vector<int32_t>{0}));
  EXPECT_EQ(PaneDragDrop::DragSlideAngles(2), (std::vector<int32_t>{-10, 0}));
  EXPECT_EQ(PaneDragDrop::DragSlideAngles(5), (std::vector<int32_t>{-20, -10, 0}));
  EXPECT_TRUE(PaneDragDrop::DragSlideAngles(0).empty());
  EXPECT_EQ(PaneDragDrop::DragImageBounds(114, 114, 0, 1), CRectL(0, 0, 114, 114));
  const CRectL two = PaneDragDrop::DragImageBounds(114, 114, -10, 2);
  EXPECT_LT(two.left, 0);
  EXPECT_GT(two.right, 114) << "turned -10 and +10 about the bottom middle";
  // Half the width is 57, and a corner turned by 10 degrees sinks by 57 times its sine, about 9.9.
  // The cast cuts this to 9, so the bottom is 123.
  EXPECT_EQ(two.bottom, 114 + static_cast<int32_t>(57 * std::sin(10 * 0.01745277777777778)));
}

TEST_F(DragDrop, OnlySelectedCellsJoinAndTheDragShowsTheirSlides) {
  Show({"a.jpg", "b.jpg", "c.jpg"}, CPointL(100, 100));
  Select({0, 2});
  gDropAction = 0; // nobody takes it
  EXPECT_TRUE(PressAndDrag(0));
  ASSERT_EQ(pane->Drags().GetLastDraggedCells().size(), 2u);
  // The dragged cells come in shown order, and the unselected b.jpg between them is left out.
  EXPECT_EQ(pane->Drags().GetLastDraggedCells()[0], pane->GetShownCell(0));
  EXPECT_EQ(pane->Drags().GetLastDraggedCells()[1], pane->GetShownCell(2));
  const CRectL two = PaneDragDrop::DragImageBounds(114, 114, -10, 2);
  EXPECT_EQ(pane->Drags().GetLastDragImageSize(), CPointL(two.Width(), two.Height()));
  // Both marks are gone once the drag is over, even when nobody took it.
  EXPECT_FALSE(pane->Drags().IsDragFromHere());
  EXPECT_FALSE(pane->Drags().IsDragOutPending());
  EXPECT_EQ(host.revalidations, 0);
  EXPECT_EQ(pane->Drags().GetRevalidateTimer(), nullptr)
      << "a drag nobody took revalidates nothing";
  // Five entries are made from three cells by repeating them (0, 1, 2, 0, 1). The image must still
  // have the size of a three-slide fan.
  std::vector<BrowserCell*> five;
  for (int i = 0; i < 5; ++i)
    five.push_back(pane->GetShownCell(i % 3));
  std::unique_ptr<Draw2DImage> fan = pane->Drags().MakeDragImage(five);
  ASSERT_TRUE(fan);
  const CRectL three = PaneDragDrop::DragImageBounds(114, 114, -20, 3);
  EXPECT_EQ(fan->GetWidth(), three.Width());
  EXPECT_EQ(fan->GetHeight(), three.Height());
  // No cells give a null image, which a caller has to expect.
  EXPECT_FALSE(pane->Drags().MakeDragImage({}));
}

TEST_F(DragDrop, AWholeSelectedCollapsedStackDragsItsHiddenMembers) {
  Show({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, CPointL(100, 100));
  Select({0, 1, 2});
  pane->GroupSelectionIntoStack();
  // Three of the four cells collapse into one, leaving the stack's top and d.jpg.
  ASSERT_EQ(pane->GetShownCellCount(), 2);
  BrowserCell* top = pane->GetShownCell(0);
  ASSERT_TRUE(top->IsCollapsedStackTop());
  ASSERT_TRUE(top->IsWholeStackSelected());
  // Select works on the cell itself and not on its stack, so the whole-stack mark is set
  // explicitly afterwards.
  Select({0});
  top->SetWholeStackSelected(true);
  ASSERT_TRUE(PressAndDrag(0));
  const std::vector<BrowserCell*>& dragged = pane->Drags().GetLastDraggedCells();
  ASSERT_EQ(dragged.size(), 3u);
  EXPECT_EQ(dragged[0], pane->GetHiddenCell(0));
  EXPECT_EQ(dragged[1], pane->GetHiddenCell(1));
  EXPECT_EQ(dragged[2], top) << "the members, then their top";
  // Without the whole stack selected only the top goes.
  top->SetWholeStackSelected(false);
  ASSERT_TRUE(PressAndDrag(0));
  // The hidden members stay behind, although the stack is still collapsed.
  EXPECT_EQ(pane->Drags().GetLastDraggedCells(), std::vector<BrowserCell*>{top});
}

TEST_F(DragDrop, ASecondDragOutWithinTheRevalidationPeriodRestartsIt) {
  // Must exist before the first drag, since the revalidation timer started there is to run on this
  // clock.
  Tarvo::CManualClock clock;
  Show({"a.jpg"}, CPointL(100, 100));
  Select({0});
  gDropAction = 2; // another program copies the file
  ASSERT_TRUE(PressAndDrag(0));
  ASSERT_NE(pane->Drags().GetRevalidateTimer(), nullptr);
  EXPECT_TRUE(pane->Drags().GetRevalidateTimer()->IsTicking());
  EXPECT_EQ(host.redraws, 1);
  // The second drag comes at 0.1 s. At 0.25 s nothing has fired, and 0.1 s later, 0.25 s after the
  // second drag, the revalidation arrives. A timer still counting from the first drag would have
  // fired by the earlier check.
  clock.Advance(Tarvo::CSystemTime(0.1));
  ASSERT_TRUE(PressAndDrag(0));
  clock.Advance(Tarvo::CSystemTime(0.15));
  EXPECT_EQ(host.revalidations, 0) << "0.25 s after the first drag, 0.15 s after the second";
  clock.Advance(Tarvo::CSystemTime(0.1));
  EXPECT_EQ(host.revalidations, 1);
  clock.Advance(Tarvo::CSystemTime(1));
  EXPECT_EQ(host.revalidations, 1) << "once";
  // A drop into one of our own panes is no drag out.
  pane->Drags().SetDragOutPending(true);
  // Static, because the pane that receives a drop need not be the one the drag started in; it
  // clears the mark in each pane.
  PaneDragDrop::ClearDragOutPendingInAllPanes();
  EXPECT_FALSE(pane->Drags().IsDragOutPending());
}


// Nodes without a file of their own: each joins a node drag as a promise,
// its content at hand in a file.
struct PromiseModel : KelvraCore::ExtensionModel {
  KelvraCore::ExtensionHandlerRef handler;
  std::string file;
  KelvraCore::ExtensionHandlerRef GetHandler() override { return handler; }
  // Accepts just a NodeDrag, since other drags have no place for a promise, and returns false for
  // those without adding anything.
  bool AddToDrag(Tarvo::CDrag& drag) override {
    auto* nodes = dynamic_cast<KelvraCore::NodeDrag*>(&drag);
    if (nodes == nullptr)
      return false;
    KelvraCore::NodeDragItem item;
    // The item carries no file of its own. It names the node's address, the file that holds the
    // content, and the name under which a receiver should save it.
    item.hasPromise = true;
    item.text = CString("kelvra:promise:/IMG_0001.JPG");
    item.promisedFile = CString::FromUTF8(file);
    item.promisedName = CString("IMG_0001.JPG");
    nodes->AddItem(item);
    return true;
  }
};
// Makes the promise nodes' models. Whatever path is asked for, the model points at the same file.
struct PromiseHandler : KelvraCore::ExtensionHandler {
  std::string file;
  CString GetKelvraUriForPath(const CString& path) override { return path; }
  KelvraCore::ExtensionModelRef MakeModel(const CString&) override {
    auto model = boost::make_shared<PromiseModel>();
    // shared_from_this needs a handler that a shared pointer already owns, hence the make_shared
    // in the test.
    model->handler = shared_from_this();
    model->file = file;
    return model;
  }
};

/// The alerts shown (not the beeps), as "message | explanation".
std::vector<std::string> Shown(const Tarvo::CRecordingPresenter& alerts) {
  std::vector<std::string> out;
  for (const auto& e : alerts.Entries())
    if (!e.beep)
      out.push_back(e.message.UTF8String() + " | " + e.explanation.UTF8String());
  return out;
}

// Goes through three endings of the same drag: taken without asking for the file, not taken, and
// taken with the file saved. Only the first may raise an alert.
TEST_F(DragDrop, APromiseNobodyKeptIsReportedAndOneSavedAsAFileIsNot) {
  auto handler = boost::make_shared<PromiseHandler>();
  handler->SetName(CString("promise"));
  handler->file = fSource + "/cached";
  Write("cached");
  ASSERT_TRUE(KelvraCore::RegisterExtensionHandler(handler));
  ASSERT_TRUE(KelvraCore::RegisterExtensionPrefix(CString("kelvra:promise:"), handler));
  // The address is resolved through the registered prefix, so the two registrations have to come
  // first.
  KelvraNodeRef node = KelvraCore::KelvraNode::MakeNode(CString("kelvra:promise:/IMG_0001.JPG"), CString());
  ASSERT_TRUE(node);
  pane->AddCell(node, true);
  pane->SetCellSize(CPointL(100, 100), true, true);
  pane->SetCellCount(pane->GetShownCellCount(), 0, true, true);
  Select({0});
  PApplication app; // the alerts' owner
  app.Initialize();
  Tarvo::CRecordingPresenter alerts;
  Tarvo::CScopedPresenter shown(alerts);

  gDropAction = 2; // another program took the drag without asking for the file
  ASSERT_TRUE(PressAndDrag(0));
  ASSERT_EQ(pane->Drags().GetLastDraggedCells().size(), 1u);
  ASSERT_EQ(Shown(alerts).size(), 1u);
  EXPECT_EQ(Shown(alerts)[0], "Not all files were transferred. | Some files were not synchronized because the "
                              "application you dragged to does not support Plimsy.  Synchronize the files and "
                              "try again.");

  // Entries pile up in the recorder; without this the first alert would be counted again.
  alerts.Clear();
  gDropAction = 0; // nobody took it
  ASSERT_TRUE(PressAndDrag(0));
  EXPECT_TRUE(Shown(alerts).empty()) << "no drop, no alert";

  gDropAction = 2;
  // EndSession now asks for the promised file to be written here before it reports the drop.
  gSaveUri = "file://" + fTarget + "/IMG_0001.JPG"; // a file manager saved it
  ASSERT_TRUE(PressAndDrag(0));
  EXPECT_TRUE(Shown(alerts).empty());
  std::ifstream saved(fTarget + "/IMG_0001.JPG");
  // The bytes are those of the cached file, so the content was copied and not just an empty file
  // created.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "cached");

  // The pane and the node hold objects the handler made, so both let go before the handler is
  // unregistered.
  pane.reset();
  node.reset();
  KelvraCore::UnregisterExtensionPrefix(CString("kelvra:promise:"));
  KelvraCore::UnregisterExtensionHandler(handler);
}

/// Takes the file tasks' runs, so that no operator starts.
struct RecordedRuns final : FileTaskServices {
  // Returning true reports the run as accepted; the files themselves stay untouched.
  bool RunFileTask(const FileTaskRun& run) override {
    runs.push_back(run);
    return true;
  }
  void ShowTaskAlert(Tarvo::CWindow* window, const CString& message) override {
    ShowAlert(window, message, CString());
  }
  std::vector<FileTaskRun> runs;
};

TEST_F(DragDrop, DroppedOnTheTrashTheSelectionIsDeletedAsOneUndoableStep) {
  Show({"a.jpg", "b.jpg", "c.jpg"}, CPointL(100, 100));
  Select({0, 1});
  RecordedRuns recorded;
  std::vector<FileTaskRun>& runs = recorded.runs;
  host.services.SetFileTasks(&recorded);
  // gDropAction stays 0, so the Trash is the only thing that marks this drag as dropped.
  gOnTrash = true;
  EXPECT_TRUE(PressAndDrag(0));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].kind, FileTaskRun::kDelete);
  EXPECT_FALSE(runs[0].backwards);
  ASSERT_TRUE(runs[0].op);
  // The two selected nodes in shown order; c.jpg is not among them.
  EXPECT_EQ(runs[0].op->GetNodes(),
            (KelvraCore::NodeList{pane->GetShownCell(0)->GetNode(), pane->GetShownCell(1)->GetNode()}));
  EXPECT_EQ(pane->Drags().GetRevalidateTimer(), nullptr) << "the Trash is no other program";
  CString undo;
  GetUndoStack().CanMenuUndo(undo);
  EXPECT_EQ(undo.UTF8String(), "Undo Delete");
  // recorded is a local, while host and its services last until the fixture is gone, so the
  // pointer is taken back here.
  host.services.SetFileTasks(nullptr);
}

TEST_F(DragDrop, ADocumentThatForbidsDragsOrAPressThatDoesNotMoveDragsNothing) {
  Show({"a.jpg"}, CPointL(100, 100));
  Select({0});
  const CRectL r = pane->GetCellRectAt(0);
  // Released at once: no drag.
  EXPECT_FALSE(pane->Drags().TrackCellDrag(Tarvo::CMouseClick(
      CPointL(r.left + 5, r.top + 5), Tarvo::CKeyboardMod(), Tarvo::CSystemTime::Now(),
      Tarvo::kID_PrimaryButton.ID(), Tarvo::kMsg_MouseDown.ID())));
  // A host that differs from DropHost in a single answer, so the refusal below can come from
  // nothing else.
  struct NoDrags : DropHost {
    bool AllowsDrags() override { return false; }
  } forbidding;
  // The new host starts with an empty current node and needs the folder copied over.
  forbidding.current = host.current;
  pane->SetHost(&forbidding);
  EXPECT_FALSE(PressAndDrag(0));
  // Covers both attempts: neither the still press nor the refused drag recorded a cell.
  EXPECT_TRUE(pane->Drags().GetLastDraggedCells().empty());
  pane->SetHost(&host);
}

TEST_F(DragDrop, AClickWhoseCellGoesDuringItsDragDetectionEndsThere) {
  Show({"a.jpg", "b.jpg"}, CPointL(100, 100));
  Select({0, 1});
  // The drag detection runs the event loop; here the folder's reload
  // takes the clicked cell away meanwhile.
  struct Removing : DropHost {
    BrowserPane* pane = nullptr;
    int asked = 0;
    // Called in the middle of the click's drag detection, which makes it the place to remove cell
    // 0, the clicked one, while ClickCell is still running.
    bool AllowsDrags() override {
      ++asked;
      pane->RemoveCellAt(pane->GetShownCell(0), true, 0);
      return false;
    }
  } removing;
  removing.current = host.current;
  removing.pane = pane.get();
  pane->SetHost(&removing);
  BrowserCell* cell = pane->GetShownCell(0);
  const CRectL r = pane->GetCellRectAt(0);
  cell->ClickCell(Tarvo::CMouseClick(CPointL((r.left + r.right) / 2, (r.top + r.bottom) / 2),
                                     Tarvo::CKeyboardMod(), Tarvo::CSystemTime::Now(),
                                     Tarvo::kID_PrimaryButton.ID(), Tarvo::kMsg_MouseDown.ID()),
                  0, 0, 0);
  // Shows that the removal really happened during the click, and that the click did not go on to
  // ask again.
  EXPECT_EQ(removing.asked, 1);
  EXPECT_EQ(pane->GetShownCellCount(), 1);
  // The mark for the clicked cell must not keep pointing at a cell that has left the pane.
  EXPECT_EQ(pane->GetCurrentClickedCell(), nullptr);
  // A click whose cell stays goes on and leaves no mark behind.
  BrowserCell* left = pane->GetShownCell(0);
  const CRectL l = pane->GetCellRectAt(0);
  // Needed before the second click, or the removing host would take this cell away as well.
  pane->SetHost(&host);
  left->ClickCell(Tarvo::CMouseClick(CPointL((l.left + l.right) / 2, (l.top + l.bottom) / 2),
                                     Tarvo::CKeyboardMod(), Tarvo::CSystemTime::Now(),
                                     Tarvo::kID_PrimaryButton.ID(), Tarvo::kMsg_MouseDown.ID()),
                  0, 0, 0);
  EXPECT_EQ(pane->GetCurrentClickedCell(), nullptr);
  EXPECT_TRUE(left->IsSelected());
}

} // namespace
