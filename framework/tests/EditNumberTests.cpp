//===- framework/tests/EditNumberTests.cpp - The number field -------------===//
#include "framework/tests/WindowTestSupport.h"

#include <cmath>
#include <memory>

#include "framework/controls/CEditNumber.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/text/NumberConversion.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {
namespace {

using testing::WindowTest;
using EditNumberLog = std::vector<std::string>;

std::string EditNumberText(const CString& s) { return s.UTF8String(); }

// The expected log strings depend on %g dropping trailing zeros: 100.0 becomes "100", where
// std::to_string would give "100.000000". It keeps six significant digits, so larger values in a
// log would lose precision.
std::string Num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// Supplies a fixed process name, so the alert test can expect the title "Kelvra" whatever the test
// binary is called.
class NamedProcess : public CProcess {
public:
  void GetProcessName(CString& name) const override { name = CString("Kelvra"); }
};

/// A window that records number messages as "kind value old start".
class NumberWindow : public CWindow {
public:
  NumberWindow()
      : CWindow(nullptr, kWin_Dialog,
                CFlags<unsigned long>(kWin_CanMove | kWin_CanTarget | kWin_CanBullseye),
                CWindowState(kWinState_Normal, CRectL(100, 100, 500, 400)), CObjID(), false) {
    BuildWindow();
  }
  // Teardown runs here because the logs and the overrides below still exist at this point. Once
  // the base destructor runs, a message would no longer reach this class.
  ~NumberWindow() override { DestructWindow(); }
  EditNumberLog values;
  EditNumberLog keys;
  // The cast drops messages that carry no CNumber, yet true is returned for them too. A commit of
  // 100 with unchanged old and start values is logged as "4 100 100 100".
  bool HandleValue(const CValueMessage& msg) override {
    if (const auto* n = dynamic_cast<const CValMsg<CNumber>*>(&msg))
      values.push_back(std::to_string(msg.Kind()) + " " + Num(n->value) + " " + Num(n->oldValue) +
                       " " + Num(n->startValue));
    return true;
  }
  // Characters the focused field does not take arrive here. They are noted and then passed on, so
  // the normal window handling of keys still runs.
  bool HandleKeyboard(const CKeyboardMessage& msg) override {
    if (msg.ID() == kMsg_KeyChar)
      keys.push_back(std::string(1, static_cast<char>(msg.Key().Character())));
    return CWindow::HandleKeyboard(msg);
  }
};

// Drains the queue without waiting: the timeout is 0, so the loop ends as soon as no event is
// left. Events posted by a handler during the loop are dispatched in the same call.
void EditNumberDispatchPending() {
  plat::EventPtr e;
  while (plat::ReceiveNextEvent(0, nullptr, 0, true, e) == plat::noErr)
    plat::SendEventToEventTarget(e.get(), plat::GetEventDispatcherTarget());
}

class EditNumberTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so this one has to check
    // for it before it touches the event queue.
    if (IsSkipped())
      return;
    // Events left over from an earlier test would otherwise be dispatched by the first Key call of
    // this one.
    plat::FlushEventQueue(plat::GetMainEventQueue());
    process = std::make_unique<NamedProcess>();
  }
  void TearDown() override {
    // Released before the base teardown, in the reverse of the order in SetUp.
    process.reset();
    WindowTest::TearDown();
  }
  // The tests use the returned pointer without deleting it. The default frame is the same for each
  // field, so tests that need two fields apart pass a second frame. The argument called digits
  // serves as decimal places or as the padded width, depending on the format flags.
  CEditNumber* Number(CView& parent, long id, double value, double min, double max,
                      unsigned long format = 0, long digits = 2, double minor = 1,
                      double major = 10, const CRectL& frame = CRectL(10, 10, 110, 32)) {
    return new CEditNumber(parent, frame, CEditString::DefaultWhiteSpace(), kView_NoOptions,
                           kBind_Fixed, CObjID(id), 0, *CDrawTools::Get(true)->GetFont(kFont_UI),
                           kAlign_Default, 0, format, digits, value, min, max, minor, major);
  }
  // Sends the key through the event queue and drains it, so the effects can be checked as soon as
  // the call returns.
  void Key(CWindow& w, uint32_t code, const std::u16string& text, uint32_t mods = 0) {
    plat::SimulateKey(w.GetOSWindow(), code, text, mods, true);
    EditNumberDispatchPending();
  }
  // The same key code goes with each character, so the text of the event, not its code, decides
  // what is inserted.
  void Type(CWindow& w, const std::string& ascii) {
    for (char c : ascii)
      Key(w, 18, std::u16string(1, static_cast<char16_t>(c)));
  }

  std::unique_ptr<NamedProcess> process;
};

