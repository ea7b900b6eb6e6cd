// Pop-up and tool-bar windows, and help tips with their tag.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/runtime/CMessage.h"
#include "framework/layout/CExpressView.h"
#include "framework/views/CTip.h"
#include "framework/windows/CPopup.h"
#include "framework/windows/CToolbar.h"
#include "platform/win/PlatWinTesting.h"

namespace Tarvo {
namespace {

using testing::WindowTest;

/// A pane that counts the pop-up-closed commands that reach it.
class Owner : public CPane {
public:
  Owner(CView& parent, const CRectL& frame)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID()) {}
  bool HandleCommand(const CCommandMessage& msg) override {
    if (msg.ID() == kMsg_PopupClosed.ID())
      ++closed;
    return true;
  }
  int closed = 0;
};

class TestPopup : public CPopup {
public:
  TestPopup(CView& owner, bool clicksBehind = true)
      : CPopup(owner, CFlags<unsigned long>(kWin_NoFeatures),
               CWindowState(kWinState_Normal, CRectL(0, 0, 10, 10)), CObjID()),
        fClicksBehind(clicksBehind) {}
  bool AllowClicksBehind() const override { return fClicksBehind; }
  CPointL PopupSize() const override { return {60, 40}; }

private:
  bool fClicksBehind;
};

class PopupTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped())
      return;
    window = std::make_unique<testing::RecordingWindow>(kWin_Document, kWin_CanTarget,
                                                        CRectL(100, 100, 400, 300));
    window->BuildWindow();
    window->Open();
    owner = new Owner(*window, CRectL(10, 10, 60, 60));
    other = new Owner(*window, CRectL(100, 10, 150, 60));
  }
  void TearDown() override {
    CPopup::CloseAllPopups(false);
    window.reset();
    WindowTest::TearDown();
  }
  std::unique_ptr<testing::RecordingWindow> window;
  Owner* owner = nullptr;
  Owner* other = nullptr;
};

TEST_F(PopupTest, OpensAtItsAnchorOnceAndClosesOnOKAndCancelKeys) {
  TestPopup popup(*owner);
  popup.Popup(CPointL(500, 400), 0.5, 1.0, NoRound);
  ASSERT_TRUE(popup.IsOpen());
  EXPECT_EQ(CPopup::TopPopup(), &popup);
  CRectL frame;
  popup.GetGlobalFrame(frame);
  EXPECT_EQ(frame, CRectL(470, 360, 530, 400));
  popup.Popup(CPointL(10, 10), 0, 0, NoRound); // open already: stays
  popup.GetGlobalFrame(frame);
  EXPECT_EQ(frame.TopLeft(), CPointL(470, 360));

  popup.HandleKeyboard(
      CKeyboardMessage(kMsg_KeyChar.ID(), CKeyboardKey(53, 27), CKeyboardMod(), false));
  EXPECT_TRUE(popup.IsClosing());
  EXPECT_TRUE(CPopup::IsPopupOwner(owner));
  EXPECT_FALSE(CPopup::IsPopupOwner(other));
  EXPECT_FALSE(CPopup::IsPopupOwner(nullptr));
}

TEST_F(PopupTest, StackClosesFromTheTopAndEachCloseIsReportedOnce) {
  TestPopup a(*owner), b(*other);
  a.Popup(CPointL(500, 400), 0, 0, NoRound);
  b.Popup(CPointL(600, 400), 0, 0, NoRound);
  EXPECT_TRUE(CPopup::ClosePopupsAbove(&a, false));
  EXPECT_TRUE(a.IsOpen());
  EXPECT_FALSE(b.IsOpen());
  EXPECT_EQ(other->closed, 1);
  EXPECT_FALSE(CPopup::ClosePopupsAbove(&a, false));

  b.Popup(CPointL(600, 400), 0, 0, NoRound);
  EXPECT_TRUE(CPopup::ClosePopupsTo(&a, false));
  EXPECT_FALSE(CPopup::PopupsAreOpen());
  EXPECT_EQ(owner->closed, 1);
  EXPECT_EQ(other->closed, 2);
  EXPECT_FALSE(CPopup::CloseAllPopups(false));
  EXPECT_EQ(owner->closed, 1);
}

