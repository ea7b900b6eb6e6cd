//===- tools/grid-demo.cpp - A window-sized grid of thumbnails, scrolled ----===//
//
// Opens a 1200 x 800 document window filled by one scroll pane of cells
// (default 5,000), each a 160 x 120 pixmap with a name, scrolls it by the
// given number of 40-pixel steps through the main loop (default 200), and
// runs the loop for the given number of seconds (default 4), so that
// tools/grid-shot.sh can take a picture. It prints how many sampled pixels
// of the window's backing image (what the screen shows) match the port.
//
//   grid-demo [SECONDS [STEPS [CELLS]]]
//
//===----------------------------------------------------------------------===//
#include <cstdio>
#include <cstdlib>

#include "framework/runtime/CProcess.h"
#include "framework/windows/CDocumentWindow.h"
#include "platform/loop/PlatLoop.h"
#include "platform/port/PlatPort.h"
#include "platform/win/PlatWin.h"
#include "tools/GridDemoPane.h"

using namespace Tarvo;

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 200;
  const int cells = argc > 3 ? std::atoi(argv[3]) : 5000;
  plat::InitEventLoop(argc, argv, true);
  CProcess process;
  process.InstallEventHooks();

  CDocumentWindow window(nullptr, CFlags<unsigned long>(kWin_CanClose | kWin_CanTarget),
                         CWindowState(kWinState_Normal, CRectL(40, 40, 1240, 840)), CObjID());
  window.BuildWindow();
  window.SetTitle(CString("Grid"));
  auto* scroller =
      new CScroller(window, CRectL(0, 0, 1200, 800), kView_NoOptions, kBind_Sizeable, CObjID(1),
                    CRectL(), kScroller_YBar, kFrameEmpty, kScrollbarStyle_Kelvra);
  auto* pane = new griddemo::GridDemoPane(*scroller, scroller->Interior(0), cells, CObjID(2));
  window.Open();
  window.Move(CPointL(40, 40));
  plat::RunCurrentEventLoop(0.2);

  for (int i = 0; i < steps; ++i) {
    pane->ScrollTo(pane->GetScrollPosition() + CPointL(0, 40), true, false);
    plat::RunCurrentEventLoop(0.002);
  }

  // The screen against the port, on a lattice over the pane.
  int same = 0, sampled = 0;
  const CRectL view = pane->EnclosureView();
  for (int32_t y = view.top + 5; y < view.bottom; y += 37)
    for (int32_t x = view.left + 5; x < view.right; x += 41) {
      ++sampled;
      const uint32_t shown = plat::GetWindowBackingPixel(window.GetOSWindow(), x, y) & 0xFFFFFFu;
      same += shown == plat::GetPixelColor(window.GetOSPort(), static_cast<int16_t>(x),
                                           static_cast<int16_t>(y));
    }
  std::printf("grid-demo: after %d steps of 40 px, %d of %d sampled pixels on screen match the "
              "port\n",
              steps, same, sampled);
  std::fflush(stdout);

  plat::RunCurrentEventLoop(seconds);
  window.Hide();
  return 0;
}
