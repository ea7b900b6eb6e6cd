//===- core/metadata/RightsDisplayRules.cpp - Display rules of IPTC, PLUS and rights vocabularies
#include "core/metadata/DisplayRules.h"

namespace KelvraCore {
namespace display {

void AddRightsRules(RuleTables&) {}

} // namespace display
} // namespace KelvraCore
