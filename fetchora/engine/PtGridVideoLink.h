// PtGridVideoLink.h - hands the engine's movie player to the thumbnail grid, so a video cell plays.
//
// The grid lies below the engine and knows its player only through its own
// small interface (fetchora/widgets/PtVideoUtils.h). The link makes
// each player the grid asks for from the engine's player (PtQuickTime) and
// shows the player's frames in a frameless picture laid over the video
// rectangle, which the grid gives in its window's coordinates.
#ifndef FETCHORA_ENGINE_PTGRIDVIDEOLINK_H
#define FETCHORA_ENGINE_PTGRIDVIDEOLINK_H

// Installs the engine's player as the grid's (on), or takes it away.
// Called before main by the program, and by tests.
void PtInstallPlayerInGrid(bool on);

#endif
