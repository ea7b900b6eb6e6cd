// ThreeDRoadTests.cpp - 3D models in the browser's grid, drawn by the
// render server beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

}  // namespace
