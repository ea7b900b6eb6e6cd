//===- core/startup/tests/KilledWriteRoadTests.cpp - Writes killed at random ===//
//
// A started core, in a process of its own, lists a folder of JPEGs and
// TIFFs and writes a rating and keywords into every one of them through
// the program's metadata write path (an XMP operator, its write job and
// the file-system model); the parent kills it (SIGKILL) at a random moment
// of its run, over and over on the same folder and the same cache. After
// every run each photo is as it was before the run or holds that run's
// values, its image data and decoded pixels are the original's, and no
// sidecar stands beside a JPEG or a TIFF; a run that ends by itself leaves
// no temporary file in the folder and writes every photo; a start after a
// kill reports no damaged table. A last whole run still writes into every
// photo.
//
// Runs go on until 30 of them were killed. The moments are random
// (KELVRA_KILLED_SEED chooses the sequence; the seed is printed) within
// the shortest whole run seen: every other run dies anywhere in its life,
// the others while they write. Nothing is timed: a run that ends before
// its moment is a whole run, checked as one.
//
// A failure keeps the test's folder: each run's output with the store's
// log, and the data folder as the failing run found it and as it left it.
//
//===----------------------------------------------------------------------===//

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Infoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/SetXMPOperator.h"
#include "core/services/Operator.h"
#include "core/startup/CoreStartup.h"
#include "core/startup/tests/RoadSupport.h"
#include "formats/handlers/tests/RawTestSupport.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/xmp/XmpFileFormats.h"
#include "Exiftool.h"

namespace KelvraCore {
namespace killed_write_road {
namespace {

namespace fs = std::filesystem;
using namespace road;
using Clock = std::chrono::steady_clock;
using Tarvo::CString;

/// Runs killed, and the most runs made to kill them.
constexpr int kKilledRuns = 30, kMostRuns = 90;
constexpr int kWidth = 320, kHeight = 240;

struct Photo {
  std::string name;
  bool tiff;
};
const std::vector<Photo> kPhotos{{"DSC_3079.jpg", false}, {"P0023.jpg", false}, {"IMG_0001.JPG", false},
                                 {"harbour.jpeg", false}, {"scan.tif", true},   {"print.tiff", true}};
/// The raw some runs write beside the photos.
const std::string kRaw = "IMG_9000.dng";

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// What a command prints.
std::string Output(const std::string& command) {
  return kelvra_testing::ShellOutput(command, kelvra_testing::ErrTo::Discard);
}

bool HaveTools() {
  return Shell("command -v cjpeg >/dev/null && command -v djpeg >/dev/null && command -v exiftool >/dev/null") ==
         0;
}

/// The colour of a pixel of photo n: a gradient of its own.
void Colour(int n, int x, int y, uint8_t rgb[3]) {
  rgb[0] = uint8_t((x * 255) / kWidth);
  rgb[1] = uint8_t((y * 255) / kHeight);
  rgb[2] = uint8_t(40 * n + (x ^ y) % 32);
}

bool MakeJpeg(const std::string& path, int n) {
  std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t rgb[3];
      Colour(n, x, y, rgb);
      ppm.append(reinterpret_cast<const char*>(rgb), 3);
    }
  std::ofstream(path + ".ppm", std::ios::binary) << ppm;
  const bool ok = Shell("cjpeg -quality 90 '" + path + ".ppm' > '" + path + "'") == 0;
  fs::remove(path + ".ppm");
  return ok;
}

bool MakeTiff(const std::string& path, int n) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif)
    return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
  std::vector<uint8_t> row(size_t(kWidth) * 3);
  bool ok = true;
  for (int y = 0; y < kHeight && ok; ++y) {
    for (int x = 0; x < kWidth; ++x)
      Colour(n, x, y, &row[size_t(x) * 3]);
    ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
  }
  TIFFClose(tif);
  return ok;
}