TEST_F(EditNumberTest, OutOfRangeCommitShowsTheLimitAndTheAlert) {
  CRecordingPresenter presenter;
  CScopedPresenter scope{presenter};
  NumberWindow w;
  auto* field = Number(w, 7, 50, 0, 100);
  w.Open();
  ASSERT_TRUE(field->IsBullseye());
  EXPECT_EQ(EditNumberText(field->GetString()), "50");
  Type(w, "150");
  // Typing can send messages of its own; clearing here leaves just what Return causes.
  w.values.clear();
  Key(w, 36, u"\r");
  EXPECT_EQ(EditNumberText(field->GetString()), "100");
  // Old and start values are already 100, not 150 or 50: the limit is in place before the commit
  // is reported.
  EXPECT_EQ(w.values, (EditNumberLog{"4 100 100 100"}));
  size_t alerts = 0;
  for (const auto& e : presenter.Entries()) {
    // The presenter records beeps in the same list as alerts, and they must not count toward the
    // single alert expected.
    if (e.beep)
      continue;
    ++alerts;
    EXPECT_EQ(EditNumberText(e.message), "A value between 0 and 100 is\rrequired. Closest value inserted.");
    EXPECT_EQ(EditNumberText(e.title), "Kelvra");
    EXPECT_EQ(e.request.icon, kAlertIcon_Stop);
  }
  EXPECT_EQ(alerts, 1u);

  // A forced surrender puts the limit in silently; an unforced one alerts
  // and keeps the focus.
  presenter.Clear();
  field->SetString(CString("150"), false, false);
  EXPECT_TRUE(field->ConfirmSurrender(true));
  EXPECT_EQ(EditNumberText(field->GetString()), "100");
  EXPECT_TRUE(presenter.Entries().empty());
  field->SetString(CString("-3"), false, false);
  // Below the minimum the nearer limit is 0. The surrender is refused although the text has
  // already been corrected.
  EXPECT_FALSE(field->ConfirmSurrender(false));
  EXPECT_EQ(EditNumberText(field->GetString()), "0");

  // Text that reads as not-a-number is out of range and takes the minimum.
  presenter.Clear();
  w.values.clear();
  // Comparisons with NaN are false, so a plain "below minimum or above maximum" test would let it
  // through. That is why this case is checked separately.
  field->SetString(CString("nan"), false, false);
  EXPECT_FALSE(field->Entered()) << "the alert was shown";
  EXPECT_EQ(EditNumberText(field->GetString()), "0");
  EXPECT_EQ(w.values, (EditNumberLog{"4 0 0 0"}));
  // Reading the value without a commit must also turn the text into the minimum rather than return
  // NaN.
  field->SetString(CString("nan"), false, false);
  EXPECT_EQ(field->GetValue().Value(), 0.0);
}

TEST_F(EditNumberTest, TabOutOfAnOutOfRangeFieldAlertsAndKeepsTheFocus) {
  CRecordingPresenter presenter;
  CScopedPresenter scope{presenter};
  NumberWindow w;
  auto* first = Number(w, 7, 50, 0, 100);
  auto* second = Number(w, 8, 1, 0, 10, 0, 2, 1, 10, CRectL(10, 40, 110, 62));
  w.Open();
  ASSERT_TRUE(first->IsBullseye());
  Type(w, "150");
  w.values.clear();
  Key(w, 48, u"\t");
  EXPECT_TRUE(first->IsBullseye()) << "the surrender was refused";
  EXPECT_EQ(EditNumberText(first->GetString()), "100");
  EXPECT_FALSE(presenter.Entries().empty());
  // The first Tab replaced 150 with 100, so the text is now in range and the second Tab can move
  // the focus. The log at the end covers both presses and holds a single commit.
  Key(w, 48, u"\t");
  EXPECT_TRUE(second->IsBullseye());
  EXPECT_EQ(w.values, (EditNumberLog{"4 100 100 100"}));
}

