//===- wendlin/element/TextMeasure.cpp - Measuring text elements ---------===//

#include "wendlin/element/TextMeasure.h"

#include <cmath>

#include "wendlin/element/ElementBase.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

int32_t TruncateToInt(double d) {
  if (std::isnan(d)) {
    return 0;
  }
  if (d >= 2147483647.0) {
    return 2147483647;
  }
  if (d <= -2147483648.0) {
    return -2147483647 - 1;
  }
  return static_cast<int32_t>(d);
}


/// Measures through the graphics object; false when the answer is no
/// Dimension.
bool Measure(LiveObject* gfx, const Array& arguments, int32_t& width, int32_t& height) {
  Variant result;
  NbCore::Error error;
  const int32_t code = gfx->call(kMeasureStringID, arguments, result, &error);
  if (code != 0) {
    throw RuntimeError(error.isError() ? error : NbCore::Error(code));
  }
  LiveObject* live = result.getLiveObject();
  auto* size = live ? static_cast<Dimension*>(live->getAs(kDimensionID)) : nullptr;
  if (!size) {
    return false;
  }
  size->getWidthHeight(width, height);
  return true;
}

/// The element's graphics object, held by the answer; -33 without one.
Variant GraphicsOf(ElementBase& element) {
  Variant gfx;
  element.getPropertyValue(MemberID("gfx "), gfx);
  if (!gfx.getLiveObject()) {
    throw RuntimeError(kErrNoObject);
  }
  return gfx;
}

/// The size of "X".
bool MeasureX(LiveObject* gfx, int32_t& width, int32_t& height) {
  Array x;
  x[0] = Variant(String("X"));
  return Measure(gfx, x, width, height);
}

/// The text measured for an element: up to the first line end unless
/// multiLine, with script line ends.
String MeasuredText(String text, bool multiLine) {
  if (!multiLine) {
    String copy = text;
    text = copy.split(u'\r');
    copy = text;
    text = copy.split(u'\n');
  }
  return text;
}

} // namespace

int32_t findChildByText(ElementBase& parent, const String& text, ElementBase*& found) {
  found = nullptr;
  const ElementList children = parent.getChildren();
  for (int32_t i = 0; i < children.size(); ++i) {
    Variant own;
    if (const int32_t code = children[i]->get(NbCore::MemberID("text"), own, nullptr)) {
      return code;
    }
    if (!own.isUndefined() && toText(own) == text) {
      found = children[i];
      return 0;
    }
  }
  return 0;
}

void measureTextElement(ElementBase& element, const String& defaultText, bool multiLine, int32_t& width,
                        int32_t& height) {
  width = 0;
  height = 0;
  const Variant held = GraphicsOf(element);
  LiveObject* gfx = held.getLiveObject();
  Variant characters;
  element.get(MemberID("chrs"), characters, nullptr);
  int32_t charWidth = -1;
  if (!characters.isUndefined() && characters.doGetDouble() >= 1) {
    int32_t w = 0, h = 0;
    if (MeasureX(gfx, w, h)) {
      charWidth = TruncateToInt(characters.doGetDouble() * w);
      if (!multiLine) {
        width = charWidth;
        height = h;
        return;
      }
    }
  }
  Variant textValue;
  element.get(MemberID("text"), textValue, nullptr);
  String text = MeasuredText(textValue.isUndefined() ? String() : toText(textValue), multiLine);
  if (text.empty()) {
    text = defaultText;
  }
  Array arguments;
  arguments[0] = Variant(text);
  if (multiLine) {
    arguments[1] = Variant();
    arguments[2] = Variant(static_cast<double>(charWidth >= 0 ? charWidth : 200));
  }
  int32_t w = 0, h = 0;
  if (Measure(gfx, arguments, w, h)) {
    width = charWidth >= 0 ? charWidth : w;
    height = h;
  }
}

void measureTitleText(ElementBase& element, int32_t characters, const String& text, bool multiLine, double& width,
                      double& height, double& third) {
  width = 0;
  height = 0;
  const Variant held = GraphicsOf(element);
  LiveObject* gfx = held.getLiveObject();
  double charWidth = -1;
  if (characters != 0) {
    int32_t w = 0, h = 0;
    if (MeasureX(gfx, w, h)) {
      charWidth = static_cast<double>(characters) * static_cast<uint32_t>(w);
      if (!multiLine) {
        width = charWidth;
        height = static_cast<uint32_t>(h);
        return;
      }
    }
  }
  Array arguments;
  arguments[0] = Variant(MeasuredText(text, multiLine));
  if (multiLine) {
    arguments[1] = Variant();
    arguments[2] = Variant(charWidth >= 0 ? charWidth : 200.0);
  }
  int32_t w = 0, h = 0;
  if (Measure(gfx, arguments, w, h)) {
    width = charWidth >= 0 ? charWidth : static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
  }
  third = 0;
}

} // namespace Wendlin