/// The photo's decoded pixels: djpeg's for a JPEG, libtiff's RGBA for a
/// TIFF; empty when it cannot be decoded.
std::string Pixels(const std::string& path, bool tiff) {
  if (!tiff)
    return Output("djpeg -pnm '" + path + "'");
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif)
    return std::string();
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  std::string pixels(size_t(w) * h * 4, '\0');
  const bool ok = w > 0 && h > 0 &&
                  TIFFReadRGBAImage(tif, w, h, reinterpret_cast<uint32_t*>(pixels.data()), 0) == 1;
  TIFFClose(tif);
  return ok ? pixels : std::string();
}

/// The photos' image data is the original's, byte for byte.
bool SameImageData(const std::string& a, const std::string& b, bool tiff) {
  const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC), fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  bool same = false;
  if (fa >= 0 && fb >= 0) {
    plat::xmp::files::FileSource sa(fa), sb(fb);
    same = tiff ? plat::xmp::files::SameTIFFImage(sa, sb) : plat::xmp::files::SameJPEGImage(sa, sb);
  }
  // The sources close their descriptors.
  if (fa >= 0 && fb < 0)
    ::close(fa);
  if (fb >= 0 && fa < 0)
    ::close(fb);
  return same;
}

std::string Keyword(int run) { return "run-" + std::to_string(run); }
int RatingOf(int run) { return run % 5 + 1; }

std::string Packet(int run) {
  return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
         "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmp:Rating=\"" +
         std::to_string(RatingOf(run)) + "\"><dc:subject><rdf:Bag><rdf:li>harbour</rdf:li><rdf:li>" +
         Keyword(run) + "</rdf:li></rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>";
}

/// Hidden temporaries of writes and sidecars in the folder.
void Strays(const std::string& folder, std::vector<std::string>& temporaries, std::vector<std::string>& sidecars) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string leaf = entry.path().filename().string();
    if (leaf[0] == '.')
      temporaries.push_back(leaf);
    else if (entry.path().extension() == ".xmp" || entry.path().extension() == ".XMP")
      sidecars.push_back(leaf);
  }
}

/// What a run of the writer did.
struct WriterRun {
  bool killed = false;
  std::string log;
  double readyAfter = 0, endedAfter = 0; // seconds from the start
};

