//===- platform/tests/PlatFSTests.cpp -------------------------------------===//
//
// Tests of file references, catalogue information, forks, listing, volumes and
// standard folders of the platform layer.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/fs/PlatFS.h"
#include "platform/fs/PlatFSInternal.h"
#include "platform/fs/PlatItems.h"
#include "platform/sys/FourCC.h"
#include "platform/sys/PlatSys.h"

namespace fs = plat::fs;

namespace {

using plat::FourCC;

// Gives each test an empty folder of its own, as a path in fRoot and as a reference in fRootRef,
// and removes it with all its contents afterwards. Tests change files both through the platform
// layer and behind its back with plain system calls, then compare what the layer answers.
class PlatFS : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters in place, so the template must be a
    // writable string.
    std::string templ = std::filesystem::temp_directory_path().string() + "/platfs-XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    char real[PATH_MAX];
    // References carry canonical paths, and the tests compare them with fRoot plus a leaf. Without
    // this step those comparisons would fail wherever the temporary folder is reached through a
    // symbolic link.
    ASSERT_NE(::realpath(templ.c_str(), real), nullptr);
    fRoot = real;
    ASSERT_EQ(fs::MakeRef(fRoot.c_str(), fRootRef, nullptr), 0);
  }
  void TearDown() override { std::filesystem::remove_all(fRoot); }

  // The stream is a temporary and closes before the path is returned, so the bytes can be read at
  // once. A file already there is emptied and keeps its inode and attributes. The leaf may name a
  // subfolder, as in "d/._n0".
  std::string Write(const std::string& leaf, const std::string& bytes) {
    std::string path = fRoot + "/" + leaf;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string fRoot;
  fs::Ref fRootRef;
};

// The mapping is not one to one: ENOSPC and EFBIG both give -34, so an errno cannot be recovered
// from a result.
TEST(PlatFSCodes, ErrnoBecomesTheFileManagersCodes) {
  const struct {
    int err;
    int16_t code;
  } cases[] = {{0, 0},
               {ENOENT, -43},
               {EEXIST, -48},
               {EPERM, -45},
               {EACCES, -54},
               {EROFS, -44},
               {ENOSPC, -34},
               {EMFILE, -42},
               // clang-format off
               {ENOTEMPTY, -47}, {ENOTDIR, -120}, {ENAMETOOLONG, -1410}, {EISDIR, -1302},
               {EIO, -36},      {EXDEV, -1303}, {EFBIG, -34}};
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(fs::ErrnoToResult(c.err), c.code) << "errno " << c.err;
}

TEST(PlatFSCodes, DatesCountFrom1904InSixtyFifthousandthsOfASecond) {
  // 1 January 1970 is 2082844800 s after 1 January 1904.
  EXPECT_EQ(fs::DateFromUnix(0, 0), uint64_t(2082844800) << 16);
  // The seconds sit above the low 16 bits, which count 65536ths of a second. Half a second is
  // 32768 of them, 0x8000.
  EXPECT_EQ(fs::DateFromUnix(0, 500000000), (uint64_t(2082844800) << 16) | 0x8000);
  // This is one second before the first date that can be stored. It must stop at zero, as an
  // unsigned value below zero would wrap to a date far in the future.
  EXPECT_EQ(fs::DateFromUnix(-2082844801, 0), 0u) << "before 1904";
  int64_t s;
  long ns;
  // A quarter of a second is exactly 16384 of 65536 parts, so it comes back unchanged. One part is
  // about 15259 ns, so finer values could not all survive the round trip.
  fs::DateToUnix(fs::DateFromUnix(1700000000, 250000000), s, ns);
  EXPECT_EQ(s, 1700000000);
  EXPECT_EQ(ns, 250000000);
  EXPECT_GT(fs::CurrentDate(), fs::DateFromUnix(1700000000, 0));
}

TEST(PlatFSCodes, NamesSwapSlashAndColonAndRejectWhatCannotBeALeaf) {
  std::string leaf;
  // A slash separates folders in a path and cannot be part of a leaf, so it is stored as a colon
  // and turned back when the name is read.
  ASSERT_TRUE(fs::LeafFromName("a/b", leaf));
  EXPECT_EQ(leaf, "a:b");
  EXPECT_EQ(fs::NameFromLeaf("a:b"), "a/b");
  for (const char* bad : {"", ".", ".."})
    EXPECT_FALSE(fs::LeafFromName(bad, leaf)) << bad;
  // The length is given because a string built from the bare literal would end at the zero byte
  // and be the valid name "a".
  EXPECT_FALSE(fs::LeafFromName(std::string("a\0b", 3), leaf));
}

TEST_F(PlatFS, ReferencesFollowTheObjectNotTheName) {
  Write("a", "1");
  fs::Ref a;
  ASSERT_EQ(fs::MakeChildRef(fRootRef, "a", a), 0);
  fs::Ref again;
  // The detour through "/./" must lead to the same object as the child reference and leave no
  // trace in the path.
  ASSERT_EQ(fs::MakeRef((fRoot + "/./a").c_str(), again, nullptr), 0);
  EXPECT_EQ(fs::CompareRefs(a, again), 0);
  EXPECT_EQ(again.path, fRoot + "/a") << "paths are canonical";

  // Replaced by another file of the same name: the old reference is stale.
  // The old file is kept under another name, so the new one cannot reuse its
  // inode number.
  ASSERT_EQ(::rename((fRoot + "/a").c_str(), (fRoot + "/a.old").c_str()), 0);
  Write("a", "3");
  // The path exists again, but with another file behind it. Answering by path alone would give 0
  // here.
  EXPECT_EQ(fs::CheckRef(a), -43);
  EXPECT_EQ(fs::CompareRefs(fs::Ref(), fs::Ref()), -43) << "empty references equal nothing";
  fs::Ref missing;
  EXPECT_EQ(fs::MakeChildRef(fRootRef, "nothing", missing), -43);
  // The system would find ".." in any folder, so a plain lookup would succeed and lead out of the
  // parent. It is refused as a name, with a code other than the one for a missing item.
  EXPECT_EQ(fs::MakeChildRef(fRootRef, "..", missing), -37);
}

TEST_F(PlatFS, CatalogueInformationOfFilesFoldersAndRoots) {
  Write("f.txt", "hello");
  ASSERT_EQ(::mkdir((fRoot + "/d").c_str(), 0755), 0);
  fs::Ref file, folder;
  ASSERT_EQ(fs::MakeChildRef(fRootRef, "f.txt", file), 0);
  ASSERT_EQ(fs::MakeChildRef(fRootRef, "d", folder), 0);

  fs::CatalogInfo info;
  std::string name;
  fs::Ref parent;
  // Asks for all of the low 16 information bits at once, so one call fills every field checked
  // below.
  const uint32_t all = 0xFFFF;
  ASSERT_EQ(fs::GetCatalogInfo(file, all, &info, &name, &parent), 0);
  EXPECT_EQ(name, "f.txt");
  EXPECT_EQ(info.nodeFlags & fs::kNodeIsDirectory, 0);
  EXPECT_EQ(info.dataLogicalSize, 5u);
  EXPECT_EQ(info.rsrcLogicalSize, 0u);
  EXPECT_TRUE(parent.SameObject(fRootRef));
  EXPECT_GT(info.contentModDate, fs::DateFromUnix(1600000000, 0));
  EXPECT_GT(info.parentDirID, fs::kRootFolderID);
  EXPECT_TRUE(S_ISREG(info.mode));
  // The file was made by this process, so its owner is the effective user.
  EXPECT_EQ(info.userID, ::geteuid());

  // Asks for two kinds of information and passes null for the name and the parent, which a caller
  // may leave out.
  ASSERT_EQ(fs::GetCatalogInfo(folder, fs::kCatInfoNodeFlags | fs::kCatInfoValence, &info, nullptr,
                               nullptr),
            0);
  EXPECT_NE(info.nodeFlags & fs::kNodeIsDirectory, 0);
  EXPECT_EQ(info.valence, 0u);

  fs::Ref root;
  ASSERT_EQ(fs::MakeRef("/", root, nullptr), 0);
  ASSERT_EQ(
      fs::GetCatalogInfo(root, fs::kCatInfoParentDirID | fs::kCatInfoNodeID, &info, &name, &parent),
      0);
  EXPECT_EQ(info.parentDirID, fs::kRootParentID);
  EXPECT_EQ(info.nodeID, fs::kRootFolderID);
  // The parent still holds the test folder from the first call, so it has to be emptied, not
  // merely left alone, when the item has no parent.
  EXPECT_TRUE(parent.IsNull());

  // The root of a mount the volume list leaves out (a pseudo file system
  // such as /proc) is named by its place, not "/" as the system's root is.
  fs::Ref proc;
  ASSERT_EQ(fs::MakeRef("/proc", proc, nullptr), 0);
  ASSERT_EQ(fs::GetCatalogInfo(proc, 0, nullptr, &name, nullptr), 0);
  EXPECT_EQ(name, "proc");
}

