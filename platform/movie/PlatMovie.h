//===- platform/movie/PlatMovie.h - Movies through FFmpeg -----------------===//
//
// In place of the media framework the program was written against, movies
// are read with FFmpeg (libavformat, libavcodec, libswscale, and
// libswresample for sound). No FFmpeg type shows here.
//
// Substitutes:
//   importer     "an importer exists for the file" = libavformat's probe
//                picks a demuxer of the movie kinds below for its bytes
//   kinds        QuickTime and MPEG-4 (mov, mp4, 3gp, 3g2, ...), AVI,
//                MPEG program and transport streams, raw MPEG-1/2 and MPEG-4
//                video, H.263, H.264, ASF (wmv, wma), RealMedia, DV,
//                animated GIF, and the sound files WAVE, AIFF, AU, MP3,
//                ADTS AAC and Ogg; no playlists, no concatenation, no
//                image sequences
//   movie time   microseconds from the movie's start
//   poster time  the poster time of a QuickTime or MPEG-4 file's movie
//                header ('mvhd'); 0 for every other kind
//   frame steps  the presentation times of the first video frames, in
//                order
//   sound        the first sound track, converted to interleaved 32-bit
//                float samples at its own rate, mono or stereo
//
// Safety: files are opened through the "file" protocol only (nothing else,
// and no external data references); movies in memory reach no protocol at
// all. Every blocking call polls an interrupt that answers the caller's
// halt flag and the movie's deadline, counted from its opening. Video whose
// frame side passes kMaxFrameSide is refused when opened, before anything
// is decoded; a frame whose side passes it later (a stream that changes its
// size), or that holds more than kMaxFramePixels (or the lower limit the
// opening asked for), is not decoded, in the decoding that reads the stream
// information too. No
// block of more than 512 MiB is allocated for a movie, whatever its headers
// claim.
//
// One Movie is used by one thread at a time; different movies may be used
// on different threads at once. A movie plays either its pictures
// (NextFrame) or its sound (NextSound) in order, not both: each reads the
// file at its own place, so a player opens the file once for each.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_MOVIE_PLATMOVIE_H
#define PLATFORM_MOVIE_PLATMOVIE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::movie {

constexpr int32_t kMaxFrameSide = 16384;
/// The most pixels of one frame: 8192 x 8192, the largest frame whose
/// pictures the program draws.
constexpr int64_t kMaxFramePixels = int64_t(8192) * 8192;

// Result codes.
enum : int32_t {
  kMovieNoErr = 0,
  kMovieUserCanceled = -128, // the halt flag was set or the deadline passed
  kMovieNoMovieFound = -2048, // no importer: not a movie of the kinds read
  kMovieBadFrameSize = -2049, // a side of 0 or above kMaxFrameSide
  kMovieNoVideo = -2050,
  kMovieDecodeFailed = -2051,
  kMovieEndOfMovie = -2052, // sequential playback passed the last frame
  kMovieNoSound = -2053,
};

/// The sound sequential playback hands out: interleaved 32-bit float
/// samples (-1 to 1), rate frames a second, channels samples a frame.
struct SoundFormat {
  int32_t rate = 0;
  int32_t channels = 0;
};

struct OpenOptions {
  const std::atomic<bool>* halt = nullptr; // stops every call while set
  double deadlineSeconds = 20;             // for everything done with the movie
  /// The most pixels of a frame that is decoded: a frame of more opens,
  /// its size told, but is never decoded. Above kMaxFramePixels, or below
  /// 1, it is kMaxFramePixels.
  int64_t maxFramePixels = kMaxFramePixels;
};

/// The largest side of the frames sequential playback draws: a larger
/// picture is drawn fitted into it.
constexpr int32_t kMaxPlaybackSide = 4096;

/// Answers 0. FFmpeg's libraries are loaded, with quiet logging, when the
/// first movie is opened or probed; without them no movie opens
/// (kMovieNoMovieFound) and none probes as one.
int32_t EnterMovies();
/// The engine's version in the media framework's form; every version of
/// FFmpeg here answers one above 6.4.
uint32_t EngineVersion();

class Movie;
class PictureDrawer;

/// A decoded video frame of sequential playback, not yet drawn: it holds
/// the decoder's picture until it goes, so that it can be drawn straight
/// where it is shown. It may go on any thread, also after its movie.
class Picture {
public:
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

private:
  friend class Movie;
  friend class PictureDrawer;
  Picture();
  struct Impl;
  std::unique_ptr<Impl> fImpl;
};

