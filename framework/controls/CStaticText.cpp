//===- framework/controls/CStaticText.cpp - Labels and hyperlinks ---------===//
#include "framework/controls/CStaticText.h"

#include <algorithm>

#include "framework/controls/CSliderControl.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/files/CVolEntry.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {

namespace {

// Text flag bits a label adds: wrapped drawing, accelerator marks stripped,
// the shortcut's underline hidden.
constexpr unsigned long kFlagWrap = kTextDraw_Wrap;
constexpr unsigned long kFlagHotKeyHidden = 0x40;

// The width wrapped text is measured against when no usable width is known: in the builder for an
// unset width, and in GetMinSize for very narrow bounds.
constexpr int32_t kDefaultWrapWidth = 256;

CString StaticTextLocalised(const CString& text) {
  CString s = text;
  s.ConvertZString();
  return s;
}

CFont StaticTextLayoutFont(const CExpressView& layout) {
  return YvoTextFont(layout);
}

unsigned long LayoutStaticOptions(const CExpressView& layout) {
  return YvoStaticOptions(layout, kStatic_NoOptions).Get();
}

ETextAlign LayoutXAlign(const CExpressView& layout) {
  return YvoTextAlignX(layout, kAlign_Default);
}

// Ascent 12, descent 3 and leading 1 make a line of 16. The metrics are handed out on request so
// that a caller needing more of them does not ask the port twice.
int32_t LineHeight(CSystemPort& port, const CFont& font, CFontMetrics* metrics = nullptr) {
  CFontMetrics m;
  port.FontMetrics(font, m);
  if (metrics != nullptr)
    *metrics = m;
  return m.ascent + m.descent + m.leading;
}

} // namespace

// Builder ----------------------------------------------------------------------------

template <> class CPaneBuilder<CStaticText> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    CSystemPort* port = context.GetPort();
    // Text is measured only if at least one size is still open. Without a port the open sizes go
    // on to the base builder unset.
    if (port != nullptr &&
        (view.MeasuredWidth() == kUndefinedLong || view.MeasuredHeight() == kUndefinedLong))
      MeasureText(*port, view);
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CStaticText(parent, view); }

private:
  // Fills in only the sizes the layout left open. An unwrapped text 80 wide with a line height of
  // 16 gets width 82 and height 16, each plus its padding.
  static void MeasureText(CSystemPort& port, CExpressView& view) {
    CString text = YvoText(view, CString());
    text.ConvertZString();
    const CFont font = StaticTextLayoutFont(view);
    const bool wrap = LayoutStaticOptions(view) & kStatic_Wrap;
    const bool hotKey = view.Get_num32("hotkey_id", 0) != 0;
    // The marks must go before measuring, because Draw strips them too when there is a hot-key
    // partner; otherwise the label would come out too wide.
    if (hotKey)
      text.RemoveAccelerator();
    const CTextFlags flags = CStaticText::LabelFlags(hotKey);
    CFontMetrics metrics;
    const int32_t line = LineHeight(port, font, &metrics);
    // Carries the height found while measuring the width over to the height step. It stays 0 when
    // the layout gave the width, which tells that step to measure for itself.
    int32_t candidate = 0;
    if (view.MeasuredWidth() == kUndefinedLong) {
      int32_t width;
      if (wrap) {
        const CPointL d =
            port.TextDimensions(text, font, kDefaultWrapWidth, CTextFlags(flags | kFlagWrap));
        // The 2 extra pixels pay for the one-pixel inset Draw leaves at the left and right.
        width = d.x + 2;
        candidate = std::max(d.y, line);
      } else {
        width = port.StringWidth(text, font, flags) + 2;
        candidate = line;
      }
      view.MeasuredWidth() = width + YvoPadWidth(view, 0);
    }
    if (view.MeasuredHeight() == kUndefinedLong) {
      if (candidate < line) {
        candidate = line;
        const int32_t width = view.MeasuredWidth();
        // Wrapping into a given width is measured only if there is room for more than two of the
        // widest characters. With widMax 10 the width must exceed 22; at 22 or less the height is
        // a single line.
        if (wrap && width > 2 * metrics.widMax + 2) {
          const CPointL d =
              port.TextDimensions(text, font, width - 2, CTextFlags(flags | kFlagWrap));
          candidate = std::max(d.y, line);
        }
      }
      view.MeasuredHeight() = candidate + YvoPadHeight(view, 0);
    }
  }
};

