//===- wendlin/drawobjects/DrawingValues.cpp - Brushes and pens -------===//

#include "wendlin/drawing/DrawingValues.h"

#include "wendlin/properties/UIElementProperties.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/support/WendlinObject.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {

// Checks script values and turns them into the colour records and segment lists that drawing
// reads. A brush or pen is filled by construct, which collects everything in a local record,
// stores it and then calls resolveTheme, so the platform step finds complete fields. Brushes and
// pens share that path and differ in their member numbers and the line width. A path keeps an open
// flag, set by a move and cleared by a rectangle or ellipse, which decides whether a line, a close
// segment or a current point is possible. Bad input is thrown as RuntimeError by the helpers.
const NbCore::LivePropertyInfo kBrushRows[] = {{"color", 1, kMemberReadOnly, nullptr},
                                               {"theme", 2, kMemberReadOnly, nullptr},
                                               {"type", 0, kMemberReadOnly, nullptr},
                                               {nullptr, 0, 0, nullptr}};
// The numbers are not those of the brush table: "color" is 2 here and 1 there, "theme" 3 and 2.
// They must match the switch in UIPen::get, and "lineWidth" must match the test in UIPen::put.
const NbCore::LivePropertyInfo kPenRows[] = {{"color", 2, kMemberReadOnly, nullptr},
                                             {"lineWidth", 1, kMemberReadWrite, nullptr},
                                             {"theme", 3, kMemberReadOnly, nullptr},
                                             {"type", 0, kMemberReadOnly, nullptr},
                                             {nullptr, 0, 0, nullptr}};
SharedPropertyManager gBrushManager{kBrushRows};
SharedPropertyManager gPenManager{kPenRows};

double Component(const Variant& entry) {
  return toNumberInRange(entry, 0.0, 1.0);
}

// Erases result before the body runs, so a get that fails does not leave a value from an earlier
// call behind.
template <typename Body>
int32_t Serve(LiveObject& self, uint32_t id, Error* error, Variant& result, Body&& body) {
  result.doErase();
  return guardDispatch(self, id, error, body);
}

} // namespace

// Checks all entries before the first write, so a bad entry leaves record as it was. [1, 0.5, 0]
// gives alpha 1; [1, 0.5, 0, 0.25, 9] takes alpha 0.25 and never looks at the 9.
void colorFromArray(const Variant& value, ColorRecord& record) {
  Array entries;
  if (!value.getArray(entries)) {
    throw RuntimeError(kErrWrongKind, value);
  }
  if (entries.length() < 3) {
    throw RuntimeError(kErrMissingArgument);
  }
  const double red = Component(entries[0]);
  const double green = Component(entries[1]);
  const double blue = Component(entries[2]);
  const double alpha = entries.length() == 3 ? 1.0 : Component(entries[3]);
  record.red = static_cast<float>(red);
  record.green = static_cast<float>(green);
  record.blue = static_cast<float>(blue);
  record.alpha = static_cast<float>(alpha);
  record.hasColor = true;
}

// Brushes and pens -------------------------------------------------------------------------

ColorValue::ColorValue(const char* className) : LiveObject(String(className), true) {}

// Kept apart from the constructor because it ends in resolveTheme: a virtual call made while the
// base is under construction would not reach the platform class. All arguments are checked before
// a field is written, so a throw from a check leaves the object unchanged.
void ColorValue::construct(const Array& arguments, const char* resourceKind, bool withLineWidth) {
  ColorRecord record;
  const uint32_t type = toUnsignedInteger(requireArgument(arguments, 0));
  if (type >= 2) {
    throw RuntimeError(kErrOutOfRange, arguments[0]);
  }
  String themeName;
  int32_t theme = 0;
  const Variant source = requireArgument(arguments, 1);
  if (type == kThemeColor) {
    themeName = toText(source);
    Variant registered;
    WendlinObject* wendlin = WendlinObject::current();
    if (!wendlin || !wendlin->findNamedResource(String(resourceKind), themeName, registered)) {
      throw RuntimeError(kErrBadValue, source);
    }
    // A number is the platform's theme number. Otherwise the registered value must be a colour
    // array; the object is then of the theme kind, with a colour and theme number 0.
    if (registered.getType() == Variant::kNumber) {
      theme = registered.getInteger();
    } else {
      colorFromArray(registered, record);
    }
  } else {
    colorFromArray(source, record);
  }
  if (withLineWidth) {
    record.lineWidth = toNumber(requireArgument(arguments, 2), true);
  }
  record.themeId = theme;
  fType = static_cast<int32_t>(type);
  fThemeName = themeName;
  fRecord = record;
  // Last, because the platform step may read the type, name and record just stored.
  resolveTheme();
}

