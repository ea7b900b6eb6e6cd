//===- wendlin/layout/LayoutManager.cpp - Automatic layout of containers --===//

#include "wendlin/layout/LayoutManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "wendlin/element/ElementBase.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/support/MemberTables.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/support/WendlinObject.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

// Measures a container's children and places them along two axes, then writes locations and sizes
// back through properties. A script call or a parent's pass enters through layout, resize or
// layoutSinglePass. layout and resize fill one cell per child, group the cells into runs by
// alignment, pack each run from zero, then shift it into the content area; layoutSinglePass places
// the cells directly. The passes share fLevel, fStrict, fOrientation, fCells and fChildren, so
// beginPass must precede measuring, and the runs point into fCells. Nested containers go through
// layoutElement and resizeElement, which call the child's own manager.
constexpr uint32_t kAlignChildren = MemberID("alch");
constexpr uint32_t kAlignment = MemberID("alin");
constexpr uint32_t kIndent = MemberID("indt");
constexpr uint32_t kLocation = MemberID("locn");
constexpr uint32_t kMinimumSize = MemberID("mnsz");
constexpr uint32_t kMaximumSize = MemberID("mxsz");
constexpr uint32_t kPreferredSize = MemberID("psiz");
constexpr uint32_t kSize = MemberID("size");
constexpr uint32_t kMargins = MemberID("mrgn");
constexpr uint32_t kSpacing = MemberID("spcg");
constexpr uint32_t kOrientation = MemberID("ornt");
constexpr uint32_t kLayout = MemberID("laot");
constexpr uint32_t kResize = MemberID("resz");
constexpr uint32_t kBounds = MemberID("bnds");
constexpr uint32_t kType = MemberID("type");
constexpr uint32_t kProperties = MemberID("cprp");

// Written on a container by storeMarginOverlap and read by its parent's pass in ReadOverlap, so
// both sides must use this one name.
const char* const kOverlapName = ".marginOverlap";

// Cuts toward zero and saturates at the 32-bit limits, with NaN giving 0, because casting a double
// outside the int range is undefined in C++. For example 7.9 gives 7 and 1e12 gives INT32_MAX.
int32_t Trunc(double d) {
  if (!(d == d)) {
    return 0;
  }
  return d >= INT32_MAX ? INT32_MAX : d <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
}

/// A sum or difference kept within 32 bits.
int32_t Clamp(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Decides whether a child gets a nested pass, the zero-size fallback and the overlap lookup.
bool IsContainer(ElementBase* e) {
  return (e->getKindFlags() & kKindContainer) != 0;
}

// Erases whatever a failed get left behind, so callers can test for undefined alone. The numeric
// code is handed out only on request, for callers that rethrow it.
Variant Read(ElementBase* e, uint32_t id, Error* error, int32_t* code = nullptr) {
  Variant v;
  const int32_t c = e->get(id, v, error);
  if (code) {
    *code = c;
  }
  if (c != 0) {
    v.doErase();
  }
  return v;
}

// Null stands for both "no live object" and "an object that does not answer to this class id",
// which lets callers make a single test.
template <typename T>
T* As(const Variant& v, uint32_t classID) {
  LiveObject* live = v.getLiveObject();
  return live ? static_cast<T*>(live->getAs(classID)) : nullptr;
}

/// Fails the pass for a child value that is missing or of the wrong kind.
[[noreturn]] void CannotGet(const char* property, ElementBase* child, const Error& collected) {
  // The collected text has to be taken before the type is read, and that read passes no error
  // object, so a failure there cannot disturb the report.
  String full;
  collected.getFullText(full);
  const String type = Read(child, kType, nullptr).toString();
  const std::string text = std::string("cannot get value of ") + property + " property for " + type.encode() + ": " +
                           full.encode();
  throw RuntimeError(kErrGeneral, Variant(String(text.c_str())));
}

// Prefers the detailed error when one was filled in, since the bare code would lose its text; the
// code is the fallback for callees that only returned a number.
[[noreturn]] void Fail(int32_t code, const Error& error) {
  if (error.isError()) {
    throw RuntimeError(error);
  }
  throw RuntimeError(code);
}

// Takes over the creator's reference: the variant holds the object and the release drops the
// caller's share. Callers therefore pass a fresh object and must not use it afterwards. With
// mustSucceed false a refused value is ignored and the pass goes on.
void Put(ElementBase* e, uint32_t id, LiveObject* value, bool mustSucceed) {
  Variant v;
  v.setLiveObject(value);
  value->release();
  Error error;
  const int32_t code = e->put(id, v, &error);
  if (code != 0 && mustSucceed) {
    Fail(code, error);
  }
}

// Looks the property up by name because it has no fixed id. An element without one yields an
// undefined variant, which callers treat as no overlap.
Variant ReadOverlap(ElementBase* e) {
  uint32_t id = 0;
  int32_t kind = 0;
  Variant v;
  if (e->getIDForName(String(kOverlapName), id, kind, 0) == 0) {
    e->get(id, v, nullptr);
  }
  return v;
}

// One property group serves the live managers: the first constructor creates it and the last
// destructor releases it, so the count and the pointer must change together.
int32_t gManagers = 0;
NbCore::LiveComponent* gManagerGroup = nullptr;

} // namespace

// Cells and runs -----------------------------------------------------------------------------

int32_t LayoutCell::setSize(int axis, int32_t value) {
  // c is the overlap on this axis. The limits apply to outer, and size is always outer less c.
  // With c 10, minimum 0 and maximum 100, a value of 50 gives outer 60 and size 50, while 120
  // gives outer 100 and size 90.
  const int32_t c = axis == 0 ? Trunc(overlap.left + overlap.right) : Trunc(overlap.top + overlap.bottom);
  if (value < minimum[axis]) {
    outer[axis] = minimum[axis];
  } else {
    outer[axis] = value > maximum[axis] ? maximum[axis] : Clamp(int64_t(value) + c);
  }
  size[axis] = Clamp(int64_t(outer[axis]) - c);
  sizeChanged = true;
  return size[axis];
}

// Changes only the size used for placing; outer, which applyToChildren writes to the child, and
// sizeChanged stay as they were. When the limits conflict, the minimum wins because it is tested
// first.
void LayoutCell::clampSize(int axis, int32_t value) {
  size[axis] = value < minimum[axis] ? minimum[axis] : std::min(value, maximum[axis]);
}

void LayoutRun::shiftCell(std::size_t i, int32_t d) {
  if (d == 0) {
    return;
  }
  LayoutCell& cell = *cells[i];
  cell.locationChanged = true;
  cell.position[axis] = Clamp(int64_t(cell.position[axis]) + d);
  // Only a backward move needs a floor. On the main axis a cell may not come closer to its
  // predecessor than the spacing, and otherwise it stops at the run's leading gap.
  if (d < 0) {
    int32_t floor = leadingGap;
    if (isMainAxis() && i > 0) {
      const LayoutCell& prev = *cells[i - 1];
      floor = Clamp(int64_t(prev.position[axis]) + prev.size[axis] + spacing);
    }
    cell.position[axis] = std::max(cell.position[axis], floor);
  }
}

