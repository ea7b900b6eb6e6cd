//===- wendlin/carbon/MacOSGraphics.cpp - What onDraw handlers paint with -===//

#include "wendlin/carbon/MacOSGraphics.h"

#include <cmath>

#include "platform/port/PlatPort.h"
#include "platform/theme/PlatTheme.h"
#include "wendlin/carbon/ImageDecoding.h"
#include "wendlin/carbon/MacOSUIFont.h"
#include "wendlin/carbon/MacOSUIImage.h"
#include "wendlin/carbon/OSUIBrush.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/object/WendlinBase.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

namespace {

// Paints a script's paths, images, text and focus ring into the 2D context of the draw event its
// widget is handling. The outermost begin gets that context through fSource, and the matching end
// gives it back. In between, the painting methods reach it through require, which throws when
// there is none. Fills and strokes share buildPath, which leaves its path in the context for the
// call that paints it. drawOSControl needs no begin, since it takes the event straight from the
// source.
constexpr int32_t kEventNotHandledErr = -9874;
constexpr int32_t kParamErr = -50;

float Rounded(double v) {
  // Adds a half and cuts the fraction: 2.4 gives 2, 2.5 gives 3.
  return float(std::trunc(v + 0.5));
}

} // namespace

MacOS_Graphics::~MacOS_Graphics() {
  // Covers an object destroyed between begin and end. After a balanced end both pointers are null
  // and nothing is ended twice.
  if (fDraw && fContext) {
    endCGDrawing(*fDraw);
  }
}

// Throws instead of handing out null. When it returns, fSource and fDraw are set as well, because
// begin sets the context only after using both; drawFocusRing relies on that.
plat::cg::Context& MacOS_Graphics::require() const {
  if (!fContext) {
    throw RuntimeError(kErrNoObject);
  }
  return *fContext;
}

void MacOS_Graphics::begin() {
  // The count goes up first and a failure takes it back, so a begin that throws must not be
  // matched by an end. An inner begin only counts: origin and clip stay as the outer one set them.
  ++fNesting;
  if (fNesting > 1 && fContext) {
    return;
  }
  DrawContext* draw = fSource ? fSource->getDrawContext() : nullptr;
  plat::cg::Context* context = draw ? beginCGDrawing(*draw, true) : nullptr;
  if (!context) {
    --fNesting;
    throw RuntimeError(kErrNoObject);
  }
  fDraw = draw;
  fContext = context;
  plat::Rect portBounds;
  plat::GetPortBounds(draw->port, &portBounds);
  fPortHeight = float(portBounds.bottom - portBounds.top);
  const NbCore::Rect frame = fSource->viewFrame();
  // A context made from the port starts at the port's origin. For a view at (20, 30) the move
  // makes the script's (0, 0) land on port point (20, 30).
  if (draw->madeFromPort) {
    context->TranslateCTM(float(frame.left), float(frame.top));
  }
  // Follows the move because the clip is given in view coordinates: a frame of 20, 30, 120, 80
  // clips to 100 x 50 at the origin.
  context->ClipToRect({0, 0, float(frame.right - frame.left), float(frame.bottom - frame.top)});
}

void MacOS_Graphics::end() {
  // An end too many leaves the count at zero instead of making it negative, which would upset the
  // next begin.
  if (fNesting > 0) {
    --fNesting;
  }
  if (fNesting == 0 && fContext) {
    endCGDrawing(*fDraw);
    fContext = nullptr;
    fDraw = nullptr;
  }
}

void MacOS_Graphics::saveState() {
  require().SaveGState();
}

void MacOS_Graphics::restoreState() {
  require().RestoreGState();
}

void MacOS_Graphics::clearRect(const NbCore::Rect& r) {
  require().ClearRect(rectToCGRect(r));
}

void MacOS_Graphics::clipToRect(const NbCore::Rect& r) {
  require().ClipToRect(rectToCGRect(r));
}

void MacOS_Graphics::buildPath(const std::vector<PathSegment>& segments) {
  plat::cg::Context& c = require();
  // Drops whatever path the context still held, including the part left behind when an unknown
  // kind threw halfway.
  c.BeginPath();
  for (const PathSegment& s : segments) {
    switch (s.kind) {
    case kSegmentMove: c.MoveToPoint(float(s.x), float(s.y)); break;
    case kSegmentLine: c.AddLineToPoint(float(s.x), float(s.y)); break;
    case kSegmentRect: c.AddRect({float(s.x), float(s.y), float(s.width), float(s.height)}); break;
    case kSegmentEllipse: {
      const double cy = s.y + s.height / 2;
      // Two cubic curves make the ellipse, one from the left end to the right and one back. Such a
      // curve reaches three quarters of its control points' distance, so 0.667 of the height gives
      // about half: height 30 puts them 20.01 from the centre line and the curve 15.01.
      const double k = 0.667 * s.height;
      c.MoveToPoint(float(s.x), float(cy));
      c.AddCurveToPoint(float(s.x), float(cy - k), float(s.x + s.width), float(cy - k), float(s.x + s.width),
                        float(cy));
      c.AddCurveToPoint(float(s.x + s.width), float(cy + k), float(s.x), float(cy + k), float(s.x), float(cy));
      c.ClosePath();
      break;
    }
    case kSegmentClose: c.ClosePath(); break;
    default: throw RuntimeError(kErrNotSupported);
    }
  }
}

