//===- formats/handlers/threed/server/MeshImport.h - Reading a model ------===//
//
// The render server's import: a model file's meshes (assimp), triangulated
// and placed in one space, as the triangles the drawing takes, each in its
// material's diffuse colour (a light grey for a near-black or missing one).
// Faces whose corners name vertices the mesh does not have are left out. A
// PLY whose header never ends, and a model with a face of no corner, are
// not read: the importer would read on for ever, or stop the process.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_THREED_SERVER_MESHIMPORT_H
#define FORMATS_HANDLERS_THREED_SERVER_MESHIMPORT_H

#include <cstddef>
#include <string>

#include "MeshRaster.h"

namespace Ostrevan {

/// Reads the model file at path into mesh; false when it cannot be read or
/// holds no triangle.
bool ImportFile(const std::string& path, Mesh& mesh);

/// The same for a model held in memory; hint is its extension ("obj").
bool ImportMemory(const void* data, size_t size, const char* hint, Mesh& mesh);

} // namespace Ostrevan

#endif
