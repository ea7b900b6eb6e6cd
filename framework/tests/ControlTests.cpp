//===- framework/tests/ControlTests.cpp - System controls ------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CCustomButton.h"
#include "framework/controls/CCustomScrollbar.h"
#include "framework/controls/CScrollBar.h"
#include "framework/controls/CSystemButton.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/runtime/CReporter.h"
#include "framework/support/CException.h"
#include "framework/views/CBuilders.h"
#include "platform/ctl/PlatCtlTesting.h"
#include "platform/win/PlatCursor.h"

namespace Tarvo {
namespace {

using testing::WindowTest;

// A dialog window that keeps every value message's kind and numbers.
class Dialog : public CWindow {
public:
  explicit Dialog(const CRectL& bounds = CRectL(100, 100, 500, 400))
      : CWindow(nullptr, kWin_Dialog, CFlags<unsigned long>(kWin_CanMove),
                CWindowState(kWinState_Normal, bounds), CObjID(), false) {
    BuildWindow();
  }
  ~Dialog() override { DestructWindow(); }

  struct Value {
    long kind;
    double value, old, start;
  };
  std::vector<Value> values;
  std::vector<CObjID> commands;
  std::vector<long> Kinds() const {
    std::vector<long> k;
    for (const Value& v : values)
      k.push_back(v.kind);
    return k;
  }
  bool HandleValue(const CValueMessage& msg) override {
    if (auto* n = dynamic_cast<const CValMsg<CNumber>*>(&msg))
      values.push_back({msg.Kind(), n->value, n->oldValue, n->startValue});
    else if (auto* b = dynamic_cast<const CValMsg<EButtonValue>*>(&msg))
      values.push_back({msg.Kind(), double(b->value), double(b->oldValue), double(b->startValue)});
    return true;
  }
  bool HandleCommand(const CCommandMessage& msg) override {
    commands.push_back(msg.ID());
    return true;
  }
};

// Feeds the control tracker points (port coordinates), then releases at
// the last one.
struct Steps {
  explicit Steps(std::vector<plat::Point> points) {
    auto shared = std::make_shared<std::vector<plat::Point>>(std::move(points));
    auto index = std::make_shared<size_t>(0);
    plat::SetControlTrackStepForTesting([shared, index](plat::Point& where) {
      if (*index >= shared->size())
        return false;
      where = (*shared)[(*index)++];
      return *index < shared->size();
    });
  }
  ~Steps() { plat::SetControlTrackStepForTesting(nullptr); }
};

CMouseClick Press(const CView& view, int32_t portX, int32_t portY) {
  const CPointL local = CPointL(portX, portY) - view.LocalToPortOffset();
  return {local, CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(), kMsg_MouseDown.ID()};
}

plat::Point P(int32_t x, int32_t y) { return {static_cast<int16_t>(y), static_cast<int16_t>(x)}; }

const CNamedID kID_Box{"test/box"};
const CNamedID kID_Bar{"test/bar"};

using ControlTest = WindowTest;

TEST_F(ControlTest, TriStateCheckBoxTurnsOnFromNeutralAndReleaseOutsideSendsNothing) {
  Dialog w;
  auto* box = new CCheckButton(w, CRectL(20, 20, 160, 38), kView_NoOptions, kBind_Fixed,
                               kID_Box.ID(), w.ControlFont(), CString("Tri"), kNeutral, true);
  w.Open();
  ASSERT_NE(box->Control(), nullptr);
  EXPECT_EQ(plat::GetControlMaximum(box->Control()), 2);
  EXPECT_EQ(box->GetValue(), kNeutral);
  {
    Steps s({P(30, 28), P(31, 28)});
    box->ClickView(Press(*box, 30, 28));
  }
  ASSERT_EQ(w.values.size(), 1u);
  EXPECT_EQ(w.values[0].kind, kValue_Changed);
  EXPECT_EQ(w.values[0].value, kOn);
  EXPECT_EQ(w.values[0].old, kNeutral);
  EXPECT_EQ(w.values[0].start, kNeutral);
  EXPECT_EQ(box->GetValue(), kOn);

  // Dragged out and released outside: nothing happens.
  {
    Steps s({P(30, 28), P(300, 200)});
    box->ClickView(Press(*box, 30, 28));
  }
  EXPECT_EQ(w.values.size(), 1u);
  EXPECT_EQ(box->GetValue(), kOn);

  // The same value again neither redraws nor sends.
  w.UpdateAll();
  box->SetValue(kOn);
  CRegion invalid;
  w.GetContextInvalid(invalid);
  EXPECT_TRUE(invalid.IsEmpty());
  EXPECT_EQ(w.values.size(), 1u);
  box->SetValue(kOff);
  w.GetContextInvalid(invalid);
  EXPECT_FALSE(invalid.IsEmpty());
  EXPECT_EQ(w.values.size(), 1u);
}

void DispatchPending() {
  plat::EventPtr e;
  while (plat::ReceiveNextEvent(0, nullptr, 0, true, e) == plat::noErr)
    plat::SendEventToEventTarget(e.get(), plat::GetEventDispatcherTarget());
}

// A press and release at the middle of a view, as the window system
// delivers them, then the loop's dispatch.
void ClickThroughTheLoop(CWindow& w, const CView& view) {
  const CRectL b = view.Bounds();
  const CPointL g = CPointL((b.left + b.right) / 2, (b.top + b.bottom) / 2) +
                    view.LocalToGlobalOffset();
  const plat::Point at{static_cast<int16_t>(g.y), static_cast<int16_t>(g.x)};
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseDown, at, 1, 0);
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseUp, at, 1, 0);
  DispatchPending();
}

