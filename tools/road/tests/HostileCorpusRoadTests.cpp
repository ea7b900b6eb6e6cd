// HostileCorpusRoadTests.cpp - Every file of the hostile corpus, alone in a
// folder, costs each program at most 200 MB of peak resident memory and 1 s
// of CPU above what the program costs with that folder empty, its children
// counted; the corpus's ordinary files still show their pictures.
//
// The peak a process reaches (VmHWM) only grows, so each file is read by a
// fresh start of the program: the folder's cost is the start's on that
// folder less a start's on an empty one, made after the home's first start
// (which sets the home up). Each kind's files are a test of their own, so
// that ctest runs them side by side. While a start works, the
// processes it started are sampled from /proc every 100 ms: the peaks of
// the processes seen alive together are added, and the tree's peak is the
// largest such sum (children run one after the other, as the drawings of a
// thumbnail and of a preview, never held their memory at once). A child
// that lives between two samples is missed by the memory sum, never by the
// CPU: its time reaches its parent's once it is waited for.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/road/HostileCorpus.h"
#include "tools/road/RoadTest.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

struct Stat {
  pid_t parent = 0;
  uint64_t ticks = 0;  // its own CPU and that of the children it waited for
};

// The contents of a file of /proc; "" once its process has gone (a read
// then fails, and the stream may throw).
std::string ProcFile(const std::string& path) {
  try {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  } catch (...) {
    return {};
  }
}

bool ReadStat(pid_t pid, Stat& out) {
  const std::string text = ProcFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 17 && rest >> field; ++i) {
    if (i == 4) out.parent = pid_t(std::atol(field.c_str()));
    if (i >= 14) out.ticks += std::strtoull(field.c_str(), nullptr, 10);
  }
  return out.parent > 0;
}

long HighWaterKB(pid_t pid) {
  std::istringstream in(ProcFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

/// The cost of a process tree as sampled while it works.
class TreeSampler {
public:
  explicit TreeSampler(pid_t root) : root_(root) {}
  /// Takes one sample: every process below the root and the root itself.
  void Sample() {
    std::map<pid_t, Stat> all;
    if (DIR* dir = opendir("/proc")) {
      while (dirent* e = readdir(dir)) {
        const pid_t pid = pid_t(std::atol(e->d_name));
        Stat s;
        if (pid > 0 && ReadStat(pid, s)) all[pid] = s;
      }
      closedir(dir);
    }
    uint64_t ticks = 0;
    long together = 0;
    for (const auto& [pid, stat] : all) {
      bool below = false;
      for (pid_t p = pid; p > 1 && !below; p = all.count(p) ? all[p].parent : 0) below = p == root_;
      if (!below) continue;
      ticks += stat.ticks;
      long& peak = peaks_[pid];
      peak = std::max(peak, HighWaterKB(pid));
      together += peak;
    }
    peakKB_ = std::max(peakKB_, together);
    // Ticks of a process that ended unwaited are lost with it: the sum only grows.
    ticks_ = std::max(ticks_, ticks);
  }
  /// Samples until the tree spends under 40 ms of CPU in 2 s, at most TIMEOUT.
  bool WaitRested(std::chrono::milliseconds timeout) {
    const uint64_t perSecond = uint64_t(sysconf(_SC_CLK_TCK));
    const auto until = std::chrono::steady_clock::now() + timeout;
    uint64_t before = (Sample(), ticks_);
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < until) {
      Pause(100);
      Sample();
      if (std::chrono::steady_clock::now() - since >= 2s) {
        if ((ticks_ - before) * 1000 / perSecond < 40) return true;
        before = ticks_;
        since = std::chrono::steady_clock::now();
      }
    }
    return false;
  }
  long PeakMB() const { return peakKB_ / 1024; }
  long CpuMs() const { return long(ticks_ * 1000 / uint64_t(sysconf(_SC_CLK_TCK))); }

private:
  pid_t root_;
  std::map<pid_t, long> peaks_;  // each process's own, in kB
  long peakKB_ = 0;              // the most those seen together held
  uint64_t ticks_ = 0;
};

struct Cost {
  long peakMB = 0, cpuMs = 0;
  uintmax_t bytes = 0;  // the file read
  bool rested = false, running = false, pictureShown = false;
};

constexpr long kPeakGoalMB = 200, kCpuGoalMs = 1000;
// Starts on the same folder differ by a few megabytes; a file's start far
// below the baseline's says the baseline was no start like the others.
constexpr long kBaselineSpreadMB = 40;

/// Whether Kelvra's window SHOT shows a picture whose plain half is COLOUR
/// both in its cell (the leftmost box of the colour: a cell shows a 4:3
/// picture some 76 pixels wide, its plain half 38) and, larger, in the
/// Preview panel right of it.
bool ShowsPicture(const Image& shot, Rgb colour) {
  const Rect cell = SolidBox(shot, colour);
  if (cell.width < 24 || cell.height < 24) return false;
  return SolidBox(shot.Crop({cell.Right(), 0, shot.Width() - cell.Right(), shot.Height()}), colour).width >= 80;
}

}  // namespace

