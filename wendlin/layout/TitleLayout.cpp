//===- wendlin/layout/TitleLayout.cpp - Where a control's title goes ------===//

#include "wendlin/layout/TitleLayout.h"

#include <algorithm>

#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/element/TextMeasure.h"
#include "wendlin/fonts/UIFont.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/support/MemberTables.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/support/WendlinObject.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace {

// These ids tie kRows to the switches in get and put, so a new property needs an id, a row and a
// case in both. A property that scripts may also pass inside an object needs a read in
// readScriptValue as well. kTitleLayoutMember is different: it is asked of the element, in
// getTitleLayout.
constexpr uint32_t kAlignmentMember = MemberID("alin");
constexpr uint32_t kCharactersMember = MemberID("chrs");
constexpr uint32_t kJustifyMember = MemberID("jsfy");
constexpr uint32_t kMarginsMember = MemberID("mrgn");
constexpr uint32_t kSpacingMember = MemberID("spcg");
constexpr uint32_t kTruncateMember = MemberID("trnc");
constexpr uint32_t kTitleLayoutMember = MemberID("ttll");
/// Kind flag of elements whose title layout takes nothing from their own
/// members.
constexpr uint32_t kKindOwnTitleMembers = 0x40;
/// Kind flag of elements whose titles carry mnemonic markers.
constexpr uint32_t kKindTitleMnemonics = 0x100;

const NbCore::LivePropertyInfo kRows[] = {{"alignment", kAlignmentMember, kMemberReadWrite, "string;;;center"},
                                          {"characters", kCharactersMember, kMemberReadWrite, "number;0;;0"},
                                          {"justify", kJustifyMember, kMemberReadWrite, "string"},
                                          {"margins", kMarginsMember, kMemberReadWrite, "number"},
                                          {"spacing", kSpacingMember, kMemberReadWrite, "number"},
                                          {"truncate", kTruncateMember, kMemberReadWrite, "string"},
                                          {nullptr, 0, 0, nullptr}};
// One table shared by the title layouts. Each constructor here acquires it and the destructor
// relinquishes it, so the two calls must stay balanced on every path, including a constructor that
// throws.
SharedPropertyManager gManager{kRows};

// Folds before (7) into left (3) and after (8) into right (4); other codes pass unchanged.
// titleKind and the arrange methods rely on this, since they test only for left and right.
int32_t StoredCode(int32_t horizontal) {
  return horizontal == kAlignBefore ? kAlignLeft : horizontal == kAlignAfter ? kAlignRight : horizontal;
}

int32_t CharactersOf(const Variant& value) {
  return toIntegerInRange(Variant(value.doGetDouble()), 0, 2147483647);
}

// Ignores case and accepts any text: whatever is neither "center" nor "right" becomes left instead
// of failing.
int32_t JustificationOf(const Variant& value) {
  const String text = toText(value).toLower();
  return text == String("center") ? kAlignCenter : text == String("right") ? kAlignRight : kAlignLeft;
}

// Ignores case; any text other than "middle" or "end" means no truncation, not an error.
int32_t TruncationOf(const Variant& value) {
  const String text = toText(value).toLower();
  return text == String("middle") ? kTruncateMiddle : text == String("end") ? kTruncateEnd : kTruncateNone;
}

// Accepts three forms: a number for all four sides (4 gives 4, 4, 4, 4), a Margins object, or an
// array of exactly four entries in the order left, top, right, bottom. Anything else throws
// kErrBadValue, including an array of another length.
Rect MarginsOf(const Variant& value) {
  Rect r;
  if (value.getType() == Variant::kNumber) {
    const double all = toNumber(value, false);
    r = {all, all, all, all};
    return r;
  }
  if (LiveObject* object = value.getLiveObject()) {
    if (const auto* margins = static_cast<const Margins*>(object->getAs(kMarginsID))) {
      margins->toRect(r);
      return r;
    }
  }
  Array entries;
  if (value.getType() == Variant::kArray && value.getArray(entries) && entries.length() == 4) {
    r.left = toNumber(entries[0], false);
    r.top = toNumber(entries[1], false);
    r.right = toNumber(entries[2], false);
    r.bottom = toNumber(entries[3], false);
    return r;
  }
  throw RuntimeError(kErrBadValue, value);
}

// A member that exists but is undefined counts as absent, so readScriptValue then falls back just
// as if the script had not named it.
bool Member(LiveObject* object, const char* name, Variant& out) {
  return getMemberByName(object, String(name), out) == 0 && !out.isUndefined();
}

} // namespace

// The title layout value -----------------------------------------------------------------------

TitleLayout::TitleLayout(int32_t horizontal, int32_t vertical, int32_t characters, int32_t justification,
                         const Rect& margins, int32_t spacing, int32_t truncation)
    : LiveObject(String("TitleLayout"), true) {
  fProperties = gManager.acquire();
  setFields(horizontal, vertical, characters, justification, margins, spacing, truncation);
}