// A key as the window system delivers it, through the loop's dispatch. A
// handler on the application stands in for the process's keyboard handler:
// it hands key-downs and characters to the keyboard focus (here, with no
// process to hand the focus around, the window is the focus).
void KeyThroughTheLoop(CWindow& w, uint32_t code, const std::u16string& text) {
  static const plat::EventTypeSpec kTypes[] = {
      {plat::kEventClassKeyboard, plat::kEventRawKeyDown},
      {plat::kEventClassTextInput, plat::kEventTextInputUnicodeForKeyEvent}};
  auto toFocus = [](plat::EventHandlerCallRef, plat::EventRef event, void* data) -> plat::OSStatus {
    CMessenger* focus = CMessenger::Bullseye() != nullptr ? CMessenger::Bullseye()
                                                          : static_cast<CWindow*>(data);
    return focus->ReceiveKeyboard(CKeyboardMessage(event)) ? plat::noErr
                                                            : plat::eventNotHandledErr;
  };
  plat::EventHandlerRef handler = nullptr;
  ASSERT_EQ(plat::InstallEventHandler(plat::GetApplicationEventTarget(), toFocus, 2, kTypes, &w,
                                      &handler),
            plat::noErr);
  plat::SimulateKey(w.GetOSWindow(), code, text, 0, true);
  DispatchPending();
  plat::RemoveEventHandler(handler);
}

const CNamedID kID_Custom{"test/custom"};

// Presses and keys from the window system reach the controls through the
// window's click path and the dialog's OK and Cancel keys.
TEST_F(ControlTest, DialogControlsAnswerClicksAndKeysFromTheLoop) {
  Dialog w;
  auto* ok = new CPushButton(w, CRectL(300, 250, 380, 270), kView_NoOptions, kBind_Fixed,
                             kAlert_OK.ID(), w.PushButtonFont(), CString("OK"), true, false);
  auto* cancel = new CPushButton(w, CRectL(200, 250, 280, 270), kView_NoOptions, kBind_Fixed,
                                 kAlert_Cancel.ID(), w.PushButtonFont(), CString("Cancel"), false,
                                 true);
  auto* box = new CCheckButton(w, CRectL(20, 20, 160, 38), kView_NoOptions, kBind_Fixed,
                               kID_Box.ID(), w.ControlFont(), CString("Check"), kOff, false);
  auto* bar = new CScrollBar(w, CRectL(370, 20, 385, 220), kView_NoOptions, kBind_Fixed,
                             kID_Bar.ID(), kSlider_Vertical, 0, 0, 100, 10);
  auto* custom = new CCustomButton(w, CRectL(20, 60, 60, 80), kView_NoOptions, kBind_Fixed,
                                   kID_Custom.ID(), kPushButton, kOff);
  w.Open();
  w.Select();
  DispatchPending();
  ASSERT_TRUE(w.IsActive());

  ClickThroughTheLoop(w, *box);
  ASSERT_EQ(w.values.size(), 1u);
  EXPECT_EQ(w.values[0].kind, kValue_Changed);
  EXPECT_EQ(w.values[0].value, kOn);
  EXPECT_EQ(w.values[0].old, kOff);
  EXPECT_EQ(box->GetValue(), kOn);

  ClickThroughTheLoop(w, *cancel);
  ClickThroughTheLoop(w, *custom);
  EXPECT_EQ(w.commands, (std::vector<CObjID>{kAlert_Cancel.ID(), kID_Custom.ID()}));
  EXPECT_TRUE(ok->IsDefaultState()); // given back after the press

  // Return presses the default button, Escape the Cancel button.
  w.commands.clear();
  KeyThroughTheLoop(w, 36, u"\r");
  KeyThroughTheLoop(w, 53, u"\x1b");
  EXPECT_EQ(w.commands, (std::vector<CObjID>{kAlert_OK.ID(), kAlert_Cancel.ID()}));

  // A press on the scroll bar's lower arrow steps it once.
  w.values.clear();
  const plat::ScrollBarGeometry g = plat::GetScrollBarGeometry(bar->Control());
  const CPointL arrow = CPointL((g.down.left + g.down.right) / 2, (g.down.top + g.down.bottom) / 2) -
                        bar->LocalToPortOffset() + bar->LocalToGlobalOffset();
  const plat::Point at{static_cast<int16_t>(arrow.y), static_cast<int16_t>(arrow.x)};
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseDown, at, 1, 0);
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseUp, at, 1, 0);
  DispatchPending();
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 6, 2, 7}));
  EXPECT_EQ(bar->GetValue().Value(), 1);

  // The system's control-click event takes the same path: the check box
  // turns off again; the event counts as handled.
  w.values.clear();
  const CRectL bb = box->Bounds();
  const CPointL mid = CPointL((bb.left + bb.right) / 2, (bb.top + bb.bottom) / 2);
  const CPointL globalMid = mid + box->LocalToGlobalOffset();
  const CPointL portMid = mid + box->LocalToPortOffset();
  plat::EventPtr click;
  plat::CreateEvent(plat::kEventClassControl, plat::kEventControlClick, 0, click);
  click->SetParameter(plat::kEventParamMouseLocation,
                      plat::HIPoint{float(globalMid.x), float(globalMid.y)});
  {
    Steps s({P(portMid.x, portMid.y)});
    EXPECT_EQ(plat::SendEventToEventTarget(click.get(), plat::GetControlEventTarget(box->Control())),
              plat::noErr);
  }
  ASSERT_EQ(w.values.size(), 1u);
  EXPECT_EQ(w.values[0].value, kOff);
}

TEST_F(ControlTest, PressingANonDefaultPushButtonLendsItTheDefaultLook) {
  Dialog w;
  auto* ok = new CPushButton(w, CRectL(200, 150, 280, 170), kView_NoOptions, kBind_Fixed,
                             kAlert_OK.ID(), w.PushButtonFont(), CString("OK"), true, false);
  auto* other = new CPushButton(w, CRectL(100, 150, 180, 170), kView_NoOptions, kBind_Fixed,
                                kAlert_Cancel.ID(), w.PushButtonFont(), CString("Other"), false,
                                false);
  w.Open();
  ASSERT_TRUE(ok->IsDefaultState());
  std::vector<std::pair<bool, bool>> during;
  plat::SetControlTrackStepForTesting([&](plat::Point& where) {
    during.emplace_back(other->IsDefaultState(), ok->IsDefaultState());
    where = P(120, 160);
    return false;
  });
  other->ClickView(Press(*other, 120, 160));
  plat::SetControlTrackStepForTesting(nullptr);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0], std::make_pair(true, false));
  EXPECT_FALSE(other->IsDefaultState());
  EXPECT_TRUE(ok->IsDefaultState());
  ASSERT_EQ(w.commands.size(), 1u);
  EXPECT_EQ(w.commands[0], kAlert_Cancel.ID());
  EXPECT_TRUE(w.values.empty());
}

