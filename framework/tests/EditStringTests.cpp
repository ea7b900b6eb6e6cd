//===- framework/tests/EditStringTests.cpp - The text field ---------------===//
#include "framework/tests/WindowTestSupport.h"

#include <memory>
#include <stdexcept>

#include "framework/controls/CEditString.h"
#include "framework/controls/CScrollBar.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CAlertPresenter.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CTracker.h"
#include "platform/ctl/PlatCtlTesting.h"

namespace Tarvo {
namespace {

using testing::WindowTest;
using EditStringLog = std::vector<std::string>;

std::string EditStringText(const CString& s) { return s.UTF8String(); }

// The clipboard through a scratch text object of the engine.
void SetClipboard(const std::u16string& units) {
  // The object only has to live until TXNCopy(), so it is deleted before returning and the copied
  // text outlives it. The length is passed with the data, so a string that contains a zero unit
  // goes in whole.
  plat::TXNObject o = nullptr;
  plat::TXNNewObject(nullptr, plat::Rect{0, 0, 20, 100}, plat::kTXNAlwaysWrapAtViewEdgeMask, &o,
                     nullptr);
  plat::TXNSetData(o, units.data(), units.size(), 0, plat::kTXNEndOffset);
  plat::TXNSetSelection(o, 0, plat::kTXNEndOffset);
  plat::TXNCopy(o);
  plat::TXNDeleteObject(o);
}
// Pastes into an empty scratch object and reads everything back. This shows what is on the
// clipboard without touching the field under test.
std::u16string Clipboard() {
  plat::TXNObject o = nullptr;
  plat::TXNNewObject(nullptr, plat::Rect{0, 0, 20, 100}, 0, &o, nullptr);
  plat::TXNPaste(o);
  std::u16string units;
  plat::TXNGetData(o, 0, plat::kTXNEndOffset, units);
  plat::TXNDeleteObject(o);
  return units;
}

/// A window that records its fields' value messages ("id kind") and
/// entered commands ("id"); it takes the commands when told.
class FieldWindow : public CWindow {
public:
  explicit FieldWindow(const CRectL& bounds = CRectL(100, 100, 500, 400))
      : CWindow(nullptr, kWin_Dialog, CFlags<unsigned long>(kWin_CanMove | kWin_CanTarget),
                CWindowState(kWinState_Normal, bounds), CObjID(), false) {
    BuildWindow();
  }
  // Teardown has to start here. Once this destructor is done, virtual calls reach CWindow's
  // versions instead of the overrides below, and the logs are gone.
  ~FieldWindow() override { DestructWindow(); }
  EditStringLog values;
  EditStringLog commands;
  EditStringLog keys; // key-downs as "down <code>", characters as "char <code>"
  bool takeCommands = false;
  // Logs the message and still passes it to CWindow, so recording does not change how the window
  // treats keys. A key that the focused field takes for itself leaves no entry here.
  bool HandleKeyboard(const CKeyboardMessage& msg) override {
    if (msg.ID() == kMsg_KeyDown)
      keys.push_back("down " + std::to_string(msg.Key().KeyCode()));
    else if (msg.ID() == kMsg_KeyChar)
      keys.push_back("char " + std::to_string(msg.Key().Character()));
    return CWindow::HandleKeyboard(msg);
  }
  // Returns true without calling the base class, so value messages end at this window.
  bool HandleValue(const CValueMessage& msg) override {
    values.push_back(std::to_string(msg.ID().Value()) + " " + std::to_string(msg.Kind()));
    return true;
  }
  // The command is logged whether or not it is taken. With takeCommands false, the answer is left
  // to CWindow.
  bool HandleCommand(const CCommandMessage& msg) override {
    commands.push_back(std::to_string(msg.ID().Value()));
    return takeCommands || CWindow::HandleCommand(msg);
  }
};

void EditStringDispatchPending() {
  // A zero timeout keeps the loop from waiting, and removing each event from the queue keeps it
  // from receiving the same one again. Events posted by a handler during the loop are delivered in
  // the same call.
  plat::EventPtr e;
  while (plat::ReceiveNextEvent(0, nullptr, 0, true, e) == plat::noErr)
    plat::SendEventToEventTarget(e.get(), plat::GetEventDispatcherTarget());
}

class EditStringTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A skip inside the base SetUp() only returns from that function, so it has to be tested for
    // again here.
    if (IsSkipped())
      return;
    // Input left in the queue by an earlier test would otherwise be delivered to this test's
    // window.
    plat::FlushEventQueue(plat::GetMainEventQueue());
  }
  // Creates a field with the given identifier and fills in what the tests rarely vary. The tests
  // never delete the result; the parent is passed to the constructor. A maxCharacters of 0 sets no
  // limit.
  CEditString* Field(CView& parent, const CRectL& frame, long id, unsigned long options = 0,
                     long maxCharacters = 0, ETextAlign align = kAlign_Default) {
    return new CEditString(parent, frame, CEditString::DefaultWhiteSpace(), kView_NoOptions,
                           kBind_Fixed, CObjID(id), options,
                           *CDrawTools::Get(true)->GetFont(kFont_UI), align, maxCharacters);
  }
  // Sends one key and dispatches what it queued, so a test can check the outcome on the next line.
  void Key(CWindow& w, uint32_t code, const std::u16string& text, uint32_t mods = 0) {
    plat::SimulateKey(w.GetOSWindow(), code, text, mods, true);
    EditStringDispatchPending();
  }
  void Type(CWindow& w, const std::string& ascii) {
    // The character travels in the text; the key code matters less here, so letters other than 'x'
    // all go out with code 0.
    for (char c : ascii)
      Key(w, c == 'x' ? 7 : 0, std::u16string(1, static_cast<char16_t>(c)));
  }
  static long SelStart(CEditString* f) {
    long a = 0, b = 0;
    f->GetSelection(a, b);
    return a;
  }
};