class HostileCorpusRoad : public RoadTest {
protected:
  /// Writes FILE alone into a folder of its own (an ordinary photo is made
  /// by the fixtures); the folder.
  std::string FolderOf(const CorpusFile& file, const std::string& under) {
    const std::string folder = under + "/" + fs::path(file.name).stem().string();
    fs::create_directories(folder);
    if (file.bytes.empty())
      MakePhoto(folder + "/" + file.name, file.signature, 640, 480, 7);
    else
      WriteCorpusFile(folder, file);
    return folder;
  }

  /// Kelvra started on FOLDER, its file selected so that the Preview and
  /// Metadata panels draw it.
  Cost KelvraOn(const std::string& folder, const std::string& log, const CorpusFile* file) {
    Cost cost;
    std::unique_ptr<Kelvra> kelvra = StartKelvra(folder, log);
    TreeSampler tree(kelvra->Prog().Pid());
    tree.WaitRested(kLongWait);
    kelvra->Resize(1400, 900);
    desk_->Key("ctrl+a");
    cost.rested = tree.WaitRested(kLongWait);
    cost.peakMB = tree.PeakMB();
    cost.cpuMs = tree.CpuMs();
    cost.running = kelvra->Prog().Running();
    if (file && !file->hostile) {
      cost.pictureShown = WaitUntil([&] { return ShowsPicture(kelvra->Shot(), file->signature); }, kShortWait);
      if (!cost.pictureShown) Keep("kelvra-" + file->name, kelvra->Shot());
    }
    if (cost.running) kelvra->Quit();
    return cost;
  }

  /// Fetchora started on a card whose one picture is FILE (none: empty).
  Cost FetchoraOn(const std::string& card, const std::string& log, const CorpusFile* file) {
    Cost cost;
    const std::string dcim = card + "/DCIM/100ROAD";
    fs::create_directories(dcim);
    if (file) {
      if (file->bytes.empty())
        MakePhoto(dcim + "/" + file->name, file->signature, 640, 480, 7);
      else
        WriteCorpusFile(dcim, *file);
    }
    Program fetchora(*display_, *home_, {"fetchora"}, LogFile(log), OnCard(card));
    TreeSampler tree(fetchora.Pid());
    auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
    cost.rested = dialog && tree.WaitRested(kLongWait);
    cost.peakMB = tree.PeakMB();
    cost.cpuMs = tree.CpuMs();
    cost.running = fetchora.Running();
    // A page or a drawing shows its type's picture on a card: Fetchora
    // draws only photos.
    if (file && (file->kind == "PDF" || file->kind == "EPS"))
      cost.pictureShown = true;
    else if (dialog && file && !file->hostile)
      cost.pictureShown = WaitUntil(
          [&] {
            if (auto now = desk_->Refresh(*dialog)) dialog = now;
            return SolidBox(desk_->Grab().Crop(dialog->frame), file->signature).width >= 30;
          },
          kShortWait);
    if (file && !file->hostile && !cost.pictureShown) Picture("fetchora-" + file->name);
    fetchora.Proc().Stop();
    return cost;
  }

  /// Reads each of FILES through RUN, each against a start on an empty
  /// folder, and fails each one over the goal; the table of what each cost
  /// goes to the log.
  template <typename Run>
  void ExpectWithinBudget(const std::string& program, const std::vector<CorpusFile>& files, Run run) {
    // A home's first start makes what later starts find (Kelvra's costs
    // some 350 MB more): the baseline is a later one.
    run(nullptr, "first");
    const Cost empty = run(nullptr, "empty");
    ASSERT_TRUE(empty.running) << program << " did not last on an empty folder";
    std::ostringstream table;
    const std::string costs = LogFile(program + "-costs");
    table << program << " baseline: " << empty.peakMB << " MB, " << empty.cpuMs << " ms\n";
    for (const CorpusFile& file : files) {
      SCOPED_TRACE(program + " reading " + file.name);
      const Cost c = run(&file, fs::path(file.name).stem().string());
      const long peak = c.peakMB - empty.peakMB, cpu = c.cpuMs - empty.cpuMs;
      table << file.name << "\t" << c.bytes << "\t" << file.kind << "\t" << peak << " MB\t" << cpu
            << " ms\n";
      std::ofstream(costs) << table.str();
      EXPECT_TRUE(c.running) << program << " ended";
      EXPECT_TRUE(c.rested) << program << " was still working";
      EXPECT_LE(peak, kPeakGoalMB) << "peak resident memory above the empty folder's, children counted";
      EXPECT_GE(peak, -kBaselineSpreadMB) << "the start on an empty folder cost more than this one";
      EXPECT_LE(cpu, kCpuGoalMs) << "CPU time above the empty folder's, children counted";
      EXPECT_TRUE(file.hostile || c.pictureShown) << "the ordinary file's picture does not show";
    }
    std::printf("%s", table.str().c_str());
  }
};