TEST_F(ControlTest, SystemScrollBarMapsItsRangeAndReportsEachGesture) {
  Dialog w;
  auto* bar = new CScrollBar(w, CRectL(20, 20, 35, 220), kView_NoOptions, kBind_Fixed,
                             kID_Bar.ID(), kSlider_AutoOrient, 0, 0, 100000, 0);
  w.Open();
  ASSERT_TRUE(bar->IsVertical());
  EXPECT_EQ(plat::GetControlMaximum(bar->Control()), 32767);

  // An arrow at the minimum: begin and end only.
  {
    Steps s({P(27, 25)});
    bar->ClickView(Press(*bar, 27, 25));
  }
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 7}));

  // One arrow step down: begin, tracking, changed, end.
  w.values.clear();
  {
    Steps s({P(27, 215)});
    bar->ClickView(Press(*bar, 27, 215));
  }
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 6, 2, 7}));
  EXPECT_EQ(bar->GetValue(), 1);
  bar->SetValue(0);

  // The thumb dragged from one end to the other.
  const plat::ScrollBarGeometry g = plat::GetScrollBarGeometry(bar->Control());
  const int32_t grabY = g.thumb.top + 5;
  w.values.clear();
  {
    Steps s({P(27, grabY + 60), P(27, grabY + 500), P(27, grabY + 500)});
    bar->ClickView(Press(*bar, 27, grabY));
  }
  EXPECT_EQ(bar->GetValue(), 100000);
  ASSERT_GE(w.values.size(), 4u);
  EXPECT_EQ(w.values.front().kind, 5);
  EXPECT_EQ(w.values[w.values.size() - 2].kind, 2);
  EXPECT_EQ(w.values.back().kind, 7);
  EXPECT_EQ(w.values.back().value, 100000);

  // Dragged away and back to its start: no kind 2.
  bar->SetValue(0);
  w.values.clear();
  {
    Steps s({P(27, grabY + 40), P(27, grabY)});
    bar->ClickView(Press(*bar, 27, grabY));
  }
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 6, 6, 7}));
  EXPECT_EQ(bar->GetValue(), 0);

  // A thumb that fills its track (46 long: two 15-pixel arrows and the
  // 16-pixel least thumb) cannot move: a drag leaves the value alone.
  auto* stub = new CScrollBar(w, CRectL(60, 20, 75, 66), kView_NoOptions, kBind_Fixed,
                              kID_Bar.ID(), kSlider_Vertical, 50, 0, 100, 0);
  const plat::ScrollBarGeometry full = plat::GetScrollBarGeometry(stub->Control());
  ASSERT_EQ(full.thumb, full.track);
  w.values.clear();
  {
    Steps s({P(67, full.thumb.top + 40), P(67, full.thumb.top + 40)});
    stub->ClickView(Press(*stub, 67, full.thumb.top + 8));
  }
  EXPECT_EQ(stub->GetValue(), 50);
  EXPECT_EQ(w.Kinds(), (std::vector<long>{5, 7}));

  // Without a range no part answers a press: nothing is tracked or sent.
  auto* flat = new CScrollBar(w, CRectL(90, 20, 105, 220), kView_NoOptions, kBind_Fixed,
                              kID_Bar.ID(), kSlider_Vertical, 5, 5, 5, 0);
  EXPECT_EQ(plat::GetControlMaximum(flat->Control()), 0);
  w.values.clear();
  int steps = 0;
  plat::SetControlTrackStepForTesting([&](plat::Point&) { return ++steps < 3; });
  flat->ClickView(Press(*flat, 97, 120));
  plat::SetControlTrackStepForTesting(nullptr);
  EXPECT_EQ(steps, 0);
  EXPECT_TRUE(w.values.empty());
}

// While a press is tracked the window's update pass does not run: the
// control itself shows each change of its pressed part and its thumb on
// screen at once.
TEST_F(ControlTest, TrackedPressesShowAtOnce) {
  Dialog w;
  auto* box = new CCheckButton(w, CRectL(20, 20, 160, 38), kView_NoOptions, kBind_Fixed,
                               kID_Box.ID(), w.ControlFont(), CString("Box"), kOff, false);
  auto* bar = new CScrollBar(w, CRectL(200, 20, 215, 220), kView_NoOptions, kBind_Fixed,
                             kID_Bar.ID(), kSlider_Vertical, 0, 0, 100, 0);
  w.Open();
  w.InvalidateAll();
  w.UpdateAll();
  const plat::CtlRect b = plat::GetControlBounds(box->Control());
  const int32_t markTop = b.top + (b.bottom - b.top - 14) / 2;
  auto shown = [&](int32_t x, int32_t y) {
    return plat::GetWindowBackingPixel(w.GetOSWindow(), x, y) & 0xFFFFFFu;
  };
  std::vector<uint32_t> face;
  std::vector<plat::Point> moves = {P(30, 28), P(300, 200), P(30, 28)};
  size_t index = 0;
  plat::SetControlTrackStepForTesting([&](plat::Point& where) {
    face.push_back(shown(b.left + 2, markTop + 2));
    where = moves[index++];
    return index < moves.size();
  });
  box->ClickView(Press(*box, 30, 28));
  EXPECT_EQ(face, (std::vector<uint32_t>{0xC8C8C8, 0xC8C8C8, 0xFFFFFF})); // pressed, out
  // A press from the keyboard shows the same way.
  box->SetValue(kOff); // released inside: it was turned on
  plat::HiliteControl(box->Control(), plat::kControlButtonPart);
  EXPECT_EQ(shown(b.left + 2, markTop + 2), 0xC8C8C8u);
  plat::HiliteControl(box->Control(), plat::kControlNoPart);
  EXPECT_NE(shown(b.left + 2, markTop + 2), 0xC8C8C8u);

  // The thumb (16 long at the track's top, 15..31) follows the drag.
  const plat::ScrollBarGeometry g = plat::GetScrollBarGeometry(bar->Control());
  ASSERT_EQ(g.thumb.bottom - g.thumb.top, 16);
  const int32_t x = (g.thumb.left + g.thumb.right) / 2;
  std::vector<std::pair<uint32_t, uint32_t>> thumb; // at the start, at start + 80
  moves = {P(x, g.thumb.top + 85), P(x, g.thumb.top + 85)};
  index = 0;
  plat::SetControlTrackStepForTesting([&](plat::Point& where) {
    thumb.emplace_back(shown(x, g.thumb.top + 8), shown(x, g.thumb.top + 88));
    where = moves[index++];
    return index < moves.size();
  });
  bar->ClickView(Press(*bar, x, g.thumb.top + 5));
  plat::SetControlTrackStepForTesting(nullptr);
  ASSERT_EQ(thumb.size(), 2u);
  EXPECT_EQ(thumb[0].first, 0x808080u); // pressed at its start
  EXPECT_NE(thumb[1].first, 0x808080u);
  EXPECT_EQ(thumb[1].second, 0x808080u); // moved along
  EXPECT_GT(bar->GetValue().Value(), 0);
}

