//===- wendlin/drawobjects/UIGraphics.cpp - Graphics objects ----------===//

#include "wendlin/drawing/UIGraphics.h"

#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/Factory.h"
#include "wendlin/element/TextMeasure.h"
#include "wendlin/fonts/UIFont.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/images/UIImage.h"
#include "wendlin/properties/UIElementProperties.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/support/WendlinObject.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {

// Serves scripts' access to an element's widget: get, put and call check the member number and run
// the work under guardDispatch, with serveCall doing the methods. Colours and the font live in the
// widget's graphics state, while the current path and the draw depth live in the graphics object.
// Path building, measuring and the making of brushes, pens and paths work at any time; the drawing
// methods need a depth above 0, which callOnDraw provides for the length of a pass. The element is
// held as a plain pointer that notify clears, so code that needs the widget goes through
// requireWidget first.
enum GraphicsMember : uint32_t {
  kBrushType = 0,
  kBackgroundColor = 1,
  kCurrentPath = 2,
  kCurrentPoint = 3,
  kDisabledBackgroundColor = 4,
  kDisabledForegroundColor = 5,
  kFont = 6,
  kForegroundColor = 7,
  kPenType = 8,
  kClosePath = 9,
  kDrawFocusRing = 10,
  kDrawImage = 11,
  kDrawOSControl = 12,
  kDrawString = 13,
  kEllipsePath = 14,
  kFillPath = 15,
  kLineTo = 16,
  kMeasureString = 17,
  kMoveTo = 18,
  kNewBrush = 19,
  kNewPath = 20,
  kNewPen = 21,
  kRectPath = 22,
  kStrokePath = 23,
};
static_assert(kMeasureString == kMeasureStringID, "text elements measure through this member");

constexpr uint32_t kGraphicsMethod = 0x00000005;

// Numbers 0 to 8 are properties, answered by get and put; 9 to 23 are methods, answered by call. A
// new method outside that range also needs the range test in call changed.
const NbCore::LivePropertyInfo kGraphicsRows[] = {
    {"backgroundColor", kBackgroundColor, kMemberReadWrite, "object"},
    {"disabledBackgroundColor", kDisabledBackgroundColor, kMemberReadWrite, "object"},
    {"disabledForegroundColor", kDisabledForegroundColor, kMemberReadWrite, "object"},
    {"font", kFont, kMemberReadWrite, "object"},
    {"foregroundColor", kForegroundColor, kMemberReadWrite, "object"},
    {"BrushType", kBrushType, kMemberReadOnly, "object"},
    {"currentPath", kCurrentPath, kMemberReadOnly, "object"},
    {"currentPoint", kCurrentPoint, kMemberReadOnly, "object"},
    {"PenType", kPenType, kMemberReadOnly, "object"},
    {"newBrush", kNewBrush, kGraphicsMethod, "object"},
    {"newPen", kNewPen, kGraphicsMethod, "object"},
    {"newPath", kNewPath, kGraphicsMethod, "object"},
    {"closePath", kClosePath, kGraphicsMethod, "undefined"},
    {"moveTo", kMoveTo, kGraphicsMethod, "number"},
    {"lineTo", kLineTo, kGraphicsMethod, "number"},
    {"rectPath", kRectPath, kGraphicsMethod, "number"},
    {"ellipsePath", kEllipsePath, kGraphicsMethod, "number"},
    {"strokePath", kStrokePath, kGraphicsMethod, "undefined"},
    {"fillPath", kFillPath, kGraphicsMethod, "undefined"},
    {"drawFocusRing", kDrawFocusRing, kGraphicsMethod, "undefined"},
    {"drawImage", kDrawImage, kGraphicsMethod, "undefined"},
    {"drawOSControl", kDrawOSControl, kGraphicsMethod, "undefined"},
    {"drawString", kDrawString, kGraphicsMethod, "undefined"},
    {"measureString", kMeasureString, kGraphicsMethod, "number"},
    {nullptr, 0, 0, nullptr}};