// Acquires the property table for itself before copying the fields, because the copy's own
// destructor will relinquish it once.
TitleLayout::TitleLayout(const TitleLayout& other) : LiveObject(String("TitleLayout"), true) {
  fProperties = gManager.acquire();
  setFields(other.fHorizontalAlignment, other.fVerticalAlignment, other.fCharacters, other.fJustification, other.fMargins,
            other.fSpacing, other.fTruncation);
}

TitleLayout::TitleLayout(const Variant& value, ElementBase* element, const TitleLayout* current)
    : LiveObject(String("TitleLayout"), true) {
  fProperties = gManager.acquire();
  try {
    readScriptValue(value, element, current);
  } catch (...) {
    // The destructor does not run for a constructor that throws.
    fProperties = nullptr;
    // Gives back the acquire made above; without it a rejected script value would leave the shared
    // table counted once too often.
    gManager.relinquish();
    throw;
  }
}

// Resolves each property in steps: the script object's member first, then for some properties the
// element, then the value seeded here from current or the defaults. Throws kErrBadValue when the
// value holds no object; errors from the converters pass through to the constructor.
void TitleLayout::readScriptValue(const Variant& value, ElementBase* element, const TitleLayout* current) {
  if (current) {
    setFields(current->fHorizontalAlignment, current->fVerticalAlignment, current->fCharacters, current->fJustification,
              current->fMargins, current->fSpacing, current->fTruncation);
  } else {
    // Seeds for a layout without a predecessor: title on the left, centred vertically, no
    // characters count, left justified, no margins, no truncation.
    setFields(kAlignLeft, kAlignCenter, 0, kAlignLeft, Rect(), 10, kTruncateNone);
  }
  LiveObject* object = toLiveObject(value);
  if (!object) {
    throw RuntimeError(kErrBadValue, value);
  }
  // hold takes its own reference before the one from toLiveObject is released, so the object stays
  // alive while its members are read below.
  Variant hold;
  hold.setLiveObject(object);
  object->release();
  // Only characters, justify and truncate can come from the element; alignment, margins and
  // spacing come from the script object or the seeds alone.
  const bool inherit = element && !(element->getKindFlags() & kKindOwnTitleMembers);
  int32_t horizontal = fHorizontalAlignment;
  int32_t vertical = fVerticalAlignment;
  Variant v;
  if (Member(object, "alignment", v)) {
    parseAlignment(v, horizontal, vertical);
  }
  int32_t characters = fCharacters;
  if (Member(object, "characters", v)) {
    characters = CharactersOf(v);
  } else if (inherit) {
    element->getPropertyValue(kCharactersMember, v);
    if (!v.isUndefined()) {
      characters = CharactersOf(v);
    }
  }
  int32_t justification = fJustification;
  if (Member(object, "justify", v)) {
    justification = JustificationOf(v);
  } else if (inherit) {
    element->getPropertyValue(kJustifyMember, v);
    if (!v.isUndefined()) {
      justification = JustificationOf(v);
    }
  }
  Rect margins = fMargins;
  if (Member(object, "margins", v)) {
    margins = MarginsOf(v);
  }
  int32_t spacing = fSpacing;
  if (Member(object, "spacing", v)) {
    spacing = toIntegerInRange(v, 0, 2147483647);
  }
  int32_t truncation = fTruncation;
  if (Member(object, "truncate", v)) {
    truncation = TruncationOf(v);
  } else if (inherit) {
    // Unlike characters and justify, truncate is looked up among the element's creation properties
    // rather than its current property values.
    const Variant given = element->getCreationProperty(String("truncate"), 0);
    if (!given.isUndefined()) {
      truncation = TruncationOf(given);
    }
  }
  // Everything was gathered in locals, so the fields change together and only after every value
  // has been converted.
  setFields(horizontal, vertical, characters, justification, margins, spacing, truncation);
}

TitleLayout::~TitleLayout() {
  fProperties = nullptr;
  gManager.relinquish();
}

// Passes the horizontal code through StoredCode, so callers may hand in before or after and the
// field still holds left or right.
void TitleLayout::setFields(int32_t horizontal, int32_t vertical, int32_t characters, int32_t justification,
                            const Rect& margins, int32_t spacing, int32_t truncation) {
  fHorizontalAlignment = StoredCode(horizontal);
  fVerticalAlignment = vertical;
  fCharacters = characters;
  fJustification = justification;
  fMargins = margins;
  fSpacing = spacing;
  fTruncation = truncation;
}

// Answers this as a TitleLayout pointer for its own id. getTitleLayout and operator== cast the
// untyped result straight back to TitleLayout, so the id must not be answered with a pointer of
// another type.
void* TitleLayout::getAs(uint32_t id) {
  return id == kTitleLayoutID ? this : LiveObject::getAs(id);
}

const void* TitleLayout::getAs(uint32_t id) const {
  return id == kTitleLayoutID ? this : LiveObject::getAs(id);
}

