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
//
// The allocations, frees and copies that uninstrumented libraries make
// through the sanitizer's interceptors are not taken as accesses: their
// synchronisation is invisible to it. Qt's painter, for one, hands spans
// of a large fill to its thread pool, whose queue lock is a futex of its
// own, so each task Qt allocates on the painting thread and frees on a pool
// thread looked like a race. The locks such libraries take are still seen,
// and every access of the project's own code still counts.
//
// A request larger than the sanitizer's allocator serves fails as the C
// library's does, with no block, so that the tests of that failure run.
extern "C" const char* __tsan_default_options() {
  return "suppressions=" KELVRA_TSAN_SUPPRESSIONS " ignore_noninstrumented_modules=1"
         " allocator_may_return_null=1";
}
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
