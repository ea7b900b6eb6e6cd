//===- platform/tests/PlatTxnTests.cpp - Text objects ---------------------===//
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/txn/PlatTxn.h"
#include "platform/win/PlatWin.h"

namespace plat {
namespace {

// These tests build text events, send them to a window's event target and read the result back as
// text, selection, line count, bounds or pixels. The fixture owns one window and records the
// objects put in it, so teardown can delete the objects before the window they belong to. Objects
// in a window share its target, and focus decides which one takes an event, so tests call TXNFocus
// before they type. The derived input method fixture goes a longer way: simulated input is queued
// first and has to be pumped through the dispatcher before the text changes.
class TxnTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveWindows())
      GTEST_SKIP() << "no GUI platform";
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 400}, &window), noErr);
  }
  void TearDown() override {
    for (TXNObject o : objects)
      TXNDeleteObject(o);
    DisposeWindow(window);
  }
  // Rect runs top, left, bottom, right, so the default frame is 20 high and 100 wide. The checks
  // are EXPECT because ASSERT cannot be used in a function that returns a value.
  TXNObject Make(uint32_t options, const Rect& frame = Rect{10, 10, 30, 110}) {
    TXNObject o = nullptr;
    TXNFrameID id = 0;
    EXPECT_EQ(TXNNewObject(window, frame, options, &o, &id), noErr);
    // A second object in the same window gets frame id 1 as well, so the id does not tell objects
    // apart.
    EXPECT_EQ(id, 1u);
    objects.push_back(o);
    return o;
  }
  // Calls the handlers at once, without the event queue; eventNotHandledErr comes back when no
  // object took the event.
  OSStatus Send(const EventPtr& e) { return SendEventToEventTarget(e.get(), GetWindowEventTarget(window)); }
  OSStatus Type(const std::u16string& text) {
    auto e = std::make_shared<Event>(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0);
    e->SetParameter(kEventParamTextInputSendText, text);
    return Send(e);
  }
  // Carries only a key code and modifiers, no characters, so it suits keys that move the caret;
  // characters go through Type.
  OSStatus Key(uint32_t code, uint32_t mods = 0) {
    auto e = std::make_shared<Event>(kEventClassKeyboard, kEventRawKeyDown, 0);
    e->SetParameter(kEventParamKeyCode, code);
    e->SetParameter(kEventParamKeyModifiers, mods);
    return Send(e);
  }
  static std::u16string Text(TXNObject o) {
    std::u16string s;
    EXPECT_EQ(TXNGetData(o, 0, kTXNEndOffset, s), noErr);
    return s;
  }
  static std::pair<TXNOffset, TXNOffset> Sel(TXNObject o) {
    TXNOffset a = 0, b = 0;
    TXNGetSelection(o, &a, &b);
    return {a, b};
  }

  WindowRef window = nullptr;
  std::vector<TXNObject> objects;
};

TEST_F(TxnTest, DataKeepsEveryUnitAndReplacesRanges) {
  TXNObject o = Make(0);
  const std::u16string odd{u'a', 0, 0xD800, u'\r', 0xDC00, u'z'}; // NUL and lone surrogates
  // The length is passed separately, so the NUL does not end the text. Return is stored even in
  // this single-line object; only a typed Return is refused.
  ASSERT_EQ(TXNSetData(o, odd.data(), odd.size(), 0, kTXNEndOffset), noErr);
  EXPECT_EQ(Text(o), odd);
  EXPECT_EQ(Sel(o), (std::pair<TXNOffset, TXNOffset>{6, 6})) << "caret after the new units";
  // Reversed and out-of-range offsets are put in order and clamped.
  ASSERT_EQ(TXNSetData(o, u"XY", 2, 99, 1), noErr);
  // Offsets 99 and 1 become 1 to 6, so only the leading "a" survives in front of "XY".
  EXPECT_EQ(Text(o), u"aXY");
  std::u16string part;
  TXNGetData(o, 1, 2, part);
  EXPECT_EQ(part, u"X");
  EXPECT_EQ(TXNSetSelection(o, 5, 0), noErr);
  // 5 and 0 are swapped, then 5 is cut to the text's length of 3.
  EXPECT_EQ(Sel(o), (std::pair<TXNOffset, TXNOffset>{0, 3}));
  EXPECT_FALSE(TXNIsSelectionEmpty(o));
}