// Stores neither a name nor a colour and does not call resolveTheme. getThemeName therefore throws
// for such an object, and getColorArray does too until setColor has run.
void ColorValue::constructTheme(int32_t theme) {
  fType = kThemeColor;
  fRecord.themeId = theme;
}

// Leaves out untouched when there is no colour, so a caller can preset its own default.
bool ColorValue::getColor(ColorRecord& out) const {
  if (fRecord.hasColor) {
    out.red = fRecord.red;
    out.green = fRecord.green;
    out.blue = fRecord.blue;
    out.alpha = fRecord.alpha;
  }
  return fRecord.hasColor;
}

// Does no range check and leaves the type and theme number alone, so a theme brush stays a theme
// brush after it is given components.
void ColorValue::setColor(float red, float green, float blue, float alpha) {
  fRecord.red = red;
  fRecord.green = green;
  fRecord.blue = blue;
  fRecord.alpha = alpha;
  fRecord.hasColor = true;
}

// Writes out even when it answers false; a solid colour made by construct gives 0 there. Test the
// result before using the number.
bool ColorValue::getThemeId(int32_t& out) const {
  out = fRecord.themeId;
  return fType == kThemeColor;
}

// Components are held as float and widened here, so a script that set 0.1 reads back about
// 0.10000000149.
Variant ColorValue::getColorArray() const {
  if (!fRecord.hasColor) {
    throw RuntimeError(kErrNotAvailable);
  }
  Array entries;
  for (float c : {fRecord.red, fRecord.green, fRecord.blue, fRecord.alpha}) {
    entries.append(Variant(static_cast<double>(c)));
  }
  Variant v;
  v.setArray(entries);
  return v;
}

String ColorValue::getThemeName() const {
  if (fThemeName.empty()) {
    throw RuntimeError(kErrNotAvailable);
  }
  return fThemeName;
}

bool ColorValue::sameAs(const ColorValue& other) const {
  if (fType != other.fType) {
    return false;
  }
  if (fRecord.hasColor && (fRecord.red != other.fRecord.red || fRecord.green != other.fRecord.green ||
                           fRecord.blue != other.fRecord.blue || fRecord.alpha != other.fRecord.alpha)) {
    return false;
  }
  // The theme number counts only for the theme kind; two solid colours are settled by their
  // components.
  return fType != kThemeColor || fRecord.themeId == other.fRecord.themeId;
}

UIBrush::UIBrush() : ColorValue("WendlinBrush") {
  fProperties = gBrushManager.acquire();
}

// Clears fProperties before giving up the shared manager, so the base destructor does not meet a
// pointer to a table this object no longer holds. The pen does the same.
UIBrush::~UIBrush() {
  fProperties = nullptr;
  gBrushManager.relinquish();
}

// The address travels as void*, so a caller must cast it back to UIBrush* and to nothing else.
void* UIBrush::getAs(uint32_t id) {
  return id == kBrushID ? this : LiveObject::getAs(id);
}

const void* UIBrush::getAs(uint32_t id) const {
  return id == kBrushID ? this : LiveObject::getAs(id);
}

bool UIBrush::operator==(const LiveObject& other) const {
  const auto* brush = static_cast<const UIBrush*>(other.getAs(kBrushID));
  return brush && sameAs(*brush);
}

int32_t UIBrush::get(uint32_t id, Variant& result, Error* error) {
  return Serve(*this, id, error, result, [&]() -> int32_t {
    switch (id) {
    case 0: result.setInteger(fType); return 0;
    case 1: result = getColorArray(); return 0;
    case 2: result.setString(getThemeName()); return 0;
    default: return kErrNotAvailable;
    }
  });
}

// No brush member can be written, so known and unknown numbers get the same answer.
int32_t UIBrush::put(uint32_t id, const Variant&, Error* error) {
  return setError(kErrNotAvailable, id, error, false);
}

