//===- application/shell/tests/ShellServicesTests.cpp ---------------------===//

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "application/shell/ShellLibraries.h"
#include "formats/pluginhost/ZIBClient.h"
#include "application/shell/ShellServices.h"
#include "application/shell/SortCriteria.h"
#include "core/metadata/MetadataNamespaces.h"
#include "formats/startup/VLMInit.h"
#include "common/ZFileSpec.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"

namespace KelvraUI {
namespace {

// Mind the sense of the results: ShowInFinder answers true for failure, here for a path whose
// folder does not exist and for an empty volume entry.
TEST(FileManagerHandOff, AnItemThatCannotBeReachedIsAFailure) {
  EXPECT_EQ(SendFinderEvent(Tarvo::FSRef(), 1), -43);
  EXPECT_EQ(SendFinderEvent(Tarvo::FSRef(), 2), -43);
  EXPECT_TRUE(ShowInFinder(ZFileSpec(Tarvo::CString("/nonexistent-kelvra-folder/a/b.jpg"))));
  EXPECT_TRUE(ShowInFinder(Tarvo::CVolEntry()));
}

TEST(Displays, TheLargestSideCountsFromOneThousandAndTwentyFour) {
  // plat::Rect is filled in the order top, left, bottom, right, so the two parameters change
  // places.
  const auto monitor = [](int16_t right, int16_t bottom) {
    plat::MonitorInfo m;
    m.bounds = plat::Rect{0, 0, bottom, right};
    m.work = m.bounds;
    m.main = true;
    return m;
  };
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{monitor(800, 600), monitor(640, 1000)});
  // The largest side among both monitors is 1000, which is below the lower bound, so the answer is
  // 1024.
  EXPECT_EQ(GetLargestDisplayDimension(), 1024u);
  plat::SetMonitorsForTesting(std::vector<plat::MonitorInfo>{monitor(800, 600), monitor(2560, 1440)});
  EXPECT_EQ(GetLargestDisplayDimension(), 2560u);
  // Takes the substitute monitors away again; they are held by the platform layer and would
  // otherwise reach later tests.
  plat::SetMonitorsForTesting(std::nullopt);
}

TEST(WindowGroups, AGroupTakesBothWindowsUnderTheFirstOnesGroupAndNeedsBoth) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI application";
  plat::WindowRef a = nullptr, b = nullptr;
  ASSERT_EQ(plat::CreateNewWindow(plat::kDocumentWindowClass, 0, plat::Rect{0, 0, 100, 100}, &a), plat::noErr);
  ASSERT_EQ(plat::CreateNewWindow(plat::kPlainWindowClass, 0, plat::Rect{0, 0, 50, 50}, &b), plat::noErr);
  // Read before the grouping, because afterwards the window belongs to the new group and its
  // former one could not be compared.
  const plat::WindowGroupRef before = plat::GetWindowGroup(a);
  plat::WindowGroupRef group = nullptr;
  ASSERT_TRUE(MakeWindowGroup(a, b, 22, &group));
  EXPECT_EQ(plat::GetWindowGroupAttributes(group), 22u);
  EXPECT_EQ(plat::GetWindowGroupParent(group), before);
  // The contents list the second window first.
  EXPECT_EQ(plat::GetWindowGroupContents(group), (std::vector<plat::WindowRef>{b, a}));
  plat::MoveWindow(b, 40, 30, false); // 22 moves them together
  plat::Rect r{};
  plat::GetWindowBounds(a, plat::kWindowContentRgn, &r);
  // Both windows started at 0, 0 and b alone was moved, so a at 40, 30 shows that it was carried
  // along.
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 30);

  plat::WindowGroupRef none = nullptr;
  EXPECT_FALSE(MakeWindowGroup(a, nullptr, 22, &none));
  EXPECT_FALSE(MakeWindowGroup(nullptr, b, 22, &none));
  // A refused call leaves the caller's group pointer untouched.
  EXPECT_EQ(none, nullptr);
  plat::ReleaseWindowGroup(group);
  plat::DisposeWindow(a);
  plat::DisposeWindow(b);
}