TEST(ScrollBarScale, MapsValuesOntoSixteenBits) {
  struct Case {
    double minimum, maximum, value, page;
    int32_t max, scroll, viewSize;
  } cases[] = {
      {0, 100000, 50000, 1000, 32767, 16384, 328},
      {0, 100, 30, 10, 100, 30, 10},
      {5, 5, 5, 3, 0, 0, 0},          // no range
      {0, 10.5, 10.5, 0, 11, 11, 0},  // the ceiling of the span
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CScrollBar::ScrollMax(c.minimum, c.maximum), c.max);
    EXPECT_EQ(CScrollBar::ValueToScroll(c.value, c.minimum, c.maximum), c.scroll);
    EXPECT_EQ(CScrollBar::ScrollPage(c.page, c.minimum, c.maximum), c.viewSize);
  }
  EXPECT_EQ(CScrollBar::ScrollToValue(32767, 0, 100000).Value(), 100000);
  EXPECT_EQ(CScrollBar::ScrollToValue(0, 5, 5).Value(), 5);
}

TEST_F(ControlTest, SizeBoxRidgesAtFullBrightness) {
  Dialog w;
  auto* box = new CSizeBox(w, CRectL(100, 100, 115, 115), kView_NoOptions, kBind_Fixed, CObjID(),
                           false);
  w.Open();
  w.InvalidateAll();
  w.UpdateAll();
  const CRectL v = box->View();
  CPointL offset = box->LocalToPortOffset();
  plat::CGrafPtr port = w.GetPort()->GetOSPort();
  const auto at = [&](int32_t x, int32_t y) {
    return plat::GetPixelColor(port, static_cast<int16_t>(x + offset.x),
                               static_cast<int16_t>(y + offset.y));
  };
  EXPECT_EQ(at(v.left + 2, v.bottom - 2), 0xD3D3D3u); // 211
  EXPECT_EQ(at(v.left + 3, v.bottom - 2), 0x545454u); // 84
}

// The global rectangle the visible overlay windows cover (the size box's
// outline); empty when none shows.
CRectL OutlineNow() {
  CRectL all;
  bool any = false;
  for (plat::WindowRef w = plat::GetWindowList(); w != nullptr; w = plat::GetNextWindow(w)) {
    if (plat::GetWindowClass(w) != plat::kOverlayWindowClass || !plat::IsWindowVisible(w))
      continue;
    plat::Rect r;
    plat::GetWindowBounds(w, plat::kWindowContentRgn, &r);
    const CRectL edge(r.left, r.top, r.right, r.bottom);
    all = any ? CRectL(std::min(all.left, edge.left), std::min(all.top, edge.top),
                       std::max(all.right, edge.right), std::max(all.bottom, edge.bottom))
              : edge;
    any = true;
  }
  return all;
}

// A drag of the size box shows the outline of the new frame while it goes
// and resizes the window at the release, between the begin and end
// commands; a filler box ignores the press.
TEST_F(ControlTest, SizeBoxShowsTheNewFrameAndResizesAtTheRelease) {
  Dialog w(CRectL(100, 100, 400, 300));
  auto* box = new CSizeBox(w, CRectL(285, 185, 300, 200), kView_NoOptions, kBind_FixedBottomRight,
                           CObjID(), false);
  w.Open();
  plat::Rect frame0;
  plat::GetWindowBounds(w.GetOSWindow(), plat::kWindowStructureRgn, &frame0);
  const CPointL press = CPointL(box->Bounds().left + 7, box->Bounds().top + 7);
  const CPointL global = press + box->LocalToGlobalOffset();
  std::vector<CRectL> outlines;
  int steps = 0;
  plat::SetControlTrackStepForTesting([&](plat::Point& where) {
    outlines.push_back(OutlineNow());
    ++steps;
    where = plat::Point{static_cast<int16_t>(global.y + 10 * steps),
                        static_cast<int16_t>(global.x + 20 * steps)};
    return steps < 3;
  });
  box->ClickView(CMouseClick(press, CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(),
                             kMsg_MouseDown.ID()));
  plat::SetControlTrackStepForTesting(nullptr);
  ASSERT_EQ(outlines.size(), 3u);
  // At the press the outline is the frame; then it follows the mouse.
  EXPECT_EQ(outlines[0], CRectL(frame0.left, frame0.top, frame0.right, frame0.bottom));
  EXPECT_EQ(outlines[2], CRectL(frame0.left, frame0.top, frame0.right + 40, frame0.bottom + 20));
  EXPECT_TRUE(OutlineNow().IsEmpty()); // gone after the release
  EXPECT_EQ(w.View().Width(), 300 + 60);
  EXPECT_EQ(w.View().Height(), 200 + 30);
  EXPECT_EQ(box->Bounds().right + box->LocalToPortOffset().x, w.View().right); // kept in the corner
  EXPECT_EQ(w.commands, (std::vector<CObjID>{kMsg_SizeBoxBegin.ID(), kMsg_SizeBoxEnd.ID()}));

  // A filler neither tracks nor sends.
  box->SetFiller(true);
  steps = 0;
  plat::SetControlTrackStepForTesting([&](plat::Point&) { return ++steps < 3; });
  box->ClickView(CMouseClick(press, CKeyboardMod(), CSystemTime(2), kID_PrimaryButton.ID(),
                             kMsg_MouseDown.ID()));
  plat::SetControlTrackStepForTesting(nullptr);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(w.commands.size(), 2u);
}

