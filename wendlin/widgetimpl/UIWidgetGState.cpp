//===- wendlin/widgetimpl/UIWidgetGState.cpp - Graphics state -----------===//

#include "wendlin/widgets/UIWidgetGState.h"

#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/fonts/UIFont.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::LiveObject;
using NbCore::String;

namespace {

// Keeps a widget's font, brushes, pens and colour ids, and turns them into a ColorRecord for
// drawing. In the base class a state with fDelegate set passes getters and setters on to it, so
// its own fields are then out of play. Without one, a brush, pen or colour id missing here is
// looked up in the container's state while the matching inherit flag is on, and that lookup
// repeats upwards. resolve joins both sources: a brush or pen comes first, the colour id is the
// fallback. List items take fonts, text measuring and colour conversion from their list's state.
UIFont* asFont(LiveObject* object) {
  return object ? static_cast<UIFont*>(object->getAs(kFontID)) : nullptr;
}

// getAs yields an untyped pointer, so it is cast to the exact class first and only then converted
// to the ColorValue base; a direct cast to ColorValue could give a wrong address. Null comes back
// for a null object and for one that is neither brush nor pen.
const ColorValue* asColour(LiveObject* object) {
  if (!object) {
    return nullptr;
  }
  if (void* brush = object->getAs(kBrushID)) {
    return static_cast<UIBrush*>(brush);
  }
  if (void* pen = object->getAs(kPenID)) {
    return static_cast<UIPen*>(pen);
  }
  return nullptr;
}

} // namespace

UIWidgetGState::UIWidgetGState(UIWidget* widget) : fWidget(widget) {}

UIWidgetGState::~UIWidgetGState() {
  for (LiveObject** slot :
       {&fFont, &fBackgroundBrush[0], &fBackgroundBrush[1], &fForegroundPen[0], &fForegroundPen[1]}) {
    hold(*slot, nullptr);
  }
}

// The slot owns one reference to what it holds. The new object gains its reference before the old
// one loses its own, so storing the object already held cannot destroy it midway. Null just
// empties the slot.
void UIWidgetGState::hold(LiveObject*& slot, LiveObject* object) {
  if (object) {
    object->addRef();
  }
  if (slot) {
    slot->release();
  }
  slot = object;
}

// From here on the owner forwards its calls to this state. A null owner only clears this side's
// link.
void UIWidgetGState::linkTo(UIWidgetGState* owner) {
  fOwner = owner;
  if (owner) {
    owner->fDelegate = this;
  }
}

void UIWidgetGState::setFont(LiveObject* font) {
  if (fDelegate) {
    fDelegate->setFont(font);
    return;
  }
  hold(fFont, font);
}

String UIWidgetGState::getFontName() {
  if (fDelegate) {
    return fDelegate->getFontName();
  }
  // With no font, or an object that is not a UIFont, the name is empty; style does likewise and
  // size gives 0.
  UIFont* font = asFont(getFont());
  return font ? font->getFamily() : String();
}

String UIWidgetGState::getFontStyle() {
  if (fDelegate) {
    return fDelegate->getFontStyle();
  }
  UIFont* font = asFont(getFont());
  return font ? font->getStyleName() : String();
}

double UIWidgetGState::getFontSize() {
  if (fDelegate) {
    return fDelegate->getFontSize();
  }
  UIFont* font = asFont(getFont());
  return font ? font->getSize() : 0;
}

void UIWidgetGState::measureText(const String& text, double& width, double& height, bool flag) {
  if (fDelegate) {
    fDelegate->measureText(text, width, height, flag);
    return;
  }
  throw RuntimeError(kErrNotSupported);
}

void UIWidgetGState::setInheritance(bool background, bool foreground) {
  if (fDelegate) {
    fDelegate->setInheritance(background, foreground);
    return;
  }
  fInheritBackground = background ? 1 : 0;
  fInheritForeground = foreground ? 1 : 0;
}

// Walks from widget to element to container to the container's widget, afresh on every call, so a
// changed container is noticed. Null at any step ends in null.
UIWidgetGState* UIWidgetGState::containerState() const {
  ElementBase* element = fWidget ? fWidget->getElement() : nullptr;
  ElementBase* container = element ? element->getContainer() : nullptr;
  UIWidget* widget = container ? container->widget() : nullptr;
  return widget ? widget->getGState() : nullptr;
}

// Index 1 holds the brush for state true, index 0 the one for false. The result carries no added
// reference; a caller that keeps it must take its own.
LiveObject* UIWidgetGState::getBackgroundBrush(bool state) {
  if (fDelegate) {
    return fDelegate->getBackgroundBrush(state);
  }
  if (LiveObject* own = fBackgroundBrush[state ? 1 : 0]) {
    return own;
  }
  // The container applies its own delegate and inherit flag, so the search climbs until a brush is
  // found or a state does not inherit.
  UIWidgetGState* container = fInheritBackground ? containerState() : nullptr;
  return container ? container->getBackgroundBrush(state) : nullptr;
}

