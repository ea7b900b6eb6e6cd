// ThreeDRoadTests.cpp - 3D models in the browser's grid, drawn by the
// render server beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

// The render server's backdrop behind a drawn model.
constexpr Rgb kBackdrop{0x38, 0x38, 0x38};

// A cube of six quads in a red material (OBJ with its MTL).
void MakeRedCube(const std::string& folder) {
  std::ofstream(folder + "/cube.mtl") << "newmtl red\nKd 1 0 0\n";
  std::ofstream(folder + "/cube.obj") << "mtllib cube.mtl\nusemtl red\n"
                                         "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                                         "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                                         "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";
}

// A tetrahedron in ASCII STL (no colour: the server's light grey).
void MakeTetrahedron(const std::string& path) {
  std::ofstream stl(path);
  stl << "solid part\n";
  const float corner[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  for (const auto& f : faces) {
    stl << " facet normal 0 0 0\n  outer loop\n";
    for (int k : f) stl << "   vertex " << corner[k][0] << " " << corner[k][1] << " " << corner[k][2] << "\n";
    stl << "  endloop\n endfacet\n";
  }
  stl << "endsolid part\n";
}

// A KMZ as Earth-browsing programs write it: a zip archive of a KML
// placemark and, below models/, a red COLLADA cube the placemark links to.
// The archive stores its members uncompressed.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void MakeRedCubeKmz(const std::string& path) {
  std::string dae =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
      "<asset><unit name=\"meter\" meter=\"1\"/><up_axis>Z_UP</up_axis></asset>\n"
      "<library_effects><effect id=\"red-fx\"><profile_COMMON><technique sid=\"common\"><lambert>"
      "<diffuse><color>1 0 0 1</color></diffuse></lambert></technique></profile_COMMON></effect></library_effects>\n"
      "<library_materials><material id=\"red\"><instance_effect url=\"#red-fx\"/></material></library_materials>\n"
      "<library_geometries><geometry id=\"cube\"><mesh>"
      "<source id=\"cube-pos\"><float_array id=\"cube-pos-array\" count=\"24\">"
      "-1 -1 -1 1 -1 -1 1 1 -1 -1 1 -1 -1 -1 1 1 -1 1 1 1 1 -1 1 1</float_array>"
      "<technique_common><accessor source=\"#cube-pos-array\" count=\"8\" stride=\"3\">"
      "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>"
      "</accessor></technique_common></source>"
      "<vertices id=\"cube-verts\"><input semantic=\"POSITION\" source=\"#cube-pos\"/></vertices>"
      "<triangles material=\"mat\" count=\"12\"><input semantic=\"VERTEX\" source=\"#cube-verts\" offset=\"0\"/>"
      "<p>0 1 2 0 2 3 4 7 6 4 6 5 0 4 5 0 5 1 1 5 6 1 6 2 2 6 7 2 7 3 3 7 4 3 4 0</p></triangles>"
      "</mesh></geometry></library_geometries>\n"
      "<library_visual_scenes><visual_scene id=\"scene\"><node id=\"n\"><instance_geometry url=\"#cube\">"
      "<bind_material><technique_common><instance_material symbol=\"mat\" target=\"#red\"/></technique_common>"
      "</bind_material></instance_geometry></node></visual_scene></library_visual_scenes>\n"
      "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
  const std::string kml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
      "<Placemark><name>Cube</name><Model><Link><href>models/cube.dae</href></Link></Model></Placemark></kml>\n";
  const std::vector<std::pair<std::string, std::string>> members{{"doc.kml", kml}, {"models/cube.dae", dae}};
  std::string zip, directory;
  auto le = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
  };
  for (const auto& [name, data] : members) {
    const uint32_t offset = uint32_t(zip.size()), crc = Crc32(data), size = uint32_t(data.size());
    le(zip, 0x04034b50, 4), le(zip, 10, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0x21, 2);
    le(zip, crc, 4), le(zip, size, 4), le(zip, size, 4), le(zip, uint32_t(name.size()), 2), le(zip, 0, 2);
    zip += name + data;
    le(directory, 0x02014b50, 4), le(directory, 20, 2), le(directory, 10, 2), le(directory, 0, 2);
    le(directory, 0, 2), le(directory, 0, 2), le(directory, 0x21, 2), le(directory, crc, 4);
    le(directory, size, 4), le(directory, size, 4), le(directory, uint32_t(name.size()), 2);
    le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 2), le(directory, 0, 4);
    le(directory, offset, 4);
    directory += name;
  }
  const uint32_t at = uint32_t(zip.size());
  zip += directory;
  le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, uint32_t(members.size()), 2);
  le(zip, uint32_t(members.size()), 2), le(zip, uint32_t(directory.size()), 4), le(zip, at, 4), le(zip, 0, 2);
  std::ofstream(path, std::ios::binary) << zip;
}

