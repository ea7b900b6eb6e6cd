//===- wendlin/geometry/GeometryValues.h - Bounds, sizes, margins, points -===//
//
// The script values of an element's geometry: Bounds (left, top, right,
// bottom), Margins (the same four margins), Dimension (width, height) and
// Point (x, y). Each is a LiveArray of whole numbers with a fixed length,
// read and written by index and by name; the names come from small property
// groups shared by all values of a class (made with the first value, given
// back with the last).
//
// A named write stores the entry and then writes the whole value back into
// the member it is bound to (setAutostore), so that a script that changes
// the width of an element's bounds resizes the element. Indexed writes store
// only.
//
// Unset edges of a Bounds: left or top -2000, right or bottom -2001. While
// left is unset the right entry holds the width; while top is unset the
// bottom entry holds the height. In a Dimension used as a preferred size, -1
// means "not given".
//
// The script-value constructors take numbers, arrays, objects, collections
// and texts of array or object literals; a value they cannot take throws
// RuntimeError 19 (a missing entry or unusable object), 47 (the wrong kind
// of value) or the code of the failed parse or read. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_GEOMETRY_GEOMETRYVALUES_H
#define WENDLIN_GEOMETRY_GEOMETRYVALUES_H

#include <array>
#include <cstdint>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

constexpr uint32_t kBoundsID = 0x42644944;    // 'BdID'
constexpr uint32_t kDimensionID = 0x446D4944; // 'DmID'
constexpr uint32_t kMarginsID = 0x4D724944;   // 'MrID'
constexpr uint32_t kPointID = 0x50744944;     // 'PtID'
/// Member id of "length" in every geometry value.
constexpr uint32_t kLengthID = 0x6C6E7468;    // 'lnth'

/// The names of the entries.
namespace GeometryMemberIDs {
constexpr uint32_t kLeft = NbCore::MemberID("left");
constexpr uint32_t kTop = NbCore::MemberID("top ");
constexpr uint32_t kRight = NbCore::MemberID("rite");
constexpr uint32_t kBottom = NbCore::MemberID("botm");
constexpr uint32_t kX = NbCore::MemberID("x   ");
constexpr uint32_t kY = NbCore::MemberID("y   ");
constexpr uint32_t kWidth = NbCore::MemberID("wdth");
constexpr uint32_t kHeight = NbCore::MemberID("hite");
} // namespace GeometryMemberIDs

constexpr int32_t kUnsetLeftTop = -2000;
constexpr int32_t kUnsetRightBottom = -2001;

/// The common part: fixed entries, identity, equality and the shared groups.
class GeometryValue : public NbCore::LiveArray {
public:
  /// The property groups that one value class shares.
  struct Groups;

  using NbCore::LiveArray::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// The same class, the same object id and equal entries.
  bool operator==(const NbCore::LiveObject& other) const override;
  int32_t getLength(uint32_t& out) override;
  /// Always 46: the length is fixed.
  int32_t putLength(uint32_t length) override;
  /// Stores the value as a whole number; kErrRange past the entries.
  int32_t putByIndex(uint32_t index, const NbCore::Variant& value) override;

  int32_t entry(uint32_t index) const;
  uint32_t count() const { return fCount; }

protected:
  GeometryValue(const char* className, uint32_t classID, Groups& groups, const int32_t* entries,
                uint32_t count);
  ~GeometryValue() override;
  void setEntry(uint32_t index, int32_t value);
  /// After a named write: the binding's write-back.
  int32_t stored(NbCore::Error* error) { return invokeAutostore(error); }
  /// get and put of a two-entry value whose entries are named first and
  /// second.
  int32_t getPair(uint32_t id, uint32_t first, uint32_t second, NbCore::Variant& result);
  int32_t putPair(uint32_t id, uint32_t first, uint32_t second, const NbCore::Variant& value, NbCore::Error* error);
  /// The four entries as left, top, right, bottom.
  void entriesToRect(NbCore::Rect& out) const;

private:
  uint32_t fClassID;
  uint32_t fCount;
  Groups& fGroups;
};

class Bounds : public GeometryValue {
public:
  /// Each rounded: 0.5 added, then truncated toward zero.
  Bounds(double left, double top, double right, double bottom);
  Bounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
  explicit Bounds(const NbCore::Variant& value);

  bool isComplete() const;
  void toRect(NbCore::Rect& out) const;

  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

private:
  explicit Bounds(const std::array<int32_t, 4>& entries);
};

class Margins : public GeometryValue {
public:
  Margins(double left, double top, double right, double bottom);
  Margins(int32_t left, int32_t top, int32_t right, int32_t bottom);
  Margins(const Margins& other);
  explicit Margins(const NbCore::Variant& value);

  void toRect(NbCore::Rect& out) const;

  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

private:
  explicit Margins(const std::array<int32_t, 4>& entries);
};

class Dimension : public GeometryValue {
public:
  Dimension(double width, double height);
  Dimension(int32_t width, int32_t height);
  Dimension(const Dimension& other);
  explicit Dimension(const NbCore::Variant& value);

  void getWidthHeight(int32_t& width, int32_t& height) const;
  bool hasWidth() const { return entry(0) != -1; }
  bool hasHeight() const { return entry(1) != -1; }
  /// Lowers each entry above the maximum's to it; whether anything changed.
  bool limitTo(const Dimension& maximum);
  bool limitTo(const NbCore::Variant& maximum);
  /// Raises each entry below the minimum's to it; whether anything changed.
  bool raiseTo(const Dimension& minimum);
  bool raiseTo(const NbCore::Variant& minimum);

  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

private:
  explicit Dimension(const std::array<int32_t, 2>& entries);
};

class Point : public GeometryValue {
public:
  Point(double x, double y);
  Point(int32_t x, int32_t y);
  explicit Point(const NbCore::Variant& value);

  void getXY(int32_t& x, int32_t& y) const;

  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

private:
  explicit Point(const std::array<int32_t, 2>& entries);
};

/// The number rounding of the double constructors: 0.5 added, truncated
/// toward zero (-9.5 gives -9), kept within 32 bits (NaN gives 0).
int32_t roundGeometry(double value);

} // namespace Wendlin

#endif
