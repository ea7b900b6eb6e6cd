//===- wendlin/widgets/UIWidgetGState.h - A widget's graphics state -------===//
//
// The font, background brushes, foreground pens and colour choices with which
// a widget's native control is drawn, and through which a script's graphics
// object changes them. Index 1 of each pair is the state argument true
// (enabled), 0 false. Brushes, pens and the font are script objects held with
// one reference each.
//
// Linking: attachOwner links the inner widget's state to the outer one
// (linkTo); the outer state then forwards every operation to the inner one,
// which holds the values.
//
// Inheritance: a brush, pen or colour not set here is asked of the graphics
// state of the element's container's widget, up to the window, unless the
// inherit flag of that side is cleared.
//
// The colour conversion is the platform's: each platform state implements
// convertBackgroundColour and convertForegroundColour and sets the unset
// colour id. Main thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/String.h"

namespace Wendlin {

class UIWidget;
struct ColorRecord;

/// Four colour components, 0 to 1.
struct ColorComponents {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;
};

class UIWidgetGState : public NbCore::Heap {
public:
  explicit UIWidgetGState(UIWidget* widget);
  UIWidgetGState(const UIWidgetGState&) = delete;
  UIWidgetGState& operator=(const UIWidgetGState&) = delete;

  // Virtual operations, in slot order. Those marked "forwards" are answered
  // by the delegate when one is set.
  virtual ~UIWidgetGState();
  /// this.owner = owner; owner's delegate = this.
  virtual void linkTo(UIWidgetGState* owner);
  virtual bool hasOwner() const { return fOwner != nullptr; }
  virtual UIWidgetGState* getDelegate() const { return fDelegate; }
  virtual UIWidgetGState* getDelegateToo() const { return fDelegate; }
  virtual UIWidgetGState* getOwner() const { return fOwner; }
  virtual NbCore::LiveObject* getFont() const { return fFont; }
  /// Forwards.
  virtual void setFont(NbCore::LiveObject* font);
  /// Forwards; empty without a font.
  virtual NbCore::String getFontName();
  /// Forwards; empty without a font.
  virtual NbCore::String getFontStyle();
  /// Forwards; 0 without a font.
  virtual double getFontSize();
  /// Forwards; the base fails with -36.
  virtual void measureText(const NbCore::String& text, double& width, double& height, bool flag);
  /// Forwards.
  virtual void setInheritance(bool background, bool foreground);
  /// Forwards; the own brush, else (inheriting) the container's; null
  /// without either.
  virtual NbCore::LiveObject* getBackgroundBrush(bool state);
  /// Forwards; null allowed.
  virtual void setBackgroundBrush(NbCore::LiveObject* brush, bool state);
  virtual NbCore::LiveObject* getForegroundPen(bool state);
  virtual void setForegroundPen(NbCore::LiveObject* pen, bool state);
  /// Forwards; the background of the container's widget; true when it comes
  /// from a brush.
  virtual bool getContainerBackground(bool state, ColorRecord& out);
  /// Forwards; true when this state has its own brush for state.
  virtual bool getBackground(bool state, ColorRecord& out);
  virtual bool getForeground(bool state, ColorRecord& out);
  virtual void convertBackgroundColour(uint32_t id, ColorComponents& out) = 0;
  /// Forwards; valid, the id and the converted components.
  virtual void fillBackgroundColour(uint32_t id, ColorRecord& out);
  virtual void fillBackgroundColourToo(uint32_t id, ColorRecord& out);
  virtual void convertForegroundColour(uint32_t id, ColorComponents& out) = 0;
  virtual void fillForegroundColour(uint32_t id, ColorRecord& out);
  /// Forwards.
  virtual uint32_t getUnsetColour();
  /// Forwards; the own id, else (inheriting) the container's; 0 when the
  /// container has no widget.
  virtual uint32_t getBackgroundColour(bool state);
  virtual void setBackgroundColours(uint32_t whenTrue, uint32_t whenFalse);
  virtual uint32_t getForegroundColour(bool state);
  virtual void setForegroundColours(uint32_t whenTrue, uint32_t whenFalse);
  virtual uint32_t getSecondBackgroundColour(bool state);
  virtual void setSecondBackgroundColours(uint32_t whenTrue, uint32_t whenFalse);
  virtual uint32_t getSecondForegroundColour(bool state);
  virtual void setSecondForegroundColours(uint32_t whenTrue, uint32_t whenFalse);

  UIWidget* widget() const { return fWidget; }

protected:
  /// The graphics state of the widget of the element's container; null when
  /// there is no container or it has no widget.
  UIWidgetGState* containerState() const;
  bool resolve(bool background, bool state, ColorRecord& out);
  uint32_t colour(const uint32_t (&pair)[2], bool inherit, bool state,
                  uint32_t (UIWidgetGState::*same)(bool));
  static void hold(NbCore::LiveObject*& slot, NbCore::LiveObject* object);

  UIWidget* fWidget;
  UIWidgetGState* fOwner = nullptr;
  UIWidgetGState* fDelegate = nullptr;
  NbCore::LiveObject* fFont = nullptr;
  uint8_t fInheritBackground = 1;
  uint8_t fInheritForeground = 1;
  NbCore::LiveObject* fBackgroundBrush[2] = {nullptr, nullptr};
  NbCore::LiveObject* fForegroundPen[2] = {nullptr, nullptr};
  uint32_t fUnsetColour = 0;
  uint32_t fBackgroundColour[2] = {0, 0};
  uint32_t fForegroundColour[2] = {0, 0};
  uint32_t fSecondBackgroundColour[2] = {0, 0};
  uint32_t fSecondForegroundColour[2] = {0, 0};
};

/// The state of a list item: its font and colour conversion are the list's.
class UIWidgetListItemGState : public UIWidgetGState {
public:
  explicit UIWidgetListItemGState(UIWidget* item);
  NbCore::String getFontName() override;
  double getFontSize() override;
  void measureText(const NbCore::String& text, double& width, double& height, bool flag) override;
  void convertBackgroundColour(uint32_t id, ColorComponents& out) override;
  void convertForegroundColour(uint32_t id, ColorComponents& out) override;

private:
  UIWidgetGState* listState() const;

  UIWidget* fList = nullptr;
};

/// The one state of widgets without one of their own; made on first use,
/// destroyed at exit. It keeps nothing.
class DummyWidgetGState : public UIWidgetGState {
public:
  static DummyWidgetGState* get();
  void setFont(NbCore::LiveObject*) override {}
  void setBackgroundBrush(NbCore::LiveObject*, bool) override {}
  void setForegroundPen(NbCore::LiveObject*, bool) override {}
  void convertBackgroundColour(uint32_t, ColorComponents&) override {}
  void convertForegroundColour(uint32_t, ColorComponents&) override {}

private:
  DummyWidgetGState() : UIWidgetGState(nullptr) {}
};

} // namespace Wendlin
