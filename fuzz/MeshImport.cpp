// Fuzz target: arbitrary bytes as a model file through the 3D render
// server's import (the parse it does in its child), in-process on a memory
// buffer. The first byte picks the extension the importer is told; the
// rest is the file.
#include <cstddef>
#include <cstdint>

#include "formats/handlers/threed/server/MeshImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  static const char* const kHints[] = {"obj", "kmz", "dae", "3ds", "u3d", "stl", "ply", "gltf", "glb"};
  Ostrevan::Mesh mesh;
  Ostrevan::ImportMemory(data + 1, size - 1, kHints[data[0] % 9], mesh);
  return 0;
}
