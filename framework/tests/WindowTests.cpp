//===- framework/tests/WindowTests.cpp - Windows: kinds, showing, drawing --===//
#include "framework/tests/WindowTestSupport.h"

#include "framework/controls/CScrollPane.h"
#include "framework/controls/CSystemButton.h"

namespace Tarvo {
namespace {

using testing::RecordingWindow;
using testing::Swatch;
using testing::WindowTest;

// One row of the table: what is asked for, and what the built window must then show. A state bit
// named in neither mask goes unchecked.
struct KindCase {
  long kind;
  unsigned long features;
  uint32_t windowClass;
  uint32_t stateSet;   // bits that must be set
  uint32_t stateClear; // bits that must be clear
};

TEST_F(WindowTest, KindsChooseTheClassAndForceTheirFeatures) {
  // The bits that a kind may refuse although the feature was asked for. Moving is left out because
  // an alert keeps it, so the tool bar's row adds that bit itself.
  constexpr uint32_t kFeatureBits = CWindow::kStateCloseBox | CWindow::kStateCanSize |
                                    CWindow::kStateSizeBox | CWindow::kStateZoomBox |
                                    CWindow::kStateCollapseBox;
  // The rows without features show what a kind brings by itself: a document can move and collapse,
  // a palette floats and can move. A feature can also choose the class: kWin_CanMove takes a
  // dialog from the modal class to the movable one, which keeps its sizing but still loses the
  // close box.
  const KindCase cases[] = {
      // An alert with every feature keeps none of them, is modal and
      // disables its owner; it may still move.
      {kWin_Alert, kWin_AllFeatures, plat::kMovableAlertWindowClass,
       CWindow::kStateModal | CWindow::kStateDisablesOwner | CWindow::kStateCanMove, kFeatureBits},
      {kWin_Alert, kWin_NoFeatures, plat::kAlertWindowClass,
       CWindow::kStateModal | CWindow::kStateDisablesOwner, kFeatureBits},
      // A fixed dialog loses sizing; a movable one keeps it.
      {kWin_Dialog, kWin_CanSize | kWin_HasSizeBox, plat::kModalWindowClass, CWindow::kStateModal,
       CWindow::kStateCanSize | CWindow::kStateSizeBox},
      {kWin_Dialog, kWin_CanMove | kWin_CanSize | kWin_HasSizeBox | kWin_CanClose,
       plat::kMovableModalWindowClass, CWindow::kStateCanSize | CWindow::kStateSizeBox,
       CWindow::kStateCloseBox},
      // A tool bar keeps nothing and floats.
      {kWin_Toolbar, kWin_AllFeatures | kWin_DisableOwner, plat::kToolbarWindowClass,
       CWindow::kStateFloating, kFeatureBits | CWindow::kStateCanMove | CWindow::kStateDisablesOwner},
      {kWin_Document, kWin_NoFeatures, plat::kDocumentWindowClass,
       CWindow::kStateCanMove | CWindow::kStateCollapseBox, CWindow::kStateModal},
      {kWin_Palette, kWin_NoFeatures, plat::kFloatingWindowClass,
       CWindow::kStateFloating | CWindow::kStateCanMove, 0},
      {kWin_Popup, kWin_AllFeatures, plat::kHelpWindowClass, CWindow::kStatePopup, kFeatureBits},
      {kWin_MDIFrame, kWin_NoFeatures, plat::kPlainWindowClass, 0, CWindow::kStateModal},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    RecordingWindow w(c.kind, c.features, CRectL(10, 40, 210, 140));
    w.BuildWindow();
    ASSERT_NE(w.GetOSWindow(), nullptr);
    EXPECT_EQ(plat::GetWindowClass(w.GetOSWindow()), c.windowClass);
    // The comparison is with the whole mask. A test for non-zero would pass with one of several
    // bits set, and would fail the row whose mask is 0.
    EXPECT_EQ(w.State() & c.stateSet, c.stateSet);
    EXPECT_EQ(w.State() & c.stateClear, 0u);
    // The size box pane exists exactly with the size-box state.
    const bool box = w.FindChildPane(kID_SizeBox.ID(), false) != nullptr;
    EXPECT_EQ(box, (w.State() & CWindow::kStateSizeBox) != 0);
  }
}

TEST_F(WindowTest, NewFeaturesBringTheSizeBoxAndZoomBox) {
  RecordingWindow w(kWin_Document, 0, CRectL(10, 40, 210, 240));
  w.BuildWindow();
  // The window is already built, so the change has to reach three places: the child panes, the
  // state bits and the attributes of the platform window.
  w.SetFeatures(CFlags<unsigned long>(kWin_CanSize | kWin_HasSizeBox | kWin_CanZoom));
  ASSERT_NE(w.FindChildPane(kID_SizeBox.ID(), false), nullptr);
  // The box is 15 x 15 in the bottom-right corner of the 200 x 200 content: 200 - 15 = 185.
  EXPECT_EQ(w.FindChildPane(kID_SizeBox.ID(), false)->EnclosureView(),
            CRectL(185, 185, 200, 200));
  EXPECT_TRUE(w.State() & CWindow::kStateZoomBox);
  EXPECT_TRUE(plat::GetWindowAttributes(w.GetOSWindow()) & plat::kWindowFullZoomAttribute);
  // The new set replaces the old one instead of adding to it. What is no longer named goes, the
  // box and the zoom, while sizing, named again, stays.
  w.SetFeatures(CFlags<unsigned long>(kWin_CanSize));
  EXPECT_EQ(w.FindChildPane(kID_SizeBox.ID(), false), nullptr);
  EXPECT_FALSE(w.State() & CWindow::kStateZoomBox);
  EXPECT_TRUE(w.State() & CWindow::kStateCanSize);
  EXPECT_FALSE(plat::GetWindowAttributes(w.GetOSWindow()) & plat::kWindowFullZoomAttribute);
}

TEST_F(WindowTest, TargetingFeaturesImplyEachOther) {
  RecordingWindow w(kWin_Document, kWin_CanTabStop, CRectL(0, 30, 100, 100));
  // Asked before the window is built: construction alone has to complete the set, from
  // kWin_CanTabStop to the whole of kWin_AllTargeting.
  EXPECT_EQ(static_cast<unsigned long>(w.Features()) & kWin_AllTargeting, kWin_AllTargeting);
  RecordingWindow bar(kWin_Toolbar, kWin_AllFeatures, CRectL(0, 30, 100, 100));
  bar.BuildWindow();
  // All features were asked for, but the kind has the last word: a tool bar does not take the
  // target when activated, though it still wants selecting clicks.
  EXPECT_FALSE(bar.TargetOnActivate());
  EXPECT_TRUE(bar.WantsSelectClicks());
}

TEST_F(WindowTest, AModalWindowHoldsTheModalStateOnceFromShowToHide) {
  RecordingWindow dialog(kWin_Dialog, kWin_CanMove, CRectL(100, 100, 300, 200));
  dialog.BuildWindow();
  dialog.Show();
  // A second Show must not count again; if it did, the single Hide below would leave the count at
  // 1 and the desktop modal.
  dialog.Show();
  EXPECT_EQ(desktop->ModalCount(), 1);
  EXPECT_TRUE(dialog.State() & CWindow::kStateRaisedModal);
  dialog.Hide();
  EXPECT_EQ(desktop->ModalCount(), 0);
  // A Hide of a window that is already hidden must not take the count below 0.
  dialog.Hide();
  EXPECT_EQ(desktop->ModalCount(), 0);
  // Disposal while shown gives the count back too.
  dialog.Show();
  dialog.DisposeWindow();
  EXPECT_EQ(desktop->ModalCount(), 0);
}

TEST_F(WindowTest, HidingTheFrontWindowActivatesTheNextPlainOneUnlessModal) {
  RecordingWindow back(kWin_Document, 0, CRectL(10, 40, 210, 240));
  RecordingWindow front(kWin_Document, 0, CRectL(50, 80, 250, 280));
  back.Open();
  front.Open();
  EXPECT_TRUE(front.IsActive());
  EXPECT_FALSE(back.IsActive());
  // The two searches differ in their first argument alone: with true the front window is found,
  // with false the one behind it.
  EXPECT_EQ(CWindow::FindMacWindow(true, true, false, false, false, false, true),
            front.GetOSWindow());
  EXPECT_EQ(CWindow::FindMacWindow(false, true, false, false, false, false, true),
            back.GetOSWindow());

  front.Hide();
  EXPECT_FALSE(front.IsActive());
  EXPECT_TRUE(back.IsActive());
  // The platform's highlight has to follow the framework's own active state, so both are checked.
  EXPECT_TRUE(plat::IsWindowHilited(back.GetOSWindow()));

  // In the modal state the next window stays as it is.
  front.Select();
  // back was activated by the hide above. It has to be inactive before the next one, or the check
  // could not tell whether that hide had activated it.
  back.Deactivate();
  // Entered by hand, without a modal window, so it must also be left by hand at the end of the
  // test.
  desktop->EnterModalState();
  front.Hide();
  EXPECT_FALSE(back.IsActive());
  desktop->LeaveModalState();
}

TEST_F(WindowTest, LookUpsKnowOnlyFrameworkWindows) {
  RecordingWindow w(kWin_Document, 0, CRectL(10, 40, 210, 240));
  w.Open();
  EXPECT_EQ(CWindow::OSWinToWindow(w.GetOSWindow()), &w);
  // Opening centred it on the main monitor's work area.
  CRectL b;
  w.GetDesktopBounds(b);
  // The work area is 1024 x 746 and starts at 22. A 200 x 200 window is centred at (1024 - 200) /
  // 2 = 412 across and 22 + (746 - 200) / 2 = 295 down; the frame margins are zero here and shift
  // nothing.
  EXPECT_EQ(b, CRectL(412, 295, 612, 495));
  EXPECT_EQ(CWindow::WindowFromPoint(CPointL(b.left, b.top)), &w);
  EXPECT_EQ(CWindow::WindowFromPoint(CPointL(b.left - 50, b.top)), nullptr);

  // A window that another part of the program made is not ours.
  WindowRef foreign = nullptr;
  ASSERT_EQ(plat::CreateNewWindow(plat::kDocumentWindowClass, 0, plat::Rect{40, 10, 240, 210},
                                  &foreign),
            0);
  // The window carries a reference value of its own, one that does not lead to a CWindow. The
  // look-ups must turn it down and not treat it as a framework object.
  plat::SetWRefCon(foreign, plat::FourCharCode("Othr"));
  EXPECT_EQ(CWindow::OSWinToWindow(foreign), nullptr);
  EXPECT_FALSE(CWindow::OSWinIsWindow(foreign));
  plat::DisposeWindow(foreign);
}

TEST_F(WindowTest, DisposingTwiceIsHarmlessAndTheWindowCanBeBuiltAgain) {
  RecordingWindow w(kWin_Document, kWin_CanSize | kWin_HasSizeBox, CRectL(10, 40, 210, 240));
  w.Open();
  // The pane becomes the window's child and goes with it on disposal, so the pointer is not kept.
  new Swatch(w, CRectL(0, 0, 10, 10), 0xFF0000);
  // Kept because GetOSWindow gives null after disposal, and the test still has to ask the platform
  // whether the old window is gone.
  WindowRef first = w.GetOSWindow();
  w.DisposeWindow();
  w.DisposeWindow();
  EXPECT_EQ(w.GetOSWindow(), nullptr);
  EXPECT_EQ(w.State(), 0u);
  EXPECT_EQ(w.ChildCount(), 0);
  EXPECT_FALSE(plat::IsValidWindowPtr(first));
  // The kind and the features outlive the disposal, so building brings back the size box. The
  // swatch was added from outside and does not return.
  w.BuildWindow();
  EXPECT_NE(w.GetOSWindow(), nullptr);
  EXPECT_EQ(w.ChildCount(), 1); // the size box again
}

TEST_F(WindowTest, TheViewTreePaintsIntoTheBackingImage) {
  RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 300, 250));
  w.BuildWindow();
  // Added between building and opening, so that the first painting already includes it.
  auto* red = new Swatch(w, CRectL(10, 20, 30, 40), 0xFF0000);
  w.Open();
  ASSERT_TRUE(w.IsActive());
  WindowRef os = w.GetOSWindow();
  // The right and bottom edges are exclusive: the swatch covers columns 10 to 29 and rows 20 to
  // 39, so columns 9 and 30 show the background. The backing pixels carry an opaque alpha byte,
  // which makes 0xFF0000 read as 0xFFFF0000.
  EXPECT_EQ(plat::GetWindowBackingPixel(os, 10, 20), 0xFFFF0000u);
  EXPECT_EQ(plat::GetWindowBackingPixel(os, 29, 39), 0xFFFF0000u);
  EXPECT_EQ(plat::GetWindowBackingPixel(os, 30, 39), 0xFFFFFFFFu); // the active eraser
  EXPECT_EQ(plat::GetWindowBackingPixel(os, 9, 20), 0xFFFFFFFFu);
  EXPECT_GE(red->draws, 1);
}

