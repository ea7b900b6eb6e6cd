//===- wendlin/carbon/OSUIBrush.h - The platform's brushes and pens -------===//
//
// Script brushes and pens of the platform. A theme-colour brush or pen
// without a colour of its own keeps its theme number; every other one marks
// it kNoThemeColour and draws with its colour.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>

#include "wendlin/drawing/DrawingValues.h"

namespace Wendlin {

/// The theme number of a brush or pen that draws with its colour.
constexpr int32_t kNoThemeColour = -1000000;

class OSUIBrush : public UIBrush {
public:
  /// From a script's arguments (type, colour or theme name).
  explicit OSUIBrush(const NbCore::Array& arguments);
  /// From a theme brush number.
  explicit OSUIBrush(int32_t theme);
  void resolveTheme() override;
  bool getThemeId(int32_t& out) const override;

protected:
  ~OSUIBrush() override = default;
};

class OSUIPen : public UIPen {
public:
  /// From a script's arguments (type, colour or theme name, line width).
  explicit OSUIPen(const NbCore::Array& arguments);
  /// From a theme text colour number and a line width.
  OSUIPen(int32_t theme, double lineWidth);
  void resolveTheme() override;
  bool getThemeId(int32_t& out) const override;

protected:
  ~OSUIPen() override = default;
};

} // namespace Wendlin
