//===- wendlin/carbon/MacOSGraphics.h - What onDraw handlers paint with ---===//
//
// The drawing interface of a platform widget: what a script's "onDraw"
// handler and the custom-drawn widgets paint (paths filled with brushes and
// stroked with pens, images in their states, text, the focus ring, the
// control's own look) goes through the 2D context of the widget's current
// draw event. Nested begin and end calls share one context, which the last
// end releases. Outside a draw event begin fails with -33 and
// drawOSControl with -9874.
//
// Coordinates are the view's: the context is moved to the view's origin in
// its window port and clipped to the view. The platform's 2D context has y
// growing downwards, so images and text are drawn without the vertical
// flips a y-up context needs. Main thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>
#include <vector>

#include "wendlin/carbon/CarbonSupport.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

/// What the graphics object needs of its widget's drawing.
class DrawContextSource {
public:
  virtual ~DrawContextSource() = default;
  /// The draw context of the draw event being handled; null outside one.
  virtual DrawContext* getDrawContext() = 0;
  /// The view's bounds in its window port's coordinates.
  virtual NbCore::Rect viewFrame() = 0;
};

class MacOS_Graphics : public UIWidgetGraphicsInterface {
public:
  /// Neither is owned; widget gives the graphics state and measures text.
  MacOS_Graphics(UIWidget* widget, DrawContextSource* source) : fWidget(widget), fSource(source) {}
  ~MacOS_Graphics() override;

  void begin() override;
  void end() override;
  void saveState() override;
  void restoreState() override;
  void strokePath(const std::vector<PathSegment>& segments, const ColorRecord& pen) override;
  void fillPath(const std::vector<PathSegment>& segments, const ColorRecord& brush) override;
  void clearRect(const NbCore::Rect& r) override;
  void clipToRect(const NbCore::Rect& r) override;
  void drawImage(UIImage& image, int32_t state, double x, double y, double width, double height) override;
  void drawString(const NbCore::String& text, const ColorRecord& pen, double x, double y,
                  NbCore::LiveObject* font) override;
  void drawLabel(const NbCore::String& text, const ColorRecord& pen, double x, double y,
                 NbCore::LiveObject* font) override;
  void drawFocusRing(const NbCore::Rect& r) override;
  void drawOSControl() override;

  /// The current path of the context from segments (-36 for an unknown
  /// kind); fill and stroke build it the same way.
  void buildPath(const std::vector<PathSegment>& segments);
  /// Null outside begin ... end.
  plat::cg::Context* context() const { return fContext; }
  int32_t nesting() const { return fNesting; }

private:
  plat::cg::Context& require() const;
  void setFill(const ColorRecord& brush);

  UIWidget* fWidget;
  DrawContextSource* fSource;
  plat::cg::Context* fContext = nullptr;
  DrawContext* fDraw = nullptr;
  float fPortHeight = 0;
  int32_t fNesting = 0;
};

} // namespace Wendlin
