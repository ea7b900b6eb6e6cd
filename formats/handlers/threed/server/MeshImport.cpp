//===- formats/handlers/threed/server/MeshImport.cpp - Reading a model ----===//
#include "MeshImport.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace Ostrevan {

namespace {

constexpr unsigned kSteps = aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_SortByPType;

/// The bytes read ahead of a file to find the end of a PLY header.
constexpr size_t kHeaderBytes = size_t(1) << 20;

/// False for a PLY (named so, or its first bytes "ply" in any case, as
/// the importer takes either) whose header does not end in these bytes
/// with a line of the word end_header alone: the importer reads on past
/// the end of such a file for ever.
bool HeaderEnds(std::string_view bytes, std::string_view extension) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  const auto is = [&](std::string_view text, std::string_view word) {
    if (text.size() < word.size())
      return false;
    for (size_t i = 0; i < word.size(); ++i)
      if (lower(text[i]) != word[i])
        return false;
    return true;
  };
  if (!is(bytes, "ply") && !(extension.size() == 3 && is(extension, "ply")))
    return true;
  constexpr std::string_view kEnd = "end_header";
  for (size_t at = bytes.find(kEnd); at != std::string_view::npos; at = bytes.find(kEnd, at + 1)) {
    const bool lineStart = at > 0 && (bytes[at - 1] == '\n' || bytes[at - 1] == '\r');
    size_t after = at + kEnd.size();
    while (after < bytes.size() && (bytes[after] == ' ' || bytes[after] == '\t'))
      ++after;
    if (lineStart && after < bytes.size() && (bytes[after] == '\n' || bytes[after] == '\r'))
      return true;
  }
  return false;
}

/// The read scene triangulated and placed in one space, or null for a
/// scene with a face of no corner (a damaged PLY's): the triangulation
/// stops the process on one.
const aiScene* Finish(Assimp::Importer& importer, const aiScene* scene) {
  if (!scene)
    return nullptr;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* part = scene->mMeshes[m];
    if (!part || (part->mNumFaces > 0 && !part->mFaces))
      return nullptr;
    for (unsigned f = 0; f < part->mNumFaces; ++f)
      if (part->mFaces[f].mNumIndices == 0)
        return nullptr;
  }
  return importer.ApplyPostProcessing(kSteps);
}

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
  std::ifstream file(path, std::ios::binary);
  std::vector<char> head(kHeaderBytes);
  file.read(head.data(), std::streamsize(head.size()));
  const size_t dot = path.rfind('.');
  const std::string_view extension =
      dot == std::string::npos || path.find('/', dot) != std::string::npos ? std::string_view()
                                                                            : std::string_view(path).substr(dot + 1);
  if (!HeaderEnds(std::string_view(head.data(), size_t(file.gcount())), extension))
    return false;
  Assimp::Importer importer;
  return FromScene(Finish(importer, importer.ReadFile(path, 0)), mesh);
}

bool ImportMemory(const void* data, size_t size, const char* hint, Mesh& mesh) {
  if (!HeaderEnds(std::string_view(static_cast<const char*>(data), size), hint ? hint : ""))
    return false;
  Assimp::Importer importer;
  return FromScene(Finish(importer, importer.ReadFileFromMemory(data, size, 0, hint)), mesh);
}

} // namespace Ostrevan