// The getAs test comes first, so comparing with another kind of object gives false before any
// field is touched.
bool TitleLayout::operator==(const LiveObject& other) const {
  const auto* layout = static_cast<const TitleLayout*>(other.getAs(kTitleLayoutID));
  return layout && layout->getObjectID() == getObjectID() && layout->fHorizontalAlignment == fHorizontalAlignment &&
         layout->fVerticalAlignment == fVerticalAlignment && layout->fCharacters == fCharacters &&
         layout->fJustification == fJustification && layout->fMargins == fMargins && layout->fSpacing == fSpacing &&
         layout->fTruncation == fTruncation;
}

// Chooses the arrangement: 0 title beside the control, 1 title above or below it, 2 title over it.
// The horizontal code wins: left with top is still 0, center with top is 1, and center with center
// is 2.
int32_t TitleLayout::titleKind() const {
  if (fHorizontalAlignment == kAlignLeft || fHorizontalAlignment == kAlignRight) {
    return 0;
  }
  return fVerticalAlignment == kAlignTop || fVerticalAlignment == kAlignBottom ? 1 : 2;
}

// Turns a pair such as ["before", "center"] into codes, here 3 and 6. The first entry is
// horizontal, the second vertical, and each may be a name or a number. The Wendlin object's
// "Alignment" must be available even when both entries are names; otherwise kErrNoObject is
// thrown.
void TitleLayout::parseAlignment(const Variant& value, int32_t& horizontal, int32_t& vertical) {
  WendlinObject* wendlin = WendlinObject::current();
  Variant alignment;
  if (!wendlin || wendlin->getProperty(String("Alignment"), alignment, nullptr) != 0 || !alignment.getLiveObject()) {
    throw RuntimeError(kErrNoObject);
  }
  Array entries;
  if (!toArray(value, entries) || entries.length() != 2) {
    throw RuntimeError(kErrBadValue, value);
  }
  int32_t codes[2] = {0, 0};
  for (uint32_t i = 0; i < 2; ++i) {
    const Variant& entry = entries[i];
    Variant code;
    if (entry.getType() == Variant::kString) {
      if (AlignmentValues::findCode(entry.getString(), code) != 0) {
        throw RuntimeError(kErrBadValue, entry);
      }
    } else {
      // A number is used as an id on the Alignment object and is accepted only if the object
      // answers that same number, which rules out unknown codes. The test of number against itself
      // catches NaN, which is unequal to itself.
      const double number = entry.doGetDouble();
      if (entry.getType() != Variant::kNumber || number != number ||
          alignment.getLiveObject()->get(static_cast<uint32_t>(entry.getInteger()), code, nullptr) != 0 ||
          code.doGetDouble() != number) {
        throw RuntimeError(kErrBadValue, entry);
      }
    }
    codes[i] = code.getInteger();
    // Fill is refused on both axes although the two code tests allow it, because the arrange
    // methods have no case for it. Horizontal takes left, right, center, before and after;
    // vertical takes top, bottom and center.
    const bool fits = codes[i] != kAlignFill && (i == 0 ? AlignmentValues::isHorizontalCode(codes[i])
                                                        : AlignmentValues::isVerticalCode(codes[i]));
    if (!fits) {
      throw RuntimeError(kErrBadValue, entry);
    }
    (i == 0 ? horizontal : vertical) = i == 0 ? StoredCode(codes[i]) : codes[i];
  }
}

// Clears the result first, so an unknown id leaves it empty along with kErrNotAvailable. Alignment
// is answered as two number codes, while justify and truncate are answered as names.
int32_t TitleLayout::get(uint32_t id, Variant& result, Error* error) {
  result.doErase();
  switch (id) {
  case kAlignmentMember: {
    Array pair;
    pair[0] = Variant(double(fHorizontalAlignment));
    pair[1] = Variant(double(fVerticalAlignment));
    result.setArray(pair);
    break;
  }
  case kCharactersMember: result.setInteger(fCharacters); break;
  case kJustifyMember:
    result.setString(String(fJustification == kAlignCenter ? "center" : fJustification == kAlignRight ? "right" : "left"));
    break;
  case kMarginsMember: {
    // Builds a new object from the four numbers, so changing it does not change this layout; new
    // margins have to be assigned through put. The result keeps its own reference, hence the
    // release.
    auto* margins = new Margins(fMargins.left, fMargins.top, fMargins.right, fMargins.bottom);
    result.setLiveObject(margins);
    margins->release();
    break;
  }
  // The default marker reads back as 0. titleSpacing recognises the same marker and uses the
  // framework's spacing in its place.
  case kSpacingMember: result.setInteger(fSpacing == kDefaultTitleSpacing ? 0 : fSpacing); break;
  case kTruncateMember:
    result.setString(String(fTruncation == kTruncateEnd ? "end" : fTruncation == kTruncateMiddle ? "middle" : "none"));
    break;
  default: return setError(kErrNotAvailable, id, error, false);
  }
  return setError(0, id, error, false);
}

