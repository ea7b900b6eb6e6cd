//===- platform/tests/PlatCopyTests.cpp -----------------------------------===//
//
// Copies that fail part-way leave nothing behind, the partial copies of
// killed processes are swept, the test faults, the check of a finished
// copy against its source, and putting a trashed item back.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatCopyTesting.h"
#include "platform/fs/PlatFS.h"
#include "platform/fs/PlatTrash.h"

namespace fs = plat::fs;

namespace {

class PlatCopy : public ::testing::Test {
protected:
  void SetUp() override {
    std::string templ = std::filesystem::temp_directory_path().string() + "/platcopy-XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    char real[PATH_MAX];
    ASSERT_NE(::realpath(templ.c_str(), real), nullptr);
    fRoot = real;
    std::filesystem::create_directories(fRoot + "/from/tree/inner");
    std::filesystem::create_directories(fRoot + "/to");
    ASSERT_EQ(fs::MakeRef((fRoot + "/to").c_str(), fTo, nullptr), 0);
  }
  void TearDown() override {
    fs::SetCopyFaultForTesting(fs::CopyFault());
    std::filesystem::remove_all(fRoot);
  }

  fs::Ref Write(const std::string& leaf, const std::string& bytes) {
    const std::string path = fRoot + "/from/" + leaf;
    std::ofstream(path, std::ios::binary) << bytes;
    fs::Ref ref;
    EXPECT_EQ(fs::MakeRef(path.c_str(), ref, nullptr), 0);
    return ref;
  }
  fs::Ref RefOf(const std::string& path) {
    fs::Ref ref;
    EXPECT_EQ(fs::MakeRef(path.c_str(), ref, nullptr), 0);
    return ref;
  }
  /// The names in the target folder, hidden ones included.
  std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fRoot + "/to"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::string fRoot;
  fs::Ref fTo;
};

TEST_F(PlatCopy, AFaultedCopyLeavesTheSourceAndNoPartialItem) {
  const std::string data(300000, 'k');
  fs::Ref file = Write("big.bin", data);
  Write("tree/inner/a.txt", "alpha");
  Write("tree/b.txt", std::string(5000, 'b'));
  fs::Ref tree = RefOf(fRoot + "/from/tree");
  struct Case {
    const char* what;
    fs::CopyFault fault;
    int16_t expected;
  };
  fs::CopyFault afterBytes;
  afterBytes.afterBytes = true;
  afterBytes.bytes = 1000;
  fs::CopyFault atRename;
  atRename.atRename = true;
  atRename.error = 5; // EIO
  const Case cases[] = {
      {"full disk after 1000 bytes", afterBytes, -34},
      {"failing rename", atRename, -36},
  };
  for (const Case& c : cases) {
    for (const fs::Ref* source : {&file, &tree}) {
      fs::SetCopyFaultForTesting(c.fault);
      EXPECT_EQ(fs::CopyObject(*source, fTo, std::string(), false, nullptr, nullptr), c.expected)
          << c.what << " " << source->path;
      EXPECT_TRUE(TargetNames().empty()) << c.what << " " << source->path;
    }
  }
  EXPECT_EQ(Read(fRoot + "/from/big.bin"), data);
  EXPECT_EQ(Read(fRoot + "/from/tree/inner/a.txt"), "alpha");
  // The fault was spent on one copy each time: the next one goes through.
  fs::Ref copy;
  ASSERT_EQ(fs::CopyObject(file, fTo, std::string(), false, nullptr, &copy), 0);
  EXPECT_EQ(Read(copy.path), data);

  // A fault kept armed fails every copy; a default one disarms it.
  afterBytes.count = -1;
  fs::SetCopyFaultForTesting(afterBytes);
  EXPECT_EQ(fs::CopyObject(tree, fTo, std::string(), false, nullptr, nullptr), -34);
  EXPECT_EQ(fs::CopyObject(tree, fTo, std::string(), false, nullptr, nullptr), -34);
  fs::SetCopyFaultForTesting(fs::CopyFault());
  EXPECT_EQ(fs::CopyObject(tree, fTo, std::string(), false, nullptr, nullptr), 0);
}

TEST_F(PlatCopy, PartialCopiesOfKilledProcessesAreSweptByTheNextCopyIntoTheirFolder) {
  // A move across volumes copies first: a file and a folder tree, each
  // copy killed part-way in a process of its own. Each leaves its partial
  // copy, and the next copy into the folder (the killed one's too) sweeps
  // the one before.
  const fs::Ref big = Write("big.bin", std::string(9u << 20, 'b'));
  Write("tree/inner/big.bin", std::string(9u << 20, 't'));
  const fs::Ref tree = RefOf(fRoot + "/from/tree");
  for (const fs::Ref& source : {big, tree}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      fs::CopyControl control;
      control.interval = 0;
      control.progress = [](uint64_t, uint64_t, void*) { ::raise(SIGKILL); };
      fs::CopyObject(source, fTo, "", false, &control, nullptr);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "killed mid-copy";
    const std::vector<std::string> partial = TargetNames();
    ASSERT_EQ(partial.size(), 1u) << ::testing::PrintToString(partial);
    const std::string leaf = source.path.substr(source.path.rfind('/') + 1);
    EXPECT_EQ(partial[0].rfind("." + leaf + ".copy-" + std::to_string(child) + "-", 0), 0u) << partial[0];
  }

  // A live process's partial copy stays: this one's, and one of a process
  // that is still copying. Names that only look alike are the user's.
  int hold[2];
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t live = ::fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    char c;
    ::close(hold[1]);
    while (::read(hold[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(hold[0]);
  const std::string mine = ".mine.jpg.copy-" + std::to_string(::getpid()) + "-0-1a2b";
  const std::string theirs = ".theirs.jpg.copy-" + std::to_string(live) + "-3-ff";
  const std::vector<std::string> kept = {mine, theirs, "notes.copy-1-2-3", ".a.copy-x-1-2", ".b.copy-1-2",
                                         ".c.copy-1-2-3z"};
  for (const std::string& name : kept)
    std::ofstream(fRoot + "/to/" + name) << "kept";
  ASSERT_EQ(fs::CopyObject(Write("small.txt", "small"), fTo, "", false, nullptr, nullptr), 0);
  std::vector<std::string> expected = kept;
  expected.push_back("small.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TargetNames(), expected);

  // Its process gone, the other one goes too (swept on request: the folder
  // was swept in this run already).
  ::close(hold[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(live, &status, 0), live);
  EXPECT_EQ(fs::RemoveStaleCopies(fRoot + "/to", true), 0);
  EXPECT_EQ(fs::RemoveStaleCopies(fRoot + "/to", false), 1);
  EXPECT_FALSE(std::filesystem::exists(fRoot + "/to/" + theirs));
  EXPECT_TRUE(std::filesystem::exists(fRoot + "/to/" + mine));
}

TEST_F(PlatCopy, TheCrossDeviceFaultMakesMovesAnswerAsAcrossVolumes) {
  fs::Ref file = Write("a.txt", "a");
  fs::CopyFault fault;
  fault.crossDevice = true;
  fs::SetCopyFaultForTesting(fault);
  EXPECT_EQ(fs::MoveObject(file, fTo, std::string(), false, nullptr), -1303);
  EXPECT_TRUE(TargetNames().empty());
  // Copies are not touched by it.
  EXPECT_EQ(fs::CopyObject(file, fTo, std::string(), false, nullptr, nullptr), 0);
  fs::SetCopyFaultForTesting(fs::CopyFault());
  EXPECT_EQ(fs::MoveObject(RefOf(fRoot + "/to/a.txt"), RefOf(fRoot + "/from/tree"),
                           std::string(), false, nullptr),
            0);
}

TEST_F(PlatCopy, AFinishedCopyIsCheckedAgainstItsSourceAsItWas) {
  Write("tree/inner/a.txt", "alpha");
  Write("tree/b.txt", std::string(70000, 'b'));
  fs::Ref tree = RefOf(fRoot + "/from/tree");
  fs::TreeStamp before;
  ASSERT_EQ(fs::StampTree(tree, before), 0);
  ASSERT_EQ(before.entries.size(), 4u);
  EXPECT_EQ(before.entries[0].relative, "");
  EXPECT_EQ(before.entries[0].kind, 'd');
  fs::CopyControl control;
  control.sync = true;
  fs::Ref copy;
  ASSERT_EQ(fs::CopyObject(tree, fTo, std::string(), false, &control, &copy), 0);
  EXPECT_EQ(fs::VerifyCopy(tree, before, copy), 0);

  // One byte changed in the copy, the same size.
  {
    std::fstream out(copy.path + "/b.txt", std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(1234);
    out.put('x');
  }
  EXPECT_EQ(fs::VerifyCopy(tree, before, copy), -1302);
  std::filesystem::remove_all(copy.path);
  ASSERT_EQ(fs::CopyObject(tree, fTo, std::string(), false, &control, &copy), 0);
  EXPECT_EQ(fs::VerifyCopy(tree, before, copy), 0);

  // The source changed since its stamp: a new date, a new file, a file
  // replaced by another of the same size and date.
  const std::string a = fRoot + "/from/tree/inner/a.txt";
  struct stat st;
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
  EXPECT_EQ(fs::VerifyCopy(tree, before, copy), -1302);
  ASSERT_EQ(fs::StampTree(tree, before), 0);
  std::filesystem::remove_all(copy.path);
  ASSERT_EQ(fs::CopyObject(tree, fTo, std::string(), false, &control, &copy), 0);
  EXPECT_EQ(fs::VerifyCopy(tree, before, copy), 0);
  Write("tree/late.txt", "late");
  EXPECT_EQ(fs::VerifyCopy(tree, before, copy), -1302);
  std::filesystem::remove(fRoot + "/from/tree/late.txt");
  std::filesystem::copy_file(a, a + ".new");
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  timespec same[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, (a + ".new").c_str(), same, 0), 0);
  std::filesystem::rename(a + ".new", a);
  EXPECT_EQ(fs::VerifyCopy(tree, before, copy), -1302) << "another inode";
}

TEST_F(PlatCopy, ASyncedCopyReadsItsFilesBackAsItGoesAndKeepsEveryFailure) {
  // The first file is flushed and read back while the later ones are
  // copied: a failure there must still reach the copy's answer.
  Write("tree/a.bin", std::string(300000, 'a'));
  Write("tree/inner/b.bin", std::string(200000, 'b'));
  Write("tree/inner/c.txt", "c");
  Write("tree/empty", "");
  const fs::Ref tree = RefOf(fRoot + "/from/tree");
  fs::TreeStamp before;
  ASSERT_EQ(fs::StampTree(tree, before), 0);
  struct Case {
    const char* what;
    int flushFile, readBackFile;
    int16_t copied, checked;
  };
  const Case cases[] = {
      {"every file matches", 0, 0, 0, 0},
      {"the first file reads back other bytes", 0, 1, 0, -1302},
      {"the last file reads back other bytes", 0, 4, 0, -1302},
      {"the first file's flush fails", 1, 0, -36, 1},
  };
  for (const Case& c : cases) {
    fs::CopyFault fault;
    fault.flushFile = c.flushFile;
    fault.readBackFile = c.readBackFile;
    fault.error = EIO;
    fs::SetCopyFaultForTesting(fault);
    fs::CopyControl control;
    control.sync = true;
    int16_t checked = 1;
    control.dataCheck = &checked;
    fs::Ref copy;
    EXPECT_EQ(fs::CopyObject(tree, fTo, std::string(), false, &control, &copy), c.copied) << c.what;
    EXPECT_EQ(checked, c.checked) << c.what;
    if (c.copied != 0) {
      EXPECT_TRUE(TargetNames().empty()) << c.what;
      continue;
    }
    EXPECT_EQ(Read(copy.path + "/a.bin"), std::string(300000, 'a')) << c.what;
    EXPECT_EQ(Read(copy.path + "/inner/b.bin"), std::string(200000, 'b')) << c.what;
    EXPECT_EQ(fs::VerifyCopy(tree, before, copy, true), 0) << c.what;
    // Without reading the data again, a changed source is still seen.
    Write("tree/late.txt", "late");
    EXPECT_EQ(fs::VerifyCopy(tree, before, copy, true), -1302) << c.what;
    std::filesystem::remove(fRoot + "/from/tree/late.txt");
    std::filesystem::remove_all(copy.path);
  }
}

TEST(PlatCrc32, MatchesZlibAtEveryLengthAndAlignmentAndWhenContinued) {
  std::vector<unsigned char> bytes(70000);
  uint64_t state = 88172645463325252ull;
  for (unsigned char& b : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    b = static_cast<unsigned char>(state);
  }
  EXPECT_EQ(fs::Crc32(0, "123456789", 9), 0xCBF43926u);
  for (std::size_t offset = 0; offset < 17; ++offset)
    for (std::size_t size = 0; size < 300; ++size)
      ASSERT_EQ(fs::Crc32(0, bytes.data() + offset, size),
                ::crc32(0, bytes.data() + offset, static_cast<uInt>(size)))
          << offset << " " << size;
  for (std::size_t size : {1023u, 4096u, 65536u + 48, 69999u}) {
    const uLong whole = ::crc32(0, bytes.data(), static_cast<uInt>(size));
    EXPECT_EQ(fs::Crc32(0, bytes.data(), size), whole) << size;
    for (std::size_t cut : {std::size_t(1), std::size_t(63), std::size_t(64), size / 2, size - 65}) {
      const uint32_t first = fs::Crc32(0, bytes.data(), cut);
      EXPECT_EQ(fs::Crc32(first, bytes.data() + cut, size - cut), whole) << size << " " << cut;
    }
  }
}

TEST_F(PlatCopy, ManyFilesInFlightAtBlockEdgesReadBackWholeAndAFailureAmongThemIsKept) {
  // More files than are flushed and read back at once, of sizes on either
  // side of the disk's blocks and of the read-back's buffer, each of its
  // own bytes: every one must read back whole and be checked against its
  // own source, and a failure of any of them must reach the answer.
  const std::size_t edges[] = {0, 1, 4095, 4096, 4097, (1u << 20) - 1, 1u << 20, (1u << 20) + 4096,
                               (1u << 20) + 5};
  std::vector<std::string> contents;
  for (int i = 0; i < 40; ++i) {
    std::string bytes(edges[std::size_t(i) % std::size(edges)], '\0');
    for (std::size_t b = 0; b < bytes.size(); ++b)
      bytes[b] = char((b * 31 + std::size_t(i) * 7) >> 3);
    contents.push_back(bytes);
    Write("tree/inner/f" + std::to_string(i), bytes);
  }
  const fs::Ref tree = RefOf(fRoot + "/from/tree");
  struct Case {
    const char* what;
    int flushFile, readBackFile;
    int16_t copied, checked;
  };
  const Case cases[] = {
      {"every file matches", 0, 0, 0, 0},
      {"a file among many reads back other bytes", 0, 23, 0, -1302},
      {"a file among many fails its flush", 23, 0, -36, 1},
  };
  for (const Case& c : cases) {
    fs::CopyFault fault;
    fault.flushFile = c.flushFile;
    fault.readBackFile = c.readBackFile;
    fault.error = EIO;
    fs::SetCopyFaultForTesting(fault);
    fs::CopyControl control;
    control.sync = true;
    int16_t checked = 1;
    control.dataCheck = &checked;
    fs::Ref copy;
    EXPECT_EQ(fs::CopyObject(tree, fTo, std::string(), false, &control, &copy), c.copied) << c.what;
    EXPECT_EQ(checked, c.checked) << c.what;
    if (c.copied != 0) {
      EXPECT_TRUE(TargetNames().empty()) << c.what;
      continue;
    }
    for (std::size_t i = 0; i < contents.size(); ++i)
      EXPECT_TRUE(Read(copy.path + "/inner/f" + std::to_string(i)) == contents[i]) << c.what << " " << i;
    std::filesystem::remove_all(copy.path);
  }
}

} // namespace

namespace {

TEST_F(PlatCopy, APutBackRestoresTheItemAndDropsItsInfoButNeverReplaces) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string had = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", (fRoot + "/data").c_str(), 1);
  const std::string trash = fRoot + "/data/Trash";
  std::string trashed;
  ASSERT_EQ(fs::MoveToTrash(Write("a.txt", "alpha"), nullptr, nullptr, trashed), 0);
  EXPECT_EQ(trashed, trash + "/files/a.txt");
  ASSERT_TRUE(std::filesystem::exists(trash + "/info/a.txt.trashinfo"));

  // Its place is taken meanwhile: nothing moves, the trash keeps both.
  Write("a.txt", "other");
  EXPECT_EQ(fs::PutBack(trashed, fRoot + "/from/a.txt"), fs::kDupFNErr);
  EXPECT_EQ(Read(fRoot + "/from/a.txt"), "other");
  EXPECT_EQ(Read(trashed), "alpha");
  EXPECT_TRUE(std::filesystem::exists(trash + "/info/a.txt.trashinfo"));

  std::filesystem::remove(fRoot + "/from/a.txt");
  EXPECT_EQ(fs::PutBack(trashed, fRoot + "/from/a.txt"), 0);
  EXPECT_EQ(Read(fRoot + "/from/a.txt"), "alpha");
  EXPECT_FALSE(std::filesystem::exists(trashed));
  EXPECT_FALSE(std::filesystem::exists(trash + "/info/a.txt.trashinfo"));
  EXPECT_EQ(fs::PutBack(trashed, fRoot + "/from/a.txt"), fs::kFnfErr) << "already back";
  EXPECT_EQ(fs::PutBack(fRoot + "/from/a.txt", fRoot + "/to/a.txt"), fs::kParamErr)
      << "only a trash entry is put back";
  EXPECT_EQ(Read(fRoot + "/from/a.txt"), "alpha");
  saved ? (void)::setenv("XDG_DATA_HOME", had.c_str(), 1) : (void)::unsetenv("XDG_DATA_HOME");
}

} // namespace