void MacOS_Graphics::setFill(const ColorRecord& brush) {
  UIWidgetGState* state = fWidget ? fWidget->getGState() : nullptr;
  const int32_t unset = state ? int32_t(state->getUnsetColour()) : kNoThemeColour;
  // Either value means that the brush has no theme colour and its own components count. Without a
  // widget or graphics state the two are the same.
  if (brush.themeId == unset || brush.themeId == kNoThemeColour) {
    require().SetRGBFillColor(brush.red, brush.green, brush.blue, brush.alpha);
    return;
  }
  CGColor theme;
  if (!themeBrushColor(brush.themeId, theme)) {
    throwIfOSError(kParamErr);
  }
  require().SetRGBFillColor(theme.red, theme.green, theme.blue, theme.alpha);
}

void MacOS_Graphics::fillPath(const std::vector<PathSegment>& segments, const ColorRecord& brush) {
  // Comes before the path, so a theme colour that can't be resolved leaves the context's path
  // untouched.
  setFill(brush);
  buildPath(segments);
  require().FillPath();
}

void MacOS_Graphics::strokePath(const std::vector<PathSegment>& segments, const ColorRecord& pen) {
  plat::cg::Context& c = require();
  // Theme colours are not used for strokes.
  c.SetRGBStrokeColor(pen.red, pen.green, pen.blue, pen.alpha);
  c.SetLineWidth(float(pen.lineWidth));
  buildPath(segments);
  c.StrokePath();
}

void MacOS_Graphics::drawImage(UIImage& image, int32_t state, double x, double y, double width, double height) {
  plat::cg::Context& c = require();
  auto* native = dynamic_cast<MacOS_UIImage*>(&image);
  if (!native) {
    throw RuntimeError(kErrNotSupported);
  }
  // Only the position is rounded; the size stays as given, so x 10.6 with width 16.5 starts at 11
  // and is still 16.5 wide.
  const plat::cg::CGRect destination{Rounded(x), Rounded(y), float(width), float(height)};
  int32_t transform = kTransformNone;
  // Icons come first, since a state may borrow the normal state's icon with a transform. The
  // transformed copy lives only for this call.
  if (plat::cg::Image* icon = native->getIconForDrawing(state, transform)) {
    if (transform == kTransformNone) {
      c.DrawImage(destination, *icon);
    } else if (std::unique_ptr<plat::cg::Image> shown = transformedImage(*icon, transform)) {
      c.DrawImage(destination, *shown);
    }
    return;
  }
  if (plat::cg::Image* picture = native->getCGImage(state)) {
    c.DrawImage(destination, *picture);
  }
}

void MacOS_Graphics::drawString(const NbCore::String& text, const ColorRecord& pen, double x, double y,
                               NbCore::LiveObject* font) {
  if (text.empty()) {
    return;
  }
  plat::cg::Context& c = require();
  if (!font) {
    // A widget without a font of its own writes in the dialog font.
    WendlinBase* wendlin = WendlinBase::get();
    font = wendlin ? wendlin->findApplicationFont(NbCore::String("dialog")) : nullptr;
  }
  auto* native = font ? dynamic_cast<MacOS_UIFont*>(font) : nullptr;
  if (!native) {
    throw RuntimeError(kErrNoObject);
  }
  double width = 0;
  double height = 0;
  native->measureText(fWidget, text, width, height, false);
  const float left = Rounded(x);
  const float top = Rounded(y);
  // Rounds the edges, not the size, so the box still covers the text: x 10.4 with width 20.3 runs
  // from 10 to 31, 21 wide, where rounding the width alone gives 20.
  const plat::cg::CGRect box{left, top, Rounded(x + width) - left, Rounded(y + height) - top};
  // Text takes the fill colour, so the state is saved to keep the pen from replacing the script's
  // fill.
  c.SaveGState();
  c.SetRGBFillColor(pen.red, pen.green, pen.blue, pen.alpha);
  c.DrawTextBox(text.encode(), box, native->getNativeFont(), plat::cg::Context::kAlignStart,
                plat::cg::Context::kAlignStart, plat::cg::Context::kTruncateNone);
  c.RestoreGState();
}

void MacOS_Graphics::drawLabel(const NbCore::String& text, const ColorRecord& pen, double x, double y,
                              NbCore::LiveObject* font) {
  drawString(stripMnemonics(text), pen, x, y, font);
}

void MacOS_Graphics::drawFocusRing(const NbCore::Rect& r) {
  // Called only for its throw. The ring is drawn into the port and not through the context, so the
  // view's origin is added by hand below: left 3.7 in a view at 20 becomes 23.
  require();
  const NbCore::Rect frame = fSource->viewFrame();
  plat::Rect ring;
  ring.left = int16_t(frame.left + std::trunc(r.left));
  ring.top = int16_t(frame.top + std::trunc(r.top));
  ring.right = int16_t(frame.left + std::trunc(r.right));
  ring.bottom = int16_t(frame.top + std::trunc(r.bottom));
  plat::DrawThemeFocusRect(fDraw->port, ring, true);
}

void MacOS_Graphics::drawOSControl() {
  DrawContext* draw = fSource ? fSource->getDrawContext() : nullptr;
  if (!draw || !draw->event) {
    throw RuntimeError(kEventNotHandledErr);
  }
  // The next handler in the chain draws the control's standard look; its error, if any, is passed
  // on.
  throwIfOSError(plat::CallNextEventHandler(draw->call, draw->event));
}

} // namespace Wendlin