// A dialog that closes on its buttons' commands, as OK and Cancel buttons close theirs:
// the button that sent it goes with the window's views while its click is
// still being tracked.
class ClosingDialog : public Dialog {
public:
  bool HandleCommand(const CCommandMessage& msg) override {
    if (msg.ID() != kAlert_OK.ID() && msg.ID() != kID_Custom.ID())
      return false;
    Dialog::HandleCommand(msg);
    Close();
    return true;
  }
};

TEST_F(ControlTest, AButtonWhoseCommandClosesItsWindowLeavesItsClickSafely) {
  // Freed memory is scribbled over, so that a step touching the deleted
  // button or its port fails at once.
  mallopt(M_PERTURB, 0xA5);
  struct Unperturb {
    ~Unperturb() { mallopt(M_PERTURB, 0); }
  } unperturb;
  enum Kind { kDefaultPush, kOtherPush, kCustom };
  for (Kind kind : {kDefaultPush, kOtherPush, kCustom}) {
    SCOPED_TRACE(kind);
    ClosingDialog w;
    CView* button = nullptr;
    if (kind == kCustom)
      button = new CCustomButton(w, CRectL(20, 60, 60, 80), kView_NoOptions, kBind_Fixed,
                                 kID_Custom.ID(), kPushButton, kOff);
    else
      button = new CPushButton(w, CRectL(200, 250, 280, 270), kView_NoOptions, kBind_Fixed,
                               kAlert_OK.ID(), w.PushButtonFont(), CString("Rename"),
                               kind == kDefaultPush, false);
    new CPushButton(w, CRectL(100, 250, 180, 270), kView_NoOptions, kBind_Fixed,
                    kAlert_Cancel.ID(), w.PushButtonFont(), CString("Cancel"), false, true);
    w.Open();
    w.Select();
    DispatchPending();
    ClickThroughTheLoop(w, *button);
    ASSERT_EQ(w.commands.size(), 1u);
    EXPECT_EQ(w.commands[0], kind == kCustom ? kID_Custom.ID() : kAlert_OK.ID());
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(w.GetOSWindow(), nullptr);
  }
}

TEST_F(ControlTest, ControlStateFollowsThePane) {
  Dialog w;
  // A pane smaller than its inset gives a control of size 0.
  auto* push = new CPushButton(w, CRectL(10, 10, 11, 11), kView_NoOptions, kBind_Fixed,
                               CObjID(), w.PushButtonFont(), CString("x"), false, false);
  push->SetEnclosureView(CRectL(10, 10, 10, 10));
  const plat::CtlRect r = plat::GetControlBounds(push->Control());
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 0);

  // Enabling an inactive pane leaves the control inactive until activated.
  auto* box = new CCheckButton(w, CRectL(20, 40, 160, 58), kView_NoOptions, kBind_Fixed,
                               CObjID(), w.ControlFont(), CString("c"), kOff, false);
  box->Disable();
  box->Deactivate();
  box->Enable();
  EXPECT_FALSE(plat::IsControlActive(box->Control()));
  box->Activate();
  EXPECT_TRUE(plat::IsControlActive(box->Control()));
  EXPECT_EQ(CSystemControl::OSToControl(box->Control()), box);

  // A control event whose handler data is null is passed on; an exception
  // inside one is reported and counts as handled.
  EXPECT_EQ(CSystemControl::ControlHandlerProc(nullptr, nullptr, nullptr), plat::paramErr);
}

// Plots pieces into rectangles over the brightness grey, as a reference.
class PiecePane : public CPane {
public:
  PiecePane(CView& parent, const CRectL& frame)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID()) {}
  struct Piece {
    EIconSetTool tool;
    CRectL rect; // local to the pane
    bool pressed, rollover;
  };
  std::vector<Piece> pieces;
  void Draw(const CRegion&) override {
    CSystemPort& port = *GetPort();
    const CRectL b = Bounds();
    port.FillRect(b, CBrush(CColor(0xE0E0E0))); // brightness 1: (15 x 1)^2 - 1 = 224
    for (const Piece& p : pieces) {
      CRectL r = p.rect;
      r.Offset(b.left, b.top);
      port.Plot(CDrawTools::IconSet(p.tool).State(true, true, p.pressed, p.rollover), r);
    }
  }
};