// Marks both flags even for a zero shift, since shiftCell returns early then and the cell would
// not be written to its child.
void LayoutRun::shiftAll(int32_t d) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    shiftCell(i, d);
    cells[i]->locationChanged = true;
    cells[i]->sizeChanged = true;
  }
}

// Places the cells relative to the run's own start and computes its extent. A target of 0 means
// natural size. Positions are rebuilt from zero, so a run must be packed again before it is
// shifted a second time.
void LayoutRun::pack(int32_t target) {
  const bool main = isMainAxis();
  const int32_t leadAlign = axis == 0 ? kAlignLeft : kAlignTop;
  const int32_t trailAlign = axis == 0 ? kAlignRight : kAlignBottom;
  int64_t lead = leadingGap;
  int64_t trail = trailingGap;
  int64_t e = 0;
  int64_t cursor = 0;
  double previousTrailing = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    LayoutCell& cell = *cells[i];
    cell.position[axis] = Clamp(cursor);
    if (main) {
      // Facing insets of neighbours may need more room than the spacing. With spacing 10, a
      // trailing inset of 8 and a leading inset of 6, the sum 14 pushes the cell 4 further, for a
      // gap of 14.
      const double sum = previousTrailing + cell.leadingInset(axis);
      if (i > 0 && sum > spacing) {
        shiftCell(i, Trunc(sum - spacing));
      }
      e = int64_t(cell.position[axis]) + cell.size[axis];
      cursor = e + spacing;
    } else {
      // Across the main axis cells share the same start, as cursor stays 0 here. An indent counts
      // only for leading alignment; other alignments compute their own offset below.
      if (alignment == leadAlign && cell.indent > 0) {
        shiftCell(i, cell.indent);
      }
      // The run is as wide as its furthest cell end, indent included.
      e = std::max<int64_t>(e, int64_t(cell.position[axis]) + cell.size[axis]);
    }
    previousTrailing = cell.trailingInset(axis);
  }
  int64_t move = 0;
  int64_t grow = 0;
  if (target != 0 && target != e) {
    int64_t fixed = 0;
    int64_t flexible = 0;
    for (LayoutCell* cell : cells) {
      if (cell->minimum[axis] == cell->maximum[axis]) {
        fixed += cell->minimum[axis];
      } else {
        ++flexible;
      }
    }
    // The extras still hold what an earlier pack found and are added back to the extent at the
    // end. With target 200 and extras of 5 on each side, the cells get 190 and the extent comes
    // out at 200.
    const int64_t t = int64_t(target) - extraTrailing - extraLeading;
    const int64_t free = t - e;
    grow = flexible > 0 ? (free - fixed) / flexible : 0;
    e = t;
  }
  for (std::size_t j = 0; j < cells.size(); ++j) {
    LayoutCell& cell = *cells[j];
    // move sums the size changes of the earlier cells, so each later cell slides by that amount
    // before it is resized itself.
    shiftCell(j, Clamp(move));
    if (main) {
      if (alignment == kAlignFill) {
        const int64_t before = cell.size[axis];
        const int32_t m = Clamp(before + (cell.minimum[axis] != cell.maximum[axis] ? grow : 0));
        const int32_t o = cell.setSize(axis, m);
        move += int64_t(o) - before;
        // When a limit keeps the cell from its wished size m, the run's end is corrected by the
        // difference, so the extent reflects the size really given.
        e += int64_t(o) - m;
      }
      if (j == 0) {
        lead = std::max<int64_t>(lead, Trunc(cell.leadingInset(axis)));
      }
      if (j + 1 == cells.size()) {
        trail = std::max<int64_t>(trail, Trunc(cell.trailingInset(axis)));
      }
    } else {
      int64_t l = cell.size[axis];
      // A cell larger than the available width widens the run, which keeps the centre and trailing
      // offsets below from going negative.
      if (e < l && alignment != kAlignFill) {
        e = l;
      }
      if (alignment == kAlignCenter) {
        shiftCell(j, Clamp((e - l) / 2));
      } else if (alignment == trailAlign) {
        shiftCell(j, Clamp(e - l));
      } else if (alignment == kAlignFill) {
        // The minimum or maximum may override the wish. A larger result widens the run; a smaller
        // one is centred in it, so a cell limited to 60 in a run of 100 starts at 20.
        l = cell.setSize(axis, Clamp(e));
        if (l > e) {
          e = l;
        } else if (l < e) {
          shiftCell(j, Clamp((e - l) / 2));
        }
      }
      const int64_t x = cell.position[axis];
      // Finds how far the inset reaches before the run's start, allowing for the cell's own offset
      // x. With a leading gap of 10, an inset of 12 and x 0, lead becomes 12 and extraLeading 2;
      // with x 5 the gap already suffices.
      if (cell.leadingInset(axis) > double(lead + x)) {
        lead = Trunc(cell.leadingInset(axis) - double(x));
      }
      // The same test at the trailing side: in a run of 100 with a gap of 10, a cell ending at 100
      // with an inset of 15 raises trail to 15, which gives 5 extra.
      const int64_t t = Trunc(double(l + x) + cell.trailingInset(axis));
      if (t > e + trail) {
        trail = t - e;
      }
    }
  }
  if (lead > leadingGap) {
    extraLeading = Clamp(lead - leadingGap);
  }
  if (trail > trailingGap) {
    extraTrailing = Clamp(trail - trailingGap);
  }
  // The leading extra is known only after the last cell has been looked at, so the shift needs a
  // loop of its own.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    shiftCell(i, extraLeading);
  }
  extent = Clamp(e + extraLeading + extraTrailing);
}

// The manager --------------------------------------------------------------------------------

LayoutManagerBase::LayoutManagerBase(const String& className, ElementBase* container)
    : LiveObject(className, true), fContainer(container) {
  // Listening is what lets notify drop the raw container pointer when the element is deleted.
  if (container) {
    listenTo(container);
  }
}

// The child pointers go together with the container, because the manager keeps them raw and they
// must not be used once the tree is gone.
bool LayoutManagerBase::notify(const NbCore::Message& message) {
  if (fContainer && message.id == NbCore::kMsgDeleted &&
      message.sender == static_cast<NbCore::Broadcaster*>(fContainer)) {
    fContainer = nullptr;
    fChildren.clear();
    fCells.clear();
    return true;
  }
  return LiveObject::notify(message);
}

// This is the application-wide switch only; UsesSinglePass also requires the window's own
// property.
bool LayoutManagerBase::singlePassCompatibility() {
  WendlinObject* wendlin = WendlinObject::current();
  return wendlin && wendlin->isCompatibilityFlagOn(String("wn2LayoutManager"));
}

// A missing value throws, with the read's own code if it has one and the property id as argument.
// An unknown word does not throw: it becomes kOrientOther, which is measured like a column but
// gets no spacing and has no main axis in buildRuns.
int32_t LayoutManagerBase::getOrientation() {
  Error error;
  int32_t code = 0;
  const Variant v = Read(fContainer, kOrientation, &error, &code);
  if (v.isUndefined()) {
    throw RuntimeError(code != 0 ? code : kErrNotAvailable, Variant(double(kOrientation)));
  }
  const String text = v.toString().toLower();
  return text.cmp("row") == 0 ? kOrientRow : text.cmp("column") == 0 ? kOrientColumn
                                           : text.cmp("stack") == 0  ? kOrientStack
                                                                     : kOrientOther;
}

