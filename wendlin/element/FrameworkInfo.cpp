//===- wendlin/element/FrameworkInfo.cpp - Platform metrics and defaults --===//

#include "wendlin/element/FrameworkInfo.h"

#include <cmath>

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/Factory.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

using NbCore::String;
using NbCore::Variant;

namespace {

const FrameworkInfo* gInstalled = nullptr;

uint32_t ClampedExtent(double extent) {
  if (!(extent > 0)) {
    return 0;
  }
  return extent >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(extent);
}

bool Is(const String& name, const char* text) {
  return name.cmp(text) == 0;
}

} // namespace

void FrameworkInfo::getScreenSize(uint32_t& width, uint32_t& height) const {
  NbCore::Rect screen;
  getScreenBounds(screen);
  width = ClampedExtent(screen.right - screen.left);
  height = ClampedExtent(screen.bottom - screen.top);
}

void FrameworkInfo::getDefaultSize(const String& c, int32_t& width, int32_t& height) const {
  struct Row {
    const char* name;
    int32_t width;
    int32_t height;
  };
  static const Row kRows[] = {{"Window", 50, 30},       {"Panel", 1, 1},         {"Group", 1, 1},
                              {"StaticText", 80, 20},   {"EditText", 80, 20},    {"Button", 100, 20},
                              {"Image", 40, 40},        {"IconButton", 40, 40},  {"RadioButton", 80, 20},
                              {"Checkbox", 80, 20},     {"Scrollbar", 120, 16},  {"Slider", 120, 16},
                              {"Progressbar", 120, 16}, {"ListItem", 80, 20},    {"DropDownList", 80, 20},
                              {"ListBox", 80, 80}};
  for (const Row& row : kRows) {
    if (Is(c, row.name)) {
      width = row.width;
      height = row.height;
      return;
    }
  }
  width = 80;
  height = 40;
}

void FrameworkInfo::getDefaultSizeFor(ElementBase& element, int32_t& width, int32_t& height) const {
  if (!Is(element.getClassName(), "ListBox")) {
    getDefaultSize(element.getClassName(), width, height);
    return;
  }
  width = 80;
  int32_t rows = 4;
  Variant items;
  if (element.get(NbCore::MemberID("itms"), items, nullptr) == 0 && !items.isUndefined()) {
    double count = 0;
    if (NbCore::LiveObject* list = items.getLiveObject()) {
      Variant length;
      uint32_t id = 0;
      int32_t kind = 0;
      if (list->getIDForName(String("length"), id, kind, 0) == 0 && list->get(id, length, nullptr) == 0) {
        count = length.doGetDouble();
      }
    } else {
      NbCore::Array array;
      if (items.getArray(array)) {
        count = array.length();
      }
    }
    rows = count >= 4 ? 4 : count >= 2 ? static_cast<int32_t>(count) : 1;
  }
  height = 20 * rows;
}

void FrameworkInfo::getListItemSize(ElementBase&, int32_t& width, int32_t& height) const {
  getDefaultSize(String("ListItem"), width, height);
}

void FrameworkInfo::getDefaultMargins(ElementBase& element, int32_t& left, int32_t& top, int32_t& right,
                                      int32_t& bottom) const {
  const String& c = element.getClassName();
  int32_t horizontal = 0;
  int32_t vertical = 0;
  if (Is(c, "Window")) {
    horizontal = vertical = 15;
  } else if (Is(c, "Panel")) {
    const String& type = element.typeName();
    if (Is(type, "tabbedpanel")) {
      horizontal = vertical = 0;
    } else if (Is(type, "tab")) {
      horizontal = vertical = 5;
    } else {
      horizontal = 15;
      vertical = 10;
    }
  }
  left = right = horizontal;
  top = bottom = vertical;
}

void FrameworkInfo::getDefaultSpacing(ElementBase& element, int32_t& rowSpacing, int32_t& columnSpacing) const {
  const String& c = element.getClassName();
  int32_t spacing = 0;
  if (Is(c, "Window")) {
    spacing = 15;
  } else if (Is(c, "Panel")) {
    spacing = Is(element.typeName(), "tab") ? 5 : 10;
  } else if (Is(c, "Group")) {
    spacing = 10;
  }
  rowSpacing = columnSpacing = spacing;
}

void FrameworkInfo::getDefaultTitleSpacing(ElementBase& element, int32_t& horizontal, int32_t& vertical) const {
  ElementBase* window = element.getWindowElement(true);
  const bool palette = window && endsWith(window->typeName(), "palette");
  horizontal = vertical = palette ? 5 : 10;
}

void FrameworkInfo::getDefaultAlignChildren(ElementBase&, String& out) const {
  out = String("center");
}

void FrameworkInfo::getDefaultOrientation(ElementBase& element, String& out) const {
  const String& c = element.getClassName();
  out = Is(c, "Window") || Is(c, "Panel") ? String("column") : Is(c, "Group") ? String("row") : String();
}

const FrameworkInfo& FrameworkInfo::get() {
  static const FrameworkInfo builtIn;
  if (Factory* factory = Factory::get()) {
    if (const FrameworkInfo* info = factory->getFrameworkInfo()) {
      return *info;
    }
  }
  return gInstalled ? *gInstalled : builtIn;
}

void FrameworkInfo::install(const FrameworkInfo* info) {
  gInstalled = info;
}

} // namespace Wendlin