TEST_F(TxnTest, FocusedObjectTakesItsKeysAndCharacters) {
  TXNObject o = Make(0);
  EXPECT_EQ(Type(u"abc"), eventNotHandledErr) << "unfocused";
  TXNFocus(o, true);
  EXPECT_EQ(Type(u"abc"), noErr);
  EXPECT_EQ(Key(123), noErr);             // left
  EXPECT_EQ(Key(123, shiftKey), noErr);   // extend left
  // The caret goes from 3 to 2, then the shifted key extends from 2 to 1, which selects "b".
  EXPECT_EQ(Sel(o), (std::pair<TXNOffset, TXNOffset>{1, 2}));
  EXPECT_EQ(Type(u"\b"), noErr);
  // With a selection, backspace removes just that and not the character before it as well.
  EXPECT_EQ(Text(o), u"ac");
  EXPECT_EQ(Key(115), noErr);             // home
  EXPECT_EQ(Type(u"\x7f"), noErr);        // forward delete
  EXPECT_EQ(Text(o), u"c");
  EXPECT_EQ(Key(0), eventNotHandledErr) << "a letter's raw key is left to text input";
  EXPECT_EQ(Type(u"\r"), eventNotHandledErr) << "Return breaks no single line";
  EXPECT_EQ(Type(u"\x03"), eventNotHandledErr);
  EXPECT_EQ(Type(u"\t"), noErr);
  EXPECT_EQ(Text(o), u"\tc");

  TXNObject wrapping = Make(kTXNAlwaysWrapAtViewEdgeMask, Rect{40, 10, 100, 110});
  // Focus is taken from the first object before the second gets it, so the typing below has one
  // receiver.
  TXNFocus(o, false);
  TXNFocus(wrapping, true);
  EXPECT_EQ(Type(u"x\ry"), noErr);
  EXPECT_EQ(Type(u"\r"), noErr);
  EXPECT_EQ(Text(wrapping), u"x\ry\r");
  uint32_t lines = 0;
  EXPECT_EQ(TXNGetLineCount(wrapping, &lines), noErr);
  // "x", "y" and the empty line after the final Return.
  EXPECT_EQ(lines, 3u);

  // No user input: edits are refused, moving still works.
  const uint32_t tag = kTXNNoUserIOTag, on = 1;
  TXNSetTXNObjectControls(wrapping, false, 1, &tag, &on);
  EXPECT_EQ(Type(u"q"), eventNotHandledErr);
  EXPECT_EQ(Key(126), noErr);
  EXPECT_EQ(Text(wrapping), u"x\ry\r");
}

TEST_F(TxnTest, UndoTakesBackTypingAsOneEditAndRestoresTheSelection) {
  TXNObject o = Make(0);
  TXNFocus(o, true);
  EXPECT_FALSE(TXNCanUndo(o));
  TXNSetData(o, u"hello", 5, 0, kTXNEndOffset);
  TXNSetSelection(o, 1, 4);
  Type(u"a");
  Type(u"b");
  // "a" replaces the selected "ell", giving "hao", and "b" goes in after it.
  EXPECT_EQ(Text(o), u"habo");
  ASSERT_TRUE(TXNCanUndo(o));
  TXNUndo(o);
  EXPECT_EQ(Text(o), u"hello");
  EXPECT_EQ(Sel(o), (std::pair<TXNOffset, TXNOffset>{1, 4}));
  // TXNSetData made an undo step of its own, so the second undo goes back to the empty object.
  TXNUndo(o);
  EXPECT_EQ(Text(o), u"");
  EXPECT_FALSE(TXNCanUndo(o));
}

TEST_F(TxnTest, ClipboardCarriesLineBreaksAsNewlines) {
  TXNObject o = Make(kTXNAlwaysWrapAtViewEdgeMask);
  TXNSetData(o, u"a\rb", 3, 0, kTXNEndOffset);
  TXNSetSelection(o, 0, kTXNEndOffset);
  ASSERT_EQ(TXNCut(o), noErr);
  EXPECT_EQ(Text(o), u"");
  EXPECT_TRUE(TXNIsScrapPastable());
  ASSERT_EQ(TXNPaste(o), noErr);
  // Whatever form the breaks take on the clipboard, pasting has to give \r again; a newline left
  // in the text would fail here.
  EXPECT_EQ(Text(o), u"a\rb");

  TXNObject readOnly = Make(kTXNReadOnlyMask);
  // Read-only does not stop the program from setting the text. All of it is then selected, so a
  // cut or clear that went through would leave the object empty.
  TXNSetData(readOnly, u"keep", 4, 0, kTXNEndOffset);
  TXNSetSelection(readOnly, 0, 4);
  TXNCut(readOnly);
  TXNClear(readOnly);
  TXNPaste(readOnly);
  EXPECT_EQ(Text(readOnly), u"keep");
}