int32_t LayoutManagerBase::getSpacing() {
  int32_t code = 0;
  const Variant v = Read(fContainer, kSpacing, nullptr, &code);
  if (v.isUndefined()) {
    throw RuntimeError(code != 0 ? code : kErrNotAvailable, Variant(double(kSpacing)));
  }
  return v.getInteger();
}

void LayoutManagerBase::getMargins(NbCore::Rect& out) {
  int32_t code = 0;
  const Variant v = Read(fContainer, kMargins, nullptr, &code);
  if (v.isUndefined()) {
    throw RuntimeError(code != 0 ? code : kErrNotAvailable, Variant(double(kMargins)));
  }
  Margins* margins = As<Margins>(v, kMarginsID);
  if (!margins) {
    throw RuntimeError(kErrNoObject, Variant(double(kMargins)));
  }
  margins->toRect(out);
}

// The child list is copied, since scripts run by the property reads may change the container's own
// list. The orientation must be read before measuring, because parseAlignment and the run building
// depend on it.
void LayoutManagerBase::beginPass(NbCore::Rect& margins, int32_t& spacing) {
  fCells.clear();
  fChildren.clear();
  fHeld.clear();
  // Scripts that a pass calls may remove children or the container: all
  // stay until the pass ends.
  fHeld.emplace_back();
  fHeld.back().setLiveObject(fContainer);
  const ElementList& children = fContainer->getChildren();
  for (int32_t i = 0; i < children.size(); ++i) {
    fChildren.push_back(children[i]);
    fHeld.emplace_back();
    fHeld.back().setLiveObject(children[i]);
  }
  fOrientation = getOrientation();
  spacing = getSpacing();
  getMargins(margins);
}

// The index plus one is the code used in the alignment table, so the order of the names matters:
// "Fill" is found at index 4 and gives 5. An unknown word throws 513 in strict mode and counts as
// centre otherwise.
int32_t LayoutManagerBase::getAlignmentCode(const String& text) {
  static const char* const kNames[] = {"top", "bottom", "left", "right", "fill", "center"};
  const String lower = text.toLower();
  for (int32_t i = 0; i < 6; ++i) {
    if (lower.cmp(kNames[i]) == 0) {
      return i + 1;
    }
  }
  if (fStrict) {
    throw RuntimeError(513, Variant(text));
  }
  return kAlignCenter;
}

// A pair gives horizontal first, then vertical. A single word is read by orientation: in a row it
// is the vertical alignment, in a column the horizontal one, and in the other cases it applies to
// whichever axis it names.
void LayoutManagerBase::parseAlignment(const Variant& value, int32_t& horizontal, int32_t& vertical) {
  auto inSet = [](int32_t code, bool horizontalSet) {
    return code == kAlignCenter || code == kAlignFill ||
           (horizontalSet ? (code == kAlignLeft || code == kAlignRight) : (code == kAlignTop || code == kAlignBottom));
  };
  Array entries;
  // A string is kept away from toArray so that a single word is always handled as one alignment.
  if (value.getType() != Variant::kString && toArray(value, entries)) {
    const int32_t codes[2] = {getAlignmentCode(entries[0].toString()), getAlignmentCode(entries[1].toString())};
    int32_t* outs[2] = {&horizontal, &vertical};
    for (int axis = 0; axis < 2; ++axis) {
      if (inSet(codes[axis], axis == 0)) {
        *outs[axis] = codes[axis];
      } else if (fStrict) {
        throw RuntimeError(514, Variant(entries[axis].toString()));
      } else {
        *outs[axis] = kAlignCenter;
      }
    }
    return;
  }
  const int32_t c = getAlignmentCode(value.toString());
  switch (fOrientation) {
  case kOrientRow:
    // In a row "bottom" gives left and bottom. "left" does not fit the cross axis, so it throws
    // 514 in strict mode and otherwise falls back to left and centre.
    if (!inSet(c, false)) {
      if (fStrict) {
        throw RuntimeError(514, value);
      }
      horizontal = kAlignLeft;
      vertical = kAlignCenter;
      return;
    }
    horizontal = kAlignLeft;
    vertical = c;
    return;
  case kOrientColumn:
    if (!inSet(c, true)) {
      if (fStrict) {
        throw RuntimeError(514, value);
      }
      horizontal = kAlignCenter;
      vertical = kAlignTop;
      return;
    }
    horizontal = c;
    vertical = kAlignTop;
    return;
  default:
    // A word that belongs to one axis leaves the other centred; "fill" and "center" fit both axes
    // and set both.
    if (c == kAlignTop || c == kAlignBottom) {
      horizontal = kAlignCenter;
      vertical = c;
    } else if (c == kAlignLeft || c == kAlignRight) {
      horizontal = c;
      vertical = kAlignCenter;
    } else {
      horizontal = vertical = c;
    }
  }
}

