//===- core/fileops/tests/InterruptedWriteTests.cpp ---------------===//
//
// A program killed while it writes into files leaves every file whole:
// a child process runs an orientation write, an XMP write or the put-back
// of trashed files and is killed (SIGKILL) before one of the calls that
// change the disk under its folder (write, copy_file_range, fsync,
// fdatasync, rename, renameat2, unlink, unlinkat, mkdir). The parent lets a
// first child count those calls, then kills a child before each of them in
// turn and finds every file under its old or its new name, with its old or
// its new content complete. The temporary files of a write that was
// killed may stay behind; they are never taken for the file.
//
// The calls are caught by definitions in this program that pass through to
// the C library; they count and kill only inside a child, and only for
// paths below its folder.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/metadata/MutableMetadata.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/fileops/DeleteOperator.h"
#include "core/fileops/RotateOperator.h"
#include "core/fileops/SetXMPOperator.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "core/services/JobManagers.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"
#include "platform/xmp/XMPTypes.h"
#include "platform/xmp/XmpFileFormats.h"
#include "Exiftool.h"

namespace {

// The child's side: the folder whose changes count, the call to die
// before (0: none) and the calls counted so far.
std::atomic<bool> gArmed{false};
std::string gWatched;
std::atomic<long> gKillAt{0};
std::atomic<long> gCalls{0};

template <typename F> F Real(const char* name) {
  static_assert(sizeof(F) == sizeof(void*));
  void* symbol = ::dlsym(RTLD_NEXT, name);
  F f;
  __builtin_memcpy(&f, &symbol, sizeof f);
  return f;
}

bool Watched(const char* path) {
  if (!path)
    return false;
  std::string full = path;
  if (full.empty() || full[0] != '/')
    return false;
  return full.compare(0, gWatched.size(), gWatched) == 0;
}

bool WatchedAt(int dirfd, const char* path) {
  if (path && path[0] == '/')
    return Watched(path);
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0)
    return false;
  target[n] = '\0';
  return Watched(target);
}

bool WatchedFd(int fd) { return WatchedAt(fd, nullptr); }

/// One call that changes the disk under the watched folder: the process
/// dies before it when it is the one asked for.
void Point(bool watched) {
  if (!gArmed.load() || !watched)
    return;
  const long n = ++gCalls;
  if (n == gKillAt.load())
    ::kill(::getpid(), SIGKILL);
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t n) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (gArmed.load())
    Point(WatchedFd(fd));
  return real(fd, buffer, n);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t n,
                        unsigned int flags) {
  static const auto real =
      Real<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
  if (gArmed.load())
    Point(WatchedFd(out));
  return real(in, inOffset, out, outOffset, n, flags);
}

int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  if (gArmed.load())
    Point(WatchedFd(fd));
  return real(fd);
}

int fdatasync(int fd) {
  static const auto real = Real<int (*)(int)>("fdatasync");
  if (gArmed.load())
    Point(WatchedFd(fd));
  return real(fd);
}

