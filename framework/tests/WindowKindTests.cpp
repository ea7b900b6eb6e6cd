//===- framework/tests/WindowKindTests.cpp - Document windows, dialogs, alerts -===//
#include "framework/tests/WindowTestSupport.h"

#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CApplication.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CViewBuilder.h"
#include "framework/windows/CDocumentWindow.h"
#include "framework/windows/CWindowBuilder.h"
#include "platform/appevents/PlatAppEvents.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatAlert.h"

#include <csignal>

namespace Tarvo {
namespace {

using testing::WindowTest;

// A menu item that keeps the last enabled state it was given and ignores the rest. It starts
// disabled, so true shows that a handler enabled it.
class EnableItem : public CMenuItem {
public:
  bool enabled = false;
  void SetEnabled(bool on, CMenu*, unsigned long) override { enabled = on; }
  void SetChecked(bool, CMenu*, unsigned long) override {}
  void SetText(const CString&, CMenu*, unsigned long) override {}
  void SetRadio(CItemID, CMenu*, unsigned long) override {}
};

TEST_F(WindowTest, EachKindIsBuiltByItsName) {
  const struct {
    const char* name;
    long kind;
  } cases[] = {{"CWindow", kWin_Document}, {"CDocumentWindow", kWin_Document},
               {"CAlert", kWin_Alert},     {"CDialog", kWin_Dialog},
               {"CFloater", kWin_Palette}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cast gives null both for a name without a builder and for a builder of another family,
    // so the check below covers both cases.
    auto* builder = dynamic_cast<CWindowBuilderBase*>(CViewBuilderBase::GetBuilder(c.name));
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->Family(), CViewBuilderBase::kWindowBuilder);
    CExpressView view;
    view.SetLong("window_style", kWin_Document); // the classes force their own
    view.SetLong("window_can_close", 1);
    // The builder takes the content size from the measured size; 240 by 120 comes back from
    // GetBoundsSize at the end.
    view.MeasuredWidth() = 240;
    view.MeasuredHeight() = 120;
    // Build returns an object that the caller owns. BuildWindow then makes its platform window,
    // and Finish runs last, on the built window and the same view.
    std::unique_ptr<CWindow> w(builder->Build(nullptr, view));
    EXPECT_EQ(w->Kind(), c.kind);
    EXPECT_TRUE(static_cast<unsigned long>(w->Features()) & kWin_CanClose);
    w->BuildWindow();
    builder->Finish(*w, view);
    EXPECT_EQ(w->GetBoundsSize(), CPointL(240, 120));
  }
  EXPECT_EQ(CDialog::GetBuilder(), CViewBuilderBase::GetBuilder("CDialog"));
}

TEST_F(WindowTest, CloseClosesTheDocumentOrTheWindow) {
  class Doc : public CDocument {
  public:
    Doc() : CDocument(nullptr, CObjID(), false) {}
  } doc;
  doc.Open();
  CDocumentWindow inDoc(&doc, CFlags<unsigned long>(kWin_CanClose), CWindowState(), CObjID());
  inDoc.Open();
  EnableItem item;
  // With an item in the message, HandleMenu enables that item and returns true if it knows the
  // command; it carries nothing out.
  EXPECT_TRUE(inDoc.HandleMenu(CMenuMessage(kCmnd_Close.ID(), &item, false)));
  EXPECT_TRUE(item.enabled);
  // With a document behind it, the window passes Close on: the document is closing and the window
  // itself is not.
  EXPECT_TRUE(inDoc.HandleCommand(CCommandMessage(kCmnd_Close.ID())));
  EXPECT_TRUE(doc.IsClosing());
  EXPECT_FALSE(inDoc.IsClosing());

  // Without a document the close command falls to the window itself.
  CDocumentWindow alone(nullptr, CFlags<unsigned long>(kWin_CanClose), CWindowState(), CObjID());
  alone.Open();
  EXPECT_TRUE(alone.HandleCommand(CCommandMessage(kID_CloseBox.ID())));
  EXPECT_TRUE(alone.IsClosing());

  CDialog dialog(nullptr, CFlags<unsigned long>(kWin_CanMove), CWindowState(), CObjID());
  EnableItem apple;
  EXPECT_TRUE(dialog.HandleMenu(CMenuMessage(CItemID(kMenu_Apple.ID().Value()), &apple, false)));
  EXPECT_TRUE(apple.enabled);
  // Only the result counts here, because the item is still enabled from the Apple menu message
  // above.
  EXPECT_FALSE(dialog.HandleMenu(CMenuMessage(kCmnd_Close.ID(), &apple, false)));
}

// The standard alert ----------------------------------------------------------------------

/// What the alert's hook saw, and which button it presses (by position), or
/// a key (Return, Escape) when press is 0.
struct AlertScript {
  // Counted from 1, as the platform counts alert buttons; the buttons array below is indexed from
  // 0.
  int16_t press = 0;
  uint32_t key = 0;
  bool modal = false;
  bool signal = false; // raises SIGTERM in place of an answer
  plat::Rect buttons[3];
  uint32_t iconPixel = 0;
  std::string title;
};
// Shared between the tests and the hook: a test sets press, key or signal before Run, and the hook
// fills in the other fields while the alert shows.
AlertScript gScript;

// Runs while the alert is up. It records first and then queues one answer, since the alert waits
// until something ends it.
void OnAlert(WindowRef alert, void*) {
  gScript.modal = CDesktop::Get(false) != nullptr && CDesktop::Get(false)->InModalState();
  for (int16_t i = 0; i < 3; ++i)
    gScript.buttons[i] = plat::GetAlertButtonBounds(alert, static_cast<int16_t>(i + 1));
  // Left of the icon's middle, near its foot: clear of the marks on it.
  const plat::Rect icon = plat::GetAlertIconBounds();
  gScript.iconPixel =
      plat::GetWindowBackingPixel(alert, (icon.left + icon.right) / 2 - 10, icon.bottom - 8);
  gScript.title = plat::CopyWindowTitle(alert);
  if (gScript.signal) {
    ::raise(SIGTERM);
  } else if (gScript.press != 0) {
    // The button bounds are relative to the content, while SimulateMouse takes a global point.
    // With the content's top at 200 and a button from 100 to 120, the click falls at 200 + 110 =
    // 310.
    plat::Rect content;
    plat::GetWindowBounds(alert, plat::kWindowContentRgn, &content);
    const plat::Rect& b = gScript.buttons[gScript.press - 1];
    const plat::Point at{static_cast<int16_t>(content.top + (b.top + b.bottom) / 2),
                         static_cast<int16_t>(content.left + (b.left + b.right) / 2)};
    plat::SimulateMouse(alert, plat::kSimMouseDown, at, 1, 0);
    plat::SimulateMouse(alert, plat::kSimMouseUp, at, 1, 0);
  } else {
    // Key code 36 goes with a carriage return; any other code is sent with the escape character.
    plat::SimulateKey(alert, gScript.key, gScript.key == 36 ? u"\r" : u"\x1b", 0, true);
  }
}

class AlertTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A skip in the base set-up only returns from that function, so it has to be asked for here
    // before the hook is installed.
    if (IsSkipped())
      return;
    // Clears the script, so that no answer or result carries over from the test before.
    gScript = AlertScript();
    plat::SetAlertShownHook(OnAlert, nullptr);
  }
  void TearDown() override {
    plat::SetAlertShownHook(nullptr, nullptr);
    WindowTest::TearDown();
  }
  // Takes plain integers so that the tables can list styles and icons by number. The message text
  // is fixed, and the presenter test compares against it.
  static CObjID Run(int style, int icon, CObjID defaultButton,
                    const CString& title = CString()) {
    return CSystemAlert::Run(static_cast<EAlertStyle>(style), static_cast<EAlertIcon>(icon),
                             static_cast<EAlertMode>(0), CString("Replace the file?"),
                             CString("It exists already."), title, defaultButton, nullptr);
  }
};

