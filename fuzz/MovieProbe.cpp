// Fuzz target: probes arbitrary bytes as a movie and, when one opens, asks
// for its facts, its frame times and a small frame.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/movie/PlatMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::movie::ReadPosterTime(size, [data, size](uint64_t offset, void* buffer, std::size_t count) {
    if (offset >= size)
      return std::size_t(0);
    const std::size_t n = count < size - offset ? count : std::size_t(size - offset);
    std::memcpy(buffer, data + offset, n);
    return n;
  });
  plat::movie::OpenOptions options;
  options.deadlineSeconds = 2;
  std::unique_ptr<plat::movie::Movie> movie;
  if (plat::movie::Movie::OpenMemory(data, size, options, movie) != 0)
    return 0;
  movie->Duration();
  for (int32_t t = 1; t <= movie->TrackCount() && t <= 4; ++t)
    movie->TrackHasMoreThanOneSample(t);
  int32_t w = 0, h = 0;
  movie->GetBox(w, h);
  movie->FrameTime(3);
  std::vector<uint8_t> pixels(16 * 12 * 4);
  movie->RenderFrame(movie->FrameTime(1) > 0 ? movie->FrameTime(1) : 0, 16, 12, pixels.data(), 16 * 4);
  return 0;
}