TEST_F(EditStringTest, AFieldFromAnEmptyDescription) {
  FieldWindow w;
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CEditString"));
  ASSERT_NE(builder, nullptr);
  // Nothing is set in this description, so the sizes and flags checked below are the builder's
  // defaults.
  CExpressView layout;
  builder->Measure(w, layout);
  const CFont& ui = *CDrawTools::Get(true)->GetFont(kFont_UI);
  CFontMetrics m;
  // The expected size is worked out from the UI font's own metrics and the width of one "0", so
  // the test holds no fixed pixel size and follows a change of font.
  w.GetPort()->FontMetrics(ui, m);
  const CRectL frame = CEditString::DefaultFrameSize();
  const int32_t zero = w.GetPort()->StringWidth(CString("0"), ui, CTextFlags(0));
  EXPECT_EQ(layout.MeasuredWidth(), zero + 2 + frame.left + frame.right + 1 + 1);
  EXPECT_EQ(layout.MeasuredHeight(),
            m.ascent + m.descent + m.leading + frame.top + frame.bottom + 1 + 2);

  auto* field = dynamic_cast<CEditString*>(builder->Build(w, layout));
  ASSERT_NE(field, nullptr);
  const uint32_t f = field->EditFlags();
  EXPECT_FALSE(f & CEditString::kMultiLine);
  EXPECT_TRUE(f & CEditString::kFramed);
  EXPECT_EQ(f & (CEditString::kIgnoreTab | CEditString::kIgnoreEscape),
            CEditString::kIgnoreTab | CEditString::kIgnoreEscape);
  EXPECT_EQ(field->Alignment(), kAlign_Default);
  EXPECT_EQ(field->MaxCharacters(), 0);
  const CRectL t = ThemeFrameSize(kThemeFrame_EditText);
  // The white space is the theme's frame plus fixed margins, which differ by side. If the theme
  // frame were 2 on each side, the result would be 4 left, 4 top, 3 right and 4 bottom.
  EXPECT_EQ(field->WhiteSpace(), CRectL(1 + t.left + 1, 1 + t.top + 1, 1 + t.right, 2 + t.bottom));
  EXPECT_TRUE(field->IsTabStopView());

  // "text_framed" wins over the options in both directions.
  CExpressView bare;
  // Here the options are silent and 0 adds kEdit_NoFrame. In the second description, 1 removes
  // kEdit_NoFrame from the given options and leaves kEdit_MultiLine in place.
  bare.SetLong("text_framed", 0);
  EXPECT_TRUE(YvoTextOptions(bare, 0).Any(kEdit_NoFrame));
  CExpressView framed;
  framed.SetLong("text_options", kEdit_NoFrame | kEdit_MultiLine);
  framed.SetLong("text_framed", 1);
  EXPECT_EQ(YvoTextOptions(framed, 0).Get(), kEdit_MultiLine);
}

TEST_F(EditStringTest, TypingReportsEditingChangesAndTheCommitWhenTabMovesOn) {
  FieldWindow w;
  auto* first = Field(w, CRectL(10, 10, 150, 32), 7);
  auto* second = Field(w, CRectL(10, 40, 150, 62), 8);
  w.Open();
  // Nothing but opening the window has given the focus, and the field created first got it.
  ASSERT_TRUE(first->IsBullseye());
  ASSERT_TRUE(first->IsEditable());
  Type(w, "abc");
  EXPECT_EQ(EditStringText(first->GetString()), "abc");
  Key(w, 48, u"\t");
  EXPECT_TRUE(second->IsBullseye()) << "Tab is passed on to the window's tab order";
  EXPECT_EQ(EditStringText(first->GetString()), "abc");
  // Kind 1 comes when a field starts editing, kind 2 for each change and kind 4 for the commit. So
  // field 7 starts, reports a, b and c, and commits before field 8 starts. SetString() and the key
  // itself add nothing else.
  EXPECT_EQ(w.values, (EditStringLog{"7 1", "7 2", "7 2", "7 2", "7 4", "8 1"}));

  // After SetIgnoreTab(false) the text gets the tab.
  second->SetIgnoreTab(false);
  Key(w, 48, u"\t");
  EXPECT_TRUE(second->IsBullseye());
  EXPECT_EQ(EditStringText(second->GetString()), "\t");
}

