//===- framework/tests/DesktopPortTests.cpp - Desktop and wrapper ports ----===//
#include "framework/tests/WindowTestSupport.h"

#include "framework/windows/CDesktopPort.h"
#include "platform/win/PlatWinTesting.h"

namespace Tarvo {
namespace {

using testing::Monitor;
using testing::WindowTest;

// The port has one coordinate system for all monitors, starting at 0, 0 in the top left corner of
// the rectangle around them. The global origin is the link between the two systems, and it is
// negative here because the second monitor lies left of and above the main one.
TEST_F(WindowTest, TheDesktopPortSpansSideBySideMonitors) {
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{
      Monitor(0, 0, 1024, 768, 22, true, 0), Monitor(-1280, -100, 0, 924, -100, false, 1)});
  CDesktopPort port;
  CRectL bounds;
  port.GetPortBounds(bounds);
  // The monitors reach from -1280 to 1024 across and from -100 to 924 down, which makes 2304 by
  // 1024.
  EXPECT_EQ(bounds, CRectL(0, 0, 2304, 1024));
  EXPECT_EQ(port.GetGlobalOrigin(), CPointL(-1280, -100));
  // Global (0, 0), the main monitor's corner, is port point (1280, 100).
  CRectL global = CRectL(1280, 100, 1281, 101);
  // The origin is added: 1280 - 1280 = 0 and 100 - 100 = 0.
  port.PortToGlobal(global);
  EXPECT_EQ(global, CRectL(0, 0, 1, 1));
  // The part below the right monitor is no desktop.
  EXPECT_TRUE(port.VisibleRegion().Contains(CPointL(0, 0)));
  // This is global (720, 800), below the main monitor's bottom edge at 768 and inside the port's
  // bounds all the same.
  EXPECT_FALSE(port.VisibleRegion().Contains(CPointL(2000, 900)));

  // Drawing crosses the screens; the origin moves the drawing bounds.
  port.FillRect(CRectL(1270, 100, 1290, 110), CBrush(CColor(0x0000FF)));
  // The monitors meet at port x = 1280, so this pixel and the next lie on different screens.
  EXPECT_EQ(plat::GetPixelColor(port.GetOSPort(), 1275, 105), 0x0000FFu);
  EXPECT_EQ(plat::GetPixelColor(port.GetOSPort(), 1285, 105), 0x0000FFu);
  port.SetOrigin(CPointL(10, 20));
  CRectL draw;
  port.GetDrawBounds(draw);
  // Only the corner moves; the size stays 2304 by 1024.
  EXPECT_EQ(draw, CRectL(10, 20, 2314, 1044));
}

TEST(WrapperPort, DrawsIntoAForeignPortAndLeavesItAlone) {
  std::vector<uint8_t> pixels(20 * 10 * 4, 0xFF);
  plat::CGrafPtr foreign = plat::CreateNewPort();
  // The rectangle is given as top, left, bottom, right, so it is 20 wide and 10 high, with its
  // corner at (5, 5). The port draws straight into the vector, which must live as long as the port
  // does.
  plat::SetPortPixels(foreign, pixels.data(), 20 * 4, 32, plat::Rect{5, 5, 15, 25});
  plat::GDHandle before = plat::GetGDevice();
  {
    CWrapperPort port(foreign, nullptr);
    CRectL r;
    port.GetPortBounds(r);
    // Port bounds start at 0, while the draw bounds below keep the foreign port's own corner.
    EXPECT_EQ(r, CRectL(0, 0, 20, 10));
    port.GetDrawBounds(r);
    EXPECT_EQ(r, CRectL(5, 5, 25, 15));
    // Without a device there is nothing to switch to: both calls leave the current device as it
    // was.
    EXPECT_EQ(port.PrepareDevice(), nullptr);
    EXPECT_EQ(plat::GetGDevice(), before);
    port.RestoreDevice(nullptr);
    EXPECT_EQ(plat::GetGDevice(), before);
    port.FillRect(CRectL(6, 6, 8, 8), CBrush(CColor(0xFF0000)));
  }
  // The foreign port outlives its wrapper and still draws.
  EXPECT_EQ(plat::GetPixelColor(foreign, 7, 7), 0xFF0000u);
  CWrapperPort again(foreign, nullptr);
  again.FillRect(CRectL(10, 10, 11, 11), CBrush(CColor(0x00FF00)));
  EXPECT_EQ(plat::GetPixelColor(foreign, 10, 10), 0x00FF00u);

  // With a device the bracket switches to it and back.
  plat::GDHandle device = plat::NewGDevice(2, 32);
  {
    CWrapperPort withDevice(foreign, device);
    EXPECT_EQ(withDevice.GetOSDevice(), device);
    plat::SetGDevice(nullptr);
    plat::GDHandle token = plat::NewGDevice(2, 32);
    // A device other than the wrapper's is made current, so that the switch and the way back can
    // both be seen.
    plat::SetGDevice(token);
    {
      CDeviceBracket bracket(withDevice);
      EXPECT_EQ(plat::GetGDevice(), device);
    }
    EXPECT_EQ(plat::GetGDevice(), token);
    // The token is still the current device and must be replaced before it is disposed of.
    plat::SetGDevice(before);
    plat::DisposeGDevice(token);
  }
  plat::DisposeGDevice(device);
  plat::DisposePort(foreign);
}

} // namespace
} // namespace Tarvo
