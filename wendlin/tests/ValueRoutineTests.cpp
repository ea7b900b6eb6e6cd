// The shared value routines: numbers with their range tests, mnemonics and
// resource words, text measurement, units and the host's method call.
#include <gtest/gtest.h>

#include <cmath>

#include "TestElements.h"
#include "wendlin/element/TextMeasure.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/support/ValueRoutines.h"

using namespace WendlinTest;
using namespace Wendlin;

namespace {

/// The code a routine throws, with the text of its argument; 0 when it
/// does not throw.
template <typename F>
std::pair<int32_t, std::string> Thrown(F&& f) {
  // Catches RuntimeError and nothing else. Another exception type passes through and fails the
  // test instead of being taken for a code.
  try {
    f();
    return {0, ""};
  } catch (const RuntimeError& e) {
    // An undefined argument is compared as empty text, so a code thrown without an argument can be
    // checked the same way.
    return {e.getCode(), e.getArgument().isUndefined() ? "" : e.getArgument().toString().encode()};
  }
}

} // namespace

TEST(ValueRoutines, NumbersAreCheckedForFinitenessRangeAndWholeness) {
  using R = std::pair<int32_t, std::string>;
  // Values that are not finite count as bad values rather than as out of range, whichever
  // conversion meets them.
  EXPECT_EQ(Thrown([] { toNumber(Variant(NAN), false); }), R(kErrBadValue, "NaN"));
  EXPECT_EQ(Thrown([] { toNumber(Variant(INFINITY), false); }), R(kErrBadValue, "Infinity"));
  // The flag set to true refuses negative numbers; with false the sign is not what is being
  // tested.
  EXPECT_EQ(Thrown([] { toNumber(Variant(-0.5), true); }), R(kErrOutOfRange, "-0.5"));
  EXPECT_EQ(Thrown([] { toNumber(Variant(String("abc")), false); }), R(kErrBadValue, "abc"));
  // Numeric text is accepted, and the blanks around it are ignored.
  EXPECT_EQ(toNumber(Variant(String(" 12.5 ")), true), 12.5);
  EXPECT_EQ(Thrown([] { toNumberInRange(Variant(11.0), 0, 10); }), R(kErrOutOfRange, "11"));
  // A fraction is refused, not rounded, and the error carries the number as it was given.
  EXPECT_EQ(Thrown([] { toInteger(Variant(2.5)); }), R(kErrOutOfRange, "2.5"));
  // A boolean is not taken as 1, and the error's argument gives no text.
  EXPECT_EQ(Thrown([] { toInteger(Variant(true)); }), R(kErrBadValue, ""));
  EXPECT_EQ(Thrown([] { toInteger(Variant(INFINITY)); }), R(kErrBadValue, "Infinity"));
  EXPECT_EQ(toInteger(Variant(-7.0)), -7);
  // The error shows the full 10000000000, so the value was judged before any narrowing to 32 bits.
  EXPECT_EQ(Thrown([] { toIntegerInRange(Variant(1e10), 0, 100); }), R(kErrOutOfRange, "10000000000"));
  EXPECT_EQ(Thrown([] { toUnsignedInteger(Variant(-1.0)); }), R(kErrOutOfRange, "-1"));
  // The largest 32-bit unsigned value is still accepted, while -1 above is refused instead of
  // wrapping round to it.
  EXPECT_EQ(toUnsignedInteger(Variant(4294967295.0)), 4294967295u);
  EXPECT_EQ(Thrown([] { requireArgument(Array(), 0); }), R(kErrMissingArgument, ""));
}

TEST(ValueRoutines, MnemonicsAndResourceWords) {
  struct Case {
    const char* text;
    const char* mnemonic;
    const char* stripped;
  };
  // A doubled ampersand is a literal one and gives no mnemonic, so "&&&X" reads as a literal one
  // followed by the mnemonic X. A mnemonic in parentheses goes together with them, even before
  // "...". A single ampersand at the end marks nothing and is dropped.
  const Case cases[] = {
      {"Save &As", "A", "Save As"},       {"Fish && Chips", "", "Fish & Chips"},
      {"&&&X", "X", "&X"},                {"File(&F)", "F", "File"},
      {"A&&B", "", "A&B"},                {"End&", "", "End"},
      {"Open(&O)...", "O", "Open..."},    {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mnemonicChar(c.text).encode(), c.mnemonic) << c.text;
    EXPECT_EQ(stripMnemonics(c.text).encode(), c.stripped) << c.text;
  }
  // The marker text in rest shows whether a call wrote to it: a failed split still fills head with
  // the whole input but leaves rest alone.
  String head, rest("untouched");
  EXPECT_TRUE(splitTypeWord("dialog { text: 'x' }", head, rest));
  EXPECT_EQ(head.encode(), "dialog");
  EXPECT_EQ(rest.encode(), "{ text: 'x' }");
  rest = "untouched";
  EXPECT_FALSE(splitTypeWord("{ text: 'x' }", head, rest));
  EXPECT_EQ(head.encode(), "{ text: 'x' }");
  EXPECT_EQ(rest.encode(), "untouched");
  String text("name=value");
  EXPECT_EQ(splitAtAny(text, "=:").encode(), "name");
  // The text is cut in place and keeps the separator at its front, so the caller has to step over
  // it.
  EXPECT_EQ(text.encode(), "=value");
  EXPECT_TRUE(containsListWord("left,center,right", "center"));
  // Whole words are compared, so the beginning of a word does not match.
  EXPECT_FALSE(containsListWord("left,center,right", "cent"));
  // Padded to four digits, but a longer number keeps all of its digits.
  EXPECT_EQ(hexId(0x1a).encode(), "001A");
  EXPECT_EQ(hexId(0x12345).encode(), "12345");
}

