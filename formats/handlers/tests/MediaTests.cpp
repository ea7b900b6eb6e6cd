// Tests of the movie media helpers and the resource clean-up.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <tuple>
#include <thread>

#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/QuickTimeMedia.h"
#include "formats/handlers/ResourceFile.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "framework/files/CVolEntry.h"

using namespace Velmira;
using namespace handlers_test;
using Tarvo::CString;

namespace {

std::string Movie(const char* name) { return std::string("../../platform/movie/tests/data/") + name; }

/// A copy of a movie fixture under another name in the sandbox.
std::string CopyAs(const char* fixture, const std::string& name) {
  return WriteFile(name, ReadWholeFile(Movie(fixture)));
}

bool Media(const std::string& path, KelvraMediaFlags flags) {
  Tarvo::CFile file{CString::FromUTF8(path)};
  return IsQTMedia(file, flags);
}

/// The grey level in the middle of pixels (filler, red, green, blue).
int MiddleLevel(const PixelsPtr& p) {
  const uint8_t* q = p->Base() + (p->height / 2) * p->rowBytes + (p->width / 2) * 4;
  return q[1];
}

} // namespace

TEST(MovieThreads, WorkersWaitForTheMainThreadsAttempt) {
  ExitQuickTime(); // whatever an earlier test did on this thread
  bool workerAnswer = true, attempted = true;
  std::thread([&] {
    workerAnswer = IsQuickTimeAvailable();
    attempted = HasQuickTimeInitBeenAttempted();
  }).join();
  EXPECT_FALSE(workerAnswer);
  EXPECT_FALSE(attempted);
  EXPECT_TRUE(IsQuickTimeAvailable());
  EXPECT_TRUE(HasQuickTimeInitBeenAttempted());
  std::thread([&] { workerAnswer = IsQuickTimeAvailable(); }).join();
  EXPECT_TRUE(workerAnswer);
}

TEST(MovieMedia, WhichFilesAreMedia) {
  ASSERT_TRUE(IsQuickTimeAvailable());
  EXPECT_TRUE(Media(CopyAs("frames60.mov", "m.mov"), 0));
  EXPECT_TRUE(Media(CopyAs("numbered.mpeg", "m.mpeg"), kTimeBasedMediaOnly));
  EXPECT_FALSE(Media(CopyAs("frames60.mov", "m.vmf"), 0));
  EXPECT_TRUE(Media(CopyAs("frames60.mov", "m.VMF"), 0)); // probed like any other
  EXPECT_FALSE(Media(CopyAs("still.gif", "s.gif"), kTimeBasedMediaOnly));
  EXPECT_TRUE(Media(CopyAs("animated.gif", "a.gif"), kTimeBasedMediaOnly));
  const std::string text = WriteFile("notes.data", "plain words, not a movie");
  EXPECT_FALSE(Media(text, 0));
  const std::string typed = WriteFile("typed.data", "plain words, not a movie");
  SetTypeCreator(typed, FourCharCode("MooV"));
  EXPECT_TRUE(Media(typed, kTimeBasedMediaOnly)); // the type is enough
}

TEST(MovieMedia, PosterFrames) {
  ASSERT_TRUE(IsQuickTimeAvailable());
  PixelsPtr p60 = MakeFromQuickTime(SpecFor(CopyAs("frames60.mov", "p60.mov")), 256);
  ASSERT_TRUE(p60);
  EXPECT_EQ(p60->width, 64u);
  EXPECT_EQ(p60->height, 32u);
  EXPECT_NEAR(MiddleLevel(p60), 180, 6); // frame 45 (level 4 × 45) through JPEG
  PixelsPtr p30 = MakeFromQuickTime(SpecFor(CopyAs("frames30.mov", "p30.mov")), 256);
  ASSERT_TRUE(p30);
  EXPECT_NEAR(MiddleLevel(p30), 0, 6); // frame 0
  PixelsPtr wide = MakeFromQuickTime(SpecFor(CopyAs("wide.mov", "wide.mov")), 128);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width, 128u);
  EXPECT_EQ(wide->height, 64u);
  EXPECT_FALSE(MakeFromQuickTime(SpecFor(WriteFile("x.mov", "no movie")), 128));
}

// --- Old metadata resources ---------------------------------------------------------