namespace {

/// A scroll pane of 8-pixel bands, each band's colour made from its index
/// in the content.
class BandPane : public CScrollPane {
public:
  BandPane(CView& parent, const CRectL& frame, uint32_t options, int32_t height)
      : CScrollPane(parent, frame, options, kBind_YScrollable, frame.Width(), height, CObjID(9)) {}
  // Neighbouring bands differ in all three channels, so content that is one band off shows up. Row
  // 40 is in band 5: red 5 * 37 = 185, green 5 * 11 = 55, blue 5, so 0xB93705. The colours repeat
  // after 256 bands, that is 2048 pixels.
  static uint32_t Colour(int32_t contentY) {
    const auto band = static_cast<uint32_t>(contentY / 8);
    return ((band * 37) & 0xFF) << 16 | ((band * 11) & 0xFF) << 8 | (band & 0xFF);
  }
  void Draw(const CRegion& region) override {
    const CRectL area = region.GetBounds(), b = Bounds();
    // Draws just the bands that touch the region, starting with the one that holds its top row.
    // With the bounds at 0 and a region from 37 to 50, these are bands 4, 5 and 6, covering 32 to
    // 56.
    for (int32_t band = (area.top - b.top) / 8; b.top + band * 8 < area.bottom; ++band)
      GetPort()->FillRect(CRectL(b.left, b.top + band * 8, b.right, b.top + band * 8 + 8),
                          CBrush(CColor(Colour(band * 8))));
  }
};

} // namespace