SharedPropertyManager gGraphicsManager{kGraphicsRows};

const NbCore::LivePropertyInfo kColorTypeRows[] = {{"SOLID_COLOR", kSolidColor, kMemberReadOnly, nullptr},
                                                   {"THEME_COLOR", kThemeColor, kMemberReadOnly, nullptr},
                                                   {nullptr, 0, 0, nullptr}};
SharedPropertyManager gColorTypeManager{kColorTypeRows};

const NbCore::LivePropertyInfo kDrawStateRows[] = {{"mouseOver", 0, kMemberReadOnly, nullptr},
                                                   {"leftButtonPressed", 1, kMemberReadOnly, nullptr},
                                                   {"middleButtonPressed", 2, kMemberReadOnly, nullptr},
                                                   {"rightButtonPressed", 3, kMemberReadOnly, nullptr},
                                                   {"hasFocus", 4, kMemberReadOnly, nullptr},
                                                   {"shiftKeyPressed", 5, kMemberReadOnly, nullptr},
                                                   {"ctrlKeyPressed", 6, kMemberReadOnly, nullptr},
                                                   {"cmdKeyPressed", 7, kMemberReadOnly, nullptr},
                                                   {"optKeyPressed", 8, kMemberReadOnly, nullptr},
                                                   {"altKeyPressed", 9, kMemberReadOnly, nullptr},
                                                   {"numLockKeyPressed", 10, kMemberReadOnly, nullptr},
                                                   {"capsLockKeyPressed", 11, kMemberReadOnly, nullptr},
                                                   {nullptr, 0, 0, nullptr}};

// Hands a newly made object to a Variant. The Variant takes its own reference and the creator's is
// then released, leaving the Variant as the holder. Pass only objects whose creation reference the
// caller still owns.
Variant Hold(LiveObject* made) {
  Variant v;
  v.setLiveObject(made);
  made->release();
  return v;
}

/// The object of a value that answers classID; 47 otherwise.
template <typename T>
T* ObjectArgument(const Variant& value, uint32_t classID) {
  LiveObject* object = value.getLiveObject();
  T* found = object ? static_cast<T*>(object->getAs(classID)) : nullptr;
  if (!found) {
    throw RuntimeError(kErrWrongKind, value);
  }
  return found;
}

// Passes false where the line width and the wrapping width pass true, so coordinates are not held
// to the non-negative rule.
double NumberArgument(const Array& arguments, uint32_t index) {
  return toNumber(requireArgument(arguments, index), false);
}

Variant PointValue(double x, double y) {
  return Hold(new Point(x, y));
}

} // namespace

// The graphics object ------------------------------------------------------------------------

UIGraphics::UIGraphics(ElementBase* element) : LiveObject(String("WendlinGraphics"), true), fElement(element) {
  // The current path is made here and newPath only ever swaps it for another, so the other methods
  // use fCurrentPath without a null check.
  fProperties = gGraphicsManager.acquire();
  fCurrentPath = new UIPath;
  if (fElement) {
    // Needed for notify to hear of the element's end; without it fElement would be left pointing
    // at a destroyed object.
    listenTo(fElement);
  }
}

UIGraphics::~UIGraphics() {
  if (fCurrentPath) {
    fCurrentPath->release();
  }
  fProperties = nullptr;
  gGraphicsManager.relinquish();
}

// Only the element's own deletion is taken here; other messages go to the base. The current path
// survives, so moveTo or newPath still work afterwards while members that need the widget fail.
bool UIGraphics::notify(const NbCore::Message& message) {
  if (message.id == NbCore::kMsgDeleted && message.sender == fElement) {
    fElement = nullptr;
    return true;
  }
  return LiveObject::notify(message);
}

void* UIGraphics::getAs(uint32_t id) {
  return id == kGraphicsID ? this : LiveObject::getAs(id);
}

const void* UIGraphics::getAs(uint32_t id) const {
  return id == kGraphicsID ? this : LiveObject::getAs(id);
}

