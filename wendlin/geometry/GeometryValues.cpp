//===- wendlin/geometry/GeometryValues.cpp - Bounds, sizes, margins, points ===//

#include "wendlin/geometry/GeometryValues.h"

#include <cmath>

#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveComponent;
using NbCore::LiveObject;
using NbCore::LivePropertyInfo;
using NbCore::LivePropertyManager;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

using namespace GeometryMemberIDs;
constexpr uint32_t kRW = 0x00FF0042;

const LivePropertyInfo kPointRows[] = {{"x", kX, kRW, "number"}, {"y", kY, kRW, "number"}, {}};
const LivePropertyInfo kDimensionRows[] = {{"width", kWidth, kRW, "number"}, {"height", kHeight, kRW, "number"}, {}};
const LivePropertyInfo kRectangleRows[] = {{"x", kX, kRW, "number"},
                                           {"y", kY, kRW, "number"},
                                           {"width", kWidth, kRW, "number"},
                                           {"height", kHeight, kRW, "number"},
                                           {}};
// The order of the rows is not the order of storage: values keep left, top, right, bottom as
// entries 0 to 3. The empty row ends the table, since LivePropertyManager gets only a pointer.
const LivePropertyInfo kBoundsRows[] = {{"left", kLeft, kRW, "number"},
                                        {"right", kRight, kRW, "number"},
                                        {"top", kTop, kRW, "number"},
                                        {"bottom", kBottom, kRW, "number"},
                                        {}};

/// a + b within 32 bits.
int32_t AddClamped(int64_t a, int64_t b) {
  // The 64-bit parameters keep the sum of two 32-bit values from overflowing before it is tested:
  // 2147483000 + 1000 is 2147484000 and comes back as 2147483647.
  const int64_t sum = a + b;
  if (sum > INT32_MAX) {
    return INT32_MAX;
  }
  if (sum < INT32_MIN) {
    return INT32_MIN;
  }
  return static_cast<int32_t>(sum);
}

/// One LivePropertyManager shared by the instances of one group class.
struct SharedManager {
  const LivePropertyInfo* table;
  // Counts the live group objects, not the geometry values. BoundsProperties is made for both
  // Bounds and Margins, so gBoundsManager can reach 2.
  int32_t instances = 0;
  LivePropertyManager* manager = nullptr;
};

SharedManager gPointManager{kPointRows};
SharedManager gDimensionManager{kDimensionRows};
SharedManager gRectangleManager{kRectangleRows};
SharedManager gBoundsManager{kBoundsRows};

} // namespace

/// The names of a geometry value's entries; both operations forward to the
/// value itself.
class GeometryValueNames : public LiveComponent {
public:
  GeometryValueNames(const char* name, SharedManager& shared) : LiveComponent(name), fShared(shared) {
    if (fShared.instances++ == 0) {
      fShared.manager = new LivePropertyManager(fShared.table);
    }
    fProperties = fShared.manager;
  }
  ~GeometryValueNames() override {
    if (--fShared.instances == 0) {
      delete fShared.manager;
      fShared.manager = nullptr;
    }
  }

  using LiveComponent::get;
  using LiveComponent::put;
  // The group object is shared by the values of its class, so the value comes in as owner, which
  // must not be null. Its get() finds the entry, and the code it returns goes through setError()
  // with the id.
  int32_t get(LiveObject* owner, uint32_t id, Variant& result, Error* error) override {
    return owner->setError(owner->get(id, result, error), id, error, false);
  }
  int32_t put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) override {
    return owner->setError(owner->put(id, value, error), id, error, false);
  }

private:
  SharedManager& fShared;
};

class PointProperties : public GeometryValueNames {
public:
  PointProperties() : GeometryValueNames("PointProperties", gPointManager) {}
};
class DimensionProperties : public GeometryValueNames {
public:
  DimensionProperties() : GeometryValueNames("DimensionProperties", gDimensionManager) {}
};
class RectangleProperties : public GeometryValueNames {
public:
  RectangleProperties() : GeometryValueNames("RectangleProperties", gRectangleManager) {}
};
class BoundsProperties : public GeometryValueNames {
public:
  BoundsProperties() : GeometryValueNames("BoundsProperties", gBoundsManager) {}
};

