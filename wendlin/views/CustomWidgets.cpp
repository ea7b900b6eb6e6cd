//===- wendlin/views/CustomWidgets.cpp - Custom, image and icon-button views ===//
#include "wendlin/views/CustomWidgets.h"

#include <cmath>
#include <vector>

#include "platform/theme/PlatTheme.h"
#include "wendlin/carbon/CarbonEvents.h"
#include "wendlin/carbon/CarbonMouse.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/images/UIImage.h"
#include "wendlin/support/RuntimeError.h"

using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace Wendlin {

namespace {

/// A double as a layout size: truncated, within 0 ... 4294967295.
uint32_t ToSize(double v) {
  // The negated test sends NaN to 0 along with zero and negative values.
  if (!(v > 0)) {
    return 0;
  }
  // The upper bound is tested first because casting a larger double is undefined. 79.9 gives 79.
  return v >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(v);
}

/// Keeps image with a reference in slot, releasing the one there.
void Keep(UIImage*& slot, UIImage* image) {
  // The new reference is taken before the old one is released, so storing the image already in the
  // slot cannot destroy it. A null image simply empties the slot.
  if (image) {
    image->addRef();
  }
  if (slot) {
    slot->release();
  }
  slot = image;
}

void ImageSize(UIImage* image, double& w, double& h) {
  w = h = 0;
  if (image) {
    image->getSize(0, w, h);
  }
}

/// A titled image widget takes image: the control's size follows it.
void TakeTitledImage(MacOS_HIViewWidget& widget, UIImage*& slot, OS_TitleLayoutManager& title, UIImage* image) {
  Keep(slot, image);
  double w = 0;
  double h = 0;
  ImageSize(slot, w, h);
  // The title manager must know the new size before the redraw, since the drawing code takes its
  // rectangles from it. A null image counts as 0 by 0.
  title.setControlSize(w, h);
  widget.redraw(false);
}

/// The preferred size of a titled widget whose control is w x h.
void TitledSize(OS_TitleLayoutManager& title, double w, double h, uint32_t& width, uint32_t& height) {
  title.setControlSize(w, h);
  // w and h go in as the size of the control and come back as the size with the title included.
  title.getNaturalSize(w, h);
  width = ToSize(w);
  height = ToSize(h);
}

UIWidgetGraphicsInterface* GraphicsOf(UIWidget& widget) {
  // The cast is unchecked and relies on the interface kind to give the right type. A null result
  // stays null, and the callers test for it.
  return static_cast<UIWidgetGraphicsInterface*>(widget.getInterface(kGraphicsInterface));
}

/// Fills (0, 0, w, h) with the colour, when it has one.
void FillArea(UIWidgetGraphicsInterface& g, double w, double h, const ColorRecord& colour) {
  if (!colour.hasColor) {
    return;
  }
  PathSegment rect;
  rect.kind = kSegmentRect;
  rect.width = w;
  rect.height = h;
  g.fillPath(std::vector<PathSegment>{rect}, colour);
}

/// begin ... end of a widget's drawing, ended also when drawing throws.
class Drawing {
public:
  explicit Drawing(UIWidgetGraphicsInterface& g) : fG(g) { fG.begin(); }
  ~Drawing() { fG.end(); }
  // A copy would call end a second time for one begin.
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

private:
  UIWidgetGraphicsInterface& fG;
};

/// The size of the widget's view.
void ViewSize(MacOS_HIViewWidget& widget, double& w, double& h) {
  Rect b;
  widget.getBounds(b);
  w = b.right - b.left;
  h = b.bottom - b.top;
}

} // namespace

// Host views ------------------------------------------------------------------------------------------

OS_CustomWidget::OS_CustomWidget(ElementBase* element, plat::ControlRef hostView) : MacOS_HIViewWidget(element) {
  attachView(hostView, true);
  setGState(new MacOS_HIViewWidgetGState(this));
}

// Script-drawn custom views -----------------------------------------------------------------------------

OS_ScriptImplementedCustomWidget::OS_ScriptImplementedCustomWidget(ElementBase* element)
    : MacOS_HIViewWidget(element) {
  // Without an element the type is empty and the widget becomes a plain view.
  const String type = element ? element->typeName() : String();
  if (type == String("customButton") || type == String("customBoundedValue")) {
    plat::ControlRef view =
        plat::CreateBevelButtonControl(getWindowRef(), plat::CtlRect(), plat::kControlBehaviorPushbutton);
    if (!view) {
      throw RuntimeError(kErrNoObject);
    }
    if (type == String("customButton")) {
      // The kind is fixed here and later decides how the preferred size is computed and who
      // handles the mouse.
      fKind = kButton;
      attachWithDefaultFont(view, true);
    } else {
      fKind = kBoundedValue;
      attachView(view, true);
      setGState(new MacOS_HIViewWidgetGState(this));
    }
    return;
  }
  fKind = kView;
  const uint32_t features = 0;
  plat::ControlRef view = ContainerControl::get()->createView(getWindowRef(), &features);
  // A custom view holds no child views; its presses are tracked.
  throwIfOSError(plat::HIViewChangeFeatures(view, 0, plat::kControlSupportsEmbedding));
  plat::SetControlTracksPresses(view, true);
  // The container class's handler routes the view's events.
  attachView(view, false);
  setGState(new MacOS_HIViewWidgetGState(this));
}

OS_ScriptImplementedCustomWidget::~OS_ScriptImplementedCustomWidget() {
  Keep(fImage, nullptr);
}

void OS_ScriptImplementedCustomWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  double iw = 0;
  double ih = 0;
  ImageSize(fImage, iw, ih);
  // Views and bounded values get 10 added to each side of the image: a 32 by 16 image gives 42 by
  // 26, and no image gives 10 by 10.
  if (fKind != kButton) {
    width = ToSize(iw + 10);
    height = ToSize(ih + 10);
    return;
  }
  double tw = 0;
  double th = 0;
  if (UIWidgetGState* state = getGState()) {
    state->measureText(String(), tw, th, false);
  }
  // The widths add up, with a gap of 5 beside an image, while the heights are summed. Text of 40
  // by 12 with a 16 by 16 image gives 40 + 10 + 21 = 71 by 12 + 16 + 10 = 38; without the image it
  // is 50 by 22.
  width = ToSize(tw + 10 + (iw != 0 ? iw + 5 : 0));
  height = ToSize(th + ih + 10);
}