// The converters throw on bad input from inside the guarded body. An unknown id returns before the
// autostore, so that runs only after a field has been stored.
int32_t TitleLayout::put(uint32_t id, const Variant& value, Error* error) {
  return guardDispatch(*this, id, error, [&]() -> int32_t {
    switch (id) {
    case kAlignmentMember: parseAlignment(value, fHorizontalAlignment, fVerticalAlignment); break;
    case kCharactersMember: fCharacters = CharactersOf(value); break;
    case kJustifyMember: fJustification = JustificationOf(value); break;
    case kMarginsMember: fMargins = MarginsOf(value); break;
    case kSpacingMember: fSpacing = toIntegerInRange(value, 0, 2147483647); break;
    case kTruncateMember: fTruncation = TruncationOf(value); break;
    default: return kErrNotAvailable;
    }
    return invokeAutostore(error);
  });
}

// The title layout manager -----------------------------------------------------------------

TitleLayoutManager::TitleLayoutManager(int32_t mode) : fMode(mode) {}

// Nonzero flags are taken as given. Mode 2 without flags gets 6, which is bits 0x2 and 0x4
// together, so layoutInFrame computes both rectangles but applies neither. In other modes zero
// flags leave the current ones alone.
void TitleLayoutManager::attach(UIWidget* widget, int32_t flags) {
  fWidget = widget;
  if (flags != 0 || fMode == 2) {
    fApplyFlags = flags != 0 ? flags : 6;
  }
}

// Asks the element anew on each call, so a changed layout is seen without notification. The
// pointer is borrowed, not to be released, and is null without a widget, an element or a layout;
// callers must handle null.
const TitleLayout* TitleLayoutManager::getTitleLayout() const {
  ElementBase* element = fWidget ? fWidget->getElement() : nullptr;
  if (!element) {
    return nullptr;
  }
  Variant value;
  element->get(kTitleLayoutMember, value, nullptr);
  LiveObject* object = value.getLiveObject();
  // The element keeps the layout it answers.
  return object ? static_cast<const TitleLayout*>(object->getAs(kTitleLayoutID)) : nullptr;
}

// A spacing set on the layout wins. Otherwise the framework supplies one value for a title beside
// the control (kind 0) and another for the remaining kinds. Without an element the answer is 0.
double TitleLayoutManager::titleSpacing(const TitleLayout* layout, int32_t kind) const {
  if (layout && layout->spacing() != kDefaultTitleSpacing) {
    return layout->spacing();
  }
  ElementBase* element = fWidget ? fWidget->getElement() : nullptr;
  int32_t horizontal = 0;
  int32_t vertical = 0;
  if (element) {
    FrameworkInfo::get().getDefaultTitleSpacing(*element, horizontal, vertical);
  }
  return kind == 0 ? horizontal : vertical;
}

// Stores the size both as the current control rectangle and as the preferred size that the
// distribute methods grow towards. The rectangle goes back to the origin until the next arrange
// places it.
void TitleLayoutManager::setControlSize(double width, double height) {
  const double ow = fPreferredControlWidth;
  const double oh = fPreferredControlHeight;
  fDirty = true;
  fControlRect = {0, 0, width, height};
  fPreferredControlWidth = width;
  fPreferredControlHeight = height;
  // Lays out again at once only if the frame had room for the old size and the control got
  // smaller. With a frame 100 wide, going from 40 to 30 does so, while going from 40 to 50 only
  // marks the layout dirty.
  if ((ow <= fFrame.width() && width < ow) || (oh <= fFrame.height() && height < oh)) {
    relayoutFromNatural();
  }
}

// Only marks the layout dirty; the baseline takes effect when arrangeBeside next runs.
void TitleLayoutManager::setControlBaseline(double y) {
  if (y != fControlBaseline) {
    fDirty = true;
  }
  fControlBaseline = y;
}

// Measures the text once and keeps its size for measure, the distribute methods and drawTitle.
// Without a font the size stays 0 and arrange treats the title as absent.
void TitleLayoutManager::setTitle(const String& text) {
  fTitle = text;
  fTitleTextWidth = 0;
  fTitleTextHeight = 0;
  LiveObject* font = fWidget ? fWidget->getGState()->getFont() : nullptr;
  if (auto* measuring = font ? static_cast<UIFont*>(font->getAs(kFontID)) : nullptr) {
    measuring->measureText(fWidget, fTitle, fTitleTextWidth, fTitleTextHeight, false);
    fTitleBaseline = measuring->getBaseline();
  }
  fDirty = true;
  // fNaturalWidth still belongs to the previous title here, so this asks whether the frame had
  // been stretched beyond that title's natural width.
  if (fFrame.width() > fNaturalWidth) {
    relayoutFromNatural();
  }
}

void TitleLayoutManager::getNaturalSize(double& width, double& height) {
  measure();
  width = fNaturalWidth;
  height = fNaturalHeight;
}

// fTitleRect is relative to the frame's corner. Modes other than 2 add the frame's position; mode
// 2 answers the relative rectangle. getControlRect does the same.
Rect TitleLayoutManager::getTitleRect() const {
  Rect r = fTitleRect;
  if (fMode != 2) {
    r.moveBy(fFrame.left, fFrame.top);
  }
  return r;
}