// The program's looks draw their parts from the draw tools' pieces, each in
// the face of its part's state; the mini look has no grip.
TEST_F(ControlTest, CustomScrollbarLooksPlotTheirPieces) {
  Dialog w(CRectL(100, 100, 400, 360));
  struct Case {
    EScrollbarStyle style;
    ESliderOrient orient;
    CRectL frame; // bar and reference share the size
    std::vector<PiecePane::Piece> pieces;
  };
  // Vertical 15 x 100, value 0, page 0: arrows 14 long, a 15-pixel thumb at
  // the top of the track (14..29), its grip centred at (7, 21).
  const std::vector<Case> cases = {
      {kScrollbarStyle_Kelvra, kSlider_Vertical, CRectL(0, 0, 15, 100),
       {{IconSet_KSB1V_Track, CRectL(0, 14, 15, 86), false, false},
        {IconSet_KSB1V_BtnUp, CRectL(0, 0, 15, 14), true, false},
        {IconSet_KSB1V_BtnDown, CRectL(0, 86, 15, 100), false, true},
        {IconSet_KSB1V_ThumbTop, CRectL(0, 14, 15, 17), false, false},
        {IconSet_KSB1V_ThumbMid, CRectL(0, 17, 15, 26), false, false},
        {IconSet_KSB1V_ThumbBottom, CRectL(0, 26, 15, 29), false, false},
        {IconSet_KSB1V_Grip, CRectL(5, 18, 10, 25), false, false}}},
      // Horizontal mini 100 x 11: arrows 10 long, an 8-pixel thumb, no grip.
      {kScrollbarStyle_KelvraMini, kSlider_Horizontal, CRectL(0, 0, 100, 11),
       {{IconSet_SBH_Background, CRectL(10, 0, 90, 11), false, false},
        {IconSet_SBH_BtnLeft, CRectL(0, 0, 10, 11), true, false},
        {IconSet_SBH_BtnRight, CRectL(90, 0, 100, 11), false, true},
        {IconSet_SBH_ThumbLeft, CRectL(10, 0, 13, 11), false, false},
        {IconSet_SBH_ThumbMid, CRectL(13, 0, 15, 11), false, false},
        {IconSet_SBH_ThumbRight, CRectL(15, 0, 18, 11), false, false}}},
  };
  std::vector<std::pair<CCustomScrollbar*, PiecePane*>> made;
  int32_t x = 10;
  for (const Case& c : cases) {
    CRectL barFrame = c.frame, refFrame = c.frame;
    barFrame.Offset(x, 10);
    refFrame.Offset(x, 130);
    auto* bar = new CCustomScrollbar(w, barFrame, kView_NoOptions, kBind_Fixed, CObjID(), c.style,
                                     c.orient, 0, 0, 100, 0, true);
    auto* ref = new PiecePane(w, refFrame);
    ref->pieces = c.pieces;
    made.emplace_back(bar, ref);
    x += c.frame.Width() + 20;
  }
  w.Open();
  for (auto& [bar, ref] : made) {
    bar->SetPartState(kScrollbarPart_ArrowForward, kScrollbarPart_ArrowBack, false);
    ASSERT_TRUE(bar->HasValidRange());
  }
  w.InvalidateAll();
  w.UpdateAll();
  plat::CGrafPtr port = w.GetPort()->GetOSPort();
  for (auto& [bar, ref] : made) {
    SCOPED_TRACE(bar->Style());
    const CPointL a = bar->LocalToPortOffset() + CPointL(bar->Bounds().left, bar->Bounds().top);
    const CPointL b = ref->LocalToPortOffset() + CPointL(ref->Bounds().left, ref->Bounds().top);
    int differences = 0;
    for (int32_t y = 0; y < bar->Bounds().Height(); ++y)
      for (int32_t xx = 0; xx < bar->Bounds().Width(); ++xx)
        differences += plat::GetPixelColor(port, static_cast<int16_t>(a.x + xx),
                                           static_cast<int16_t>(a.y + y)) !=
                       plat::GetPixelColor(port, static_cast<int16_t>(b.x + xx),
                                           static_cast<int16_t>(b.y + y));
    EXPECT_EQ(differences, 0);
  }
  // The pressed face is not the normal one (so the comparison above sees
  // the state).
  const CIconSet& up = CDrawTools::IconSet(IconSet_KSB1V_BtnUp);
  EXPECT_FALSE(up.State(true, true, true, false).SharesDataWith(up.State(true, true, false, false)));
}

// A slider model outside any pane: it changes silently.
class LooseSlider : public CSliderControl {
public:
  LooseSlider() : CSliderControl(0, 0, 10) {}
  CObjID ID() const override { return CObjID(); }
  void ID(CObjID) override {}
  void SetValueAndLimits(CNumber v, CNumber lo, CNumber hi) override {
    fValue = v;
    fMinimum = lo;
    fMaximum = hi;
    CheckValues();
  }
};

