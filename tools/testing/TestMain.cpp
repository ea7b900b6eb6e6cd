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

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer builds read the project's suppressions (tools/tsan.supp)
// in every test process, the child processes a test starts included;
// TSAN_OPTIONS in the environment still adds to or overrides this.
extern "C" const char* __tsan_default_options() { return "suppressions=" KELVRA_TSAN_SUPPRESSIONS; }
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
