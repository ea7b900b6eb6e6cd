//===- wendlin/drawing/UIGraphics.h - An element's graphics object --------===//
//
// Every element whose type can draw owns one UIGraphics, which scripts reach
// through the element's "graphics". Through it a script reads and sets the
// colours and the font of the element's widget (kept in the widget's
// graphics state, so that widget and script see the same values), builds a
// current path, makes brushes, pens and paths, measures text, and, inside
// the element's "onDraw" handler only, draws through the widget's drawing
// interface. The widget starts a drawing pass with callOnDraw, which hands
// the handler a DrawStateObject of the mouse, focus and keyboard state; the
// current path starts empty in every pass and is gone after it.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_DRAWING_UIGRAPHICS_H
#define WENDLIN_DRAWING_UIGRAPHICS_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/events/KeyState.h"

namespace Wendlin {

class ElementBase;
class UIPath;
class UIWidget;
class UIWidgetGraphicsInterface;

constexpr uint32_t kGraphicsID = 0x47664944; // 'GfID'
/// Kind flag of elements whose background colour scripts may set.
constexpr uint32_t kKindBackground = 0x800;

class UIGraphics : public NbCore::LiveObject {
public:
  /// The element is not referenced: it holds the graphics object.
  explicit UIGraphics(ElementBase* element);

  using NbCore::LiveObject::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  bool operator==(const NbCore::LiveObject& other) const override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  /// Lets go of the element when it is destroyed; from then on every member
  /// that needs the widget answers -33.
  bool notify(const NbCore::Message& message) override;

  /// A drawing pass: the "onDraw" handler's result.
  virtual int32_t callOnDraw(bool mouseOver, bool leftButton, bool middleButton, bool rightButton, bool hasFocus,
                             const KeyModifierState& modifiers, const KeyModeState& modes);
  virtual NbCore::Variant getBackgroundColor(bool enabled);
  virtual NbCore::Variant getForegroundColor(bool enabled);
  virtual void setBackgroundColor(const NbCore::Variant& value, bool enabled);
  virtual void setForegroundColor(const NbCore::Variant& value, bool enabled);
  virtual NbCore::Variant getFont();
  virtual void setFont(const NbCore::Variant& value);
  /// A snapshot of the current path.
  virtual NbCore::Variant getCurrentPath();
  virtual NbCore::Variant getCurrentPoint();
  virtual NbCore::Variant newPath();

  ElementBase* element() const { return fElement; }
  int32_t drawDepth() const { return fDrawDepth; }
  UIPath* currentPath() const { return fCurrentPath; }

protected:
  ~UIGraphics() override;

private:
  UIWidget* requireWidget() const;
  UIWidgetGraphicsInterface* drawingInterface() const;
  void requireDrawing() const;
  /// The widget's own brush (pen), else the nearest container's.
  NbCore::Variant inheritedColor(bool background, bool enabled);
  /// "<class>.<type>.<base>", else "<class>.<base>", when registered.
  bool findThemeName(const char* kind, const char* base, NbCore::String& found) const;
  NbCore::Variant serveCall(uint32_t id, const NbCore::Array& arguments);

  ElementBase* fElement;
  int32_t fDrawDepth = 0;
  UIPath* fCurrentPath = nullptr;
};

/// "SOLID_COLOR" 0 and "THEME_COLOR" 1, for brushes and pens alike.
class ColorTypeObject : public NbCore::LiveObject {
public:
  ColorTypeObject();
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;

protected:
  ~ColorTypeObject() override;
};

/// "BrushType" and "PenType" of the graphics object.
class BrushTypeObject final : public ColorTypeObject {};
class PenTypeObject final : public ColorTypeObject {};

/// The state of one drawing pass, as the "onDraw" handler gets it.
class DrawStateObject : public NbCore::LiveObject {
public:
  DrawStateObject(bool mouseOver, bool leftButton, bool middleButton, bool rightButton, bool hasFocus,
                  const KeyModifierState& modifiers, const KeyModeState& modes);
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;

protected:
  ~DrawStateObject() override;

private:
  bool fFlags[5];
  KeyModifierState fModifiers;
  KeyModeState fModes;
  NbCore::LivePropertyManager* fPropertyManager;
};

} // namespace Wendlin

#endif