void LayoutManagerBase::measureChildren(const NbCore::Rect& margins, int32_t spacing, int32_t& width,
                                        int32_t& height) {
  int64_t w = 0;
  int64_t h = 0;
  width = height = 0;
  fCells.clear();
  if (fChildren.empty()) {
    return;
  }
  int32_t code = 0;
  const Variant alignChildren = Read(fContainer, kAlignChildren, nullptr, &code);
  if (alignChildren.isUndefined()) {
    throw RuntimeError(code != 0 ? code : kErrNotAvailable, Variant(double(kAlignChildren)));
  }
  int32_t defaultH = kAlignCenter;
  int32_t defaultV = kAlignCenter;
  parseAlignment(alignChildren, defaultH, defaultV);
  // Level 3 is set only by resize. Such a pass starts from where the children are now instead of
  // from their natural sizes.
  const bool resizing = fLevel == 3;
  fCells.reserve(fChildren.size());
  for (ElementBase* child : fChildren) {
    fCells.emplace_back();
    LayoutCell& cell = fCells.back();
    cell.child = child;
    cell.align[0] = defaultH;
    cell.align[1] = defaultV;
    // The child's own alignment replaces the container's default on both axes, even when it is a
    // single word.
    const Variant alignment = Read(child, kAlignment, nullptr);
    if (!alignment.isUndefined()) {
      parseAlignment(alignment, cell.align[0], cell.align[1]);
    }
    // The indent is read only where pack can use it: for a child at the leading edge of the cross
    // axis.
    if ((fOrientation == kOrientColumn && cell.align[0] == kAlignLeft) ||
        (fOrientation == kOrientRow && cell.align[1] == kAlignTop)) {
      const Variant indent = Read(child, kIndent, nullptr);
      if (!indent.isUndefined()) {
        cell.indent = indent.getInteger();
      }
    }
    Error collected;
    if (resizing) {
      // Each read may make a new value object: its holder keeps it alive.
      const Variant locationValue = Read(child, kLocation, &collected);
      Point* location = As<Point>(locationValue, kPointID);
      if (!location) {
        CannotGet("location", child, collected);
      }
      location->getXY(cell.position[0], cell.position[1]);
    }
    // Both limits have to be in the cell before its size is set below, because setSize clamps
    // against them.
    const Variant minimumValue = Read(child, kMinimumSize, &collected);
    Dimension* minimum = As<Dimension>(minimumValue, kDimensionID);
    if (!minimum) {
      CannotGet("minimumSize", child, collected);
    }
    minimum->getWidthHeight(cell.minimum[0], cell.minimum[1]);
    const Variant maximumValue = Read(child, kMaximumSize, &collected);
    Dimension* maximum = As<Dimension>(maximumValue, kDimensionID);
    if (!maximum) {
      CannotGet("maximumSize", child, collected);
    }
    maximum->getWidthHeight(cell.maximum[0], cell.maximum[1]);
    const bool container = IsContainer(child);
    Variant preferred;
    // Nested containers are laid out first, so the size taken from them is up to date. At level 0
    // a set size still comes before the preferred size; at levels 1 and 2 the freshly stored
    // preferred size is used first.
    if (!resizing && container) {
      Error childError;
      if (const int32_t c = layoutElement(*child, fLevel, fStrict, &childError)) {
        Fail(c, childError);
      }
      if (fLevel != 0) {
        preferred = Read(child, kPreferredSize, &collected);
      }
    }
    if (preferred.isUndefined()) {
      preferred = Read(child, kSize, &collected);
    }
    // A child without a set size falls back to its preferred size. A resize pass does not: there
    // the missing size ends the pass with an error.
    if (preferred.isUndefined() && !resizing) {
      preferred = Read(child, kPreferredSize, &collected);
    }
    Dimension* p = As<Dimension>(preferred, kDimensionID);
    if (!p) {
      CannotGet("preferredSize", child, collected);
    }
    int32_t pw = 0, ph = 0;
    p->getWidthHeight(pw, ph);
    cell.setWidth(pw);
    cell.setHeight(ph);
    // A container with no extent still takes up half of what adjustSize reports for empty content.
    // If that is 16 wide and the width is 0, the cell is placed as 8 wide, within its limits,
    // while outer stays unchanged.
    if ((pw == 0 || ph == 0) && container) {
      int32_t fw = 0, fh = 0;
      child->adjustSize(0, 0, fw, fh);
      const uint32_t halfW = static_cast<uint32_t>(fw) / 2;
      const uint32_t halfH = static_cast<uint32_t>(fh) / 2;
      if (halfW > static_cast<uint32_t>(pw)) {
        cell.clampWidth(Clamp(halfW));
      }
      if (halfH > static_cast<uint32_t>(ph)) {
        cell.clampHeight(Clamp(halfH));
      }
    }
    child->getBorderInsets(cell.insets.left, cell.insets.top, cell.insets.right, cell.insets.bottom);
    if (container) {
      // A nested group may have stored how far its children's insets reach past its margins. The
      // cell is then placed by its size without that part: a width of 100 with overlaps of 4 and 6
      // counts as 90, and applyToChildren later moves the child 4 to the left.
      if (Margins* overlap = As<Margins>(ReadOverlap(child), kMarginsID)) {
        overlap->toRect(cell.overlap);
        cell.insets = cell.overlap;
        cell.clampWidth(Clamp(int64_t(cell.size[0]) - Trunc(cell.overlap.left + cell.overlap.right)));
        cell.clampHeight(Clamp(int64_t(cell.size[1]) - Trunc(cell.overlap.top + cell.overlap.bottom)));
      }
    }
    if (resizing) {
      // Current positions include the margin, so it is taken off to get a content extent: position
      // 30, width 50 and margin 10 give 70.
      w = std::max<int64_t>(w, int64_t(cell.position[0]) + cell.size[0] - Trunc(margins.left));
      h = std::max<int64_t>(h, int64_t(cell.position[1]) + cell.size[1] - Trunc(margins.top));
    } else if (fOrientation == kOrientRow) {
      w += cell.size[0];
      h = std::max<int64_t>(h, cell.size[1]);
    } else if (fOrientation == kOrientStack) {
      w = std::max<int64_t>(w, cell.size[0]);
      h = std::max<int64_t>(h, cell.size[1]);
    } else {
      w = std::max<int64_t>(w, cell.size[0]);
      h += cell.size[1];
    }
  }
  if (!resizing) {
    // There is one gap fewer than there are children, so three children at spacing 10 add 20. The
    // early return for no children keeps the count from going below zero.
    const int64_t gaps = int64_t(spacing) * int64_t(fChildren.size() - 1);
    if (fOrientation == kOrientRow) {
      w += gaps;
    } else if (fOrientation == kOrientColumn) {
      h += gaps;
    }
  }
  width = Clamp(w);
  height = Clamp(h);
}

// Groups neighbouring cells of equal alignment into runs for one axis. The runs keep pointers into
// fCells, so that vector must not grow or be cleared while they are in use.
void LayoutManagerBase::buildRuns(bool horizontal, const NbCore::Rect& margins, int32_t spacing,
                                  std::vector<LayoutRun>& runs) {
  runs.clear();
  const int axis = horizontal ? 0 : 1;
  const bool main = (horizontal && fOrientation == kOrientRow) || (!horizontal && fOrientation == kOrientColumn);
  // On the main axis alignments may only advance through this sequence, and p marks the place
  // reached. Across it each alignment is accepted, since the runs there do not compete for room.
  const int32_t sequence[4] = {horizontal ? kAlignLeft : kAlignTop, kAlignCenter, kAlignFill,
                               horizontal ? kAlignRight : kAlignBottom};
  int32_t p = 0;
  int32_t previous = 0;
  for (LayoutCell& cell : fCells) {
    const int32_t a = cell.align[axis];
    bool allowed = !main;
    int32_t found = p;
    if (main) {
      if (sequence[p] == a) {
        allowed = true;
      } else {
        int32_t q = p;
        // Centre and fill both claim the room between the leading and trailing runs, so once one
        // of them is in use only the trailing alignment can follow.
        while (q < 4 && (sequence[q] == kAlignCenter || sequence[q] == kAlignFill)) {
          ++q;
        }
        for (; q < 4; ++q) {
          if (sequence[q] == a) {
            allowed = true;
            found = q;
            break;
          }
        }
      }
    }
    if (allowed) {
      // A stack gives each cell a run of its own, as its children lie over one another and must be
      // placed independently.
      if (a != previous || fOrientation == kOrientStack || runs.empty()) {
        LayoutRun run;
        run.alignment = a;
        run.orientation = fOrientation;
        run.axis = axis;
        run.spacing = spacing;
        runs.push_back(std::move(run));
      }
      if (main) {
        p = found;
      }
      previous = a;
    } else {
      if (fStrict) {
        throw RuntimeError(514, Variant(String(AlignmentValues::nameOf(a))));
      }
      // Outside strict mode a cell out of sequence joins the run before it: in left, right, centre
      // the last cell is treated as right. The new alignment is stored because applyToChildren
      // tests it later.
      cell.align[axis] = previous;
    }
    // A run exists by now: p starts at 0, from where each alignment parseAlignment can yield is
    // reachable, so the first cell is always accepted.
    runs.back().cells.push_back(&cell);
  }
  const std::size_t m = runs.size();
  for (std::size_t k = 0; k < m; ++k) {
    // Only the outer ends of the main axis border on the margins; between runs the spacing is the
    // gap. Across the main axis each run has the margins on both sides.
    runs[k].leadingGap = main && k > 0 ? spacing : Trunc(horizontal ? margins.left : margins.top);
    runs[k].trailingGap = main && k + 1 < m ? spacing : Trunc(horizontal ? margins.right : margins.bottom);
  }
}

