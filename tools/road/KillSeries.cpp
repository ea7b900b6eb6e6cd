// KillSeries.cpp - Kelvra killed (SIGKILL) over and over while it writes, as
// a person drives it: ratings and labels (Ctrl+1 to 9 over every photo),
// keywords ticked in the Keywords panel and descriptions typed into the
// Metadata panel, a batch rename of 2,000 files, moves onto another volume
// (a tmpfs). After each kill: every file's picture is the untouched copy's
// (a JPEG's scan data byte for byte, a TIFF's and a PNG's pixels), no
// sidecar stands beside a file that holds its XMP, the cache the next start
// reads holds what the files hold (ratings, labels, keywords,
// descriptions), a temporary a kill left is gone once the next run listed
// its folder, no renamed or moved file is lost or doubled.
//
// tools/kill-series.sh runs it (CTest a short series; the moves need a
// tmpfs it mounts, as root). KILL_SERIES_METADATA,
// KILL_SERIES_RENAME and KILL_SERIES_MOVES say how many runs of each end in
// a kill (KILL_SERIES_KIND, 0 to 3, keeps the metadata runs to ratings,
// labels, keywords or descriptions); KILL_SERIES_SEED chooses the moments;
// KILL_SERIES_READER is the core test program whose
// KilledWriteRoad.WhatTheNextStartReads reads the cache; the figures go to
// KILL_SERIES_REPORT.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "tools/road/tests/InputRoadFixture.h"
#include "tools/road/tests/KelvraWindows.h"

namespace fs = std::filesystem;
using namespace road;
using namespace std::chrono_literals;

namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Digest(const std::string& bytes) {
  return std::to_string(std::hash<std::string>{}(bytes)) + ":" + std::to_string(bytes.size());
}

// A JPEG's bytes from its first scan to the end; empty when it has none.
std::string ScanData(const std::string& bytes) {
  auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return "";
  for (size_t at = 2; at + 4 <= bytes.size();) {
    if (byte(at) != 0xFF) return "";
    if (byte(at + 1) == 0xFF) {
      ++at;
      continue;
    }
    if (byte(at + 1) == 0xDA) return bytes.substr(at);
    at += 2 + (size_t(byte(at + 2)) << 8 | byte(at + 3));
  }
  return "";
}

std::string Extension(const std::string& path) {
  std::string e = fs::path(path).extension().string();
  for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// What a metadata write must never change: a JPEG's scan data, the pixels
// of every page of a TIFF or a PNG.
std::string PictureDigest(const std::string& path) {
  if (Extension(path) == ".jpg") {
    const std::string scan = ScanData(Slurp(path));
    return scan.empty() ? "no scan" : Digest(scan);
  }
  const Output out = road::Run({"identify", "-format", "%#\\n", path});
  return out.Ok() ? out.out : "unreadable: " + out.err;
}

bool IsTemporary(const std::string& leaf) {
  return leaf.size() > 1 && leaf[0] == '.' &&
         (leaf.find(".xmp-") != std::string::npos || leaf.find(".copy-") != std::string::npos);
}

std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (IsTemporary(e.path().filename().string())) out.push_back(e.path().string());
  return out;
}

// The newest modification of a file of FOLDER, in nanoseconds.
int64_t NewestChange(const std::string& folder) {
  int64_t newest = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    struct stat st;
    if (::stat(e.path().c_str(), &st) == 0)
      newest = std::max<int64_t>(newest, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
  }
  return newest;
}

int64_t NowNs() {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::set<std::string> Split(const std::string& list) {
  std::set<std::string> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ';');)
    if (!item.empty()) out.insert(item);
  return out;
}

struct Figures {
  int kills = 0, midWrite = 0, withTemporary = 0, filesChecked = 0, cacheCompared = 0;
  std::vector<std::string> faults;
};

class KillSeries : public InputRoadFixture {
protected:
  void TearDown() override {
    if (kelvra_ && kelvra_->Prog().Running()) kelvra_->Quit();
    kelvra_.reset();
    if (!volume_.empty()) ::umount2(volume_.c_str(), MNT_DETACH);
    RoadTest::TearDown();
  }

  void Fault(const std::string& what) {
    figures_.faults.push_back(what);
    ADD_FAILURE() << what;
  }