void UIWidgetGState::setBackgroundBrush(LiveObject* brush, bool state) {
  if (fDelegate) {
    fDelegate->setBackgroundBrush(brush, state);
    return;
  }
  hold(fBackgroundBrush[state ? 1 : 0], brush);
}

LiveObject* UIWidgetGState::getForegroundPen(bool state) {
  if (fDelegate) {
    return fDelegate->getForegroundPen(state);
  }
  if (LiveObject* own = fForegroundPen[state ? 1 : 0]) {
    return own;
  }
  UIWidgetGState* container = fInheritForeground ? containerState() : nullptr;
  return container ? container->getForegroundPen(state) : nullptr;
}

void UIWidgetGState::setForegroundPen(LiveObject* pen, bool state) {
  if (fDelegate) {
    fDelegate->setForegroundPen(pen, state);
    return;
  }
  hold(fForegroundPen[state ? 1 : 0], pen);
}

// True means the container's lookup gave a brush. False has two cases: without a container out is
// untouched, without a usable brush it is filled from the container's colour id.
bool UIWidgetGState::getContainerBackground(bool state, ColorRecord& out) {
  if (fDelegate) {
    return fDelegate->getContainerBackground(state, out);
  }
  UIWidgetGState* container = containerState();
  if (!container) {
    return false;
  }
  uint32_t id = container->getBackgroundColour(state);
  const ColorValue* brush = asColour(container->getBackgroundBrush(state));
  if (!brush) {
    container->fillBackgroundColour(id, out);
    return false;
  }
  int32_t theme = 0;
  if (brush->getThemeId(theme)) {
    container->fillBackgroundColour(uint32_t(theme), out);
    return true;
  }
  brush->getColor(out);
  out.hasColor = true;
  // The unset id marks a colour that comes from no theme entry.
  out.themeId = int32_t(container->getUnsetColour());
  return true;
}

// Reads the slots directly, which is right because getBackground and getForeground call it only
// when there is no delegate.
bool UIWidgetGState::resolve(bool background, bool state, ColorRecord& out) {
  uint32_t id = background ? getBackgroundColour(state) : getForegroundColour(state);
  // Tells only whether this state's own slot is filled. An inherited brush still colours out, yet
  // the result is false.
  const bool own = (background ? fBackgroundBrush : fForegroundPen)[state ? 1 : 0] != nullptr;
  const ColorValue* value = asColour(background ? getBackgroundBrush(state) : getForegroundPen(state));
  int32_t theme = 0;
  if (!value || value->getThemeId(theme)) {
    if (value) {
      // A themed brush replaces the colour id: with id 4 and a brush of theme 9, out is filled for
      // 9.
      id = uint32_t(theme);
    }
    if (background) {
      fillBackgroundColour(id, out);
    } else {
      fillForegroundColour(id, out);
    }
    return own;
  }
  value->getColor(out);
  out.hasColor = true;
  out.themeId = int32_t(getUnsetColour());
  return own;
}

bool UIWidgetGState::getBackground(bool state, ColorRecord& out) {
  return fDelegate ? fDelegate->getBackground(state, out) : resolve(true, state, out);
}

bool UIWidgetGState::getForeground(bool state, ColorRecord& out) {
  return fDelegate ? fDelegate->getForeground(state, out) : resolve(false, state, out);
}

// The id is converted by the state that ends the delegate chain, and stays in themeId beside the
// components.
void UIWidgetGState::fillBackgroundColour(uint32_t id, ColorRecord& out) {
  if (fDelegate) {
    fDelegate->fillBackgroundColour(id, out);
    return;
  }
  ColorComponents c;
  convertBackgroundColour(id, c);
  out.hasColor = true;
  out.themeId = int32_t(id);
  out.red = c.red;
  out.green = c.green;
  out.blue = c.blue;
  out.alpha = c.alpha;
}

void UIWidgetGState::fillBackgroundColourToo(uint32_t id, ColorRecord& out) {
  fillBackgroundColour(id, out);
}

void UIWidgetGState::fillForegroundColour(uint32_t id, ColorRecord& out) {
  if (fDelegate) {
    fDelegate->fillForegroundColour(id, out);
    return;
  }
  ColorComponents c;
  convertForegroundColour(id, c);
  out.hasColor = true;
  out.themeId = int32_t(id);
  out.red = c.red;
  out.green = c.green;
  out.blue = c.blue;
  out.alpha = c.alpha;
}

uint32_t UIWidgetGState::getUnsetColour() {
  return fDelegate ? fDelegate->getUnsetColour() : fUnsetColour;
}