// Values are pinned, never refused; ChangeValue announces what it applied.
TEST_F(ControlTest, SliderModelPinsValuesAndAnnouncesChanges) {
  Dialog w;
  auto* bar = new CCustomScrollbar(w, CRectL(10, 10, 110, 25), kView_NoOptions, kBind_Fixed,
                                   kID_Bar.ID(), kScrollbarStyle_Default, kSlider_Horizontal, 50,
                                   0, 100, 0, false);
  struct Case {
    const char* what;
    void (*apply)(CCustomScrollbar&);
    double value, minimum, maximum;
  };
  const Case cases[] = {
      {"minimum above the maximum", [](CCustomScrollbar& b) { b.SetMinimum(150); }, 150, 150, 150},
      {"maximum below the minimum", [](CCustomScrollbar& b) { b.SetMaximum(-5); }, 0, 0, 0},
      {"NaN", [](CCustomScrollbar& b) { b.SetValue(std::nan("")); }, 0, 0, 100},
      {"above", [](CCustomScrollbar& b) { b.SetValue(1e9); }, 100, 0, 100},
      {"below", [](CCustomScrollbar& b) { b.SetValue(-1e9); }, 0, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar->SetParameters(50, 0, 100, 0);
    c.apply(*bar);
    EXPECT_EQ(bar->GetValue().Value(), c.value);
    EXPECT_EQ(bar->GetMinimum().Value(), c.minimum);
    EXPECT_EQ(bar->GetMaximum().Value(), c.maximum);
  }
  EXPECT_TRUE(w.values.empty()); // setters are silent

  bar->SetParameters(50, 0, 100, 0);
  bar->ChangeValue(50, false); // unchanged: nothing
  EXPECT_TRUE(w.values.empty());
  bar->ChangeValue(50, true); // always: kind 2 with equal values
  bar->ChangeValue(500, false); // pinned: the maximum is reported
  ASSERT_EQ(w.values.size(), 2u);
  EXPECT_EQ(w.values[0].kind, kValue_Changed);
  EXPECT_EQ(w.values[0].value, 50);
  EXPECT_EQ(w.values[0].old, 50);
  EXPECT_EQ(w.values[1].value, 100);
  EXPECT_EQ(w.values[1].old, 50);
  EXPECT_EQ(w.values[1].start, 50);

  LooseSlider loose;
  loose.ChangeValue(20, true);
  EXPECT_EQ(loose.GetValue().Value(), 10);
}

// A check box whose control-event and tracking operations fail.
class FailingBox : public CCheckButton {
public:
  using CCheckButton::CCheckButton;
  plat::OSStatus HandleControlHit(THandlerInfo&) override { throw CAbort(false, false); }
  void HandleAction(ETrackAction action, TTrackData& data, void* user, int16_t part) override {
    if (action == kTrack_Continue)
      throw CAbort(false, false); // not silent, no alert: the reporter beeps
    CCheckButton::HandleAction(action, data, user, part);
  }
};

// A wrapper that asks for a control kind the system does not have.
class UnknownControl : public CSystemControl {
public:
  explicit UnknownControl(CView& parent)
      : CSystemControl(parent, CRectL(0, 0, 20, 20), CRectL(), 0, 0, CObjID(), parent.ControlFont()) {
    CreateControl(CString(), 0, 0, 1, 999);
  }
};

// A failure inside a control event is reported and the event counts as
// handled; one inside the action procedure beeps and the press goes on; a
// control the system cannot make throws the memory-full error.
TEST_F(ControlTest, FailuresInControlEventsAndTrackingStayInside) {
  Dialog w;
  auto* box = new FailingBox(w, CRectL(20, 20, 160, 38), kView_NoOptions, kBind_Fixed,
                             kID_Box.ID(), w.ControlFont(), CString("Fails"), kOff, false);
  w.Open();
  const uint32_t beeps = plat::BeepCount();
  plat::EventPtr hit;
  plat::CreateEvent(plat::kEventClassControl, plat::kEventControlHit, 0, hit);
  EXPECT_EQ(plat::SendEventToEventTarget(hit.get(), plat::GetControlEventTarget(box->Control())),
            plat::noErr);
  EXPECT_EQ(plat::BeepCount(), beeps + 1);

  {
    Steps s({P(30, 28), P(31, 28)});
    box->ClickView(Press(*box, 30, 28));
  }
  EXPECT_GT(plat::BeepCount(), beeps + 1);
  ASSERT_EQ(w.values.size(), 1u); // the release still clicked
  EXPECT_EQ(box->GetValue(), kOn);

  try {
    new UnknownControl(w);
    ADD_FAILURE() << "no exception";
  } catch (const CSystemError& e) {
    EXPECT_EQ(e.Code(), kMemFullErr);
  }
}

// The flat looks fill each part with its fixed colour; a pressed part is
// magenta, a rollover part green, and a page area (the track up to the
// thumb's middle) shows only when pressed or under the mouse.
TEST_F(ControlTest, FlatScrollbarStylesFillTheirPartsWithFixedColours) {
  Dialog w;
  struct Probe {
    int32_t x, y;
    uint32_t rgb;
  };
  struct Case {
    EScrollbarStyle style;
    ESliderOrient orient;
    CRectL frame;
    EScrollbarPart rollover, pressed;
    std::vector<Probe> probes; // local to the bar
  };
  // Vertical 15 x 100, value 0, page 0: arrows 18 long, thumb 18..36.
  // Horizontal 100 x 15: the same along x.
  const std::vector<Case> cases = {
      {kScrollbarStyle_Outline, kSlider_Vertical, CRectL(20, 20, 35, 120),
       kScrollbarPart_PageForward, kScrollbarPart_ArrowBack,
       {{7, 0, 0xFF00FF}, {7, 17, 0xFF00FF}, {7, 18, 0xFF0000}, {7, 35, 0xFF0000},
        {7, 36, 0x00FF00}, {14, 81, 0x00FF00}, {7, 82, 0x0000FF}, {0, 99, 0x0000FF}}},
      {kScrollbarStyle_Default, kSlider_Horizontal, CRectL(60, 20, 160, 35), kScrollbarPart_None,
       kScrollbarPart_Thumb,
       {{0, 7, 0x0000FF}, {17, 14, 0x0000FF}, {18, 7, 0xFF00FF}, {35, 0, 0xFF00FF},
        {36, 7, 0xFFFF00}, {81, 7, 0xFFFF00}, {82, 7, 0x0000FF}, {99, 14, 0x0000FF}}},
  };
  std::vector<CCustomScrollbar*> bars;
  for (const Case& c : cases)
    bars.push_back(new CCustomScrollbar(w, c.frame, kView_NoOptions, kBind_Fixed, CObjID(),
                                        c.style, c.orient, 0, 0, 100, 0, true));
  w.Open();
  for (size_t i = 0; i < cases.size(); ++i)
    bars[i]->SetPartState(cases[i].rollover, cases[i].pressed, false);
  w.UpdateAll();
  plat::CGrafPtr port = w.GetPort()->GetOSPort();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].style);
    ASSERT_EQ(bars[i]->Bounds().Width(), cases[i].frame.Width());
    const CPointL o = bars[i]->LocalToPortOffset() +
                      CPointL(bars[i]->Bounds().left, bars[i]->Bounds().top);
    for (const Probe& p : cases[i].probes)
      EXPECT_EQ(plat::GetPixelColor(port, static_cast<int16_t>(o.x + p.x),
                                    static_cast<int16_t>(o.y + p.y)),
                p.rgb)
          << "at " << p.x << "," << p.y;
  }
}

// Titles lie inside the buttons' content: a push button's 8 pixels in from
// either end and 2 from top and bottom, a check box's after its mark.
TEST_F(ControlTest, SystemButtonsDrawTheirTitlesInsideTheirInsets) {
  Dialog w;
  auto* push = new CPushButton(w, CRectL(20, 20, 120, 40), kView_NoOptions, kBind_Fixed, CObjID(),
                               w.PushButtonFont(), CString("Apply"), false, false);
  auto* box = new CCheckButton(w, CRectL(20, 60, 160, 78), kView_NoOptions, kBind_Fixed, CObjID(),
                               w.ControlFont(), CString("Remember"), kOn, false);
  w.Open();
  w.InvalidateAll();
  w.UpdateAll();
  plat::CGrafPtr port = w.GetPort()->GetOSPort();
  // The box of the dark (text) pixels within r (port coordinates).
  auto ink = [&](const plat::CtlRect& r) {
    CRectL box;
    bool any = false;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) {
        const uint32_t c = plat::GetPixelColor(port, static_cast<int16_t>(x),
                                               static_cast<int16_t>(y));
        if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 3 * 0x60)
          continue;
        box = any ? CRectL(std::min(box.left, x), std::min(box.top, y),
                           std::max(box.right, x + 1), std::max(box.bottom, y + 1))
                  : CRectL(x, y, x + 1, y + 1);
        any = true;
      }
    return box;
  };
  const plat::CtlRect p = plat::GetControlBounds(push->Control());
  const CRectL title = ink(p);
  ASSERT_FALSE(title.IsEmpty());
  EXPECT_GE(title.left, p.left + 8);
  EXPECT_LE(title.right, p.right - 8);
  EXPECT_GE(title.top, p.top + 2);
  EXPECT_LE(title.bottom, p.bottom - 2);

  const plat::CtlRect b = plat::GetControlBounds(box->Control());
  const CRectL label = ink(b);
  ASSERT_FALSE(label.IsEmpty());
  EXPECT_GE(label.left, b.left + 18);
  EXPECT_LE(label.bottom, b.bottom);
  // The mark: a 14-pixel box at the left, centred, its frame grey.
  const int32_t top = b.top + (b.bottom - b.top - 14) / 2;
  EXPECT_EQ(plat::GetPixelColor(port, static_cast<int16_t>(b.left), static_cast<int16_t>(top)),
            0x8A8A8Au);
  EXPECT_EQ(plat::GetPixelColor(port, static_cast<int16_t>(b.left + 13),
                                static_cast<int16_t>(top + 13)),
            0x8A8A8Au);
}

