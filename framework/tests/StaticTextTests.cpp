//===- framework/tests/StaticTextTests.cpp - Labels and hyperlinks --------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "framework/controls/CEditNumber.h"
#include "framework/controls/CStaticText.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CImagePort.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CCursor.h"
#include "framework/views/CTracker.h"
#include "platform/fs/PlatFS.h"
#include "platform/win/PlatCursor.h"

namespace Tarvo {
namespace {

using StaticTextTest = testing::WindowTest;

class StaticTextHost : public testing::DialogHost {
public:
  // The corners (100,100) and (500,400) give a 400 by 300 window, wide enough for a label on the
  // left and a partner starting at x = 200.
  StaticTextHost() : DialogHost(CRectL(100, 100, 500, 400)) {}
};

// A partner that records what the label hands it.
class Partner : public CPane {
public:
  // The frame starts at x = 200, to the right of the 10 to 150 that Label uses by default, so the
  // two panes don't overlap.
  Partner(CView& parent, CObjID id)
      : CPane(parent, CRectL(200, 10, 260, 30), kView_NoOptions, kBind_Fixed, id) {}
  // The tests expect kind 5 when a drag begins, 6 for a change during it and 7 when it ends. Units
  // are signed pixels, negative to the left.
  struct Call {
    int32_t kind, units;
    bool shift;
  };
  // Public so that a test can make the partner refuse scrubbing while it stays enabled, which
  // keeps the two conditions apart.
  bool canScrub = true;
  std::vector<Call> scrubs;
  int hotKeys = 0;
  bool CanScrub() const override { return canScrub; }
  // Shift is copied out of the state as a plain bool, so the record doesn't depend on the state
  // object after the call returns.
  void Scrub(const CMouseState& state, int32_t units, int32_t kind) override {
    scrubs.push_back({kind, units, state.Modifiers().Shift()});
  }
  // Returning true claims the key; the label's own HandleHotKey is expected to report that result
  // to its caller.
  bool HandleHotKey(const CKeyboardMessage&) override {
    ++hotKeys;
    return true;
  }
  std::vector<int32_t> Kinds() const {
    std::vector<int32_t> k;
    for (const Call& c : scrubs)
      k.push_back(c.kind);
    return k;
  }
  // Sums over every recorded call, begin and end included. The total equals the net drag because
  // each call carries the pixels since the previous one: 2 + 3 = 5 for a drag five pixels right.
  int32_t Units() const {
    int32_t sum = 0;
    for (const Call& c : scrubs)
      sum += c.units;
    return sum;
  }
};

// Builds a label with the UI font, aligned left and top, and no identifier. The same font for each
// label lets tests compare the measured sizes of different labels directly.
CStaticText* Label(CView& parent, const char* text, bool wrap = false,
                   const CRectL& frame = CRectL(10, 10, 150, 30)) {
  return new CStaticText(parent, frame, kView_NoOptions, kBind_Fixed, CObjID(), CString(text),
                         *CDrawTools::Get(true)->GetFont(kFont_UI), kAlign_Left, kAlign_Top, wrap,
                         false);
}

// One mouse move of a simulated drag. The position is in the label's coordinates, and the
// modifiers apply from this move on only as far as later moves repeat them.
struct Move {
  CPointL to; // local
  uint32_t modifiers = 0;
};

// Presses the label at press (local), moves, then releases.
void Drag(CStaticText& label, CPointL press, std::vector<Move> moves) {
  // Moves and index sit behind shared pointers, so copies of the stored function advance one
  // common position instead of each starting again at the first move.
  auto shared = std::make_shared<std::vector<Move>>(std::move(moves));
  auto index = std::make_shared<size_t>(0);
  // Taken once before the press: the tracker's mouse states are global, while the moves are local
  // to the label.
  const CPointL g = label.LocalToGlobalOffset();
  CTracker::SetStepFunction([shared, index, g](CTracker& t) {
    // One step delivers one move, and the step after the last move releases the button. With two
    // moves the tracker is stepped three times, and an empty list releases at once.
    if (*index < shared->size()) {
      const Move& m = (*shared)[(*index)++];
      t.HandleMouse(CMouseState(m.to + g, CKeyboardMod(m.modifiers), CSystemTime(2)));
    } else {
      t.MouseUp();
    }
  });
  // Through the parent, which points the port at the label as a real click does.
  label.GetPort()->SetDefaults();
  // The parent receives the click in its own coordinates, hence the enclosure offset here and not
  // the global one used for the moves. The press carries no modifiers, so Shift in the first move
  // counts as a change.
  label.GetParent()->ClickView(CMouseClick(press + label.LocalToEnclosureOffset(), CKeyboardMod(),
                                           CSystemTime(1), kID_PrimaryButton.ID(),
                                           kMsg_MouseDown.ID()));
  // The step function is shared by later trackers; left in place, its used-up list would release
  // the next one at its first step.
  CTracker::SetStepFunction(nullptr);
}

TEST_F(StaticTextTest, DraggingSidewaysScrubsThePartnerAndVerticalMovesOnlyEnd) {
  StaticTextHost w;
  CStaticText* label = Label(w, "Size");
  auto* partner = new Partner(w, CObjID(77));
  label->SetScrubID(CObjID(77), false);
  w.Open();
  const CPointL p = label->Bounds().TopLeft() + CPointL(5, 5);

  // Five pixels right in three moves: the units add up to 5.
  Drag(*label, p, {{p + CPointL(2, 0)}, {p + CPointL(2, 3)}, {p + CPointL(5, 1)}});
  // The second move differs from the first only in y, so it yields no call. The others give +2 and
  // +3, framed by the begin and the end.
  EXPECT_EQ(partner->Kinds(), (std::vector<int32_t>{5, 6, 6, 7}));
  EXPECT_EQ(partner->Units(), 5);

  // Up and down only: begun and ended, nothing in between.
  partner->scrubs.clear();
  Drag(*label, p, {{p + CPointL(0, 4)}, {p + CPointL(0, -6)}});
  EXPECT_EQ(partner->Kinds(), (std::vector<int32_t>{5, 7}));

  // Pressing Shift without moving reports the change with 0 units; the
  // moves after it carry Shift for the partner to take the major step.
  partner->scrubs.clear();
  Drag(*label, p, {{p, CKeyboardMod::kShift}, {p + CPointL(-3, 0), CKeyboardMod::kShift}});
  // An assertion that stops the test, because the lines below index into the vector. The four
  // calls are the begin, the Shift change, the move of -3 and the end.
  ASSERT_EQ(partner->scrubs.size(), 4u);
  EXPECT_EQ(partner->scrubs[1].kind, 6);
  EXPECT_EQ(partner->scrubs[1].units, 0);
  EXPECT_TRUE(partner->scrubs[2].shift);
  EXPECT_EQ(partner->scrubs[2].units, -3);
}

TEST_F(StaticTextTest, ALabelScrubsANumberFieldByItsSteps) {
  // The window itself collects the field's value messages, so the test sees the order in which a
  // scrub reports to its surroundings.
  struct NumberWindow : CWindow {
    NumberWindow()
        : CWindow(nullptr, kWin_Dialog,
                  CFlags<unsigned long>(kWin_CanMove | kWin_CanTarget | kWin_CanBullseye),
                  CWindowState(kWinState_Normal, CRectL(100, 100, 500, 400)), CObjID(), false) {
      BuildWindow();
    }
    // The destructor's body runs before the member kinds is destroyed, so a value message sent
    // during the tear-down would still find it alive.
    ~NumberWindow() override { DestructWindow(); }
    std::vector<int32_t> kinds;
    bool HandleValue(const CValueMessage& msg) override {
      // Messages with another value type are accepted but not recorded; only those carrying a
      // CNumber count here.
      if (dynamic_cast<const CValMsg<CNumber>*>(&msg) != nullptr)
        kinds.push_back(msg.Kind());
      return true;
    }
  } w;
  CStaticText* label = Label(w, "Size");
  auto* field = new CEditNumber(w, CRectL(200, 10, 260, 32), CEditString::DefaultWhiteSpace(),
                                kView_NoOptions, kBind_Fixed, CObjID(60), 0,
                                *CDrawTools::Get(true)->GetFont(kFont_UI), kAlign_Default, 0, 0, 2,
                                10, 0, 1000, 1, 10);
  label->SetScrubID(CObjID(60), false);
  w.Open();
  const CPointL p = label->Bounds().TopLeft() + CPointL(5, 5);

  Drag(*label, p, {{p + CPointL(1, 0)}, {p + CPointL(3, 1)}, {p + CPointL(5, 0)}});
  // The field starts at 10, and the moves add 1, 2 and 2 pixels at one unit each: 10 + 5 = 15.
  EXPECT_EQ(field->GetValue().Value(), 15.0);
  // Three sideways moves give three 6s between the begin and the end. The closing 2 comes only
  // when the drag changed the value; the vertical drag below ends with 7.
  EXPECT_EQ(w.kinds, (std::vector<int32_t>{5, 6, 6, 6, 7, 2}));

  // With Shift each pixel is a major step.
  w.kinds.clear();
  Drag(*label, p, {{p + CPointL(2, 0), CKeyboardMod::kShift}});
  // The value carries over from the drag before: 15 + 2 pixels * 10 = 35.
  EXPECT_EQ(field->GetValue().Value(), 35.0);

  // Straight down: nothing changes, and the drag still ends.
  w.kinds.clear();
  Drag(*label, p, {{p + CPointL(0, 5)}, {p + CPointL(0, 9)}});
  EXPECT_EQ(field->GetValue().Value(), 35.0);
  // No 6 because x never changed, and no 2 because the value is still 35.
  EXPECT_EQ(w.kinds, (std::vector<int32_t>{5, 7}));
}

TEST_F(StaticTextTest, ScrubCursorAndClicksNeedAPartnerThatCanScrub) {
  StaticTextHost w;
  CStaticText* label = Label(w, "Size");
  auto* partner = new Partner(w, CObjID(78));
  w.Open();
  const CPointL p = label->Bounds().TopLeft() + CPointL(5, 5);
  const CMouseState state(p, CKeyboardMod(), CSystemTime(1));
  // Read once as the reference: a label that can't be scrubbed must show this cursor.
  const int32_t arrow = ArrowCursor().ThemeCursor();

  struct Case {
    // The last field is the expected outcome for cursor and drag. It is true only in the row where
    // the four conditions hold together; each other row breaks exactly one.
    bool partnerSet, canScrub, partnerEnabled, labelEnabled, scrubs;
  } cases[] = {
      {false, true, true, true, false}, {true, true, true, true, true},
      {true, false, true, true, false}, {true, true, false, true, false},
      {true, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.partnerSet << c.canScrub << c.partnerEnabled << c.labelEnabled);
    // An empty identifier removes the partner, so the label can be reused from row to row.
    label->SetScrubID(c.partnerSet ? CObjID(78) : CObjID(), false);
    partner->canScrub = c.canScrub;
    // Both panes are switched explicitly in each round, because the row before may have left them
    // disabled.
    c.partnerEnabled ? partner->Enable() : partner->Disable();
    c.labelEnabled ? label->Enable() : label->Disable();
    // CanScrubPane speaks for the partner alone. In the last row it is true, yet the disabled
    // label shows the arrow and starts no drag.
    EXPECT_EQ(label->CanScrubPane(), c.partnerSet && c.canScrub && c.partnerEnabled);
    label->SetCursor(state);
    const plat::ShownCursor shown = plat::GetShownCursor();
    // A scrub cursor may be a theme cursor or not; it just must not be the theme's arrow. The
    // theme flag is tested along with the number for that reason.
    if (c.scrubs)
      EXPECT_FALSE(shown.theme && shown.themeCursor == arrow);
    else
      EXPECT_TRUE(shown.theme && shown.themeCursor == arrow);
    partner->scrubs.clear();
    Drag(*label, p, {{p + CPointL(4, 0)}});
    // A scrub would record at least its begin call, so an empty list means that the press never
    // started one.
    EXPECT_EQ(partner->scrubs.empty(), !c.scrubs);
  }
}

TEST_F(StaticTextTest, PartnersAreFoundByIdentifierAtEachUse) {
  StaticTextHost w;
  auto* group = new CPane(w, CRectL(0, 0, 300, 200), kView_NoOptions, kBind_Fixed, CObjID(5));
  CStaticText* label = Label(*group, "&Name");
  // The identifier is stored before any pane made here carries it. The label must look the pane up
  // at each use and not once in the setter.
  label->SetHotKeyID(CObjID(90), false);
  const CKeyboardMessage key(kMsg_KeyChar, CKeyboardKey(0, 'n'), CKeyboardMod(), false);
  // No partner yet: the shortcut does nothing.
  EXPECT_EQ(label->GetHotKeyPane(), nullptr);
  EXPECT_FALSE(label->HandleHotKey(key));

  // A partner below a sibling, made after the label, is found and answers.
  auto* box = new CPane(*group, CRectL(0, 100, 300, 200), kView_NoOptions, kBind_Fixed, CObjID());
  auto* partner = new Partner(*box, CObjID(90));
  // The partner is nested in a sibling of the label, so the search has to go up to the group and
  // down again through the box.
  EXPECT_EQ(label->GetHotKeyPane(), partner);
  EXPECT_TRUE(label->HandleHotKey(key));
  EXPECT_EQ(partner->hotKeys, 1);

  // An enclosing pane with the identifier wins over a child.
  label->SetScrubID(CObjID(5), false);
  EXPECT_EQ(label->GetScrubPane(), group);
  label->SetScrubID(CObjID(), false);
  // An empty identifier means no partner, even though the box carries an empty identifier itself
  // and could otherwise match.
  EXPECT_EQ(label->GetScrubPane(), nullptr);
}

TEST_F(StaticTextTest, TheShortcutPutsTheFocusIntoThePartnerWithItsTextSelected) {
  struct Dialog : testing::RecordingWindow {
    Dialog()
        : RecordingWindow(kWin_Dialog, kWin_CanMove | kWin_CanTarget | kWin_CanBullseye,
                          CRectL(100, 100, 400, 300)) {
      BuildWindow();
    }
    // Fixes the answer, so the test doesn't depend on what the base window would report.
    bool AreHotKeysShown() const override { return true; }
  } w;
  CStaticText* label = Label(w, "&Name");
  auto* other = new CPane(w, CRectL(200, 40, 260, 60), kView_TabStop, kBind_Fixed, CObjID());
  auto* field = new CEditString(w, CRectL(200, 10, 300, 32), CEditString::DefaultWhiteSpace(),
                                kView_NoOptions, kBind_Fixed, CObjID(91), 0,
                                *CDrawTools::Get(true)->GetFont(kFont_UI), kAlign_Default, 0);
  field->SetString(CString("Kelvra"), false, false);
  w.Open();
  ASSERT_TRUE(w.IsActive());
  // Set before the partner on purpose, to show that SetHotKeyID clears it. Code that needs both
  // must set the partner first and the key afterwards, as the second SetHotKey does.
  label->SetHotKey('n');
  label->SetHotKeyID(CObjID(91), false);
  EXPECT_EQ(label->GetHotKey(), 0u) << "a new partner clears the label's own key";
  label->SetHotKey('n');
  // The focus goes to another pane first; otherwise the field might hold it already and the
  // shortcut would prove nothing.
  other->BecomeBullseye(false);
  ASSERT_FALSE(field->IsBullseye());
  // The key enters at the window and not at the label, so the window's own dispatch of shortcuts
  // is covered too.
  EXPECT_TRUE(w.HandleKeyboard(
      CKeyboardMessage(kMsg_KeyChar, CKeyboardKey(0, 'n'), CKeyboardMod(), false)));
  EXPECT_TRUE(field->IsBullseye());
  // Both start at -1, a value no selection of the six characters has, so outputs left untouched
  // would fail the checks for 0 and 6.
  long start = -1, end = -1;
  field->GetSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 6);
}

TEST_F(StaticTextTest, TextIsLocalisedAndAcceleratorMarksGoWithAHotKeyPartner) {
  StaticTextHost w;
  CStaticText* known = Label(w, "$$$/Tarvo/SystemError/Mac/fnfErr=Other");
  // The key has an entry in the built-in dictionary, so the text after "=" is ignored. The next
  // label's key has none and shows its default.
  EXPECT_EQ(known->Text().UTF8String(), "The file or directory could not be found.");
  CStaticText* missing = Label(w, "$$$/Test/StaticText/NoSuchKey=Default Text");
  EXPECT_EQ(missing->Text().UTF8String(), "Default Text");
  missing->SetText(CString("$$$/Test/StaticText/Other=Other Text"), false);
  EXPECT_EQ(missing->Text().UTF8String(), "Other Text");

  CStaticText* plain = Label(w, "Name");
  CStaticText* marked = Label(w, "&Name");
  const int32_t width = plain->GetMinSize().x;
  // Without a partner the ampersand is ordinary text and takes up width.
  EXPECT_GT(marked->GetMinSize().x, width);
  // No pane made here has identifier 3: setting the identifier is enough to hide the mark. The
  // size was already measured above, so the setter must also drop the cached one.
  marked->SetHotKeyID(CObjID(3), false);
  EXPECT_EQ(marked->GetMinSize().x, width);
  EXPECT_EQ(marked->GetMinSize().y, plain->GetMinSize().y);
}

TEST_F(StaticTextTest, MinimumSizeIsCachedUntilAMeasuredPropertyChanges) {
  StaticTextHost w;
  CStaticText* label = Label(w, "A label of some length");
  const CPointL before = label->GetMinSize();
  CFontMetrics m;
  w.GetPort()->FontMetrics(label->Font(), m);
  EXPECT_EQ(before.y, m.ascent + m.descent + m.leading);
  // The width is the text's own plus 2 pixels, the same 2 that are taken off again when text is
  // wrapped to a given width.
  EXPECT_EQ(before.x, w.GetPort()->StringWidth(label->Text(), label->Font(), CTextFlags(1)) + 2);

  // The trim, scrub partner and group title leave the cache alone; the
  // text drops it.
  label->SetTrim(kTrim_End, false);
  label->SetScrubID(CObjID(4), false);
  label->SetGroupTitle(true, false);
  EXPECT_EQ(label->GetMinSize(), before);
  label->SetText(CString("Short"), false);
  EXPECT_LT(label->GetMinSize().x, before.x);

  // Wrapped at the bounds' width - 2: several lines, never narrower than
  // one line's height.
  CStaticText* wrapped =
      Label(w, "one two three four five six seven eight nine ten", true, CRectL(10, 40, 70, 60));
  const CPointL size = wrapped->GetMinSize();
  // The frame is 70 - 10 = 60 wide, so lines wrap at 58, and adding the 2 back gives at most 60.
  EXPECT_LE(size.x, 60);
  EXPECT_GE(size.y, 3 * before.y);
  // Turning wrapping off must drop the cached size as well, or the height would remain that of
  // several lines.
  wrapped->SetWrap(false, false);
  EXPECT_EQ(wrapped->GetMinSize().y, before.y);
}

TEST_F(StaticTextTest, LayoutMeasuresUnsetSizes) {
  StaticTextHost w;
  // Builders are looked up by class name. The cast reaches the pane builder's interface, and a
  // null result ends the test before it is used.
  auto* builder = dynamic_cast<CPaneBuilderBase*>(CViewBuilderBase::GetBuilder("CStaticText"));
  ASSERT_NE(builder, nullptr);
  CSystemPort& port = *w.GetPort();
  const CFont& font = *CDrawTools::Get(true)->GetFont(kFont_UI);
  CFontMetrics m;
  port.FontMetrics(font, m);
  const int32_t line = m.ascent + m.descent + m.leading;
  // Long enough to need several lines at both 256 and 118 pixels, so the two widths give different
  // heights.
  const CString text("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi "
                     "omicron pi rho sigma tau upsilon phi chi psi omega");

  CExpressView single;
  single.SetString("text", CString("&Open"));
  // With a hot-key partner the mark isn't measured, so the expected width is that of "Open". The 6
  // is the usual 2 plus pad_width 4, and pad_height adds 1 to the line.
  single.SetLong("hotkey_id", 9);
  single.SetLong("pad_width", 4);
  single.SetLong("pad_height", 1);
  builder->Measure(w, single);
  EXPECT_EQ(single.MeasuredWidth(), port.StringWidth(CString("Open"), font, CTextFlags(0x21)) + 6);
  EXPECT_EQ(single.MeasuredHeight(), line + 1);

  // No width: wrapped at 256.
  CExpressView free;
  free.SetString("text", text);
  // Wrapping can be asked for by this property or by a flag in static_options; the next
  // description uses the other form.
  free.SetLong("static_wrap", 1);
  builder->Measure(w, free);
  const CPointL at256 = port.TextDimensions(text, font, 256, CTextFlags(1 | 4));
  EXPECT_EQ(free.MeasuredWidth(), at256.x + 2);
  // The height is never less than one line, whatever the port measures for the text.
  EXPECT_EQ(free.MeasuredHeight(), std::max(at256.y, line));

  // A given width wraps at width - 2.
  CExpressView given;
  given.SetString("text", text);
  given.SetLong("static_options", kStatic_Wrap);
  // A width set before Measure counts as given and is kept. The text then wraps at 120 - 2 = 118.
  given.MeasuredWidth() = 120;
  builder->Measure(w, given);
  EXPECT_EQ(given.MeasuredWidth(), 120);
  EXPECT_EQ(given.MeasuredHeight(), port.TextDimensions(text, font, 118, CTextFlags(1 | 4)).y);
  EXPECT_GT(given.MeasuredHeight(), free.MeasuredHeight());

  // A font kind outside the draw tools' range falls back to the UI font.
  CExpressView odd;
  odd.SetString("text", CString("Open"));
  odd.SetLong("text_font", 999);
  builder->Measure(w, odd);
  EXPECT_EQ(odd.MeasuredWidth(), port.StringWidth(CString("Open"), font, CTextFlags(1)) + 2);

  // Built from the description: the properties arrive.
  CExpressView built;
  built.SetString("text", CString("Label"));
  built.SetLong("text_align", kAlign_Right);
  built.SetLong("text_trim", kTrim_Middle);
  built.SetLong("scrub_id", 12);
  built.SetLong("static_group_title", 1);
  // Both sizes are set by hand because Build is called without a Measure before it.
  built.MeasuredWidth() = 80;
  built.MeasuredHeight() = 20;
  auto* label = dynamic_cast<CStaticText*>(builder->Build(w, built));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->XAlign(), kAlign_Right);
  EXPECT_EQ(label->Trim(), kTrim_Middle);
  EXPECT_EQ(label->ScrubID(), CObjID(12));
  EXPECT_TRUE(label->GroupTitle());
  // The description doesn't mention wrapping, so it stays off.
  EXPECT_FALSE(label->Wrap());
}

