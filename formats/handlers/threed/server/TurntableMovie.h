//===- formats/handlers/threed/server/TurntableMovie.h - A model turning ---===//
//
// The render server's movie of a mesh: frames pictures, each turned by
// degrees more than the one before about the model's vertical axis,
// played at rate frames a second, written as a QuickTime movie (MPEG-4
// video) that the program's movie player plays.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_THREED_SERVER_TURNTABLEMOVIE_H
#define FORMATS_HANDLERS_THREED_SERVER_TURNTABLEMOVIE_H

#include <string>

#include "MeshRaster.h"

namespace Ostrevan {

/// Writes the movie of width x height (made even) to path, which shows
/// only the whole movie: it is written beside it and renamed over it.
/// False when frames or rate is not 1 to 3600 or the movie cannot be
/// written whole; path then stays as it was.
bool WriteTurntableMovie(const Mesh& mesh, int width, int height, int frames, int rate, float degrees,
                         const std::string& path);

} // namespace Ostrevan

#endif
