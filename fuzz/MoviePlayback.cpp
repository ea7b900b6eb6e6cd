// Fuzz target: plays arbitrary bytes as a movie the way the software
// player does: the first frames in order, a seek back and the frames after
// it, at a small size; then, from a second opening as the player's sound
// thread has, the first blocks of sound, a seek back and the blocks after
// it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/movie/PlatMovie.h"

namespace {

void PlayPictures(plat::movie::Movie& movie) {
  int32_t w = 0, h = 0;
  if (!movie.GetBox(w, h))
    return;
  std::vector<uint32_t> pixels(16 * 12);
  auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
  int64_t time = 0, seen = 0;
  for (int i = 0; i < 6 && movie.NextFrame(16, 12, bytes, 16 * 4, time) == plat::movie::kMovieNoErr; ++i)
    seen = time;
  movie.RenewDeadline();
  if (movie.SeekTo(seen / 2) == plat::movie::kMovieNoErr)
    for (int i = 0; i < 3 && movie.NextFrame(16, 12, bytes, 16 * 4, time) == plat::movie::kMovieNoErr; ++i) {
    }
}

void PlaySound(plat::movie::Movie& movie) {
  plat::movie::SoundFormat format;
  if (!movie.GetSoundFormat(format))
    return;
  std::vector<float> samples;
  int64_t time = 0, seen = 0;
  for (int i = 0; i < 8 && movie.NextSound(samples, time) == plat::movie::kMovieNoErr; ++i) {
    seen = time;
    samples.clear();
  }
  movie.RenewDeadline();
  if (movie.SeekSoundTo(seen / 2) == plat::movie::kMovieNoErr)
    for (int i = 0; i < 4 && movie.NextSound(samples, time) == plat::movie::kMovieNoErr; ++i)
      samples.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::movie::OpenOptions options;
  options.deadlineSeconds = 2;
  std::unique_ptr<plat::movie::Movie> movie;
  if (plat::movie::Movie::OpenMemory(data, size, options, movie) != plat::movie::kMovieNoErr)
    return 0;
  PlayPictures(*movie);
  std::unique_ptr<plat::movie::Movie> sound;
  if (movie->HasSound() && plat::movie::Movie::OpenMemory(data, size, options, sound) == plat::movie::kMovieNoErr)
    PlaySound(*sound);
  return 0;
}