void LayoutManagerBase::packRuns(std::vector<LayoutRun>& runs) {
  for (LayoutRun& run : runs) {
    run.pack(0);
  }
}

// Moves packed runs into a content area of size c that lies between margins a and b, and returns
// the content size they really need. The result exceeds c when the runs do not fit, which resize
// uses to enlarge the container.
int32_t LayoutManagerBase::placeRuns(std::vector<LayoutRun>& runs, int32_t a, int32_t b, int32_t c) {
  if (runs.empty()) {
    return c;
  }
  const int64_t h = int64_t(a) + c + b;
  const bool main = runs.front().isMainAxis();
  const int32_t leadAlign = runs.front().axis == 0 ? kAlignLeft : kAlignTop;
  const int32_t trailAlign = runs.front().axis == 0 ? kAlignRight : kAlignBottom;
  int64_t e = a;
  int64_t f = b;
  int64_t l = c;
  const int32_t spacing = runs.front().spacing;
  if (main) {
    // With margins 10, content 300, spacing 10 and left, centre and right runs of 80, 50 and 60, e
    // becomes 100 and f 80. Of the total 320, l keeps 140 for the centre run, which then starts at
    // 100 + 45 = 145.
    for (const LayoutRun& run : runs) {
      if (run.alignment == leadAlign) {
        e += run.extent + (runs.size() > 1 ? spacing : 0);
      }
    }
    for (const LayoutRun& run : runs) {
      if (run.alignment == trailAlign) {
        // With just a leading and a trailing run, e already contains the single gap between them,
        // so it is not counted again here.
        f += run.extent + (runs.size() > 1 && (runs.size() > 2 || e == a) ? spacing : 0);
      }
    }
    l = std::max<int64_t>(0, h - e - f);
  }
  int64_t o = a;
  int64_t most = 0;
  for (LayoutRun& run : runs) {
    int64_t t = run.extent;
    int64_t u = e;
    if (run.alignment == kAlignCenter) {
      const int64_t v = e + (l - t) / 2;
      // If the centred run would leave the middle area on either side, it starts at the area's
      // beginning instead.
      u = v >= e && v + t <= h - f ? v : e;
    } else if (run.alignment == leadAlign) {
      u = a;
    } else if (run.alignment == trailAlign) {
      u = int64_t(a) + c - t;
    } else if (run.alignment == kAlignFill) {
      // Only now is the room for a fill run known, so it is packed a second time. This has to come
      // before the shift, because packing resets the positions; an l of 0 packs it at natural
      // size.
      run.pack(Clamp(l));
      t = run.extent;
      u = e;
    }
    // o is the end of the previous run and its gap on the main axis, so runs that lack room are
    // pushed along instead of overlapping. Across the axis o stays at the leading margin.
    u = std::max(u, o);
    run.shiftAll(Clamp(u));
    const int64_t v = run.trailingGap + u + t;
    if (main) {
      most = v;
      o = v;
    } else {
      most = std::max(most, v);
    }
  }
  return Clamp(most - a - b);
}

namespace {

/// The content size from base extents, as the level and the container's
/// own sizes decide.
void ContentFromBase(ElementBase* container, int32_t level, int32_t baseW, int32_t baseH, const NbCore::Rect& m,
                     int32_t& width, int32_t& height) {
  width = baseW;
  height = baseH;
  // Level 1 takes the natural size alone. At the other levels a set size replaces the base
  // extents, while the preferred size, consulted only at level 0, can merely enlarge them.
  if (level == 1) {
    return;
  }
  Variant s = Read(container, kSize, nullptr);
  if (!s.isUndefined()) {
    width = height = 0;
  } else if (level == 0) {
    s = Read(container, kPreferredSize, nullptr);
  }
  if (s.isUndefined()) {
    return;
  }
  int32_t fw = 0, fh = 0;
  // adjustSize turns the margins into the part of the outer size that is not content. With a size
  // of 200, margins of 10 and 10 and 4 more for the frame, 176 remain; a negative remainder is
  // held at 0 or the base.
  container->adjustSize(Trunc(m.left + m.right), Trunc(m.top + m.bottom), fw, fh);
  Dimension* d = As<Dimension>(s, kDimensionID);
  if (!d) {
    throw RuntimeError(kErrNoObject);
  }
  int32_t sw = 0, sh = 0;
  d->getWidthHeight(sw, sh);
  width = std::max(width, Clamp(int64_t(sw) - fw));
  height = std::max(height, Clamp(int64_t(sh) - fh));
}

// Runs add up with their spacing along the main axis and overlay one another across it. Extents of
// 80, 50 and 60 at spacing 10 make 210 in the first case and 80 in the second.
int32_t BaseExtent(const std::vector<LayoutRun>& runs) {
  if (runs.empty()) {
    return 0;
  }
  int64_t total = 0;
  if (runs.front().isMainAxis()) {
    for (const LayoutRun& run : runs) {
      total += run.extent;
    }
    total += int64_t(runs.front().spacing) * int64_t(runs.size() - 1);
  } else {
    for (const LayoutRun& run : runs) {
      total = std::max<int64_t>(total, run.extent);
    }
  }
  return Clamp(total);
}

} // namespace

// Works from extents the caller has measured. resize passes zeros, so without a set size it gets
// zero and ends early.
void LayoutManagerBase::getContentSize(int32_t width0, int32_t height0, const NbCore::Rect& margins, int32_t& width,
                                       int32_t& height) {
  ContentFromBase(fContainer, fLevel, width0, height0, margins, width, height);
}

// Needs runs that have been packed, because it starts from their extents.
void LayoutManagerBase::getRunsContentSize(std::vector<LayoutRun>& hRuns, std::vector<LayoutRun>& vRuns,
                                           const NbCore::Rect& margins, int32_t, int32_t& width, int32_t& height) {
  ContentFromBase(fContainer, fLevel, BaseExtent(hRuns), BaseExtent(vRuns), margins, width, height);
}

// Writes back only what changed. A flag is cleared after its write, and a failed write throws out
// of the pass, so the remaining children are left untouched.
void LayoutManagerBase::applyToChildren() {
  for (LayoutCell& cell : fCells) {
    ElementBase* child = cell.child;
    if (cell.locationChanged) {
      // Cells are placed without their overlap, so it is subtracted here to get the child's real
      // corner.
      Put(child, kLocation,
          new Point(Clamp(int64_t(cell.position[0]) - Trunc(cell.overlap.left)),
                    Clamp(int64_t(cell.position[1]) - Trunc(cell.overlap.top))),
          true);
      cell.locationChanged = false;
    }
    if (!cell.sizeChanged) {
      continue;
    }
    Put(child, kSize, new Dimension(std::max(cell.outer[0], 0), std::max(cell.outer[1], 0)), true);
    cell.sizeChanged = false;
    if (!IsContainer(child)) {
      continue;
    }
    Error error;
    int32_t code = 0;
    // A resize pass goes down into each resized container. After a layout only filled containers
    // need another pass, as they may differ from their natural size; level 2 makes them work from
    // the size just written.
    if (fLevel == 3) {
      code = resizeElement(*child, fStrict, &error);
    } else if (cell.align[0] == kAlignFill || cell.align[1] == kAlignFill) {
      code = layoutElement(*child, 2, fStrict, &error);
    }
    if (code != 0) {
      Fail(code, error);
    }
  }
}