/// The groups of one value class: made with its first value, given back
/// with its last.
struct GeometryValue::Groups {
  LiveComponent* (*make[2])();
  int32_t instances = 0;
  LiveComponent* made[2] = {nullptr, nullptr};
};

namespace {

template <typename T>
LiveComponent* Make() {
  return new T;
}

} // namespace

// The groups of each class live as long as the program; their instances only
// while values of the class exist.
struct GroupTables {
  static GeometryValue::Groups& bounds() {
    // Bounds answers to the edge names and to x, y, width and height, so it is the class with two
    // groups.
    static GeometryValue::Groups g{{&Make<BoundsProperties>, &Make<RectangleProperties>}};
    return g;
  }
  static GeometryValue::Groups& margins() {
    static GeometryValue::Groups g{{&Make<BoundsProperties>, nullptr}};
    return g;
  }
  static GeometryValue::Groups& dimension() {
    static GeometryValue::Groups g{{&Make<DimensionProperties>, nullptr}};
    return g;
  }
  static GeometryValue::Groups& point() {
    static GeometryValue::Groups g{{&Make<PointProperties>, nullptr}};
    return g;
  }
};

int32_t roundGeometry(double value) {
  // NaN fails the comparisons below, so without this test it would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) {
    return 0;
  }
  // Adding a half before cutting the fraction rounds positive values to the nearest integer,
  // halves up: 2.5 becomes 3 and 2.4 becomes 2.
  const double r = std::trunc(value + 0.5);
  // The limits are tested on the double, because casting one outside the 32-bit range is
  // undefined; 3e9 gives INT32_MAX.
  if (r >= 2147483647.0) {
    return INT32_MAX;
  }
  if (r <= -2147483648.0) {
    return INT32_MIN;
  }
  return static_cast<int32_t>(r);
}

// GeometryValue ------------------------------------------------------------------------------