TEST_F(WindowTest, WhatAScrollMovesAndPaintsReachesTheScreen) {
  const struct {
    const char* what;
    uint32_t options;
    int steps;
    int32_t by;
  } cases[] = {
      {"one step", kView_NoOptions, 1, 40},
      {"many steps", kView_NoOptions, 200, 40},
      {"steps back up", kView_NoOptions, 30, -24},
      {"a jump of more than a page", kView_NoOptions, 1, 5000},
      {"one step, 32-bit coordinates", kView_BigCoordinates, 1, 40},
      {"many steps, 32-bit coordinates", kView_BigCoordinates, 200, 40},
      {"a jump, 32-bit coordinates", kView_BigCoordinates, 1, 5000},
  };
  for (const auto& c : cases) {
    RecordingWindow w(kWin_Document, 0, CRectL(100, 100, 400, 400));
    w.BuildWindow();
    // Content 20000 high in a view of 300 scrolls as far as 19700. The longest run ends at 200 *
    // 40 = 8000, so no case is held at the end.
    auto* pane = new BandPane(w, CRectL(0, 0, 200, 300), c.options, 20000);
    w.Open();
    WindowRef os = w.GetOSWindow();
    // Scrolling up needs room above: from 1000, 30 steps of -24 end at 280.
    if (c.by < 0)
      pane->ScrollTo(CPointL(0, 1000), true, false);
    for (int i = 0; i < c.steps; ++i)
      pane->ScrollTo(pane->GetScrollPosition() + CPointL(0, c.by), true, false);
    // The rows read below cover both the part a scroll moves and the strip it uncovers. After one
    // step of 40 down, rows 260 to 299 are newly painted and the rows above them were moved; after
    // a step of 24 up, rows 0 to 23 are the new ones.
    const int32_t top = pane->GetScrollPosition().y;
    ASSERT_EQ(top, (c.by < 0 ? 1000 : 0) + c.steps * c.by) << c.what;
    // No pass of the main loop: the scroll itself shows what it did.
    for (int32_t y : {0, 3, 8, 37, 150, 263, 296, 299})
      EXPECT_EQ(plat::GetWindowBackingPixel(os, 100, y), 0xFF000000u | BandPane::Colour(top + y))
          << c.what << ", row " << y;
  }
}

