// FetchoraCopyCompare.cpp - a card's download through the volume source, the copy and the folder
// sink beside cp -r and sync.
//
// Makes about 2 GB of camera-like files once (JPEG-sized and raw-sized
// files of random bytes and two large movies) in DCIM/100TEST01 of a card
// folder, then times, on one disk:
//   ours  the volume source lists the card, the download's copy brings each
//         file through a verified copy (written, checksummed, flushed, read
//         back and compared, renamed without replacing) into the target, and
//         the folder sink imports them with the session log written;
//   cp    `cp -r` of the card's folder into the target, then `sync -f` of
//         the target's file system.
// The card's files are read once before timing, so both sides read them
// from the page cache; our read-back of each copy also comes from the page
// cache (the kernel keeps what was just written), which this file says in
// its output. Each side runs ROUNDS times, alternating; the better time
// counts, and the medians are printed beside it (a shared disk's flushes
// vary from round to round).
//
// Usage: fetchora-copy-compare [FOLDER] [MEGABYTES] [ROUNDS]   (default:
// $TMPDIR or /tmp, 2048, 2)
#include "fetchora/engine/CQuixClient.h"
#include "fetchora/engine/PtDownloadDialogLink.h"
#include "fetchora/engine/PtMediaAcquisition.h"
#include "fetchora/engine/PtSinkHandOff.h"
#include "fetchora/engine/QuixInterfaces.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class Dialog : public QObject, public PtDownloadDialogLink {
public:
  ~Dialog() override { closeLink(); }
  QObject* eventTarget() override { return this; }
};

bool WriteRandom(const std::string& path, uint64_t size, std::mt19937_64& random) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    return false;
  std::vector<uint64_t> block(1 << 17);
  uint64_t left = size;
  while (left > 0) {
    for (uint64_t& v : block)
      v = random();
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, block.size() * 8));
    if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) {
      ::close(fd);
      return false;
    }
    left -= n;
  }
  return ::close(fd) == 0;
}

int Run(const std::string& command) { return std::system(command.c_str()); }

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

IFxBase* LoadRoot(const char* path) {
  void* library = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, ::dlerror());
    return nullptr;
  }
  auto main = reinterpret_cast<FxPluginMainProc>(::dlsym(library, "FxPluginMain"));
  IFxBase* root = nullptr;
  if (main)
    main(&root);
  return root;
}

template <class I> I* Ask(IFxBase* from, int32_t id) {
  void* out = nullptr;
  return from && from->QueryInterface(id, &out) ? static_cast<I*>(out) : nullptr;
}

// Where a download's time went: listing the card, the copy, the hand-off.
struct Phases {
  double list = 0, copy = 0, handOff = 0;
};

