// VerifiedCopyTest.cpp - verified copies from a fake card: whole files or nothing, no name ever replaced.
#include "fetchora/engine/copy/VerifiedCopy.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using VerifiedCopy::Result;

// mkdtemp fills in the six X characters inside the string's own buffer, so the path returned is
// the folder that was really made. Failure aborts, as no test can run without it.
std::string MakeTempDir()
{
  std::string path = ::testing::TempDir() + "vcopyXXXXXX";
  if (!::mkdtemp(path.data()))
    std::abort();
  return path;
}

// The path goes to the shell in single quotes, so it must not contain one itself.
void RemoveTree(const std::string& path)
{
  const std::string command = "rm -rf '" + path + "'";
  if (std::system(command.c_str()) != 0)
    std::abort();
}

// A missing file gives a marker text instead of "", so a comparison with an empty file's contents
// still notices that the file isn't there.
std::string ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& data)
{
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// Hidden names are kept, so a leftover temporary file shows up in the list. A folder that can't be
// opened also gives an empty list. Sorting is needed because readdir promises no order.
std::vector<std::string> Entries(const std::string& folder)
{
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return names;
  while (dirent* e = ::readdir(dir))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
      names.push_back(e->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The i / 251 term keeps the bytes from repeating every 256: data[256] is seed + 1792 + 1, which
// as a byte is one more than data[0]. The whole repeats after 251 * 256 = 64256 bytes, so a block
// written at an offset wrong by a power of two changes the contents.
std::string Pattern(std::size_t size, char seed)
{
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<char>(seed + i * 7 + i / 251);
  return data;
}

// A card with DCIM/100TEST01 and three files, and a target folder with its
// hidden temporary folder.
class VerifiedCopyTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    root = MakeTempDir();
    card = root + "/card/DCIM/100TEST01";
    ASSERT_EQ(std::system(("mkdir -p '" + card + "'").c_str()), 0);
    target = root + "/Pictures";
    // The temporary folder lies inside the target, hence on the same file system, which the final
    // rename requires.
    hidden = target + "/.qxfdownload";
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(hidden.c_str(), 0700), 0);
    // The tests use these by index and rely on their sizes: the first two stay below the 2 MiB
    // limit of the full-disk test, while the movie exceeds it and also the 1 MiB offset at which a
    // read is made to fail.
    files = {{"IMG_0001.JPG", Pattern(300 * 1024, 'a')},
             {"IMG_0002.CR2", Pattern(700 * 1024, 'b')},
             {"MVI_0003.MOV", Pattern(3 * 1024 * 1024, 'c')}};
    for (const auto& [name, data] : files)
      WriteAll(card + "/" + name, data);
  }
  void TearDown() override { RemoveTree(root); }

  VerifiedCopy::Request To(const std::string& name) const
  {
    VerifiedCopy::Request r;
    r.folder = target;
    r.name = name;
    r.tempFolder = hidden;
    return r;
  }
  // Reads every card file again and compares it with the bytes kept in memory, so a copy that
  // wrote to or removed its source is noticed.
  void ExpectOriginalsUntouched() const
  {
    for (const auto& [name, data] : files)
      EXPECT_EQ(ReadAll(card + "/" + name), data) << name;
  }

  std::string root, card, target, hidden;
  std::vector<std::pair<std::string, std::string>> files;
};

TEST_F(VerifiedCopyTest, CopiesAreWholeWithTheUsersModeTheOriginalsTimeAndChecksum)
{
  // The first entry is the access time, left alone by UTIME_OMIT; the second sets the modification
  // time that the copy must carry over.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (card + "/IMG_0001.JPG").c_str(), times, 0), 0);
  uint64_t lastProgress = 0;
  VerifiedCopy::Request request = To("Trip_0001.JPG");
  // The count is cumulative, so the last call has to report the full size of the file.
  request.progress = [&](uint64_t done) {
    lastProgress = done;
    return true;
  };
  const VerifiedCopy::Outcome out = VerifiedCopy::CopyFile(card + "/IMG_0001.JPG", request);
  ASSERT_EQ(out.result, Result::Ok);
  EXPECT_EQ(out.finalName, "Trip_0001.JPG");
  EXPECT_EQ(out.size, files[0].second.size());
  EXPECT_EQ(lastProgress, files[0].second.size());
  const std::string copy = target + "/Trip_0001.JPG";
  EXPECT_EQ(ReadAll(copy), files[0].second);
  struct stat st;
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, VerifiedCopy::NewFileMode());
  EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(Entries(hidden), std::vector<std::string>{});
  // An empty file copies too.
  WriteAll(card + "/EMPTY.WAV", "");
  EXPECT_EQ(VerifiedCopy::CopyFile(card + "/EMPTY.WAV", To("EMPTY.WAV")).result, Result::Ok);
  EXPECT_EQ(ReadAll(target + "/EMPTY.WAV"), "");
}