TEST(PlayerLibrary, StartsOnceAndOneStopEndsIt) {
  // The constant is not an error here. It is returned by the call that changes the state, and 0 by
  // the one that finds nothing to do.
  EXPECT_EQ(InitializeZPELibrary(), kPlayerLibraryNotStarted);
  EXPECT_EQ(InitializeZPELibrary(), 0);
  EXPECT_EQ(TerminateZPELibrary(), kPlayerLibraryNotStarted);
  // Starts are not counted: after two of them a single stop has ended the library, and the second
  // stop answers 0.
  EXPECT_EQ(TerminateZPELibrary(), 0);
  EXPECT_EQ(InitializeZPELibrary(), kPlayerLibraryNotStarted);
  TerminateZPELibrary();
}

TEST(FileInfoLibrary, AFailedStartIsNotTriedAgainUntilAStop) {
  // The lambdas below capture nothing, so they can reach these counters only because they are
  // static.
  static int starts = 0;
  static int32_t answer = 0;
  static int stops = 0;
  FileInfoLibraryEntries entries;
  entries.start = [](void*) {
    ++starts;
    return answer;
  };
  entries.stop = [] { ++stops; };
  const FileInfoLibraryEntries previous = SetFileInfoLibraryEntries(entries);
  answer = -1;
  EXPECT_FALSE(InitializeFileInfoLibrary());
  // The first failure is remembered, so this call answers false without another start; the count
  // stays at 1.
  EXPECT_FALSE(InitializeFileInfoLibrary());
  EXPECT_EQ(starts, 1);
  // Clears the remembered failure, which is what permits the next attempt, but does not call the
  // stop entry.
  TerminateFileInfoLibrary();
  EXPECT_EQ(stops, 0) << "a library that never started is not stopped";
  answer = 0;
  EXPECT_TRUE(InitializeFileInfoLibrary());
  EXPECT_TRUE(InitializeFileInfoLibrary());
  // One failed and one successful start. The repeated call in between found the library running.
  EXPECT_EQ(starts, 2);
  TerminateFileInfoLibrary();
  EXPECT_EQ(stops, 1);
  // The entries are global to the process, so the former ones must be put back.
  SetFileInfoLibraryEntries(previous);
}

TEST(ImageBlockLibrary, BlocksKeepTheirWholeLengthAndAnAlignedAddress) {
  // Null is accepted by both calls: it has size 0, and releasing it does nothing.
  EXPECT_EQ(ImageBlockSize(nullptr), 0u);
  ReleaseImageBlock(nullptr);
  void* block = AllocateImageBlock(5);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
  // The size is the one asked for, not rounded up to the alignment of 16.
  EXPECT_EQ(ImageBlockSize(block), 5u);
  std::memcpy(block, "abcde", 5);
  block = ReallocateImageBlock(block, 1 << 20);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(ImageBlockSize(block), size_t{1} << 20);
  EXPECT_EQ(std::memcmp(block, "abcde", 5), 0) << "growing keeps the bytes";
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
  // The result is not assigned to block: a refused call leaves the old memory valid, and
  // overwriting the pointer would lose it.
  EXPECT_EQ(ReallocateImageBlock(block, SIZE_MAX), nullptr) << "too large: refused, old block kept";
  EXPECT_EQ(ImageBlockSize(block), size_t{1} << 20);
  ReleaseImageBlock(block);
  // With a null block, reallocating is the same as allocating.
  void* fresh = ReallocateImageBlock(nullptr, 3);
  EXPECT_EQ(ImageBlockSize(fresh), 3u);
  ReleaseImageBlock(fresh);
  // A size this near the limit must not wrap. Adding 16 bytes for bookkeeping, for example, would
  // turn it into 7 and a tiny block would look like a success.
  EXPECT_EQ(AllocateImageBlock(SIZE_MAX - 8), nullptr);
}