// Picks the id for state and, if it equals fUnsetColour and inheriting is on, puts the same
// question to the container through the getter passed in. With unset here and 12 in the container,
// the answer is 12.
uint32_t UIWidgetGState::colour(const uint32_t (&pair)[2], bool inherit, bool state,
                                uint32_t (UIWidgetGState::*same)(bool)) {
  const uint32_t id = pair[state ? 1 : 0];
  if (id != fUnsetColour || !inherit) {
    return id;
  }
  UIWidgetGState* container = containerState();
  // With nothing to inherit from the answer is 0, whereas an unset id without inheriting is
  // returned as it stands.
  return container ? (container->*same)(state) : 0;
}

uint32_t UIWidgetGState::getBackgroundColour(bool state) {
  return fDelegate ? fDelegate->getBackgroundColour(state)
                   : colour(fBackgroundColour, fInheritBackground, state, &UIWidgetGState::getBackgroundColour);
}

void UIWidgetGState::setBackgroundColours(uint32_t whenTrue, uint32_t whenFalse) {
  if (fDelegate) {
    fDelegate->setBackgroundColours(whenTrue, whenFalse);
    return;
  }
  // The first argument goes to index 1: after (3, 8), state true gives 3 and false gives 8.
  // Storing the unset id brings inheritance back.
  fBackgroundColour[1] = whenTrue;
  fBackgroundColour[0] = whenFalse;
}

uint32_t UIWidgetGState::getForegroundColour(bool state) {
  return fDelegate ? fDelegate->getForegroundColour(state)
                   : colour(fForegroundColour, fInheritForeground, state, &UIWidgetGState::getForegroundColour);
}

void UIWidgetGState::setForegroundColours(uint32_t whenTrue, uint32_t whenFalse) {
  if (fDelegate) {
    fDelegate->setForegroundColours(whenTrue, whenFalse);
    return;
  }
  fForegroundColour[1] = whenTrue;
  fForegroundColour[0] = whenFalse;
}

// Shares fInheritBackground with the first background colour, so both are inherited or neither.
uint32_t UIWidgetGState::getSecondBackgroundColour(bool state) {
  return fDelegate ? fDelegate->getSecondBackgroundColour(state)
                   : colour(fSecondBackgroundColour, fInheritBackground, state,
                            &UIWidgetGState::getSecondBackgroundColour);
}

void UIWidgetGState::setSecondBackgroundColours(uint32_t whenTrue, uint32_t whenFalse) {
  if (fDelegate) {
    fDelegate->setSecondBackgroundColours(whenTrue, whenFalse);
    return;
  }
  fSecondBackgroundColour[1] = whenTrue;
  fSecondBackgroundColour[0] = whenFalse;
}

uint32_t UIWidgetGState::getSecondForegroundColour(bool state) {
  return fDelegate ? fDelegate->getSecondForegroundColour(state)
                   : colour(fSecondForegroundColour, fInheritForeground, state,
                            &UIWidgetGState::getSecondForegroundColour);
}

void UIWidgetGState::setSecondForegroundColours(uint32_t whenTrue, uint32_t whenFalse) {
  if (fDelegate) {
    fDelegate->setSecondForegroundColours(whenTrue, whenFalse);
    return;
  }
  fSecondForegroundColour[1] = whenTrue;
  fSecondForegroundColour[0] = whenFalse;
}

// List items

UIWidgetListItemGState::UIWidgetListItemGState(UIWidget* item) : UIWidgetGState(item) {
  ElementBase* element = item ? item->getElement() : nullptr;
  ElementBase* container = element ? element->getContainer() : nullptr;
  // Found once, at construction, and kept, unlike containerState, which looks again each time.
  fList = container ? container->widget() : nullptr;
}

// An item without a list widget uses the shared dummy state, so callers need no null check for
// that case.
UIWidgetGState* UIWidgetListItemGState::listState() const {
  return fList ? fList->getGState() : DummyWidgetGState::get();
}

String UIWidgetListItemGState::getFontName() {
  return listState()->getFontName();
}

double UIWidgetListItemGState::getFontSize() {
  return listState()->getFontSize();
}

void UIWidgetListItemGState::measureText(const String& text, double& width, double& height, bool flag) {
  listState()->measureText(text, width, height, flag);
}

void UIWidgetListItemGState::convertBackgroundColour(uint32_t id, ColorComponents& out) {
  listState()->convertBackgroundColour(id, out);
}

void UIWidgetListItemGState::convertForegroundColour(uint32_t id, ColorComponents& out) {
  listState()->convertForegroundColour(id, out);
}

// Built on first use and kept until the program ends; callers share this one object and must not
// delete it.
DummyWidgetGState* DummyWidgetGState::get() {
  static DummyWidgetGState state;
  return &state;
}

} // namespace Wendlin