// Halves round away from zero: 0.125 is exact in binary, so it is a true tie, and it gives "0.13"
// where round-half-to-even would give "0.12". The pad width counts the minus sign, so -7 at width
// 3 is "-07", and a longer number is not cut. Zero gets no plus sign. The values of 3e9 and -5e9
// do not fit a 32-bit integer and must still print whole.
TEST_F(EditNumberTest, FormatsAsTheFlagsSay) {
  struct Case {
    double value;
    unsigned long format;
    long digits;
    const char* text;
  } cases[] = {
      {1.5, kNumber_Decimal, 2, "1.5"},
      {1.5, kNumber_Decimal | kNumber_FixedDecimal, 2, "1.50"},
      {0.125, kNumber_Decimal, 2, "0.13"},
      {-0.125, kNumber_Decimal, 2, "-0.13"},
      {7, kNumber_PadInteger, 3, "007"},
      {1234, kNumber_PadInteger, 3, "1234"},
      {-7, kNumber_PadInteger, 3, "-07"},
      {5, kNumber_ShowPlus, 2, "+5"},
      {0, kNumber_ShowPlus, 2, "0"},
      {2.5, kNumber_Integer, 2, "3"},
      {-2.5, kNumber_Integer, 2, "-3"},
      {3e9, kNumber_Integer, 2, "3000000000"},
      {-5e9, kNumber_Integer, 2, "-5000000000"},
      {2147483647, kNumber_Integer, 2, "2147483647"},
  };
  for (const Case& c : cases) {
    const CString text = CEditNumber::FormatValue(c.value, c.format, c.digits);
    EXPECT_EQ(EditNumberText(text), c.text) << c.value;
    // Decimal formats are left out because they may round to a fraction, which would not equal the
    // value rounded to an integer.
    if (!(c.format & kNumber_Decimal)) {
      EXPECT_EQ(LocalizedStringToFloat(text), RoundF(c.value)) << "reads back";
    }
  }
  NumberWindow w;
  auto* field = Number(w, 7, 7, 0, 100, kNumber_PadInteger, 3);
  EXPECT_EQ(EditNumberText(field->GetString()), "007");
  // Changing a format flag rewrites the text already shown, without a new SetValue.
  field->SetIntegerPad(false);
  EXPECT_EQ(EditNumberText(field->GetString()), "7");
  field->SetFormatDigits(2);
  field->SetDecimalFormat(true);
  field->SetValue(1.5);
  EXPECT_EQ(EditNumberText(field->GetString()), "1.5");
  field->SetFixedDecimal(true);
  EXPECT_EQ(EditNumberText(field->GetString()), "1.50");
}

TEST_F(EditNumberTest, StepsPinOrWrapAndArrowsStep) {
  NumberWindow w;
  auto* wrap = Number(w, 7, 350, 0, 360, kNumber_WrapAround, 2, 10, 100);
  // When wrapping, the maximum stands for the same point as the minimum: 350 + 10 = 360 gives 0,
  // and 0 - 10 gives 350. IncrementValue just computes; the field still holds 350 when the arrow
  // keys are tried below.
  EXPECT_EQ(wrap->IncrementValue(350, 10).Value(), 0.0);
  EXPECT_EQ(wrap->IncrementValue(0, -10).Value(), 350.0);
  // A value this far out must land in the range directly, since adding 360 repeatedly would not
  // change it in double precision. The result must also stay below 360 after rounding.
  const double far = wrap->IncrementValue(-1e300, 0).Value();
  EXPECT_TRUE(far >= 0 && far < 360) << far;
  // Limits given in reverse act as 0 to 10, so 9 + 1 reaches the upper end and wraps to 0.
  auto* reversed = Number(w, 8, 5, 10, 0, kNumber_WrapAround);
  EXPECT_EQ(reversed->IncrementValue(9, 1).Value(), 0.0);
  // Equal limits leave a span of zero, which cannot be used as a divisor; the one allowed value
  // comes back.
  auto* flat = Number(w, 9, 5, 5, 5, kNumber_WrapAround);
  EXPECT_EQ(flat->IncrementValue(5, 3).Value(), 5.0);
  auto* pinned = Number(w, 10, 95, 0, 100);
  EXPECT_EQ(pinned->IncrementValue(95, 10).Value(), 100.0);

  w.Open();
  ASSERT_TRUE(wrap->IsBullseye());
  Key(w, 126, u"");                  // up
  EXPECT_EQ(EditNumberText(wrap->GetString()), "0");
  Key(w, 126, u"", plat::shiftKey);  // up by the major step
  EXPECT_EQ(EditNumberText(wrap->GetString()), "100");
  Key(w, 125, u"");                  // down
  // Old and start values agree in each entry because each key press is a complete change of its
  // own, unlike the steps of a drag.
  EXPECT_EQ(w.values, (EditNumberLog{"3 0 350 350", "3 100 0 0", "3 90 100 100"}));
}

TEST_F(EditNumberTest, RefusedCharactersGoToTheWindow) {
  NumberWindow w;
  auto* positive = Number(w, 7, 5, 0, 100);
  auto* signedField = Number(w, 8, 5, -10, 100, 0, 2, 1, 10, CRectL(10, 40, 110, 62));
  w.Open();
  ASSERT_TRUE(positive->IsBullseye());
  // With the text selected, the accepted "3" replaces the "5". The refused "-" and "a" must leave
  // both text and selection alone, or the result would differ.
  positive->SelectAll();
  Key(w, 27, u"-");
  Key(w, 0, u"a");
  Key(w, 20, u"3");
  EXPECT_EQ(EditNumberText(positive->GetString()), "3");
  EXPECT_EQ(w.keys, (EditNumberLog{"-", "a"}));

  // The minimum of -10 is what makes the minus sign acceptable here; the first field starts at 0
  // and refuses it.
  ASSERT_TRUE(signedField->BecomeBullseye(false));
  signedField->SelectAll();
  Key(w, 27, u"-");
  Key(w, 20, u"3");
  EXPECT_EQ(EditNumberText(signedField->GetString()), "-3");

  // Input methods are off while a number field has the focus: a
  // composition sent anyway changes nothing.
  EXPECT_FALSE(plat::QueryInputMethod(w.GetOSWindow()).enabled);
  plat::SimulateInputMethod(w.GetOSWindow(), u"", u"\u3042");
  EditNumberDispatchPending();
  EXPECT_EQ(EditNumberText(signedField->GetString()), "-3");
}