TEST(ImageBlockLibrary, TheProgramsOwnHostStartsAndStops) {
  // Without an argument the program's real entries are used, in contrast to the next test.
  ASSERT_TRUE(InitializeZIBLibs());
  EXPECT_TRUE(ZIB_T_MT::IsClientStarted());
  EXPECT_TRUE(ZIB_T_MT::CYCX::EnsureInitialized());
  TerminateZIBLibs();
  EXPECT_FALSE(ZIB_T_MT::IsClientStarted());
}

TEST(ImageBlockLibrary, AnOldOrMissingLibraryIsNotStarted) {
  static uint32_t version = 0;
  static ImageBlockCallbacks seen;
  static int stops = 0;
  ImageBlockLibraryEntries entries;
  entries.version = [] { return version; };
  // Keeps the callbacks for inspection and returns their address as the client, so the pointer can
  // be recognized below.
  entries.startClient = [](const ImageBlockCallbacks& callbacks) -> void* {
    seen = callbacks;
    return &seen;
  };
  entries.stopClient = [](void*) { ++stops; };
  // The flag must be removed before comparing: 0x10201 is below the accepted 0x10202, whereas the
  // raw value is far above it.
  version = 0x80010201; // 1.2.1 with the flag bit
  EXPECT_FALSE(InitializeZIBLibs(entries));
  EXPECT_EQ(GetImageBlockClient(), nullptr);
  version = 0x10202;
  EXPECT_TRUE(InitializeZIBLibs(entries));
  EXPECT_EQ(GetImageBlockClient(), &seen);
  EXPECT_EQ(seen.size, &ImageBlockSize);
  TerminateZIBLibs();
  // The second call finds no client, so the stop entry still runs just once.
  TerminateZIBLibs();
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(GetImageBlockClient(), nullptr);
}

TEST(DeferredLibraryStarts, EachNoticeIsCarriedOutOnceOnTheMainThread) {
  // Kind 5 is not one that can be deferred, so the notice is dropped.
  NoteDeferredLibraryStart(5);
  EXPECT_FALSE(IsDeferredLibraryStartPending(5));
  NoteDeferredLibraryStart(13);
  NoteDeferredLibraryStart(12);
  const int32_t movie = 12;
  // A pointer selects one kind. Kind 13 was noted earlier and still waits; the null pointer below
  // runs whatever is left.
  RunDeferredLibraryStarts(&movie);
  EXPECT_FALSE(IsDeferredLibraryStartPending(12));
  EXPECT_TRUE(IsDeferredLibraryStartPending(13)) << "only the kind asked for";
  RunDeferredLibraryStarts(nullptr);
  EXPECT_FALSE(IsDeferredLibraryStartPending(13));
  EXPECT_TRUE(Velmira::IsTovikKSQStarted());
}

TEST(SortCriteria, TheBuiltInListsWithAndWithoutTheFolder) {
  const std::vector<SortCriterion>& all = GetSortCriteria(true);
  // An assertion, since the indexing below would read past the end of a shorter list.
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all[0].key, Tarvo::CString("name"));
  EXPECT_EQ(all[0].displayName, Tarvo::CString("Filename"));
  EXPECT_EQ(all[1].key, Tarvo::CString("display-path"));
  EXPECT_EQ(all.back().xmpNamespace, Tarvo::CString(KelvraCore::kNS_Tessaline));
  EXPECT_EQ(all[3].infosetKind, 13);
  EXPECT_EQ(all[3].xmpProperty, Tarvo::CString("BestDateCreated"));
  const std::vector<SortCriterion>& plain = GetSortCriteria(false);
  // The one entry missing is "display-path", so positions after it differ between the two lists.
  ASSERT_EQ(plain.size(), 11u);
  for (const SortCriterion& c : plain)
    EXPECT_NE(c.key, Tarvo::CString("display-path"));
  // The manual order is made separately and uses "user" both as key and as value type.
  const SortCriterion manual = MakeManualSortCriterion();
  EXPECT_EQ(manual.key, Tarvo::CString("user"));
  EXPECT_EQ(manual.valueType, Tarvo::CString("user"));
  EXPECT_EQ(manual.displayName, Tarvo::CString("Manually"));
}

} // namespace
} // namespace KelvraUI
