//===- fuzz/MeshRaster.cpp ------------------------------------------------===//
//
// Feeds any bytes to the render server's drawing as the meshes of a 3D file
// would come to it: corners and diffuse colours are whatever floats the file
// holds (infinities, NaN, huge and tiny values). The first two bytes give
// the picture's size, the next four the turn, then each 48 bytes one
// triangle (nine coordinates, three colour channels). The picture must come
// back the size asked for, background where nothing was drawn.
//
//===----------------------------------------------------------------------===//
#include "formats/handlers/threed/server/MeshRaster.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size > 6 + 48 * 1024)
    return 0;
  const int width = 1 + data[0] % 64, height = 1 + data[1] % 64;
  float turn;
  std::memcpy(&turn, data + 2, sizeof turn);
  Ostrevan::Mesh mesh;
  for (size_t at = 6; at + 48 <= size; at += 48) {
    float v[12];
    std::memcpy(v, data + at, sizeof v);
    Ostrevan::Triangle t;
    for (int k = 0; k < 3; ++k)
      t.corner[k] = {v[k * 3], v[k * 3 + 1], v[k * 3 + 2]};
    t.colour = {v[9], v[10], v[11]};
    mesh.push_back(t);
  }
  const Ostrevan::Picture picture = Ostrevan::Draw(mesh, width, height, turn);
  if (picture.width != width || picture.height != height ||
      picture.rgb.size() != size_t(width) * height * 3)
    std::abort();
  if (mesh.empty())
    for (size_t i = 0; i < picture.rgb.size(); ++i)
      if (picture.rgb[i] != Ostrevan::kBackground[i % 3])
        std::abort();
  return 0;
}
