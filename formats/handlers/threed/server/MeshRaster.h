//===- formats/handlers/threed/server/MeshRaster.h - Drawing a mesh -------===//
//
// The render server's drawing: a triangle mesh seen from a fixed angle
// above and to the side, fitted to a square picture with a small margin,
// drawn with a depth buffer and flat shading under one light from the
// viewer's upper left, at twice the size and then averaged down.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_THREED_SERVER_MESHRASTER_H
#define FORMATS_HANDLERS_THREED_SERVER_MESHRASTER_H

#include <cstdint>
#include <string>
#include <vector>

namespace Ostrevan {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Triangle {
  Vec3 corner[3];
  Vec3 colour{0.8f, 0.8f, 0.8f}; ///< diffuse colour, 0 to 1
};

using Mesh = std::vector<Triangle>;

/// RGB samples, rows top first, width * 3 bytes each.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

/// The colour around the model.
constexpr uint8_t kBackground[3] = {0x38, 0x38, 0x38};

/// Draws the mesh into a width x height picture (each 1 to 4096), turned
/// by turn degrees more about its vertical axis.
Picture Draw(const Mesh& mesh, int width, int height, float turn = 0);

/// Writes a binary PPM; false when the file cannot be written whole.
bool WritePPM(const Picture& picture, const std::string& path);

} // namespace Ostrevan

#endif