TEST_F(StaticTextTest, APartneredLabelDrawsWithoutItsAcceleratorMark) {
  // Each label alone in an image; the marked one has a hot-key partner.
  const auto render = [](const char* text, CObjID partner, std::vector<uint32_t>& pixels) {
    CImage image(kRGBImage, 32, 120, 24);
    CContext context(nullptr, image, CRectL(0, 0, 120, 24), kView_NoOptions, CObjID());
    context.Activate();
    CStaticText* label = Label(context, text, false, CRectL(0, 0, 120, 24));
    label->SetHotKeyID(partner, false);
    // Invalidate first, then update: the drawing has to be finished before the pixels are read
    // below.
    context.InvalidateAll();
    context.UpdateAll();
    pixels.clear();
    // Reads the whole 120 by 24 image row by row, 2880 values, so two vectors are equal only if
    // the pictures match pixel for pixel.
    for (int16_t y = 0; y < 24; ++y)
      for (int16_t x = 0; x < 120; ++x)
        pixels.push_back(plat::GetPixelColor(image.GetOSPort(), x, y));
  };
  std::vector<uint32_t> plain, marked, unpartnered;
  render("Name", CObjID(), plain);
  render("&Name", CObjID(3), marked);
  render("&Name", CObjID(), unpartnered);
  // Guards the comparison that follows: if the images stayed white, marked and plain would be
  // equal without any text drawn.
  EXPECT_NE(std::count(plain.begin(), plain.end(), 0xFFFFFFu), 120 * 24) << "text was drawn";
  EXPECT_EQ(marked, plain);
  EXPECT_NE(unpartnered, plain);
}