void OS_ScriptImplementedCustomWidget::markForRedisplay() {
  // Counts the requests for a redraw, not the draws themselves.
  ++fRedisplays;
  redraw(false);
}

void OS_ScriptImplementedCustomWidget::setImage(UIImage* image) {
  Keep(fImage, image);
  markForRedisplay();
}

void OS_ScriptImplementedCustomWidget::setValue(bool value) {
  fValue = value;
  markForRedisplay();
}

void OS_ScriptImplementedCustomWidget::setTitle(const String&) {
  // The text is not kept in the widget; a new title only causes a redraw.
  markForRedisplay();
}

void OS_ScriptImplementedCustomWidget::getRange(double& value, double& minimum, double& maximum) {
  value = fRangeValue;
  minimum = fRangeMinimum;
  maximum = fRangeMaximum;
}

void OS_ScriptImplementedCustomWidget::setRange(double value, double minimum, double maximum) {
  // Kept in a local because the field is overwritten before the comparison. The handler runs last,
  // so a script that asks for the range sees the new one. New limits alone send nothing, and a
  // handler that sets the range again re-enters here until the value stays equal.
  const double previous = fRangeValue;
  fRangeValue = value;
  fRangeMinimum = minimum;
  fRangeMaximum = maximum;
  markForRedisplay();
  // An unordered comparison counts as a change.
  if (!(value == previous)) {
    callScriptHandlerByName(String("onChange"));
  }
}