TEST(ValueRoutines, SizesClampAndNaNBecomesZero) {
  // Casting NaN or a value outside the range to an unsigned type is undefined in C++, so these
  // have to be caught before the cast. A fraction inside the range is simply cut off, 12.9 to 12.
  EXPECT_EQ(clampToUnsigned(NAN), 0u);
  EXPECT_EQ(clampToUnsigned(-5), 0u);
  EXPECT_EQ(clampToUnsigned(1e12), 4294967295u);
  EXPECT_EQ(clampToUnsigned(12.9), 12u);
  uint32_t w = 10, h = 20;
  // Both conversions work in place and leave these values as they are, the negative coordinate
  // included.
  toNativeSize(w, h);
  EXPECT_EQ(w, 10u);
  EXPECT_EQ(h, 20u);
  int32_t x = -3, y = 4;
  toScriptPoint(x, y);
  EXPECT_EQ(x, -3);
  EXPECT_EQ(y, 4);
}

TEST(ValueRoutines, MethodCallsGoThroughTheHostsHook) {
  NbCore::Error error;
  Variant result;
  // Expects that no hook is installed yet. The error names the method that could not be called.
  EXPECT_EQ(callScriptMethod(Variant(), "layout", Array(), result, &error), kErrNoMethodHook);
  EXPECT_EQ(error.getArgument().getString().encode(), "layout");
  // Static, so the lambda can write to it without a capture.
  static std::string called;
  setScriptMethodHook(
      [](void*, const Variant&, const char* name, const Array&, Variant& out, NbCore::Error*) {
        called = name;
        out.setDouble(3);
        return 0;
      },
      nullptr);
  EXPECT_EQ(callScriptMethod(Variant(), "resize", Array(), result, nullptr), 0);
  EXPECT_EQ(called, "resize");
  EXPECT_EQ(result.doGetDouble(), 3);
  // The hook is state outside this test; left in place, it would answer calls that expect
  // kErrNoMethodHook.
  setScriptMethodHook(nullptr, nullptr);
}

namespace {

/// A graphics object whose "measureString" answers 7 x 12 per character.
class FakeGraphics : public LiveObject {
public:
  FakeGraphics() : LiveObject("ScriptUIGraphics", true) {}
  // Texts in the order they were measured, so a test can see what was measured and not just the
  // size that came back.
  std::vector<std::string> measured;
  int32_t call(uint32_t id, const Array& arguments, Variant& result, NbCore::Error*) override {
    // Any other method is refused, so a routine that calls something else does not get a size by
    // accident.
    if (id != kMeasureStringID) {
      return kErrUnknownMethod;
    }
    const String text = arguments[0].getString();
    measured.push_back(text.encode());
    auto* size = new Dimension(static_cast<int32_t>(7 * text.length()), 12);
    result.setLiveObject(size);
    // The result keeps the dimension alive, so the reference from new is given up here.
    size->release();
    return 0;
  }
};

} // namespace

TEST(ValueRoutines, TextElementsMeasureTheirCharactersOrTheirFirstLine) {
  TestElement* e = AddStaticText(nullptr, "label");
  auto* gfx = new FakeGraphics;
  Variant g;
  g.setLiveObject(gfx);
  e->setPropertyValue(MemberID("gfx "), g, false, nullptr);
  e->put(MemberID("text"), Variant(String("Hello\nworld")), nullptr);
  int32_t w = 0, h = 0;
  measureTextElement(*e, "", false, w, h);
  // Five characters of 7 units. Measuring all eleven, line break included, would give 77.
  EXPECT_EQ(w, 35);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(gfx->measured.back(), "Hello");
  // The name has to be bound to its ID before the value is put under that ID.
  e->defineIDForName("characters", MemberID("chrs"), NbCore::kReadWrite);
  e->put(MemberID("chrs"), Variant(10.0), nullptr);
  measureTextElement(*e, "", false, w, h);
  // With characters set, a single X is measured and multiplied: 10 x 7, whatever the text says.
  EXPECT_EQ(w, 70);
  EXPECT_EQ(gfx->measured.back(), "X");
  // third starts at 5, so the 0 checked below must have been written by the call.
  double tw = 0, th = 0, third = 5;
  measureTitleText(*e, 0, "Title", false, tw, th, third);
  EXPECT_EQ(tw, 35);
  EXPECT_EQ(third, 0);
  // The checks above read through this raw pointer, so its reference is given up after the last of
  // them.
  gfx->release();
  g.doErase();
  e->release();
}
