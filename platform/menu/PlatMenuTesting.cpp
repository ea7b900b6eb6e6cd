//===- platform/menu/PlatMenuTesting.cpp - Test seams ---------------------===//
//
// The menu choices the tests make and the colour probe that draws a menu
// as it would open: compiled into the test-only library
// platform_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/menu/PlatMenuTesting.h"

#include <QImage>
#include <QMenu>

namespace plat {

bool MenuShowsColourForTesting(MenuRef menu, uint32_t rgb) {
  if (menu == nullptr || !HaveWidgets())
    return false;
  QMenu probe;
  MenuFill(&probe, menu);
  probe.resize(probe.sizeHint());
  QImage image(probe.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  probe.render(&image);
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((row[x] & 0xFFFFFFu) == rgb)
        return true;
  }
  return false;
}

void ChooseInNextMenuForTesting(MenuItemIndex item) { gChooseNext = item; }

} // namespace plat