TEST_F(PlatFS, FinderInformationIsKeptBesideTheFile) {
  Write("f", "x");
  fs::Ref file;
  ASSERT_EQ(fs::MakeChildRef(fRootRef, "f", file), 0);
  fs::CatalogInfo info;
  ASSERT_EQ(fs::GetCatalogInfo(file, fs::kCatInfoFinderInfo, &info, nullptr, nullptr), 0);
  EXPECT_EQ(info.finderInfo[0], 0) << "zeros when nothing is stored";
  // The first eight bytes are the four-character file type followed by the four-character creator.
  std::memcpy(info.finderInfo, "JPEGKlvr", 8);
  ASSERT_EQ(fs::SetCatalogInfo(file, fs::kCatInfoFinderInfo, info), 0);
  // Read into a fresh record, so the bytes compared must come from storage and not from the record
  // that was written.
  fs::CatalogInfo back;
  ASSERT_EQ(fs::GetCatalogInfo(file, fs::kCatInfoFinderInfo, &back, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back.finderInfo), 8), "JPEGKlvr");
}

TEST_F(PlatFS, FinderInformationStoredShortOrLongReadsAsItsRecordSize) {
  // Stored by another program: fewer bytes read with zeros after them,
  // more are cut at the record's 32.
  struct Case {
    std::string stored, finder, extended;
  };
  const std::string zeros(16, '\0');
  // The first row stores 10 bytes: they fill part of the 16-byte Finder record, six zeros follow,
  // and the extended record is all zeros. The second stores 36: 16 go to each record and the last
  // four, "tail", are dropped.
  const Case cases[] = {
      {"ABCDEFGHIJ", std::string("ABCDEFGHIJ") + std::string(6, '\0'), zeros},
      {std::string(16, 'a') + std::string(16, 'b') + "tail", std::string(16, 'a'),
       std::string(16, 'b')}};
  for (const Case& c : cases) {
    // The second pass rewrites the same file. Its attribute from the first pass is still there,
    // and setxattr with no flags replaces it.
    Write("g", "x");
    const std::string path = fRoot + "/g";
    ASSERT_EQ(::setxattr(path.c_str(), fs::internal::kFinderInfoAttr, c.stored.data(),
                         c.stored.size(), 0),
              0);
    fs::Ref file;
    ASSERT_EQ(fs::MakeChildRef(fRootRef, "g", file), 0);
    fs::CatalogInfo info;
    ASSERT_EQ(fs::GetCatalogInfo(file, fs::kCatInfoFinderInfo | fs::kCatInfoFinderXInfo, &info,
                                 nullptr, nullptr),
              0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.finderInfo), 16), c.finder);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.extFinderInfo), 16), c.extended);
  }
}

TEST(PlatFSAppleDouble, RoundTripsAndRefusesBrokenFiles) {
  const std::string info("TEXTttxt", 8), rsrc("resource bytes");
  const std::string file = fs::BuildAppleDouble(info, rsrc);
  std::string gotInfo, gotRsrc;
  ASSERT_TRUE(fs::ParseAppleDouble(file, &gotInfo, &gotRsrc));
  // Eight bytes went in, but the Finder entry has a fixed size of 32, so the rest comes back as
  // padding.
  EXPECT_EQ(gotInfo.size(), 32u);
  EXPECT_EQ(gotInfo.substr(0, 8), info);
  EXPECT_EQ(gotRsrc, rsrc);

  EXPECT_FALSE(fs::ParseAppleDouble(file.substr(0, 20), &gotInfo, &gotRsrc)) << "cut header";
  std::string badMagic = file;
  // Changes the last byte of the four-byte magic number at the start.
  badMagic[3] = 0;
  EXPECT_FALSE(fs::ParseAppleDouble(badMagic, &gotInfo, &gotRsrc));
  std::string tooManyEntries = file;
  // The entry count is a big-endian 16-bit number at offset 24, after the magic, the version and
  // 16 filler bytes. A high byte of 0xFF claims at least 65280 entries of 12 bytes, far more than
  // this file can hold.
  tooManyEntries[24] = char(0xFF);
  EXPECT_FALSE(fs::ParseAppleDouble(tooManyEntries, &gotInfo, &gotRsrc));
  // The resource entry's length runs past the end of the file.
  std::string longEntry = file;
  // The header takes 26 bytes and the first entry 12. The length stands 8 bytes into the second
  // entry, after its id and offset, so a high byte of 0x7F claims more than 2 billion bytes.
  longEntry[26 + 12 + 8] = char(0x7F);
  EXPECT_FALSE(fs::ParseAppleDouble(longEntry, &gotInfo, &gotRsrc));
}