Rect TitleLayoutManager::getControlRect() const {
  Rect r = fControlRect;
  if (fMode != 2) {
    r.moveBy(fFrame.left, fFrame.top);
  }
  return r;
}

// When dirty, answers the natural size at the current position. This is not a pure read: the
// measuring also sets the size of fFrame.
Rect TitleLayoutManager::getFrame() {
  Rect r = fFrame;
  if (fDirty) {
    double w = 0;
    double h = 0;
    getNaturalSize(w, h);
    r.right = r.left + w;
    r.bottom = r.top + h;
  }
  return r;
}

// Recomputes the natural size when dirty, and also resets fFrame to that size and both rectangles
// to their natural places. Code that needs the old frame must copy it first, as
// relayoutFromNatural does.
void TitleLayoutManager::measure() {
  if (!fDirty) {
    return;
  }
  const double cw = fControlRect.width();
  const double ch = fControlRect.height();
  double tw = 0;
  double th = 0;
  const TitleLayout* layout = getTitleLayout();
  if (!fTitle.empty()) {
    ElementBase* element = fWidget ? fWidget->getElement() : nullptr;
    // The size stored by setTitle serves unless the layout gives a characters count; then the
    // title is measured anew for that count, which needs the element.
    if (!layout || layout->characters() == 0 || !element) {
      tw = fTitleTextWidth;
      th = fTitleTextHeight;
    } else {
      double third = 0;
      measureTitleText(*element, layout->characters(), fTitle, false, tw, th, third);
    }
  }
  arrange(tw, th, cw, ch, false, fNaturalWidth, fNaturalHeight);
  fDirty = false;
  fFrame.right = fFrame.left + fNaturalWidth;
  fFrame.bottom = fFrame.top + fNaturalHeight;
}

// Places title and control relative to the frame's corner and answers the total size. With
// useFrame the frame's size acts as a minimum whose slack centres the content; measure passes
// false to get the plain natural size.
void TitleLayoutManager::arrange(double tw, double th, double cw, double ch, bool useFrame, double& width,
                                 double& height) {
  const TitleLayout* layout = getTitleLayout();
  const Rect m = layout ? layout->margins() : Rect();
  fControlRect = {0, 0, cw, ch};
  const double mw = useFrame ? fFrame.width() : 0;
  const double mh = useFrame ? fFrame.height() : 0;
  double tx = 0;
  double ty = 0;
  double cx = 0;
  double cy = 0;
  // Without a visible title, the control alone sits inside the margins and no spacing is added.
  // distributeAlong uses this too: once it sets the title's height to 0, the title takes no room.
  if (tw == 0 || th == 0) {
    cx = m.left;
    cy = m.top;
    width = m.left + cw + m.right;
    // In mode 0, or when the control has no area, the title is placed as if alone.
    height = ch + m.top + m.bottom;
  } else if (fMode == 0 || cw == 0 || ch == 0) {
    tx = m.left;
    ty = m.top;
    width = m.left + tw + m.right;
    height = th + m.top + m.bottom;
  } else {
    switch (layout ? layout->titleKind() : 0) {
    case 0: arrangeBeside(tw, th, cw, ch, mw, mh, tx, ty, cx, cy, width, height); break;
    case 1: arrangeStacked(tw, th, cw, ch, mw, mh, tx, ty, cx, cy, width, height); break;
    default: arrangeOverlaid(tw, th, cw, ch, mw, mh, tx, ty, cx, cy, width, height); break;
    }
  }
  fTitleRect = {tx, ty, tx + tw, ty + th};
  // moveBy shifts by an offset, which is why the control rectangle was put at the origin above.
  fControlRect.moveBy(cx, cy);
}

namespace {

/// Widens a natural size to a minimum; the slack that centres the content.
double Slack(double& size, double minimum) {
  if (size < minimum) {
    const double extra = (minimum - size) / 2;
    size = minimum;
    return extra;
  }
  return 0;
}

} // namespace

// Widths add up and the taller part sets the height. A title 40 by 12 left of a control 100 by 20,
// with spacing 10 and no margins, gives 150 by 20 with the control at x 50. Without a layout the
// title goes left and is centred vertically.
void TitleLayoutManager::arrangeBeside(double tw, double th, double cw, double ch, double mw, double mh, double& tx,
                                       double& ty, double& cx, double& cy, double& width, double& height) {
  const TitleLayout* layout = getTitleLayout();
  const Rect m = layout ? layout->margins() : Rect();
  const double s = titleSpacing(layout, 0);
  const double cb = ch > 0 ? fControlBaseline : 0;
  width = tw + s + cw + m.left + m.right;
  height = std::max(th, ch) + m.top + m.bottom;
  const double ex = Slack(width, mw);
  const double ey = Slack(height, mh);
  if (!layout || layout->horizontal() == kAlignLeft) {
    tx = ex + m.left;
    cx = tx + tw + s;
  } else {
    cx = ex + m.left;
    tx = cx + cw + s;
  }
  if (th <= ch) {
    cy = ey + m.top;
    const int32_t v = layout ? layout->vertical() : kAlignCenter;
    if (v == kAlignTop) {
      ty = cy;
    } else if (v == kAlignBottom) {
      // height already includes the slack on both sides, so one share is taken off to end level
      // with the control. With control 20, title 12, no margins and minimum 40, the slack is 10
      // and the title runs from 18 to 30, as the control does.
      ty = height - th - m.bottom - ey;
    } else if (cb > 0 && fTitleBaseline > 0) {
      // Lines the two baselines up when both are known: a control baseline of 14 and a title
      // baseline of 10 put the title 4 below the control's top.
      ty = cy + cb - fTitleBaseline;
    } else {
      ty = cy + (ch - th) / 2;
    }
  } else {
    // A title taller than the control ignores the vertical alignment; the control is centred on
    // it.
    ty = ey + m.top;
    cy = ty + (th - ch) / 2;
  }
}