// A framed field wears the focus ring while it holds the keyboard focus:
// the ring goes with Tab to the next field and off with the window's
// activation; a frameless field (a list's in-place editor) wears none.
TEST_F(EditStringTest, TheFocusRingFollowsTheFocusedFramedField) {
  FieldWindow w;
  auto* first = Field(w, CRectL(20, 20, 150, 42), 7);
  auto* second = Field(w, CRectL(20, 60, 150, 82), 8);
  auto* bare = Field(w, CRectL(20, 100, 150, 122), 9, kEdit_NoFrame);
  w.Open();
  // Each pixel check in this test comes after an Idle(), which lets the window draw. Border() is
  // also checked directly after a change of activation, with no Idle() between.
  Idle();
  // The ring's colour just outside a field's rectangle, at its middle row.
  const uint32_t ringColour = 0xFF7DA3D0;
  // Counts how many sides show the ring, from 0 to 4, with one sample per side. Right and bottom
  // lie just outside the rectangle, so left - 2 and right + 1 are both the second pixel out. A
  // view of (20, 20, 150, 42) is sampled at x 18 and 151 on row 31, and at y 18 and 43 in column
  // 85.
  auto ringed = [&](const CEditString& f) {
    CRectL r;
    f.GetView(r);
    const int32_t y = (r.top + r.bottom) / 2, x = (r.left + r.right) / 2;
    const int32_t points[4][2] = {{r.left - 2, y}, {r.right + 1, y}, {x, r.top - 2}, {x, r.bottom + 1}};
    int n = 0;
    for (const auto& p : points)
      n += plat::GetWindowBackingPixel(w.GetOSWindow(), p[0], p[1]) == ringColour ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(first->IsBullseye());
  EXPECT_TRUE(first->HasTargetRing());
  EXPECT_FALSE(bare->HasTargetRing());
  EXPECT_NE(first->Border(), nullptr);
  EXPECT_EQ(ringed(*first), 4);
  EXPECT_EQ(ringed(*second), 0);

  Key(w, 48, u"\t");
  Idle();
  ASSERT_TRUE(second->IsBullseye());
  EXPECT_EQ(first->Border(), nullptr);
  EXPECT_EQ(ringed(*first), 0) << "the field that lost the focus keeps its ring";
  EXPECT_EQ(ringed(*second), 4);

  Key(w, 48, u"\t");
  Idle();
  ASSERT_TRUE(bare->IsBullseye());
  EXPECT_EQ(bare->Border(), nullptr);
  EXPECT_EQ(ringed(*second), 0);
  EXPECT_EQ(ringed(*bare), 0);

  // The frameless field had the focus and no ring to lose. A framed field must hold the focus for
  // the deactivation to show anything.
  ASSERT_TRUE(first->BecomeBullseye(false));
  w.Deactivate();
  EXPECT_EQ(first->Border(), nullptr) << "an inactive window shows no ring";
  w.Activate();
  EXPECT_NE(first->Border(), nullptr);
}

TEST_F(EditStringTest, MaximumLengthRefusesWhatDoesNotFitButNotControlKeys) {
  // Declared before the window, so they are destroyed after it and still receive whatever is
  // reported while the window is torn down.
  CRecordingPresenter presenter;
  CScopedPresenter scope{presenter};
  FieldWindow w;
  auto* field = Field(w, CRectL(10, 10, 150, 32), 7, 0, 3);
  w.Open();
  Type(w, "abc");
  // Selects the "b". Typing x then gives 3 - 1 + 1 = 3 characters, which fits the maximum exactly.
  // The y that follows has no selection to replace and would be the fourth, so it is refused with
  // a beep.
  field->SetSelection(1, 2);
  Type(w, "x");
  EXPECT_EQ(EditStringText(field->GetString()), "axc") << "one character replaces the selection";
  EXPECT_TRUE(presenter.Entries().empty());
  Type(w, "y");
  EXPECT_EQ(EditStringText(field->GetString()), "axc");
  ASSERT_EQ(presenter.Entries().size(), 1u);
  EXPECT_TRUE(presenter.Entries()[0].beep);
  // The caret stands after the x, at 2. The arrow takes it to 1 and Backspace removes the "a". The
  // field is full at that point, so counting the Backspace character as new text would refuse it
  // and add a second beep.
  Key(w, 123, u"");   // left arrow
  Key(w, 51, u"\b");  // Backspace
  EXPECT_EQ(EditStringText(field->GetString()), "xc");
  EXPECT_EQ(presenter.Entries().size(), 1u);
}

TEST_F(EditStringTest, ReturnBreaksLinesOrCommitsAndControlCIsNeverEnter) {
  FieldWindow w;
  auto* multi = Field(w, CRectL(10, 10, 150, 80), 7, kEdit_MultiLine);
  w.Open();
  Type(w, "a");
  Key(w, 36, u"\r");
  Type(w, "b");
  // The line break is stored as a single carriage return, not as a line feed.
  EXPECT_EQ(EditStringText(multi->GetString()), "a\rb");
  EXPECT_EQ(multi->GetLineCount(), 2);
  EXPECT_TRUE(w.commands.empty());

  // From here Return commits instead of adding a line: the text stays as it was, kind 4 is
  // reported and the field's identifier is sent as a command.
  multi->SetReturnIsEnter(true);
  w.values.clear();
  // Makes the window take the command, so it ends there and is not passed to CWindow.
  w.takeCommands = true;
  Key(w, 36, u"\r");
  EXPECT_EQ(EditStringText(multi->GetString()), "a\rb");
  EXPECT_EQ(w.values, (EditStringLog{"7 4"}));
  EXPECT_EQ(w.commands, (EditStringLog{"7"}));

  w.values.clear();
  // Control-C and the Enter key both carry character 3. Only the key code and the modifier tell
  // them apart, so a check of the character alone would commit here.
  Key(w, 8, u"\x03", plat::controlKey); // Control-C
  EXPECT_TRUE(w.values.empty());
  Key(w, 76, u"\x03"); // the Enter key
  EXPECT_EQ(w.values, (EditStringLog{"7 4"}));
}

TEST_F(EditStringTest, ClipboardKeysAndTheLimitsOfPasswordAndReadOnlyFields) {
  FieldWindow w;
  auto* plain = Field(w, CRectL(10, 10, 150, 32), 7, 0, 2);
  auto* secret = Field(w, CRectL(10, 40, 150, 62), 8, kEdit_Password);
  auto* fixed = Field(w, CRectL(10, 70, 150, 92), 9, kEdit_ReadOnly);
  w.Open();
  // Fills the field to its maximum of 2, so that the paste below has a limit to exceed.
  Type(w, "ab");
  Key(w, 0, u"a", plat::cmdKey);  // select all
  Key(w, 8, u"c", plat::cmdKey);  // copy
  EXPECT_EQ(Clipboard(), u"ab");

  // Paste does not check the maximum length and keeps every unit.
  SetClipboard(std::u16string{u'x', 0, 0xD800, u'\r', u'y'});
  Key(w, 9, u"v", plat::cmdKey);
  std::u16string units;
  // Read as raw units from the text object, because the string holds a zero and an unpaired
  // surrogate, and UTF-8 has no form for the latter.
  plat::TXNGetData(plain->TextObject(), 0, plat::kTXNEndOffset, units);
  EXPECT_EQ(units, (std::u16string{u'x', 0, 0xD800, u'\r', u'y'}));
  SetClipboard(std::u16string(1 << 20, u'm'));
  // Without this the million units would join the five already there, and the length would be
  // 1048581 instead of 1048576.
  plain->SelectAll();
  plain->DoPaste();
  EXPECT_EQ(plain->StringLength(), 1ul << 20);

  // A secret never reaches the clipboard.
  SetClipboard(u"before");
  secret->SetString(CString("hunter2"), false, false);
  ASSERT_TRUE(secret->BecomeBullseye(false));
  Key(w, 8, u"c", plat::cmdKey);
  Key(w, 7, u"x", plat::cmdKey);
  secret->DoCopy();
  secret->DoCut();
  EXPECT_EQ(Clipboard(), u"before");
  EXPECT_EQ(EditStringText(secret->GetString()), "hunter2");

  // Read-only: Cut, Clear and Paste are inert, Copy works.
  fixed->SetString(CString("keep"), false, false);
  ASSERT_TRUE(fixed->BecomeBullseye(false));
  fixed->DoCut();
  fixed->DoClear();
  // The clipboard still holds "before" here, so a paste that worked would show up in the text.
  fixed->DoPaste();
  Type(w, "z");
  EXPECT_EQ(EditStringText(fixed->GetString()), "keep");
  fixed->DoCopy();
  EXPECT_EQ(Clipboard(), u"keep");
  EXPECT_FALSE(fixed->CanPaste());
}

TEST_F(EditStringTest, FunctionKeysCommandKeysInlineInputAndFieldsWithoutIdentifier) {
  FieldWindow w;
  auto* field = Field(w, CRectL(10, 10, 150, 32), 7);
  auto* anonymous = Field(w, CRectL(10, 40, 150, 62), 0);
  w.Open();
  ASSERT_TRUE(field->IsBullseye());
  // Also selects the whole text, which is what the function keys below copy and cut.
  field->SetString(CString("abc"), false, false);
  Key(w, 99, u"");  // F3 copies
  Key(w, 120, u""); // F2 cuts
  EXPECT_EQ(EditStringText(field->GetString()), "");
  Key(w, 118, u""); // F4 pastes
  EXPECT_EQ(EditStringText(field->GetString()), "abc");
  // The field handled all three function keys itself, so the window saw none of them.
  EXPECT_TRUE(w.keys.empty());
  // The same key that cut the text before now leaves it alone and is passed on to the window, as
  // "down 120" below shows.
  field->SetIgnoreFKeys(true);
  Key(w, 120, u"");
  EXPECT_EQ(EditStringText(field->GetString()), "abc");
  Key(w, 13, u"w", plat::cmdKey); // a Command key the field does not take
  EXPECT_EQ(w.keys, (EditStringLog{"down 120", "down 13"}));

  // Inline input changes the text and reports it.
  w.values.clear();
  // The event is built by hand and sent directly to the window's target, so no queue has to be
  // emptied afterwards. With a fixed length of 0 none of the text is confirmed yet, but
  // GetString() already includes it.
  auto input = std::make_shared<plat::Event>(plat::kEventClassTextInput, 1, 0);
  input->SetParameter(plat::kEventParamTextInputSendText, std::u16string(u"\u3042"));
  input->SetParameter(plat::kEventParamTextInputSendFixLen, 0u);
  plat::SendEventToEventTarget(input.get(), plat::GetWindowEventTarget(w.GetOSWindow()));
  EXPECT_EQ(EditStringText(field->GetString()), "abc\u3042");
  EXPECT_EQ(w.values, (EditStringLog{"7 2"}));

  // Without an identifier: no messages, and Return goes on to the window.
  ASSERT_TRUE(anonymous->BecomeBullseye(false));
  w.values.clear();
  w.keys.clear();
  Type(w, "q");
  Key(w, 36, u"\r");
  EXPECT_TRUE(w.values.empty());
  // The q was taken by the field and is not in the log. The 13 here is the character that Return
  // carries, while the "down 13" above is the key code of Command-W.
  EXPECT_EQ(w.keys, (EditStringLog{"char 13"}));

  // Deactivation ends the editing with a commit.
  ASSERT_TRUE(field->BecomeBullseye(false));
  // Cleared after the focus change, so the kind 1 message from starting to edit is not counted.
  // The commit comes even though nothing was typed since then.
  w.values.clear();
  w.Deactivate();
  EXPECT_FALSE(field->IsEditable());
  EXPECT_EQ(w.values, (EditStringLog{"7 4"}));
}

TEST_F(EditStringTest, TheInputMethodTypesIntoTheFocusedFieldThroughItsWindow) {
  FieldWindow w;
  auto* field = Field(w, CRectL(10, 10, 150, 32), 7);
  auto* secret = Field(w, CRectL(10, 40, 150, 62), 8, kEdit_Password);
  w.Open();
  ASSERT_TRUE(field->IsBullseye());
  const plat::InputMethodAnswer a = plat::QueryInputMethod(w.GetOSWindow());
  EXPECT_TRUE(a.enabled);
  EXPECT_GT(a.height, 0);
  // Opening the window has already reported the start of editing, which is not part of this check.
  w.values.clear();
  // First "ka" arrives as text still being composed, then the finished character arrives with
  // nothing left to compose. The finished character replaces "ka" instead of following it, and
  // each step reports one change.
  plat::SimulateInputMethod(w.GetOSWindow(), u"", u"ka");
  EditStringDispatchPending();
  plat::SimulateInputMethod(w.GetOSWindow(), u"\u304B", u"");
  EditStringDispatchPending();
  EXPECT_EQ(EditStringText(field->GetString()), "\u304B");
  EXPECT_EQ(w.values, (EditStringLog{"7 2", "7 2"}));

  // Not in a password field: its keys arrive as plain keys.
  ASSERT_TRUE(secret->BecomeBullseye(false));
  EXPECT_FALSE(plat::QueryInputMethod(w.GetOSWindow()).enabled);
}

TEST_F(EditStringTest, EditCommandsAndUndoWhileEditing) {
  FieldWindow w;
  auto* field = Field(w, CRectL(10, 10, 150, 32), 7);
  auto* other = Field(w, CRectL(10, 40, 150, 62), 8);
  w.Open();
  EXPECT_FALSE(field->CanUndo());
  // Both letters form one undo step: a single Undo empties the field, and a second one finds
  // nothing left.
  Type(w, "ab");
  ASSERT_TRUE(field->CanUndo());
  // Commands go directly to the field in this test, so the return value is the field's own answer
  // and not the window's.
  EXPECT_TRUE(field->HandleCommand(CCommandMessage(kCmnd_Undo.ID())));
  EXPECT_EQ(EditStringText(field->GetString()), "");
  EXPECT_FALSE(field->HandleCommand(CCommandMessage(kCmnd_Undo.ID()))) << "nothing to undo";
  field->SetString(CString("xyz"), false, false);
  field->SetSelection(0, 1);
  EXPECT_TRUE(field->HandleCommand(CCommandMessage(kCmnd_Clear.ID())));
  EXPECT_EQ(EditStringText(field->GetString()), "yz");
  EXPECT_TRUE(field->HandleCommand(CCommandMessage(kCmnd_SelectAll.ID())));
  EXPECT_TRUE(field->HasSelection());
  // A field that is not editing leaves the commands alone.
  EXPECT_FALSE(other->HandleCommand(CCommandMessage(kCmnd_SelectAll.ID())));

  // Menu enabling: 1 enabled, 0 disabled, -1 handled without an answer,
  // -2 not handled.
  class Item : public CMenuItem {
  public:
    using CMenuItem::CMenuItem;
    int enabled = -1;
    void SetEnabled(bool on, CMenu*, unsigned long) override { enabled = on; }
  };
  auto ask = [](CEditString* f, CItemID id) {
    // Each question gets a new item that starts at -1, so an answer from an earlier question
    // cannot be mistaken for this one.
    Item item(id);
    return f->HandleMenu(CMenuMessage(id, &item, false)) ? item.enabled : -2;
  };
  // Gives Copy and Cut a selection to work on before their menu items are asked about.
  field->SelectAll();
  EXPECT_EQ(ask(field, kCmnd_Copy.ID()), 1);
  EXPECT_EQ(ask(field, kCmnd_Cut.ID()), 1);
  EXPECT_EQ(ask(field, kCmnd_SelectAll.ID()), 1);
  EXPECT_EQ(ask(other, kCmnd_Copy.ID()), -2);
  // Combines two limits. Copy is refused because of the password, since a field that is only
  // read-only can copy. Clear and Paste are refused because of read-only.
  auto* secret = Field(w, CRectL(10, 70, 150, 92), 9, kEdit_Password | kEdit_ReadOnly);
  secret->SetString(CString("pw"), false, false);
  ASSERT_TRUE(secret->BecomeBullseye(false));
  EXPECT_EQ(ask(secret, kCmnd_Copy.ID()), 0);
  EXPECT_EQ(ask(secret, kCmnd_Clear.ID()), 0);
  EXPECT_EQ(ask(secret, kCmnd_Paste.ID()), 0);
  // Undo without anything to undo is left unhandled, so others may still answer it. The other
  // commands above are handled and disabled.
  EXPECT_EQ(ask(secret, kCmnd_Undo.ID()), -2) << "nothing to undo";
}

TEST_F(EditStringTest, SetStringSelectsAllAndSendsNoChange) {
  FieldWindow w;
  auto* field = Field(w, CRectL(10, 10, 150, 32), 7);
  w.Open();
  w.values.clear();
  field->SetString(CString("new"), false, false);
  // Moves the selection away so that the next call has something to restore. That call sets the
  // same text again and still selects all of it, so equal text is not skipped.
  field->SetSelection(1, 1);
  field->SetString(CString("new"), false, false);
  long a = 0, b = 0;
  field->GetSelection(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 3);
  EXPECT_TRUE(w.values.empty());

  // Commits refused by the validator send nothing; a nested commit does nothing.
  static int calls = 0;
  // The validator's answer depends on the data pointer. It is null here, so every commit is
  // refused.
  field->SetValidateCallback([](CEditString&, void* data, bool) { ++calls; return data != nullptr; },
                             nullptr);
  EXPECT_FALSE(field->Entered());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(w.values.empty());
  field->ClearValidateCallback();
  EXPECT_TRUE(field->Entered());
  EXPECT_EQ(w.values, (EditStringLog{"7 4"}));
}

TEST_F(EditStringTest, AutoGrowOptionsAreClampedAndGrowthFollowsTheAnchor) {
  FieldWindow w;
  auto* field = Field(w, CRectL(100, 10, 140, 32), 7);
  // Values that are too small are raised: the minimum width from 1 to 3, the maximum width from 0
  // to 3, and both line counts from 0 to 1.
  field->SetAutoGrowOptions(kPos_TopLeft, 1, 0, 0, 0);
  EXPECT_EQ(field->MinGrowWidth(), 3);
  EXPECT_EQ(field->MaxGrowWidth(), 3);
  EXPECT_EQ(field->MinGrowLines(), 1);
  EXPECT_EQ(field->MaxGrowLines(), 1);

  field->SetAutoGrowOptions(kPos_MiddleRight, 3, 60, 1, 3);
  field->SetString(CString("a much longer text than before"), false, false);
  // The text is already in place when growing is switched on, so the switch itself has to fit the
  // field to it. With the anchor on the right, the new width is added on the left.
  field->SetAutoGrow(true);
  CRectL r;
  field->GetEnclosureView(r);
  EXPECT_EQ(r.right, 140) << "the right edge stays";
  EXPECT_LT(r.left, 100);

  auto* centred = Field(w, CRectL(200, 50, 240, 72), 8);
  centred->SetAutoGrowOptions(kPos_Center, 3, 100, 1, 3);
  centred->SetString(CString("wider text"), false, false);
  centred->SetAutoGrow(true);
  centred->GetEnclosureView(r);
  // 440 is twice the original centre, 200 + 240. A field of odd width cannot meet it exactly: 195
  // to 246 is 51 wide and adds up to 441, hence the tolerance of 1.
  EXPECT_LE(std::abs((r.left + r.right) - 440), 1) << "the centre stays";

  // A growth that would leave the parent is shifted back inside it.
  CRectL limit;
  w.GetView(limit);
  // The field already touches the parent's right edge and is anchored at its left, so any growth
  // would cross that edge. It must end at the limit and still be wider than its first 20.
  auto* edge = Field(w, CRectL(limit.right - 20, 90, limit.right, 112), 9);
  edge->SetAutoGrowOptions(kPos_TopLeft, 3, 150, 1, 3);
  edge->SetString(CString("text that grows to the right"), false, false);
  edge->SetAutoGrow(true);
  edge->GetEnclosureView(r);
  EXPECT_EQ(r.right, limit.right);
  EXPECT_GT(r.right - r.left, 20);
}

TEST_F(EditStringTest, TheTextIsDrawnInsideTheFieldOnly) {
  FieldWindow w;
  // Without a frame or focus ring, the dark pixels counted below come from the field's content.
  auto* field = Field(w, CRectL(20, 20, 120, 42), 7, kEdit_NoFrame);
  w.Open();
  Idle();
  // Counts pixels whose lowest byte is below 0x80. Right and bottom are excluded, so the area that
  // ends at 120 and the one that starts there share no column.
  auto dark = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x)
        n += (plat::GetWindowBackingPixel(w.GetOSWindow(), x, y) & 0xFF) < 0x80 ? 1 : 0;
    return n;
  };
  // Whatever the empty field already draws dark is counted first, so that only an increase is
  // taken as text.
  const int before = dark(20, 20, 120, 42);
  field->SetString(CString("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), false, false);
  Idle();
  EXPECT_GT(dark(20, 20, 120, 42), before);
  EXPECT_EQ(dark(120, 20, 200, 42), 0) << "a long line stays inside its field";
}

TEST_F(EditStringTest, AMultiLineFieldGrowsByLinesUpToItsMaximum) {
  FieldWindow w;
  auto* field = Field(w, CRectL(20, 200, 120, 220), 7, kEdit_MultiLine | kEdit_AutoGrow);
  field->SetAutoGrowOptions(kPos_BottomLeft, 3, 90, 1, 3);
  CRectL one, three, five;
  field->GetEnclosureView(one);
  // Setting the text is enough to resize the field, because it was created with kEdit_AutoGrow.
  field->SetString(CString("a\rb\rc"), false, false);
  field->GetEnclosureView(three);
  field->SetString(CString("a\rb\rc\rd\re"), false, false);
  field->GetEnclosureView(five);
  const CRectL& ws = field->WhiteSpace();
  // The height of one text line is what remains of the one-line field without its white space. If
  // that field were 20 high with 3 above and below, a line would be 14 and three lines would need
  // 3 * 14 + 6 = 48. With the bottom fixed, the top would move up by 28.
  const int32_t line = (one.bottom - one.top) - ws.top - ws.bottom;
  ASSERT_GT(line, 0);
  EXPECT_EQ(three.bottom - three.top, 3 * line + ws.top + ws.bottom);
  EXPECT_EQ(five.bottom - five.top, three.bottom - three.top) << "at most three lines";
  EXPECT_EQ(three.bottom, one.bottom) << "anchored at the bottom";
  // The maximum limits the height only; all five lines are still in the text.
  EXPECT_EQ(field->GetLineCount(), 5);
}

TEST_F(EditStringTest, AScrollingMultiLineFieldKeepsItsScrollBarInStepWithTheText) {
  FieldWindow w;
  // The bar needs both options: neither kEdit_CanScroll alone nor kEdit_MultiLine alone creates
  // one.
  EXPECT_EQ(Field(w, CRectL(10, 10, 150, 32), 6, kEdit_CanScroll)->ScrollBar(), nullptr)
      << "single-line";
  EXPECT_EQ(Field(w, CRectL(10, 40, 150, 62), 5, kEdit_MultiLine)->ScrollBar(), nullptr);
  auto* field = Field(w, CRectL(20, 100, 160, 160), 7, kEdit_MultiLine | kEdit_CanScroll);
  w.Open();
  CScrollBar* bar = field->ScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsVertical());
  const int32_t t = CScrollBar::DefaultThickness();
  const CRectL& ws = field->WhiteSpace();
  CRectL fieldView, barView;
  field->GetView(fieldView);
  bar->GetView(barView);
  EXPECT_EQ(barView.right, fieldView.right - ws.right + 1);
  EXPECT_EQ(barView.right - barView.left, t);
  EXPECT_EQ(barView.top, fieldView.top + ws.top);
  EXPECT_EQ(barView.bottom, fieldView.bottom - ws.bottom);
  plat::Rect view, dest;
  plat::TXNGetRectBounds(field->TextObject(), &view, &dest, nullptr);
  EXPECT_LE(dest.right, barView.left) << "the text leaves the bar's room";
  EXPECT_EQ(bar->GetMaximum(), 0) << "nothing to scroll yet";

  // Many lines: the caret at the end shows the last ones, and so does the bar.
  field->SetString(CString("1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12"), false, false);
  plat::TXNGetRectBounds(field->TextObject(), &view, &dest, nullptr);
  // The destination rectangle moves up as the text scrolls, so this difference is the scrolled
  // distance in pixels. A view top of 103 and a destination top of 40 would mean 63. The bar's
  // value uses the same unit and can be compared directly.
  const int32_t scrolled = int32_t(view.top) - dest.top;
  EXPECT_GT(scrolled, 0);
  EXPECT_GT(bar->GetMaximum(), 0);
  EXPECT_EQ(bar->GetValue(), scrolled);
  EXPECT_EQ(bar->GetValue(), bar->GetMaximum());

  // A press on the bar's up arrow scrolls the text by a line; the field
  // reports nothing of the bar's own messages.
  w.values.clear();
  {
    // The vertical coordinate comes first in this type. Half the thickness puts the point in the
    // middle of the bar, and 3 below its top puts it on the arrow.
    const plat::Point top{static_cast<int16_t>(barView.top + 3),
                          static_cast<int16_t>(barView.left + t / 2)};
    // Stands in for the mouse during tracking: it places the pointer on the arrow and returns
    // false to end the tracking after one step.
    plat::SetControlTrackStepForTesting([top](plat::Point& where) {
      where = top;
      return false;
    });
    // The click is expected in the bar's own coordinates, while the point given to the tracking
    // step stays in those of the port.
    const CPointL local = CPointL(top.h, top.v) - bar->LocalToPortOffset();
    bar->ClickView(CMouseClick(local, CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(),
                               kMsg_MouseDown.ID()));
    // The step is global to the platform layer and would otherwise also steer later tracking.
    plat::SetControlTrackStepForTesting(nullptr);
  }
  plat::TXNGetRectBounds(field->TextObject(), &view, &dest, nullptr);
  EXPECT_LT(int32_t(view.top) - dest.top, scrolled);
  EXPECT_EQ(int32_t(view.top) - dest.top, bar->GetValue());
  EXPECT_TRUE(w.values.empty());

  // The bar taken to the top shows the first line; a moving key brings the
  // caret back into view and the bar along.
  ASSERT_TRUE(field->BecomeBullseye(false));
  // Moves the bar from code and not by mouse. The text has to follow, or its destination top would
  // stay above the view top.
  bar->ChangeValue(0, false);
  plat::TXNGetRectBounds(field->TextObject(), &view, &dest, nullptr);
  EXPECT_EQ(dest.top, view.top);
  Key(w, 124, u""); // right arrow: the caret goes to the end
  plat::TXNGetRectBounds(field->TextObject(), &view, &dest, nullptr);
  EXPECT_EQ(int32_t(view.top) - dest.top, scrolled);
  EXPECT_EQ(bar->GetValue(), scrolled);

  // A taller field shows more: the bar stretches and its range shrinks.
  const double before = bar->GetMaximum().Value();
  // The rectangle holds a change for each edge, not a new position: only the bottom moves, by 40.
  // Showing 40 more pixels of the same text leaves 40 fewer to scroll.
  field->ChangeEnclosureView(CRectL(0, 0, 0, 40));
  CRectL taller;
  bar->GetView(taller);
  EXPECT_EQ(taller.bottom - taller.top, barView.bottom - barView.top + 40);
  EXPECT_EQ(bar->GetMaximum().Value(), before - 40);

  // The bar is drawn: its column is no longer the field's plain white.
  Idle();
  int marked = 0;
  // Samples one pixel per row down the middle of the bar. The mask drops the top byte, so only the
  // colour is compared with white.
  for (int32_t y = taller.top; y < taller.bottom; ++y)
    marked += (plat::GetWindowBackingPixel(w.GetOSWindow(), taller.left + t / 2, y) & 0xFFFFFF) !=
                      0xFFFFFF
                  ? 1
                  : 0;
  EXPECT_GT(marked, 0);
}

