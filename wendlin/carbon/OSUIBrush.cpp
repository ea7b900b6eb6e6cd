//===- wendlin/carbon/OSUIBrush.cpp - The platform's brushes and pens -----===//

#include "wendlin/carbon/OSUIBrush.h"

namespace Wendlin {

namespace {

void Resolve(int32_t type, ColorRecord& record) {
  if (!(type == kThemeColor && !record.hasColor)) {
    record.themeId = kNoThemeColour;
  }
}

} // namespace

OSUIBrush::OSUIBrush(const NbCore::Array& arguments) {
  construct(arguments, "brush", false);
  resolveTheme();
}

OSUIBrush::OSUIBrush(int32_t theme) {
  constructTheme(theme);
  resolveTheme();
}

void OSUIBrush::resolveTheme() {
  Resolve(fType, fRecord);
}

bool OSUIBrush::getThemeId(int32_t& out) const {
  return fRecord.themeId != kNoThemeColour && UIBrush::getThemeId(out);
}

OSUIPen::OSUIPen(const NbCore::Array& arguments) {
  construct(arguments, "pen", true);
  resolveTheme();
}

OSUIPen::OSUIPen(int32_t theme, double lineWidth) {
  constructTheme(theme, lineWidth);
  resolveTheme();
}

void OSUIPen::resolveTheme() {
  Resolve(fType, fRecord);
}

bool OSUIPen::getThemeId(int32_t& out) const {
  return fRecord.themeId != kNoThemeColour && UIPen::getThemeId(out);
}

} // namespace Wendlin
