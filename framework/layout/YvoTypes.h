//===- framework/layout/YvoTypes.h - Values of the layout language --------===//
#ifndef FRAMEWORK_LAYOUT_YVOTYPES_H
#define FRAMEWORK_LAYOUT_YVOTYPES_H

#include <cstdint>

namespace Tarvo {

/// The layout language's undefined value, also the "not set" value of
/// layout metrics.
inline constexpr int32_t kUndefinedLong = INT32_MIN;

namespace Yvo {
/// What a property's value is: none, an integer (1 or 2) or a text.
enum DataType : int32_t { kNoValue = 0, kInteger = 1, kInteger2 = 2, kString = 3 };
} // namespace Yvo

} // namespace Tarvo

#endif