namespace {

// Adds margins and frame around the content size and returns an object whose reference Put takes
// over. The minimum is applied before the maximum, so the maximum wins if the two conflict.
Dimension* LimitedSize(ElementBase* container, int32_t width, int32_t height, const NbCore::Rect& m) {
  int32_t pw = 0, ph = 0;
  container->adjustSize(Clamp(int64_t(width) + Trunc(m.left + m.right)),
                        Clamp(int64_t(height) + Trunc(m.top + m.bottom)), pw, ph);
  auto* d = new Dimension(std::max(pw, 0), std::max(ph, 0));
  const Variant minimum = Read(container, kMinimumSize, nullptr);
  if (!minimum.isUndefined()) {
    d->raiseTo(minimum);
  }
  const Variant maximum = Read(container, kMaximumSize, nullptr);
  if (!maximum.isUndefined()) {
    d->limitTo(maximum);
  }
  return d;
}

} // namespace

void LayoutManagerBase::storePreferredSize(int32_t width, int32_t height, const NbCore::Rect& margins) {
  // An empty container has nothing to measure, so its existing preferred size is left alone
  // instead of being replaced by bare margins.
  if (fChildren.empty()) {
    return;
  }
  Put(fContainer, kPreferredSize, LimitedSize(fContainer, width, height, margins), true);
}

// Unlike the preferred size, a refused size is not an error: the children are still placed.
void LayoutManagerBase::storeSize(int32_t width, int32_t height, const NbCore::Rect& margins) {
  Put(fContainer, kSize, LimitedSize(fContainer, width, height, margins), false);
}

// Lets a parent see through a Group: the extra room the outermost runs needed for insets is stored
// on the Group, and the parent's measureChildren takes it off again. When no side needs extra
// room, nothing is written.
void LayoutManagerBase::storeMarginOverlap(std::vector<LayoutRun>& hRuns, std::vector<LayoutRun>& vRuns) {
  if (fContainer->getClassName().cmp("Group") != 0 || fChildren.empty() || hRuns.empty() || vRuns.empty()) {
    return;
  }
  const int32_t left = hRuns.front().extraLeading;
  const int32_t top = vRuns.front().extraLeading;
  const int32_t right = hRuns.back().extraTrailing;
  const int32_t bottom = vRuns.back().extraTrailing;
  if (left <= 0 && top <= 0 && right <= 0 && bottom <= 0) {
    return;
  }
  Variant v;
  auto* rect = new Margins(left, top, right, bottom);
  v.setLiveObject(rect);
  rect->release();
  if (const int32_t code = fContainer->createProperty(String(kOverlapName), v)) {
    throw RuntimeError(code);
  }
}

void LayoutManagerBase::gatherChildInsets(NbCore::Rect& m, int32_t& spacing) {
  const std::size_t n = fChildren.size();
  NbCore::Rect previous;
  for (std::size_t i = 0; i < n; ++i) {
    NbCore::Rect r;
    fChildren[i]->getBorderInsets(r.left, r.top, r.right, r.bottom);
    const bool first = i == 0;
    const bool last = i + 1 == n;
    auto widen = [&](double gap) {
      if (gap > spacing) {
        spacing = std::max(0, Trunc(gap));
      }
    };
    if (fOrientation == kOrientRow) {
      // Across the main axis the margin must suit the child with the largest inset; along it only
      // the first and last child touch the margins.
      m.top = std::max(m.top, r.top);
      m.bottom = std::max(m.bottom, r.bottom);
      if (first) {
        m.left = std::max(m.left, r.left);
      }
      if (last) {
        m.right = std::max(m.right, r.right);
      }
      if (!first && !last) {
        widen(previous.right + r.left);
      }
    } else if (fOrientation == kOrientStack) {
      m.left = std::max(m.left, r.left);
      m.top = std::max(m.top, r.top);
      m.right = std::max(m.right, r.right);
      m.bottom = std::max(m.bottom, r.bottom);
    } else {
      m.left = std::max(m.left, r.left);
      m.right = std::max(m.right, r.right);
      if (first) {
        m.top = std::max(m.top, r.top);
      }
      if (last) {
        m.bottom = std::max(m.bottom, r.bottom);
      }
      if (!first && !last) {
        widen(previous.bottom + r.top);
      }
    }
    previous = r;
  }
}

// Raises the container's margins and spacing to what the children's borders need and writes them
// back only if they changed. The values in the arguments are used for the rest of the pass, even
// if the container refuses them.
void LayoutManagerBase::adjustMarginsAndSpacing(NbCore::Rect& margins, int32_t& spacing) {
  const NbCore::Rect before = margins;
  const int32_t spacingBefore = spacing;
  gatherChildInsets(margins, spacing);
  if (margins.left != before.left || margins.top != before.top || margins.right != before.right ||
      margins.bottom != before.bottom) {
    Put(fContainer, kMargins,
        new Margins(std::max(0, Trunc(margins.left)), std::max(0, Trunc(margins.top)),
                    std::max(0, Trunc(margins.right)), std::max(0, Trunc(margins.bottom))),
        false);
  }
  if (spacing != spacingBefore) {
    Error ignored;
    fContainer->put(kSpacing, Variant(double(spacing)), &ignored);
  }
}

// Places children one after another without runs. Along the main axis the alignment has no effect;
// across it, and on both axes of a stack, it does. Full outer sizes are used here rather than the
// sizes without overlap.
void LayoutManagerBase::placeChildrenSimply(const NbCore::Rect& m, int32_t spacing, int32_t width, int32_t height) {
  int64_t cursor = 0;
  for (LayoutCell& cell : fCells) {
    if (fOrientation == kOrientRow) {
      cell.position[0] = Clamp(cursor);
      cell.position[1] = 0;
      cursor += int64_t(spacing) + cell.outer[0];
    } else if (fOrientation == kOrientStack) {
      cell.position[0] = cell.position[1] = 0;
    } else {
      cell.position[0] = 0;
      cell.position[1] = Clamp(cursor);
      cursor += int64_t(spacing) + cell.outer[1];
    }
  }
  const int32_t extent[2] = {width, height};
  for (LayoutCell& cell : fCells) {
    for (int axis = 0; axis < 2; ++axis) {
      const bool applies = fOrientation == kOrientStack || (fOrientation == kOrientRow && axis == 1) ||
                           (fOrientation == kOrientColumn && axis == 0);
      if (!applies) {
        continue;
      }
      const int32_t a = cell.align[axis];
      if (a == kAlignCenter) {
        // In a height of 100, a child of 40 starts at 30, and the margin added below makes that 40
        // for a margin of 10.
        cell.position[axis] = Clamp((int64_t(extent[axis]) - cell.outer[axis]) / 2);
      } else if (a == (axis == 0 ? kAlignRight : kAlignBottom)) {
        cell.position[axis] = Clamp(int64_t(extent[axis]) - cell.outer[axis]);
      } else if (a == kAlignFill) {
        cell.setSize(axis, extent[axis]);
      }
    }
    cell.position[0] = Clamp(int64_t(cell.position[0]) + Trunc(m.left));
    cell.position[1] = Clamp(int64_t(cell.position[1]) + Trunc(m.top));
    cell.locationChanged = cell.sizeChanged = true;
  }
}

