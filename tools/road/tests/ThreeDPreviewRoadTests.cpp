// ThreeDPreviewRoadTests.cpp - a selected 3D model in the Preview panel,
// drawn by the render server beside the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;

namespace {

// The render server's backdrop behind a drawn model.
constexpr Rgb kBackdrop{0x38, 0x38, 0x38};

// How much of AREA is the server's backdrop and how much the red model.
struct Drawn {
  int backdrop = 0, red = 0;
  bool Model(int least) const { return backdrop >= least && red >= least; }
};

Drawn Count(const Image& area) {
  Drawn d;
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x) {
      const Rgb c = area.At(x, y);
      if (std::abs(c.r - kBackdrop.r) <= 3 && std::abs(c.g - kBackdrop.g) <= 3 && std::abs(c.b - kBackdrop.b) <= 3)
        ++d.backdrop;
      if (c.r > 80 && c.g < 20 && c.b < 20) ++d.red;
    }
  return d;
}

class ThreeDPreviewRoad : public RoadTest {
protected:
  void TearDown() override {
    if (HasFailure()) Picture("before-quitting");
    RoadTest::TearDown();
  }
};

// A red cube selected in the grid: the Preview panel at the right shows it
// as the render server drew it, on its backdrop, where it stayed black.
TEST_F(ThreeDPreviewRoad, SelectedObjModelShowsDrawnInThePreviewPanel) {
  const std::string folder = root_ + "/Models";
  fs::create_directories(folder);
  std::ofstream(folder + "/cube.mtl") << "newmtl red\nKd 1 0 0\n";
  std::ofstream(folder + "/cube.obj") << "mtllib cube.mtl\nusemtl red\n"
                                         "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                                         "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                                         "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";
  SkipFirstStartQuestion(*home_);
  auto kelvra = StartKelvra(folder);
  kelvra->Resize(1400, 900);
  const Rect b = kelvra->Browser().frame;
  const Rect grid{0, 0, b.width * 3 / 4, b.height};
  const Rect panel{b.width * 3 / 4, 0, b.width / 4, b.height};
  // The cube's red in the grid, inside its cell's backdrop.
  Rect cube;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const Image shot = kelvra->Shot().Crop(grid);
        cube = SolidBox(shot, Rgb{0xA8, 0, 0}, 0x54);
        return cube.width >= 16 && cube.height >= 16 &&
               Count(shot.Crop({cube.x - 8, cube.y - 8, cube.width + 16, cube.height + 16})).Model(100);
      },
      kLongWait))
      << "cube.obj has no drawn thumbnail in the grid";
  kelvra->Settle();
  EXPECT_FALSE(Count(kelvra->Shot().Crop(panel)).Model(300)) << "the panel shows the model before it is selected";
  const Rect at = kelvra->Browser().frame;
  desk_->Click(at.x + cube.x + cube.width / 2, at.y + cube.y + cube.height / 2);
  Drawn shown;
  EXPECT_TRUE(WaitUntil(
      [&] {
        shown = Count(kelvra->Shot().Crop(panel));
        return shown.Model(1000);
      },
      kLongWait))
      << "the Preview panel shows " << shown.backdrop << " backdrop and " << shown.red << " red pixels";
  Picture("preview");
  const Ending end = kelvra->Quit();
  EXPECT_TRUE(end.Clean()) << end.Describe();
  ExpectQuiet(kelvra->Prog(), "kelvra");
}

}  // namespace