TEST_F(EditStringTest, DraggingAfterAClickSelects) {
  FieldWindow w;
  auto* field = Field(w, CRectL(10, 10, 150, 32), 7);
  w.Open();
  field->SetString(CString("hello world"), false, false);
  CRectL view;
  field->GetView(view);
  const CPointL start(view.left + 3, view.top + 8);   // before the first letter
  const CPointL end(view.right - 2, view.top + 8);    // past the last one
  // The click below takes a position local to the field, but the tracker's mouse state is global,
  // so the offset is added to the end point only.
  const CPointL g = field->LocalToGlobalOffset();
  // Held by shared pointer, so the step function can change the count through its by-value
  // capture, and copies of the function share one count.
  auto moves = std::make_shared<int>(0);
  // Must be set before the click, because the click runs the whole drag before it returns. The
  // first step moves the mouse past the last letter and the second releases the button.
  CTracker::SetStepFunction([moves, end, g](CTracker& t) {
    if ((*moves)++ == 0)
      t.HandleMouse(CMouseState(end + g, CKeyboardMod(), CSystemTime::Now()));
    else
      t.MouseUp();
  });
  field->Click(CMouseClick(start, CKeyboardMod(), CSystemTime::Now(), kID_PrimaryButton.ID(),
                           kMsg_MouseDown.ID()));
  CTracker::SetStepFunction(nullptr);
  long a = 0, b = 0;
  field->GetSelection(a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 11);
}