// Paths are compared by identity, not by their segments, and the answer is false once either side
// has lost its element.
bool UIGraphics::operator==(const LiveObject& other) const {
  const auto* graphics = static_cast<const UIGraphics*>(other.getAs(kGraphicsID));
  return graphics && graphics->fCurrentPath == fCurrentPath && fElement && graphics->fElement &&
         *fElement == *graphics->fElement;
}

// A normal return also means that fElement is set, which callers such as inheritedColor and
// setBackgroundColor rely on when they use it unchecked.
UIWidget* UIGraphics::requireWidget() const {
  UIWidget* widget = fElement ? fElement->getLiveWidget() : nullptr;
  if (!widget) {
    throw RuntimeError(kErrNoObject);
  }
  return widget;
}

UIWidgetGraphicsInterface* UIGraphics::drawingInterface() const {
  auto* drawing = static_cast<UIWidgetGraphicsInterface*>(requireWidget()->getInterface(kGraphicsInterface));
  if (!drawing) {
    throw RuntimeError(kErrNotSupported);
  }
  return drawing;
}

// The depth is a count, not a flag: if a pass starts inside another it goes 1, 2, 1, and the outer
// handler may go on drawing.
void UIGraphics::requireDrawing() const {
  if (fDrawDepth <= 0) {
    throw RuntimeError(kErrNotAllowed);
  }
}

int32_t UIGraphics::get(uint32_t id, Variant& result, Error* error) {
  result.doErase();
  // Errors are raised in the name of the element while there is one, and of the graphics object
  // after it is gone.
  LiveObject& reporter = fElement ? static_cast<LiveObject&>(*fElement) : *this;
  return guardDispatch(reporter, id, error, [&]() -> int32_t {
    switch (id) {
    case kBrushType: result = Hold(new BrushTypeObject); return 0;
    case kPenType: result = Hold(new PenTypeObject); return 0;
    case kBackgroundColor:
    // The comparison yields the enabled flag: backgroundColor asks for true,
    // disabledBackgroundColor for false. The foreground pair and put work the same way.
    case kDisabledBackgroundColor: result = getBackgroundColor(id == kBackgroundColor); return 0;
    case kForegroundColor:
    case kDisabledForegroundColor: result = getForegroundColor(id == kForegroundColor); return 0;
    case kFont: result = getFont(); return 0;
    case kCurrentPath: result = getCurrentPath(); return 0;
    case kCurrentPoint: result = getCurrentPoint(); return 0;
    default: return kErrNotAvailable;
    }
  });
}

int32_t UIGraphics::put(uint32_t id, const Variant& value, Error* error) {
  LiveObject& reporter = fElement ? static_cast<LiveObject&>(*fElement) : *this;
  return guardDispatch(reporter, id, error, [&]() -> int32_t {
    switch (id) {
    case kBackgroundColor:
    case kDisabledBackgroundColor: setBackgroundColor(value, id == kBackgroundColor); return 0;
    case kForegroundColor:
    case kDisabledForegroundColor: setForegroundColor(value, id == kForegroundColor); return 0;
    case kFont: setFont(value); return 0;
    default: return kErrNotAvailable;
    }
  });
}

int32_t UIGraphics::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  result.doErase();
  LiveObject& reporter = fElement ? static_cast<LiveObject&>(*fElement) : *this;
  // Refuses property numbers too: calling 6, the font, gives kErrUnknownMethod.
  if (id < kClosePath || id > kStrokePath) {
    return reporter.setError(kErrUnknownMethod, id, error, false);
  }
  return guardDispatch(reporter, id, error, [&]() -> int32_t {
    result = serveCall(id, arguments);
    return 0;
  });
}