class KilledWriteRoad : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveTools())
      GTEST_SKIP() << "cjpeg, djpeg or exiftool not installed";
    // The writer's own process works in the folder of the test that
    // started it, which removes it.
    if (std::getenv("KELVRA_KILLED_ROOT"))
      return;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kelvra-killed-XXXXXX";
    ASSERT_TRUE(::mkdtemp(base.data()));
    fRoot = base;
    fPhotos = fRoot + "/Photos";
    // The program's layout: bin beside lib/kelvra/plugins.
    fs::create_directories(fRoot + "/bin");
    fs::create_directories(fRoot + "/lib/kelvra");
    fs::create_directory_symlink(KELVRA_STAGED_PLUGINS, fRoot + "/lib/kelvra/plugins");
    fs::create_directories(fPhotos);
    fs::create_directories(fRoot + "/originals");
    for (std::size_t i = 0; i < kPhotos.size(); ++i) {
      const std::string original = fRoot + "/originals/" + kPhotos[i].name;
      ASSERT_TRUE(kPhotos[i].tiff ? MakeTiff(original, int(i)) : MakeJpeg(original, int(i))) << original;
      fs::copy_file(original, fPhotos + "/" + kPhotos[i].name);
      fPixels[kPhotos[i].name] = Pixels(original, kPhotos[i].tiff);
      ASSERT_FALSE(fPixels[kPhotos[i].name].empty()) << original;
      fBefore[kPhotos[i].name] = Slurp(original);
    }
  }
  void TearDown() override {
    if (!fRoot.empty() && !HasFailure() && !std::getenv("KELVRA_ROAD_KEEP"))
      fs::remove_all(fRoot);
    else if (!fRoot.empty())
      std::printf("kept %s\n", fRoot.c_str());
  }

  /// The cache's data folder, as the runs leave it.
  std::string DataFolder() const { return fRoot + "/cache/kelvra/Cache/data"; }

  /// Copies the data folder to leaf in the test's folder, in place of an
  /// earlier copy: kept with the rest when the test fails.
  void KeepDataFolder(const std::string& leaf) {
    std::error_code error;
    fs::remove_all(fRoot + "/" + leaf, error);
    if (fs::exists(DataFolder()))
      fs::copy(DataFolder(), fRoot + "/" + leaf, fs::copy_options::recursive, error);
  }

  /// Starts the writer for run n, killed after killAfter seconds of its
  /// life, or once it said it is writing and writeFor seconds more have
  /// passed (negative: neither, it runs to its end).
  WriterRun Start(int n, double killAfter, double writeFor) {
    WriterRun run;
    run.log = fRoot + "/run-" + std::to_string(n) + ".log";
    const std::string ready = fRoot + "/ready";
    fs::remove(ready);
    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      const int log = ::open(run.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::setenv("KELVRA_KILLED_ROOT", fRoot.c_str(), 1);
      ::setenv("KELVRA_KILLED_RUN", std::to_string(n).c_str(), 1);
      const std::string self = Self();
      ::execl(self.c_str(), self.c_str(), "--gtest_filter=KilledWriteRoad.Writer", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    bool waiting = true, sawReady = false;
    Clock::time_point killAt = killAfter >= 0 ? start + std::chrono::duration_cast<Clock::duration>(
                                                            std::chrono::duration<double>(killAfter))
                                              : Clock::time_point::max();
    while (waiting) {
      const pid_t done = ::waitpid(child, &status, WNOHANG);
      if (done == child)
        break;
      const Clock::time_point now = Clock::now();
      if (!sawReady && fs::exists(ready)) {
        sawReady = true;
        run.readyAfter = std::chrono::duration<double>(now - start).count();
        if (writeFor >= 0)
          killAt = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(writeFor));
      }
      if (now >= killAt) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    run.endedAfter = std::chrono::duration<double>(Clock::now() - start).count();
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!run.killed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "run " << n << " failed (status " << status << "):\n"
          << Slurp(run.log);
    }
    return run;
  }

  /// Every photo as before run n or as run n wrote it, its image whole;
  /// no sidecar; a whole run wrote every photo and left no temporary.
  /// Answers how many photos the run wrote.
  int Check(int n, const WriterRun& run) {
    SCOPED_TRACE("run " + std::to_string(n) + (run.killed ? " (killed)" : " (whole)"));
    std::vector<std::string> temporaries, sidecars;
    Strays(fPhotos, temporaries, sidecars);
    EXPECT_TRUE(sidecars.empty()) << "a sidecar beside a JPEG or TIFF: " << sidecars.front();
    if (!run.killed) {
      EXPECT_TRUE(temporaries.empty()) << "a temporary stays: " << temporaries.front();
    }
    const std::string log = Slurp(run.log);
    EXPECT_EQ(log.find("marked as crashed"), std::string::npos) << log;
    std::string command = "exiftool -T -n -XMP:Rating -XMP:Subject";
    for (const Photo& photo : kPhotos)
      command += " '" + fPhotos + "/" + photo.name + "'";
    std::istringstream values(Output(command));
    int written = 0;
    for (const Photo& photo : kPhotos) {
      const std::string path = fPhotos + "/" + photo.name;
      std::string line;
      std::getline(values, line);
      const std::string bytes = Slurp(path);
      if (bytes != fBefore[photo.name]) {
        ++written;
        EXPECT_EQ(line, std::to_string(RatingOf(n)) + "\tharbour, " + Keyword(n))
            << photo.name << " changed, but not to what run " << n << " wrote";
        fBefore[photo.name] = bytes;
      } else if (!run.killed) {
        EXPECT_EQ(line, std::to_string(RatingOf(n)) + "\tharbour, " + Keyword(n))
            << photo.name << " was not written by a whole run";
      }
      EXPECT_TRUE(SameImageData(path, fRoot + "/originals/" + photo.name, photo.tiff)) << photo.name;
      EXPECT_EQ(Pixels(path, photo.tiff), fPixels[photo.name]) << photo.name << "'s pixels changed";
    }
    if (!run.killed) {
      EXPECT_EQ(written, int(kPhotos.size())) << "a whole run writes every photo";
    }
    return written;
  }

  std::string fRoot, fPhotos;
  std::map<std::string, std::string> fBefore, fPixels;
};

