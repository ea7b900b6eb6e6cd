// Fuzz target: arbitrary bytes as a movie file on the download worker's
// road to a video thumbnail: the player loads the file, tells its duration
// and frame count and searches its poster frame at 160 x 120.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fetchora/engine/PtQuickTime.h"

namespace {

// One private file per process, rewritten for each input.
const std::string& MoviePath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/fetchora-movie-fuzz-XXXXXX";
    if (!::mkdtemp(folder.data()))
      std::abort();
    return folder + "/input.mov";
  }();
  return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = MoviePath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  if (size)
    std::fwrite(data, 1, size, f);
  std::fclose(f);
  PtQuickTime* player = PtVideoUtils::createStreamingMediaObject(
      QString::fromStdString(path), nullptr, QRect(), false, PtVideoUtils::eQuickTime, true);
  if (!player)
    return 0;
  player->GetDurationInMilliseconds();
  player->GetFrameCount();
  PtPixmap thumb;
  double poster = 0;
  player->GetMediaQPixmap(QSize(160, 120), thumb, &poster);
  player->SetPlaybackPositionInMilliseconds(1000);
  player->GetMediaQPixmapBasedOnTime(thumb, 0);
  delete player;
  return 0;
}