  void Start(const std::string& folder) {
    if (!asked_) SkipFirstStartQuestion(*home_);
    asked_ = true;
    kelvra_ = StartKelvra(folder, "kelvra-" + std::to_string(++starts_));
    kelvra_->Resize(1400, 900);
  }

  // Kills the program: after a random 0.1 to 4 s, or, in four runs of ten,
  // 0 to 40 ms after a write's temporary shows in FOLDER (within 6 s).
  // Counts the kill, and whether it came while a write went on.
  void KillSoon(const std::string& folder, std::chrono::milliseconds latest = 4000ms,
                const std::function<bool()>& begun = nullptr) {
    std::uniform_int_distribution<int> coin(0, 9);
    if (begun) {
      // 0 to 40 ms after the work shows its first step (within 10 s). May
      // miss: a kill at any moment is one, and is counted as it falls.
      WaitUntil(begun, 10s, 1ms);
      std::uniform_int_distribution<int> ms(0, 40);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms(random_)));
    } else if (coin(random_) < 6) {
      std::uniform_int_distribution<int> ms(100, int(latest.count()));
      std::this_thread::sleep_for(std::chrono::milliseconds(ms(random_)));
    } else {
      // May miss, as above.
      WaitUntil([&] { return !Temporaries(folder).empty(); }, 6s, 2ms);
      std::uniform_int_distribution<int> ms(0, 40);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms(random_)));
    }
    const bool temporary = !Temporaries(folder).empty();
    const bool changed = NowNs() - NewestChange(folder) < 1000000000;
    ::kill(kelvra_->Prog().Pid(), SIGKILL);
    // May miss: the reset below stops and reaps what is left.
    WaitUntil([&] { return !kelvra_->Prog().Running(); }, kShortWait);
    kelvra_.reset();
    ++figures_.kills;
    figures_.midWrite += temporary || changed;
    figures_.withTemporary += temporary;
  }

  // The cache as the next start reads it, by file name: rating, label,
  // keywords, description.
  std::map<std::string, std::vector<std::string>> NextStart(const std::string& folder) {
    const std::string report = root_ + "/next-start.tsv";
    fs::remove(report);
    Environment env = home_->For(*display_);
    env["KELVRA_NEXT_START_FOLDER"] = folder;
    env["KELVRA_NEXT_START_REPORT"] = report;
    env["KELVRA_NEXT_START_APPLICATION"] = BinFolder();
    const Output out = road::Run({std::getenv("KILL_SERIES_READER"), "--gtest_filter=KilledWriteRoad.WhatTheNextStartReads"},
                                 env, kLongWait);
    std::map<std::string, std::vector<std::string>> read;
    std::istringstream in(Slurp(report));
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
      fields.resize(5);
      read[fields[0]] = {fields[1], fields[2], fields[3], fields[4]};
    }
    if (read.empty()) Fault("the next start read nothing: " + out.out.substr(out.out.size() > 2000 ? out.out.size() - 2000 : 0));
    return read;
  }

  // The files' own values: rating, label, keywords, description.
  std::map<std::string, std::vector<std::string>> FilesHold(const std::string& folder) {
    std::vector<std::string> argv = {"exiftool", "-q", "-m", "-T", "-n", "-sep", ";", "-FileName", "-XMP:Rating",
                                     "-XMP:Label", "-XMP-dc:Subject", "-XMP-dc:Description"};
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string()[0] != '.') argv.push_back(e.path().string());
    const Output out = road::Run(argv);
    std::map<std::string, std::vector<std::string>> held;
    std::istringstream in(out.out);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell == "-" ? "" : cell);
      fields.resize(5);
      held[fields[0]] = {fields[1].empty() ? "0" : fields[1], fields[2], fields[3], fields[4]};
    }
    return held;
  }

  // After a kill during metadata writes to FOLDER, against UNTOUCHED.
  void CheckMetadataFolder(const std::string& folder, const std::map<std::string, std::string>& pictures) {
    for (const auto& [name, digest] : pictures) {
      const std::string path = folder + "/" + name;
      ++figures_.filesChecked;
      if (!fs::exists(path)) {
        Fault("run " + std::to_string(figures_.kills) + ": " + name + " is gone");
        continue;
      }
      if (PictureDigest(path) != digest) Fault("run " + std::to_string(figures_.kills) + ": " + name + "'s picture changed");
      const std::string sidecar = fs::path(path).replace_extension(".xmp").string();
      if (fs::exists(sidecar)) Fault("a sidecar beside " + name);
    }
    const auto held = FilesHold(folder);
    const auto read = NextStart(folder);
    for (const auto& [name, values] : held) {
      const auto it = read.find(name);
      if (it == read.end()) {
        Fault("the next start does not list " + name);
        continue;
      }
      ++figures_.cacheCompared;
      const auto& cached = it->second;
      // A rating the file does not hold reads as none.
      const bool same = (cached[0] == values[0] || (values[0] == "0" && cached[0] == "0")) && cached[1] == values[1] &&
                        Split(cached[2]) == Split(values[2]) && cached[3] == values[3];
      if (!same)
        Fault("run " + std::to_string(figures_.kills) + ": the next start reads " + name + " as [" + cached[0] + "|" +
              cached[1] + "|" + cached[2] + "|" + cached[3] + "], the file holds [" + values[0] + "|" + values[1] +
              "|" + values[2] + "|" + values[3] + "]");
    }
  }

  std::mt19937 random_{unsigned(EnvInt("KILL_SERIES_SEED", 1))};
  Figures figures_;
  std::string volume_;
  bool asked_ = false;
  int starts_ = 0;
};

