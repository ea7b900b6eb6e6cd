//===- formats/handlers/threed/server/MeshImport.cpp - Reading a model ----===//
#include "MeshImport.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace Ostrevan {

namespace {

constexpr unsigned kSteps = aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_SortByPType;

bool FromScene(const aiScene* scene, Mesh& mesh) {
  if (!scene)
    return false;
  mesh.clear();
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* part = scene->mMeshes[m];
    Vec3 colour{0.8f, 0.8f, 0.8f};
    if (part->mMaterialIndex < scene->mNumMaterials) {
      aiColor4D diffuse;
      if (aiGetMaterialColor(scene->mMaterials[part->mMaterialIndex], AI_MATKEY_COLOR_DIFFUSE, &diffuse) ==
              AI_SUCCESS &&
          diffuse.r + diffuse.g + diffuse.b > 0.05f)
        colour = {diffuse.r, diffuse.g, diffuse.b};
    }
    for (unsigned f = 0; f < part->mNumFaces; ++f) {
      const aiFace& face = part->mFaces[f];
      if (face.mNumIndices != 3)
        continue;
      Triangle triangle;
      triangle.colour = colour;
      bool inside = true;
      for (int k = 0; k < 3; ++k) {
        const unsigned index = face.mIndices[k];
        inside = inside && index < part->mNumVertices;
        if (inside)
          triangle.corner[k] = {part->mVertices[index].x, part->mVertices[index].y, part->mVertices[index].z};
      }
      if (inside)
        mesh.push_back(triangle);
    }
  }
  return !mesh.empty();
}

} // namespace

bool ImportFile(const std::string& path, Mesh& mesh) {
  Assimp::Importer importer;
  return FromScene(importer.ReadFile(path, kSteps), mesh);
}

bool ImportMemory(const void* data, size_t size, const char* hint, Mesh& mesh) {
  Assimp::Importer importer;
  return FromScene(importer.ReadFileFromMemory(data, size, kSteps, hint), mesh);
}

} // namespace Ostrevan