namespace {

std::string PnotTable(std::vector<std::tuple<const char*, const char*, int16_t>> entries) {
  std::string t(12, '\0');
  t += char(entries.size() >> 8);
  t += char(entries.size());
  for (auto& [kind, type, id] : entries) {
    std::string e(20, '\0');
    std::memcpy(&e[4], kind, 4);
    std::memcpy(&e[8], type, 4);
    e[12] = char(id >> 8);
    e[13] = char(id);
    t += e;
  }
  return t;
}

ForkResource Res(const char* type, int16_t id, std::string data = "data") {
  ForkResource r;
  r.type = uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 | uint32_t(uint8_t(type[2])) << 8 |
           uint8_t(type[3]);
  r.id = id;
  r.data = std::move(data);
  return r;
}

} // namespace

TEST(MetadataResources, ObsoleteResourcesAndTheirEntriesGo) {
  ResourceFile fork;
  const std::string table = PnotTable({{"Desc", "TEXT", 1}, {"KeyW", "STR ", 2}, {"PICT", "PICT", 128},
                                       {"Desc", "TEXT", 9}}); // 9 does not exist: stays
  fork.Resources() = {Res("ANPA", 10000), Res("pnot", 0, table), Res("TEXT", 1), Res("STR ", 2),
                      Res("PICT", 128)};
  fork.Resources()[4].hasName = true;
  fork.Resources()[4].name = "Preview";
  const std::string path = WriteFile("old-mac.jpg", "jpeg");
  SetResourceFork(path, fork.Serialize());
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(path.c_str(), ref, nullptr), 0);
  ASSERT_EQ(ClearObsoleteMacMetadataResources(ref), 0);

  ResourceFile after;
  ASSERT_TRUE(after.Parse(GetResourceFork(path)));
  EXPECT_EQ(after.Find(FourCharCode("ANPA"), 10000), nullptr);
  EXPECT_EQ(after.Find(FourCharCode("TEXT"), 1), nullptr);
  EXPECT_EQ(after.Find(FourCharCode("STR "), 2), nullptr);
  ASSERT_NE(after.Find(FourCharCode("PICT"), 128), nullptr);
  EXPECT_EQ(after.Find(FourCharCode("PICT"), 128)->name, "Preview");
  ForkResource* pnot = after.Find(FourCharCode("pnot"), 0);
  ASSERT_NE(pnot, nullptr);
  EXPECT_EQ(pnot->data, PnotTable({{"PICT", "PICT", 128}, {"Desc", "TEXT", 9}}));
  EXPECT_EQ(ReadWholeFile(path), "jpeg"); // the data fork is untouched

  // A table whose size does not match its count is left alone.
  std::string bad = table + "x";
  ResourceFile mismatched;
  mismatched.Resources() = {Res("ANPA", 10000), Res("pnot", 0, bad), Res("TEXT", 1)};
  std::string bytes = mismatched.Serialize();
  ASSERT_TRUE(ClearObsoleteResourcesInFork(bytes));
  ResourceFile left;
  ASSERT_TRUE(left.Parse(bytes));
  EXPECT_NE(left.Find(FourCharCode("TEXT"), 1), nullptr);
  EXPECT_EQ(left.Find(FourCharCode("pnot"), 0)->data, bad);
  EXPECT_EQ(left.Find(FourCharCode("ANPA"), 10000), nullptr);

  // A table naming itself goes with the rest.
  ResourceFile self;
  self.Resources() = {Res("pnot", 0, PnotTable({{"Desc", "pnot", 0}}))};
  bytes = self.Serialize();
  ASSERT_TRUE(ClearObsoleteResourcesInFork(bytes));
  ASSERT_TRUE(left.Parse(bytes));
  EXPECT_TRUE(left.Resources().empty());
}

TEST(MetadataResources, RefusedOffTheMainThreadAndForForksThatAreNotForks) {
  const std::string path = WriteFile("plain.jpg", "jpeg");
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(path.c_str(), ref, nullptr), 0);
  int32_t offMain = 0;
  std::thread([&] { offMain = ClearObsoleteMacMetadataResources(ref); }).join();
  EXPECT_EQ(offMain, -1);
  EXPECT_EQ(ClearObsoleteMacMetadataResources(ref), -39); // no fork
  SetResourceFork(path, "not a resource fork at all");
  EXPECT_EQ(ClearObsoleteMacMetadataResources(ref), -199);
  EXPECT_EQ(GetResourceFork(path), "not a resource fork at all");
}