// Heights add up and the wider part sets the width, with the narrower part centred on it. Top puts
// the title above the control; otherwise it goes below.
void TitleLayoutManager::arrangeStacked(double tw, double th, double cw, double ch, double mw, double mh, double& tx,
                                        double& ty, double& cx, double& cy, double& width, double& height) {
  const TitleLayout* layout = getTitleLayout();
  const Rect m = layout ? layout->margins() : Rect();
  const double s = titleSpacing(layout, 1);
  width = std::max(tw, cw) + m.left + m.right;
  height = th + s + ch + m.top + m.bottom;
  const double ex = Slack(width, mw);
  const double ey = Slack(height, mh);
  if (layout && layout->vertical() == kAlignTop) {
    ty = ey + m.top;
    cy = ty + th + s;
  } else {
    cy = ey + m.top;
    ty = cy + ch + s;
  }
  if (cw < tw) {
    tx = ex + m.left;
    cx = tx + (tw - cw) / 2;
  } else {
    cx = ex + m.left;
    tx = cx + (cw - tw) / 2;
  }
}

// Title and control share one area, so the larger on each axis sets the size and the other is
// centred on it. No spacing is used.
void TitleLayoutManager::arrangeOverlaid(double tw, double th, double cw, double ch, double mw, double mh, double& tx,
                                         double& ty, double& cx, double& cy, double& width, double& height) {
  const TitleLayout* layout = getTitleLayout();
  const Rect m = layout ? layout->margins() : Rect();
  width = std::max(tw, cw) + m.left + m.right;
  height = std::max(th, ch) + m.top + m.bottom;
  const double ex = Slack(width, mw);
  const double ey = Slack(height, mh);
  if (tw <= cw) {
    cx = ex + m.left;
    tx = cx + (cw - tw) / 2;
  } else {
    tx = ex + m.left;
    cx = tx + (tw - cw) / 2;
  }
  if (ch < th) {
    ty = ey + m.top;
    cy = ty + (th - ch) / 2;
  } else {
    cy = ey + m.top;
    ty = cy + (ch - th) / 2;
  }
}

// Works from the difference between the new frame and the one the current rectangles were made
// for. If the layout is dirty, measure resets that base to the natural size; otherwise successive
// calls build on the previous result.
void TitleLayoutManager::layoutInFrame(const Rect& frame) {
  const double nw = frame.width();
  const double nh = frame.height();
  measure();
  // With nothing to measure, the given frame becomes the natural size, so the later test for a
  // frame smaller than natural has something to compare with.
  if (fNaturalWidth == 0 && fNaturalHeight == 0) {
    fNaturalWidth = nw;
    fNaturalHeight = nh;
  }
  double tw = fTitleRect.width();
  double th = fTitleRect.height();
  double cw = fControlRect.width();
  double ch = fControlRect.height();
  double dw = nw - fFrame.width();
  double dh = nh - fFrame.height();
  // Must come after dw and dh are taken and before the distribute calls, which read fFrame as the
  // new frame; arrange uses it as the minimum size.
  fFrame = frame;
  const TitleLayout* layout = getTitleLayout();
  const int32_t kind = layout ? layout->titleKind() : 0;
  if (dw != 0) {
    // Beside, the two widths compete for the room; stacked or overlaid, both parts may use the
    // whole width. For heights only the stacked kind competes.
    kind == 0 ? distributeWidthBeside(layout, dw, tw, cw) : distributeWidthShared(layout, dw, tw, cw);
  }
  if (dh != 0) {
    kind == 1 ? distributeHeightStacked(layout, dh, th, ch) : distributeHeightShared(layout, dh, th, ch);
  }
  double width = 0;
  double height = 0;
  arrange(tw, th, cw, ch, true, width, height);
  // Bit 0x4 holds back the control and bit 0x2 the title; the computed rectangles remain available
  // through the getters.
  if (!(fApplyFlags & 0x4)) {
    applyControlRect(getControlRect());
  }
  if (!(fApplyFlags & 0x2)) {
    applyTitleRect(getTitleRect());
  }
}