TEST_F(PopupTest, ClicksOutsideClosePopupsUnlessOnTheirOwner) {
  TestPopup a(*owner), b(*other);
  a.Popup(CPointL(500, 400), 0, 0, NoRound);
  b.Popup(CPointL(600, 400), 0, 0, NoRound);
  // In A: B goes, A stays.
  EXPECT_TRUE(CPopup::PassWindowClick(&a, CPointL(510, 410)));
  EXPECT_TRUE(a.IsOpen());
  EXPECT_FALSE(b.IsOpen());
  // On A's owner in the document window: A stays; elsewhere there it goes.
  CRectL content;
  window->GetDesktopBounds(content);
  const CPointL onOwner(content.left + 20, content.top + 20);
  const CPointL elsewhere(content.left + 250, content.top + 150);
  ASSERT_EQ(CView::ViewFromPoint(onOwner), owner);
  EXPECT_TRUE(CPopup::PassWindowClick(window.get(), onOwner));
  EXPECT_TRUE(a.IsOpen());
  EXPECT_TRUE(CPopup::PassWindowClick(window.get(), elsewhere));
  EXPECT_FALSE(a.IsOpen());

  // A newest pop-up that keeps clicks from behind swallows the click and
  // only closes itself.
  TestPopup modal(*other, false);
  a.Popup(CPointL(500, 400), 0, 0, NoRound);
  modal.Popup(CPointL(600, 400), 0, 0, NoRound);
  EXPECT_FALSE(CPopup::PassWindowClick(window.get(), elsewhere));
  EXPECT_FALSE(modal.IsOpen());
  EXPECT_TRUE(a.IsOpen());
  // Outside every window all go.
  EXPECT_TRUE(CPopup::PassWindowClick(nullptr, CPointL(900, 700)));
  EXPECT_FALSE(CPopup::PopupsAreOpen());
}

TEST_F(PopupTest, APopupWhoseOwnerGoesClosesAndForgetsIt) {
  auto* popup = new TestPopup(*other);
  popup->Popup(CPointL(500, 400), 0, 0, NoRound);
  delete other;
  other = nullptr;
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_FALSE(CPopup::PopupsAreOpen());
  EXPECT_EQ(popup->OwnerView(), nullptr);
  popup->Popup(CPointL(500, 400), 0, 0, NoRound);
  delete popup; // closes without reporting to anyone
  EXPECT_FALSE(CPopup::PopupsAreOpen());

  // Its owner's window going takes it down too.
  {
    testing::RecordingWindow second(kWin_Document, 0, CRectL(100, 400, 300, 500));
    second.BuildWindow();
    second.Open();
    auto* held = new Owner(second, CRectL(0, 0, 20, 20));
    popup = new TestPopup(*held);
    popup->Popup(CPointL(500, 400), 0, 0, NoRound);
  }
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_EQ(popup->OwnerView(), nullptr);
  delete popup;

  // A pop-up that goes first leaves its owner able to go later.
  auto* shortLived = new TestPopup(*owner);
  shortLived->Popup(CPointL(500, 400), 0, 0, NoRound);
  delete shortLived;
  EXPECT_EQ(owner->closed, 1);
  EXPECT_FALSE(CPopup::PopupsAreOpen());
}

