//===- wendlin/player/VimblePlayerWidgetTesting.cpp - Test seams ----------===//
//
// The player entry points the tests set: compiled into the test-only
// library wendlin_player_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "wendlin/player/VimblePlayerWidgetTesting.h"

namespace Wendlin {

void SetPlayerEntryPointsForTesting(const void* const* table) { gTestPlayerEntryPoints = table; }

} // namespace Wendlin