// Also used by setBackgroundColor and setForegroundColor to make theme brushes and pens, outside a
// drawing pass. The cases in the first switch must therefore stay ahead of requireDrawing.
Variant UIGraphics::serveCall(uint32_t id, const Array& arguments) {
  switch (id) {
  case kNewBrush:
  case kNewPen: {
    Factory* factory = Factory::get();
    LiveObject* made = !factory ? nullptr : id == kNewBrush ? factory->newBrush(arguments) : factory->newPen(arguments);
    if (!made) {
      throw RuntimeError(kErrNoObject);
    }
    return Hold(made);
  }
  case kNewPath: return newPath();
  case kClosePath: fCurrentPath->close(); return Variant();
  case kMoveTo:
  case kLineTo: {
    const double x = NumberArgument(arguments, 0);
    const double y = NumberArgument(arguments, 1);
    // Both numbers are converted before the path changes, so a bad y adds no segment. A line
    // throws when the path is not open.
    id == kMoveTo ? fCurrentPath->addMove(x, y) : fCurrentPath->addLine(x, y);
    return PointValue(x, y);
  }
  case kRectPath:
  case kEllipsePath: {
    const double left = NumberArgument(arguments, 0);
    const double top = NumberArgument(arguments, 1);
    const double width = NumberArgument(arguments, 2);
    const double height = NumberArgument(arguments, 3);
    // An outline still open gets its close segment before the shape is added, since the shape
    // clears the open flag and a later closePath would do nothing.
    fCurrentPath->close();
    // Scripts give a size but the path takes corners: (10, 20, 30, 40) becomes right 40 and bottom
    // 60, and the path stores width 30 and height 40 again.
    const double right = left + width;
    const double bottom = top + height;
    id == kRectPath ? fCurrentPath->addRectangle(left, top, right, bottom)
                    : fCurrentPath->addEllipse(left, top, right, bottom);
    return PointValue(left, top);
  }
  case kMeasureString: {
    UIWidget* widget = requireWidget();
    // The font is picked in this order: the second argument, the widget's own font, the
    // application's "dialog" font.
    LiveObject* font = widget->getGState()->getFont();
    const String text = toText(requireArgument(arguments, 0));
    if (!arguments[1].isUndefined()) {
      font = ObjectArgument<UIFont>(arguments[1], kFontID);
    }
    const bool wrap = !arguments[2].isUndefined();
    // Given a third argument, text is wrapped and this starts as the wrapping width; otherwise it
    // starts at 0. It goes to measureText with height, and the two then make up the Dimension.
    double width = wrap ? toNumber(arguments[2], true) : 0;
    double height = 0;
    if (!font) {
      WendlinObject* wendlin = WendlinObject::current();
      font = wendlin ? wendlin->findApplicationFont(String("dialog")) : nullptr;
    }
    auto* measuring = font ? static_cast<UIFont*>(font->getAs(kFontID)) : nullptr;
    if (measuring) {
      measuring->measureText(widget, text, width, height, wrap);
    } else {
      // With no font to measure with, the answer is 0 by 0 and not the wrapping width the script
      // passed.
      width = 0;
    }
    return Hold(new Dimension(width, height));
  }
  default: break;
  }
  // The drawing methods: inside "onDraw" only.
  requireDrawing();
  switch (id) {
  case kStrokePath:
  case kFillPath: {
    const Variant& colour = requireArgument(arguments, 0);
    // The pointer from getAs must first become the exact class it was taken from; only then may it
    // be converted to the shared base.
    const ColorValue* value = id == kStrokePath
                                  ? static_cast<const ColorValue*>(ObjectArgument<UIPen>(colour, kPenID))
                                  : static_cast<const ColorValue*>(ObjectArgument<UIBrush>(colour, kBrushID));
    // The drawn path is not consumed: the current path keeps its segments, so a script can fill
    // and then stroke the same outline.
    const UIPath* path = arguments[1].isUndefined() ? fCurrentPath : ObjectArgument<UIPath>(arguments[1], kPathID);
    UIWidgetGraphicsInterface* drawing = drawingInterface();
    id == kStrokePath ? drawing->strokePath(path->segments(), value->record())
                      : drawing->fillPath(path->segments(), value->record());
    return Variant();
  }
  case kDrawFocusRing: {
    NbCore::Rect r;
    r.left = NumberArgument(arguments, 0);
    r.top = NumberArgument(arguments, 1);
    // The third and fourth arguments are a size: (10, 20, 100, 50) gives right 110 and bottom 70.
    r.right = r.left + NumberArgument(arguments, 2);
    r.bottom = r.top + NumberArgument(arguments, 3);
    drawingInterface()->drawFocusRing(r);
    return Variant();
  }
  case kDrawImage: {
    UIImage* image = ObjectArgument<UIImage>(requireArgument(arguments, 0), kImageID);
    const double left = NumberArgument(arguments, 1);
    const double top = NumberArgument(arguments, 2);
    double width = 0;
    double height = 0;
    // The width decides for both: once it is given the height is required too, and without it the
    // image's own size is used and a height alone is ignored.
    if (!arguments[3].isUndefined()) {
      width = NumberArgument(arguments, 3);
      height = NumberArgument(arguments, 4);
    } else {
      image->getSize(0, width, height);
    }
    drawingInterface()->drawImage(*image, 0, left, top, width, height);
    return Variant();
  }
  case kDrawOSControl: drawingInterface()->drawOSControl(); return Variant();
  case kDrawString: {
    // The widget's font is the default; an optional fifth argument replaces it for this call only
    // and does not touch the graphics state.
    LiveObject* font = requireWidget()->getGState()->getFont();
    const String text = toText(requireArgument(arguments, 0));
    const UIPen* pen = ObjectArgument<UIPen>(requireArgument(arguments, 1), kPenID);
    const double x = NumberArgument(arguments, 2);
    const double y = NumberArgument(arguments, 3);
    if (!arguments[4].isUndefined()) {
      font = ObjectArgument<UIFont>(arguments[4], kFontID);
    }
    drawingInterface()->drawString(text, pen->record(), x, y, font);
    return Variant();
  }
  default: throw RuntimeError(kErrUnknownMethod);
  }
}

