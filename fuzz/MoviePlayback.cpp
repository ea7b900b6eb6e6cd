// Fuzz target: plays arbitrary bytes as a movie the way the software
// player does: the first frames in order, a seek back and the frames after
// it as undrawn pictures, drawn at two small sizes after their movie went;
// then, from a second opening as the player's sound
// thread has, the first blocks of sound, a seek back and the blocks after
// it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/movie/PlatMovie.h"

namespace {

// Under the address sanitizer a frame at the movies' own pixel limit
// (8192 x 8192 of 32-bit pixels, 268 MB) does not fit the resident limit
// beside the sanitizer's own memory: there frames above 4096 x 4096 are
// not decoded, and the replay of the plain builds keeps the movies' limit.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVRA_FUZZ_SANITIZED 1
#endif
#endif
#ifdef KELVRA_FUZZ_SANITIZED
constexpr int64_t kMaxDecodedPixels = int64_t(2048) * 1024;
#else
constexpr int64_t kMaxDecodedPixels = plat::movie::kMaxFramePixels;
#endif

using Pictures = std::vector<std::unique_ptr<plat::movie::Picture>>;

void PlayPictures(plat::movie::Movie& movie, Pictures& pictures) {
  int32_t w = 0, h = 0;
  if (!movie.GetBox(w, h))
    return;
  std::vector<uint32_t> pixels(16 * 12);
  auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
  int64_t time = 0, seen = 0;
  for (int i = 0; i < 6 && movie.NextFrame(16, 12, bytes, 16 * 4, time) == plat::movie::kMovieNoErr; ++i)
    seen = time;
  movie.RenewDeadline();
  if (movie.SeekTo(seen / 2) != plat::movie::kMovieNoErr)
    return;
  std::unique_ptr<plat::movie::Picture> picture;
  for (int i = 0; i < 3 && movie.NextPicture(picture, time) == plat::movie::kMovieNoErr; ++i)
    pictures.push_back(std::move(picture));
}

void DrawPictures(const Pictures& pictures) {
  std::vector<uint32_t> pixels(16 * 12);
  auto* bytes = reinterpret_cast<uint8_t*>(pixels.data());
  plat::movie::PictureDrawer drawer;
  for (const auto& picture : pictures) {
    drawer.Draw(*picture, 16, 12, bytes, 16 * 4);
    drawer.Draw(*picture, 7, 5, bytes, 8 * 4);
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
  options.maxFramePixels = kMaxDecodedPixels;
  std::unique_ptr<plat::movie::Movie> movie;
  if (plat::movie::Movie::OpenMemory(data, size, options, movie) != plat::movie::kMovieNoErr)
    return 0;
  Pictures pictures;
  PlayPictures(*movie, pictures);
  const bool hasSound = movie->HasSound();
  movie.reset();
  DrawPictures(pictures);
  std::unique_ptr<plat::movie::Movie> sound;
  if (hasSound && plat::movie::Movie::OpenMemory(data, size, options, sound) == plat::movie::kMovieNoErr)
    PlaySound(*sound);
  return 0;
}