// The drawn pictures: areas of the server's backdrop (runs of columns that
// hold it, apart from the pane's grey between cells), and inside them
// pixels of the model's colour (red: red well above green and blue; grey:
// light and even), far more than any file-type icon holds.
struct Drawn {
  Rect red, grey;
};

Drawn DrawnModels(const Image& shot) {
  auto backdrop = [&](int x, int y) {
    const Rgb c = shot.At(x, y);
    return std::abs(c.r - kBackdrop.r) <= 3 && std::abs(c.g - kBackdrop.g) <= 3 && std::abs(c.b - kBackdrop.b) <= 3;
  };
  Drawn d;
  int x = 0;
  while (x < shot.Width()) {
    auto column = [&](int at, int& top, int& bottom) {
      int n = 0;
      for (int y = 0; y < shot.Height(); ++y)
        if (backdrop(at, y)) ++n, top = std::min(top, y), bottom = std::max(bottom, y);
      return n >= 12;
    };
    int top = shot.Height(), bottom = -1;
    if (!column(x, top, bottom)) {
      ++x;
      continue;
    }
    const int left = x;
    while (x < shot.Width() && column(x, top, bottom)) ++x;
    const Rect at{left, top, x - left, bottom - top + 1};
    if (at.width < 24) continue;
    int red = 0, grey = 0;
    const Image area = shot.Crop(at);
    for (int y = 0; y < area.Height(); ++y)
      for (int i = 0; i < area.Width(); ++i) {
        const Rgb c = area.At(i, y);
        if (c.r > 80 && c.g < 20 && c.b < 20) ++red;
        if (c.r > 90 && std::abs(c.r - c.g) < 6 && std::abs(c.g - c.b) < 6) ++grey;
      }
    if (red > 300) d.red = at;
    if (grey > 300) d.grey = at;
  }
  return d;
}

class ThreeDRoad : public RoadTest {};

// A folder with an OBJ model and an STL part: each cell shows the model as
// the render server drew it on its backdrop, not the file-type icon.
TEST_F(ThreeDRoad, ObjAndStlModelsShowTheirDrawnThumbnails) {
  const std::string folder = root_ + "/Models";
  fs::create_directories(folder);
  MakeRedCube(folder);
  MakeTetrahedron(folder + "/part.stl");
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder);
  kelvra->Resize(1400, 900);
  Drawn drawn;
  EXPECT_TRUE(WaitUntil(
      [&] {
        drawn = DrawnModels(kelvra->Shot());
        return !drawn.red.Empty() && !drawn.grey.Empty();
      },
      kLongWait))
      << "cube.obj drawn: " << !drawn.red.Empty() << ", part.stl drawn: " << !drawn.grey.Empty();
  Picture("models");
  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  ExpectQuiet(kelvra->Prog(), "kelvra");
}

// A KMZ (a zip archive holding a COLLADA model) shows the model as the
// render server drew it, not the file-type icon.
TEST_F(ThreeDRoad, AKmzShowsItsDrawnModel) {
  const std::string folder = root_ + "/Places";
  fs::create_directories(folder);
  MakeRedCubeKmz(folder + "/house.kmz");
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder);
  kelvra->Resize(1400, 900);
  Drawn drawn;
  EXPECT_TRUE(WaitUntil(
      [&] {
        drawn = DrawnModels(kelvra->Shot());
        return !drawn.red.Empty();
      },
      kLongWait))
      << "house.kmz is not drawn";
  Picture("kmz");
  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  ExpectQuiet(kelvra->Prog(), "kelvra");
}

}  // namespace