TEST_F(AlertTest, AnswersFollowTheButtonsPositions) {
  const struct {
    int style;
    int16_t press;
    const CNamedID* answer;
  } cases[] = {
      {2, 2, &kAlert_Cancel}, // No is in the cancel position
      {3, 3, &kAlert_Other},  // No is the other button
      {3, 1, &kAlert_Yes},    {5, 1, &kAlert_Retry}, {5, 2, &kAlert_Abort},
      {5, 3, &kAlert_Ignore}, {0, 1, &kAlert_OK},
  };
  for (const auto& c : cases) {
    // Puts style and button in one number for the failure message: style 3, button 1 shows as 31.
    SCOPED_TRACE(c.style * 10 + c.press);
    gScript.press = c.press;
    EXPECT_EQ(Run(c.style, 0, kAlert_OK.ID()), c.answer->ID());
    // The hook recorded the modal state while the alert was up; the line below checks that it is
    // gone once Run returns.
    EXPECT_TRUE(gScript.modal);
    EXPECT_FALSE(desktop->InModalState());
  }
  // Style 0 has the default button alone; style 3 all three, the other one
  // at the left.
  gScript.press = 1;
  Run(0, 0, kAlert_OK.ID());
  EXPECT_GT(gScript.buttons[0].right, gScript.buttons[0].left);
  // A button the style lacks reports bounds whose right edge is 0. The hook overwrites all three
  // bounds for each alert, so nothing is left from the runs above.
  EXPECT_EQ(gScript.buttons[1].right, 0);
  EXPECT_EQ(gScript.buttons[2].right, 0);
  Run(3, 0, kAlert_OK.ID());
  // From left to right the order is other, cancel, default, with no overlap: the reverse of their
  // numbering.
  EXPECT_LT(gScript.buttons[2].right, gScript.buttons[1].left);
  EXPECT_LT(gScript.buttons[1].right, gScript.buttons[0].left);
}