TEST_F(KilledWriteRoad, EveryPhotoIsOldOrNewAndTheNextWriteReachesIt) {
  const char* seedText = std::getenv("KELVRA_KILLED_SEED");
  const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : std::random_device()();
  std::printf("KELVRA_KILLED_SEED=%u\n", seed);
  std::mt19937 random(seed);

  // A whole run first: how long a life and a write take here. Every whole
  // run after it makes the two shorter when it was quicker, so that the
  // moments fall inside the runs as the machine goes now.
  WriterRun first = Start(0, -1, -1);
  ASSERT_FALSE(first.killed);
  Check(0, first);
  ASSERT_FALSE(HasFailure());
  double life = first.endedAfter, writing = std::max(0.001, first.endedAfter - first.readyAfter);

  int n = 0, killed = 0, partway = 0;
  while (killed < kKilledRuns && n < kMostRuns) {
    ++n;
    std::uniform_real_distribution<double> anywhere(0, life), whileWriting(0, writing);
    // What this run's start finds, kept until the next run.
    KeepDataFolder("data-before-run");
    const WriterRun run = n % 2 ? Start(n, anywhere(random), -1) : Start(n, -1, whileWriting(random));
    killed += run.killed;
    const int written = Check(n, run);
    if (HasFailure()) {
      // The folder as the run found it and as it left it.
      std::error_code error;
      fs::rename(fRoot + "/data-before-run", fRoot + "/data-before-run-" + std::to_string(n), error);
      KeepDataFolder("data-after-run-" + std::to_string(n));
    }
    partway += run.killed && written > 0 && written < int(kPhotos.size());
    if (!run.killed) {
      life = std::min(life, run.endedAfter);
      writing = std::max(0.001, std::min(writing, run.endedAfter - run.readyAfter));
    }
    if (HasFailure())
      return;
  }
  std::printf("%d of %d runs killed, %d of them between two photos' writes\n", killed, n, partway);
  EXPECT_GE(killed, kKilledRuns) << "runs die before their end";

  const int last = n + 1;
  const WriterRun whole = Start(last, -1, -1);
  ASSERT_FALSE(whole.killed);
  Check(last, whole);
}

// A run that writes, then dies once every file was renamed into place and
// before its records' new values were committed; the next start reads the
// files' new ratings, never the record's old ones.
TEST_F(KilledWriteRoad, AKillBeforeTheRecordsCommitIsReadAgainAtTheNextStart) {
  // A raw whose values live in its sidecar: the raw itself never changes.
  ASSERT_TRUE(raw_test::WriteDNG(fPhotos + "/" + kRaw, 320, 240, 320, 240));
  ::setenv("KELVRA_KILLED_MODE", "whole", 1);
  const WriterRun first = Start(1, -1, -1);
  ASSERT_FALSE(first.killed);
  auto ratingIn = [&](const std::string& holder) {
    return std::atoi(Output("exiftool -T -n -XMP:Rating '" + fPhotos + "/" + holder + "'").c_str());
  };
  ASSERT_EQ(ratingIn("IMG_9000.xmp"), RatingOf(1)) << Slurp(first.log);
  int n = 1;
  for (const std::string& victim : {kRaw, std::string("DSC_3079.jpg")}) {
    SCOPED_TRACE("killed once " + victim + " was written");
    ::setenv("KELVRA_KILLED_MODE", ("die:" + victim).c_str(), 1);
    const WriterRun killed = Start(++n, -1, -1);
    EXPECT_TRUE(killed.killed) << Slurp(killed.log);
    ::setenv("KELVRA_KILLED_MODE", "read", 1);
    const WriterRun reader = Start(++n, -1, -1);
    ASSERT_FALSE(reader.killed);
    std::ifstream ratings(fRoot + "/ratings");
    std::map<std::string, int> read;
    std::string name;
    int rating = 0;
    while (ratings >> name >> rating)
      read[name] = rating;
    EXPECT_EQ(ratingIn(victim == kRaw ? "IMG_9000.xmp" : victim), RatingOf(n - 1)) << "the run did not write it";
    // Each file holds what the runs left in it, and the next start reads
    // just that.
    EXPECT_EQ(read[kRaw], ratingIn("IMG_9000.xmp")) << kRaw << ": the start kept the record's rating";
    for (const Photo& photo : kPhotos)
      EXPECT_EQ(read[photo.name], ratingIn(photo.name)) << photo.name << ": the start kept the record's rating";
  }
  ::unsetenv("KELVRA_KILLED_MODE");
}