TEST_F(EditNumberTest, ScrubbingStepsByUnitsAndReportsTheGesture) {
  NumberWindow w;
  auto* field = Number(w, 7, 10, 0, 100);
  w.Open();
  w.values.clear();
  const CMouseState state(CPointL(0, 0), CKeyboardMod(), CSystemTime::Now());
  ASSERT_TRUE(field->CanScrub());
  // The phases must come in the order begin, tracking, end. During the drag the old value is that
  // of the previous step while the start value stays 10. The closing kinds 7 and 2 carry 10 as the
  // old value, so they describe the whole gesture, 10 to 15.
  field->Scrub(state, 0, kValue_TrackBegin);
  for (int i = 0; i < 5; ++i)
    field->Scrub(state, 1, kValue_Tracking);
  field->Scrub(state, 0, kValue_TrackEnd);
  EXPECT_EQ(EditNumberText(field->GetString()), "15");
  EXPECT_EQ(w.values, (EditNumberLog{"5 10 10 10", "6 11 10 10", "6 12 11 10", "6 13 12 10", "6 14 13 10",
                           "6 15 14 10", "7 15 10 10", "2 15 10 10"}));

  // A drag that changes nothing ends with kind 7 alone.
  w.values.clear();
  field->Scrub(state, 0, kValue_TrackBegin);
  field->Scrub(state, 0, kValue_Tracking);
  field->Scrub(state, 0, kValue_TrackEnd);
  EXPECT_EQ(w.values, (EditNumberLog{"5 15 15 15", "7 15 15 15"}));
}

TEST_F(EditNumberTest, AMixedFieldShowsNothingAndGivesUpTheFocus) {
  NumberWindow w;
  auto* field = Number(w, 7, 42, 0, 100);
  w.Open();
  ASSERT_TRUE(field->IsBullseye());
  w.values.clear();
  field->SetMixed(true);
  EXPECT_EQ(EditNumberText(field->GetString()), "");
  EXPECT_FALSE(field->IsBullseye());
  EXPECT_FALSE(field->IsTabStopView());
  // The number survives behind the empty text, which is how the click below can bring 42 back.
  EXPECT_EQ(field->RawValue().Value(), 42.0);
  field->Click(CMouseClick(CPointL(5, 5), CKeyboardMod(), CSystemTime::Now(),
                           kID_PrimaryButton.ID(), kMsg_MouseDown.ID()));
  EXPECT_FALSE(field->GetMixed());
  EXPECT_EQ(EditNumberText(field->GetString()), "42");
  EXPECT_TRUE(field->IsTabStopView());
  // The log spans SetMixed and the click, so together they send one kind 4 and one kind 2, with
  // the number unchanged in both.
  EXPECT_EQ(w.values, (EditNumberLog{"4 42 42 42", "2 42 42 42"}));
}

TEST_F(EditNumberTest, TheDescribedFieldTakesTheLayoutDefaults) {
  NumberWindow w;
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CEditNumber"));
  ASSERT_NE(builder, nullptr);
  CExpressView layout;
  // A number field has one line, so the layout's request for several must be ignored, as the flag
  // check below confirms.
  layout.SetLong("text_multi_line", 1);
  layout.SetLong("minor_increment", 2);
  builder->Measure(w, layout);
  auto* field = dynamic_cast<CEditNumber*>(builder->Build(w, layout));
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(field->EditFlags() & CEditString::kMultiLine);
  EXPECT_TRUE(field->EditFlags() & CEditString::kIgnoreInvalid);
  EXPECT_EQ(field->GetMinimum().Value(), -2147483648.0);
  EXPECT_EQ(field->GetMaximum().Value(), 2147483647.0);
  EXPECT_EQ(field->MinorIncrement().Value(), 2.0);
  // Without a major increment in the layout it is ten times the minor one: 2 gives 20. The default
  // limits are those of a signed 32-bit integer.
  EXPECT_EQ(field->MajorIncrement().Value(), 20.0);
  EXPECT_EQ(field->DecimalDigits(), 2);
  EXPECT_EQ(EditNumberText(field->GetString()), "0");
}

} // namespace
} // namespace Tarvo