int rename(const char* from, const char* to) noexcept {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  if (gArmed.load())
    Point(Watched(from) || Watched(to));
  return real(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept {
  static const auto real =
      Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  if (gArmed.load())
    Point(WatchedAt(fromDir, from) || WatchedAt(toDir, to));
  return real(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) noexcept {
  static const auto real = Real<int (*)(const char*)>("unlink");
  if (gArmed.load())
    Point(Watched(path));
  return real(path);
}

int unlinkat(int dir, const char* path, int flags) noexcept {
  static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  if (gArmed.load())
    Point(WatchedAt(dir, path));
  return real(dir, path, flags);
}

int mkdir(const char* path, mode_t mode) noexcept {
  static const auto real = Real<int (*)(const char*, mode_t)>("mkdir");
  if (gArmed.load())
    Point(Watched(path));
  return real(path, mode);
}

} // extern "C"

namespace KelvraCore {
namespace {

using namespace fileops_test;
using Tarvo::CString;

// What the parent tells its child.
constexpr const char* kChildFolder = "KELVRA_INTERRUPTED_WRITE_FOLDER";
constexpr const char* kChildKillAt = "KELVRA_INTERRUPTED_WRITE_KILL_AT";

bool HaveCjpegAndExiftool() {
  return std::system("command -v cjpeg >/dev/null && command -v exiftool >/dev/null") == 0;
}

/// What a shell command prints, line by line.
std::vector<std::string> Lines(const std::string& command, kelvra_testing::ErrTo err) {
  std::vector<std::string> lines;
  std::istringstream text(kelvra_testing::ShellOutput(command, err));
  for (std::string line; std::getline(text, line);) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

/// True when the two files hold the same JPEG image: every segment but the
/// XMP, and the scans, byte for byte.
bool SameImage(const std::string& a, const std::string& b) {
  const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
  const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  if (fa < 0 || fb < 0) {
    if (fa >= 0)
      ::close(fa);
    if (fb >= 0)
      ::close(fb);
    return false;
  }
  plat::xmp::files::FileSource sa(fa), sb(fb);
  return plat::xmp::files::SameJPEGImage(sa, sb);
}

/// A temporary file of a write: hidden, beside the file it was to replace.
bool IsTemporary(const std::string& leaf) {
  return !leaf.empty() && leaf[0] == '.' && leaf.find(".xmp-") != std::string::npos;
}

const std::vector<std::string> kPhotos{"a.jpg", "b.jpg"};

class InterruptedWrite : public FileOperatorTest {
protected:
  void SetUp() override {
    FileOperatorTest::SetUp();
    MakeInfosetDescriptions();
    Velmira::FileFormatManager::Instance()->AddFormat(Velmira::FBJPEGFormat::Instance());
    SetPluginCheckValue(77);
    MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
    if (const char* folder = std::getenv(kChildFolder)) {
      // A child works in its parent's folder, with its parent's Trash.
      fWork = folder;
      ::setenv("XDG_DATA_HOME", (fWork + "/home/.local/share").c_str(), 1);
      fKillAt = std::atol(std::getenv(kChildKillAt));
    } else {
      fWork = fRoot + "/work";
      stdfs::create_directories(fWork + "/tmp");
    }
    fFiles = fWork + "/files";
  }
  void TearDown() override {
    gArmed = false;
    MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
    FileOperatorTest::TearDown();
  }
  bool IsChild() const { return std::getenv(kChildFolder) != nullptr; }

  /// In a child: from now on the calls under the folder count, and the
  /// one asked for kills the process.
  void Arm() {
    gWatched = fWork + "/";
    gCalls = 0;
    gKillAt = fKillAt;
    gArmed = true;
  }
  /// In a child that lived through its run: tells the parent how many
  /// calls it counted.
  void Report() {
    gArmed = false;
    std::ofstream(fWork + "/calls") << gCalls.load();
  }

  /// Runs this test again in a child on the work folder, to be killed
  /// before call killAt (0: never). The child's wait status.
  int RunChild(long killAt) {
    const std::string self = stdfs::read_symlink("/proc/self/exe").string();
    const std::string filter =
        std::string("--gtest_filter=") + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
        "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string folder = std::string(kChildFolder) + "=" + fWork;
    const std::string at = std::string(kChildKillAt) + "=" + std::to_string(killAt);
    const std::string tmp = "TMPDIR=" + fWork + "/tmp";
    std::vector<std::string> environment{folder, at, tmp};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.compare(0, 7, "TMPDIR=") != 0 && entry.compare(0, 6, "KELVRA") != 0)
        environment.push_back(entry);
    }
    std::vector<char*> envp, argv{const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()),
                                  const_cast<char*>("--gtest_brief=1")};
    for (std::string& entry : environment)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execve(self.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  /// The calls a whole run makes under the folder, from a child that is
  /// not killed; -1 when that child failed.
  long CountCalls() {
    std::remove((fWork + "/calls").c_str());
    const int status = RunChild(0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1;
    long calls = -1;
    std::ifstream(fWork + "/calls") >> calls;
    return calls;
  }

  /// Kills a child before each call of a run in turn (at most 80 of them,
  /// spread over the run), with fresh files made by prepare each time, and
  /// checks the files after each death with check (given the call; 0 for
  /// a child that finished).
  void KillAtEveryCall(const std::function<void()>& prepare, const std::function<void(long)>& check) {
    prepare();
    const long calls = CountCalls();
    ASSERT_GT(calls, 0) << "the child that runs to the end failed";
    check(0);
    const long step = calls > 80 ? (calls + 79) / 80 : 1;
    long killed = 0, points = 0;
    for (long at = 1; at <= calls; at += step, ++points) {
      prepare();
      const int status = RunChild(at);
      // A run may make a call or two fewer than the counted one (a folder
      // that is already there); one that ends before call at is whole.
      const bool died = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      ASSERT_TRUE(died || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
          << "the child before call " << at << " of " << calls << " failed (status " << status << ")";
      killed += died ? 1 : 0;
      check(died ? at : 0);
      if (HasFatalFailure())
        return;
    }
    // At least one death is checked, however few calls the run makes.
    EXPECT_GE(killed, std::max(1L, points - 2)) << "most children die before their call";
  }

  /// A small gradient JPEG made by cjpeg (the same bytes every time).
  void MakeJpeg(const std::string& path) {
    const std::string ppm = path + ".ppm";
    std::string image = "P6\n32 16\n255\n";
    for (int i = 0; i < 32 * 16; ++i)
      image += std::string{char(i % 251), char(255 - i % 256), char(64 + i % 7)};
    Write(ppm, image);
    ASSERT_EQ(std::system(("cjpeg -quality 85 '" + ppm + "' > '" + path + "'").c_str()), 0);
    std::remove(ppm.c_str());
  }
  /// The originals once, then fresh copies of them in the files folder
  /// and a fresh home.
  void FreshCopies(const std::vector<std::string>& names) {
    stdfs::remove_all(fWork + "/home");
    stdfs::create_directories(fWork + "/home/.local/share");
    const std::string originals = fWork + "/originals";
    if (!stdfs::exists(originals)) {
      stdfs::create_directories(originals);
      for (const std::string& name : names)
        MakeJpeg(originals + "/" + name);
    }
    stdfs::remove_all(fFiles);
    stdfs::create_directories(fFiles);
    for (const std::string& name : names)
      stdfs::copy_file(originals + "/" + name, fFiles + "/" + name);
  }

  /// Every file of names is whole: the original byte for byte, or the same
  /// image with the new value of tag; nothing else but temporaries of a
  /// write stands beside them.
  void ExpectWholeJpegs(const std::vector<std::string>& names, const std::string& tag,
                        const std::string& newValue, long at) {
    SCOPED_TRACE("killed before call " + std::to_string(at));
    std::string command = "exiftool -T -f -n -" + tag;
    for (const std::string& name : names)
      command += " '" + fFiles + "/" + name + "'";
    const std::vector<std::string> values = Lines(command, kelvra_testing::ErrTo::Discard);
    ASSERT_EQ(values.size(), names.size()) << "exiftool cannot read every file";
    int changed = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string file = fFiles + "/" + names[i], original = fWork + "/originals/" + names[i];
      if (Read(file) == Read(original)) {
        EXPECT_EQ(values[i], "-") << names[i];
        continue;
      }
      ++changed;
      EXPECT_EQ(values[i], newValue) << names[i] << " changed, but not to the new value";
      EXPECT_TRUE(SameImage(file, original)) << names[i] << " lost its image";
    }
    if (at == 0) {
      EXPECT_EQ(changed, int(names.size())) << "a whole run writes every file";
    }
    for (const std::string& leaf : Names(fFiles)) {
      const bool known = std::find(names.begin(), names.end(), leaf) != names.end();
      EXPECT_TRUE(known || IsTemporary(leaf)) << "unexpected " << leaf;
      if (at == 0) {
        EXPECT_TRUE(known) << "a whole run leaves " << leaf;
      }
    }
  }

  NodeList ReadyFiles(const std::vector<std::string>& names) {
    NodeList nodes;
    for (const std::string& name : names)
      nodes.push_back(Ready(fFiles + "/" + name));
    return nodes;
  }
  /// In a child: the metadata operator that make gives for the photos'
  /// nodes, started and its jobs run. In the parent: that run killed
  /// before each of its calls, and every photo checked for the new value
  /// of tag after each death.
  void KillMetadataWrites(const std::function<boost::shared_ptr<SetXMPOperator>(const NodeList&)>& make,
                          const std::string& tag, const std::string& value) {
    if (!HaveCjpegAndExiftool())
      GTEST_SKIP() << "cjpeg or exiftool not installed";
    if (IsChild()) {
      NodeList nodes = ReadyFiles(kPhotos);
      Arm();
      auto op = make(nodes);
      op->Start();
      Drain();
      EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
      Report();
      return;
    }
    KillAtEveryCall([&] { FreshCopies(kPhotos); },
                    [&](long at) { ExpectWholeJpegs(kPhotos, tag, value, at); });
  }
  static void Drain() {
    while (ManagedJobRef job = MetadataWriteJobManager::GetInstance()->GetNextJob())
      job->Run();
  }

  std::string fWork, fFiles;
  long fKillAt = 0;
};

TEST_F(InterruptedWrite, AnOrientationWriteLeavesEachFileOldOrNew) {
  KillMetadataWrites(
      [](const NodeList& nodes) { return RotateOperator::Create(nodes, CallbackRef(), 90, 0, true, CString()); },
      "XMP-tiff:Orientation", "6");
}

TEST_F(InterruptedWrite, AnXmpWriteLeavesEachFileOldOrNew) {
  KillMetadataWrites(
      [](const NodeList& nodes) {
        std::vector<boost::shared_ptr<MutableMetadata>> packets;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
          packets.push_back(boost::make_shared<MutableMetadata>());
          packets.back()->SetProperty(kXMP_NS_DC, "title", C("Harbour at dawn"), true);
        }
        return SetXMPOperator::Create(nodes, CallbackRef(), packets, 0, true, CString());
      },
      "XMP-dc:Title", "Harbour at dawn");
}

TEST_F(InterruptedWrite, APutBackLeavesEachFileInTheTrashOrBackInPlace) {
  // A raw file with its sidecar, a file with a label in the folder's side
  // file, and a plain one.
  const std::vector<std::pair<std::string, std::string>> files{
      {"IMG_1.CR2", std::string(300000, 'r')},
      {"IMG_1.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"},
      {"a.psd", std::string(70000, 'p')},
      {"note.txt", "n"}};
  const std::string trashed = fWork + "/home/.local/share/Trash/files";
  if (IsChild()) {
    LabelsAndRatingsFile& labels = LabelsAndRatingsFile::GetInstance();
    ASSERT_TRUE(labels.SetLabel(Node(fFiles + "/a.psd"), C("Red")));
    ASSERT_TRUE(labels.Save());
    auto op = DeleteOperator::Create(Nodes({fFiles + "/IMG_1.CR2", fFiles + "/a.psd", fFiles + "/note.txt"}),
                                     CallbackRef(), 0, true, CString());
    op->SetCompletionCallback(MakeCallback(&OnEnd, fEnding));
    Run(op);
    ASSERT_EQ(op->GetOperationStatus(), kOperationSucceeded);
    ASSERT_EQ(Names(fFiles).size(), 0u);
    Arm();
    Run(op, true);
    EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
    Report();
    return;
  }
  KillAtEveryCall(
      [&] {
        stdfs::remove_all(fFiles);
        stdfs::remove_all(fWork + "/home");
        stdfs::create_directories(fWork + "/home/.local/share");
        for (const auto& [name, bytes] : files)
          Write(fFiles + "/" + name, bytes);
      },
      [&](long at) {
        SCOPED_TRACE("killed before call " + std::to_string(at));
        int back = 0;
        for (const auto& [name, bytes] : files) {
          const bool here = stdfs::exists(fFiles + "/" + name), there = stdfs::exists(trashed + "/" + name);
          EXPECT_NE(here, there) << name << (here ? " is in both places" : " is in neither place");
          EXPECT_TRUE(Read((here ? fFiles : trashed) + "/" + name) == bytes) << name << " is not whole";
          back += here ? 1 : 0;
        }
        if (at == 0) {
          EXPECT_EQ(back, int(files.size())) << "a whole run puts every file back";
        }
        // The side file, when there is one, is a whole text.
        for (const std::string& leaf : Names(fFiles)) {
          if (leaf != ".KelvraLabelsAndRatings")
            continue;
          const std::string text = Read(fFiles + "/" + leaf);
          EXPECT_TRUE(text.empty() || (text.compare(0, 5, "<?xml") == 0 &&
                                       text.size() >= 14 && text.compare(text.size() - 14, 14, "</kelvradata>\n") == 0))
              << leaf << " is cut short: " << text;
        }
      });
}

} // namespace
} // namespace KelvraCore