TEST_F(PlatFS, DataForksReadAndWriteAtPositions) {
  Write("f", "0123456789");
  fs::Ref file;
  ASSERT_EQ(fs::MakeChildRef(fRootRef, "f", file), 0);
  int16_t fork;
  ASSERT_EQ(fs::OpenFork(file, false, fs::kRdWrPerm, fork), 0);
  char buffer[16] = {};
  uint64_t actual = 0;
  // Ten bytes are asked for from position 6 of a ten-byte file. The four that exist are delivered
  // along with the end-of-file result, so a caller must look at the actual count even when the
  // call reports an error.
  EXPECT_EQ(fs::ReadFork(fork, fs::kFSFromStart, 6, 10, buffer, &actual), -39)
      << "runs past the end";
  EXPECT_EQ(actual, 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  uint64_t mark;
  ASSERT_EQ(fs::GetForkPosition(fork, mark), 0);
  EXPECT_EQ(mark, 10u) << "the mark moved by what was read";

  // The fork is 10 bytes long and the mark is at 10. Position 11 lies past the end and 10 - 11
  // lies before the start; both are refused with the same code.
  EXPECT_EQ(fs::SetForkPosition(fork, fs::kFSFromStart, 11), -40);
  EXPECT_EQ(fs::SetForkPosition(fork, fs::kFSFromMark, -11), -40);
  // An offset of zero from the logical end appends, so 10 bytes become 13.
  ASSERT_EQ(fs::WriteFork(fork, fs::kFSFromLEOF, 0, 3, "abc", &actual), 0);
  uint64_t size;
  ASSERT_EQ(fs::GetForkSize(fork, size), 0);
  EXPECT_EQ(size, 13u);
  // The append left the mark beyond byte 4. Cutting the fork there would leave the mark outside
  // it, which is why the mark is pulled back.
  ASSERT_EQ(fs::SetForkSize(fork, fs::kFSFromStart, 4), 0);
  ASSERT_EQ(fs::GetForkPosition(fork, mark), 0);
  EXPECT_EQ(mark, 4u) << "the mark follows a shortening";
  EXPECT_EQ(fs::CloseFork(fork), 0);
  // No fork is opened between the two calls, so the number cannot have been handed out again and
  // must be unknown now.
  EXPECT_EQ(fs::CloseFork(fork), -38);
  EXPECT_EQ(fs::GetForkSize(-1, size), -38);

  ASSERT_EQ(fs::OpenFork(file, false, fs::kRdPerm, fork), 0);
  EXPECT_EQ(fs::WriteFork(fork, fs::kFSAtMark, 0, 1, "x", nullptr), -61) << "opened for reading";
  fs::CloseFork(fork);
  EXPECT_EQ(fs::OpenFork(fRootRef, false, fs::kRdPerm, fork), -1302) << "a folder has no forks";
}

// The layer has to go on after a short write until all bytes are written or the system reports an
// error. Taking the first short count as success would lose the rest of the data unnoticed.
TEST_F(PlatFS, AWriteTheSystemCutsShortNeverAnswersSuccess) {
  Write("limited", "");
  fs::Ref file;
  ASSERT_EQ(fs::MakeChildRef(fRootRef, "limited", file), 0);
  // A file-size limit makes the system write only the bytes below it; the
  // rest must be tried and its failure reported. The limit is per process,
  // so the write runs in a fresh copy of this program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // SIGXFSZ is ignored because it would otherwise kill the process before the write could return.
  // Of 200 bytes the first 100 fit; the next attempt fails with EFBIG, which becomes -34. The
  // child exits with 0 if both the code and the count of 100 are right, with 1 if not, and with 2
  // if the fork did not open.
  EXPECT_EXIT(
      {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 100;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int16_t fork;
        if (fs::OpenFork(file, false, fs::kRdWrPerm, fork) != 0)
          std::exit(2);
        const std::string bytes(200, 'x');
        uint64_t actual = 0;
        const int16_t err =
            fs::WriteFork(fork, fs::kFSFromStart, 0, bytes.size(), bytes.data(), &actual);
        const bool ok = err == -34 && actual == 100;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(PlatFS, ResourceForksAreEmptyUntilWritten) {
  Write("f", "data");
  fs::Ref file;
  ASSERT_EQ(fs::MakeChildRef(fRootRef, "f", file), 0);
  int16_t fork;
  ASSERT_EQ(fs::OpenFork(file, true, fs::kRdWrPerm, fork), 0);
  // Starts at a wrong value, so the zero checked below must have been written by the call.
  uint64_t size = 99;
  ASSERT_EQ(fs::GetForkSize(fork, size), 0);
  EXPECT_EQ(size, 0u);
  // Starts two bytes into an empty fork. The gap is filled with zeros, so the fork becomes 2 + 3 =
  // 5 bytes long.
  ASSERT_EQ(fs::WriteFork(fork, fs::kFSFromStart, 2, 3, "rsr", nullptr), 0);
  fs::CloseFork(fork);

  ASSERT_EQ(fs::OpenFork(file, true, fs::kRdPerm, fork), 0);
  char buffer[5];
  ASSERT_EQ(fs::ReadFork(fork, fs::kFSFromStart, 0, 5, buffer, nullptr), 0);
  // The length is given because the expected text begins with zero bytes, at which a plain literal
  // would end.
  EXPECT_EQ(std::string(buffer, 5), std::string("\0\0rsr", 5));
  fs::CloseFork(fork);
  fs::CatalogInfo info;
  ASSERT_EQ(fs::GetCatalogInfo(file, fs::kCatInfoRsrcSizes | fs::kCatInfoDataSizes, &info, nullptr,
                               nullptr),
            0);
  EXPECT_EQ(info.rsrcLogicalSize, 5u);
  EXPECT_EQ(info.dataLogicalSize, 4u) << "the data fork is untouched";
}

// Whole-file replacement -----------------------------------------------------------

class PlatFSReplace : public PlatFS {
protected:
  // The AppleDouble switch is not part of the fixture, so it outlives a test that sets it. It is
  // turned off here because this runs after a failed assertion as well; later tests would
  // otherwise store their data in companion files.
  void TearDown() override {
    fs::internal::SetAppleDoubleOnly(false);
    PlatFS::TearDown();
  }

  // Uses EXPECT because the fatal assertions of GoogleTest return without a value and so cannot
  // stand in a function that returns one.
  std::string Read(const std::string& leaf) {
    std::string bytes;
    EXPECT_TRUE(fs::ReadSmallFile(fRoot + "/" + leaf, bytes, 1 << 20)) << leaf;
    return bytes;
  }
  // Looks the leaf up afresh at each use. A reference follows the object and not the name, so one
  // kept from before a replacement could be stale.
  fs::Ref RefOf(const std::string& leaf) {
    fs::Ref ref;
    EXPECT_EQ(fs::MakeChildRef(fRootRef, leaf, ref), 0) << leaf;
    return ref;
  }
  // The array type admits a literal of exactly eight characters and its terminator, so the copy of
  // eight bytes cannot run past the end. The record's other bytes are written too, not merged with
  // what was stored.
  void SetType(const std::string& leaf, const char (&typeCreator)[9]) {
    fs::CatalogInfo info;
    std::memcpy(info.finderInfo, typeCreator, 8);
    ASSERT_EQ(fs::SetCatalogInfo(RefOf(leaf), fs::kCatInfoFinderInfo, info), 0);
  }
  std::string TypeOf(const std::string& leaf) {
    fs::CatalogInfo info;
    EXPECT_EQ(fs::GetCatalogInfo(RefOf(leaf), fs::kCatInfoFinderInfo, &info, nullptr, nullptr), 0);
    return std::string(reinterpret_cast<const char*>(info.finderInfo), 8);
  }
  void WriteResource(const std::string& leaf, const std::string& bytes) {
    int16_t fork;
    ASSERT_EQ(fs::OpenFork(RefOf(leaf), true, fs::kRdWrPerm, fork), 0);
    ASSERT_EQ(fs::WriteFork(fork, fs::kFSFromStart, 0, bytes.size(), bytes.data(), nullptr), 0);
    fs::CloseFork(fork);
  }
  // The size is asked for first and the buffer made to fit, so a fork of any length can be
  // compared whole.
  std::string ReadResource(const std::string& leaf) {
    int16_t fork;
    EXPECT_EQ(fs::OpenFork(RefOf(leaf), true, fs::kRdPerm, fork), 0);
    uint64_t size = 0;
    fs::GetForkSize(fork, size);
    std::string bytes(size, '\0');
    fs::ReadFork(fork, fs::kFSFromStart, 0, size, bytes.data(), nullptr);
    fs::CloseFork(fork);
    return bytes;
  }
  // Uses lstat, so a link would be described itself, not its target. The mask drops the file type
  // and keeps the permission bits.
  mode_t ModeOf(const std::string& leaf) {
    struct stat st;
    EXPECT_EQ(::lstat((fRoot + "/" + leaf).c_str(), &st), 0);
    return st.st_mode & 07777;
  }
  /// Nothing but the given leaves (no temporary file left behind).
  std::vector<std::string> Leaves() {
    std::vector<std::string> leaves;
    for (const auto& e : std::filesystem::directory_iterator(fRoot))
      leaves.push_back(e.path().filename().string());
    // A directory is read in no particular order, so the names are sorted before they are compared
    // with a list.
    std::sort(leaves.begin(), leaves.end());
    return leaves;
  }
};

TEST_F(PlatFSReplace, KeepsEveryAttributeAndThePermissions) {
  Write("f", "first");
  SetType("f", "TEXTKvra");
  WriteResource("f", "fork bytes");
  const std::string path = fRoot + "/f";
  ASSERT_EQ(::setxattr(path.c_str(), "user.kelvra.test", "note", 4, 0), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

  // The Finder type, the resource fork, a foreign attribute and an unusual mode are all in place
  // before this call. Writing a new file under the old name would lose them unless they were
  // carried over.
  ASSERT_EQ(fs::ReplaceFileContents(fRoot, "f", "second version", 14), 0);
  EXPECT_EQ(Read("f"), "second version");
  EXPECT_EQ(TypeOf("f"), "TEXTKvra");
  EXPECT_EQ(ReadResource("f"), "fork bytes");
  char note[8] = {};
  // The call returns the attribute's length and adds no terminator. The zeroed buffer supplies it
  // for the string comparison.
  EXPECT_EQ(::getxattr(path.c_str(), "user.kelvra.test", note, sizeof note), 4);
  EXPECT_STREQ(note, "note");
  EXPECT_EQ(ModeOf("f"), 0640u);

  // A new file gets the given mode and nothing else.
  ASSERT_EQ(fs::ReplaceFileContents(fRoot, "g", "new", 3, 0604), 0);
  EXPECT_EQ(ModeOf("g"), 0604u);
  EXPECT_EQ(TypeOf("g"), std::string(8, '\0'));
  // Both replacements are done, so a temporary file left behind by either would show up here.
  EXPECT_EQ(Leaves(), (std::vector<std::string>{"f", "g"}));
}

TEST_F(PlatFSReplace, ALockedFileIsRefusedLikeAReadWriteOpen) {
  Write("f", "kept");
  SetType("f", "TEXTKvra");
  ASSERT_EQ(fs::SetLocked(RefOf("f"), true), 0);
  int16_t fork;
  EXPECT_EQ(fs::OpenFork(RefOf("f"), false, fs::kRdWrPerm, fork), fs::kPermErr);
  // Putting another file in place of this one would need write permission on the folder alone, so
  // the system would not stop it. The lock on the file itself has to be respected by the layer.
  EXPECT_EQ(fs::ReplaceFileContents(fRoot, "f", "lost", 4), fs::kPermErr);
  EXPECT_EQ(Read("f"), "kept");
  // The refusal must not leave a half-made replacement in the folder either.
  EXPECT_EQ(Leaves(), (std::vector<std::string>{"f"}));
  ASSERT_EQ(fs::OpenFork(RefOf("f"), false, fs::kRdPerm, fork), 0) << "reading stays allowed";
  fs::CloseFork(fork);

  ASSERT_EQ(fs::SetLocked(RefOf("f"), false), 0);
  EXPECT_EQ(fs::ReplaceFileContents(fRoot, "f", "new", 3), 0);
  EXPECT_EQ(Read("f"), "new");
  EXPECT_EQ(TypeOf("f"), "TEXTKvra");
}

// Where a volume takes no extended attributes, the AppleDouble writer keeps
// both kinds of data in "._f", and a replacement of f leaves it in place.
TEST_F(PlatFSReplace, TheAppleDoubleCompanionStaysWithTheReplacedFile) {
  // Set before the first write, so that both the Finder information and the resource fork go to
  // the companion from the start.
  fs::internal::SetAppleDoubleOnly(true);
  Write("f", "first");
  SetType("f", "TEXTKvra");
  WriteResource("f", "fork");
  // With no buffer the call returns the attribute's size. A result of -1 shows that nothing was
  // stored on the file itself.
  EXPECT_EQ(::getxattr((fRoot + "/f").c_str(), fs::internal::kFinderInfoAttr, nullptr, 0), -1);
  std::string info, rsrc;
  ASSERT_TRUE(fs::ParseAppleDouble(Read("._f"), &info, &rsrc));
  EXPECT_EQ(info.substr(0, 8), "TEXTKvra");
  EXPECT_EQ(rsrc, "fork");

  ASSERT_EQ(fs::ReplaceFileContents(fRoot, "f", "second", 6), 0);
  EXPECT_EQ(Read("f"), "second");
  EXPECT_EQ(TypeOf("f"), "TEXTKvra");
  EXPECT_EQ(ReadResource("f"), "fork");

  // The writer replaces its companion whole: a user attribute on it and its
  // mode survive, and a locked companion is refused and left as it was.
  const std::string companion = fRoot + "/._f";
  ASSERT_EQ(::setxattr(companion.c_str(), "user.kelvra.test", "c", 1, 0), 0);
  // The companion holds the type and the resource fork together, so changing the type means
  // writing both again. The old fork has to be read first and carried over, as the checks below
  // show.
  SetType("f", "JPEGKvra");
  EXPECT_EQ(::getxattr(companion.c_str(), "user.kelvra.test", nullptr, 0), 1);
  EXPECT_EQ(TypeOf("f"), "JPEGKvra");
  EXPECT_EQ(ReadResource("f"), "fork");
  const std::string before = Read("._f");
  // Taking away write permission is what locks a file here. The file f itself stays writable, so
  // the refusal that follows must come from the companion.
  ASSERT_EQ(::chmod(companion.c_str(), 0444), 0);
  fs::CatalogInfo info2;
  std::memcpy(info2.finderInfo, "PDF Kvra", 8);
  EXPECT_EQ(fs::SetCatalogInfo(RefOf("f"), fs::kCatInfoFinderInfo, info2), fs::kPermErr);
  EXPECT_EQ(Read("._f"), before);
  EXPECT_EQ(Leaves(), (std::vector<std::string>{"._f", "f"}));
}

TEST_F(PlatFSReplace, TheHiddenListIsReplacedWhole) {
  Write("a", "");
  Write("b", "");
  ASSERT_EQ(fs::SetHidden(RefOf("a"), true), 0);
  const std::string list = fRoot + "/.hidden";
  // The list holds one leaf on each line, with a line end after the last, so the next name can
  // simply follow.
  EXPECT_EQ(Read(".hidden"), "a\n");
  EXPECT_EQ(ModeOf(".hidden"), 0644u);
  ASSERT_EQ(::setxattr(list.c_str(), "user.kelvra.test", "h", 1, 0), 0);
  // Differs from the 0644 a new list gets, so a list made anew instead of carrying its mode over
  // would be noticed.
  ASSERT_EQ(::chmod(list.c_str(), 0664), 0);
  ASSERT_EQ(fs::SetHidden(RefOf("b"), true), 0);
  EXPECT_EQ(Read(".hidden"), "a\nb\n");
  EXPECT_EQ(::getxattr(list.c_str(), "user.kelvra.test", nullptr, 0), 1);
  EXPECT_EQ(ModeOf(".hidden"), 0664u);

  // A locked list is not rewritten.
  ASSERT_EQ(::chmod(list.c_str(), 0444), 0);
  // Showing an item again means taking its line out, which is a rewrite as well and is refused
  // while the list is locked.
  EXPECT_EQ(fs::SetHidden(RefOf("a"), false), fs::kPermErr);
  EXPECT_EQ(Read(".hidden"), "a\nb\n");
}

TEST_F(PlatFS, CreatingListingAndDeleting) {
  fs::Ref folder, file;
  ASSERT_EQ(fs::CreateFolder(fRootRef, "d", &folder), 0);
  EXPECT_EQ(fs::CreateFolder(fRootRef, "d", nullptr), -48);
  ASSERT_EQ(fs::CreateFile(folder, "a/b", &file), 0);
  // The name has a slash, the path has a colon: the swap is made on creation and undone in the
  // listing below.
  EXPECT_EQ(file.path, fRoot + "/d/a:b");
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(fs::CreateFile(folder, "n" + std::to_string(i), nullptr), 0);
  Write("d/._n0", "companion");

  fs::FolderIterator it;
  ASSERT_EQ(it.Open(folder), 0);
  std::vector<fs::DirEntry> entries;
  // Next adds to the vector instead of replacing its contents. Of five entries the first call
  // gives three and the second two, still with result 0; the end is reported by a third call that
  // adds nothing. A short batch is thus not an error.
  EXPECT_EQ(it.Next(3, entries), 0);
  EXPECT_EQ(entries.size(), 3u);
  EXPECT_EQ(it.Next(3, entries), 0);
  EXPECT_EQ(entries.size(), 5u) << "the \"._\" companion is not listed";
  EXPECT_EQ(it.Next(3, entries), -1417);
  bool sawSlashName = false;
  for (const auto& e : entries)
    sawSlashName |= e.name == "a/b";
  EXPECT_TRUE(sawSlashName);

  EXPECT_EQ(fs::DeleteObject(folder), -47) << "not empty";
  fs::Ref n0;
  ASSERT_EQ(fs::MakeChildRef(folder, "n0", n0), 0);
  ASSERT_EQ(fs::DeleteObject(n0), 0);
  EXPECT_FALSE(std::filesystem::exists(fRoot + "/d/._n0")) << "the companion goes with its file";
}

TEST_F(PlatFS, StatusesReadOnceNeverOutliveAChangeMadeHere) {
  fs::Ref file, folder;
  ASSERT_EQ(fs::CreateFolder(fRootRef, "d", &folder), 0);
  ASSERT_EQ(fs::CreateFile(folder, "f", &file), 0);
  {
    // While this object lives, a status read once may answer later questions about the same item.
    // Any change made through the layer must drop what was kept, which the steps below provoke one
    // after the other.
    fs::StatusReuseScope scope;
    bool locked = true;
    // This first question makes the layer read the status, so the one after the lock is set could
    // wrongly be answered from it.
    ASSERT_EQ(fs::GetLocked(file, locked), 0);
    EXPECT_FALSE(locked);
    ASSERT_EQ(fs::SetLocked(file, true), 0);
    ASSERT_EQ(fs::GetLocked(file, locked), 0);
    EXPECT_TRUE(locked) << "a lock set here is seen at once";
    ASSERT_EQ(fs::SetLocked(file, false), 0);

    // Attribute names listed once: one written here afterwards is read.
    fs::CatalogInfo info;
    ASSERT_EQ(fs::GetCatalogInfo(file, fs::kCatInfoFinderInfo, &info, nullptr, nullptr), 0);
    EXPECT_EQ(info.finderInfo[0], 0);
    info.finderInfo[0] = 'T';
    ASSERT_EQ(fs::SetCatalogInfo(file, fs::kCatInfoFinderInfo, info), 0);
    // Clears the record, so the letter found afterwards must come from the file and not from the
    // earlier write.
    info = fs::CatalogInfo();
    ASSERT_EQ(fs::GetCatalogInfo(file, fs::kCatInfoFinderInfo, &info, nullptr, nullptr), 0);
    EXPECT_EQ(info.finderInfo[0], 'T');
  }
  // Outside a scope every question reads the item as it is now.
  ASSERT_EQ(::chmod(file.path.c_str(), 0444), 0);
  // Starts as false, and the mode was changed with a plain system call the layer was not told
  // about. Without a scope the new mode must be seen all the same.
  bool locked = false;
  ASSERT_EQ(fs::GetLocked(file, locked), 0);
  EXPECT_TRUE(locked);
  ASSERT_EQ(::chmod(file.path.c_str(), 0644), 0);

  // An entry deleted while its batch is current is gone at once.
  ASSERT_EQ(fs::CreateFile(folder, "g", nullptr), 0);
  fs::FolderIterator it;
  ASSERT_EQ(it.Open(folder), 0);
  std::vector<fs::DirEntry> entries;
  ASSERT_EQ(it.Next(10, entries), 0);
  ASSERT_EQ(entries.size(), 2u);
  for (const fs::DirEntry& entry : entries) {
    // The check makes sure the entry's status is known just before it is deleted. If the deletion
    // did not drop that status, the next check would still answer 0.
    ASSERT_EQ(fs::CheckRef(entry.ref), 0);
    ASSERT_EQ(fs::DeleteObject(entry.ref), 0);
    EXPECT_EQ(fs::CheckRef(entry.ref), -43) << entry.name;
  }
  // And once the iterator closed, a status read before is not answered.
  ASSERT_EQ(fs::CreateFile(folder, "h", nullptr), 0);
  // Opens the same iterator again without closing it, which must start a new listing.
  ASSERT_EQ(it.Open(folder), 0);
  entries.clear();
  ASSERT_EQ(it.Next(10, entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  it.Close();
  // Removed with a plain system call after the iterator closed. The layer has not been told, so a
  // status still kept would make the check below answer 0.
  ASSERT_EQ(::unlink(entries[0].ref.path.c_str()), 0);
  EXPECT_EQ(fs::CheckRef(entries[0].ref), -43);
}

TEST_F(PlatFS, AListingInsideAnotherKeepsTheOuterStatuses) {
  // What a listing read answers while it is open (so an entry removed
  // behind its back is still found) and not after it closed: a listing of
  // one of its entries meanwhile changes neither.
  fs::Ref folder, sub;
  ASSERT_EQ(fs::CreateFolder(fRootRef, "d", &folder), 0);
  ASSERT_EQ(fs::CreateFolder(folder, "s", &sub), 0);
  for (const char* name : {"a", "b", "c"})
    ASSERT_EQ(fs::CreateFile(folder, name, nullptr), 0);
  ASSERT_EQ(fs::CreateFile(sub, "x", nullptr), 0);
  // The references the listings gave, by path.
  std::map<std::string, fs::Ref> refs;
  auto note = [&](const std::vector<fs::DirEntry>& listed) {
    // Cuts off the test folder and the slash after it, so the entry is known as "d/a" or "d/s/x".
    for (const fs::DirEntry& e : listed)
      refs[e.ref.path.substr(fRoot.size() + 1)] = e.ref;
  };
  // Uses the reference a listing gave instead of making a new one, because making one would look
  // at the item again.
  auto check = [&](const std::string& path) { return fs::CheckRef(refs.at(path)); };
  // Unlinks with a plain system call, so the layer does not learn of it. A later answer of 0 thus
  // proves that a kept status was used, and -43 that the item was asked again.
  auto gone = [&](const std::string& path) { return ::unlink((fRoot + "/" + path).c_str()) == 0; };

  fs::FolderIterator outer;
  ASSERT_EQ(outer.Open(folder, fs::FolderIterator::kReadAhead), 0);
  std::vector<fs::DirEntry> entries;
  ASSERT_EQ(outer.Next(10, entries), 0);
  ASSERT_EQ(entries.size(), 4u);
  note(entries);
  // The first pass removes d/a and leaves the inner listing open until it goes out of scope; the
  // second removes d/b and closes the inner listing explicitly. The file d/s/x goes in the second
  // pass, as both passes need to list it.
  for (const char* removed : {"d/a", "d/b"}) {
    const bool closeInner = removed == std::string("d/b");
    fs::FolderIterator inner;
    ASSERT_EQ(inner.Open(sub), 0);
    std::vector<fs::DirEntry> inside;
    ASSERT_EQ(inner.Next(10, inside), 0);
    ASSERT_EQ(inside.size(), 1u);
    note(inside);
    ASSERT_TRUE(gone(removed));
    // The stale answer is the expected one: the outer listing is still open, and the inner one
    // must not have displaced its statuses.
    EXPECT_EQ(check(removed), 0) << "during the inner listing";
    if (closeInner) {
      inner.Close();
      ASSERT_TRUE(gone("d/s/x"));
      EXPECT_EQ(check("d/s/x"), -43) << "the inner listing closed";
    } else {
      // The outer listing going on while the inner one is open.
      std::vector<fs::DirEntry> rest;
      // The outer listing has given all its entries, so this reports the end. Asking must not drop
      // the statuses of the inner listing.
      EXPECT_EQ(outer.Next(10, rest), -1417);
      EXPECT_EQ(check("d/s/x"), 0) << "the inner listing is still open";
    }
    EXPECT_EQ(check(removed), 0) << "after the inner listing";
  }
  outer.Close();
  EXPECT_EQ(check("d/a"), -43) << "the outer listing closed";

  // A change made here forgets the outer listing's statuses too.
  ASSERT_EQ(outer.Open(folder, fs::FolderIterator::kReadAhead), 0);
  entries.clear();
  ASSERT_EQ(outer.Next(10, entries), 0);
  ASSERT_TRUE(gone("d/c"));
  EXPECT_EQ(check("d/c"), 0);
  fs::FolderIterator inner;
  ASSERT_EQ(inner.Open(sub), 0);
  entries.clear();
  // The file x was removed above, so the folder is empty and the first call already reports the
  // end. The iterator still counts as open.
  ASSERT_EQ(inner.Next(10, entries), -1417);
  // The new file lies in the inner folder, yet the status of d/c in the outer one is dropped too:
  // a change made through the layer forgets the statuses of both open listings.
  ASSERT_EQ(fs::CreateFile(sub, "y", nullptr), 0);
  EXPECT_EQ(check("d/c"), -43);
}

TEST_F(PlatFS, ReadingAheadListsEveryEntryOnceAsItIsWhenHandedOut) {
  fs::Ref folder;
  ASSERT_EQ(fs::CreateFolder(fRootRef, "d", &folder), 0);
  std::set<std::string> made;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "f" + std::to_string(i);
    ASSERT_EQ(fs::CreateFile(folder, name, nullptr), 0);
    made.insert(name);
  }
  // One entry without write permission, so the access check below is not made on writable files
  // alone.
  ASSERT_EQ(::chmod((fRoot + "/d/f7").c_str(), 0444), 0);
  ASSERT_EQ(::symlink("f0", (fRoot + "/d/link").c_str()), 0);
  made.insert("link");
  Write("d/._f1", "companion");
  auto names = [](const std::vector<fs::DirEntry>& entries) {
    std::set<std::string> out;
    for (const fs::DirEntry& e : entries)
      out.insert(e.name);
    return out;
  };

  // Batches of changing sizes: every entry once, each with the write
  // access the system gives it.
  fs::FolderIterator it;
  ASSERT_EQ(it.Open(folder, fs::FolderIterator::kReadAhead), 0);
  std::vector<fs::DirEntry> all;
  int16_t err = 0;
  // There are 61 entries: 60 files and a link. The first four batches take 48, the fifth gets the
  // remaining 13 of its 100, and the sixth reports the end. The changing sizes make batches cross
  // whatever was read in advance.
  for (std::size_t count : {10, 10, 3, 25, 100, 100}) {
    std::vector<fs::DirEntry> batch;
    err = it.Next(count, batch);
    EXPECT_LE(batch.size(), count);
    for (const fs::DirEntry& e : batch) {
      bool allowed = false;
      ASSERT_EQ(plat::sys::EffectiveWriteAccess(e.ref.path.c_str(), allowed), 0);
      // AT_EACCESS asks for the effective user's rights, which decide what an open would be
      // allowed. For the link the question is about its target f0.
      EXPECT_EQ(allowed, ::faccessat(AT_FDCWD, e.ref.path.c_str(), W_OK, AT_EACCESS) == 0)
          << e.name;
      EXPECT_FALSE(e.isFolder);
      EXPECT_EQ(e.isLink, e.name == "link") << e.name;
      all.push_back(e);
    }
    if (err != 0)
      break;
  }
  EXPECT_EQ(err, -1417);
  // The sizes are compared as well as the sets, because a set would hide an entry that was handed
  // out twice.
  EXPECT_EQ(all.size(), made.size());
  EXPECT_EQ(names(all), made);

  // Ending while the next batch is being read.
  {
    // Destroyed right after its first batch, when the next may still be being read. The destructor
    // must end that work without touching freed memory; the explicit Close below asks the same of
    // a live iterator.
    fs::FolderIterator ending;
    ASSERT_EQ(ending.Open(folder, fs::FolderIterator::kReadAhead), 0);
    std::vector<fs::DirEntry> batch;
    ASSERT_EQ(ending.Next(5, batch), 0);
  }
  ASSERT_EQ(it.Open(folder, fs::FolderIterator::kReadAhead), 0);
  std::vector<fs::DirEntry> first;
  ASSERT_EQ(it.Next(5, first), 0);
  it.Close();

  // Entries deleted here while the next batch is read are not handed out.
  ASSERT_EQ(it.Open(folder, fs::FolderIterator::kReadAhead), 0);
  first.clear();
  ASSERT_EQ(it.Next(10, first), 0);
  // What was not handed out yet is deleted below. Some of it may already have been read in
  // advance, and that is the part that must be held back.
  const std::set<std::string> listed = names(first);
  for (const std::string& name : made)
    if (!listed.count(name)) {
      fs::Ref child;
      ASSERT_EQ(fs::MakeChildRef(folder, name, child), 0);
      ASSERT_EQ(fs::DeleteObject(child), 0);
    }
  std::vector<fs::DirEntry> rest;
  // Next adds to the vector, so after the loop it holds whatever came out between the deletions
  // and the end.
  while (it.Next(10, rest) == 0) {
  }
  EXPECT_TRUE(rest.empty()) << rest.size() << " deleted entries handed out, first "
                            << (rest.empty() ? "" : rest[0].name);
}

TEST_F(PlatFS, AListingsAttributeNamesAnswerForEachEntry) {
  // A listing that reads its entries' attribute names answers what they
  // store from those names: the Finder information of an entry without
  // attributes, with one, and with more names than fit in a few hundred
  // bytes, each as a read of the entry alone gives it.
  fs::Ref folder;
  ASSERT_EQ(fs::CreateFolder(fRootRef, "d", &folder), 0);
  // Each leaf maps to the Finder bytes stored on it and to the number of further attributes it
  // gets.
  const std::map<std::string, std::pair<std::string, int>> files = {
      {"plain", {"", 0}}, {"tagged", {"TEXTttxt", 0}}, {"crowded", {"JPEGkelv", 40}}};
  for (const auto& [leaf, stored] : files) {
    const std::string path = Write("d/" + leaf, "x");
    if (!stored.first.empty())
      ASSERT_EQ(::setxattr(path.c_str(), fs::internal::kFinderInfoAttr, stored.first.data(),
                           stored.first.size(), 0),
                0);
    for (int i = 0; i < stored.second; ++i) {
      // A name takes 43 or 44 bytes with its terminator, so 40 of them need a list of about 1750
      // bytes. A reader with a small fixed buffer would have to ask again with a larger one.
      const std::string name = "user.kelvra.a-rather-long-attribute-name-" + std::to_string(i);
      ASSERT_EQ(::setxattr(path.c_str(), name.c_str(), "v", 1, 0), 0) << name;
    }
  }
  auto finder = [](const fs::Ref& ref) {
    fs::CatalogInfo info;
    EXPECT_EQ(fs::GetCatalogInfo(ref, fs::kCatInfoFinderInfo, &info, nullptr, nullptr), 0);
    return std::string(reinterpret_cast<char*>(info.finderInfo), 8);
  };
  // Filled before the scope and the listing exist, so these answers come from reading each entry
  // alone and serve as the measure for the listing's.
  std::map<std::string, std::string> alone;
  for (const auto& [leaf, stored] : files) {
    fs::Ref ref;
    ASSERT_EQ(fs::MakeChildRef(folder, leaf, ref), 0);
    alone[leaf] = finder(ref);
    EXPECT_EQ(alone[leaf], stored.first.empty() ? std::string(8, '\0') : stored.first) << leaf;
  }

  fs::StatusReuseScope scope;
  // A read of an attribute outside the listing shows that this device
  // keeps them, so that the names listed answer for the rest.
  fs::Ref probe;
  Write("probe", "x");
  ASSERT_EQ(fs::MakeChildRef(fRootRef, "probe", probe), 0);
  finder(probe);
  fs::FolderIterator it;
  ASSERT_EQ(it.Open(folder, fs::FolderIterator::kReadAhead | fs::FolderIterator::kReadAttributes),
            0);
  // Each entry asked while its batch is the latest.
  std::size_t listed = 0;
  for (;;) {
    std::vector<fs::DirEntry> batch;
    // With batches of one, an entry is asked about before the next call makes another batch the
    // latest.
    if (it.Next(1, batch) != 0)
      break;
    for (const fs::DirEntry& e : batch)
      EXPECT_EQ(finder(e.ref), alone.at(e.name)) << e.name;
    listed += batch.size();
  }
  // Without this count the loop would pass even if the listing gave nothing.
  EXPECT_EQ(listed, files.size());
}

#if defined(__x86_64__)
TEST_F(PlatFS, AttributeNamesAreReadAlongThePathWhereTheFolderCallIsRefused) {
  // A system without the call that reads them from the open folder, and
  // one whose filter refuses it: the names a listing reads still answer.
  fs::Ref folder;
  ASSERT_EQ(fs::CreateFolder(fRootRef, "d", &folder), 0);
  for (const char* leaf : {"a", "b", "c"}) {
    const std::string path = Write(std::string("d/") + leaf, "x");
    ASSERT_EQ(::setxattr(path.c_str(), fs::internal::kFinderInfoAttr, "TEXTttxt", 8, 0), 0);
  }
  Write("probe", "x");
  for (const int refusal : {ENOSYS, EPERM}) {
    // A seccomp filter cannot be taken off again, so each refusal gets a child process and this
    // one stays unfiltered. The child leaves through _exit, so it runs neither the remaining tests
    // nor the clean-up that would remove the folder under the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Loads the number of the system call and compares it. On a match the next instruction runs
      // and refuses the call with the chosen errno; otherwise one instruction is skipped and the
      // call is allowed.
      sock_filter filter[] = {
          BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 465, 0, 1),
          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (refusal & SECCOMP_RET_DATA)),
          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};
      sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
      // An unprivileged process may install a filter once it has given up gaining privileges, so
      // the order of the two calls matters.
      if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
          ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        ::_exit(2);
      fs::StatusReuseScope scope;
      fs::Ref probe;
      fs::CatalogInfo info;
      // A read outside the listing comes first, as in the test before, so that the listed names
      // may answer. Each step that can fail has its own exit code, from 2 to 6, which the parent
      // prints because the child cannot report through GoogleTest.
      if (fs::MakeChildRef(fRootRef, "probe", probe) != 0 ||
          fs::GetCatalogInfo(probe, fs::kCatInfoFinderInfo, &info, nullptr, nullptr) != 0)
        ::_exit(3);
      fs::FolderIterator it;
      if (it.Open(folder, fs::FolderIterator::kReadAhead | fs::FolderIterator::kReadAttributes) != 0)
        ::_exit(4);
      std::vector<fs::DirEntry> entries;
      // One batch larger than the folder: nothing is read ahead.
      if (it.Next(10, entries) != 0 || entries.size() != 3)
        ::_exit(5);
      for (const fs::DirEntry& e : entries)
        if (fs::GetCatalogInfo(e.ref, fs::kCatInfoFinderInfo, &info, nullptr, nullptr) != 0 ||
            std::string(reinterpret_cast<char*>(info.finderInfo), 8) != "TEXTttxt")
          ::_exit(6);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells a child killed by a signal apart from one that exited with a failure code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "refused with errno " << refusal;
  }
}
#endif

TEST_F(PlatFS, VolumesStartWithTheRootFileSystem) {
  fs::VolumeInfo first;
  // Indexes start at 1, with the root file system first. Zero and an index past the end give the
  // same error, so a caller can count up until it appears.
  ASSERT_EQ(fs::GetVolumeInfoByIndex(1, first), 0);
  EXPECT_EQ(first.mountPoint, "/");
  EXPECT_NE(first.driveNumber, 0u);
  EXPECT_GT(first.totalBytes, 0u);
  EXPECT_EQ(fs::GetVolumeInfoByIndex(0, first), -35);
  EXPECT_EQ(fs::GetVolumeInfoByIndex(100000, first), -35);

  int16_t volume = 0;
  ASSERT_EQ(fs::GetVolumeOf(fRootRef, volume), 0);
  fs::VolumeInfo info;
  ASSERT_EQ(fs::GetVolumeInfo(volume, info), 0);
  // The mount point of the volume that holds the test folder must be the beginning of the folder's
  // path.
  EXPECT_EQ(fRoot.compare(0, info.mountPoint.size(), info.mountPoint), 0);
  fs::Ref root;
  ASSERT_EQ(fs::GetVolumeRoot(volume, root), 0);
  EXPECT_EQ(root.path, info.mountPoint);
  EXPECT_EQ(fs::GetVolumeInfo(12345, info), -35);
}

// A volume's description is the volume's information without asking its
// file system: the same but for the byte counts.
TEST_F(PlatFS, AVolumesDescriptionLeavesOutItsSpace) {
  int16_t volume = 0;
  ASSERT_EQ(fs::GetVolumeOf(fRootRef, volume), 0);
  fs::VolumeInfo info, described;
  ASSERT_EQ(fs::GetVolumeInfo(volume, info), 0);
  ASSERT_EQ(fs::GetVolumeDescription(volume, described), 0);
  EXPECT_EQ(described.refNum, info.refNum);
  EXPECT_EQ(described.mountPoint, info.mountPoint);
  EXPECT_EQ(described.source, info.source);
  EXPECT_EQ(described.fsType, info.fsType);
  EXPECT_EQ(described.device, info.device);
  EXPECT_EQ(described.removable, info.removable);
  EXPECT_EQ(described.remote, info.remote);
  EXPECT_EQ(described.flags, info.flags);
  // The fields above are known without asking the file system, the byte counts are not. Zero
  // therefore means "not asked", not an empty volume.
  EXPECT_EQ(described.totalBytes, 0u);
  EXPECT_EQ(fs::GetVolumeDescription(12345, described), -35);
}

// A volume's space alone is the byte counts its information gives: the
// same total, and the free bytes the file system reports (others write
// meanwhile, so they match within a margin).
TEST_F(PlatFS, AVolumesSpaceIsItsInformationsByteCounts) {
  int16_t volume = 0;
  ASSERT_EQ(fs::GetVolumeOf(fRootRef, volume), 0);
  fs::VolumeInfo info;
  ASSERT_EQ(fs::GetVolumeInfo(volume, info), 0);
  uint64_t total = 0, free = 0;
  ASSERT_EQ(fs::GetVolumeSpace(volume, total, free), 0);
  EXPECT_EQ(total, info.totalBytes);
  EXPECT_GT(total, 0u);
  EXPECT_LE(free, total);
  // The margin is 256 MiB.
  const uint64_t margin = 256ull << 20;
  // The counts are unsigned, so the smaller is taken from the larger; the other way round the
  // difference would wrap to a huge number.
  EXPECT_LT(free > info.freeBytes ? free - info.freeBytes : info.freeBytes - free, margin);
  EXPECT_EQ(fs::GetVolumeSpace(12345, total, free), -35);
}

// Volumes are described on the main thread and the folder listing's
// workers at once (whether a folder's names ignore case asks its volume):
// each description is whole, and none reads a record another thread
// rewrites (a thread-sanitized run told to watch the C library's calls,
// TSAN_OPTIONS=ignore_noninstrumented_modules=0, reported getpwuid's).
TEST_F(PlatFS, VolumesAreDescribedOnSeveralThreadsAtOnce) {
  int16_t volume = 0;
  ASSERT_EQ(fs::GetVolumeOf(fRootRef, volume), 0);
  // Filled before the threads start and merely read by them, so it needs no lock.
  fs::VolumeInfo expected;
  ASSERT_EQ(fs::GetVolumeDescription(volume, expected), 0);
  // Shared by the four threads, which make 200 descriptions each. They count mismatches here, and
  // the result is checked once after all have been joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int n = 0; n < 200; ++n) {
        fs::VolumeInfo info;
        if (fs::GetVolumeDescription(volume, info) != 0 || info.mountPoint != expected.mountPoint ||
            info.removable != expected.removable || info.flags != expected.flags)
          ++wrong;
      }
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Mounts and unmounts in a user and mount namespace of the test's own
// (unshare -rm), where a tmpfs can be mounted.
constexpr const char* kInMountNamespace = "KELVRA_PLATFS_IN_MOUNT_NAMESPACE";

TEST_F(PlatFS, VolumeDescriptionsFollowMountChanges) {
  // This test plays two parts. Without the variable it starts this same program again inside new
  // namespaces, limited to this one test, and takes its exit status as the result. With the
  // variable set it is that inner run and goes on to mount.
  if (std::getenv(kInMountNamespace) == nullptr) {
    // Tried with a harmless command first, so a system that forbids user namespaces skips the test
    // instead of failing it.
    if (std::system("unshare -rm true > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "user namespaces are not available here (unshare -rm failed)";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = std::string(kInMountNamespace) + "=1 unshare -rm '" + self +
                                "' --gtest_filter=PlatFS.VolumeDescriptionsFollowMountChanges";
    EXPECT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0) << command;
    return;
  }
  // Makes all mounts private, so that what is mounted below does not spread to the namespace this
  // one was copied from.
  ASSERT_EQ(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
  const std::string point = fRoot + "/point";
  ASSERT_EQ(::mkdir(point.c_str(), 0755), 0);
  // The volume of the folder at point (a reference of the item there now).
  auto volumeAtPoint = [&](int16_t& volume) {
    fs::Ref ref;
    return fs::MakeRef(point.c_str(), ref, nullptr) == 0 && fs::GetVolumeOf(ref, volume) == 0;
  };
  int16_t outer = 0;
  ASSERT_TRUE(volumeAtPoint(outer));
  fs::VolumeInfo info;
  ASSERT_EQ(fs::GetVolumeDescription(outer, info), 0);
  // Decides how many probes to expect at the end: a volume whose source is not under /dev/ has no
  // device to ask.
  const bool probed = info.source.compare(0, 5, "/dev/") == 0;

  // One probe of the device for any number of questions while nothing
  // changes; another once the table changed.
  const uint64_t before = fs::internal::RemovableDeviceProbes();
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(fs::GetVolumeDescription(outer, info), 0);
  EXPECT_EQ(fs::internal::RemovableDeviceProbes() - before, 0u) << "asked again while unchanged";

  ASSERT_EQ(::mount("tmpfs", point.c_str(), "tmpfs", MS_RDONLY, "size=1m"), 0)
      << std::strerror(errno);
  int16_t inner = 0;
  const bool found = volumeAtPoint(inner);
  // Unmounts before the assertion can leave the test, as the folder could not be removed with a
  // read-only file system still mounted in it.
  if (!found)
    ::umount(point.c_str());
  ASSERT_TRUE(found);
  EXPECT_NE(inner, outer);
  ASSERT_EQ(fs::GetVolumeDescription(inner, info), 0);
  EXPECT_EQ(info.mountPoint, point);
  EXPECT_EQ(info.fsType, "tmpfs");
  EXPECT_FALSE(info.removable);
  // The mount was made read-only, which the volume reports as a software lock.
  EXPECT_NE(info.flags & fs::kVolSoftwareLock, 0);
  ASSERT_EQ(fs::GetVolumeInfo(inner, info), 0);
  EXPECT_EQ(info.totalBytes, 1u << 20);
  ASSERT_EQ(fs::GetVolumeDescription(outer, info), 0);
  // The table changed, so describing the outer volume again costs one new probe if it has a
  // device. The tmpfs adds none, as its source is not a device.
  EXPECT_EQ(fs::internal::RemovableDeviceProbes() - before, probed ? 1u : 0u);

  ASSERT_EQ(::umount(point.c_str()), 0) << std::strerror(errno);
  int16_t again = 0;
  ASSERT_TRUE(volumeAtPoint(again));
  // The outer volume keeps its number across the mount and the unmount, while the number of the
  // one that is gone becomes unknown.
  EXPECT_EQ(again, outer);
  EXPECT_EQ(fs::GetVolumeDescription(inner, info), -35);
}

// A listing read ahead tells each entry's volume root from the statuses it
// read: a mount of another device and a bind mount on the folder's own
// device are roots there, as asking the item afresh finds; other entries
// are not, and a listing opened without reading ahead does not say.
TEST_F(PlatFS, AListingTellsWhichOfItsEntriesAreMountPoints) {
  // Runs itself again inside new namespaces, in the same way as the test before.
  if (std::getenv(kInMountNamespace) == nullptr) {
    if (std::system("unshare -rm true > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "user namespaces are not available here (unshare -rm failed)";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = std::string(kInMountNamespace) + "=1 unshare -rm '" + self +
                                "' --gtest_filter=PlatFS.AListingTellsWhichOfItsEntriesAreMountPoints";
    EXPECT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0) << command;
    return;
  }
  ASSERT_EQ(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
  for (const char* leaf : {"plain", "bound", "disk", "bound-below"})
    ASSERT_EQ(::mkdir((fRoot + "/" + leaf).c_str(), 0755), 0) << leaf;
  ASSERT_EQ(::mkdir((fRoot + "/bound-below/inner").c_str(), 0755), 0);
  Write("file", "");
  // A bind mount shows a folder of the same file system, so its device number equals its parent's.
  // Comparing devices would find "disk" but miss this one.
  ASSERT_EQ(::mount((fRoot + "/plain").c_str(), (fRoot + "/bound").c_str(), nullptr, MS_BIND, nullptr),
            0)
      << std::strerror(errno);
  ASSERT_EQ(::mount("tmpfs", (fRoot + "/disk").c_str(), "tmpfs", 0, "size=1m"), 0)
      << std::strerror(errno);
  // A mount deeper down makes no entry of this folder a root.
  ASSERT_EQ(::mount((fRoot + "/plain").c_str(), (fRoot + "/bound-below/inner").c_str(), nullptr,
                    MS_BIND, nullptr),
            0)
      << std::strerror(errno);

  const std::map<std::string, int> expected = {
      {"plain", 0}, {"bound", 1}, {"disk", 1}, {"bound-below", 0}, {"file", 0}};
  // The same folder is listed with and without reading ahead. The second pass must answer -1 for
  // every entry, which means "not known" and not "no".
  for (unsigned options : {unsigned(fs::FolderIterator::kReadAhead), 0u}) {
    fs::FolderIterator it;
    ASSERT_EQ(it.Open(fRootRef, options), 0);
    std::vector<fs::DirEntry> entries;
    // Batches of two collect in one vector, so the five entries arrive as two, two and one.
    while (it.Next(2, entries) == 0) {
    }
    it.Close();
    ASSERT_EQ(entries.size(), expected.size());
    for (const fs::DirEntry& e : entries) {
      ASSERT_EQ(expected.count(e.name), 1u) << e.name;
      EXPECT_EQ(int(e.volumeRoot), options ? expected.at(e.name) : -1) << e.name;
      fs::CatalogInfo info;
      ASSERT_EQ(fs::GetCatalogInfo(e.ref, fs::kCatInfoNodeID, &info, nullptr, nullptr), 0) << e.name;
      // Asks about the item itself, independently of what the listing said, so in both passes this
      // confirms the expected table.
      EXPECT_EQ(info.nodeID == fs::kRootFolderID, expected.at(e.name) == 1) << e.name;
    }
  }
  // Unmounted before the clean-up, which could not remove a folder that something is mounted on.
  for (const char* leaf : {"bound-below/inner", "disk", "bound"})
    EXPECT_EQ(::umount((fRoot + "/" + leaf).c_str()), 0) << leaf << " " << std::strerror(errno);
}

TEST_F(PlatFS, StandardFoldersFollowTheXdgVariables) {
  const char* names[] = {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    // Remembers whether the variable was set at all, because restoring an unset one as an empty
    // string would not be the same.
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
    ::setenv(names[i], (fRoot + "/" + names[i]).c_str(), 1);
  }
  fs::Ref ref;
  // Without permission to create, a folder that is not there is reported as missing. The same
  // question with creation allowed then makes it.
  EXPECT_EQ(fs::FindFolder(fs::kOnAppropriateDisk, FourCC("pref"), false, ref), -43);
  ASSERT_EQ(fs::FindFolder(fs::kOnAppropriateDisk, FourCC("pref"), true, ref), 0);
  EXPECT_EQ(ref.path, fRoot + "/XDG_CONFIG_HOME");
  ASSERT_EQ(fs::FindFolder(fs::kUserDomain, FourCC("cach"), true, ref), 0);
  EXPECT_EQ(ref.path, fRoot + "/XDG_CACHE_HOME");
  ASSERT_EQ(fs::FindFolder(fs::kUserDomain, FourCC("asup"), true, ref), 0);
  EXPECT_EQ(ref.path, fRoot + "/XDG_DATA_HOME");
  ASSERT_EQ(fs::FindFolder(fs::kOnAppropriateDisk, FourCC("trsh"), true, ref), 0);
  EXPECT_EQ(ref.path, fRoot + "/XDG_DATA_HOME/Trash/files");
  // Restored before the part about temporary items, which depends on another variable.
  for (int i = 0; i < 3; ++i)
    had[i] ? (void)::setenv(names[i], saved[i].c_str(), 1) : (void)::unsetenv(names[i]);

  // Inside this test's folder, so nothing is left behind in /tmp.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Copied now, because the pointer from getenv may no longer be good once setenv has changed the
  // variable.
  const std::string savedRuntime = runtime ? runtime : "";
  ::setenv("XDG_RUNTIME_DIR", fRoot.c_str(), 1);
  ASSERT_EQ(fs::FindFolder(fs::kOnAppropriateDisk, FourCC("temp"), true, ref), 0);
  EXPECT_EQ(ref.path, fRoot + "/kelvra");
  struct stat st;
  ASSERT_EQ(::stat(ref.path.c_str(), &st), 0);
  // No permission bit may be set for the group or for others.
  EXPECT_EQ(st.st_mode & 077, 0u) << "temporary items are private";
  EXPECT_EQ(st.st_uid, ::geteuid());
  fs::Ref chewable;
  ASSERT_EQ(fs::FindFolder(fs::kOnAppropriateDisk, FourCC("flnt"), true, chewable), 0);
  EXPECT_EQ(chewable.path, ref.path + "/Cleanup At Startup");
  runtime ? (void)::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1)
          : (void)::unsetenv("XDG_RUNTIME_DIR");
}

TEST(PlatFSURL, OnlyWebAndMailLinksAreOpened) {
  std::vector<std::string> launched;
  // The launcher is a plain function with a data pointer, so the lambda captures nothing and finds
  // the list through that pointer. Recording the links keeps the test from starting any program.
  fs::SetURLLauncher(
      [](const std::string& url, void* data) -> int16_t {
        static_cast<std::vector<std::string>*>(data)->push_back(url);
        return 0;
      },
      &launched);
  // Covers other schemes, a missing scheme, and two links whose scheme is accepted but which
  // contain a control character: a line feed and 0x7F.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share",
                          "no-scheme", "ftp://example.com/", "http://a\nb", "https://a\x7f"})
    EXPECT_EQ(fs::OpenURL(url), -50) << url;
  EXPECT_TRUE(launched.empty());
  // The scheme is matched without regard to case, and the link is passed on as it was written,
  // capitals included.
  for (const char* url :
       {"http://example.com/a?b=c", "HTTPS://example.com/", "mailto:a@example.com"})
    EXPECT_EQ(fs::OpenURL(url), 0) << url;
  // Taken out before the list goes out of scope, as the launcher would otherwise keep a pointer to
  // it.
  fs::SetURLLauncher(nullptr, nullptr);
  EXPECT_EQ(launched, (std::vector<std::string>{"http://example.com/a?b=c", "HTTPS://example.com/",
                                                "mailto:a@example.com"}));
}

} // namespace
