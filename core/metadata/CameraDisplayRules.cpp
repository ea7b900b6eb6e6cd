//===- core/metadata/CameraDisplayRules.cpp - Display rules of camera data: EXIF codes, rationals, exposure
#include "core/metadata/DisplayRules.h"

namespace KelvraCore {
namespace display {

void AddCameraRules(RuleTables&) {}

} // namespace display
} // namespace KelvraCore