TEST_F(WindowTest, TitlesResolveTheirKeysAndNeedAWindow) {
  RecordingWindow w(kWin_Document, 0, CRectL(10, 40, 210, 240));
  CString title;
  // Without a platform window there is nowhere to put a title: the call is dropped, not saved for
  // a later build.
  w.SetTitle(CString("ignored"));
  w.GetTitle(title);
  EXPECT_TRUE(title.IsEmpty());
  w.BuildWindow();
  // The key has no translation, so the text after the equals sign becomes the title.
  w.SetTitle(CString("$$$/Test/NoSuchKey=Holiday Pictures"));
  w.GetTitle(title);
  EXPECT_EQ(title.UTF8String(), "Holiday Pictures");
}

TEST_F(WindowTest, DefaultButtonFollowsTheFocusAndTheKeysPressIt) {
  RecordingWindow w(kWin_Dialog, kWin_CanMove, CRectL(100, 100, 400, 300));
  w.BuildWindow();
  auto* ok = new CPushButton(w, CRectL(200, 150, 280, 170), kView_NoOptions, kBind_Fixed,
                             kAlert_OK.ID(), true, false);
  auto* cancel = new CPushButton(w, CRectL(100, 150, 180, 170), kView_NoOptions, kBind_Fixed,
                                 kAlert_Cancel.ID(), false, true);
  w.Open();
  // No call registers the buttons: constructing them with w as the parent enters them in its list.
  EXPECT_EQ(w.PushButtons().size(), 2u);
  EXPECT_EQ(w.GetDefaultButton(), ok);
  EXPECT_TRUE(ok->IsDefaultState());
  EXPECT_FALSE(cancel->IsDefaultState());

  CKeyboardMessage enter(kMsg_KeyChar.ID(), CKeyboardKey(36, '\r'), CKeyboardMod(), false);
  CKeyboardMessage escape(kMsg_KeyChar.ID(), CKeyboardKey(53, 27), CKeyboardMod(), false);
  // Makes sure that the two messages count as OK and Cancel, so that a failure further down points
  // to the buttons and not to the keys.
  ASSERT_TRUE(enter.IsOK());
  ASSERT_TRUE(escape.IsCancel());
  EXPECT_TRUE(w.HandleKeyboard(enter));
  EXPECT_TRUE(w.HandleKeyboard(escape));
  // RecordingWindow notes a command before passing it on, so the order of the entries shows which
  // button each key pressed.
  ASSERT_EQ(w.commands.size(), 2u);
  EXPECT_EQ(w.commands[0], kAlert_OK.ID().GetNameString().UTF8String());
  EXPECT_EQ(w.commands[1], kAlert_Cancel.ID().GetNameString().UTF8String());

  // A hidden button is not pressed; the key goes on.
  ok->Hide();
  EXPECT_FALSE(w.HandleKeyboard(enter));

  // Swapping exchanges the two buttons' places.
  w.SwapOKCancelButtons();
  EXPECT_EQ(ok->EnclosureView(), CRectL(100, 150, 180, 170));
  EXPECT_EQ(cancel->EnclosureView(), CRectL(200, 150, 280, 170));
  // The destructor has to take the button out of the window's list, which would otherwise keep a
  // dangling pointer. The hidden button still counts.
  delete cancel;
  EXPECT_EQ(w.PushButtons().size(), 1u);
}

} // namespace
} // namespace Tarvo