TEST_F(EditStringTest, AHiddenFieldKeepsItsTextFarAway) {
  FieldWindow w;
  auto* field = Field(w, CRectL(10, 10, 150, 32), 7);
  w.Open();
  plat::Rect shown, hidden;
  plat::TXNGetRectBounds(field->TextObject(), &shown, nullptr, nullptr);
  field->Hide();
  plat::TXNGetRectBounds(field->TextObject(), &hidden, nullptr, nullptr);
  // The text object moves by 10000 both ways instead of being emptied. A left edge of 13 would
  // become -9987, which still fits the rectangle's 16-bit coordinates.
  EXPECT_EQ(hidden.left, shown.left - 10000);
  EXPECT_EQ(hidden.top, shown.top - 10000);
  field->Show();
  plat::TXNGetRectBounds(field->TextObject(), &hidden, nullptr, nullptr);
  EXPECT_EQ(hidden.left, shown.left);
}

TEST_F(EditStringTest, AClickPlacesTheCaretAndAFieldThatThrowsReportsAndHandles) {
  FieldWindow w;
  auto* field = Field(w, CRectL(10, 10, 150, 32), 7);
  w.Open();
  field->SetString(CString("hello"), false, false);
  CRectL b;
  w.GetDesktopBounds(b);
  // The point is 145 across and 20 down in a field that spans 10 to 150 and 10 to 32, so it lies
  // inside the field but to the right of the short text.
  const plat::Point at{static_cast<int16_t>(b.top + 20), static_cast<int16_t>(b.left + 145)};
  // Press and release are both sent before anything is dispatched, so tracking started by the
  // press can find the release waiting.
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseDown, at, 1, 0);
  plat::SimulateMouse(w.GetOSWindow(), plat::kSimMouseUp, at, 1, 0);
  EditStringDispatchPending();
  long s = 0, e = 0;
  field->GetSelection(s, e);
  // SetString() had selected 0 to 5, so a start of 5 shows that the click really replaced the
  // selection with a caret at the end.
  EXPECT_EQ(s, 5);
  EXPECT_EQ(e, 5);

  class Throwing : public CEditString {
  public:
    using CEditString::CEditString;
    // Fails on every raw key, to show what happens when a handler throws while an event is being
    // dispatched.
    OSStatus HandleRawKey(THandlerInfo&) override { throw std::runtime_error("broken"); }
  };
  CRecordingPresenter presenter;
  CScopedPresenter scope{presenter};
  auto* bad = new Throwing(w, CRectL(10, 40, 150, 62), CEditString::DefaultWhiteSpace(),
                           kView_NoOptions, kBind_Fixed, CObjID(9), 0,
                           *CDrawTools::Get(true)->GetFont(kFont_UI), kAlign_Default, 0);
  auto key = std::make_shared<plat::Event>(plat::kEventClassKeyboard, plat::kEventRawKeyDown, 0);
  key->SetParameter(plat::kEventParamKeyCode, 0u);
  (void)bad;
  // The exception must not escape through the event dispatcher. It is caught and reported on the
  // way, and the event still counts as handled.
  EXPECT_EQ(plat::SendEventToEventTarget(key.get(), plat::GetWindowEventTarget(w.GetOSWindow())),
            plat::noErr);
  EXPECT_FALSE(presenter.Entries().empty()) << "the exception was reported";
}

} // namespace
} // namespace Tarvo
