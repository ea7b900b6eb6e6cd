//===- application/dialogs/tests/AlertTests.cpp ---------------------------===//
//
// The alert with a link and the alert with four commands, built offscreen:
// their sizes, the layout of their texts and buttons, and their answers.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "application/dialogs/LinkAndCommandAlerts.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/tests/WindowTestSupport.h"

namespace KelvraUI {
namespace {

using Tarvo::CObjID;
using Tarvo::CRectL;
using Tarvo::CString;
using Tarvo::testing::WindowTest;

/// Runs a test's steps inside the modal run, then presses a command.
template <class Alert>
class Probe : public Alert {
public:
  using Alert::Alert;
  // Drives real alerts without a user. RunAlert reaches this override, which first runs the test's
  // steps on the laid-out alert and then sends the chosen answer as a command, so that RunAlert
  // returns it. A test therefore sets both during and answer before it calls RunAlert. Sizes
  // needed after the run are copied into locals from inside the steps.
  bool RunStart() override {
    if (during)
      during(*this);
    // A default ID means that no command is sent.
    if (answer != CObjID())
      this->HandleCommand(Tarvo::CCommandMessage(answer));
    return true;
  }
  std::function<void(Probe&)> during;
  CObjID answer;
};
using LinkProbe = Probe<MessageAlertWithURL>;
using CommandProbe = Probe<TripleCommandAlert>;

CRectL Frame(const Tarvo::CView* v) { return v->EnclosureView(); }

TEST_F(WindowTest, TheLinkAlertIs445Wide465WithTheBoxAndKeepsTheBox) {
  // The same steps run without and with the check box, so the one difference expected is what the
  // box adds.
  for (const bool box : {false, true}) {
    LinkProbe alert(nullptr, CString("Update the converter."), CString("https://example.com/raw"), CString("Kelvra"),
                    Tarvo::kAlert_OK.ID(), box, false);
    int32_t width = 0;
    alert.during = [&](LinkProbe& a) {
      width = a.Bounds().Width();
      // A fatal assertion leaves only this lambda, not the test, so the answer is still sent and
      // the run can end. The width is read first for the same reason.
      ASSERT_NE(a.LinkText(), nullptr);
      EXPECT_EQ(a.LinkText()->Font().Data().foreground, Tarvo::CColor(0xFF0000FF));
      EXPECT_EQ(Frame(a.LinkText()).left, 95);
      // The link sits 7 below the message's natural height, so it follows the message when that
      // wraps to more lines.
      EXPECT_EQ(Frame(a.LinkText()).top, Frame(a.MessageText()).top + a.MessageText()->GetDefaultSize().y + 7);
      EXPECT_EQ(Frame(a.OKButton()).right, a.Bounds().right - 20);
      EXPECT_EQ(a.CheckBox() != nullptr, box);
      if (box)
        a.HandleValue(Tarvo::CValMsg<Tarvo::EButtonValue>(a.CheckBox(), Tarvo::kAlert_DoNotShowAgain,
                                                          Tarvo::kValue_Changed, Tarvo::kOn, Tarvo::kOff,
                                                          Tarvo::kOff));
    };
    alert.answer = Tarvo::kAlert_OK.ID();
    bool checked = false;
    EXPECT_EQ(alert.RunAlert(&checked), Tarvo::kAlert_OK.ID());
    // The box adds 20 to the width. Without it, checked must also keep its false.
    EXPECT_EQ(width, box ? 465 : 445);
    EXPECT_EQ(checked, box);
  }
}

TEST_F(WindowTest, ALinkWiderThanTheColumnWidensTheAlert) {
  LinkProbe alert(nullptr, CString("Update."),
                  CString("https://example.com/a/very/long/address/that/does/not/fit/in/the/column/of/the/alert/"
                          "at/all/index.html"),
                  CString(), Tarvo::kAlert_OK.ID(), false, false);
  int32_t width = 0, linkRight = 0;
  alert.during = [&](LinkProbe& a) {
    width = a.Bounds().Width();
    linkRight = Frame(a.LinkText()).right;
  };
  alert.answer = Tarvo::kAlert_OK.ID();
  alert.RunAlert(nullptr);
  // Also fails if the steps never ran, because width would still be 0; the next check alone would
  // not show that clearly.
  EXPECT_GT(width, 445);
  EXPECT_LE(linkRight, width - 20);
}

TEST_F(WindowTest, TheCommandAlertAnswersItsCommandsAndCancelIsItsCancelButton) {
  // Each command gets an alert of its own, and RunAlert must return that command unchanged.
  for (const CObjID command : {Tarvo::kAlert_Yes.ID(), Tarvo::kAlert_No.ID(), Tarvo::kAlert_All.ID(),
                               Tarvo::kAlert_Cancel.ID()}) {
    CommandProbe alert(nullptr, CString("What should Ctrl+D do?"), CString("You can change it later."), CString(),
                       Tarvo::kAlert_Yes.ID(), false);
    alert.SetButtonLabel(Tarvo::kAlert_Yes.ID(), CString("Duplicate"));
    // An ID that belongs to no button must change nothing; the first button's title is checked
    // below.
    alert.SetButtonLabel(CObjID("Kelvra/Test/NotAButton"), CString("ignored"));
    alert.during = [&](CommandProbe& a) {
      EXPECT_EQ(a.Bounds().Width(), 495);
      EXPECT_EQ(a.Button(0)->Title().UTF8String(), "Duplicate");
      // Button indices do not follow the screen: 0 is Yes, 1 Cancel, 2 All and 3 No, while from
      // left to right the row reads No, All, Yes with gaps of 16.
      const CRectL no = Frame(a.Button(3)), all = Frame(a.Button(2)), yes = Frame(a.Button(0));
      EXPECT_EQ(all.left, no.right + 16);
      EXPECT_EQ(yes.left, all.right + 16);
      EXPECT_EQ(no.top, 62);
      // The explanation hangs below the button row, so it moves down with the buttons.
      EXPECT_EQ(Frame(a.ExplanationText()).top, no.bottom + 30);
      EXPECT_EQ(Frame(a.Button(1)).right, a.Bounds().right - 20);
      EXPECT_EQ(a.GetCancelButton(), a.Button(1)) << "Cancel is not the default";
    };
    alert.answer = command;
    EXPECT_EQ(alert.RunAlert(), command);
  }
}

TEST_F(WindowTest, ALongMessageGrowsTheCommandAlertAndKeepsTheButtonsBelowIt) {
  std::string message;
  // Forty sentences of 51 characters make 2040 in one paragraph, enough to wrap over many lines.
  for (int i = 0; i < 40; ++i)
    message += "A long question about what the shortcut should do. ";
  CommandProbe alert(nullptr, CString::FromUTF8(message), CString("Later."), CString(), Tarvo::kAlert_Yes.ID(), false);
  alert.during = [](CommandProbe& a) {
    EXPECT_GT(a.Bounds().Height(), 185);
    // With the short question the row starts at 62; here the message's own height has to push it
    // down, or the text would run under the buttons.
    EXPECT_GE(Frame(a.Button(0)).top, Frame(a.MessageText()).top + a.MessageText()->GetDefaultSize().y);
  };
  alert.answer = Tarvo::kAlert_Cancel.ID();
  EXPECT_EQ(alert.RunAlert(), Tarvo::kAlert_Cancel.ID());
}

} // namespace
} // namespace KelvraUI
