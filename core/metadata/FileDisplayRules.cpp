//===- core/metadata/FileDisplayRules.cpp - Display rules of file, node and raw-setting values
#include "core/metadata/DisplayRules.h"

namespace KelvraCore {
namespace display {

void AddFileRules(RuleTables&) {}

} // namespace display
} // namespace KelvraCore
