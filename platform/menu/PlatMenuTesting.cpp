//===- platform/menu/PlatMenuTesting.cpp - Test seams ---------------------===//
//
// The menu choices the tests make: compiled into the test-only library
// platform_testing, never into the programs.
//
//===----------------------------------------------------------------------===//
#include "platform/menu/PlatMenuTesting.h"

namespace plat {

void ChooseInNextMenuForTesting(MenuItemIndex item) { gChooseNext = item; }

} // namespace plat