int32_t OS_ScriptImplementedCustomWidget::handleMouseEvent(CarbonUIEvent& event) {
  if (fKind == kButton) {
    return MacOS_HIViewWidget::handleMouseEvent(event);
  }
  // The script's handlers get the event first; a true result means one of them took it.
  if (dispatchMouseEvent(event, currentModifiers(), *this)) {
    return 0;
  }
  // Not taken: the window tracks the press as the control's, whose hit
  // inside sends "onClick".
  return plat::eventNotHandledErr;
}

bool OS_ScriptImplementedCustomWidget::drawOwnLook(CarbonUIEvent&) {
  if (!fImage) {
    return false;
  }
  const bool active = isActiveAndEnabled();
  // State 0 is the active, enabled look and 1 the other; the flag picks the matching background.
  return drawCentredImage(active ? 0 : 1, active);
}

bool OS_ScriptImplementedCustomWidget::drawCentredImage(int32_t state, bool backgroundState) {
  UIWidgetGraphicsInterface* g = GraphicsOf(*this);
  if (!g || !fImage) {
    return false;
  }
  // Opened only after the checks above, so begin is never called without something to draw on; the
  // returns below all run end.
  Drawing drawing(*g);
  double w = 0;
  double h = 0;
  ViewSize(*this, w, h);
  double iw = 0;
  double ih = 0;
  ImageSize(fImage, iw, ih);
  // An image that covers the whole view needs no background, so the fill is skipped.
  if (iw < w || ih < h) {
    ColorRecord background;
    if (getGState()->getContainerBackground(backgroundState, background)) {
      FillArea(*g, w, h, background);
    }
  }
  // False here means that no image was drawn, even if the background has just been filled.
  if (iw == 0 || ih == 0) {
    return false;
  }
  // Rounded down to whole coordinates: a 16 wide image in a 101 wide view lands at 42, not 42.5.
  // An image larger than the view gets a negative offset and is cropped on both sides.
  g->drawImage(*fImage, state, std::floor((w - iw) / 2), std::floor((h - ih) / 2), iw, ih);
  return true;
}

// Images ------------------------------------------------------------------------------------------------

OS_ImageWidget::OS_ImageWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  attachView(newControl(plat::kControlUserPaneProc, 0), true);
  setGState(new MacOS_HIViewWidgetGState(this));
  fTitle.attach(this, 0);
}

OS_ImageWidget::~OS_ImageWidget() {
  Keep(fImage, nullptr);
}

void OS_ImageWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  double w = 0;
  double h = 0;
  if (fImage) {
    fImage->getSize(0, w, h);
  } else {
    uint32_t bw = 0;
    uint32_t bh = 0;
    MacOS_HIViewWidget::getPreferredSize(bw, bh);
    w = bw;
    h = bh;
  }
  // Either the image's size or, without an image, the base's preferred size serves as the
  // control's size, to which the title is then added.
  TitledSize(fTitle, w, h, width, height);
}

void OS_ImageWidget::getBounds(Rect& out) {
  // The widget's bounds are the frame that the title manager lays out, not the rectangle of the
  // control inside it; setBounds hands the frame back the same way.
  out = fTitle.getFrame();
}

void OS_ImageWidget::setBounds(const Rect& bounds) {
  fTitle.layoutInFrame(bounds);
  redraw(false);
}

void OS_ImageWidget::setEnabled(bool enabled) {
  MacOS_HIViewWidget::setEnabled(enabled);
  fTitle.requestRedraw();
}

void OS_ImageWidget::setSize(uint32_t width, uint32_t height) {
  // The qualified call goes straight to UIWidget and passes over any override in
  // MacOS_HIViewWidget.
  UIWidget::setSize(width, height);
  redraw(false);
}

void OS_ImageWidget::setImage(UIImage* image) {
  TakeTitledImage(*this, fImage, fTitle, image);
}