// A press from the keyboard needs a visible, active and enabled button; a
// radio button is a tab stop only while it is on.
TEST_F(ControlTest, KeyboardPressesNeedAUsableButtonAndOnlyAnOnRadioIsATabStop) {
  Dialog w;
  auto* push = new CPushButton(w, CRectL(20, 20, 100, 40), kView_NoOptions, kBind_Fixed,
                               kAlert_OK.ID(), w.PushButtonFont(), CString("Go"), false, false);
  w.Open();
  struct Case {
    const char* what;
    void (*before)(CPushButton&);
    void (*after)(CPushButton&);
  };
  const Case cases[] = {
      {"hidden", [](CPushButton& b) { b.Hide(); }, [](CPushButton& b) { b.Show(); }},
      {"disabled", [](CPushButton& b) { b.Disable(); }, [](CPushButton& b) { b.Enable(); }},
      {"inactive", [](CPushButton& b) { b.Deactivate(); }, [](CPushButton& b) { b.Activate(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before(*push);
    EXPECT_FALSE(push->SimulatePress());
    c.after(*push);
  }
  EXPECT_TRUE(w.commands.empty());
  EXPECT_TRUE(push->SimulatePress());
  EXPECT_EQ(w.commands, (std::vector<CObjID>{kAlert_OK.ID()}));

  CExpressView on, off;
  on.SetLong("button_value", kOn);
  for (CExpressView* v : {&on, &off}) {
    v->MeasuredWidth() = 100;
    v->MeasuredHeight() = 18;
  }
  auto* chosen = new CRadioButton(w, on);
  auto* other = new CRadioButton(w, off);
  EXPECT_TRUE(chosen->CanTabStop());
  EXPECT_FALSE(other->CanTabStop());
  other->SetValue(kOn); // set by the program: silent
  EXPECT_TRUE(other->CanTabStop());
  EXPECT_EQ(w.commands.size(), 1u);
}

// Layout descriptions reach every control through its registered builder:
// unset sizes are measured, properties read with their defaults.
TEST_F(ControlTest, BuildersMeasureAndBuildFromLayouts) {
  Dialog w;
  w.Open();
  CContext& context = *w.GetContext();
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> longs;
    int32_t width, height; // measured; -1: only positive
  };
  const std::vector<Case> cases = {
      {"CScrollBar", {{"slider_orientation", 1}}, 64, 15},
      {"CScrollBar", {{"slider_orientation", 2}}, 15, 64},
      {"CSizeBox", {}, 15, 15},
      {"CCustomButton", {}, 16, 16},
      {"CCustomScrollbar", {{"scrollbar_style", 2}, {"slider_orientation", 2}}, 15, 64},
      {"CPushButton", {{"pad_height", 4}}, -1, -1},
      {"CCheckButton", {}, -1, -1},
      {"CRadioButton", {}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder(c.name));
    ASSERT_NE(builder, nullptr);
    CExpressView view;
    for (const auto& [key, value] : c.longs)
      view.SetLong(key, value);
    view.SetString("button_label", CString("Label"));
    builder->Measure(context, view);
    if (c.width >= 0) {
      EXPECT_EQ(view.MeasuredWidth(), c.width);
      EXPECT_EQ(view.MeasuredHeight(), c.height);
    } else {
      EXPECT_GT(view.MeasuredWidth(), 0);
      EXPECT_GT(view.MeasuredHeight(), 0);
    }
    EXPECT_NE(builder->Build(w, view), nullptr);
  }

  // Labels are measured as shown: localised, without the accelerator
  // marker.
  for (const char* name : {"CPushButton", "CCheckButton", "CRadioButton"}) {
    SCOPED_TRACE(name);
    auto* builder = static_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder(name));
    CExpressView keyed, plain;
    keyed.SetString("button_label", CString("$$$/Test/Controls/Apply=&Apply"));
    plain.SetString("button_label", CString("Apply"));
    builder->Measure(context, keyed);
    builder->Measure(context, plain);
    EXPECT_EQ(keyed.MeasuredWidth(), plain.MeasuredWidth());
  }

  // Properties with their defaults.
  CExpressView push;
  push.SetLong("ok_button", 1);
  push.SetString("button_label", CString("OK"));
  push.MeasuredWidth() = 80;
  push.MeasuredHeight() = 20;
  auto* ok = dynamic_cast<CPushButton*>(
      static_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CPushButton"))->Build(w, push));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->IsOKButton());
  EXPECT_FALSE(ok->IsCancelButton());
  EXPECT_EQ(ok->Title(), CString("OK"));

  CExpressView box;
  box.SetLong("tri_state", 1);
  box.SetLong("button_value", kNeutral);
  box.MeasuredWidth() = 100;
  box.MeasuredHeight() = 18;
  auto* check = new CCheckButton(w, box);
  EXPECT_EQ(check->GetValue(), kNeutral);
  EXPECT_TRUE(check->HasNeutralValue());
  EXPECT_TRUE(check->NoFocusOnClick());
  EXPECT_FALSE(check->IsTabStopView());

  CExpressView bar;
  bar.SetLong("number_maximum", 200);
  bar.SetLong("slider_value", 50);
  bar.MeasuredWidth() = 15;
  bar.MeasuredHeight() = 100;
  auto* scroll = new CScrollBar(w, bar);
  EXPECT_TRUE(scroll->IsVertical());
  EXPECT_EQ(scroll->GetMaximum().Value(), 200);
  EXPECT_EQ(scroll->GetValue().Value(), 50);
  EXPECT_EQ(scroll->GetButtonInc().Value(), 1);
  EXPECT_EQ(scroll->GetPageInc().Value(), 10);

  EXPECT_EQ(dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CSystemButton"))
                ->Build(w, bar),
            nullptr);
}

} // namespace
} // namespace Tarvo