int32_t UIGraphics::callOnDraw(bool mouseOver, bool leftButton, bool middleButton, bool rightButton, bool hasFocus,
                               const KeyModifierState& modifiers, const KeyModeState& modes) {
  // Fetched first because it can throw: a missing widget or interface then leaves the depth and
  // current path unchanged. That error leaves this method as an exception, not as a result code.
  UIWidgetGraphicsInterface* drawing = drawingInterface();
  Variant self; // the handler may drop the element's reference to this object
  self.setLiveObject(this);
  newPath();
  // Whatever happens below, the pass ends with the depth and an empty path
  // as they were.
  struct Pass {
    UIGraphics& graphics;
    UIWidgetGraphicsInterface* drawing;
    bool began = false;
    // Runs on a normal return and on an exception alike. self is declared earlier and so destroyed
    // later, which keeps the graphics object alive while this still uses it.
    ~Pass() {
      if (began) {
        drawing->end();
      }
      --graphics.fDrawDepth;
      graphics.newPath();
    }
  };
  ++fDrawDepth;
  Pass pass{*this, drawing};
  drawing->begin();
  // Set only after begin has returned, so end is not called for a drawing that never began; the
  // depth is lowered either way.
  pass.began = true;
  Array arguments;
  arguments[0] = Hold(new DrawStateObject(mouseOver, leftButton, middleButton, rightButton, hasFocus, modifiers, modes));
  Variant result;
  // Tested again because notify can clear fElement at any point after the widget was found.
  return fElement ? fElement->callHandler(String("onDraw"), arguments, result, nullptr) : kErrNoObject;
}