// Run by the test above in a process of its own: lists the folder through
// a started core and writes run n's rating and keywords into every photo.
TEST_F(KilledWriteRoad, Writer) {
  const char* root = std::getenv("KELVRA_KILLED_ROOT");
  if (!root)
    GTEST_SKIP() << "started by EveryPhotoIsOldOrNewAndTheNextWriteReachesIt";
  const int n = std::atoi(std::getenv("KELVRA_KILLED_RUN"));
  const std::string folder = std::string(root) + "/Photos";
  ::setenv("XDG_CACHE_HOME", (std::string(root) + "/cache").c_str(), 1);
  // The store's messages go to the run's own output, kept with it, each
  // line as it is written: a kill loses none.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  KelvraCommon::CreateLog("stdout");
  SetApplicationFolder(std::string(root) + "/bin");
  SetApplicationMessageCallback(ReceiveMessage);
  MakeProcess();
  ASSERT_TRUE(StartCore());
  const KelvraNodeRef node = OpenFolder(folder);
  ASSERT_TRUE(node);
  node->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  NodeList listed;
  ASSERT_TRUE(WaitFor([&] {
    bool complete = false;
    node->GetChildren(&listed, &complete, CallbackRef(), kPriorityHigh, kLevelUnlimited);
    return complete;
  }));
  // The photos, as a person selects them (the listing holds hidden files too).
  NodeList children;
  const char* mode = std::getenv("KELVRA_KILLED_MODE");
  for (const auto& child : listed) {
    for (const Photo& photo : kPhotos)
      if (child->GetName().UTF8String() == photo.name)
        children.push_back(child);
    if (mode && child->GetName().UTF8String() == kRaw)
      children.push_back(child);
  }
  ASSERT_EQ(children.size(), kPhotos.size() + (mode ? 1 : 0));
  for (const auto& child : children)
    child->RequestInfoset(kItemContentInfoset, kPriorityHigh, kLevelUnlimited);
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& child : children)
      if (child->GetInfosetStatus(kItemContentInfoset) != kStatusGood)
        return false;
    return true;
  }));
  if (mode && std::string(mode) == "read") {
    for (const auto& child : children)
      child->RequestInfoset(kQuickMetadataInfoset, kPriorityHigh, kLevelUnlimited);
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& child : children)
        if (child->GetInfosetStatus(kQuickMetadataInfoset) != kStatusGood)
          return false;
      return true;
    }));
    std::ofstream ratings(std::string(root) + "/ratings");
    for (const auto& child : children) {
      auto quick = boost::dynamic_pointer_cast<QuickMetadataInfoset>(child->GetInfoset(kQuickMetadataInfoset));
      ratings << child->GetName().UTF8String() << " " << (quick ? quick->GetRating() : -1) << "\n";
    }
    ratings.close();
    StopCore();
    EndProcess();
    return;
  }
  std::ofstream(std::string(root) + "/ready") << n;
  // Dies once the first file is in place, before its record takes the new
  // values.
  static std::string dieAt;
  if (mode && std::string(mode).rfind("die:", 0) == 0) {
    dieAt = "/" + std::string(mode).substr(4);
    gFileWrittenHook = [](const std::string& path) {
      if (path.size() >= dieAt.size() && path.compare(path.size() - dieAt.size(), dieAt.size(), dieAt) == 0)
        ::raise(SIGKILL);
    };
  }
  const std::vector<CString> packets(children.size(), CString::FromUTF8(Packet(n)));
  auto op = SetXMPOperator::CreateFromText(children, CallbackRef(), packets, 0, true, CString());
  op->Start();
  ASSERT_TRUE(WaitFor([&] { return op->GetProcessingStatus() == kProcessingCompleted; }));
  EXPECT_EQ(op->GetOperationStatus(), kOperationSucceeded);
  ASSERT_TRUE(WaitFor([] { return PendingStoreUpdates() == 0; }));
  FlushStoreUpdates();
  StopCore();
  EndProcess();
}