TEST_F(PopupTest, AClickThatClosesTheStackEndsTheOpeningClickCleanly) {
  // The pop-up's view closes every pop-up from its click handler.
  class Closer : public TestPopup {
  public:
    using TestPopup::TestPopup;
    void Click(const CMouseClick&) override { CPopup::CloseAllPopups(true); }
  };
  Closer popup(*owner);
  const CMouseClick click(CPointL(505, 405), CKeyboardMod(), CSystemTime::Now(), CObjID(),
                          kMsg_MouseDown);
  EXPECT_FALSE(popup.PopupWithClick(click, CPointL(500, 400), 0, 0, NoRound)); // a quick click
  EXPECT_FALSE(popup.IsOpen());
  EXPECT_EQ(owner->closed, 1);

  // A quick click on the pop-up itself leaves it open for a second click.
  plat::SetMouseForTesting(plat::Point{405, 505}, false); // released already
  TestPopup quick(*owner);
  const CMouseClick now(CPointL(505, 405), CKeyboardMod(), CSystemTime::Now(), CObjID(),
                        kMsg_MouseDown);
  EXPECT_FALSE(quick.PopupWithClick(now, CPointL(500, 400), 0, 0, NoRound));
  EXPECT_TRUE(quick.IsOpen());

  TestPopup slow(*owner);
  const CMouseClick early(CPointL(505, 405), CKeyboardMod(),
                          CSystemTime::Now() - CSystemTime::DoubleClick() - CSystemTime(0.1),
                          CObjID(), kMsg_MouseDown);
  EXPECT_TRUE(slow.PopupWithClick(early, CPointL(500, 400), 0, 0, NoRound));
  EXPECT_TRUE(slow.IsOpen());
}

TEST_F(PopupTest, ToolbarGivesTheKeyboardBackOnReturn) {
  struct Bar : CToolbar {
    using CToolbar::CToolbar;
    bool RetireTarget(bool force) override {
      retired.push_back(force);
      return CToolbar::RetireTarget(force);
    }
    std::vector<bool> retired;
  };
  CExpressView view;
  Bar bar(nullptr, view);
  bar.BuildWindow();
  bar.Open();
  const CKeyboardMessage enter(kMsg_KeyChar.ID(), CKeyboardKey(36, 13), CKeyboardMod(), false);
  bar.HandleKeyboard(enter); // not the keyboard target
  EXPECT_TRUE(bar.retired.empty());
  bar.SetCanTarget(true);
  bar.SetTarget(true);
  bar.HandleKeyboard(
      CKeyboardMessage(kMsg_KeyChar.ID(), CKeyboardKey(0, 'a'), CKeyboardMod(), false));
  EXPECT_TRUE(bar.retired.empty());
  bar.HandleKeyboard(enter);
  EXPECT_EQ(bar.retired, std::vector<bool>{false});
}

// Tips --------------------------------------------------------------------------

class TipView : public Owner {
public:
  using Owner::Owner;
  void CalcTipText(CTip&, CString& text) override { text = fText; }
  CString fText;
};

class TipTest : public PopupTest {
protected:
  void SetUp() override {
    PopupTest::SetUp();
    if (IsSkipped())
      return;
    view = new TipView(*window, CRectL(200, 100, 260, 140));
    first = new CTip(*view, CString("first"), CRectL(0, 0, 20, 20), 0);
    second = new CTip(*view, CString("second"), CRectL(30, 0, 50, 20), 0);
    view->PrependTip(first);
    view->PrependTip(second);
    plat::SetMouseForTesting(plat::Point{320, 150}, false); // v, h
    // A tag an earlier test of the process hid moments ago would make the
    // next one show at once: start each test with the full delay.
    CTip::SetCurrentTip(first);
    CTip::TipEvent(nullptr, plat::FourCharCode("mous"), 1);
    CTip::ClearCurrentTip();
  }
  void TearDown() override {
    // A click takes a shown tag away without counting as a move to
    // another tip, so the next test starts with the full delay.
    CTip::TipEvent(nullptr, plat::FourCharCode("mous"), 1);
    CTip::ClearCurrentTip();
    PopupTest::TearDown();
  }
  TipView* view = nullptr;
  CTip* first = nullptr;
  CTip* second = nullptr;
};