// Climbs by recursion: asking the container's graphics object for the same member runs this method
// there, until a widget with its own brush or pen is found. A disabled colour is looked up as
// disabled all the way and does not fall back to the enabled one. Error codes from the container
// are dropped, so a failure further up gives an empty value.
Variant UIGraphics::inheritedColor(bool background, bool enabled) {
  UIWidgetGState* state = requireWidget()->getGState();
  if (LiveObject* own = background ? state->getBackgroundBrush(enabled) : state->getForegroundPen(enabled)) {
    Variant v;
    v.setLiveObject(own);
    return v;
  }
  if (ElementBase* container = fElement->getContainer()) {
    Variant graphics;
    container->get(MemberIDs::kGraphics, graphics, nullptr);
    if (LiveObject* object = graphics.getLiveObject(); object && object->getAs(kGraphicsID)) {
      const uint32_t member = background ? (enabled ? kBackgroundColor : kDisabledBackgroundColor)
                                         : (enabled ? kForegroundColor : kDisabledForegroundColor);
      Variant inherited;
      object->get(member, inherited, nullptr);
      return inherited;
    }
  }
  return Variant();
}

Variant UIGraphics::getBackgroundColor(bool enabled) {
  return inheritedColor(true, enabled);
}

Variant UIGraphics::getForegroundColor(bool enabled) {
  return inheritedColor(false, enabled);
}

// Tries the more specific name first. With class name "Button", type "push" and base "background"
// it asks for "Button.push.background", then "Button.background". found is written only on
// success.
bool UIGraphics::findThemeName(const char* kind, const char* base, String& found) const {
  WendlinObject* wendlin = WendlinObject::current();
  if (!wendlin || !fElement) {
    return false;
  }
  Variant type;
  fElement->get(MemberIDs::kType, type, nullptr);
  const String className = fElement->getClassName();
  const String candidates[] = {className + String(".") + toText(type) + String(".") + String(base),
                               className + String(".") + String(base)};
  for (const String& name : candidates) {
    Variant registered;
    if (wendlin->findNamedResource(String(kind), name, registered)) {
      found = name;
      return true;
    }
  }
  return false;
}

void UIGraphics::setBackgroundColor(const Variant& value, bool enabled) {
  UIWidget* widget = requireWidget();
  if (!(fElement->getKindFlags() & kKindBackground)) {
    throw RuntimeError(kErrCannotSetProperty,
                       Variant(String(enabled ? "backgroundColor" : "disabledBackgroundColor")));
  }
  Variant brush;
  // Null asks for the registered theme brush. If neither name is registered, brush stays empty and
  // the state is handed no object.
  if (value.isNull()) {
    String name;
    if (findThemeName("brush", "background", name)) {
      Array arguments;
      arguments[0] = Variant(double(kThemeColor));
      arguments[1] = Variant(name);
      brush = serveCall(kNewBrush, arguments);
    }
  } else {
    // Called only for its check: it throws when the value is not a brush, before the widget's
    // state is touched.
    ObjectArgument<UIBrush>(value, kBrushID);
    brush = value;
  }
  widget->getGState()->setBackgroundBrush(brush.getLiveObject(), enabled);
}

void UIGraphics::setForegroundColor(const Variant& value, bool enabled) {
  UIWidget* widget = requireWidget();
  Variant pen;
  if (value.isNull()) {
    String name;
    if (findThemeName("pen", "foreground", name)) {
      Array arguments;
      arguments[0] = Variant(double(kThemeColor));
      arguments[1] = Variant(name);
      // A pen takes a third argument, the line width, and making one without it fails; the brush
      // case above needs only two.
      arguments[2] = Variant(1.0);
      pen = serveCall(kNewPen, arguments);
    }
  } else {
    ObjectArgument<UIPen>(value, kPenID);
    pen = value;
  }
  widget->getGState()->setForegroundPen(pen.getLiveObject(), enabled);
}

Variant UIGraphics::getFont() {
  Variant v;
  if (LiveObject* font = requireWidget()->getGState()->getFont()) {
    v.setLiveObject(font);
  }
  return v;
}

// A font object is used as it is. Any other value, null included, goes to the Wendlin object's
// "newFont", and the graphics state changes only if that returns a font.
void UIGraphics::setFont(const Variant& value) {
  UIWidget* widget = requireWidget();
  Variant font = value;
  LiveObject* object = value.getLiveObject();
  if (!object || !object->getAs(kFontID)) {
    WendlinObject* wendlin = WendlinObject::current();
    Array arguments;
    arguments[0] = value;
    // Erased because font still holds a copy of value and is about to receive the result.
    font.doErase();
    if (!wendlin || wendlin->callMethod(String("newFont"), arguments, font, nullptr) != 0 ||
        !font.getLiveObject()) {
      throw RuntimeError(kErrBadValue, value);
    }
  }
  widget->getGState()->setFont(font.getLiveObject());
}

