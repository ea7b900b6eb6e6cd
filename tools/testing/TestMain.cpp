// TestMain.cpp - the main of every component's test program: GoogleTest and
// GoogleMock in a private folder of the process's own (PrivateTestFolder.h).
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PrivateTestFolder.h"

namespace {

// Priority 101 is the first a program may use: the folder is entered before
// the test sources' static initializers, some of which set variables of
// their own (a HOME for the whole program, say) that must stay.
__attribute__((constructor(101))) void EnterFolder() {
  if (kelvra_testing::EnterPrivateTestFolder().empty())
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