void LayoutManagerBase::endPass() {
  // The raw pointers are cleared before the references that keep their elements alive are given
  // up. Those references move to a local first, so a deletion that calls back into the manager
  // does not meet a half-cleared fHeld.
  fCells.clear();
  fChildren.clear();
  // The last reference to the container may be this one; the caller holds
  // the manager, which then finds its container gone.
  std::vector<Variant> held = std::move(fHeld);
  fHeld.clear();
  held.clear();
}

void LayoutManagerBase::resizeWindowAfterPass() {
  // Runs after storePreferredSize, whose result it copies. The window gets its own Dimension, so
  // its size and preferred size do not share one object.
  if (fLevel == 1 && fContainer->getClassName().cmp("Window") == 0) {
    const Variant preferredValue = Read(fContainer, kPreferredSize, nullptr);
    if (Dimension* preferred = As<Dimension>(preferredValue, kDimensionID)) {
      Put(fContainer, kSize, new Dimension(*preferred), false);
    }
  }
}

// Passes the code through unchanged and, if the caller wants details, puts a line naming the
// container's class and the operation on top of the original error.
int32_t LayoutManagerBase::report(int32_t code, const Error& thrown, const char* what, Error* error) {
  if (error) {
    *error = thrown;
    const Variant text(fContainer->getClassName() + String(" ") + String(what) + String(" failed"));
    error->push(kErrGeneral, &text);
  }
  return code;
}

int32_t LayoutManagerBase::layout(int32_t level, bool strict, Error* error) {
  // Both are set before the pass starts, because the measuring, alignment and writing steps read
  // them from the manager instead of taking arguments.
  fLevel = level;
  fStrict = strict;
  return runPass("layout", error, [&] {
    std::vector<LayoutRun> hRuns, vRuns;
    // At level 0 a container whose bounds are already set is left as it is, children included.
    if (level == 0 && fContainer->hasPropertyValue(kBounds)) {
      return 0;
    }
    NbCore::Rect margins;
    int32_t spacing = 0;
    beginPass(margins, spacing);
    int32_t w = 0, h = 0;
    if (!fChildren.empty()) {
      int32_t naturalW = 0, naturalH = 0;
      measureChildren(margins, spacing, naturalW, naturalH);
      buildRuns(true, margins, spacing, hRuns);
      buildRuns(false, margins, spacing, vRuns);
      packRuns(hRuns);
      packRuns(vRuns);
      // The order matters: packing yields the extents, these and the level give the content size,
      // and only then can runs be aligned within it. The totals from measureChildren are not used
      // here.
      getRunsContentSize(hRuns, vRuns, margins, spacing, w, h);
      placeRuns(hRuns, Trunc(margins.left), Trunc(margins.right), w);
      placeRuns(vRuns, Trunc(margins.top), Trunc(margins.bottom), h);
      applyToChildren();
    }
    storePreferredSize(w, h, margins);
    storeMarginOverlap(hRuns, vRuns);
    resizeWindowAfterPass();
    return 0;
  });
}

int32_t LayoutManagerBase::resize(bool strict, Error* error) {
  fStrict = strict;
  fLevel = 3;
  return runPass("resize", error, [&] {
    std::vector<LayoutRun> hRuns, vRuns;
    NbCore::Rect margins;
    int32_t spacing = 0;
    beginPass(margins, spacing);
    adjustMarginsAndSpacing(margins, spacing);
    int32_t w = 0, h = 0;
    // With zero base extents the answer is the container's set size without margins and frame. If
    // either direction is 0 there is no room to distribute and the children stay put.
    getContentSize(0, 0, margins, w, h);
    if (w == 0 || h == 0) {
      return 0;
    }
    int32_t w2 = 0, h2 = 0;
    measureChildren(margins, spacing, w2, h2);
    // The children already end exactly at the content's edges in both directions, so there is
    // nothing to move.
    if (w2 == w && h2 == h) {
      return 0;
    }
    buildRuns(true, margins, spacing, hRuns);
    buildRuns(false, margins, spacing, vRuns);
    packRuns(hRuns);
    packRuns(vRuns);
    const int32_t l = Trunc(margins.left), r = Trunc(margins.right);
    const int32_t t = Trunc(margins.top), b = Trunc(margins.bottom);
    const int32_t p = placeRuns(hRuns, l, r, w);
    const int32_t k = placeRuns(vRuns, t, b, h);
    // The children's minimum sizes can demand more than the container offers, in which case the
    // container is enlarged and the children are not squeezed.
    if (p > w || k > h) {
      const int32_t w1 = std::max(w, p);
      const int32_t h1 = std::max(h, k);
      storeSize(w1, h1, margins);
      if (w1 != w) {
        // placeRuns has already shifted these cells, so they must be packed back to zero first or
        // the second placement would add to the first. An axis that did not grow keeps its
        // placement.
        packRuns(hRuns);
        placeRuns(hRuns, l, r, w1);
      }
      if (h1 != h) {
        packRuns(vRuns);
        placeRuns(vRuns, t, b, h1);
      }
    }
    applyToChildren();
    return 0;
  });
}

// The older scheme selected by UsesSinglePass: margins and spacing are widened for the children's
// borders first, and then the cells are placed without runs.
int32_t LayoutManagerBase::layoutSinglePass(int32_t level, Error* error) {
  fLevel = level;
  return runPass("layout", error, [&] {
    if (level == 0 && fContainer->hasPropertyValue(kBounds)) {
      return 0;
    }
    NbCore::Rect margins;
    int32_t spacing = 0;
    beginPass(margins, spacing);
    adjustMarginsAndSpacing(margins, spacing);
    int32_t w0 = 0, h0 = 0, w = 0, h = 0;
    measureChildren(margins, spacing, w0, h0);
    getContentSize(w0, h0, margins, w, h);
    placeChildrenSimply(margins, spacing, w, h);
    applyToChildren();
    storePreferredSize(w, h, margins);
    resizeWindowAfterPass();
    return 0;
  });
}

// The script interface -----------------------------------------------------------------------

namespace {

class LayoutManagerProperties : public NbCore::LiveComponent {
public:
  static inline const NbCore::LivePropertyInfo kRows[] = {{"layout", kLayout, kMemberMethod, nullptr},
                                                          {"resize", kResize, kMemberMethod, nullptr},
                                                          {nullptr, 0, 0, nullptr}};
  LayoutManagerProperties() : LiveComponent(String("LayoutManagerProperties")), fManager(kRows) {
    fProperties = &fManager;
  }
  // fManager is destroyed before the base class destructor runs, so the base pointer to it must be
  // gone by then.
  ~LayoutManagerProperties() override { fProperties = nullptr; }