TEST_F(TxnTest, InlineInputStaysReplaceableUntilConfirmed) {
  TXNObject o = Make(0);
  TXNFocus(o, true);
  Type(u"x");
  // The fixed length says how many units at the start of the text are confirmed: 0 leaves all of
  // it replaceable, and 1 confirms a one-unit text entirely.
  auto update = [&](const std::u16string& text, uint32_t fixed) {
    auto e = std::make_shared<Event>(kEventClassTextInput, kEventTextInputUpdateActiveInputArea, 0);
    e->SetParameter(kEventParamTextInputSendText, text);
    e->SetParameter(kEventParamTextInputSendFixLen, fixed);
    return Send(e);
  };
  EXPECT_EQ(update(u"ka", 0), noErr);
  EXPECT_EQ(Text(o), u"xka");
  EXPECT_EQ(update(u"\u304B", 0), noErr);
  EXPECT_EQ(Text(o), u"x\u304B") << "the composition replaces its own inline text";
  EXPECT_EQ(update(u"\u304B", 1), noErr);
  Type(u"y");
  EXPECT_EQ(Text(o), u"x\u304By") << "confirmed text stays";
  TXNSetInlineInputEnabled(o, false);
  EXPECT_EQ(update(u"ka", 0), eventNotHandledErr);
  EXPECT_EQ(Text(o), u"x\u304By");
}

TEST_F(TxnTest, SingleLineScrollsSidewaysToShowTheCaret) {
  TXNObject o = Make(0, Rect{10, 10, 30, 60});
  std::u16string longText(200, u'm');
  // Setting the text leaves the caret at 200, far beyond a view 50 pixels wide.
  TXNSetData(o, longText.data(), longText.size(), 0, kTXNEndOffset);
  Rect view, dest, text;
  TXNShowSelection(o, true);
  TXNGetRectBounds(o, &view, &dest, &text);
  EXPECT_LT(dest.left, view.left) << "the text moved left to show the caret at its end";
  uint32_t lines = 0;
  TXNGetLineCount(o, &lines);
  EXPECT_EQ(lines, 1u);
  EXPECT_GT(text.bottom - text.top, 0);
  TXNSetSelection(o, 0, 0);
  TXNShowSelection(o, true);
  TXNGetRectBounds(o, &view, &dest, nullptr);
  // With the caret back at 0 the scroll must be undone completely, not just far enough to show
  // some text.
  EXPECT_EQ(dest.left, view.left);
}

TEST_F(TxnTest, DrawingStaysInsideTheViewAndEchoHidesText) {
  std::vector<uint32_t> pixels(200 * 100, 0xFFFFFFFF);
  CGrafPtr port = CreateNewPort();
  // Rows are 200 * 4 = 800 bytes apart. The port draws straight into the vector's memory, so the
  // vector must not be resized while the port exists.
  SetPortPixels(port, reinterpret_cast<uint8_t*>(pixels.data()), 200 * 4, 32, Rect{0, 0, 100, 200});
  TXNObject o = Make(0, Rect{10, 10, 40, 110});
  // 26 wide letters overrun the 100-pixel view, so unclipped drawing would mark pixels to its
  // right.
  TXNSetData(o, u"WWWWWWWWWWWWWWWWWWWWWWWWWW", 26, 0, kTXNEndOffset);
  TXNSetSelection(o, 0, 0);
  TXNDraw(o, port);
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if ((pixels[static_cast<size_t>(y * 200 + x)] & 0xFFFFFF) != 0xFFFFFF)
        (x >= 10 && x < 110 && y >= 10 && y < 40 ? inside : outside)++;
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);

  // Echo: the same number of units, drawn as stars (different pixels).
  std::vector<uint32_t> plain(pixels);
  // Wiped in place, so the second drawing is compared without remains of the first and the port's
  // pointer stays valid.
  std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFF);
  TXNEchoMode(o, u'*', true);
  TXNDraw(o, port);
  EXPECT_NE(pixels, plain);
  EXPECT_EQ(Text(o).size(), 26u);
  DisposePort(port);
}

// The input method through the window: Qt's events become inline input
// routed to the window's target, and Qt's questions are answered from it.
class InputMethodTest : public TxnTest {
protected:
  // Takes events off the queue without waiting until none is left, including those that handlers
  // post meanwhile.
  void Pump() {
    EventPtr e;
    while (ReceiveNextEvent(0, nullptr, 0, true, e) == noErr)
      SendEventToEventTarget(e.get(), GetEventDispatcherTarget());
  }
  void Compose(const std::u16string& commit, const std::u16string& preedit, int32_t caret = -1) {
    SimulateInputMethod(window, commit, preedit, caret);
    Pump();
  }
  void SetUp() override {
    TxnTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it is checked again here. The
    // flush keeps earlier events out of the first Pump.
    if (!IsSkipped())
      FlushEventQueue(GetMainEventQueue());
  }
};

