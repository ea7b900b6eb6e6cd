// Fuzz target: plays arbitrary bytes as a movie the way the software
// player does: the first frames in order, a seek back and the frames after
// it, at a small size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/movie/PlatMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::movie::OpenOptions options;
  options.deadlineSeconds = 2;
  std::unique_ptr<plat::movie::Movie> movie;
  if (plat::movie::Movie::OpenMemory(data, size, options, movie) != plat::movie::kMovieNoErr)
    return 0;
  int32_t w = 0, h = 0;
  if (!movie->GetBox(w, h))
    return 0;
  std::vector<uint32_t> pixels(16 * 12);
  auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
  int64_t time = 0, seen = 0;
  for (int i = 0; i < 6 && movie->NextFrame(16, 12, bytes, 16 * 4, time) == plat::movie::kMovieNoErr; ++i)
    seen = time;
  movie->RenewDeadline();
  if (movie->SeekTo(seen / 2) == plat::movie::kMovieNoErr)
    for (int i = 0; i < 3 && movie->NextFrame(16, 12, bytes, 16 * 4, time) == plat::movie::kMovieNoErr; ++i) {
    }
  return 0;
}