CViewBuilderBase* CStaticText::GetBuilder() {
  static CPaneBuilder<CStaticText> builder("CStaticText");
  return &builder;
}

// Construction -------------------------------------------------------------------------

CStaticText::CStaticText(CView& parent, const CRectL& frame, CFlags<unsigned long> viewOptions,
                         CFlags<unsigned long> binding, CObjID id, const CString& text,
                         const CFont& font, ETextAlign xAlign, ETextAlign yAlign, bool wrap,
                         bool groupTitle)
    : CPane(parent, frame, static_cast<uint32_t>(viewOptions.Get() | kView_InvalidOnActivate),
            static_cast<uint32_t>(binding.Get()), id),
      fText(StaticTextLocalised(text)), fFont(font), fXAlign(xAlign), fYAlign(yAlign), fWrap(wrap),
      fGroupTitle(groupTitle) {}

CStaticText::CStaticText(CView& parent, CExpressView& layout)
    : CPane(parent, layout, YvoFrame(layout, &parent),
            YvoViewOptions(layout) | kView_InvalidOnActivate, YvoViewBinding(layout),
            YvoBoundsWidth(layout), YvoBoundsHeight(layout), YvoViewID(layout)),
      fFont(StaticTextLayoutFont(layout)), fXAlign(LayoutXAlign(layout)),
      fYAlign(YvoTextAlignY(layout, {})),
      fTrim(YvoTextTrim(layout, kTrim_None)),
      fHotKeyID(layout.Get_num32("hotkey_id", 0)), fScrubID(layout.Get_num32("scrub_id", 0)),
      fWrap(LayoutStaticOptions(layout) & kStatic_Wrap),
      fGroupTitle(LayoutStaticOptions(layout) & kStatic_GroupTitle) {
  fText = StaticTextLocalised(YvoText(layout, CString()));
}

CStaticText::~CStaticText() = default;

// Setters --------------------------------------------------------------------------------

void CStaticText::SetText(const CString& text, bool redrawNow) {
  fText = StaticTextLocalised(text);
  // The cached size is dropped before the redraw is requested, so a size query that follows
  // measures the new text.
  DropSize();
  RedrawContent(redrawNow);
}

void CStaticText::SetFont(const CFont& font, bool redrawNow) {
  fFont = font;
  DropSize();
  RedrawContent(redrawNow);
}

void CStaticText::SetXAlign(ETextAlign align, bool redrawNow) {
  fXAlign = align;
  DropSize();
  RedrawContent(redrawNow);
}

void CStaticText::SetYAlign(ETextAlign align, bool redrawNow) {
  fYAlign = align;
  DropSize();
  RedrawContent(redrawNow);
}

void CStaticText::SetWrap(bool wrap, bool redrawNow) {
  fWrap = wrap;
  DropSize();
  RedrawContent(redrawNow);
}

void CStaticText::SetTrim(ETextTrim trim, bool redrawNow) {
  // Trimming plays no part in GetMinSize, so the cached size stays valid.
  fTrim = trim;
  RedrawContent(redrawNow);
}

void CStaticText::SetScrubID(CObjID id, bool redrawNow) {
  fScrubID = id;
  RedrawContent(redrawNow);
}

void CStaticText::SetGroupTitle(bool groupTitle, bool redrawNow) {
  fGroupTitle = groupTitle;
  RedrawContent(redrawNow);
}

void CStaticText::SetHotKeyID(CObjID id, bool redrawNow) {
  // Having a partner decides whether accelerator marks are stripped, and with that how wide the
  // text measures.
  DropSize();
  fHotKeyID = id;
  SetHotKey(0);
  RedrawContent(redrawNow);
}

// Partners -----------------------------------------------------------------------------

CPane* CStaticText::FindPartner(CObjID id) const {
  CView* parent = GetParent();
  if (id == CObjID() || parent == nullptr)
    return nullptr;
  // Ancestors come before siblings, so an ancestor pane wins when both carry the identifier. An
  // ancestor that is not a CPane fails the cast and the search goes on below the parent.
  if (auto* pane = dynamic_cast<CPane*>(FindParentView(id, true)))
    return pane;
  return parent->FindChildPane(id, true);
}

