//===- wendlin/carbon/OSUIBrush.cpp - The platform's brushes and pens -----===//

#include "wendlin/carbon/OSUIBrush.h"

namespace Wendlin {

namespace {

// Each constructor lets the base class build the value and then marks the theme number if it must
// not be used, so that getThemeId only has to look at that mark.
void Resolve(int32_t type, ColorRecord& record) {
  if (!(type == kThemeColor && !record.hasColor)) {
    record.themeId = kNoThemeColour;
  }
}

} // namespace

OS_UIBrush::OS_UIBrush(const NbCore::Array& arguments) {
  construct(arguments, "brush", false);
  // Comes after construct, since it judges the type and colour record that the arguments give.
  resolveTheme();
}

OS_UIBrush::OS_UIBrush(int32_t theme) {
  constructTheme(theme);
  resolveTheme();
}

void OS_UIBrush::resolveTheme() {
  Resolve(fType, fRecord);
}

bool OS_UIBrush::getThemeId(int32_t& out) const {
  // The mark is tested first, so kNoThemeColour itself never reaches a caller as a theme number.
  return fRecord.themeId != kNoThemeColour && UIBrush::getThemeId(out);
}

OS_UIPen::OS_UIPen(const NbCore::Array& arguments) {
  construct(arguments, "pen", true);
  resolveTheme();
}

OS_UIPen::OS_UIPen(int32_t theme, double lineWidth) {
  constructTheme(theme, lineWidth);
  resolveTheme();
}

void OS_UIPen::resolveTheme() {
  Resolve(fType, fRecord);
}

bool OS_UIPen::getThemeId(int32_t& out) const {
  return fRecord.themeId != kNoThemeColour && UIPen::getThemeId(out);
}

} // namespace Wendlin