// Run by tools/kill-series.sh after each kill, with the killed program's
// own cache (XDG_CACHE_HOME and the other folders of its user): starts the
// core on it as the program's next start would, and writes to
// KELVRA_NEXT_START_REPORT, one line a file of KELVRA_NEXT_START_FOLDER,
// what the cache then holds: name, rating, label, keywords and
// description, tab-separated, a list's items joined by ';'.
TEST_F(KilledWriteRoad, WhatTheNextStartReads) {
  const char* folder = std::getenv("KELVRA_NEXT_START_FOLDER");
  const char* report = std::getenv("KELVRA_NEXT_START_REPORT");
  if (!folder || !report)
    GTEST_SKIP() << "started by tools/kill-series.sh";
  if (const char* app = std::getenv("KELVRA_NEXT_START_APPLICATION"))
    SetApplicationFolder(app);
  SetApplicationMessageCallback(ReceiveMessage);
  MakeProcess();
  ASSERT_TRUE(StartCore());
  const KelvraNodeRef node = OpenFolder(folder);
  ASSERT_TRUE(node);
  node->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited);
  NodeList listed, files;
  ASSERT_TRUE(WaitFor([&] {
    bool complete = false;
    node->GetChildren(&listed, &complete, CallbackRef(), kPriorityHigh, kLevelUnlimited);
    return complete;
  }));
  for (const auto& child : listed)
    if (child->GetName().UTF8String().rfind('.', 0) != 0)
      files.push_back(child);
  for (const auto& child : files) {
    child->RequestInfoset(kQuickMetadataInfoset, kPriorityHigh, kLevelUnlimited);
    child->RequestInfoset(kMetadataInfoset, kPriorityHigh, kLevelUnlimited);
  }
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& child : files)
      if (child->GetInfosetStatus(kQuickMetadataInfoset) != kStatusGood ||
          child->GetInfosetStatus(kMetadataInfoset) != kStatusGood)
        return false;
    return true;
  }));
  auto joined = [](const Metadata::ValueList& values) {
    std::string out;
    for (const auto& v : values)
      out += (out.empty() ? "" : ";") + v.UTF8String();
    return out;
  };
  std::ofstream out(report);
  for (const auto& child : files) {
    auto quick = boost::dynamic_pointer_cast<QuickMetadataInfoset>(child->GetInfoset(kQuickMetadataInfoset));
    auto infoset = boost::dynamic_pointer_cast<MetadataInfoset>(child->GetInfoset(kMetadataInfoset));
    boost::shared_ptr<Metadata> metadata = infoset ? infoset->GetMetadata() : nullptr;
    out << child->GetName().UTF8String() << "\t" << (quick ? quick->GetRating() : -99) << "\t"
        << (quick ? quick->GetLabel().UTF8String() : "?") << "\t"
        << (metadata ? joined(metadata->GetArrayValues(kXMP_NS_DC, "subject")) : "?") << "\t"
        << (metadata ? joined(metadata->GetArrayValues(kXMP_NS_DC, "description")) : "?") << "\n";
  }
  out.close();
  StopCore();
  EndProcess();
}

} // namespace
} // namespace killed_write_road
} // namespace KelvraCore
