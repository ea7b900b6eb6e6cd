//===- platform/tests/PlatSysTests.cpp ------------------------------------===//
//
// Tests of the system probes, handles and collation of the platform layer.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/mem/PlatMem.h"
#include "platform/sys/FourCC.h"
#include "platform/sys/PlatSys.h"
#include "platform/text/PlatCollate.h"

namespace {

using plat::FourCC;

TEST(PlatSys, MachineProbesAnswerTheSystemsValues) {
  EXPECT_GE(plat::sys::ProcessorCount(), 1u);
  EXPECT_EQ(plat::sys::PageSize(), static_cast<uint32_t>(sysconf(_SC_PAGESIZE)));
  // 64 bits wide: no wrap on machines with 4 GiB or more.
  uint64_t expected = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(plat::sys::PhysicalMemory(), expected);
  EXPECT_GT(plat::sys::PhysicalMemory(), 0u);
}

TEST(PlatSys, GestaltAnswersFixedLinuxValues) {
  int32_t r = 0;
  EXPECT_EQ(plat::sys::Gestalt(FourCC("sysv"), r), 0);
  EXPECT_EQ(r, 0x1048);
  EXPECT_EQ(plat::sys::Gestalt(FourCC("menu"), r), 0);
  EXPECT_EQ(r, 2);
  // A marker value: an unknown selector must return the error and leave the caller's variable as
  // it was.
  r = 77;
  EXPECT_EQ(plat::sys::Gestalt(FourCC("ram "), r), plat::sys::kGestaltUndefSelectorErr);
  EXPECT_EQ(r, 77);
  EXPECT_STREQ(plat::sys::ThemeIdentifier(), "com.apple.theme.appearance.aqua.blue");
}

TEST(PlatSys, MainThreadIsTheRecordedOne) {
  // Recording takes the calling thread, so the thread running this test counts as the main one
  // from here on.
  plat::sys::RecordMainThread();
  EXPECT_TRUE(plat::sys::IsMainThread());
  // Starts true so that the worker has to write false; the join makes that write visible before
  // the check.
  bool onWorker = true;
  std::thread([&] { onWorker = plat::sys::IsMainThread(); }).join();
  EXPECT_FALSE(onWorker);
}

TEST(PlatSys, BoundFunctionsStayNullWhenMissing) {
  // The lookup has to give the same address this test gets for getpid. A name Linux does not have,
  // an empty name and a null name all give null.
  EXPECT_EQ(plat::sys::BindFunction("getpid"), reinterpret_cast<void*>(&::getpid));
  EXPECT_EQ(plat::sys::BindFunction("mach_host_self"), nullptr);
  EXPECT_EQ(plat::sys::BindFunction(""), nullptr);
  EXPECT_EQ(plat::sys::BindFunction(nullptr), nullptr);
}

TEST(PlatSys, AtomicAddAnswersTheNewValue) {
  int32_t v = 5;
  // The sum comes back, not the value before it: 5 + 3 gives 8, then 8 - 8 gives 0.
  EXPECT_EQ(plat::sys::AtomicAdd32Barrier(3, &v), 8);
  EXPECT_EQ(plat::sys::AtomicAdd32Barrier(-8, &v), 0);
  // One thread adds 1 and the other subtracts 1, both 100000 times, so the total is 0 however they
  // interleave, while a lost update would shift it.
  int32_t shared = 0;
  std::thread a([&] {
    for (int i = 0; i < 100000; ++i)
      plat::sys::AtomicAdd32Barrier(1, &shared);
  });
  std::thread b([&] {
    for (int i = 0; i < 100000; ++i)
      plat::sys::AtomicAdd32Barrier(-1, &shared);
  });
  a.join();
  b.join();
  EXPECT_EQ(shared, 0);
}

// Gives each test a new folder under /tmp, which MakeFile fills and TearDown removes with its
// contents.
class WriteAccess : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/platsysXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string MakeFile(const char* name, mode_t mode) {
    std::string path = dir + "/" + name;
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    EXPECT_GE(fd, 0);
    ::close(fd);
    // The umask can strip bits from the mode given to open, so chmod sets the exact mode the test
    // asked for.
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
  std::string dir;
};

TEST_F(WriteAccess, AnswersTheEffectiveUsersRealRights) {
  bool allowed = false;
  EXPECT_EQ(plat::sys::EffectiveWriteAccess(MakeFile("rw", 0644).c_str(), allowed), 0);
  EXPECT_TRUE(allowed);
  // Mode bits alone would say no; the super-user may write all the same.
  EXPECT_EQ(plat::sys::EffectiveWriteAccess(MakeFile("ro", 0444).c_str(), allowed), 0);
  // allowed is still true from the file before, so for an ordinary user the call has to clear it;
  // for root it stays true.
  EXPECT_EQ(allowed, geteuid() == 0);
}

TEST_F(WriteAccess, FailsClosedWhenItCannotTell) {
  // Set to true before each call, so that a false afterwards proves the call wrote it along with
  // its error.
  bool allowed = true;
  EXPECT_EQ(plat::sys::EffectiveWriteAccess((dir + "/missing").c_str(), allowed), -43);
  EXPECT_FALSE(allowed);
  allowed = true;
  // "f" is a regular file, so nothing can lie below it; this gives the same -43 as a missing file,
  // while an empty path gives -37.
  EXPECT_EQ(plat::sys::EffectiveWriteAccess((MakeFile("f", 0644) + "/below").c_str(), allowed),
            -43);
  EXPECT_FALSE(allowed);
  allowed = true;
  EXPECT_EQ(plat::sys::EffectiveWriteAccess("", allowed), -37);
  EXPECT_FALSE(allowed);
}

TEST(PlatMem, HandlesKeepTheirSizeAndNeverHaveANullMasterPointer) {
  plat::Handle h = plat::NewHandle(10);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(plat::MemError(), 0);
  EXPECT_EQ(plat::GetHandleSize(h), 10u);
  (*h)[9] = 'x';
  plat::DisposeHandle(h);
  plat::Handle empty = plat::NewHandle(0);
  ASSERT_NE(empty, nullptr);
  // Even a handle of size 0 has a block pointer that is not null, so callers need no size check
  // before testing or passing it on.
  EXPECT_NE(*empty, nullptr);
  EXPECT_EQ(plat::GetHandleSize(empty), 0u);
  plat::DisposeHandle(empty);
  // An empty handle also has size 0; MemError is what tells the null handle apart.
  EXPECT_EQ(plat::GetHandleSize(nullptr), 0u);
  EXPECT_EQ(plat::MemError(), plat::kNilHandleErr);
  plat::DisposeHandle(nullptr);
}

// Lengths are counted in 16-bit units, not bytes, so a decomposed accent counts as a unit of its
// own.
int Collate(const std::u16string& a, const std::u16string& b, uint32_t options,
            bool locale = false) {
  return plat::text::CompareUTF16(reinterpret_cast<const uint16_t*>(a.data()), a.size(),
                                  reinterpret_cast<const uint16_t*>(b.data()), b.size(), options,
                                  locale);
}

TEST(PlatCollate, OptionsChooseWhatIsSignificant) {
  using namespace plat::text;
  const uint32_t caseless = kCollateCaseInsensitive, plain = kCollateDiacriticInsensitive;
  struct Case {
    std::u16string a, b;
    uint32_t options;
    int expected;
  } cases[] = {
      {u"abc", u"abd", 0, -1},
      {u"abd", u"abc", 0, 1},
      {u"abc", u"ABC", 0, -1},
      {u"abc", u"ABC", caseless, 0},
      {u"\u00e9", u"e", 0, 1},
      {u"\u00e9", u"e", plain, 0},
      {u"\u00e9", u"E", plain, -1}, // case still counts
      {u"\u00e9", u"E", caseless | plain, 0},
      {u"\u00e9", u"e\u0301", 0, 0}, // composed and decomposed
      {u"\uff21", u"A", 0, 0},       // full-width A
      {u"a-b", u"ab", 0, -1},        // punctuation counts
  };
  for (const Case& c : cases)
    EXPECT_EQ(Collate(c.a, c.b, c.options), c.expected)
        << std::string(c.a.begin(), c.a.end()) << " options " << c.options;
  // Ignoring case has to work in the locale's comparison too.
  EXPECT_EQ(Collate(u"abc", u"ABC", caseless, true), 0);
}

} // namespace