GeometryValue::GeometryValue(const char* className, uint32_t classID, Groups& groups, const int32_t* entries,
                             uint32_t count)
    : NbCore::LiveArray(String(className), kLengthID, false), fClassID(classID), fCount(count), fGroups(groups) {
  if (fGroups.instances++ == 0) {
    for (int i = 0; i < 2; ++i) {
      fGroups.made[i] = fGroups.make[i] ? fGroups.make[i]() : nullptr;
    }
  }
  for (LiveComponent* group : fGroups.made) {
    if (group) {
      addComponent(group);
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    // Entries are stored as doubles here and in setEntry(), so items() of equal values compare
    // like with like in operator==.
    LiveArray::putByIndex(i, Variant(static_cast<double>(entries[i])));
  }
}

GeometryValue::~GeometryValue() {
  if (--fGroups.instances == 0) {
    // The loop variable is a reference, so each pointer is cleared in the table itself and no
    // stale group is left when the next first value makes new ones.
    for (LiveComponent*& group : fGroups.made) {
      if (group) {
        group->release();
        group = nullptr;
      }
    }
  }
}

// The address returned is that of the GeometryValue part, and DimensionIn() casts it straight to
// Dimension, so a subclass must keep GeometryValue as its first base.
void* GeometryValue::getAs(uint32_t id) {
  return id == fClassID ? this : LiveArray::getAs(id);
}

const void* GeometryValue::getAs(uint32_t id) const {
  return id == fClassID ? this : LiveArray::getAs(id);
}

bool GeometryValue::operator==(const LiveObject& other) const {
  const auto* o = static_cast<const GeometryValue*>(other.getAs(fClassID));
  return o && o->getObjectID() == getObjectID() && o->items() == items();
}

int32_t GeometryValue::getLength(uint32_t& out) {
  out = fCount;
  return 0;
}

int32_t GeometryValue::putLength(uint32_t) {
  return kErrReadOnlyMember;
}

int32_t GeometryValue::putByIndex(uint32_t index, const Variant& value) {
  // Index fCount is already out of range, so a Point accepts 0 and 1 and nothing here can add a
  // third entry.
  if (index >= fCount) {
    return NbCore::kErrRange;
  }
  setEntry(index, value.getInteger());
  return 0;
}

// Shared by Dimension and Point, whose two names stand for entries 0 and 1: for Dimension first is
// kWidth and second kHeight.
int32_t GeometryValue::getPair(uint32_t id, uint32_t first, uint32_t second, Variant& result) {
  result.doErase();
  if (id == first || id == second) {
    result.setInteger(entry(id == first ? 0 : 1));
    return 0;
  }
  if (id == kLengthID) {
    uint32_t n = 0;
    getLength(n);
    result.setInteger(n);
    return 0;
  }
  return kErrNotAvailable;
}

// An id that matches neither name changes nothing. The length is known but read-only, which gives
// a different error from an unknown name. stored() runs only after an entry was written.
int32_t GeometryValue::putPair(uint32_t id, uint32_t first, uint32_t second, const Variant& value, Error* error) {
  if (id == first || id == second) {
    setEntry(id == first ? 0 : 1, value.getInteger());
    return stored(error);
  }
  return id == kLengthID ? kErrReadOnlyMember : kErrNotAvailable;
}

void GeometryValue::entriesToRect(NbCore::Rect& out) const {
  out = NbCore::Rect{static_cast<double>(entry(0)), static_cast<double>(entry(1)), static_cast<double>(entry(2)),
                     static_cast<double>(entry(3))};
}

int32_t GeometryValue::entry(uint32_t index) const {
  // There is no range check: callers keep index below fCount.
  return items()[index].getInteger();
}

void GeometryValue::setEntry(uint32_t index, int32_t value) {
  // The call names LiveArray because putByIndex() is overridden here and itself calls setEntry();
  // without the qualifier the two would call each other without end.
  LiveArray::putByIndex(index, Variant(static_cast<double>(value)));
}

// Conversion from script values ----------------------------------------------------------------

namespace {

enum class Kind { kBounds, kMargins, kDimension, kPoint };

/// Reads name of object; 19 when it cannot be read.
int32_t ReadName(LiveObject* object, const char* name) {
  Variant v;
  if (getMemberByName(object, String(name), v) != 0) {
    throw RuntimeError(kErrBadValue);
  }
  return v.getInteger();
}

// Brings a script value to N entries in two stages: strings and objects are first turned into an
// array or a live object, then the switch reads the entries. Each refusal throws, so the
// constructors that call this never see a partial result.
template <std::size_t N>
std::array<int32_t, N> FromScript(const Variant& value, Kind kind) {
  Variant work = value;
  if (work.getType() == Variant::kString) {
    LiveObject* parsed = new LiveObject(String(), true);
    // The text is tried as an object first and as an array second, and if both fail the error is
    // the one from the object attempt. A string thus never reaches the number case, so text cannot
    // use the one-number form of margins.
    const int32_t code = parsed->parse(work.getString(), 0x10000);
    if (code == 0) {
      work.setLiveObject(parsed);
      parsed->release();
    } else {
      parsed->release();
      Array items;
      if (items.parse(value.getString(), 0x10000) != 0) {
        throw RuntimeError(code);
      }
      work.setArray(items);
    }
  } else if (work.isObject()) {
    Array items;
    if (toArray(work, items)) {
      work.setArray(items);
    } else {
      LiveObject* live = toLiveObject(work);
      if (!live) {
        throw RuntimeError(kErrBadValue);
      }
      work.setLiveObject(live);
      live->release();
    }
  }

  std::array<int32_t, N> out{};
  switch (work.getType()) {
  case Variant::kNumber:
    // One number is accepted for margins alone and sets all four sides: 8 gives 8, 8, 8, 8.
    if (kind != Kind::kMargins) {
      throw RuntimeError(kErrWrongKind);
    }
    out.fill(work.getInteger());
    return out;
  case Variant::kArray: {
    Array items;
    work.getArray(items);
    // Entries past N are ignored, and the order is that of storage: left, top, right, bottom, or
    // width, height, or x, y.
    if (items.length() < N) {
      throw RuntimeError(kErrBadValue);
    }
    for (std::size_t i = 0; i < N; ++i) {
      out[i] = items[static_cast<uint32_t>(i)].getInteger();
    }
    return out;
  }
  case Variant::kLiveObject: {
    LiveObject* object = work.getLiveObject();
    auto* collection = static_cast<NbCore::LiveCollection*>(object->getAs(NbCore::kCollectionID));
    uint32_t length = 0;
    // A collection that is long enough is read by index and its names are not looked at. A shorter
    // one, or one whose length cannot be read, is tried by name instead of being refused.
    if (collection && collection->getLength(length) == 0 && length >= N) {
      for (std::size_t i = 0; i < N; ++i) {
        Variant v;
        if (const int32_t code = collection->getByIndex(static_cast<uint32_t>(i), v)) {
          throw RuntimeError(code);
        }
        out[i] = v.getInteger();
      }
      return out;
    }
    // Every name is read before anything is stored.
    int32_t read[4] = {0, 0, 0, 0};
    switch (kind) {
    case Kind::kBounds: {
      Variant probe;
      // The presence of x decides between the two ways to write bounds. Once it is there, y, width
      // and height must be too; the edge names are no longer tried. x 10, y 20, width 30, height
      // 40 becomes 10, 20, 40, 60.
      if (getMemberByName(object, String("x"), probe) == 0) {
        const int32_t x = probe.getInteger();
        const int32_t y = ReadName(object, "y");
        const int32_t w = ReadName(object, "width");
        const int32_t h = ReadName(object, "height");
        read[0] = x;
        read[1] = y;
        read[2] = AddClamped(x, w);
        read[3] = AddClamped(y, h);
        break;
      }
      // Without x, bounds are read by the same four edge names as margins.
      [[fallthrough]];
    }
    case Kind::kMargins:
      read[0] = ReadName(object, "left");
      read[1] = ReadName(object, "top");
      read[2] = ReadName(object, "right");
      read[3] = ReadName(object, "bottom");
      break;
    case Kind::kDimension:
      read[0] = ReadName(object, "width");
      read[1] = ReadName(object, "height");
      break;
    case Kind::kPoint:
      read[0] = ReadName(object, "x");
      read[1] = ReadName(object, "y");
      break;
    }
    for (std::size_t i = 0; i < N; ++i) {
      out[i] = read[i];
    }
    return out;
  }
  default: throw RuntimeError(kErrWrongKind);
  }
}

} // namespace

// Bounds -------------------------------------------------------------------------------------

Bounds::Bounds(const std::array<int32_t, 4>& e)
    : GeometryValue("Bounds", kBoundsID, GroupTables::bounds(), e.data(), 4) {}

Bounds::Bounds(double left, double top, double right, double bottom)
    : Bounds(std::array<int32_t, 4>{roundGeometry(left), roundGeometry(top), roundGeometry(right),
                                    roundGeometry(bottom)}) {}

Bounds::Bounds(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : Bounds(std::array<int32_t, 4>{left, top, right, bottom}) {}

// The conversion runs before the delegated constructor, so when it throws no value has been
// counted in the groups yet.
Bounds::Bounds(const Variant& value) : Bounds(FromScript<4>(value, Kind::kBounds)) {}

// Left and top share one marker for unset, and right and bottom another; all four edges must be
// set.
bool Bounds::isComplete() const {
  return entry(0) != kUnsetLeftTop && entry(1) != kUnsetLeftTop && entry(2) != kUnsetRightBottom &&
         entry(3) != kUnsetRightBottom;
}

void Bounds::toRect(NbCore::Rect& out) const {
  // Unset edges are copied as their marker numbers, so isComplete() tells whether the rectangle
  // has real edges.
  entriesToRect(out);
}

int32_t Bounds::get(uint32_t id, Variant& result, Error*) {
  // An unset edge is no error: the result stays erased and the code is 0.
  result.doErase();
  const int32_t left = entry(0), top = entry(1), right = entry(2), bottom = entry(3);
  switch (id) {
  case kLeft:
  case kX:
    if (left != kUnsetLeftTop) {
      result.setInteger(left);
    }
    return 0;
  case kTop:
  case kY:
    if (top != kUnsetLeftTop) {
      result.setInteger(top);
    }
    return 0;
  case kRight:
    if (right != kUnsetRightBottom) {
      result.setInteger(right);
    }
    return 0;
  case kBottom:
    if (bottom != kUnsetRightBottom) {
      result.setInteger(bottom);
    }
    return 0;
  case kWidth:
    if (right != kUnsetRightBottom) {
      // While left is unset, entry 2 holds the width itself. Otherwise the difference is taken as
      // a double, since two 32-bit edges can be further apart than 32 bits allow: 2000000000 minus
      // -2000000000 is 4000000000.
      result.setDouble(left == kUnsetLeftTop ? right : static_cast<double>(right) - left);
    }
    return 0;
  case kHeight:
    if (bottom != kUnsetRightBottom) {
      result.setDouble(top == kUnsetLeftTop ? bottom : static_cast<double>(bottom) - top);
    }
    return 0;
  case kLengthID: result.setInteger(4); return 0;
  default: return kErrNotAvailable;
  }
}

int32_t Bounds::put(uint32_t id, const Variant& value, Error* error) {
  const int32_t v = value.getInteger();
  // The edges are read before any write, because the cases below ask what was set before this
  // call.
  const int32_t left = entry(0), top = entry(1), right = entry(2), bottom = entry(3);
  switch (id) {
  case kLeft:
  case kX:
    setEntry(0, v);
    // A right edge stored while left was unset is taken as a width. Setting width 200 stores 200;
    // setting left to 30 then makes right 230, and the width reads 200 again. Once left is set,
    // moving it leaves right alone: left 50 changes the width to 180.
    if (left == kUnsetLeftTop && right != kUnsetRightBottom) {
      setEntry(2, AddClamped(right, v));
    }
    break;
  case kTop:
  case kY:
    setEntry(1, v);
    if (top == kUnsetLeftTop && bottom != kUnsetRightBottom) {
      setEntry(3, AddClamped(bottom, v));
    }
    break;
  case kRight: setEntry(2, v); break;
  case kBottom: setEntry(3, v); break;
  // With left set, right is moved to give the width; without it, the width waits in entry 2 until
  // left arrives.
  case kWidth: setEntry(2, left != kUnsetLeftTop ? AddClamped(left, v) : v); break;
  case kHeight: setEntry(3, top != kUnsetLeftTop ? AddClamped(top, v) : v); break;
  case kLengthID: return kErrReadOnlyMember;
  default: return kErrNotAvailable;
  }
  return stored(error);
}

// Margins ------------------------------------------------------------------------------------

Margins::Margins(const std::array<int32_t, 4>& e)
    : GeometryValue("Margins", kMarginsID, GroupTables::margins(), e.data(), 4) {}

Margins::Margins(double left, double top, double right, double bottom)
    : Margins(std::array<int32_t, 4>{roundGeometry(left), roundGeometry(top), roundGeometry(right),
                                     roundGeometry(bottom)}) {}

Margins::Margins(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : Margins(std::array<int32_t, 4>{left, top, right, bottom}) {}

// The copy goes through the entry constructor so that it is counted in the groups; the destructor
// lowers that count for each value, copies included.
Margins::Margins(const Margins& other)
    : Margins(std::array<int32_t, 4>{other.entry(0), other.entry(1), other.entry(2), other.entry(3)}) {}

Margins::Margins(const Variant& value) : Margins(FromScript<4>(value, Kind::kMargins)) {}

void Margins::toRect(NbCore::Rect& out) const {
  entriesToRect(out);
}

namespace {

// Maps an id to its place in storage. Ids other than the four edges give -1, so Margins has no x,
// y, width or height.
int MarginIndex(uint32_t id) {
  switch (id) {
  case kLeft: return 0;
  case kTop: return 1;
  case kRight: return 2;
  case kBottom: return 3;
  default: return -1;
  }
}

} // namespace

int32_t Margins::get(uint32_t id, Variant& result, Error*) {
  result.doErase();
  if (id == kLengthID) {
    result.setInteger(4);
    return 0;
  }
  const int i = MarginIndex(id);
  if (i < 0) {
    return kErrNotAvailable;
  }
  result.setInteger(entry(static_cast<uint32_t>(i)));
  return 0;
}

int32_t Margins::put(uint32_t id, const Variant& value, Error* error) {
  if (id == kLengthID) {
    return kErrReadOnlyMember;
  }
  const int i = MarginIndex(id);
  if (i < 0) {
    return kErrNotAvailable;
  }
  setEntry(static_cast<uint32_t>(i), value.getInteger());
  return stored(error);
}

// Dimension ----------------------------------------------------------------------------------

Dimension::Dimension(const std::array<int32_t, 2>& e)
    : GeometryValue("Dimension", kDimensionID, GroupTables::dimension(), e.data(), 2) {}

Dimension::Dimension(double width, double height)
    : Dimension(std::array<int32_t, 2>{roundGeometry(width), roundGeometry(height)}) {}

Dimension::Dimension(int32_t width, int32_t height) : Dimension(std::array<int32_t, 2>{width, height}) {}

Dimension::Dimension(const Dimension& other) : Dimension(std::array<int32_t, 2>{other.entry(0), other.entry(1)}) {}

Dimension::Dimension(const Variant& value) : Dimension(FromScript<2>(value, Kind::kDimension)) {}

void Dimension::getWidthHeight(int32_t& width, int32_t& height) const {
  width = entry(0);
  height = entry(1);
}

// Each side is cut on its own, so proportions are not kept: 300 by 100 limited to 200 by 150
// becomes 200 by 100 and returns true.
bool Dimension::limitTo(const Dimension& maximum) {
  bool changed = false;
  for (uint32_t i = 0; i < 2; ++i) {
    if (entry(i) > maximum.entry(i)) {
      setEntry(i, maximum.entry(i));
      changed = true;
    }
  }
  return changed;
}

// The mirror case: 300 by 100 raised to 200 by 150 becomes 300 by 150.
bool Dimension::raiseTo(const Dimension& minimum) {
  bool changed = false;
  for (uint32_t i = 0; i < 2; ++i) {
    if (entry(i) < minimum.entry(i)) {
      setEntry(i, minimum.entry(i));
      changed = true;
    }
  }
  return changed;
}

namespace {

const Dimension* DimensionIn(const Variant& value) {
  LiveObject* live = value.getLiveObject();
  return live ? static_cast<const Dimension*>(live->getAs(kDimensionID)) : nullptr;
}

} // namespace

bool Dimension::limitTo(const Variant& maximum) {
  const Dimension* d = DimensionIn(maximum);
  // False means that nothing changed, also when the variant holds no Dimension.
  return d && limitTo(*d);
}

bool Dimension::raiseTo(const Variant& minimum) {
  const Dimension* d = DimensionIn(minimum);
  return d && raiseTo(*d);
}

int32_t Dimension::get(uint32_t id, Variant& result, Error*) {
  return getPair(id, kWidth, kHeight, result);
}

int32_t Dimension::put(uint32_t id, const Variant& value, Error* error) {
  return putPair(id, kWidth, kHeight, value, error);
}

// Point --------------------------------------------------------------------------------------

Point::Point(const std::array<int32_t, 2>& e) : GeometryValue("Point", kPointID, GroupTables::point(), e.data(), 2) {}

Point::Point(double x, double y) : Point(std::array<int32_t, 2>{roundGeometry(x), roundGeometry(y)}) {}

Point::Point(int32_t x, int32_t y) : Point(std::array<int32_t, 2>{x, y}) {}

Point::Point(const Variant& value) : Point(FromScript<2>(value, Kind::kPoint)) {}

void Point::getXY(int32_t& x, int32_t& y) const {
  x = entry(0);
  y = entry(1);
}

int32_t Point::get(uint32_t id, Variant& result, Error*) {
  // For a Point, x is entry 0 and y entry 1; getPair() answers the length too.
  return getPair(id, kX, kY, result);
}

int32_t Point::put(uint32_t id, const Variant& value, Error* error) {
  return putPair(id, kX, kY, value, error);
}

} // namespace Wendlin