// For an axis on which title and control overlap, so the same room serves both. Each grows towards
// its wanted size, then the mode decides who gets the rest. With d 30, control 40 of 60 and title
// 50 of 55, they become 60 and 55, and 10 remain.
void TitleLayoutManager::distributeShared(double frame, double preferred, double text, double& d, double& t,
                                          double& c) {
  double gc = std::max(0.0, preferred - c);
  if (d > 0 && gc > 0) {
    gc = std::min(d, gc);
    c += gc;
  } else {
    gc = 0;
  }
  double gt = std::max(0.0, text - t);
  if (d > 0 && gt > 0) {
    gt = std::min(d, gt);
    t += gt;
  } else {
    gt = 0;
  }
  // Takes off the larger gain, not the sum, because the two gains cover the same room.
  d -= std::max(gc, gt);
  if (d > 0) {
    // Mode 1 gives the rest to the control and mode 0 to the title; in other modes it stays empty
    // and arrange centres the content in it.
    if (fMode == 1) {
      c += d;
    } else if (fMode == 0) {
      t += d;
    }
    d = 0;
  }
  if (d < 0) {
    // Only a part larger than the frame shrinks, by the full difference and not below 0. With
    // frame 80 and d -20, a control of 90 becomes 70 and a title of 50 stays.
    if (frame < c) {
      c = std::max(0.0, c + d);
    }
    if (frame < t) {
      t = std::max(0.0, t + d);
    }
  }
}

void TitleLayoutManager::distributeWidthShared(const TitleLayout*, double& d, double& t, double& c) {
  distributeShared(fFrame.width(), fPreferredControlWidth, fTitleTextWidth, d, t, c);
}

void TitleLayoutManager::distributeHeightShared(const TitleLayout*, double& d, double& t, double& c) {
  distributeShared(fFrame.height(), fPreferredControlHeight, fTitleTextHeight, d, t, c);
}

// For an axis on which title and control follow each other, so each unit goes to one of them.
// Growth serves the control up to its preferred size, then the title up to its text, then the
// mode's choice. With d 50, control 40 of 60 and title 30 of 45, they reach 60 and 45, and mode 1
// adds the last 15 to the control.
void TitleLayoutManager::distributeAlong(bool stacked, double frame, double natural, double& preferred, double text,
                                         double margins, double spacing, double& d, double& t, double& c) {
  const double gc = std::max(0.0, preferred - c);
  if (d > 0 && gc > 0) {
    const double k = std::min(d, gc);
    d -= k;
    c += k;
  }
  const double gt = std::max(0.0, text - t);
  bool shrink = true;
  if (d > 0 && gt > 0) {
    const double k = std::min(d, gt);
    d -= k;
    t += k;
  }
  if (d > 0) {
    if (fMode == 1) {
      // A control without any size yet takes its first share as its preferred size. With 100 left,
      // margins 8 and spacing 10 next to a title, that is 82. preferred refers to the stored
      // field, so the value outlasts this pass.
      if (preferred == 0 && c == 0) {
        d = std::max(0.0, d - margins - (t > 0 ? spacing : 0));
        preferred = d;
      }
      c += d;
    } else if (fMode == 0) {
      t += d;
    }
    d = 0;
    shrink = false;
  }
  if (!shrink || d >= 0) {
    return;
  }
  // The control first gives back what it holds beyond its preferred size; the title is not touched
  // if that covers the loss.
  if (fMode == 1) {
    const double k = std::max(0.0, std::min(c - preferred, -d));
    d += k;
    c -= k;
    if (d >= 0) {
      return;
    }
  }
  // A frame still at least as large as the natural size takes nothing more. Below it the title
  // gives way first and the control only for the remainder: a title 45 wide with d -60 goes to 0
  // and the control loses 15.
  if (frame < natural) {
    if (t > 0) {
      if (stacked) {
        // Dropping the whole title may free more than was missing. A title 15 high with d -5
        // leaves d at 10, and the control keeps its full height.
        d += t; // a title is never cut in height
        t = 0;
      } else {
        const double k = std::min(t, -d);
        t -= k;
        d += k;
      }
      if (d >= 0) {
        return;
      }
    }
    if (c > 0) {
      const double k = std::min(c, -d);
      c -= k;
      d += k;
    }
  }
}

void TitleLayoutManager::distributeWidthBeside(const TitleLayout* layout, double& d, double& t, double& c) {
  const Rect m = layout ? layout->margins() : Rect();
  distributeAlong(false, fFrame.width(), fNaturalWidth, fPreferredControlWidth, fTitleTextWidth, m.left + m.right,
                  titleSpacing(layout, 0), d, t, c);
}

void TitleLayoutManager::distributeHeightStacked(const TitleLayout* layout, double& d, double& t, double& c) {
  const Rect m = layout ? layout->margins() : Rect();
  distributeAlong(true, fFrame.height(), fNaturalHeight, fPreferredControlHeight, fTitleTextHeight,
                  m.top + m.bottom, titleSpacing(layout, 1), d, t, c);
}

// Keeps the current frame and redoes its layout from the natural size, so sizes are not built on
// differences from an outdated title or control. The copy is needed because measuring overwrites
// fFrame.
void TitleLayoutManager::relayoutFromNatural() {
  const Rect frame = fFrame;
  fDirty = true;
  fFrame.right = fFrame.left + fNaturalWidth;
  fFrame.bottom = fFrame.top + fNaturalHeight;
  layoutInFrame(frame);
}