TEST_P(KillSeries, EveryKindOfWrite) {
  ASSERT_NE(std::getenv("KILL_SERIES_READER"), nullptr) << "run by tools/kill-series.sh";
  const int metadataKills = EnvInt("KILL_SERIES_METADATA", 97), renameKills = EnvInt("KILL_SERIES_RENAME", 22),
            moveKills = EnvInt("KILL_SERIES_MOVES", 12);
  std::ostringstream report;

  // Ratings, labels, keywords and descriptions over 41 files.
  if (metadataKills > 0) {
    const PhotoFolder folder = MakePhotoFolder(root_ + "/Photos", 12, false);
    const std::string cameras = ROAD_CAMERA_DATA;
    for (const char* name : {"evil1.jpg", "short-ascii-MM.jpg", "test1.jpg", "test2.jpg", "test3.jpg"})
      fs::copy_file(cameras + "/" + name, folder.path + "/camera-" + name);
    for (int i = 0; i < 18; ++i)
      MakePhoto(folder.path + "/more-" + std::to_string(i + 10) + ".jpg", SignatureColours()[size_t(i % 12)], 800, 600, 50 + i);
    for (int i = 0; i < 3; ++i) {
      const std::string jpeg = folder.path + "/.source.jpg";
      MakePhoto(jpeg, SignatureColours()[size_t(i + 3)], 400, 300, 80 + i);
      road::Run({"convert", jpeg, "-compress", i == 0 ? "lzw" : i == 1 ? "none" : "zip", folder.path + "/scan-" +
                 std::to_string(i) + ".tif"});
      road::Run({"convert", jpeg, folder.path + "/drawing-" + std::to_string(i) + ".png"});
      fs::remove(jpeg);
    }
    std::map<std::string, std::string> pictures;
    for (const auto& e : fs::directory_iterator(folder.path))
      pictures[e.path().filename().string()] = PictureDigest(e.path().string());
    ASSERT_EQ(pictures.size(), 41u);
    std::vector<std::string> left;  // temporaries a kill left
    int runsOf[4] = {}, wroteIn[4] = {};
    for (int run = 0; run < metadataKills; ++run) {
      const int64_t before = NewestChange(folder.path);
      Start(folder.path);
      std::string missing;
      if (!kelvra_->WaitThumbnails(folder.photos, kLongWait, &missing)) Fault("no thumbnail for " + missing);
      ClickPhoto(folder.photos[0]);
      // A killed run keeps no layout: every start shows the panels anew.
      WidenPanels();
      desk_->Key("ctrl+a");
      kelvra_->Settle(250ms);
      const int kind = EnvInt("KILL_SERIES_KIND", -1) >= 0 ? EnvInt("KILL_SERIES_KIND", 0) : run % 4;
      std::thread driver;
      if (kind == 0 || kind == 1) {
        // The driver draws from an engine of its own: KillSoon draws from
        // the series' engine on this thread meanwhile.
        driver = std::thread([&, kind, own = std::mt19937(unsigned(random_()))]() mutable {
          std::uniform_int_distribution<int> key(kind == 0 ? 1 : 6, kind == 0 ? 5 : 9), gap(50, 400);
          for (int i = 0; i < 12; ++i) {
            desk_->Key("ctrl+" + std::to_string(key(own)));
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(own)));
          }
        });
        KillSoon(folder.path);
        driver.join();
      } else if (kind == 2) {
        ClickAt(kKeywordsTab);
        kelvra_->Settle();
        const char* keyword = (run / 4) % 2 == 0 ? "Birthday" : "Paris";
        const auto row = Find(kKeywordList, keyword);
        if (!row) {
          Picture("keywords-" + std::to_string(run));
          Fault(std::string("the Keywords panel does not show ") + keyword);
          ::kill(kelvra_->Prog().Pid(), SIGKILL);
          kelvra_.reset();
          continue;
        }
        // The row's check box stands just left of its name.
        ClickAt({row->x - 11, row->y + row->height / 2});
        KillSoon(folder.path);
      } else {
        EditCreator();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 11; ++i) desk_->Key("Tab");
        kelvra_->Settle(200ms);
        desk_->Key("ctrl+a");
        desk_->Type("Harbour " + std::to_string(run));
        ClickAt(kApply);
        KillSoon(folder.path);
      }
      // A temporary a kill left is gone once a later run listed the folder
      // (each run waits for every thumbnail), whether it wrote or not.
      const bool wrote = NewestChange(folder.path) > before;
      ++runsOf[kind];
      wroteIn[kind] += wrote;
      for (const std::string& t : left)
        if (fs::exists(t)) Fault("the temporary " + t + " outlived a later run's listing of its folder");
      left = Temporaries(folder.path);
      CheckMetadataFolder(folder.path, pictures);
      if (HasFatalFailure()) return;
    }
    // A last whole run writes and quits; no temporary stays.
    const int64_t lastStart = NowNs();
    Start(folder.path);
    if (kelvra_->WaitThumbnails(folder.photos, kLongWait)) {
      ClickPhoto(folder.photos[0]);
      desk_->Key("ctrl+a");
      desk_->Key("ctrl+2");
      if (!WaitUntil([&] { return ExifTag(folder.photos.back().path, "-XMP:Rating") == "2"; }, kLongWait, 500ms))
        Fault("the last run did not rate " + folder.photos.back().name + " 2");
      // May miss: Quit waits for the end, and its end is checked.
      kelvra_->WaitRested(kLongWait);
    }
    const Ending end = kelvra_->Quit();
    if (!end.Clean()) Fault("the last run ended " + end.Describe());
    kelvra_.reset();
    for (const std::string& t : Temporaries(folder.path)) {
      // Whose it is: the last run's own write, or a kill's that the last
      // run did not remove; and whether the file beside it took the rating.
      struct stat st;
      const bool seen = ::stat(t.c_str(), &st) == 0;
      const bool own = seen && int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec >= lastStart;
      std::string file = fs::path(t).filename().string().substr(1);
      file = folder.path + "/" + file.substr(0, file.rfind(".xmp-"));
      Fault("a temporary stays after the last run: " + t + " (" + (seen ? std::to_string(st.st_size) : "?") +
            " bytes, " + (own ? "made by the last run" : "left by a kill") + "; the file holds the rating " +
            ExifTag(file, "-XMP:Rating") + ")");
    }
    // Every file took the last run's rating: none was lost at the quit.
    for (const auto& [name, values] : FilesHold(folder.path))
      if (values[0] != "2") Fault("the last run's rating did not reach " + name + ": it holds " + values[0]);
    CheckMetadataFolder(folder.path, pictures);
    report << "metadata: " << figures_.kills << " kills, " << figures_.midWrite << " mid-write ("
           << figures_.withTemporary << " with a write's temporary on disk), " << figures_.filesChecked
           << " files checked, " << figures_.cacheCompared << " cache records compared with their files\n";
    const char* kinds[4] = {"ratings", "labels", "keyword ticks", "descriptions"};
    for (int k = 0; k < 4; ++k)
      report << "  " << kinds[k] << ": " << runsOf[k] << " runs, " << wroteIn[k] << " of them wrote before the kill\n";
  }

  // A batch rename of 2,000 files.
  if (renameKills > 0) {
    const Figures was = figures_;
    const std::string many = root_ + "/Many";
    fs::create_directories(many);
    const Photo marker{"0000-marker.jpg", many + "/0000-marker.jpg", SignatureColours()[0], ""};
    MakePhoto(marker.path, marker.signature, 320, 240, 3);
    MakePhoto(many + "/.small.jpg", SignatureColours()[1], 32, 24, 4);
    const std::string small = Slurp(many + "/.small.jpg");
    fs::remove(many + "/.small.jpg");
    for (int i = 1; i < 2000; ++i) {
      // Each file its own bytes: a comment segment of its number.
      const std::string note = "file " + std::to_string(i);
      std::string bytes = small.substr(0, 2) + "\xFF\xFE" + char((note.size() + 2) >> 8) + char((note.size() + 2) & 0xFF) +
                          note + small.substr(2);
      char name[32];
      std::snprintf(name, sizeof name, "%04d-photo.jpg", i);
      std::ofstream(many + "/" + name, std::ios::binary) << bytes;
    }
    auto contents = [&] {
      std::multiset<std::string> out;
      for (const auto& e : fs::directory_iterator(many))
        if (e.is_regular_file() && !IsTemporary(e.path().filename().string()) &&
            e.path().filename().string().rfind(".", 0) != 0)
          out.insert(Digest(Slurp(e.path().string())));
      return out;
    };
    const std::multiset<std::string> all = contents();
    ASSERT_EQ(all.size(), 2000u);
    auto names = [&] {
      std::set<std::string> out;
      for (const auto& e : fs::directory_iterator(many)) out.insert(e.path().filename().string());
      return out;
    };
    int partway = 0, renamedAll = 0, renamedNone = 0;
    for (int run = 0; run < renameKills; ++run) {
      const std::set<std::string> namesBefore = names();
      Start(many);
      if (!kelvra_->WaitRested(kLongWait)) Fault("Kelvra was still busy with the 2,000 files before the click");
      const Rect frame = kelvra_->Browser().frame;
      desk_->Click(frame.x + 400, frame.y + 300);
      kelvra_->Settle(250ms);
      desk_->Key("ctrl+a");
      kelvra_->Settle(250ms);
      desk_->Key("ctrl+shift+r");
      std::string why;
      auto dialog = kelvra_->WaitWindow(kBatchRename, &why);
      if (!dialog) {
        Fault(why);
        ::kill(kelvra_->Prog().Pid(), SIGKILL);
        kelvra_.reset();
        continue;
      }
      WaitAreaStill("the Batch Rename dialog", dialog->frame, 700ms);
      // The names' text, typed anew each run: every run renames every file.
      desk_->MoveTo(dialog->frame.x + dialog->frame.width / 2, dialog->frame.y + 10);
      if (!WaitKeysGoTo(*desk_, *dialog, &why)) Fault(why);
      desk_->Key("ctrl+a");
      desk_->Type("run" + std::to_string(run) + "-");
      if (!kelvra_->ClickText(*dialog, "Rename", &why)) Fault("no Rename button: " + why);
      // Half the kills at a random moment of the first 2 s, half just
      // after the first file takes its new name.
      std::uniform_int_distribution<int> coin(0, 1);
      if (coin(random_) == 0)
        KillSoon(many, 2000ms, [&] {
          for (const auto& e : fs::directory_iterator(many))
            if (!namesBefore.count(e.path().filename().string())) return true;
          return false;
        });
      else
        KillSoon(many, 2000ms);
      int renamed = 0;
      for (const std::string& n : names()) renamed += !namesBefore.count(n);
      partway += renamed > 0 && renamed < 2000;
      renamedAll += renamed >= 2000;
      renamedNone += renamed == 0;
      const std::multiset<std::string> now = contents();
      figures_.filesChecked += int(now.size());
      if (now != all)
        Fault("rename run " + std::to_string(run) + ": " + std::to_string(now.size()) +
              " files, their contents other than the 2,000 named before");
    }
    report << "batch rename: " << figures_.kills - was.kills << " kills, " << figures_.filesChecked - was.filesChecked
           << " files checked (count and contents); the kill stopped " << partway << " renames partway, came after "
           << renamedAll << " whole ones and before " << renamedNone << " began\n";
  }

  // Moves onto another volume and back.
  if (moveKills > 0) {
    const Figures was = figures_;
    volume_ = root_ + "/Volume";
    fs::create_directories(volume_);
    ASSERT_EQ(::mount("tmpfs", volume_.c_str(), "tmpfs", 0, "size=256m"), 0) << "cannot mount a tmpfs (run as root)";
    const PhotoFolder folder = MakePhotoFolder(root_ + "/Moving", 12, false);
    // Camera-sized pictures beside them, so that a move takes a while.
    for (const Photo& p : folder.photos)
      road::Run({"mogrify", "-resize", "4000x3000!", "-quality", "95", p.path});
    std::map<std::string, std::string> sums;
    for (const Photo& p : folder.photos) sums[p.name] = Digest(Slurp(p.path));
    const std::string sides[2] = {folder.path, volume_};
    int movesPartway = 0, movesWhole = 0;
    for (int run = 0; run < moveKills; ++run) {
      // From the side that holds the most photos to the other.
      auto count = [&](const std::string& side) {
        int n = 0;
        for (const Photo& p : folder.photos) n += fs::exists(side + "/" + p.name);
        return n;
      };
      const int from = count(sides[0]) >= count(sides[1]) ? 0 : 1;
      std::vector<Photo> here;
      for (const Photo& p : folder.photos)
        if (fs::exists(sides[from] + "/" + p.name)) here.push_back({p.name, sides[from] + "/" + p.name, p.signature, p.keyword});
      // A photo a killed move left on both sides stays where it came from.
      for (const Photo& p : here)
        if (fs::exists(sides[1 - from] + "/" + p.name)) fs::remove(sides[1 - from] + "/" + p.name);
      Start(sides[from]);
      if (!kelvra_->WaitThumbnails(here, kLongWait)) Fault("no thumbnails on the moves' side " + std::to_string(from));
      ClickPhoto(here[0]);
      desk_->Key("ctrl+a");
      std::string why;
      if (!kelvra_->Choose({"File", "Move to", "Choose Folder..."}, &why)) {
        Fault("Move to: " + why);
        ::kill(kelvra_->Prog().Pid(), SIGKILL);
        kelvra_.reset();
        continue;
      }
      auto dialog = kelvra_->WaitDialog();
      if (!dialog || !TypePathInFileDialog(*desk_, *dialog, sides[1 - from], &why)) {
        Fault(dialog ? "the folder dialog: " + why : std::string("no folder dialog"));
        ::kill(kelvra_->Prog().Pid(), SIGKILL);
        kelvra_.reset();
        continue;
      }
      // Half the kills at a random moment of the first 3 s, half just
      // after the first photo (or a partial copy of one) shows on the
      // other side.
      std::uniform_int_distribution<int> coin(0, 1);
      if (coin(random_) == 0)
        KillSoon(sides[1 - from], 3000ms, [&] {
          for (const auto& e : fs::directory_iterator(sides[1 - from]))
            if (e.path().filename().string() != "lost+found") return true;
          return false;
        });
      else
        KillSoon(sides[1 - from], 3000ms);
      int moved = 0;
      for (const Photo& p : here) moved += !fs::exists(p.path) || fs::exists(sides[1 - from] + "/" + p.name);
      movesPartway += moved > 0 && moved < int(here.size());
      movesWhole += moved == int(here.size());
      for (const Photo& p : folder.photos) {
        ++figures_.filesChecked;
        int whole = 0;
        for (const std::string& side : sides) {
          const std::string path = side + "/" + p.name;
          if (!fs::exists(path)) continue;
          if (Digest(Slurp(path)) == sums[p.name])
            ++whole;
          else
            Fault("move run " + std::to_string(run) + ": " + path + " is not the photo it was");
        }
        if (whole == 0) Fault("move run " + std::to_string(run) + ": " + p.name + " is lost");
      }
    }
    // The partial copies killed moves left are swept by the next copy into
    // their folder.
    for (const std::string& side : sides)
      for (const std::string& t : Temporaries(side))
        report << "  left by the last kill: " << t << "\n";
    report << "moves onto a tmpfs: " << figures_.kills - was.kills << " kills, " << figures_.filesChecked - was.filesChecked
           << " files checked; the kill stopped " << movesPartway << " moves partway and came after " << movesWhole
           << " whole ones\n";
  }
  report << "faults: " << figures_.faults.size() << "\n";
  for (const std::string& f : figures_.faults) report << "  " << f << "\n";
  std::cout << report.str();
  if (const char* path = std::getenv("KILL_SERIES_REPORT")) std::ofstream(path) << report.str();
}

INSTANTIATE_TEST_SUITE_P(Alone, KillSeries, ::testing::Values(WindowManager::None), ManagerName);

}  // namespace
