//===- wendlin/player/VimblePlayerWidgetTesting.h - Stand-in entry points -===//
//
// How tests lend the player of wendlin/player/VimblePlayerWidget.h entry
// points of their own. Only the tests include it, besides the file that
// implements it.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PLAYER_VIMBLEPLAYERWIDGETTESTING_H
#define WENDLIN_PLAYER_VIMBLEPLAYERWIDGETTESTING_H

#include "wendlin/player/VimblePlayerWidget.h"

namespace Wendlin {

/// The eight entry points the player calls instead of the host's; null:
/// the host's (the platform Wendlin object's copy).
void SetPlayerEntryPointsForTesting(const void* const* table);

/// What the setters above change, which the implementation reads.
extern const void* const* gTestPlayerEntryPoints;

} // namespace Wendlin

#endif