TEST_F(InputMethodTest, CompositionReachesTheFocusedObjectThroughTheWindow) {
  TXNObject other = Make(0, Rect{40, 10, 60, 110});
  TXNObject o = Make(0);
  TXNFocus(o, true);
  SimulateKey(window, 0, u"x", 0, true);
  Pump();
  EXPECT_EQ(Text(o), u"x") << "a typed key comes back as text input for the window";
  Compose(u"", u"ka");
  EXPECT_EQ(Text(o), u"xka");
  Compose(u"", u"\u304B");
  EXPECT_EQ(Text(o), u"x\u304B") << "the composition replaces its own inline text";
  Compose(u"\u304B", u"");
  Compose(u"", u"");
  EXPECT_EQ(Text(o), u"x\u304B") << "committed text stays";
  Compose(u"a", u"bcd", 1);
  EXPECT_EQ(Text(o), u"x\u304Babcd");
  // "x", the kana and the committed "a" fill offsets 0 to 2, so the composition starts at 3 and
  // its caret 1 lies at 4.
  EXPECT_EQ(Sel(o), (std::pair<TXNOffset, TXNOffset>{4, 4})) << "the caret inside the composition";
  Compose(u"", u"b");
  EXPECT_EQ(Text(o), u"x\u304Bab");
  EXPECT_EQ(Sel(o), (std::pair<TXNOffset, TXNOffset>{4, 4})) << "after it without a caret";
  Compose(u"", u"");
  EXPECT_EQ(Text(o), u"x\u304Ba") << "an empty update drops the composition";

  // A reset without a composition leaves a selection alone.
  TXNSetSelection(o, 0, kTXNEndOffset);
  // Were the selection taken for a composition, this empty update would delete the whole text.
  Compose(u"", u"");
  EXPECT_EQ(Text(o), u"x\u304Ba");

  // A composition under way when the focus moves stays as typed, and the
  // next object starts fresh.
  TXNSetSelection(o, kTXNEndOffset, kTXNEndOffset);
  Compose(u"", u"zz");
  TXNFocus(o, false);
  TXNFocus(other, true);
  // This reaches the newly focused object, which has no composition to drop; "zz" in the first
  // must survive it.
  Compose(u"", u"");
  EXPECT_EQ(Text(o), u"x\u304Bazz");
  Compose(u"q", u"");
  EXPECT_EQ(Text(other), u"q");
  EXPECT_EQ(Text(o), u"x\u304Bazz");
}

TEST_F(InputMethodTest, QuestionsAreAnsweredFromTheFocusedObject) {
  EXPECT_FALSE(QueryInputMethod(window).enabled) << "no text object";
  TXNObject o = Make(0);
  InputMethodAnswer a = QueryInputMethod(window);
  EXPECT_FALSE(a.enabled) << "unfocused";
  EXPECT_EQ(a.height, 0);

  TXNFocus(o, true);
  TXNSetData(o, u"abc", 3, 0, kTXNEndOffset);
  TXNSetSelection(o, 0, 0);
  a = QueryInputMethod(window);
  EXPECT_TRUE(a.enabled);
  // At offset 0 the caret stands at the frame's left and top, both 10.
  EXPECT_EQ(a.x, 10);
  EXPECT_EQ(a.y, 10);
  EXPECT_GT(a.height, 0);
  EXPECT_EQ(a.selection, u"");
  TXNSetSelection(o, 1, 3);
  a = QueryInputMethod(window);
  EXPECT_GT(a.x, 10) << "the caret at the selection's end";
  EXPECT_EQ(a.selection, u"bc");

  // Input methods are off where inline input is, and a secret is not
  // handed out.
  TXNSetInlineInputEnabled(o, false);
  EXPECT_FALSE(QueryInputMethod(window).enabled);
  // Inline input is switched on again so that echo mode alone accounts for the next refusal. "bc"
  // is still selected, yet the answer must come back empty.
  TXNSetInlineInputEnabled(o, true);
  TXNEchoMode(o, u'*', true);
  a = QueryInputMethod(window);
  EXPECT_FALSE(a.enabled);
  EXPECT_EQ(a.selection, u"");
}

} // namespace
} // namespace plat