// Shortens a title wider than its rectangle, or shifts a narrower one by its justification. With
// room 100 and text 60, right adds 40 to x and center adds 20.
void TitleLayoutManager::drawTitle(double x, double y, bool enabled) {
  if (fTitle.empty() || !fWidget) {
    return;
  }
  String text = fTitle;
  const double room = getTitleRect().width();
  const TitleLayout* layout = getTitleLayout();
  ElementBase* element = fWidget->getElement();
  LiveObject* font = fWidget->getGState()->getFont();
  if (fTitleTextWidth > room && element) {
    const int32_t mode = layout && layout->truncation() != 0 ? layout->truncation() : kTruncateNone;
    truncateText(fTitle, room, *element, font, mode, text);
  } else if (fTitleTextWidth < room && layout) {
    if (layout->justification() == kAlignRight) {
      x += room - fTitleTextWidth;
    } else if (layout->justification() == kAlignCenter) {
      x += (room - fTitleTextWidth) / 2;
    }
  }
  // Recorded before the graphics interface is asked for and before mnemonic markers are removed,
  // so fDrawn may contain markers and is set even if nothing can be drawn.
  fDrawn = text;
  auto* drawing = static_cast<UIWidgetGraphicsInterface*>(fWidget->getInterface(kGraphicsInterface));
  if (!drawing) {
    return;
  }
  LiveObject* pen = fWidget->getGState()->getForegroundPen(enabled);
  // Used when there is no pen or the pen is not a ColorValue, so drawString gets a valid record in
  // each case.
  const ColorRecord none;
  const ColorRecord* record = &none;
  if (pen) {
    if (const auto* value = static_cast<const ColorValue*>(pen->getAs(kPenID))) {
      record = &value->record();
    }
  }
  if (element && (element->getKindFlags() & kKindTitleMnemonics)) {
    text = stripMnemonics(text);
  }
  drawing->begin();
  drawing->drawString(text, *record, x, y, font);
  drawing->end();
}

// Shortening texts ---------------------------------------------------------------------------

bool truncateText(const String& text, double width, ElementBase& element, LiveObject* font, int32_t mode,
                  String& out) {
  // out is set on every path. The result does not say whether the text was cut: false means no
  // attempt was made (zero width, mode 0, empty text or no usable font), while true is also
  // answered for a text that fits.
  out = text;
  if (width == 0 || mode == 0 || text.empty()) {
    return false;
  }
  auto* measuring = font ? static_cast<UIFont*>(font->getAs(kFontID)) : nullptr;
  if (!measuring) {
    return false;
  }
  UIWidget* widget = element.getLiveWidget();
  auto widthOf = [&](const String& s) {
    double w = 0;
    double h = 0;
    measuring->measureText(widget, s, w, h, false);
    return w;
  };
  String ellipsis;
  if (mode != kTruncateNone) {
    double ew = 0;
    double eh = 0;
    measuring->measureText(widget, String(std::u16string(1, u'\u2026')), ew, eh, false);
    // Uses three dots when the font gives the single ellipsis character no real size, or draws it
    // no wider than two dots.
    ellipsis = ew < 1 || eh < 1 || widthOf(String("..")) >= ew ? String("...") : String(std::u16string(1, u'\u2026'));
  }
  const std::size_t length = text.length();
  const std::size_t e = ellipsis.length();
  // The text stays whole if it fits or is no longer than the ellipsis itself: three characters are
  // not replaced by three dots, however narrow the room.
  if (!(widthOf(text) > width) || !(e < length)) {
    return true;
  }
  // n is the length kept by the modes that cut at the end; current drives the middle mode. Both
  // fall by one a round, and each round measures the whole candidate.
  std::size_t n = length - 1;
  std::size_t current = length;
  String candidate;
  while (true) {
    if (mode == kTruncateEnd) {
      candidate = text.substr(0, n) + ellipsis;
    } else if (mode == kTruncateNone) {
      candidate = text.substr(0, n);
    } else {
      // Keeps equal parts from both ends. With 10 characters and a one-character ellipsis, the
      // first round keeps 4 and 4, the next 3 and 3. The signed type stops the subtraction from
      // wrapping when current / 2 is below e.
      const std::ptrdiff_t c = static_cast<std::ptrdiff_t>(current / 2) - static_cast<std::ptrdiff_t>(e);
      const std::size_t keep = c > 0 ? static_cast<std::size_t>(c) : 0;
      candidate = text.substr(0, keep) + ellipsis + text.substr(length - keep);
    }
    const double w = widthOf(candidate);
    --current;
    if (!(w > width) || n == 0) {
      break;
    }
    --n;
    if (!(e < current)) {
      break;
    }
  }
  // The loop also ends when the text cannot sensibly get shorter, so the last candidate is taken
  // even if it is still wider than the room.
  out = candidate;
  return true;
}

} // namespace Wendlin