TEST_F(AlertTest, ReturnAndEscapePressTheDefaultAndCancelButtons) {
  // press is still 0 from SetUp, so the hook sends this key instead of a click.
  gScript.key = 36;
  EXPECT_EQ(Run(1, 0, kAlert_OK.ID()), kAlert_OK.ID());
  gScript.key = 53;
  EXPECT_EQ(Run(1, 0, kAlert_OK.ID()), kAlert_Cancel.ID());
  // The cancel position as the default: Return gives cancel.
  gScript.key = 36;
  EXPECT_EQ(Run(1, 0, kAlert_Cancel.ID()), kAlert_Cancel.ID());
}

// The session ends while an alert shows: the alert ends unanswered, as
// cancelled, and the quit waits in the queue for the program.
TEST_F(AlertTest, AQuitSignalEndsTheAlertUnanswered) {
  // Must come before the signal is raised, because the default action of SIGTERM ends the process.
  ASSERT_TRUE(plat::appevents::InstallQuitSignalHandlers());
  gScript.signal = true;
  // Style 0 has no cancel button, so this answer cannot have come from a press.
  EXPECT_EQ(Run(0, 0, kAlert_OK.ID()), kAlert_Cancel.ID());
  EXPECT_FALSE(desktop->InModalState());
  const plat::EventTypeSpec quit{plat::kEventClassAppleEvent, plat::kEventAppleEvent};
  plat::EventPtr event;
  // The timeout is 0, so the quit event must already be waiting. It is taken off the queue here,
  // which keeps it from later tests.
  EXPECT_EQ(plat::ReceiveNextEvent(1, &quit, 0, true, event), plat::noErr);
  plat::appevents::FlushWaitingAppleEvents();
  plat::appevents::RemoveQuitSignalHandlers();
}

TEST_F(AlertTest, IconsAndTitle) {
  gScript.key = 36;
  // Icons 2 and 3 have the same colour at the sampled point, so this check does not tell them
  // apart.
  const struct {
    int icon;
    uint32_t pixel;
  } cases[] = {{2, 0xFFF5C518u}, {3, 0xFFF5C518u}, {4, 0xFFC8281Eu}, {1, 0xFF2F6FCFu},
               {0, 0xFFECECECu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon);
    // The title is a key and its default text; what the window shows is the part after the equals
    // sign.
    Run(0, c.icon, kAlert_OK.ID(), CString("$$$/Test/AlertTitle=Copying"));
    EXPECT_EQ(gScript.iconPixel, c.pixel);
    EXPECT_EQ(gScript.title, "Copying");
  }
}

TEST_F(AlertTest, AnInstalledPresenterTakesTheAlert) {
  CRecordingPresenter presenter;
  // Declared after the presenter and so destroyed before it: the presenter outlives the scope that
  // refers to it.
  CScopedPresenter scope(presenter);
  EXPECT_EQ(Run(2, 0, kAlert_Cancel.ID()), kAlert_Cancel.ID());
  // One alert leaves two entries, the message first and the beep second.
  ASSERT_EQ(presenter.Entries().size(), 2u);
  EXPECT_EQ(presenter.Entries()[0].message.UTF8String(), "Replace the file?");
  EXPECT_TRUE(presenter.Entries()[1].beep);
  EXPECT_FALSE(desktop->InModalState());
}

} // namespace
} // namespace Tarvo