struct Opened {
  std::vector<std::string> urls;
  // Static because the launcher takes a plain function; the recorder comes back through the data
  // pointer it was registered with.
  static int16_t Launch(const std::string& url, void* data) {
    static_cast<Opened*>(data)->urls.push_back(url);
    return 0;
  }
};

TEST_F(StaticTextTest, AHyperlinkOpensOnlyWellFormedWebAddresses) {
  StaticTextHost w;
  Opened opened;
  // The launcher is global and keeps a pointer to the local recorder, so it must be reset before
  // the test returns, as the last line does.
  plat::fs::SetURLLauncher(&Opened::Launch, &opened);
  // The text is localised first, then checked. Of the schemes tried, http, https and mailto open.
  // A percent sign needs two hex digits, so "%20" passes while "%zz" and "%4" don't, and a space
  // or quote rejects the whole text.
  struct Case {
    const char* text;
    const char* opens; // null: nothing
  } cases[] = {
      {"https://example.com/a?b=1&c=%20#top", "https://example.com/a?b=1&c=%20#top"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"$$$/Test/StaticText/Link=http://example.org/", "http://example.org/"},
      {"ftp://example.com/file", nullptr}, // not a web address
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"http://exa mple.com", nullptr}, // not a URL
      {"http://example.com/%zz", nullptr},
      {"http://example.com/%4", nullptr},
      {"Visit our site", nullptr},
      {"", nullptr},
      {"https://example.com/\"; rm -rf ~", nullptr},
  };
  const CFont& font = *CDrawTools::Get(true)->GetFont(kFont_UI);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto* link =
        new CHyperLinkText(w, CRectL(10, 10, 200, 30), kView_NoOptions, kBind_Fixed, CObjID(),
                           CString::FromUTF8(c.text), font, kAlign_Left, kAlign_Top, false, false);
    link->Disable(); // opens in every state
    opened.urls.clear();
    // Click is called on the link directly, not through the parent as in Drag, so the parent has
    // no say over the disabled link.
    link->Click(CMouseClick(CPointL(5, 5), CKeyboardMod(), CSystemTime(1), kID_PrimaryButton.ID(),
                            kMsg_MouseDown.ID()));
    if (c.opens != nullptr)
      EXPECT_EQ(opened.urls, std::vector<std::string>{c.opens});
    else
      EXPECT_TRUE(opened.urls.empty());
    link->SetCursor(CMouseState(CPointL(5, 5), CKeyboardMod(), CSystemTime(1)));
    // The hand cursor doesn't depend on the address: it shows for "Visit our site" as well, which
    // opens nothing.
    EXPECT_EQ(plat::GetShownCursor().themeCursor, PointHandCursor().ThemeCursor());
    // Removed in each round, since the next link takes the same frame in the same window.
    delete link;
  }
  plat::fs::SetURLLauncher(nullptr, nullptr);
}

} // namespace
} // namespace Tarvo
