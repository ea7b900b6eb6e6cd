// DoDidirIrazavVideo.cpp - the download dialog starts the movie engine on the GUI thread when the
// worker meets a video.
//
// Kept apart from the grid's headers, which know a movie player class of their own.
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/PtQuickTime.h"

bool DoDidirIrazav::initMovieEngine() {
  return PtQuickTime::isAvailable() && PtQuickTime::Initialize(false);
}
