// FetchoraEngineEntry.cpp - makes the download engine's module the program's built-in module.
//
// Compiled into the program itself (not the engine library), so the
// registrations run before main whenever the engine is linked: the module,
// the background pool that the shell's controller starts with the background
// flag, the image front end that the grid asks for pictures, and the movie
// player that plays a grid cell's video.
#include "fetchora/engine/CFetchoraMgr.h"
#include "fetchora/engine/PtGridVideoLink.h"
#include "fetchora/engine/thumbnailcache/PtImageGridLink.h"
#include "fetchora/engine/thumbnailcache/PtThumbnailCacheLink.h"
#include "fetchora/shell/CFetchoraMgr.h"
#include "fetchora/shell/PtBackgroundLink.h"

namespace {
const bool gRegistered = (PtSetModuleMainEntry(&FetchoraEngineModuleMain),
                          PtBackgroundLink::installPool(&PtThumbnailCacheLink::startPool, &PtThumbnailCacheLink::stopPool),
                          PtInstallImageFrontEndInGrid(true), PtInstallPlayerInGrid(true), true);
}