UIPen::UIPen() : ColorValue("WendlinPen") {
  fProperties = gPenManager.acquire();
}

UIPen::~UIPen() {
  fProperties = nullptr;
  gPenManager.relinquish();
}

// Hides the one-argument form of the base. The width is stored unchecked, unlike in setLineWidth,
// so the caller must pass a usable one.
void UIPen::constructTheme(int32_t theme, double lineWidth) {
  ColorValue::constructTheme(theme);
  fRecord.lineWidth = lineWidth;
}

void* UIPen::getAs(uint32_t id) {
  return id == kPenID ? this : LiveObject::getAs(id);
}

const void* UIPen::getAs(uint32_t id) const {
  return id == kPenID ? this : LiveObject::getAs(id);
}

bool UIPen::operator==(const LiveObject& other) const {
  const auto* pen = static_cast<const UIPen*>(other.getAs(kPenID));
  return pen && fType == pen->fType && fRecord.lineWidth == pen->fRecord.lineWidth && sameAs(*pen);
}

int32_t UIPen::get(uint32_t id, Variant& result, Error* error) {
  return Serve(*this, id, error, result, [&]() -> int32_t {
    switch (id) {
    case 0: result.setInteger(fType); return 0;
    case 1: result.setDouble(getLineWidth()); return 0;
    case 2: result = getColorArray(); return 0;
    case 3: result.setString(getThemeName()); return 0;
    default: return kErrNotAvailable;
    }
  });
}

int32_t UIPen::put(uint32_t id, const Variant& value, Error* error) {
  if (id != 1) {
    return setError(kErrNotAvailable, id, error, false);
  }
  return guardDispatch(*this, id, error, [&] {
    setLineWidth(value);
    return 0;
  });
}

void UIPen::setLineWidth(const Variant& value) {
  fRecord.lineWidth = toNumber(value, true);
}

// Paths --------------------------------------------------------------------------------------

UIPath::UIPath() : LiveObject(String("WendlinPath"), true) {}

// Builds a separate object under its own base, so later changes to either path do not show in the
// other. The kind check matters because appendSegment accepts any kind.
UIPath::UIPath(const UIPath& other) : LiveObject(String("WendlinPath"), true) {
  for (const PathSegment& s : other.fSegments) {
    if (s.kind < kSegmentMove || s.kind > kSegmentClose) {
      throw RuntimeError(kErrNotSupported);
    }
    fSegments.push_back(s);
  }
  fOpen = other.fOpen;
}

void* UIPath::getAs(uint32_t id) {
  return id == kPathID ? this : LiveObject::getAs(id);
}

const void* UIPath::getAs(uint32_t id) const {
  return id == kPathID ? this : LiveObject::getAs(id);
}

void UIPath::addMove(double x, double y) {
  fSegments.push_back({kSegmentMove, x, y, 0, 0});
  fOpen = true;
}

void UIPath::addLine(double x, double y) {
  if (!fOpen) {
    throw RuntimeError(kErrNotAllowed);
  }
  fSegments.push_back({kSegmentLine, x, y, 0, 0});
}

// Stores the corner and the size: (10, 20, 40, 60) becomes x 10, y 20, width 30, height 40. The
// corners are not sorted, so right < left gives a negative width. The path is no longer open, so a
// line needs a new move first.
void UIPath::addRectangle(double left, double top, double right, double bottom) {
  fSegments.push_back({kSegmentRect, left, top, right - left, bottom - top});
  fOpen = false;
}

void UIPath::addEllipse(double left, double top, double right, double bottom) {
  fSegments.push_back({kSegmentEllipse, left, top, right - left, bottom - top});
  fOpen = false;
}

// Does nothing on a path that is not open. As the flag stays set, a second call adds a second
// close segment.
void UIPath::close() {
  if (fOpen) {
    fSegments.push_back({kSegmentClose, 0, 0, 0, 0});
  }
}

void UIPath::currentPoint(double& x, double& y) const {
  if (!fOpen) {
    throw RuntimeError(kErrNotAvailable);
  }
  x = 0;
  y = 0;
  // While the path is open, its last segment is normally a move, line or close, and for the first
  // two x and y are the end point.
  if (!fSegments.empty() && fSegments.back().kind != kSegmentClose) {
    x = fSegments.back().x;
    y = fSegments.back().y;
  }
}

} // namespace Wendlin