// One download of the card into target; false on any failure.
bool Ours(const std::string& card, const std::string& target, ISourceManager* volumes,
          ISource* sink, Phases& phases) {
  auto mark = std::chrono::steady_clock::now();
  const std::u16string name = QString::fromStdString(card).toStdU16String();
  ISourceLaunchFolders* launch = Ask<ISourceLaunchFolders>(volumes, kIdSourceLaunchFolders);
  if (!launch)
    return false;
  launch->AddLaunchFolder(reinterpret_cast<const uint16_t*>(name.c_str()));
  launch->Release();
  ISource* source = nullptr;
  if (volumes->CreateSource(reinterpret_cast<const uint16_t*>(name.c_str()), &source) != kQuixOk)
    return false;
  IEnumMediaItem* media = nullptr;
  source->EnumMediaItems(kEnumAllMedia, &media, false);
  std::vector<PtAcquireItem> items;
  CPropMediaItem r{};
  QuixSetHeader(r);
  while (media && media->Next(&r.hdr) == kQuixOk) {
    PtAcquireItem a;
    a.mediaId = static_cast<uint32_t>(items.size() + 1);
    a.item = r.mediaItem;
    a.folder = QString::fromStdString(card + "/DCIM/100TEST01");
    a.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(r.itemName));
    a.mediaType = r.itemType == kMediaItemVideo ? 1 : 0;
    items.push_back(a);
  }
  if (media)
    media->Release();

  Dialog dialog;
  PtAcquireSettings settings;
  settings.targetFolder = QString::fromStdString(target);
  PtMediaAcquisition copy(dialog, settings);
  phases.list = Seconds(mark);
  mark = std::chrono::steady_clock::now();
  const int done = copy.run(items);
  phases.copy = Seconds(mark);
  mark = std::chrono::steady_clock::now();
  bool ok = done == static_cast<int>(items.size()) && dialog.mDeviceReadFailed.load() == 0;

  CQuixClient client;
  if (IQXFLogCallbacks* log = Ask<IQXFLogCallbacks>(sink, kIdQXFLogCallbacks)) {
    client.getLogWriter().SetQXFLogCallbacks(log);
    log->Release();
  }
  std::vector<PtHandOffItem> handed;
  for (const PtAcquireItem& a : items)
    handed.push_back(PtSinkHandOff::fromAcquired(a));
  CPropSource device{};
  QuixSetHeader(device);
  device.sourceType = kSourceVolume;
  PtSinkHandOff handOff(client, sink);
  ok = handOff.run(device, handed, nullptr, 0, {}) == kQuixOk && ok;
  phases.handOff = Seconds(mark);
  for (PtAcquireItem& a : items)
    a.item->Release();
  source->Release();
  return ok;
}

} // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = argc > 1 ? argv[1] : (tmp && tmp[0] == '/' ? tmp : "/tmp");
  const uint64_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2048;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);

  std::string root = base + "/fetchora-copy-XXXXXX";
  if (!::mkdtemp(root.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string card = root + "/card";
  const std::string folder = card + "/DCIM/100TEST01";
  const std::string xdg = root + "/xdg";
  Run("mkdir -p '" + folder + "' '" + xdg + "'");
  // The folder sink writes its log and preferences below the run's folder.
  ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);

  // Two movies of a eighth each, raw-sized files for a third, the rest JPEG-sized.
  std::mt19937_64 random(20260101);
  const uint64_t total = megabytes << 20;
  const uint64_t movie = total / 8;
  uint64_t made = 0;
  int n = 1;
  for (int m = 0; m < 2; ++m, ++n)
    made += WriteRandom(folder + "/MVI_" + std::to_string(9000 + n) + ".MOV", movie, random) ? movie
                                                                                             : 0;
  while (made < total * 2 / 3) {
    const uint64_t size = 24u << 20;
    made += WriteRandom(folder + "/IMG_" + std::to_string(1000 + n++) + ".CR2", size, random) ? size
                                                                                              : 0;
  }
  while (made < total) {
    const uint64_t size = (5u << 20) + static_cast<uint64_t>(random() % (3u << 20));
    made += WriteRandom(folder + "/IMG_" + std::to_string(1000 + n++) + ".JPG", size, random) ? size
                                                                                              : 0;
  }
  Run("sync -f '" + root + "'");
  Run("cat '" + folder + "'/* > /dev/null");
  std::printf("%d files, %.0f MB, in %s\n", n - 1, made / 1048576.0, card.c_str());

  IFxBase* volumeRoot = LoadRoot(KELVRA_VOLUME_PLUGIN);
  IFxBase* sinkRoot = LoadRoot(KELVRA_FOLDER_SINK_PLUGIN);
  ISourceManager* volumes = Ask<ISourceManager>(volumeRoot, kIdSourceManager);
  ISourceManager* sinks = Ask<ISourceManager>(sinkRoot, kIdSourceManager);
  ISource* sink = nullptr;
  const std::u16string sinkName = u"FolderSink";
  if (!volumes || !sinks ||
      sinks->CreateSource(reinterpret_cast<const uint16_t*>(sinkName.c_str()), &sink) != kQuixOk) {
    std::fprintf(stderr, "the plug-ins did not start\n");
    return 1;
  }

  double best[2] = {1e300, 1e300};
  std::vector<double> times[2];
  for (int round = 0; round < rounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      const std::string target = root + "/target";
      Run("rm -rf '" + target + "' && mkdir '" + target + "' && sync -f '" + root + "'");
      const auto start = std::chrono::steady_clock::now();
      bool ok;
      Phases phases;
      if (side == 0) {
        ok = Ours(card, target, volumes, sink, phases);
      } else {
        ok = Run("cp -r '" + folder + "/.' '" + target + "/' && sync -f '" + target + "'") == 0;
      }
      const double s = Seconds(start);
      if (!ok) {
        std::fprintf(stderr, "%s failed\n", side == 0 ? "ours" : "cp");
        return 1;
      }
      best[side] = std::min(best[side], s);
      times[side].push_back(s);
      if (side == 0)
        std::printf("round %d ours %7.2f s (listing %.3f, copy %.3f, hand-off %.3f)\n", round + 1, s,
                    phases.list, phases.copy, phases.handOff);
      else
        std::printf("round %d cp   %7.2f s\n", round + 1, s);
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  };
  double load[3] = {0, 0, 0};
  ::getloadavg(load, 3);
  std::printf("\n%-60s %10s\n", "case (wall clock, best of the rounds)", "ours/cp");
  std::printf("%-60s %10.3f   (%.2f s against %.2f s)\n",
              "download-2GB-one-disk (verify reads the page cache)", best[0] / best[1], best[0],
              best[1]);
  std::printf("%-60s %10.3f   (%.2f s against %.2f s, %d rounds, load %.1f)\n", "  medians",
              median(times[0]) / median(times[1]), median(times[0]), median(times[1]), rounds, load[0]);

  sink->Release();
  sinks->Release();
  volumes->Release();
  Run("rm -rf '" + root + "'");
  return 0;
}
