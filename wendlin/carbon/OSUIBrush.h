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

class OS_UIBrush : public UIBrush {
public:
  /// From a script's arguments (type, colour or theme name).
  explicit OS_UIBrush(const NbCore::Array& arguments);
  /// From a theme brush number.
  explicit OS_UIBrush(int32_t theme);
  void resolveTheme() override;
  bool getThemeId(int32_t& out) const override;

protected:
  ~OS_UIBrush() override = default;
};

class OS_UIPen : public UIPen {
public:
  /// From a script's arguments (type, colour or theme name, line width).
  explicit OS_UIPen(const NbCore::Array& arguments);
  /// From a theme text colour number and a line width.
  OS_UIPen(int32_t theme, double lineWidth);
  void resolveTheme() override;
  bool getThemeId(int32_t& out) const override;

protected:
  ~OS_UIPen() override = default;
};

} // namespace Wendlin
