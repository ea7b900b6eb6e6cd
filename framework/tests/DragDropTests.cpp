//===- framework/tests/DragDropTests.cpp - Drag sources and drops ---------===//
//
// The framework's drag source against the platform's drag (its session
// injected): when it starts, what it hands over and how it ended; the
// action a drop chooses from the keys and what its drag allows; the item
// kinds a drop reports; and a drag of ours received by our own window.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/docking/CDrag.h"
#include "framework/docking/CDrop.h"
#include "platform/dnd/PlatDnd.h"
#include "platform/dnd/PlatDndTesting.h"

namespace Tarvo {
namespace {

constexpr uint32_t kCmd = 0x0100, kOpt = 0x0800;

/// A drag that records its ends and what the platform was handed.
class RecordingDrag : public CDrag {
public:
  explicit RecordingDrag(unsigned long options) : CDrag(nullptr, CFlags<unsigned long>(options)) {}
  void NullDrop() override { ++nullDrops; }
  int nullDrops = 0;
};

struct DragSession {
  int runs = 0;
  CRegion region;
  static void Run(plat::DragRef, void* data) {
    auto* s = static_cast<DragSession*>(data);
    ++s->runs;
    if (auto* d = dynamic_cast<CDrag*>(CTracker::gTracker))
      s->region = d->DragRegion();
  }
};

class DragSourceTest : public ::testing::Test {
protected:
  void SetUp() override { plat::SetTrackDragForTesting(DragSession::Run, &session); }
  void TearDown() override {
    plat::SetTrackDragForTesting(nullptr, nullptr);
    CTracker::SetStepFunction(nullptr);
  }
  /// Drags from (100, 100) through the moves (offsets from the press).
  bool Run(CDrag& drag, const CPointL& slop, const std::vector<CPointL>& moves) {
    const CPointL press(100, 100);
    size_t i = 0;
    CTracker::SetStepFunction([&](CTracker& t) {
      if (i >= moves.size()) {
        t.MouseUp();
        return;
      }
      t.HandleMouse(CMouseState(press + moves[i++], CKeyboardMod(), CSystemTime(2)));
    });
    return drag.Drag(CMouseClick(press, CKeyboardMod(), CSystemTime(1), CObjID(), CObjID()), slop);
  }
  DragSession session;
};

TEST_F(DragSourceTest, TheDragStartsOnceTheMouseLeavesTheSlop) {
  const struct {
    CPointL slop;
    std::vector<CPointL> moves;
    bool started;
  } cases[] = {
      {{0, 0}, {}, true},                       // at the press
      {{4, 0}, {}, true},                       // one axis without slop is enough
      {{4, 4}, {{3, 3}, {-3, -3}, {3, -3}}, false},
      {{4, 4}, {{4, 0}, {0, 0}}, true},
      {{4, 4}, {{0, -4}}, true},
  };
  for (const auto& c : cases) {
    RecordingDrag drag(0x4);
    session.runs = 0;
    EXPECT_EQ(Run(drag, c.slop, c.moves), c.started) << c.slop.x << "," << c.moves.size();
    EXPECT_EQ(session.runs, c.started ? 1 : 0);
    EXPECT_EQ(drag.HasStarted(), c.started);
    // Nobody took it: cancelled, not dropped.
    EXPECT_FALSE(drag.WasDropped());
    EXPECT_EQ(drag.GetDragAction(), 0);
    EXPECT_EQ(drag.nullDrops, c.started ? 1 : 0);
  }
}

// Without an outline the drag shows a 33-pixel square with a 2-pixel
// border around the press.
TEST_F(DragSourceTest, AnEmptyRegionBecomesAHollowSquareAroundThePress) {
  RecordingDrag drag(0x4);
  ASSERT_TRUE(Run(drag, CPointL(0, 0), {}));
  EXPECT_EQ(session.region.GetBounds(), CRectL(84, 84, 117, 117));
  for (const CPointL p : {CPointL(84, 84), CPointL(85, 100), CPointL(116, 116), CPointL(100, 115)})
    EXPECT_TRUE(session.region.Contains(p)) << p.x << "," << p.y;
  for (const CPointL p : {CPointL(86, 86), CPointL(100, 100), CPointL(114, 114)})
    EXPECT_FALSE(session.region.Contains(p)) << p.x << "," << p.y;
  // A given outline is kept.
  RecordingDrag outlined(0x4);
  outlined.SetDragRegion(CRegion(1, 2, 3, 4));
  ASSERT_TRUE(Run(outlined, CPointL(0, 0), {}));
  EXPECT_EQ(session.region.GetBounds(), CRectL(1, 2, 3, 4));
}

TEST_F(DragSourceTest, OptionsAndDataReachThePlatformsDrag) {
  RecordingDrag local(0x2 | 0x4 | 0x20 | 0x1);
  EXPECT_TRUE(local.CanMove());
  EXPECT_FALSE(local.CanCopy());
  EXPECT_FALSE(local.CanLink());
  EXPECT_EQ(local.DragFlags().Get(), 0x27u);
  uint32_t outside = 99, inside = 99;
  plat::GetDragAllowableActions(local.DragReference(), &outside, false);
  plat::GetDragAllowableActions(local.DragReference(), &inside, true);
  EXPECT_EQ(outside, plat::kDragActionNothing);
  EXPECT_EQ(inside, plat::kDragActionAll);
  local.SetCanCopy(true);
  EXPECT_TRUE(local.CanCopy());

  const std::string path = "/tmp/a.jpg";
  local.AddDataItem(1, plat::kDragFlavorTypeHFS, path.data(), static_cast<long>(path.size()), 0);
  local.AddDataItem(2, 0x54455854, "t", 1, plat::flavorSenderOnly);
  EXPECT_EQ(plat::CountDragItems(local.DragReference()), 2u);
  EXPECT_EQ(plat::GetDragFilePaths(local.DragReference()), std::vector<std::string>{path});
  uint32_t flags = 0;
  EXPECT_EQ(plat::GetFlavorFlags(local.DragReference(), 2, 0x54455854, &flags), 0);
  EXPECT_EQ(flags, plat::flavorSenderOnly);
}

// Drops ---------------------------------------------------------------------------------------

/// A drop of the framework drag with the given allowed actions, or of a
/// drag from elsewhere (options 0: null drag).
struct DropCase {
  unsigned long options; // 0: from another program
  uint32_t keys;
  long request;
  long action;
};

TEST(DropAction, TheDefaultFollowsTheKeysAndWhatTheDragAllows) {
  const DropCase cases[] = {
      {0, 0, 0, 1},                       // elsewhere: move
      {0, kOpt, 0, 2},                    // Option: copy
      {0, kOpt | kCmd, 0, 3},             // both: link
      {0, kCmd, 0, 1},
      {0x8, 0, 0, 2},                     // copy only: copy
      {0x8, kCmd, 0, 2},                  // Command cannot make it move
      {0x4 | 0x8, kCmd, 2, 1},            // a request of 2 with Command becomes a move
      {0x4 | 0x8, kCmd | kOpt, 2, 2},     // unless Option is held too
      {0x4 | 0x8 | 0x10, 0, 2, 2},        // a request survives without keys
      {0x4, kOpt, 0, 1},                  // may only move: Option changes nothing
      {0x4 | 0x10, kOpt | kCmd, 0, 3},
  };
  for (const DropCase& c : cases) {
    CKeyboardMod mods;
    mods.SetMacModifiers(static_cast<uint16_t>(c.keys));
    const CMouseState state(CPointL(1, 2), mods, CSystemTime(3));
    CDrag* drag = c.options != 0 ? new CDrag(nullptr, CFlags<unsigned long>(c.options)) : nullptr;
    const CDrop drop(drag, state);
    drop.SetDefaultAction(c.request);
    EXPECT_EQ(drop.GetDropAction(), c.action) << c.options << " " << c.keys << " " << c.request;
    EXPECT_EQ(drop.CanMove(), drag == nullptr || drag->CanMove());
    delete drag;
  }
  EXPECT_TRUE(CDrop().CanMove());
  EXPECT_FALSE(CDrop().CanGoAsync());
}

TEST(DropTypes, OnlyFilesAreFoundAndOnlyWhenWanted) {
  CDrag drag(nullptr, CFlags<unsigned long>(0x4));
  drag.AddDataItem(1, 0x54455854, "t", 1, 0);
  const std::string path = "/tmp/b.jpg";
  drag.AddDataItem(2, plat::kDragFlavorTypeHFS, path.data(), static_cast<long>(path.size()), 0);
  drag.AddDataItem(3, 0x54455854, "u", 1, 0);
  CTracker::gTracker = &drag;
  const CDrop drop(drag.DragReference());
  CTracker::gTracker = nullptr;
  EXPECT_EQ(drop.GetDrag(), &drag);
  CFlags<unsigned long> found(0xFF);
  EXPECT_FALSE(drop.HasTypes(CFlags<unsigned long>(2), found));
  EXPECT_EQ(found.Get(), 0u);
  EXPECT_TRUE(drop.HasTypes(CFlags<unsigned long>(1 | 2), found));
  EXPECT_EQ(found.Get(), 1u);
  // A drop made while no framework drag tracks it belongs to nobody.
  const CDrop foreign(drag.DragReference());
  EXPECT_EQ(foreign.GetDrag(), nullptr);
  CDrag textOnly(nullptr, CFlags<unsigned long>(0x4));
  textOnly.AddDataItem(1, 0x54455854, "t", 1, 0);
  EXPECT_FALSE(CDrop(textOnly.DragReference()).HasTypes(CFlags<unsigned long>(1), found));
}

// Our own drag over our window --------------------------------------------------------------

/// A pane that takes every drop and logs the drops' drags and files.
class OwnDropPane : public CPane {
public:
  explicit OwnDropPane(CView& parent)
      : CPane(parent, CRectL(0, 0, 100, 100), kView_NoOptions, kBind_Fixed, CObjID()) {}
  CView* DragTarget(const CDrop*) override { return this; }
  void DragDrop(const CDrop* d) override {
    const CDrop& drop = *d;
    drags.push_back(drop.GetDrag());
    files = drop.FilePaths();
  }
  std::vector<CDrag*> drags;
  std::vector<std::string> files;
};

struct OwnSession {
  WindowRef window;
  plat::Point at;
  bool answered = false;
  static void Run(plat::DragRef, void* data) {
    auto* s = static_cast<OwnSession*>(data);
    plat::SimulateDrag(s->window, plat::kSimDragEnter, s->at, {}, 0);
    s->answered = plat::SimulateDrag(s->window, plat::kSimDrop, s->at, {}, 0);
  }
};

using OwnDragTest = testing::WindowTest;

TEST_F(OwnDragTest, OurOwnDragIsReceivedWithItsSourceAndItems) {
  testing::RecordingWindow w(kWin_Document, kWin_DropFiles, CRectL(100, 100, 300, 300));
  w.BuildWindow();
  auto* pane = new OwnDropPane(w);
  w.Open();
  CRectL b;
  w.GetDesktopBounds(b);
  OwnSession session{w.GetOSWindow(),
                     plat::Point{static_cast<int16_t>(b.top + 10), static_cast<int16_t>(b.left + 10)}};
  plat::SetTrackDragForTesting(OwnSession::Run, &session);
  RecordingDrag drag(0x2 | 0x4);
  const std::string path = "/tmp/c.jpg";
  drag.AddDataItem(1, plat::kDragFlavorTypeHFS, path.data(), static_cast<long>(path.size()), 0);
  CTracker::SetStepFunction([](CTracker& t) { t.MouseUp(); });
  EXPECT_TRUE(drag.Drag(CMouseClick(CPointL(b.left + 5, b.top + 5), CKeyboardMod(), CSystemTime(1),
                                    CObjID(), CObjID()),
                        CPointL(0, 0)));
  CTracker::SetStepFunction(nullptr);
  plat::SetTrackDragForTesting(nullptr, nullptr);
  EXPECT_TRUE(session.answered);
  EXPECT_TRUE(drag.WasDropped());
  EXPECT_EQ(drag.GetDragAction(), 1);
  EXPECT_EQ(drag.nullDrops, 0);
  EXPECT_EQ(pane->drags, std::vector<CDrag*>{&drag});
  EXPECT_EQ(pane->files, std::vector<std::string>{path});
}

} // namespace
} // namespace Tarvo