/// Draws pictures as native 32-bit words 0xFFRRGGBB, scaled to the size
/// asked for; it keeps its converter between pictures of the same kind.
/// One thread at a time.
class PictureDrawer {
public:
  PictureDrawer() = default;
  ~PictureDrawer();
  PictureDrawer(const PictureDrawer&) = delete;
  PictureDrawer& operator=(const PictureDrawer&) = delete;
  /// Draws into width x height pixels, rows rowBytes apart; false when it
  /// cannot (a side of 0 or above kMaxFrameSide, rows too short).
  bool Draw(const Picture& picture, int32_t width, int32_t height, uint8_t* pixels, std::size_t rowBytes);

private:
  void* fScaler = nullptr; // the converter library's context
};

class Movie {
public:
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  /// Opens the file as a movie (out set only on success).
  static int32_t OpenFile(const std::string& path, const OpenOptions& options, std::unique_ptr<Movie>& out);
  /// The same over bytes in memory, which must outlive the movie.
  static int32_t OpenMemory(const uint8_t* data, std::size_t size, const OpenOptions& options,
                            std::unique_ptr<Movie>& out);

  /// The name of the demuxer that took the file ("mov,mp4,m4a,...").
  std::string KindName() const;
  /// Movie time; 0 when unknown.
  int64_t Duration();
  int32_t TrackCount() const;
  /// Whether track (1-based) holds more than one sample.
  bool TrackHasMoreThanOneSample(int32_t track);
  /// The first video track's display size; false without video.
  bool GetBox(int32_t& width, int32_t& height);
  /// The header's poster time (movie time); 0 when none.
  int64_t PosterTime() const { return fPosterTime; }
  /// The time of video frame n (0 the first) counted in presentation
  /// order; -1 when the movie has fewer frames.
  int64_t FrameTime(int32_t n);
  /// Draws the video frame showing at time into width × height pixels of
  /// four bytes (filler 255, red, green, blue), rows rowBytes apart.
  int32_t RenderFrame(int64_t time, int32_t width, int32_t height, uint8_t* pixels, std::size_t rowBytes);

  // Sequential playback (a player's decoding thread). The frames come in
  // presentation order from the start, or from the last one at or before
  // the time a SeekTo asked for; each is drawn as native 32-bit words
  // 0xFFRRGGBB into width x height pixels, rows rowBytes apart.
  /// The next frame and its movie time; kMovieEndOfMovie after the last.
  int32_t NextFrame(int32_t width, int32_t height, uint8_t* pixels, std::size_t rowBytes, int64_t& time);
  /// The same frame undrawn, for a PictureDrawer to draw later (out set
  /// only on success).
  int32_t NextPicture(std::unique_ptr<Picture>& out, int64_t& time);
  /// Playback goes on from the frame showing at time.
  int32_t SeekTo(int64_t time);
  /// Counts the deadline again from now: a player keeps a movie open far
  /// longer than one question takes.
  void RenewDeadline();

  // Sequential sound (a player's sound thread), from the start or from a
  // SeekSoundTo's time.
  /// Whether the movie has a sound track.
  bool HasSound() const;
  /// What NextSound converts into: the track's own rate (48,000 when it
  /// is outside 8,000 to 192,000), one channel for mono, else two (more
  /// are mixed down); false without sound.
  bool GetSoundFormat(SoundFormat& format) const;
  /// The next block of sound appended to samples (frames x channels
  /// values); time is the movie time of its first frame. kMovieEndOfMovie
  /// after the last.
  int32_t NextSound(std::vector<float>& samples, int64_t& time);
  /// Sound goes on from time.
  int32_t SeekSoundTo(int64_t time);

  struct State;

private:
  explicit Movie(std::unique_ptr<State> state);
  static int32_t Finish(std::unique_ptr<State> state, std::unique_ptr<Movie>& out);
  std::unique_ptr<State> fState;
  int64_t fPosterTime = 0;
};

/// Whether an importer exists for the file (it probes as a movie).
bool HasImporter(const std::string& path, const OpenOptions& options);

/// The poster time of a QuickTime or MPEG-4 file from its movie header,
/// in microseconds; 0 when there is none. read(offset, buffer, count)
/// answers the bytes it read.
int64_t ReadPosterTime(uint64_t size, const std::function<std::size_t(uint64_t, void*, std::size_t)>& read);

} // namespace plat::movie

#endif