// A copy gets the mode any new file of the user gets, whatever the umask;
// the temporary file it was written to was private.
TEST_F(VerifiedCopyTest, ACopysModeFollowsTheUmask)
{
  const mode_t saved = ::umask(022);
  // Each mode is 0666 with the mask's bits cleared: 027 takes the group's write bit and all bits
  // of others, which leaves 0640.
  const struct {
    mode_t mask;
    unsigned mode;
  } cases[] = {{022, 0644u}, {027, 0640u}, {077, 0600u}, {002, 0664u}};
  int n = 0;
  for (const auto& c : cases) {
    ::umask(c.mask);
    EXPECT_EQ(VerifiedCopy::NewFileMode(), c.mode);
    const std::string name = "Mode_" + std::to_string(n++) + ".JPG";
    ASSERT_EQ(VerifiedCopy::CopyFile(card + "/IMG_0001.JPG", To(name)).result, Result::Ok);
    struct stat st;
    ASSERT_EQ(::stat((target + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode) << std::oct << c.mask;
  }
  ::umask(saved);
}

// A file over several of the kernel's copy steps, copied by the kernel (same
// file system), from another file system and through a plain reader: the
// same bytes and the checksum of the original each time.
TEST_F(VerifiedCopyTest, KernelAndPlainCopiesGiveTheSameBytesAndChecksum)
{
  // The three extra bytes make the last step a short one, so a copy that handles only full blocks
  // fails here.
  const std::string data = Pattern(9 * 1024 * 1024 + 3, 'k');
  // The expected value comes from zlib in one call over the whole buffer, independent of the
  // checksum code under test.
  const uint32_t expected = static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  WriteAll(card + "/BIG.MOV", data);
  // /dev/shm is normally a tmpfs, apart from the file system of the test folder. Where no folder
  // can be made there, the case gets an empty source and is skipped.
  std::string other = "/dev/shm/vcopyXXXXXX";
  const bool haveOther = ::mkdtemp(other.data()) != nullptr;
  if (haveOther)
    WriteAll(other + "/BIG.MOV", data);
  struct Case {
    const char* what;
    std::string source;
    bool plainReader;
  } cases[] = {{"kernel", card + "/BIG.MOV", false},
               {"other file system", haveOther ? other + "/BIG.MOV" : std::string(), false},
               {"plain reader", card + "/BIG.MOV", true}};
  int n = 0;
  for (const Case& c : cases) {
    if (c.source.empty())
      continue;
    const std::string name = "COPY" + std::to_string(++n) + ".MOV";
    VerifiedCopy::Outcome out;
    if (c.plainReader) {
      const int fd = ::open(c.source.c_str(), O_RDONLY);
      ASSERT_NE(fd, -1);
      // The reader does not own the descriptor, so the test closes it once Copy has returned.
      VerifiedCopy::FdReader reader(fd);
      out = VerifiedCopy::Copy(reader, To(name));
      ::close(fd);
    } else {
      out = VerifiedCopy::CopyFile(c.source, To(name));
    }
    ASSERT_EQ(out.result, Result::Ok) << c.what;
    EXPECT_EQ(out.size, data.size()) << c.what;
    EXPECT_EQ(out.crc, expected) << c.what;
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 9 MiB.
    EXPECT_TRUE(ReadAll(target + "/" + name) == data) << c.what;
  }
  if (haveOther)
    RemoveTree(other);
  EXPECT_EQ(Entries(hidden), std::vector<std::string>{});
}

TEST_F(VerifiedCopyTest, ATakenNameMovesOnAndTheUsersFileStays)
{
  WriteAll(target + "/IMG_0001.JPG", "mine");
  VerifiedCopy::Outcome out = VerifiedCopy::CopyFile(card + "/IMG_0001.JPG", To("IMG_0001.JPG"));
  ASSERT_EQ(out.result, Result::Ok);
  EXPECT_EQ(out.finalName, "IMG_0001-1.JPG");
  EXPECT_EQ(ReadAll(target + "/IMG_0001.JPG"), "mine");
  EXPECT_EQ(ReadAll(target + "/IMG_0001-1.JPG"), files[0].second);

  // The name is free when looked at, and taken just before the rename.
  static std::string sTaken;
  VerifiedCopy::Request racing = To("IMG_0002.CR2");
  // Takes only the unnumbered name, whose last 12 characters are IMG_0002.CR2. The retry as
  // IMG_0002-1.CR2 does not match, so that name stays free and the copy ends there.
  racing.beforeRename = [](const std::string& path) {
    if (path.size() >= 12 && path.compare(path.size() - 12, 12, "IMG_0002.CR2") == 0) {
      sTaken = path;
      WriteAll(path, "taken meanwhile");
    }
  };
  out = VerifiedCopy::CopyFile(card + "/IMG_0002.CR2", racing);
  ASSERT_EQ(out.result, Result::Ok);
  EXPECT_EQ(sTaken, target + "/IMG_0002.CR2");
  EXPECT_EQ(out.finalName, "IMG_0002-1.CR2");
  EXPECT_EQ(ReadAll(target + "/IMG_0002.CR2"), "taken meanwhile");
  EXPECT_EQ(ReadAll(target + "/IMG_0002-1.CR2"), files[1].second);
  EXPECT_EQ(ReadAll(target + "/IMG_0001-1.JPG"), files[0].second);
  EXPECT_EQ(Entries(hidden), std::vector<std::string>{});
  ExpectOriginalsUntouched();

  // The number goes before the last dot only, and a dot at the very start does not begin an
  // extension.
  EXPECT_EQ(VerifiedCopy::NumberedName("A.B.JPG", 12), "A.B-12.JPG");
  EXPECT_EQ(VerifiedCopy::NumberedName("README", 1), "README-1");
  EXPECT_EQ(VerifiedCopy::NumberedName(".hidden", 2), ".hidden-2");
}

// Reads the source but fails with EIO at a set offset.
class FailingReader : public VerifiedCopy::Reader {
public:
  FailingReader(int fd, uint64_t failAt) : mInner(fd), mFailAt(failAt) {}
  ssize_t read(void* buffer, std::size_t size) override
  {
    if (mDone >= mFailAt) {
      errno = EIO;
      return -1;
    }
    // Shortens the read that would cross the failing offset, so exactly mFailAt bytes are
    // delivered first. With mFailAt 1048576 and 1048000 bytes done, a request for 4096 becomes
    // 576, and the next call fails. The subtraction can't wrap, since the check above has returned
    // when mDone reached mFailAt.
    if (size > mFailAt - mDone)
      size = static_cast<std::size_t>(mFailAt - mDone);
    const ssize_t n = mInner.read(buffer, size);
    if (n > 0)
      mDone += static_cast<uint64_t>(n);
    return n;
  }

private:
  VerifiedCopy::FdReader mInner;
  uint64_t mFailAt;
  uint64_t mDone = 0;
};

TEST_F(VerifiedCopyTest, FailuresLeaveNoTemporaryEntryAndNoName)
{
  // One good copy comes first, so the listing at the end also proves that the later failures leave
  // a finished file alone.
  ASSERT_EQ(VerifiedCopy::CopyFile(card + "/IMG_0001.JPG", To("IMG_0001.JPG")).result, Result::Ok);

  // A read error at 1 MiB.
  const int fd = ::open((card + "/MVI_0003.MOV").c_str(), O_RDONLY);
  ASSERT_NE(fd, -1);
  FailingReader failing(fd, 1 << 20);
  VerifiedCopy::Outcome out = VerifiedCopy::Copy(failing, To("MVI_0003.MOV"));
  ::close(fd);
  EXPECT_EQ(out.result, Result::ReadError);
  EXPECT_EQ(out.error, EIO);

  // A source shorter than announced (a file cut while read).
  const int fd2 = ::open((card + "/IMG_0002.CR2").c_str(), O_RDONLY);
  VerifiedCopy::FdReader reader(fd2);
  VerifiedCopy::Request request = To("IMG_0002.CR2");
  // The reader ends normally here, without an errno; only the count, one byte short of the
  // announced size, reveals the cut.
  request.expectedSize = files[1].second.size() + 1;
  EXPECT_EQ(VerifiedCopy::Copy(reader, request).result, Result::ReadError);
  ::close(fd2);

  // Stopped by the progress callback.
  request = To("IMG_0002.CR2");
  request.progress = [](uint64_t) { return false; };
  EXPECT_EQ(VerifiedCopy::CopyFile(card + "/IMG_0002.CR2", request).result, Result::Cancelled);

  // The card folder removed after the first file.
  const std::string moved = root + "/card-gone";
  ASSERT_EQ(::rename((root + "/card").c_str(), moved.c_str()), 0);
  EXPECT_EQ(VerifiedCopy::CopyFile(card + "/IMG_0002.CR2", To("IMG_0002.CR2")).result, Result::ReadError);
  ASSERT_EQ(::rename(moved.c_str(), (root + "/card").c_str()), 0);

  // Names that would leave the folder; a link on the card is not followed.
  for (const char* bad : {"", ".", "..", "a/b", "../IMG.JPG"})
    EXPECT_EQ(VerifiedCopy::CopyFile(card + "/IMG_0002.CR2", To(bad)).result, Result::BadName) << bad;
  ASSERT_EQ(::symlink((card + "/IMG_0002.CR2").c_str(), (card + "/LINK.CR2").c_str()), 0);
  EXPECT_EQ(VerifiedCopy::CopyFile(card + "/LINK.CR2", To("LINK.CR2")).result, Result::ReadError);
  ::unlink((card + "/LINK.CR2").c_str());

  // One check covers all the failures above: none may have left a name in the target or an entry
  // in the temporary folder.
  EXPECT_EQ(Entries(target), (std::vector<std::string>{".qxfdownload", "IMG_0001.JPG"}));
  EXPECT_EQ(Entries(hidden), std::vector<std::string>{});
  EXPECT_EQ(ReadAll(target + "/IMG_0001.JPG"), files[0].second);
  ExpectOriginalsUntouched();
}

TEST_F(VerifiedCopyTest, AFullDiskEndsTheRunWithTheEarlierFilesWhole)
{
  // The child may write files of at most 2 MiB: the first two fit, the
  // 3 MiB movie does not. Its exit code carries the three results.
  const pid_t child = ::fork();
  // The size limit can't be raised again without privilege, so it is set in a child. With SIGXFSZ
  // ignored, a write past the limit fails with EFBIG, which counts as DiskFull, instead of killing
  // the process. The child leaves by _exit, so it never reaches TearDown, which would delete the
  // folder the parent still checks.
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {2 << 20, 2 << 20};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      ::_exit(100);
    int code = 0, shift = 0;
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.CR2", "MVI_0003.MOV"}) {
      const VerifiedCopy::Outcome out = VerifiedCopy::CopyFile(card + "/" + name, To(name));
      // Two bits per file: 1 for Ok, 2 for DiskFull, 3 for anything else. Three files stay below
      // 64, so the 100 for a failed setrlimit can't be mistaken for a set of results.
      code |= (out.result == Result::Ok ? 1 : out.result == Result::DiskFull ? 2 : 3) << shift;
      shift += 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Ok, Ok, DiskFull: 1 + 4 + 32 = 37.
  EXPECT_EQ(WEXITSTATUS(status), 1 | 1 << 2 | 2 << 4);
  EXPECT_EQ(Entries(target), (std::vector<std::string>{".qxfdownload", "IMG_0001.JPG", "IMG_0002.CR2"}));
  EXPECT_EQ(Entries(hidden), std::vector<std::string>{});
  EXPECT_EQ(ReadAll(target + "/IMG_0001.JPG"), files[0].second);
  EXPECT_EQ(ReadAll(target + "/IMG_0002.CR2"), files[1].second);
  ExpectOriginalsUntouched();
}

TEST_F(VerifiedCopyTest, MovingIntoPlaceNeverReplaces)
{
  WriteAll(hidden + "/A.JPG", "new");
  WriteAll(target + "/A.JPG", "old");
  WriteAll(target + "/A-1.JPG", "older");
  std::string finalName;
  // A.JPG and A-1.JPG are both taken, so the search has to go on past the first numbered name.
  EXPECT_EQ(VerifiedCopy::MoveNoReplace(hidden + "/A.JPG", target, "A.JPG", finalName), Result::Ok);
  EXPECT_EQ(finalName, "A-2.JPG");
  EXPECT_EQ(ReadAll(target + "/A.JPG"), "old");
  EXPECT_EQ(ReadAll(target + "/A-1.JPG"), "older");
  EXPECT_EQ(ReadAll(target + "/A-2.JPG"), "new");
  EXPECT_EQ(VerifiedCopy::MoveNoReplace(hidden + "/gone", target, "B.JPG", finalName), Result::WriteError);
  // The source was moved away above, yet the answer is BadName: the name is judged before the
  // missing file matters.
  EXPECT_EQ(VerifiedCopy::MoveNoReplace(hidden + "/A.JPG", target, "..", finalName), Result::BadName);
}

} // namespace