  using LiveComponent::call;
  int32_t call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result, Error* error) override {
    result.doErase();
    auto* manager = dynamic_cast<LayoutManagerBase*>(owner);
    if (!manager || (id != kLayout && id != kResize)) {
      return owner ? owner->setError(kErrUnknownMethod, id, error, false) : kErrUnknownMethod;
    }
    int32_t code = 0;
    if (id == kResize) {
      code = manager->resize(arguments[0].getBool(), error);
    } else {
      int32_t level = arguments[0].isUndefined() ? 0 : arguments[0].getInteger();
      // Levels outside 0 to 2 count as 0. This also keeps scripts from selecting level 3, which
      // belongs to resize.
      if (level < 0 || level > 2) {
        level = 0;
      }
      const bool strict = arguments[1].getBool();
      code = UsesSinglePass(manager) ? manager->layoutSinglePass(level, error)
                                     : manager->layout(level, strict, error);
    }
    return owner->setError(code, id, error, false);
  }

private:
  // Both switches must be on: the application-wide flag and the property of the same name on the
  // container's window. A missing container, window or property group means the normal layout.
  static bool UsesSinglePass(LayoutManagerBase* manager) {
    if (!LayoutManagerBase::singlePassCompatibility() || !manager->getContainer()) {
      return false;
    }
    ElementBase* window = manager->getContainer()->getWindowElement(false);
    const Variant held = window ? Read(window, kProperties, nullptr) : Variant();
    LiveObject* properties = held.getLiveObject();
    Variant on;
    return properties && getMemberByName(properties, String("wn2LayoutManager"), on) == 0 && on.getBool();
  }

  NbCore::LivePropertyManager fManager;
};

} // namespace

AutoLayoutManager::AutoLayoutManager(ElementBase* container)
    : LayoutManagerBase(String("AutoLayoutManager"), container) {
  if (gManagers++ == 0) {
    gManagerGroup = new LayoutManagerProperties;
  }
  addComponent(gManagerGroup);
}

AutoLayoutManager::~AutoLayoutManager() {
  // The group is detached before the count drops, because the last manager releases it right
  // after.
  removeComponent(gManagerGroup);
  if (--gManagers == 0) {
    gManagerGroup->release();
    gManagerGroup = nullptr;
  }
}

// Alignment values ---------------------------------------------------------------------------

namespace {

// The ids are the alignment codes themselves, in the order nameOf uses, so the two lists must be
// kept in step.
const NbCore::LivePropertyInfo kAlignmentRows[] = {
    {"TOP", 1, 0x10001, nullptr},   {"BOTTOM", 2, 0x10001, nullptr}, {"LEFT", 3, 0x10001, nullptr},
    {"RIGHT", 4, 0x10001, nullptr}, {"FILL", 5, 0x10001, nullptr},   {"CENTER", 6, 0x10001, nullptr},
    {"BEFORE", 7, 0x10001, nullptr}, {"AFTER", 8, 0x10001, nullptr}, {nullptr, 0, 0, nullptr}};
SharedPropertyManager gAlignmentManager{kAlignmentRows};

const NbCore::LivePropertyInfo kWendlinLayoutRows[] = {{"Alignment", 0x4000, 0x10001, "Object"},
                                                       {nullptr, 0, 0, nullptr}};
SharedPropertyManager gWendlinLayoutManager{kWendlinLayoutRows};

} // namespace

AlignmentValues::AlignmentValues() : LiveObject(String(), true) {
  fProperties = gAlignmentManager.acquire();
}

AlignmentValues::~AlignmentValues() {
  // The pointer is dropped before the shared manager is given back, so the base destructor does
  // not find it.
  fProperties = nullptr;
  gAlignmentManager.relinquish();
}

int32_t AlignmentValues::get(uint32_t id, Variant& result, Error* error) {
  result.doErase();
  // As id and code are the same number, the range test is the whole lookup: reading LEFT gives 3.
  if (id >= 1 && id <= 6) {
    result.setInteger(static_cast<int32_t>(id));
    return 0;
  }
  return setError(kErrNotAvailable, id, error, false);
}

// Codes outside 1 to 8 give an empty string and not null, so the result can go straight into a
// String.
const char* AlignmentValues::nameOf(int32_t code) {
  static const char* const kNames[] = {"TOP", "BOTTOM", "LEFT", "RIGHT", "FILL", "CENTER", "BEFORE", "AFTER"};
  return code >= 1 && code <= 8 ? kNames[code - 1] : "";
}

// Compares in lower case on both sides, so "Left" and "LEFT" both give 3. The result stays erased
// when nothing matches.
int32_t AlignmentValues::findCode(const String& text, Variant& result) {
  result.doErase();
  const String lower = text.toLower();
  for (int32_t code = 1; code <= 8; ++code) {
    if (lower == String(nameOf(code)).toLower()) {
      result.setInteger(code);
      return 0;
    }
  }
  return kErrNotAvailable;
}

WendlinLayoutProperties::WendlinLayoutProperties() : LiveComponent(String("WendlinLayoutProperties")) {
  fProperties = gWendlinLayoutManager.acquire();
}

WendlinLayoutProperties::~WendlinLayoutProperties() {
  fProperties = nullptr;
  gWendlinLayoutManager.relinquish();
}

int32_t WendlinLayoutProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  result.doErase();
  if (id != 0x4000) {
    return owner ? owner->setError(kErrNotAvailable, id, error, false) : kErrNotAvailable;
  }
  // Each read makes a new object. After the release the variant holds the only reference, so the
  // object lives as long as the result does.
  auto* values = new AlignmentValues;
  result.setLiveObject(values);
  values->release();
  return 0;
}

// Laying out an element ----------------------------------------------------------------------

namespace {

int32_t CallLayout(ElementBase& element, bool resizing, int32_t level, bool strict, Error* error) {
  Variant manager;
  element.get(kLayout, manager, error);
  // A null layout property means the element does without automatic layout, which counts as
  // success. An undefined or otherwise unusable value passes both branches below and ends in the
  // error.
  if (manager.isNull()) {
    return 0;
  }
  Variant result;
  if (LiveObject* live = manager.getLiveObject()) {
    Array arguments;
    if (resizing) {
      arguments[0] = Variant(strict);
      uint32_t id = 0;
      int32_t kind = 0;
      // The resize id is looked up by name on the object itself, and a failed lookup is returned
      // instead of a call being made. layout is called by its fixed id.
      const int32_t code = live->getIDForName(String("resize"), id, kind, 0);
      return code != 0 ? code : live->call(id, arguments, result, error);
    }
    arguments[0] = Variant(double(level));
    arguments[1] = Variant(strict);
    return live->call(kLayout, arguments, result, error);
  }
  if (manager.getScriptObject()) {
    Array arguments;
    // A manager written in script gets only the level for layout and nothing for resize; the
    // strict flag is not passed on.
    if (!resizing) {
      arguments[0] = Variant(double(level));
    }
    return callScriptMethod(manager, String(resizing ? "resize" : "layout"), arguments, result, error);
  }
  if (error) {
    const Variant name(String(resizing ? "resize" : "layout"));
    error->push(NbCore::kErrInclude, &name);
  }
  return NbCore::kErrInclude;
}

} // namespace

int32_t layoutElement(ElementBase& element, int32_t level, bool strict, Error* error) {
  return CallLayout(element, false, level, strict, error);
}

// The level passed here is a filler, since CallLayout does not read it when resizing.
int32_t resizeElement(ElementBase& element, bool strict, Error* error) {
  return CallLayout(element, true, 0, strict, error);
}

} // namespace Wendlin