CPane* CStaticText::GetHotKeyPane() const { return FindPartner(fHotKeyID); }

CPane* CStaticText::GetScrubPane() const { return FindPartner(fScrubID); }

bool CStaticText::CanScrubPane() const {
  const CPane* partner = GetScrubPane();
  return partner != nullptr && partner->IsVisible() && partner->IsActive() && partner->IsAble() &&
         partner->CanScrub();
}

bool CStaticText::HandleHotKey(const CKeyboardMessage& message) {
  CPane* partner = GetHotKeyPane();
  return partner != nullptr && partner->HandleHotKey(message);
}

// Size and drawing ----------------------------------------------------------------------

CPointL CStaticText::GetMinSize() const {
  CSystemPort* port = GetPort();
  // Without a port this returns the last measured size, or 0 by 0 if there is none. Nothing is
  // marked as cached then, so a later call with a port still measures.
  if (fSizeCached || port == nullptr)
    return {fMinWidth, fMinHeight};
  const bool hotKey = fHotKeyID != CObjID();
  CString text = fText;
  if (hotKey)
    text.RemoveAccelerator();
  const CTextFlags flags = LabelFlags(hotKey);
  const int32_t line = LineHeight(*port, fFont);
  if (fWrap) {
    // Bounds 200 wide leave 198 for the text after the one-pixel insets. Bounds of 18 leave 16,
    // which is under the limit of 17, so the default of 256 is used instead.
    int32_t w = Bounds().Width() - 2;
    if (w < 17)
      w = kDefaultWrapWidth;
    const CPointL d = port->TextDimensions(text, fFont, w, CTextFlags(flags | kFlagWrap));
    fMinWidth = d.x + 2;
    fMinHeight = d.y;
  } else {
    fMinWidth = port->StringWidth(text, fFont, flags) + 2;
    fMinHeight = line;
  }
  // Wrapped text that measures less than one line, such as an empty string, still takes a full
  // line.
  fMinHeight = std::max(fMinHeight, line);
  fSizeCached = true;
  return {fMinWidth, fMinHeight};
}

void CStaticText::Draw(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  // A copy, because stripping marks and trimming change the string; fText must keep its marks and
  // full length for the next draw.
  CString text = fText;
  const CFont font = fFont;
  CRectL r = Bounds();
  r.left += 1;
  r.right -= 1;
  // The word starts as 1 for an active and able label and 3 otherwise; a hot-key partner makes
  // that 0x21 or 0x23. The first of each pair equals what LabelFlags gives the measuring code.
  unsigned long flags = IsActive() && IsAble() ? 1 : 3;
  if (fHotKeyID != CObjID()) {
    flags |= 0x20;
    text.RemoveAccelerator();
  }
  CWindow* window = GetWindow();
  // A label without a window is treated like one whose window hides the shortcuts.
  if (window == nullptr || !window->AreHotKeysShown())
    flags |= kFlagHotKeyHidden;
  if (BufferedDrawing())
    port->EraseRegion(region, GetEraser(nullptr));
  else
    PaintBehind(region);
  // Wrapped text leaves here, so neither trimming nor the vertical alignment has an effect on it.
  if (fWrap) {
    port->DrawTextBox(text, r, font, fXAlign, CTextFlags(flags | kFlagWrap));
    return;
  }
  // Trimmed to the width inside the insets, the same rectangle the string is then drawn in.
  if (fTrim != kTrim_None)
    port->TrimStringToFit(text, font, r.Width(), fTrim, CTextFlags(flags));
  port->DrawString(text, r, font, fXAlign, fYAlign, CTextFlags(flags));
}

// Scrubbing ------------------------------------------------------------------------------

void CStaticText::SetCursor(const CMouseState&) {
  // These are the conditions Click tests, so the scrub cursor shows exactly when a press would
  // start a drag.
  if (IsActive() && IsAble() && CanScrubPane())
    ScrubCursor().Set();
  else
    ArrowCursor().Set();
}

