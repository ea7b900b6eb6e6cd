//===- fetchora/ptplatform/tests/PtExceptionTest.cpp ----------------------===//
//
// Exception chains, system error texts and the posting queue.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "TestUtil.h"
#include "fetchora/ptplatform/public/includes/PtUcs.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Wraps `depth` exceptions, each caused by the one before.
std::unique_ptr<PtException> chain(int depth) {
  static const char* const names[] = {"level0.cpp", "level1", "level2", "level3",
                                      "level4",     "level5", "level6", "level7"};
  std::unique_ptr<PtException> e(new PtExSystem(1, PtExWhere(names[0], 100), nullptr));
  // Each new exception is built from e.get() before reset deletes the old one, so the result is
  // usable only because the constructor takes over what it needs from its cause.
  for (int i = 1; i < depth; ++i)
    e.reset(new PtExSystem(i + 1, PtExWhere(names[i], 100 + i), e.get()));
  return e;
}

} // namespace

TEST(PtException, OwnPlaceWithoutCause) {
  // PT_WHERE must stay on the very next line, as the expected number is counted from here.
  const int line = __LINE__ + 1;
  PtExSystem e(ENOENT, PT_WHERE, nullptr);
  EXPECT_EQ(e.count, 1);
  EXPECT_STREQ(e.descriptors[0].file, __FILE__);
  EXPECT_EQ(e.descriptors[0].line, line);
  EXPECT_TRUE(PtThreadCmp(e.descriptors[0].thread, PtThreadSelf()));
  EXPECT_EQ(e.descriptors[0].text, nullptr);
  EXPECT_EQ(e.descriptors[1].file, nullptr);

  // Copying gives the source a text, and the copy its own.
  PtExSystem copy(e);
  ASSERT_NE(e.descriptors[0].text, nullptr);
  ASSERT_NE(copy.descriptors[0].text, nullptr);
  EXPECT_NE(copy.descriptors[0].text, e.descriptors[0].text);
  EXPECT_EQ(ToUtf8(copy.descriptors[0].text), std::strerror(ENOENT));
}

TEST(PtException, CauseChain) {
  auto cause = chain(3);
  ASSERT_EQ(cause->count, 3);
  ASSERT_EQ(cause->descriptors[0].text, nullptr);

  // Places run from newest to oldest: top.cpp, level2, level1, level0.cpp, which makes 1 + 3 = 4.
  PtExSystem wrapped(99, PtExWhere("top.cpp", 1), cause.get());
  ASSERT_EQ(wrapped.count, 4);
  EXPECT_STREQ(wrapped.descriptors[0].file, "top.cpp");
  const char* files[] = {"level2", "level1", "level0.cpp"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(wrapped.descriptors[i + 1].file, files[i]);
    ASSERT_NE(wrapped.descriptors[i + 1].text, nullptr) << i;
  }
  // The never-copied cause's own text comes from its what().
  EXPECT_EQ(ToUtf8(wrapped.descriptors[1].text), std::strerror(3));
  // The level1 exception was made with error 2 and is already deleted, so its text must have been
  // copied along the chain.
  EXPECT_EQ(ToUtf8(wrapped.descriptors[2].text), std::strerror(2));
}

TEST(PtException, ChainKeepsAtMostEightPlaces) {
  auto full = chain(8);
  ASSERT_EQ(full->count, 8);
  // Nine places compete for eight slots: top.cpp takes slot 0, level7 down to level1 take slots 1
  // to 7, and level0.cpp falls out.
  PtExSystem wrapped(0, PtExWhere("top.cpp", 1), full.get());
  EXPECT_EQ(wrapped.count, 8);
  EXPECT_STREQ(wrapped.descriptors[1].file, "level7");
  EXPECT_STREQ(wrapped.descriptors[7].file, "level1") << "the oldest place is the one dropped";

  std::unique_ptr<PtException> clone(wrapped.cloneMe());
  EXPECT_EQ(clone->count, 8);
  EXPECT_STREQ(clone->descriptors[7].file, "level1");
  EXPECT_NE(clone->descriptors[7].text, wrapped.descriptors[7].text);
}

TEST(PtException, MemoryMessageIsCutAt255Units) {
  std::vector<unsigned short> message(301, 'm');
  message[300] = 0;
  PtExMemory e(message.data(), PT_WHERE, nullptr);
  EXPECT_EQ(ptucslen(e.what()), 255u);

  PtExMemory copy(e);
  EXPECT_EQ(ptucscmp(copy.what(), e.what()), 0);
  std::unique_ptr<PtException> clone(copy.cloneMe());
  EXPECT_EQ(ptucslen(clone->what()), 255u);
  // The clone is held through the base type, so the cast proves that cloneMe keeps the dynamic
  // type.
  EXPECT_NE(dynamic_cast<PtExMemory*>(clone.get()), nullptr);
}

TEST(PtException, SystemTextIsBuiltOnDemand) {
  PtExSystem e(ENOENT, PT_WHERE, nullptr);
  const unsigned short* text = e.what();
  EXPECT_EQ(ToUtf8(text), std::strerror(ENOENT));
  EXPECT_EQ(e.what(), text) << "the text is cached";

  PtExSystem copy(e);
  EXPECT_EQ(copy.error, ENOENT);
  EXPECT_NE(copy.what(), text);
  EXPECT_EQ(ToUtf8(copy.what()), std::strerror(ENOENT));
}

TEST(PtException, PostingQueueIsFirstInFirstOut) {
  PtExceptionInit();
  ASSERT_NE(AppGlobalEx_, nullptr);
  // The posted object is a temporary that dies with this statement, so the queue has to keep a
  // copy of its full type.
  PtException::Post(PtExSystem(1, PT_WHERE, nullptr));
  PtException::Post(PtExSystem(2, PT_WHERE, nullptr));
  // poll hands over ownership and gives null on an empty queue, hence the check before the
  // dereferences below.
  std::unique_ptr<PtException> first(AppGlobalEx_->poll());
  std::unique_ptr<PtException> second(AppGlobalEx_->poll());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(dynamic_cast<PtExSystem&>(*first).error, 1);
  EXPECT_EQ(dynamic_cast<PtExSystem&>(*second).error, 2);
  EXPECT_EQ(AppGlobalEx_->poll(), nullptr);

  // Whatever is left is freed at shut-down (checked under the sanitizers).
  PtException::Post(PtExSystem(3, PT_WHERE, nullptr));
  PtExceptionUninit();
  EXPECT_EQ(AppGlobalEx_, nullptr);
  // A repeated shut-down, with the queue already gone, must be harmless.
  PtExceptionUninit();
}