constexpr uint32_t kKeyb = plat::FourCharCode("keyb");
constexpr uint32_t kMous = plat::FourCharCode("mous");

TEST_F(TipTest, ATipWithoutTextNeverShows) {
  CTip* blank = new CTip(*view, CString(), CRectL(0, 0, 10, 10), 0);
  view->PrependTip(blank);
  CTip::SetCurrentTip(blank);
  EXPECT_FALSE(CTip::IsTagPending());
  CTip::HandleTimer();
  EXPECT_FALSE(CTip::IsTagShown());
  // The view may supply the text.
  CTip::ClearCurrentTip();
  view->fText = CString("from the view");
  CTip::SetCurrentTip(blank);
  EXPECT_TRUE(CTip::IsTagPending());
  CTip::HandleTimer();
  EXPECT_EQ(CTip::TagText().UTF8String(), "from the view");
}

TEST_F(TipTest, TagShowsAfterTheDelayNextToThePointerAndGoesOnKeysNotModifiers) {
  CTip::SetCurrentTip(first);
  EXPECT_TRUE(CTip::IsTagPending());
  EXPECT_FALSE(CTip::IsTagShown());
  CTip::HandleTimer(); // one second later
  ASSERT_TRUE(CTip::IsTagShown());
  ASSERT_NE(CTip::TagWindow(), nullptr);
  EXPECT_TRUE(CTip::TagWindow()->IsVisible());
  EXPECT_EQ(CTip::TagFrame().TopLeft(), CPointL(150, 340));
  EXPECT_EQ(CTip::TagText().UTF8String(), "first");

  CTip::TipEvent(nullptr, kKeyb, 4); // Shift
  CTip::TipEvent(nullptr, kMous, 5); // a move
  EXPECT_TRUE(CTip::IsTagShown());
  CTip::TipEvent(nullptr, kKeyb, 1); // a letter
  EXPECT_FALSE(CTip::IsTagShown());
  EXPECT_EQ(CTip::TagWindow(), nullptr);
  EXPECT_EQ(CTip::CurrentTip(), first); // stays current: no second showing
  EXPECT_FALSE(CTip::IsTagPending());
}

TEST_F(TipTest, MovingOnFromAShownTagShowsTheNextAtOnce) {
  CTip::SetCurrentTip(first);
  CTip::HandleTimer();
  CTip::SetCurrentTip(second);
  EXPECT_TRUE(CTip::IsTagShown());
  EXPECT_EQ(CTip::TagText().UTF8String(), "second");
  // Leaving every tip and coming back within a second also shows at once.
  CTip::ClearCurrentTip();
  EXPECT_FALSE(CTip::IsTagShown());
  CTip::SetCurrentTip(first);
  EXPECT_TRUE(CTip::IsTagShown());

  // A tag the hide delay took away does not count as just hidden.
  CTip::HandleTimer(); // five seconds later
  EXPECT_FALSE(CTip::IsTagShown());
  CTip::SetCurrentTip(second);
  EXPECT_FALSE(CTip::IsTagShown());
  EXPECT_TRUE(CTip::IsTagPending());
  // A click drops a pending tag and the tip with it.
  CTip::TipEvent(nullptr, kMous, 1);
  EXPECT_FALSE(CTip::IsTagPending());
  EXPECT_EQ(CTip::CurrentTip(), nullptr);
}

TEST_F(TipTest, ATagGoesWithItsView) {
  CTip::SetCurrentTip(first);
  CTip::HandleTimer();
  ASSERT_NE(CTip::TagWindow(), nullptr);
  delete view;
  view = nullptr;
  EXPECT_EQ(CTip::TagWindow(), nullptr);
  EXPECT_FALSE(CTip::IsTagShown());
  EXPECT_EQ(CTip::CurrentTip(), nullptr);
}

} // namespace
} // namespace Tarvo