void CStaticText::Click(const CMouseClick& click) {
  if (!IsActive() || !IsAble() || !CanScrubPane())
    return;
  // The tracker lives on the stack and calls back into TrackBegin, TrackChange and TrackEnd below;
  // no pointer to it may be kept after Track returns.
  CViewTracker tracker(*this, 0, nullptr);
  tracker.Track(click);
}

bool CStaticText::TrackBegin(CViewTracker& tracker) {
  // The partner is looked up afresh in each of the three steps and never stored, so one that
  // disappears during the drag is simply no longer called.
  if (CPane* partner = GetScrubPane())
    partner->Scrub(tracker.CurrentState(), 0, 5);
  return true;
}

bool CStaticText::TrackChange(CViewTracker& tracker, bool, bool modifiersChanged) {
  // Only the distance since the previous step counts: from x 100 to 103 gives 3, and back to 101
  // gives -2. A purely vertical move gives 0 and makes no call, while a modifier change is passed
  // on even with 0 units.
  const int32_t units = tracker.CurrentState().Where().x - tracker.PreviousState().Where().x;
  CPane* partner = GetScrubPane();
  if (partner != nullptr && (modifiersChanged || units != 0))
    partner->Scrub(tracker.CurrentState(), units, 6);
  return true;
}

void CStaticText::TrackEnd(CViewTracker& tracker, bool) {
  // The cancelled flag is not consulted, so a cancelled drag also closes with kind 7 and the
  // partner can end what kind 5 began.
  if (CPane* partner = GetScrubPane())
    partner->Scrub(tracker.CurrentState(), 0, 7);
}

// CHyperLinkText ---------------------------------------------------------------------------

CHyperLinkText::CHyperLinkText(CView& parent, const CRectL& frame,
                               CFlags<unsigned long> viewOptions, CFlags<unsigned long> binding,
                               CObjID id, const CString& text, const CFont& font, ETextAlign xAlign,
                               ETextAlign yAlign, bool wrap, bool groupTitle)
    : CStaticText(parent, frame, viewOptions, binding, id, text, font, xAlign, yAlign, wrap,
                  groupTitle) {}

CHyperLinkText::~CHyperLinkText() = default;

void CHyperLinkText::SetCursor(const CMouseState&) { PointHandCursor().Set(); }

// Works on the UTF-8 bytes, so a letter outside ASCII is refused and has to be written as escapes.
// "a+b:c" passes; "a b:c" fails on the space, "1a:c" on its leading digit and ":c" on the missing
// scheme.
bool CHyperLinkText::IsURLText(const CString& text) {
  const std::string s = text.UTF8String();
  const std::size_t colon = s.find(':');
  // Refusing a colon at position 0 also guarantees that s[0] exists below; an empty text has no
  // colon and leaves here too.
  if (colon == std::string::npos || colon == 0)
    return false;
  // The ranges are spelled out so that the answer does not depend on the C locale.
  auto alpha = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  auto hex = [&](unsigned char c) {
    return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  if (!alpha(static_cast<unsigned char>(s[0])))
    return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!alpha(c) && !digit(c) && c != '+' && c != '-' && c != '.')
      return false;
  }
  // The characters RFC 3986 allows, unreserved, reserved and '%'.
  static const std::string kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
  for (std::size_t i = colon + 1; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      // Both digits must lie within the string before they are read. "x:%41" has size 5 and its
      // '%' at 2, so index 4 is still inside; "x:%4" has size 4 and is refused.
      if (i + 2 >= s.size() || !hex(static_cast<unsigned char>(s[i + 1])) ||
          !hex(static_cast<unsigned char>(s[i + 2])))
        return false;
      // Skips the two digits; the loop's own increment then steps past the last of them.
      i += 2;
      continue;
    }
    if (!alpha(c) && !digit(c) && kAllowed.find(static_cast<char>(c)) == std::string::npos)
      return false;
  }
  return true;
}

// Replaces the base label's click, so a link never starts a scrub drag. The test before opening
// covers form only and accepts any properly spelled scheme name.
void CHyperLinkText::Click(const CMouseClick&) {
  const CString url = StaticTextLocalised(Text());
  if (IsURLText(url))
    OpenURL(url);
}

} // namespace Tarvo
