//===- formats/handlers/threed/server/MeshImport.cpp - Reading a model ----===//
#include "MeshImport.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

namespace Ostrevan {

namespace {

constexpr unsigned kSteps = aiProcess_Triangulate | aiProcess_PreTransformVertices | aiProcess_SortByPType;

bool IsWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size())
    return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
    if (c != word[i])
      return false;
  }
  return true;
}

/// Whether the importer reads the bytes (or the file of that extension) as
/// a PLY: named so, or its first bytes "ply" in any case.
bool IsPly(std::string_view bytes, std::string_view extension) {
  return IsWord(bytes, "ply") || (extension.size() == 3 && IsWord(extension, "ply"));
}

/// The bytes of a binary PLY value of the named type; 0 for none.
size_t PlyTypeBytes(const std::string& type) {
  if (type == "char" || type == "uchar" || type == "int8" || type == "uint8")
    return 1;
  if (type == "short" || type == "ushort" || type == "int16" || type == "uint16")
    return 2;
  if (type == "int" || type == "uint" || type == "int32" || type == "uint32" || type == "float" ||
      type == "float32")
    return 4;
  if (type == "double" || type == "float64")
    return 8;
  return 0;
}

struct PlyProperty {
  size_t bytes = 0;      // of a value, or of a list's items
  size_t countBytes = 0; // of a list's count; 0 for a value
};

struct PlyElement {
  uint64_t count = 0;
  std::vector<PlyProperty> properties;
};

/// A binary value as an unsigned count (a negative one is a huge count).
uint64_t BinaryCount(const unsigned char* at, size_t bytes, bool bigEndian) {
  uint64_t value = 0;
  for (size_t i = 0; i < bytes; ++i)
    value |= uint64_t(at[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
  return value;
}

/// False for a PLY the importer cannot be given: one whose header does not
/// end (with a line of the word end_header alone), on which the importer
/// reads on past the end for ever, and one that states more elements or
/// list items than its bytes can hold, for which it would make room before
/// it reads them.
bool PlyFits(std::string_view bytes) {
  size_t end = std::string_view::npos;
  constexpr std::string_view kEnd = "end_header";
  for (size_t at = bytes.find(kEnd); at != std::string_view::npos; at = bytes.find(kEnd, at + 1)) {
    const bool lineStart = at > 0 && (bytes[at - 1] == '\n' || bytes[at - 1] == '\r');
    size_t after = at + kEnd.size();
    while (after < bytes.size() && (bytes[after] == ' ' || bytes[after] == '\t'))
      ++after;
    if (lineStart && after < bytes.size() && (bytes[after] == '\n' || bytes[after] == '\r')) {
      if (bytes[after] == '\r' && after + 1 < bytes.size() && bytes[after + 1] == '\n')
        ++after;
      end = after + 1;
      break;
    }
  }
  if (end == std::string_view::npos)
    return false;

  // The header: its format, elements and their properties.
  std::istringstream header{std::string(bytes.substr(0, end))};
  std::string line;
  bool ascii = true, bigEndian = false;
  std::vector<PlyElement> elements;
  while (std::getline(header, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "format") {
      words >> word;
      ascii = word != "binary_little_endian" && word != "binary_big_endian";
      bigEndian = word == "binary_big_endian";
    } else if (word == "element") {
      PlyElement element;
      if (!(words >> word >> element.count))
        return false; // no count, or one past any file
      elements.push_back(element);
    } else if (word == "property" && !elements.empty()) {
      PlyProperty property;
      words >> word;
      if (word == "list") {
        std::string countType, itemType;
        words >> countType >> itemType;
        property.countBytes = std::max<size_t>(PlyTypeBytes(countType), 1);
        property.bytes = std::max<size_t>(PlyTypeBytes(itemType), 1);
      } else {
        property.bytes = std::max<size_t>(PlyTypeBytes(word), 1);
      }
      elements.back().properties.push_back(property);
    }
  }

  // The body: each element's items, each list's stated length against
  // what is left. An ASCII value takes two bytes at least (a digit and a
  // space), a binary one its type's.
  const unsigned char* at = reinterpret_cast<const unsigned char*>(bytes.data()) + end;
  const unsigned char* const last = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size();
  const auto left = [&] { return uint64_t(last - at); };
  const unsigned char* lineEnd = last;
  const auto nextToken = [&](uint64_t& value) {
    while (at < lineEnd && std::isspace(*at))
      ++at;
    const unsigned char* start = at;
    while (at < lineEnd && !std::isspace(*at))
      ++at;
    const std::string token(start, at);
    const double number = std::strtod(token.c_str(), nullptr);
    // A negative count is a huge one to the importer.
    value = number >= 0 && number < 1e18 ? uint64_t(number) : number == number ? UINT64_MAX : 0;
    return start != at;
  };
  for (const PlyElement& element : elements) {
    // An item takes a byte at least, also one of no property (which
    // the importer still counts through).
    uint64_t least = 0;
    for (const PlyProperty& property : element.properties)
      least += ascii ? 2 : property.countBytes ? property.countBytes : property.bytes;
    if (element.count > (left() + 1) / std::max<uint64_t>(least, 1))
      return false;
    for (uint64_t item = 0; item < element.count && at < last; ++item) {
      for (const PlyProperty& property : element.properties) {
        uint64_t value = 0;
        if (ascii) {
          // An item is a line (blank lines skipped), its values words.
          if (&property == &element.properties.front()) {
            while (at < last && std::isspace(*at))
              ++at;
            lineEnd = at;
            while (lineEnd < last && *lineEnd != '\n' && *lineEnd != '\r')
              ++lineEnd;
          }
          if (!nextToken(value))
            break;
          if (property.countBytes == 0)
            continue;
          if (value > (left() + 1) / 2)
            return false;
          uint64_t ignored = 0;
          for (uint64_t i = 0; i < value && nextToken(ignored); ++i) {
          }
        } else {
          const size_t size = property.countBytes ? property.countBytes : property.bytes;
          if (left() < size)
            return true;
          if (property.countBytes == 0) {
            at += size;
            continue;
          }
          value = BinaryCount(at, size, bigEndian);
          at += size;
          if (value > left() / property.bytes)
            return false;
          at += value * property.bytes;
        }
      }
      if (ascii && !element.properties.empty())
        at = lineEnd;
    }
  }
  return true;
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
  std::vector<char> head(3);
  file.read(head.data(), std::streamsize(head.size()));
  const size_t dot = path.rfind('.');
  const std::string_view extension =
      dot == std::string::npos || path.find('/', dot) != std::string::npos ? std::string_view()
                                                                            : std::string_view(path).substr(dot + 1);
  if (IsPly(std::string_view(head.data(), size_t(file.gcount())), extension)) {
    // The whole file: the check reads every stated length.
    file.clear();
    file.seekg(0);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!PlyFits(bytes))
      return false;
  }
  Assimp::Importer importer;
  return FromScene(Finish(importer, importer.ReadFile(path, 0)), mesh);
}

bool ImportMemory(const void* data, size_t size, const char* hint, Mesh& mesh) {
  const std::string_view bytes(static_cast<const char*>(data), size);
  if (IsPly(bytes, hint ? hint : "") && !PlyFits(bytes))
    return false;
  Assimp::Importer importer;
  return FromScene(Finish(importer, importer.ReadFileFromMemory(data, size, 0, hint)), mesh);
}

} // namespace Ostrevan