// Hands out a copy, so a script that keeps it does not see later segments, and drawing with it
// does not depend on the current path.
Variant UIGraphics::getCurrentPath() {
  return Hold(new UIPath(*fCurrentPath));
}

Variant UIGraphics::getCurrentPoint() {
  double x = 0;
  double y = 0;
  fCurrentPath->currentPoint(x, y);
  return PointValue(x, y);
}

// Makes the new path before releasing the old one, so a failed allocation leaves the current path
// usable. The creation reference stays with fCurrentPath and the Variant adds its own, which is
// why Hold is not used here: its release would take the reference fCurrentPath needs. The result
// is the live path, unlike the copy from getCurrentPath, until another call replaces it.
Variant UIGraphics::newPath() {
  auto* path = new UIPath;
  if (fCurrentPath) {
    fCurrentPath->release();
  }
  fCurrentPath = path;
  Variant v;
  v.setLiveObject(path);
  return v;
}

// Constant and state objects -----------------------------------------------------------------

ColorTypeObject::ColorTypeObject() : LiveObject(String(), true) {
  fProperties = gColorTypeManager.acquire();
}

ColorTypeObject::~ColorTypeObject() {
  fProperties = nullptr;
  gColorTypeManager.relinquish();
}

int32_t ColorTypeObject::get(uint32_t id, Variant& result, Error* error) {
  result.doErase();
  // The member numbers are the constants themselves, so one comparison covers the range: 0 and 1
  // are answered, 2 and above refused.
  if (id > kThemeColor) {
    return setError(kErrNotAvailable, id, error, false);
  }
  result.setInteger(static_cast<int32_t>(id));
  return 0;
}

// The flags must stay in this order because get uses member numbers 0 to 4 as indexes into them.
// The key states are rebuilt from their masks, so the object does not refer to the caller's.
DrawStateObject::DrawStateObject(bool mouseOver, bool leftButton, bool middleButton, bool rightButton,
                                 bool hasFocus, const KeyModifierState& modifiers, const KeyModeState& modes)
    : LiveObject(String(), true),
      fFlags{mouseOver, leftButton, middleButton, rightButton, hasFocus},
      fModifiers(modifiers.getMask()),
      fModes(modes.getMask()),
      fPropertyManager(new NbCore::LivePropertyManager(kDrawStateRows)) {
  fProperties = fPropertyManager;
}

// The property manager belongs to this one object and is not shared, so it is deleted here, after
// fProperties has stopped pointing to it.
DrawStateObject::~DrawStateObject() {
  fProperties = nullptr;
  delete fPropertyManager;
}

int32_t DrawStateObject::get(uint32_t id, Variant& result, Error* error) {
  result.doErase();
  const uint32_t modifiers = fModifiers.getMask();
  const uint32_t modes = fModes.getMask();
  switch (id) {
  case 0:
  case 1:
  case 2:
  case 3:
  case 4: result.setBool(fFlags[id]); return 0;
  case 5: result.setBool((modifiers & kModShift) != 0); return 0;
  case 6: result.setBool((modifiers & kModControl) != 0); return 0;
  case 7: result.setBool((modifiers & kModCommand) != 0); return 0;
  case 8:
  // "optKeyPressed" and "altKeyPressed" are two names for the same modifier bit and give the same
  // answer.
  case 9: result.setBool((modifiers & kModOption) != 0); return 0;
  case 10: result.setBool((modes & kLockNum) != 0); return 0;
  case 11: result.setBool((modes & kLockCaps) != 0); return 0;
  default: return setError(kErrNotAvailable, id, error, false);
  }
}

} // namespace Wendlin
