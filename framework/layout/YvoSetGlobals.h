//===- framework/layout/YvoSetGlobals.h - Named constants of layouts ------===//
//
// The named constants a layout description may write instead of numbers
// (view options, binding, window kinds and features, frame styles, fonts,
// control kinds and options, positions ...), defined as integer variables
// of a build's global scope before the description is read. The flag sets
// are defined as unsigned values, the kinds as signed ones; several names
// share a value (kWin_CanMaximize and kWin_CanZoom are both 32), no name is
// defined twice. Builders add their own constants afterwards through their
// SetGlobals.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_YVOSETGLOBALS_H
#define FRAMEWORK_LAYOUT_YVOSETGLOBALS_H

namespace Tarvo {

class CExpressView;

/// How many constants YvoSetGlobals defines.
inline constexpr int kYvoGlobalCount = 311;

/// Defines the constants in the view's global scope; nothing happens
/// outside a build.
void YvoSetGlobals(CExpressView& view);

} // namespace Tarvo

#endif