bool OS_ImageWidget::drawOwnLook(CarbonUIEvent&) {
  const bool active = isActiveAndEnabled();
  // The background is filled only in a non-compositing window; in a compositing one the views
  // behind are drawn first and show through.
  return drawImageContent(active ? 0 : 1, active, isNonCompositing());
}

bool OS_ImageWidget::drawImageContent(int32_t state, bool backgroundState, bool fill) {
  UIWidgetGraphicsInterface* g = GraphicsOf(*this);
  if (!g) {
    return false;
  }
  fLastState = state;
  Drawing drawing(*g);
  // The image is centred in the control's part of the frame, so the space for the title does not
  // shift it. Unlike drawCentredImage, the offsets are not rounded.
  const Rect content = fTitle.getControlRect();
  const double w = content.right - content.left;
  const double h = content.bottom - content.top;
  if (fill) {
    ColorRecord background;
    if (getGState()->getContainerBackground(backgroundState, background)) {
      FillArea(*g, w, h, background);
    }
  }
  double iw = 0;
  double ih = 0;
  ImageSize(fImage, iw, ih);
  if (iw == 0 || ih == 0) {
    return false;
  }
  g->drawImage(*fImage, state, (w - iw) / 2, (h - ih) / 2, iw, ih);
  return true;
}

// Icon buttons --------------------------------------------------------------------------------------------

OS_IconButtonWidget::OS_IconButtonWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  if (element) {
    const Variant style = element->getCreationProperty(String("style"), 0);
    // The style must be this word alone; it is not searched as a list.
    if (!style.isUndefined() && style.toString() == String("toolbutton")) {
      fToolButton = true;
    }
    const Variant* toggle = element->getCreationProperties().find("toggle", false);
    // A missing property reads as false. It has to be known before the control is created, since
    // the control's behaviour is chosen there.
    fToggle = toggle && toggle->getBool();
  }
  plat::ControlRef view = plat::CreateBevelButtonControl(
      getWindowRef(), plat::CtlRect(), fToggle ? plat::kControlBehaviorToggles : plat::kControlBehaviorPushbutton);
  if (!view) {
    throw RuntimeError(kErrNoObject);
  }
  attachWithDefaultFont(view, true);
  fTitle.attach(this, 0);
}

OS_IconButtonWidget::~OS_IconButtonWidget() {
  Keep(fImage, nullptr);
}

void OS_IconButtonWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  double w = 0;
  double h = 0;
  if (fImage) {
    // With neither image nor title a fixed size stands in, 24 by 20 for a tool button and 25 by 25
    // otherwise. A title alone starts from 0 by 0, so just the title counts.
    fImage->getSize(0, w, h);
  } else if (!fTitle.hasTitle()) {
    w = fToolButton ? 24 : 25;
    h = fToolButton ? 20 : 25;
  }
  TitledSize(fTitle, w, h, width, height);
}

void OS_IconButtonWidget::getBorderInsets(Rect& out) {
  // The large bevel's background insets (the theme draws bevels as kind 4).
  out = themeButtonInsets(plat::kThemeBevelButton);
}

void OS_IconButtonWidget::setFocus(bool take) {
  fFocused = take;
  MacOS_HIViewWidget::setFocus(take);
}

void OS_IconButtonWidget::setBounds(const Rect& bounds) {
  fTitle.layoutInFrame(bounds);
  // The control itself also gets the full bounds, not just the image's part, so the bevel
  // surrounds image and title.
  MacOS_HIViewWidget::setBounds(bounds);
}

void OS_IconButtonWidget::setValue(bool value) {
  fValue = value;
  setControlValue(value);
}

// Changes the control only; fValue is left alone, and setValue is the one that keeps the two in
// step.
void OS_IconButtonWidget::setControlValue(bool value) {
  if (plat::ControlRef view = getContentView()) {
    plat::SetControlValue(view, value ? 1 : 0);
  }
  redraw(false);
}

void OS_IconButtonWidget::setImage(UIImage* image) {
  TakeTitledImage(*this, fImage, fTitle, image);
}