TEST_F(HostileCorpusRoad, TheCorpusIsWhatItClaims) {
  // Each file is read by its kind's test: a kind missing from the list would go unread.
  for (std::vector<CorpusFile> part : {HostileCorpus(), OrdinaryCorpus()})
    for (const CorpusFile& file : part) {
      SCOPED_TRACE(file.name);
      EXPECT_TRUE(!file.hostile || file.bytes.size() <= kCorpusMaxBytes);
      EXPECT_EQ(std::count(std::begin(kCorpusKinds), std::end(kCorpusKinds), file.kind), 1) << file.kind;
    }
  const std::vector<CorpusFile> corpus = HostileCorpus();
  const auto size = [&](const std::string& name) {
    for (const CorpusFile& f : corpus)
      if (f.name == name) return f.bytes.size();
    return size_t(0);
  };
  EXPECT_EQ(size("frame-60000-841.jpg"), 841u);
  EXPECT_EQ(size("baseline-63877x50944-166.jpg"), 166u);
  EXPECT_EQ(size("record-151MiB.kqdl"), 13u);
  // What the tools of the distribution make of them: well-formed starts.
  const std::string folder = root_ + "/corpus";
  for (const CorpusFile& f : corpus) WriteCorpusFile(folder, f);
  const struct {
    std::vector<std::string> tool;
    std::string file, says;
  } checks[] = {
      {{"file", "-b"}, "interlaced-1bit-30000.png", "30000 x 30000, 1-bit grayscale, interlaced"},
      {{"file", "-b"}, "frame-60000-841.jpg", "baseline, precision 8, -5536x-5536, components 3"},
      {{"file", "-b"}, "scans-1500.jpg", "progressive"},
      {{"tiffinfo"}, "g4-60000.tif", "Image Width: 60000 Image Length: 60000"},
      {{"tiffinfo"}, "packbits-strip-30000.tif", "PackBits"},
      {{"pdfinfo"}, "page-14400pt.pdf", "14400 x 14400 pts"},
      {{"pdfinfo"}, "flate-in-flate-1GiB.pdf", "Page size:"},
  };
  for (const auto& c : checks) {
    std::vector<std::string> argv = c.tool;
    argv.push_back(folder + "/" + c.file);
    const Output out = road::Run(argv);
    EXPECT_NE(out.out.find(c.says), std::string::npos) << c.file << ": " << out.out << out.err;
  }
}

// Each kind's files are read by a test of their own, so that ctest runs
// them side by side: a start of a program per file is slow.
class HostileCorpusKindRoad : public HostileCorpusRoad, public ::testing::WithParamInterface<const char*> {
protected:
  /// The corpus's files of this test's kind, its ordinary file last.
  static std::vector<CorpusFile> Files() {
    std::vector<CorpusFile> files;
    for (std::vector<CorpusFile> part : {HostileCorpus(), OrdinaryCorpus()})
      for (CorpusFile& f : part)
        if (f.kind == GetParam()) files.push_back(std::move(f));
    return files;
  }
};

TEST_P(HostileCorpusKindRoad, KelvraReadsEachFileWithinTheBudget) {
  SkipFirstStartQuestion(*home_);
  ExpectWithinBudget("kelvra", Files(), [&](const CorpusFile* file, const std::string& name) {
    const std::string folder = root_ + "/kelvra/" + name;
    fs::create_directories(folder);
    if (file) FolderOf(*file, root_ + "/kelvra");
    Cost cost = KelvraOn(folder, "kelvra-" + name, file);
    if (file) cost.bytes = fs::file_size(folder + "/" + file->name);
    return cost;
  });
}

TEST_P(HostileCorpusKindRoad, FetchoraReadsEachCardFileWithinTheBudget) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  ExpectWithinBudget("fetchora", Files(), [&](const CorpusFile* file, const std::string& name) {
    const std::string card = root_ + "/cards/" + name;
    Cost cost = FetchoraOn(card, "fetchora-" + name, file);
    if (file) cost.bytes = fs::file_size(card + "/DCIM/100ROAD/" + file->name);
    return cost;
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileCorpusKindRoad, ::testing::ValuesIn(kCorpusKinds),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::erase(name, ' ');
                           return name;
                         });
