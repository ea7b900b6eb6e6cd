//===- core/fs/tests/HiddenFileListTests.cpp -------------------===//
//
// A folder listing on a worker thread may still ask for a folder's hidden
// names while the process leaves by exit and its static objects end.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/HiddenFileList.h"

namespace KelvraCore {
namespace {

// Run by exit after the objects that the hidden-file lists made since. The
// blocks of the size of the empty list's are taken and marked first: should
// the list have been freed, its memory is among them and shows the marks.
void AskForAFolderWithoutAList() {
  constexpr std::size_t kBlock = sizeof(HiddenNames) + 2 * sizeof(void*);
  std::vector<void*> taken;
  for (int i = 0; i < 256; ++i) {
    taken.push_back(std::malloc(kBlock));
    std::memset(taken.back(), 0xA5, kBlock);
  }
  bool empty;
  {
    auto names = GetHiddenNames("/no/such/folder");
    empty = names && names->empty();
  }
  for (void* block : taken)
    std::free(block);
  if (!empty)
    std::_Exit(3);
}

TEST(HiddenFileList, AFolderWithoutAListHidesNothingStillWhileTheProcessExits) {
  // A child process of its own, started afresh: the lists have made none
  // of their objects in it before the handler is registered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(&AskForAFolderWithoutAList);
        EXPECT_TRUE(GetHiddenNames("/no/such/folder")->empty());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace KelvraCore