int32_t OS_IconButtonWidget::handleHit(CarbonUIEvent& event, int32_t part) {
  if (fToggle) {
    // The flip starts from fValue, not from the control, so whatever the control did to its own
    // value during the press does not matter. The property is updated before the base handles the
    // hit.
    setValue(!fValue);
    updateProperty(NbCore::MemberID("valu"));
  }
  return MacOS_HIViewWidget::handleHit(event, part);
}

int32_t OS_IconButtonWidget::handleTrackingAreaEvent(CarbonUIEvent& event) {
  const uint32_t before = mouseFlags();
  const int32_t status = MacOS_HIViewWidget::handleTrackingAreaEvent(event);
  // The look depends on these flags, so a redraw is needed only when the base handled the event
  // and changed one of them.
  if (status == 0 && mouseFlags() != before) {
    redraw(false);
  }
  return status;
}

void OS_IconButtonWidget::getMouseState(bool& inside, bool& pressed) {
  inside = (mouseFlags() & kMouseInside) != 0;
  // A button held down with the mouse dragged off it counts as not pressed.
  pressed = inside && (mouseFlags() & kMouseTracking) != 0;
}

bool OS_IconButtonWidget::drawOwnLook(CarbonUIEvent&) {
  const bool enabled = isActiveAndEnabled();
  bool inside = false;
  bool pressed = false;
  getMouseState(inside, pressed);
  // Disabled wins over pressed, and pressed over hovering: 1, 2, 3, with 0 for a button at rest.
  const int32_t state = !enabled ? 1 : pressed ? 2 : inside ? 3 : 0;
  bool highlighted = pressed;
  if (fToggle) {
    // A pressed toggle tool button shows what the release will make.
    highlighted = fToolButton && pressed ? !fValue : fValue;
  }
  const bool focusRing = fToolButton && hasFocus();
  double w = 0;
  double h = 0;
  ViewSize(*this, w, h);
  // The ring lies 4 inside the view: a 40 by 30 view gives 4, 4, 36, 26.
  return drawButton(enabled, highlighted, state, focusRing, Rect{4, 4, w - 4, h - 4});
}

bool OS_IconButtonWidget::drawButton(bool enabled, bool highlighted, int32_t state, bool focusRing,
                                     const Rect& ring) {
  UIWidgetGraphicsInterface* g = GraphicsOf(*this);
  if (!g) {
    return false;
  }
  fLastState = state;
  Drawing drawing(*g);
  double w = 0;
  double h = 0;
  ViewSize(*this, w, h);
  bool drew = false;
  fDrewBevel = highlighted || !fToolButton;
  // The bevel or the background goes first, because the image and the title are painted over it.
  if (fDrewBevel) {
    g->drawOSControl();
    drew = true;
  } else {
    // A tool button at rest is flat.
    ColorRecord background;
    if (getGState()->getBackground(enabled, background)) {
      FillArea(*g, w, h, background);
    }
  }
  const Rect title = fTitle.getTitleRect();
  const bool hasTitle = title.right - title.left > 0;
  double iw = 0;
  double ih = 0;
  ImageSize(fImage, iw, ih);
  if (fImage && iw != 0 && ih != 0) {
    const Rect content = fTitle.getControlRect();
    // With a title the image sits where the title manager placed it; alone it is centred in the
    // whole view.
    const double x = hasTitle ? content.left : (w - iw) / 2;
    const double y = hasTitle ? content.top : (h - ih) / 2;
    g->drawImage(*fImage, state, x, y, iw, ih);
    drew = true;
  }
  if (hasTitle) {
    fTitle.drawTitle(title.left, title.top, enabled);
    drew = true;
  }
  if (focusRing) {
    g->drawFocusRing(ring);
  }
  // False only for a flat tool button with neither image nor title; the background and the focus
  // ring do not count as drawing.
  return drew;
}

} // namespace Wendlin
