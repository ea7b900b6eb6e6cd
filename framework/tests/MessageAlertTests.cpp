// The framework's standard alert: layout, modal run and answers.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "WindowTestSupport.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CMessageAlert.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"

namespace Tarvo {
namespace {

using testing::WindowTest;

/// An alert whose modal run calls a test's steps, then ends with a button.
class MessageAlertProbe : public CMessageAlert {
public:
  // Each probe has an empty explanation, the title "Alert" and kAlert_OK as its default button; a
  // test varies the style, the icon, the check box and the message.
  MessageAlertProbe(EAlertStyle style, EAlertIcon icon, bool check, bool right = false,
        const char* message = "Save changes?")
      : CMessageAlert(nullptr, style, icon, CString(message), CString(), CString("Alert"),
                      kAlert_OK, check, false, false, right) {}
  // RunAlert reaches this once the window is up. The steps run first and the answer follows, so
  // values a step sends in arrive before the button that ends the run. An exception from a step
  // leaves here at once, and the answer is then not sent.
  bool RunStart() override {
    if (during)
      during(*this);
    // A default CObjID means that no button is pressed, which suits tests that just read the
    // layout.
    if (answer != CObjID())
      HandleCommand(CCommandMessage(answer));
    return true;
  }
  // Layout checks belong in here, because the frames are read while the alert is open.
  std::function<void(MessageAlertProbe&)> during;
  // Kept from one run to the next, so a test that runs the same alert twice sets it again in
  // between.
  CObjID answer;
};

// The rectangle is in the enclosing view's coordinates, so the frames of sibling controls can be
// compared with each other and with the alert's Bounds.
CRectL Frame(const CView* v) { return v->EnclosureView(); }

// Button(n) counts in the order of the style's name, which need not be the order in which the
// buttons stand in the window.
TEST_F(WindowTest, AlertButtonsStandInTheirStylesOrder) {
  {
    MessageAlertProbe alert(kAlertStyle_SaveCancelDontSave, kAlertIcon_Caution, true);
    alert.during = [](MessageAlertProbe& a) {
      const CRectL save = Frame(a.Button(0)), cancel = Frame(a.Button(1)),
                   dontSave = Frame(a.Button(2));
      // The row is built from the right: a margin of 20, then gaps of 16. In an alert 420 wide
      // with a Save button 70 wide, Save spans 330 to 400 and Cancel ends at 314.
      EXPECT_EQ(save.right, a.Bounds().right - 20);
      EXPECT_EQ(cancel.right, save.left - 16);
      EXPECT_EQ(dontSave.right, cancel.left - 16);
      EXPECT_EQ(save.bottom, a.Bounds().bottom - 20);
      // A failed ASSERT returns from this lambda alone; RunStart still goes on and the modal run
      // ends as usual.
      ASSERT_NE(a.CheckBox(), nullptr);
      EXPECT_EQ(Frame(a.CheckBox()).left, 20);
      // The low 16 bits alone are compared. With the check box at the left edge, the third button
      // stays in the right-hand group and is bound to that corner.
      EXPECT_EQ(a.Button(2)->GetBinding() & 0xFFFF, uint32_t(kBind_FixedBottomRight));
    };
    alert.RunAlert(nullptr);
  }
  {
    // Without a check box the left edge is free, so Don't Save leaves the row and is bound to the
    // bottom left instead.
    MessageAlertProbe alert(kAlertStyle_SaveCancelDontSave, kAlertIcon_None, false);
    alert.during = [](MessageAlertProbe& a) {
      EXPECT_EQ(Frame(a.Button(2)).left, 20); // alone at the text's left edge
      EXPECT_EQ(a.Button(2)->GetBinding() & 0xFFFF, uint32_t(kBind_FixedBottomLeft));
    };
    alert.RunAlert(nullptr);
  }
  {
    // Cancel has index 1 but stands last: from right to left the row reads Yes, All, No, Cancel,
    // which is indices 0, 2, 3, 1.
    MessageAlertProbe alert(kAlertStyle_YesCancelAllNo, kAlertIcon_Note, false);
    alert.during = [](MessageAlertProbe& a) {
      const CRectL yes = Frame(a.Button(0)), all = Frame(a.Button(2)), no = Frame(a.Button(3)),
                   cancel = Frame(a.Button(1));
      EXPECT_EQ(yes.right, a.Bounds().right - 20);
      EXPECT_EQ(all.right, yes.left - 16);
      EXPECT_EQ(no.right, all.left - 16);
      EXPECT_EQ(cancel.right, no.left - 16);
    };
    alert.RunAlert(nullptr);
  }
}

TEST_F(WindowTest, AlertAnswersTheButtonsPlace) {
  MessageAlertProbe alert(kAlertStyle_YesNo, kAlertIcon_None, false);
  alert.answer = kAlert_No;
  // The No command comes back as kAlert_Other, so a caller of a Yes/No alert compares the result
  // with that and not with the button's label.
  EXPECT_EQ(alert.RunAlert(nullptr), kAlert_Other.ID());
  EXPECT_FALSE(alert.IsOpen());
  alert.answer = CObjID(12345); // not a button: the alert stays until closed
  // The same object runs a second time after closing. A command that belongs to no button gives
  // the empty ID as the result.
  EXPECT_EQ(alert.RunAlert(nullptr), CObjID());

  MessageAlertProbe retry(kAlertStyle_RetryAbortIgnore, kAlertIcon_None, false);
  // In this style kAlert_No addresses the third button, index 2, whose label is replaced; the
  // label at index 1 keeps the style's own text. Labels can be read without running the alert.
  retry.SetButtonLabel(kAlert_No, CString("Skip"));
  EXPECT_EQ(retry.ButtonLabel(2).UTF8String(), "Skip");
  EXPECT_EQ(retry.ButtonLabel(1).UTF8String(), "Abort");
}

TEST_F(WindowTest, AlertTextAreaKeepsItsSmallestHeight) {
  // One line of message: the text area shrinks to its least, 32 pixels
  // without an icon and 64 with one (less the button-height difference
  // from the layout's 20-pixel buttons, the same for both).
  int32_t area[2] = {};
  int index = 0;
  // Both passes use the same message and the same single button, so the icon alone accounts for a
  // difference in height.
  for (EAlertIcon icon : {kAlertIcon_None, kAlertIcon_Stop}) {
    MessageAlertProbe alert(kAlertStyle_OK, icon, false);
    alert.during = [&](MessageAlertProbe& a) {
      EXPECT_EQ(Frame(a.MessageText()).top, 15);
      EXPECT_EQ(Frame(a.MessageText()).bottom, Frame(a.Button(0)).top - 8);
      area[index] = Frame(a.MessageText()).Height();
    };
    alert.RunAlert(nullptr);
    ++index;
  }
  // The first check is a lower bound because the button height shifts the result; in the second
  // that shift cancels out, leaving exactly 64 - 32.
  EXPECT_GE(area[0], 32);
  EXPECT_EQ(area[1] - area[0], 32);

  // A longer message grows the window instead.
  MessageAlertProbe longer(kAlertStyle_OK, kAlertIcon_None, false, false,
               "A message long enough to wrap onto several lines of the alert, and then some "
               "more words so that it takes more than two lines in the message area.");
  // Compares with area[0], so the loop above has to run first.
  longer.during = [&](MessageAlertProbe& a) {
    // The text needs its default height plus 2, and the part above 32 is added to the window. A
    // wrapped text 62 high needs 64, so its area is 32 higher than area[0].
    EXPECT_EQ(Frame(a.MessageText()).Height() - area[0],
              a.MessageText()->GetDefaultSize().y + 2 - 32);
  };
  longer.RunAlert(nullptr);
}

TEST_F(WindowTest, AlertWidensEvenlyForLongButtons) {
  MessageAlertProbe plain(kAlertStyle_OKCancel, kAlertIcon_None, false);
  CRectL narrow;
  plain.during = [&](MessageAlertProbe& a) { a.GetGlobalFrame(narrow); };
  plain.RunAlert(nullptr);

  MessageAlertProbe wide(kAlertStyle_OKCancel, kAlertIcon_None, false);
  // Set before the run, so that the layout already measures the long label.
  wide.SetButtonLabel(kAlert_Cancel, CString("Cancel the whole operation and everything else"));
  CRectL frame;
  int32_t row = 0;
  wide.during = [&](MessageAlertProbe& a) {
    a.GetGlobalFrame(frame);
    // OK stands rightmost and Cancel to its left, so this is the width of the whole row with its
    // gap.
    row = Frame(a.Button(0)).right - Frame(a.Button(1)).left;
  };
  wide.RunAlert(nullptr);
  // The 40 is the margin of 20 on both sides: a row of 500 gives a window 540 wide.
  EXPECT_EQ(frame.Width() - 40, row);
  // Odd growth can't be halved in whole pixels: 101 more pixels split into 50 and 51, so the sides
  // may differ by one.
  EXPECT_LE(std::abs((narrow.left - frame.left) - (frame.right - narrow.right)), 1);
}

TEST_F(WindowTest, AlertCheckBoxValueGoesInAndComesBack) {
  MessageAlertProbe alert(kAlertStyle_OK, kAlertIcon_None, true);
  bool suppress = true;
  alert.during = [](MessageAlertProbe& a) {
    ASSERT_NE(a.CheckBox(), nullptr);
    EXPECT_TRUE(a.CheckBox()->IsOn());
    // No click takes place; the alert gets the change as a message from its check box and passes
    // it back through the pointer given to RunAlert.
    a.HandleValue(
        CValMsg<EButtonValue>(a.CheckBox(), kAlert_DoNotShowAgain, kValue_Changed, kOff, kOn, kOn));
  };
  alert.answer = kAlert_OK;
  EXPECT_EQ(alert.RunAlert(&suppress), kAlert_OK.ID());
  EXPECT_FALSE(suppress);
}

TEST_F(WindowTest, AlertPromptAndExplanation) {
  CMessageAlert alert(nullptr, kAlertStyle_OKCancel, kAlertIcon_None, CString("Name the set"),
                      CString("The name shows in the list."), CString(), kAlert_OK, false, false,
                      true, false);
  alert.SetPromptText(CString("Untitled"));
  // There is no modal run here, so the test places and builds the window itself.
  alert.SetWindowState(CWindowState(kMonitor_Main, alert.RunSize(), CPointL(-50, -33)));
  alert.BuildWindow();
  ASSERT_NE(alert.PromptField(), nullptr);
  // Typing goes to the prompt first, ahead of the buttons.
  EXPECT_EQ(alert.InitTabStop(), alert.PromptField());
  EXPECT_EQ(alert.PromptField()->GetString().UTF8String(), "Untitled");
  const CRectL explanation = Frame(alert.ExplanationText());
  EXPECT_EQ(explanation.Height(), alert.ExplanationText()->GetDefaultSize().y + 2);
  // The texts are stacked upward from the prompt. With the prompt's top at 120 and a default
  // height of 30, the explanation spans 78 to 110 and the message ends at 71.
  EXPECT_EQ(explanation.bottom, Frame(alert.PromptField()).top - 10);
  EXPECT_EQ(Frame(alert.MessageText()).bottom, explanation.top - 7);
  // Cancel is button 2 and not the default: the cancel key presses it.
  EXPECT_EQ(alert.GetCancelButton(), alert.Button(1));

  alert.PromptField()->SetString(CString("Holiday"), false, false);
  // The field and the message carry the same string, so the check below holds whichever of them
  // the alert reads.
  alert.HandleValue(
      CValMsg<CString>(alert.PromptField(), kAlert_PromptEdit, kValue_Changed, CString("Holiday")));
  EXPECT_EQ(alert.GetPromptText().UTF8String(), "Holiday");
  // Pairs with BuildWindow above, since no RunAlert is there to close the window.
  alert.DisposeWindow();
}

TEST_F(WindowTest, AnExceptionEndsANestedAlertsModality) {
  MessageAlertProbe outer(kAlertStyle_OK, kAlertIcon_None, false);
  // The inner alert is made and run inside the outer one's step, which is what nests the two modal
  // runs.
  outer.during = [&](MessageAlertProbe&) {
    MessageAlertProbe inner(kAlertStyle_OK, kAlertIcon_None, false);
    inner.during = [&](MessageAlertProbe&) {
      EXPECT_TRUE(desktop->InModalState());
      throw std::runtime_error("failed");
    };
    // Caught here, inside the outer step, so the exception doesn't reach the outer RunAlert, which
    // goes on to send its own answer.
    EXPECT_THROW(inner.RunAlert(nullptr), std::runtime_error);
    EXPECT_FALSE(inner.IsOpen());
    EXPECT_TRUE(desktop->InModalState()); // the outer one still runs
  };
  outer.answer = kAlert_OK;
  EXPECT_EQ(outer.RunAlert(nullptr), kAlert_OK.ID());
  // Both runs have ended, one by an exception and one by a button, and neither leaves the desktop
  // modal.
  EXPECT_FALSE(desktop->InModalState());
}

} // namespace
} // namespace Tarvo
