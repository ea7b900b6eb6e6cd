//===- framework/tests/ForkAndLogTests.cpp --------------------------------===//
//
// Tests of the resource-fork reader, recursive deletion and the log file. Every
// file lives in a private folder; XDG_* point inside it.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/DeleteObjects.h"
#include "framework/files/ResourceFork.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/fs/PlatFS.h"
#include "platform/fs/PlatItems.h"

namespace Tarvo {
namespace {

namespace fs = plat::fs;

// Writes the high byte first into space that must already exist; the string is not grown.
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = char(v >> 8);
  s[at + 1] = char(v);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  // The shifts run 24, 16, 8, 0, so the high byte comes first.
  for (int i = 0; i < 4; ++i)
    s[at + i] = char(v >> (24 - 8 * i));
}

struct Resource {
  uint32_t type;
  int16_t id;
  std::string data;
};

/// A fork in the classic layout: header, data section, map with one type
/// entry per distinct type.
std::string BuildFork(const std::vector<Resource>& resources) {
  std::string data;
  std::vector<uint32_t> offsets;
  // Each item is stored as a 4-byte length followed by its bytes. The recorded offset is that of
  // the length, counted from the start of the data section.
  for (const Resource& r : resources) {
    offsets.push_back(static_cast<uint32_t>(data.size()));
    std::string len(4, '\0');
    Put32(len, 0, static_cast<uint32_t>(r.data.size()));
    data += len + r.data;
  }
  // Distinct types in order of first appearance; the map gets one entry for each, however many
  // resources share it.
  std::vector<uint32_t> types;
  for (const Resource& r : resources)
    if (std::find(types.begin(), types.end(), r.type) == types.end())
      types.push_back(r.type);
  const size_t dataOffset = 256;
  const size_t mapOffset = dataOffset + data.size();
  std::string map(30 + 8 * types.size(), '\0');
  // The format stores the number of types less one, so the list of resources must not be empty.
  Put16(map, 28, static_cast<uint16_t>(types.size() - 1));
  std::string refs;
  for (size_t t = 0; t < types.size(); ++t) {
    // Counted from the type count at map offset 28, hence the 2 for the count itself. With two
    // types the first list is at 2 + 16 = 18, and 28 + 18 = 46 is exactly where the map string
    // ends and refs begins.
    const size_t listOffset = 2 + 8 * types.size() + refs.size();
    uint16_t count = 0;
    for (size_t i = 0; i < resources.size(); ++i) {
      if (resources[i].type != types[t])
        continue;
      std::string ref(12, '\0');
      Put16(ref, 0, static_cast<uint16_t>(resources[i].id));
      // 0xFFFF marks a resource without a name.
      Put16(ref, 2, 0xFFFF);
      // The top byte of this field holds the attributes, so it stays 0 only while offsets fit in
      // 24 bits.
      Put32(ref, 4, offsets[i]); // attributes 0, 24-bit offset
      refs += ref;
      ++count;
    }
    Put32(map, 30 + 8 * t, types[t]);
    Put16(map, 34 + 8 * t, static_cast<uint16_t>(count - 1));
    Put16(map, 36 + 8 * t, static_cast<uint16_t>(listOffset));
  }
  // Only the two section offsets are filled in. The rest of the header is zero, so a lookup has to
  // succeed without it.
  std::string fork(dataOffset, '\0');
  Put32(fork, 0, static_cast<uint32_t>(dataOffset));
  Put32(fork, 4, static_cast<uint32_t>(mapOffset));
  return fork + data + map + refs;
}

constexpr uint32_t kAlis = 0x616C6973; // 'alis'
constexpr uint32_t kPnot = 0x706E6F74; // 'pnot'

TEST(ResourceFork, FindsResourcesByTypeAndId) {
  // The negative ID is stored as 16 bits and must be read back as signed. The last item starts
  // with a zero byte, so its length is given explicitly.
  const std::string fork = BuildFork({{kAlis, 0, "alias record"},
                                      {kPnot, -16455, "note"},
                                      {kPnot, 128, std::string("\0\1\2", 3)}});
  std::string out;
  EXPECT_TRUE(FindResourceInFork(fork.data(), fork.size(), kAlis, 0, out));
  EXPECT_EQ(out, "alias record");
  EXPECT_TRUE(FindResourceInFork(fork.data(), fork.size(), kPnot, -16455, out));
  EXPECT_EQ(out, "note");
  EXPECT_TRUE(FindResourceInFork(fork.data(), fork.size(), kPnot, 128, out));
  EXPECT_EQ(out, std::string("\0\1\2", 3));
  EXPECT_FALSE(FindResourceInFork(fork.data(), fork.size(), kPnot, 1, out));      // missing id
  EXPECT_FALSE(FindResourceInFork(fork.data(), fork.size(), 0x50494354, 0, out)); // missing type
}

TEST(ResourceFork, DamagedForksReadAsNoResource) {
  const std::string good = BuildFork({{kAlis, 0, "alias record"}});
  // Header of 256, a 4-byte length and the 12 characters of the data: the map starts at 272.
  const size_t map = 256 + 4 + 12;
  struct Case {
    const char* what;
    std::string fork;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", ""});
  cases.push_back({"shorter than 8 bytes", good.substr(0, 7)});
  // The type count is at map offset 28, so a cut at 20 ends before it. The next case cuts at 34,
  // inside the single type entry that spans 30 to 37.
  cases.push_back({"map past the end", good.substr(0, map + 20)});
  cases.push_back({"type list ends early", good.substr(0, map + 34)});
  std::string manyTypes = good;
  Put16(manyTypes, map + 28, 500); // 501 types claimed
  cases.push_back({"type count past the end", manyTypes});
  std::string bigLength = good;
  Put32(bigLength, 256, 0xFFFFFFF0); // data length far past the end
  cases.push_back({"data length past the end", bigLength});
  std::string refPast = good;
  // Overwrites the list offset in the first type entry.
  Put16(refPast, map + 36, 0xFFF0);
  cases.push_back({"reference list past the end", refPast});
  std::string hugeMap = good;
  // In 32-bit arithmetic, adding 28 to this offset would wrap to 27 and look valid, so the bounds
  // check has to allow for overflow.
  Put32(hugeMap, 4, 0xFFFFFFFF);
  cases.push_back({"map offset near 4 GB", hugeMap});
  for (const Case& c : cases) {
    // A filled string shows that a failed lookup clears its output and does not leave an earlier
    // result in place.
    std::string out = "stale";
    EXPECT_FALSE(FindResourceInFork(c.fork.data(), c.fork.size(), kAlis, 0, out)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

class TempTree : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelvra-h7-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
      // The value is copied before setenv changes it, and set records whether the variable
      // existed, so an unset one is not restored as empty.
      const char* old = std::getenv(var);
      saved.push_back({var, old ? old : "", old != nullptr});
    }
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  }
  void TearDown() override {
    // The log file lives in the folder removed below, so it is closed first.
    KelvraCommon::CloseLog();
    // Write permission is restored first, because a write-protected folder left by a failed test
    // would keep rm from emptying it.
    std::string cmd = "chmod -R u+w '" + root + "' 2>/dev/null; rm -rf '" + root + "'";
    (void)std::system(cmd.c_str());
    for (const auto& s : saved)
      s.set ? (void)::setenv(s.name, s.value.c_str(), 1) : (void)::unsetenv(s.name);
  }
  fs::Ref Ref(const std::string& path) {
    fs::Ref r;
    EXPECT_EQ(fs::MakeRef(path.c_str(), r, nullptr), 0) << path;
    return r;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a symbolic link counts as existing even when its target
    // does not.
    return ::lstat(path.c_str(), &st) == 0;
  }

  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  std::string root;
};

TEST_F(TempTree, ReadResourceFromAFilesResourceFork) {
  const std::string path = root + "/alias";
  std::ofstream(path) << "data fork";
  const fs::Ref file = Ref(path);
  // No resource fork yet: nothing.
  EXPECT_EQ(ReadResource(&file, kAlis, 0), nullptr);
  EXPECT_EQ(ReadResource(nullptr, kAlis, 0), nullptr);
  EXPECT_EQ(Read1Resource(-1, kAlis, 0), nullptr);

  const std::string fork = BuildFork({{kAlis, 0, "record"}});
  int16_t ref = -1;
  // The second argument selects the resource fork. The fork is closed after writing, so the read
  // below opens it afresh.
  ASSERT_EQ(fs::OpenFork(file, true, fs::kRdWrPerm, ref), 0);
  ASSERT_EQ(fs::WriteFork(ref, fs::kFSFromStart, 0, fork.size(), fork.data(), nullptr), 0);
  fs::CloseFork(ref);

  plat::Handle h = ReadResource(&file, kAlis, 0);
  ASSERT_NE(h, nullptr);
  // The data has no terminator, so its length comes from the handle. The caller owns the handle
  // and must dispose of it.
  EXPECT_EQ(std::string(*h, plat::GetHandleSize(h)), "record");
  plat::DisposeHandle(h);
  EXPECT_EQ(ReadResource(&file, kAlis, 1), nullptr);
}

TEST_F(TempTree, DeletingATreeWithLockedItems) {
  const std::string top = root + "/top";
  ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((top + "/sub").c_str(), 0755), 0);
  std::ofstream(top + "/locked.txt") << "x";
  std::ofstream(top + "/sub/a.txt") << "a";
  std::ofstream(top + "/sub/b.txt") << "b";
  EXPECT_EQ(fs::SetLocked(Ref(top + "/locked.txt"), true), 0);
  EXPECT_EQ(fs::SetLocked(Ref(top + "/sub/a.txt"), true), 0);
  // The folder is locked last, after its files are in place. Deletion has to deal with a locked
  // folder as well as locked files.
  EXPECT_EQ(fs::SetLocked(Ref(top + "/sub"), true), 0);

  // A link inside the tree to a folder outside it goes as a link.
  const std::string outside = root + "/outside";
  ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
  std::ofstream(outside + "/keep.txt") << "keep";
  // If deletion followed this link, keep.txt outside the tree would disappear, which the check on
  // its contents would reveal.
  ASSERT_EQ(::symlink(outside.c_str(), (top + "/link").c_str()), 0);

  const fs::Ref ref = Ref(top);
  EXPECT_EQ(FSDeleteObjects(&ref), 0);
  EXPECT_FALSE(Exists(top));
  EXPECT_EQ(Read(outside + "/keep.txt"), "keep");

  // A plain locked file: only that file goes.
  std::ofstream(root + "/one") << "1";
  std::ofstream(root + "/two") << "2";
  EXPECT_EQ(fs::SetLocked(Ref(root + "/one"), true), 0);
  const fs::Ref one = Ref(root + "/one");
  EXPECT_EQ(FSDeleteObjects(&one), 0);
  EXPECT_FALSE(Exists(root + "/one"));
  EXPECT_TRUE(Exists(root + "/two"));

  EXPECT_EQ(FSDeleteObjects(nullptr), -50);
  // The reference outlives its file, so using it again reports -43, while a null reference gives
  // -50.
  EXPECT_EQ(FSDeleteObjects(&one), -43); // gone already
}

// The log ------------------------------------------------------------------------------

std::string LogFolder(const std::string& root) { return root + "/data/Tovik/Kelvra ZS5"; }

TEST_F(TempTree, LogEntriesAsTheyAreLaidOut) {
  using namespace KelvraCommon;
  EXPECT_EQ(GetLogLevel(), 0);
  LogString("%d items", 3); // no log: nothing, no crash
  KelvraLog* log = CreateLog(nullptr);
  ASSERT_NE(log, nullptr);
  // While a log is open, a second call returns the same one and ignores the new name; the check
  // for Other.txt below confirms that no second file is made.
  EXPECT_EQ(CreateLog("Other.txt"), log);
  EXPECT_EQ(GetLogLevel(), 3);
  LogString("%d items", 3);
  // The percent signs are in the argument, not the format, so they must reach the file unchanged.
  LogString("%s", "100% sure %d");
  LogFloat(CString("ratio"), 0.5f);
  // The CString overload writes its text as it is, without the paragraph tags the formatted
  // overload adds.
  LogString(CString("raw\n"));
  { StLogEvent step("Load ZString file for strings"); }
  // Level 0 silences entries even though the log is still open.
  SetLogLevel(0);
  LogString("silenced");
  // The log is closed before the file is read, so buffered text cannot be missed.
  CloseLog();

  const std::string text = Read(LogFolder(root) + "/KelvraLog.txt");
  EXPECT_EQ(text.substr(0, 17), "<p>3 items</p>\n<p");
  EXPECT_NE(text.find("<p>100% sure %d</p>\n"), std::string::npos);
  EXPECT_NE(text.find("<TestData key='ratio' type='float' value='0.5'/>\n"), std::string::npos);
  EXPECT_NE(text.find("\nraw\n"), std::string::npos);
  EXPECT_NE(text.find("<p>    Load ZString file for strings: "), std::string::npos);
  EXPECT_NE(text.find(" ms</p>\n"), std::string::npos);
  EXPECT_EQ(text.find("silenced"), std::string::npos);
  EXPECT_FALSE(Exists(LogFolder(root) + "/Other.txt"));
  // The launch-time table is searched with the upper-case spelling, while the entry in the log
  // keeps the spelling passed in.
  EXPECT_EQ(StLogEvent::sComponentLaunchTimes.count(CString("LOAD ZSTRING FILE FOR STRINGS")), 1u);

  // Creating the log again empties the file.
  ASSERT_NE(CreateLog(nullptr), nullptr);
  CloseLog();
  EXPECT_EQ(Read(LogFolder(root) + "/KelvraLog.txt"), "");
}

TEST_F(TempTree, LogNameFromAPreferenceStaysALeafInTheLogFolder) {
  using namespace KelvraCommon;
  // Names that would leave the folder, and names that stand for a folder, fall back to the default
  // file name. Creating the log empties the file, so each round finds exactly one entry.
  for (const char* name : {"../escape.txt", "/tmp/abs.txt", ".", ".."}) {
    ASSERT_NE(CreateLog(name), nullptr) << name;
    LogString("entry");
    CloseLog();
    EXPECT_EQ(Read(LogFolder(root) + "/KelvraLog.txt"), "<p>entry</p>\n") << name;
  }
  // This is where the first name would have landed, one level above the log folder.
  EXPECT_FALSE(Exists(root + "/data/Tovik/escape.txt"));

  // A symbolic link where the log goes is not followed.
  const std::string target = root + "/victim.txt";
  std::ofstream(target) << "precious";
  // The rounds above have already created the log folder, so the link can be placed in it.
  // Refusing the link must also leave its target untruncated.
  ASSERT_EQ(::symlink(target.c_str(), (LogFolder(root) + "/Linked.txt").c_str()), 0);
  EXPECT_EQ(CreateLog("Linked.txt"), nullptr);
  EXPECT_EQ(Read(target), "precious");
}

TEST(LogEvent, ValuesInSecondsWithThreeDecimals) {
  struct Case {
    double ms;
    const char* text;
  };
  // Whole seconds lose their decimals, so 2000 gives 2, while other values keep all three: 1500
  // gives 1.500 and 7 gives 0.007.
  for (const Case& c : {Case{1500, "1.500"}, Case{1005, "1.005"}, Case{2000, "2"}, Case{7, "0.007"},
                        Case{0, "0"}}) {
    const CString v = KelvraCommon::EventValue(c.ms);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.UTF8Bytes()), v.Bytes()), c.text);
  }
}

} // namespace
} // namespace Tarvo
