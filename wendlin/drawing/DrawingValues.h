//===- wendlin/drawing/DrawingValues.h - Brushes, pens and paths ----------===//
//
// The small value objects scripts draw with: a brush fills, a pen strokes
// and colours text, a path lists move, line, rectangle, ellipse and close
// segments. A brush or pen is a solid colour (red, green, blue and alpha
// between 0 and 1) or a theme colour named by a string that the platform
// registered with the Wendlin object; the registered value is a platform
// theme number or a colour.
//
// The drawing interface of a widget reads a brush's or pen's ColorRecord and
// a path's segments directly. The platform subclasses of UIBrush and UIPen
// settle the theme number (resolveTheme) after construction.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_DRAWING_DRAWINGVALUES_H
#define WENDLIN_DRAWING_DRAWINGVALUES_H

#include <cstdint>
#include <vector>

#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

constexpr uint32_t kBrushID = 0x42724944; // 'BrID'
constexpr uint32_t kPenID = 0x506E4944;   // 'PnID'
constexpr uint32_t kPathID = 0x50614944;  // 'PaID'

/// Brush and pen kinds.
enum ColorKind : int32_t { kSolidColor = 0, kThemeColor = 1 };

/// What the drawing interface receives of a brush or pen.
struct ColorRecord {
  bool hasColor = false;
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;
  int32_t themeId = -1;
  /// Pens only.
  double lineWidth = 1;
};

/// A colour array [r, g, b] or [r, g, b, a] (entries beyond the fourth
/// ignored) into record: 47 when no array, 20 with fewer than 3 entries,
/// the range check's code for an entry outside 0 .. 1.
void colorFromArray(const NbCore::Variant& value, ColorRecord& record);

/// The part brushes and pens share.
class ColorValue : public NbCore::LiveObject {
public:
  virtual int32_t getType() const { return fType; }
  /// Copies the components when a colour is set; answers whether one is.
  virtual bool getColor(ColorRecord& out) const;
  virtual void setColor(float red, float green, float blue, float alpha);
  /// The theme number; true only for the theme kind.
  virtual bool getThemeId(int32_t& out) const;
  /// The platform step after construction.
  virtual void resolveTheme() = 0;
  /// [r, g, b, a]; 2 without a colour.
  virtual NbCore::Variant getColorArray() const;
  /// 2 when there is none.
  virtual NbCore::String getThemeName() const;

  const ColorRecord& record() const { return fRecord; }

protected:
  ColorValue(const char* className);
  /// From (type, colour or theme name[, line width]); resource kind "brush"
  /// or "pen".
  void construct(const NbCore::Array& arguments, const char* resourceKind, bool withLineWidth);
  /// From a platform theme number.
  void constructTheme(int32_t theme);
  bool sameAs(const ColorValue& other) const;

  int32_t fType = kSolidColor;
  NbCore::String fThemeName;
  ColorRecord fRecord;
};

class UIBrush : public ColorValue {
public:
  using NbCore::LiveObject::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  bool operator==(const NbCore::LiveObject& other) const override;
  /// 0 "type", 1 "color", 2 "theme".
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

protected:
  UIBrush();
  ~UIBrush() override;
};

class UIPen : public ColorValue {
public:
  using NbCore::LiveObject::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  bool operator==(const NbCore::LiveObject& other) const override;
  /// 0 "type", 1 "lineWidth", 2 "color", 3 "theme".
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  /// "lineWidth" only.
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

  virtual double getLineWidth() const { return fRecord.lineWidth; }
  /// A non-negative finite number: 19, 41 otherwise.
  virtual void setLineWidth(const NbCore::Variant& value);

protected:
  UIPen();
  ~UIPen() override;
  void constructTheme(int32_t theme, double lineWidth);
};

enum SegmentKind : int32_t { kSegmentMove = 0, kSegmentLine = 1, kSegmentRect = 2, kSegmentEllipse = 3, kSegmentClose = 4 };

struct PathSegment {
  int32_t kind = kSegmentMove;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

class UIPath : public NbCore::LiveObject {
public:
  UIPath();
  /// A copy of other's segments and open flag; -36 for a segment of an
  /// unknown kind.
  explicit UIPath(const UIPath& other);

  using NbCore::LiveObject::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;

  void addMove(double x, double y);
  /// 32 when the path is not open.
  void addLine(double x, double y);
  void addRectangle(double left, double top, double right, double bottom);
  void addEllipse(double left, double top, double right, double bottom);
  /// A close segment when open (the path stays open).
  void close();
  /// 2 when not open; (0, 0) after a close or without segments.
  void currentPoint(double& x, double& y) const;

  bool isOpen() const { return fOpen; }
  const std::vector<PathSegment>& segments() const { return fSegments; }
  /// For the platform's own paths.
  void appendSegment(const PathSegment& segment) { fSegments.push_back(segment); }

protected:
  ~UIPath() override = default;

private:
  bool fOpen = false;
  std::vector<PathSegment> fSegments;
};

} // namespace Wendlin

#endif
