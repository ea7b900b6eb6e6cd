// Tests of movies through FFmpeg: probing, facts, frame times, frames and
// sound, and the sound server's output.
#include "platform/movie/PlatMovie.h"
#include "platform/movie/PlatSound.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>

extern "C" {
#include <libavformat/version.h>
}

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace plat::movie;

namespace {

// Paths are relative, so the tests find their files only when run from the folder that holds
// tests/data.
std::string Data(const char* name) { return std::string("tests/data/") + name; }

// A file that cannot be read gives an empty string, not a failure here; the callers notice when
// their search for a box type, or their check of the size, fails.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A failed open is recorded by EXPECT_EQ and the test goes on, since ASSERT macros cannot be used
// in a function that returns a value. The pointer may then be null, so callers assert it before
// use.
std::unique_ptr<Movie> Open(const char* name) {
  std::unique_ptr<Movie> movie;
  EXPECT_EQ(Movie::OpenFile(Data(name), OpenOptions(), movie), kMovieNoErr) << name;
  return movie;
}

/// The grey level of the middle pixel of the frame at time.
int LevelAt(Movie& movie, int64_t time) {
  // Eight by four pixels of four bytes each, so a row takes 32 bytes, which is the stride handed
  // to RenderFrame.
  std::vector<uint8_t> pixels(8 * 4 * 4);
  if (movie.RenderFrame(time, 8, 4, pixels.data(), 8 * 4) != kMovieNoErr)
    return -1;
  // RenderFrame lays out bytes with the opaque one first, unlike NextFrame, whose pixels the tests
  // below read as native 32-bit words.
  EXPECT_EQ(pixels[0], 255);
  // Row 2, column 4 is pixel 20, which starts at byte 80; one more skips the opaque byte and lands
  // on a colour byte at 81. Any colour byte would do, as the pictures are grey.
  return pixels[(2 * 8 + 4) * 4 + 1];
}

} // namespace

TEST(Movies, FactsOfAQuickTimeMovie) {
  auto movie = Open("frames60.mov");
  ASSERT_TRUE(movie);
  EXPECT_NE(movie->KindName().find("mov"), std::string::npos);
  EXPECT_EQ(movie->TrackCount(), 1);
  // Tracks are numbered from 1. This movie has one track, so asking about track 2 is out of range
  // and must answer false.
  EXPECT_TRUE(movie->TrackHasMoreThanOneSample(1));
  EXPECT_FALSE(movie->TrackHasMoreThanOneSample(2));
  int32_t w = 0, h = 0;
  ASSERT_TRUE(movie->GetBox(w, h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 32);
  // Times are in microseconds: 60 frames at 30 a second last 2,000,000, with a tenth of a second
  // of slack.
  EXPECT_NEAR(double(movie->Duration()), 2e6, 1e5);
  EXPECT_EQ(movie->PosterTime(), 0);
}

TEST(Movies, FrameTimesAndFramesInOrder) {
  auto movie = Open("frames60.mov");
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->FrameTime(0), 0);
  // Frames count from 0, so frame 45 starts at 1,500,000 microseconds. The millisecond of slack
  // covers rounding to the file's own time scale.
  const int64_t t45 = movie->FrameTime(45);
  EXPECT_NEAR(double(t45), 45e6 / 30, 1000);
  // The last of 60 frames is number 59, so 60 is the first index that has no time.
  EXPECT_EQ(movie->FrameTime(60), -1);
  // Each frame of this clip is painted with a grey of four times its number: frame 45 is 180 and
  // frame 10 is 40. The times are asked for out of order, 45 then 0 then 10, so RenderFrame has to
  // go back as well as forward.
  EXPECT_NEAR(LevelAt(*movie, t45), 180, 1);
  EXPECT_NEAR(LevelAt(*movie, 0), 0, 1);
  EXPECT_NEAR(LevelAt(*movie, movie->FrameTime(10) + 1000), 40, 1); // inside frame 10's interval
  auto shorter = Open("frames30.mov");
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->FrameTime(45), -1);
}

TEST(Movies, GIFsAndMPEG) {
  auto still = Open("still.gif");
  ASSERT_TRUE(still);
  EXPECT_FALSE(still->TrackHasMoreThanOneSample(1));
  auto animated = Open("animated.gif");
  ASSERT_TRUE(animated);
  EXPECT_TRUE(animated->TrackHasMoreThanOneSample(1));
  EXPECT_GT(animated->Duration(), 0);
  auto mpeg = Open("numbered.mpeg");
  ASSERT_TRUE(mpeg);
  // MPEG is lossy, so the grey of frame 5, nominally 20, gets a wider tolerance than the clips
  // above.
  EXPECT_NEAR(LevelAt(*mpeg, mpeg->FrameTime(5)), 20, 3);
}

TEST(Movies, NotMoviesFindNoImporter) {
  // The name ends in .mov on purpose: the content has to decide whether there is an importer, not
  // the extension.
  const std::string text = ::testing::TempDir() + "movie-text.mov";
  std::ofstream(text) << "Just some words that are not a movie at all.\n";
  EXPECT_FALSE(HasImporter(text, OpenOptions()));
  EXPECT_TRUE(HasImporter(Data("frames30.mov"), OpenOptions()));
  std::unique_ptr<Movie> movie;
  EXPECT_EQ(Movie::OpenFile(text, OpenOptions(), movie), kMovieNoMovieFound);
  EXPECT_FALSE(movie);
  EXPECT_FALSE(HasImporter("/nonexistent/x.mov", OpenOptions()));
}

TEST(Movies, AHaltedOrLateOpenIsCancelled) {
  // The flag is already set when the open starts, and options keeps only a pointer to it, so it
  // has to outlive the call.
  std::atomic<bool> halt{true};
  OpenOptions options;
  options.halt = &halt;
  std::unique_ptr<Movie> movie;
  EXPECT_EQ(Movie::OpenFile(Data("frames60.mov"), options, movie), kMovieUserCanceled);
  OpenOptions late;
  // A deadline of zero seconds has passed before any work is done, and gives the same result as a
  // halt.
  late.deadlineSeconds = 0;
  EXPECT_EQ(Movie::OpenFile(Data("frames60.mov"), late, movie), kMovieUserCanceled);
}

TEST(Movies, PosterTimeFromTheMovieHeader) {
  std::string bytes = Read(Data("frames60.mov"));
  // The find lands on the box's four-letter type, so the body starts four bytes on, with the
  // version byte first. The offsets 12 and 80 below count from that body.
  const std::size_t mvhd = bytes.find("mvhd");
  ASSERT_NE(mvhd, std::string::npos);
  ASSERT_EQ(bytes[mvhd + 4], 0); // version 0: time scale at 12, poster time at 80
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + mvhd + 4);
  // QuickTime numbers are big-endian. Each byte is widened before its shift so that a high bit in
  // the first one cannot overflow a signed int.
  const uint32_t timescale = uint32_t(p[12]) << 24 | uint32_t(p[13]) << 16 | uint32_t(p[14]) << 8 | p[15];
  const uint32_t poster = timescale; // one second
  for (int i = 0; i < 4; ++i)
    bytes[mvhd + 4 + 80 + std::size_t(i)] = char(poster >> (24 - 8 * i));
  std::unique_ptr<Movie> movie;
  ASSERT_EQ(Movie::OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), OpenOptions(), movie),
            kMovieNoErr);
  // The header holds the poster time in time scale units; dividing by the time scale turns the
  // value written above into 1,000,000 microseconds. That is where frame 30 starts, whose grey is
  // 120.
  EXPECT_EQ(movie->PosterTime(), 1000000);
  EXPECT_NEAR(LevelAt(*movie, movie->PosterTime()), 120, 1);

  // A box that claims more than the file holds ends the search.
  std::string cut = bytes.substr(0, mvhd + 40);
  // The reader follows the contract ReadPosterTime relies on: it returns how many bytes it copied,
  // fewer than asked near the end and 0 past it. The cut leaves 36 bytes of the mvhd body, so the
  // poster time at 80 cannot be read.
  auto reader = [&cut](uint64_t offset, void* buffer, std::size_t count) {
    if (offset >= cut.size())
      return std::size_t(0);
    const std::size_t n = std::min<std::size_t>(count, cut.size() - offset);
    std::memcpy(buffer, cut.data() + offset, n);
    return n;
  };
  EXPECT_EQ(ReadPosterTime(cut.size(), reader), 0);
}

TEST(Movies, AVideoThatCannotBeDecodedFailsEveryTimeItIsAsked) {
  std::unique_ptr<Movie> movie;
  // Opening succeeds because the container is readable; only decoding fails. Rendering is tried
  // twice so that a first failure cannot leave state behind that makes the second call look like a
  // success.
  ASSERT_EQ(Movie::OpenFile(Data("undecodable-video.mov"), OpenOptions(), movie), kMovieNoErr);
  std::vector<uint8_t> pixels(16 * 16 * 4);
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(movie->RenderFrame(0, 16, 16, pixels.data(), 16 * 4), kMovieNoErr) << i;
}

TEST(Movies, SequentialFramesComeInOrderFromASeekToTheEnd) {
  auto movie = Open("frames60.mov");
  ASSERT_TRUE(movie);
  // A vector of 32-bit words gives the buffer the alignment needed to read whole pixels back;
  // pixels is the same memory seen as bytes.
  std::vector<uint32_t> words(8 * 4);
  auto* pixels = reinterpret_cast<uint8_t*>(words.data());
  // Bits 8 to 15 of a native word are one colour channel, while the top eight bits are the opacity
  // checked below.
  auto level = [&] { return int((words[2 * 8 + 4] >> 8) & 0xFF); };
  int64_t time = -1;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(movie->NextFrame(8, 4, pixels, 8 * 4, time), kMovieNoErr) << i;
    // Frame 2, for example, is due at 66,667 microseconds with a grey of 8.
    EXPECT_NEAR(double(time), i * 1e6 / 30, 1000) << i;
    EXPECT_NEAR(level(), 4 * i, 1) << i;
    EXPECT_EQ(words[0] >> 24, 0xFFu) << "opaque native words";
  }
  // Inside frame 45's interval the frame showing is 45.
  ASSERT_EQ(movie->SeekTo(movie->FrameTime(45) + 1000), kMovieNoErr);
  ASSERT_EQ(movie->NextFrame(8, 4, pixels, 8 * 4, time), kMovieNoErr);
  EXPECT_NEAR(level(), 180, 1);
  ASSERT_EQ(movie->NextFrame(8, 4, pixels, 8 * 4, time), kMovieNoErr);
  EXPECT_NEAR(level(), 184, 1) << "then 46";
  int frames = 0;
  int32_t result = kMovieNoErr;
  // Frames 45 and 46 were taken above, so the loop starts at 47 and counts 13 up to 59. The end
  // has to come as kMovieEndOfMovie, not as some other error that would also stop the loop.
  while ((result = movie->NextFrame(8, 4, pixels, 8 * 4, time)) == kMovieNoErr)
    ++frames;
  EXPECT_EQ(result, kMovieEndOfMovie);
  EXPECT_EQ(frames, 13) << "47 to 59";
  // The end is lasting: asking again gives the same answer until a SeekTo moves the movie back.
  EXPECT_EQ(movie->NextFrame(8, 4, pixels, 8 * 4, time), kMovieEndOfMovie);
  ASSERT_EQ(movie->SeekTo(0), kMovieNoErr);
  ASSERT_EQ(movie->NextFrame(8, 4, pixels, 8 * 4, time), kMovieNoErr);
  EXPECT_NEAR(level(), 0, 1) << "from the start again";
  EXPECT_EQ(movie->NextFrame(0, 4, pixels, 8 * 4, time), kMovieBadFrameSize);

  // Every word is opaque, from grey PNG, MPEG-1's YUV, a GIF's palette and
  // an RGBA picture with clear pixels alike.
  for (const std::string& name :
       {Data("frames60.mov"), Data("numbered.mpeg"), Data("animated.gif"), Data("clear-rgba.mov")}) {
    std::unique_ptr<Movie> clip;
    ASSERT_EQ(Movie::OpenFile(name, OpenOptions(), clip), kMovieNoErr) << name;
    // The buffer starts at zero, so a pixel that NextFrame left unwritten would fail the opacity
    // check. The odd width of 7 also tests rows that are not a multiple of eight pixels.
    std::vector<uint32_t> frame(7 * 3, 0);
    ASSERT_EQ(clip->NextFrame(7, 3, reinterpret_cast<uint8_t*>(frame.data()), 7 * 4, time), kMovieNoErr) << name;
    for (uint32_t word : frame)
      ASSERT_EQ(word >> 24, 0xFFu) << name;
  }

  auto tone = Open("tone.m4a");
  ASSERT_TRUE(tone);
  int32_t w = 0, h = 0;
  EXPECT_FALSE(tone->GetBox(w, h)) << "sound only";
  EXPECT_NEAR(double(tone->Duration()), 0.5e6, 0.1e6);
  // With no picture track the answer is kMovieNoVideo, which callers can tell apart from the end
  // of a movie.
  EXPECT_EQ(tone->NextFrame(8, 4, pixels, 8 * 4, time), kMovieNoVideo);
}

namespace {

// What ReadSound gathered: the samples of all channels interleaved, the time of the first block
// (-1 if none came) and the result that ended the reading.
struct Sound {
  std::vector<float> samples;
  int64_t firstTime = -1;
  int32_t result = kMovieNoErr;
  bool continuous = true; // each block's time follows on from the one before
};

/// Every block of sound from where the movie stands to its end.
Sound ReadSound(Movie& movie, const SoundFormat& format) {
  Sound sound;
  int64_t expected = -1, time = -1;
  std::size_t before = 0;
  // NextSound appends to samples and does not replace them, so the size before each call is kept
  // to work out how long the new block is.
  while ((sound.result = movie.NextSound(sound.samples, time)) == kMovieNoErr) {
    if (sound.firstTime < 0)
      sound.firstTime = time;
    else if (std::llabs(time - expected) > 1)
      sound.continuous = false;
    // Samples become frames by dividing by the channels, and frames become microseconds by the
    // rate: 1,024 frames at 8,000 a second move the expected time on by 128,000. The check above
    // allows one microsecond for the rounding of these divisions.
    const int64_t frames = int64_t(sound.samples.size() - before) / format.channels;
    expected = time + frames * 1000000 / format.rate;
    before = sound.samples.size();
  }
  return sound;
}

/// Sign changes of one channel.
int Crossings(const std::vector<float>& samples, int channels, int channel) {
  int n = 0;
  // The walk starts at the channel's second sample and compares each with the one a whole frame
  // earlier. With two channels and channel 0 it compares 2 with 0, then 4 with 2. Empty input or a
  // single frame gives 0.
  for (std::size_t i = std::size_t(channels + channel); i < samples.size(); i += std::size_t(channels))
    n += (samples[i - std::size_t(channels)] < 0) != (samples[i] < 0);
  return n;
}

} // namespace

TEST(Movies, SoundComesConvertedAndInOrderToItsEnd) {
  // A tone crosses zero twice in each cycle, so one second of 440 Hz expects 880 crossings and
  // half a second 440. A wrong rate or channel count in the conversion would change that number.
  struct Case {
    const char* name;
    int32_t channels;
    int64_t frames, framesSlack;
    int crossings;
  } cases[] = {
      {"frames30-tone.mov", 1, 8000, 0, 880}, // one second of 440 Hz beside the pictures
      {"tone.m4a", 1, 4000, 1100, 440},       // AAC: whole blocks of 1,024
      {"tone-6ch.wav", 2, 800, 0, 200},       // six channels mixed down to two
  };
  for (const Case& c : cases) {
    auto movie = Open(c.name);
    ASSERT_TRUE(movie) << c.name;
    ASSERT_TRUE(movie->HasSound()) << c.name;
    SoundFormat format;
    ASSERT_TRUE(movie->GetSoundFormat(format)) << c.name;
    EXPECT_EQ(format.rate, 8000) << c.name;
    EXPECT_EQ(format.channels, c.channels) << c.name;
    const Sound sound = ReadSound(*movie, format);
    EXPECT_EQ(sound.result, kMovieEndOfMovie) << c.name;
    EXPECT_EQ(sound.firstTime, 0) << c.name;
    EXPECT_TRUE(sound.continuous) << c.name;
    const int64_t frames = int64_t(sound.samples.size()) / c.channels;
    // The added 0.5 makes a slack of 0 mean an exact count, as whole numbers can differ only by 0
    // or by at least 1.
    EXPECT_NEAR(double(frames), double(c.frames), double(c.framesSlack) + 0.5) << c.name;
    // The tolerance is a twentieth plus two: 46 crossings for 880, 24 for 440 and 12 for 200.
    EXPECT_NEAR(Crossings(sound.samples, c.channels, 0), c.crossings, c.crossings / 20 + 2) << c.name;
    // The peak shows that the samples are not near silence and stay within the float range of -1
    // to 1.
    float peak = 0;
    for (float v : sound.samples)
      peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f) << c.name;
    EXPECT_LE(peak, 1.0f) << c.name;
    if (c.channels == 2) {
      // The mix of this file has to come out the same on both sides, so the two samples of each
      // frame are compared.
      for (std::size_t i = 0; i + 1 < sound.samples.size(); i += 2)
        ASSERT_FLOAT_EQ(sound.samples[i], sound.samples[i + 1]) << c.name << " frame " << i / 2;
    }
    std::vector<float> more;
    int64_t time = 0;
    EXPECT_EQ(movie->NextSound(more, time), kMovieEndOfMovie) << c.name << ": the end stays";
    EXPECT_TRUE(more.empty()) << c.name;
  }
  EXPECT_TRUE(HasImporter(Data("tone-6ch.wav"), OpenOptions())) << "a sound file is read";
}

TEST(Movies, ASoundSeekLeavesOutWhatCameBefore) {
  auto movie = Open("frames30-tone.mov");
  ASSERT_TRUE(movie);
  SoundFormat format;
  ASSERT_TRUE(movie->GetSoundFormat(format));
  std::vector<float> first;
  int64_t time = -1;
  ASSERT_EQ(movie->NextSound(first, time), kMovieNoErr) << "some sound, then a seek";
  // Half a second at 8,000 a second is frame 4,000, which leaves 4,000 of 8,000. The file's chunks
  // hold 1,024 frames, so this point lies inside one, and starting at the chunk would give too
  // many frames.
  ASSERT_EQ(movie->SeekSoundTo(500000), kMovieNoErr);
  Sound half = ReadSound(*movie, format);
  EXPECT_EQ(half.firstTime, 500000);
  EXPECT_EQ(half.samples.size(), 4000u) << "the second half, to the frame";
  EXPECT_TRUE(half.continuous);
  // Seeking past the end is not an error; the reading that follows simply finds no sound.
  ASSERT_EQ(movie->SeekSoundTo(5000000), kMovieNoErr);
  EXPECT_TRUE(ReadSound(*movie, format).samples.empty()) << "past the end: nothing";
  ASSERT_EQ(movie->SeekSoundTo(0), kMovieNoErr);
  EXPECT_EQ(ReadSound(*movie, format).samples.size(), 8000u) << "from the start again";

  // Pictures and sound of the same file each play from their own opening.
  std::vector<uint32_t> words(8 * 4);
  ASSERT_EQ(Open("frames30-tone.mov")->NextFrame(8, 4, reinterpret_cast<uint8_t*>(words.data()), 8 * 4, time),
            kMovieNoErr);
  auto silent = Open("frames60.mov");
  ASSERT_TRUE(silent);
  EXPECT_FALSE(silent->HasSound());
  EXPECT_FALSE(silent->GetSoundFormat(format));
  std::vector<float> none;
  EXPECT_EQ(silent->NextSound(none, time), kMovieNoSound);
  EXPECT_EQ(silent->SeekSoundTo(0), kMovieNoSound);
}

TEST(SoundOutput, NoServerOrAnUnplayableFormatOpensNothing) {
  const char* was = std::getenv("PULSE_SERVER");
  // The value is copied because the setenv below may invalidate the pointer getenv returned.
  const std::string saved = was ? was : "";
  ::setenv("PULSE_SERVER", ("unix:" + ::testing::TempDir() + "no-sound-server").c_str(), 1);
  EXPECT_EQ(OpenSoundOutput(SoundFormat{8000, 1}, "Kelvra", "Movie"), nullptr) << "no server";
  // The environment is shared by the whole process, so the old value is put back, or the variable
  // removed if there was none, before other tests run.
  if (was)
    ::setenv("PULSE_SERVER", saved.c_str(), 1);
  else
    ::unsetenv("PULSE_SERVER");
  // A rate has to be positive and the channels one or two; these break one of those conditions at
  // a time.
  const SoundFormat unplayable[] = {{0, 2}, {8000, 0}, {8000, 3}, {-1, 1}};
  for (const SoundFormat& f : unplayable)
    EXPECT_EQ(OpenSoundOutput(f, "Kelvra", "Movie"), nullptr) << f.rate << " " << f.channels;
}

namespace {

/// What a sound player wrote, kept by a test's output. Its latency is
/// what the test sets: 0 hears everything at once, more holds the writer.
struct Heard {
  // Guards the fields below, which the player's output changes while the test reads them.
  std::mutex lock;
  // Holds just what was written since the last flush, because Flush clears it.
  std::vector<float> samples;
  int flushes = 0;
  int64_t latency = 0;
  int outputs = 0;
};

// The state lives in a shared Heard and not in the output, so the test can look at it while the
// player owns the output.
class HeardOutput final : public SoundOutput {
public:
  explicit HeardOutput(std::shared_ptr<Heard> heard) : fHeard(std::move(heard)) {}
  // Frames are taken as the number of samples, which holds only for one channel; MakerFor expects
  // that format.
  bool Write(const float* samples, std::size_t frames) override {
    std::lock_guard<std::mutex> hold(fHeard->lock);
    fHeard->samples.insert(fHeard->samples.end(), samples, samples + frames);
    return true;
  }
  int64_t Latency() override {
    std::lock_guard<std::mutex> hold(fHeard->lock);
    return fHeard->latency;
  }
  void Flush() override {
    std::lock_guard<std::mutex> hold(fHeard->lock);
    fHeard->samples.clear();
    ++fHeard->flushes;
  }

private:
  std::shared_ptr<Heard> fHeard;
};

// The maker holds its own share of heard, so it stays valid however long the player keeps it.
// Counting the outputs shows when, and how often, the player asks for one.
SoundPlayer::OutputMaker MakerFor(const std::shared_ptr<Heard>& heard) {
  return [heard](const SoundFormat& format) -> std::unique_ptr<SoundOutput> {
    EXPECT_EQ(format.rate, 8000);
    EXPECT_EQ(format.channels, 1);
    std::lock_guard<std::mutex> hold(heard->lock);
    ++heard->outputs;
    return std::make_unique<HeardOutput>(heard);
  };
}

// Polls for at most about ten seconds, 1,000 waits of 10 milliseconds, so a player that does not
// finish fails the test instead of hanging it.
bool WaitDone(SoundPlayer& player) {
  for (int i = 0; i < 1000 && player.Playing(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !player.Playing();
}

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float v : samples)
    peak = std::max(peak, std::fabs(v));
  return peak;
}

} // namespace

// The player asks for its output only when it first plays; it writes the
// sound from the time asked for to its end at its gain, then a tenth of a
// second of silence, and stops. Playing again starts over from the new
// time with the output flushed; Stop flushes and writes no more.
TEST(SoundPlayer, PlaysFromATimeAtItsGainToItsEnd) {
  auto own = Open("frames30-tone.mov");
  ASSERT_TRUE(own);
  std::vector<float> whole;
  int64_t time = 0;
  // The same file read directly is the reference for what the player should write; NextSound
  // appends, so whole ends up with the full second.
  while (own->NextSound(whole, time) == kMovieNoErr) {
  }
  ASSERT_EQ(whole.size(), 8000u);

  auto heard = std::make_shared<Heard>();
  auto player = SoundPlayer::Open(Data("frames30-tone.mov"), MakerFor(heard));
  ASSERT_TRUE(player);
  EXPECT_EQ(heard->outputs, 0) << "an output before playing";
  player->SetGain(0.5);
  ASSERT_TRUE(player->Play(500000));
  ASSERT_TRUE(WaitDone(*player)) << "the sound does not end";
  {
    std::lock_guard<std::mutex> hold(heard->lock);
    // Half a second of sound is 4,000 samples and the tenth of a second of silence after it 800.
    ASSERT_EQ(heard->samples.size(), 4000u + 800u) << "the second half and the silence after it";
    // Sample i of the output belongs to sample 4,000 + i of the file, halved by the gain of 0.5.
    for (std::size_t i = 0; i < 4000; ++i)
      ASSERT_FLOAT_EQ(heard->samples[i], float(whole[4000 + i] * 0.5)) << i;
    EXPECT_EQ(Peak(std::vector<float>(heard->samples.begin() + 4000, heard->samples.end())), 0.0f);
  }

  player->SetGain(1.0);
  ASSERT_TRUE(player->Play(0));
  ASSERT_TRUE(WaitDone(*player));
  {
    std::lock_guard<std::mutex> hold(heard->lock);
    EXPECT_EQ(heard->outputs, 1) << "one output for the player's life";
    // Without the flush the 4,800 samples of the first playing would still be counted here, giving
    // 13,600 instead of 8,800.
    EXPECT_EQ(heard->samples.size(), 8000u + 800u) << "from the start again, after a flush";
    EXPECT_FLOAT_EQ(Peak(heard->samples), Peak(whole));
    // Held: everything written waits to be heard.
    heard->latency = 250000;
  }
  ASSERT_TRUE(player->Play(0));
  EXPECT_TRUE(player->Playing());
  int flushes = 0;
  {
    std::lock_guard<std::mutex> hold(heard->lock);
    // The count is taken before Stop, so the wait below looks for a flush beyond those already
    // seen.
    flushes = heard->flushes;
  }
  player->Stop();
  EXPECT_FALSE(player->Playing());
  bool flushed = false;
  // The flush may come after Stop has returned, so it is awaited for up to about five seconds. The
  // lock is taken after each sleep and not held through it, or the output could not flush.
  for (int i = 0; i < 500 && !flushed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> hold(heard->lock);
    flushed = heard->flushes > flushes;
  }
  EXPECT_TRUE(flushed) << "a stop keeps what was not heard";
}

// No sound track, or no output: nothing plays.
TEST(SoundPlayer, WithoutSoundOrAnOutputNothingPlays) {
  auto heard = std::make_shared<Heard>();
  EXPECT_EQ(SoundPlayer::Open(Data("frames60.mov"), MakerFor(heard)), nullptr);
  EXPECT_EQ(SoundPlayer::Open(Data("no-such.mov"), MakerFor(heard)), nullptr);
  // Here the file has sound but the maker gives no output. Opening succeeds, as the output is not
  // asked for until Play, and it is Play that reports the failure.
  auto player = SoundPlayer::Open(Data("tone.m4a"), [](const SoundFormat&) { return nullptr; });
  ASSERT_TRUE(player);
  EXPECT_FALSE(player->Play(0));
  EXPECT_FALSE(player->Playing());
  player->Stop();
}

TEST(Movies, TheLibrariesLoadWithTheFirstMovieAndTheFirstSoundOutput) {
  // In a process of its own: this one has opened movies already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style runs the test program anew for the child, so no earlier test has loaded
  // the libraries. RTLD_NOLOAD asks whether a library is present without loading it. The order
  // matters: EnterMovies, an unused drawer and a refused format must load nothing, the first open
  // only libavformat, and the first playable output libpulse-simple, even with no server. The exit
  // code carries the outcome to the parent.
  EXPECT_EXIT(
      {
        auto loaded = [](const std::string& name) { return ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr; };
        const std::string demuxers = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
        const std::string sound = "libpulse-simple.so.0";
        bool right = !loaded(demuxers) && !loaded(sound);
        EnterMovies();
        { PictureDrawer unused; }
        EXPECT_EQ(OpenSoundOutput(SoundFormat{8000, 3}, "Kelvra", "Movie"), nullptr);
        right = right && !loaded(demuxers) && !loaded(sound);
        std::unique_ptr<Movie> movie;
        right = right && Movie::OpenFile(Data("frames30.mov"), OpenOptions(), movie) == kMovieNoErr;
        right = right && loaded(demuxers) && !loaded(sound);
        ::setenv("PULSE_SERVER", ("unix:" + ::testing::TempDir() + "no-sound-server").c_str(), 1);
        OpenSoundOutput(SoundFormat{8000, 1}, "Kelvra", "Movie");
        right = right && loaded(sound);
        std::_Exit(right ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Movies, AHeaderClaimingAGigabyteInAFewBytesIsNotHad) {
  // A WAVE file of 114 bytes whose INFO tag claims 1.3 GB, and the same
  // tag claiming 400 MB, less than the most a movie may allocate at once.
  const std::string bytes = Read(Data("info-tag-of-a-gigabyte.wav"));
  // The size and the position of the data tag are checked first, because the patch below writes at
  // fixed offsets.
  ASSERT_EQ(bytes.size(), 114u);
  std::string less = bytes;
  ASSERT_EQ(less.substr(0x5E, 4), "data");
  // WAVE sizes are little-endian, lowest byte first: 400,000,000 is 0x17D78400 and is written as
  // 00 84 D7 17.
  for (int i = 0; i < 4; ++i)
    less[0x62 + std::size_t(i)] = char(400000000u >> (8 * i));
  for (const std::string& file : {bytes, less}) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    std::unique_ptr<Movie> movie;
    Movie::OpenMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size(), OpenOptions(), movie);
    // Whether such a file opens is left undecided; if it does, a block of sound is read too, so
    // that decoding also counts towards the memory measured.
    if (movie) {
      std::vector<float> samples;
      int64_t time = 0;
      movie->NextSound(samples, time);
    }
    ::getrusage(RUSAGE_SELF, &after);
    // Linux gives ru_maxrss in kilobytes, as the highest use so far and not the present one, so
    // memory touched and already freed can still show. The bound is 256 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes";
  }
}

namespace {

/// Writes value big-endian over the four bytes at offset of bytes.
void Put32(std::string& bytes, std::size_t offset, uint32_t value) {
  // Overwrites in place and does not check the range: offset + 4 must lie within bytes. The string
  // keeps its length, so other offsets in it stay right.
  for (int i = 0; i < 4; ++i)
    bytes[offset + std::size_t(i)] = char(value >> (24 - 8 * i));
}

/// The big-endian value of the four bytes at offset of bytes.
uint32_t Get32(const std::string& bytes, std::size_t offset) {
  uint32_t value = 0;
  // The cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise
  // extend its sign over the bytes already gathered. The bytes 00 00 1F 40 give 8,000.
  for (int i = 0; i < 4; ++i)
    value = value << 8 | uint8_t(bytes[offset + std::size_t(i)]);
  return value;
}

int32_t OpenBytes(const std::string& bytes, std::unique_ptr<Movie>& movie) {
  return Movie::OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), OpenOptions(), movie);
}

} // namespace

namespace {

/// A GIF of one 1 x 1 image whose logical screen is width x height.
std::string GifWithScreen(uint16_t width, uint16_t height) {
  std::string bytes = "GIF89a";
  for (uint16_t side : {width, height}) {
    // GIF sizes are little-endian: a side of 4,097, or 0x1001, is written as 01 10.
    bytes += char(side & 0xFF);
    bytes += char(side >> 8);
  }
  // The lengths are passed explicitly because the data holds zero bytes, at which a plain C string
  // would end. They must match the bytes if either literal changes.
  bytes += std::string("\x80\0\0" "\0\0\0\xFF\xFF\xFF", 9);               // two colours
  bytes += std::string("\x2C\0\0\0\0\x01\0\x01\0\0" "\x02\x02\x44\x01\0", 15); // one pixel
  return bytes + ";";
}

} // namespace

TEST(Movies, FramesPastTheSideOrPixelLimitAreNeverDecoded) {
  struct Case {
    uint16_t width, height;
    int32_t result;
  };
  // A side of 20,000 is refused at opening, while too many pixels within the side limit only stop
  // the decoding. At four bytes a pixel, 16384 x 4097 would take about 268 MB, far above the 64 MB
  // allowed below.
  for (const Case& c : {Case{16, 16, kMovieNoErr}, Case{20000, 16, kMovieBadFrameSize},
                        Case{16384, 4097, kMovieNoErr}, Case{16384, 16384, kMovieNoErr}}) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    std::unique_ptr<Movie> movie;
    EXPECT_EQ(OpenBytes(GifWithScreen(c.width, c.height), movie), c.result) << c.width << " x " << c.height;
    if (movie) {
      // Opened, its size told, but a frame above the pixel limit is never made.
      int32_t w = 0, h = 0;
      EXPECT_TRUE(movie->GetBox(w, h));
      EXPECT_EQ(w, c.width);
      std::vector<uint32_t> pixels(16 * 12);
      int64_t time = 0;
      // One factor is widened first, so the product of two 16-bit sides cannot overflow an int.
      const bool fits = int64_t(c.width) * c.height <= kMaxFramePixels;
      EXPECT_EQ(movie->NextFrame(16, 12, reinterpret_cast<uint8_t*>(pixels.data()), 16 * 4, time) == kMovieNoErr,
                fits)
          << c.width << " x " << c.height;
    }
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << c.width << " x " << c.height << ", kilobytes";
  }

  // A small screen, then a GIF of 1808 x 65520 in the same stream: the
  // decoding that reads the stream information must not make that frame.
  const std::string restart("GIF89autob\x10\0\0\x10\0\x10\0\x80\0GIF89a\x10\x07\xF0\xFF\xF0\0\0"
                            "\xFF\0\x01\0\0\0,\0\0\x0E\0\0\0\0\x01\x01\x05\0;",
                            51);
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  std::unique_ptr<Movie> movie;
  // Either result of the open is accepted, and those of the three frames are ignored; only memory
  // is judged. A frame of 1808 x 65520 at four bytes a pixel would take about 474 MB.
  if (OpenBytes(restart, movie) == kMovieNoErr) {
    std::vector<uint32_t> pixels(16 * 12);
    int64_t time = 0;
    for (int i = 0; i < 3; ++i)
      movie->NextFrame(16, 12, reinterpret_cast<uint8_t*>(pixels.data()), 16 * 4, time);
  }
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes";
}

TEST(Movies, AnOpeningMayAskForALowerPixelLimit) {
  // Rows of 64 pixels: the library counts a frame's rows as long as their
  // alignment makes them.
  struct Case {
    int64_t maxFramePixels;
    uint16_t width, height;
    bool decoded;
  };
  // The limit is inclusive: 64 x 16 is 1,024 pixels and passes at 1,024 but not at 1,023, and 64 x
  // 17 makes 1,088. Zero or a negative number falls back to the usual limit. Asking for more than
  // kMaxFramePixels does not raise it, so 16384 x 16384 stays undecoded.
  const Case cases[] = {
      {64 * 16, 64, 16, true},      {64 * 16, 64, 17, false},
      {64 * 16 - 1, 64, 16, false}, {0, 64, 16, true}, // none asked for: the movies' own
      {-5, 64, 16, true},           {kMaxFramePixels * 4, 16384, 16384, false},
  };
  for (const Case& c : cases) {
    OpenOptions options;
    options.maxFramePixels = c.maxFramePixels;
    const std::string gif = GifWithScreen(c.width, c.height);
    const auto open = [&](std::unique_ptr<Movie>& movie) {
      return Movie::OpenMemory(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(), options, movie);
    };
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(open(movie), kMovieNoErr) << c.maxFramePixels;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(movie->GetBox(w, h));
    EXPECT_EQ(h, c.height) << "told though not decoded";
    std::vector<uint32_t> pixels(16 * 12);
    int64_t time = 0;
    EXPECT_EQ(movie->NextFrame(16, 12, reinterpret_cast<uint8_t*>(pixels.data()), 16 * 4, time) == kMovieNoErr,
              c.decoded)
        << c.maxFramePixels << ": " << c.width << " x " << c.height;
    std::unique_ptr<Picture> picture;
    // Opened afresh because NextFrame has already taken the only image; NextPicture has to keep to
    // the same limit from the start.
    ASSERT_EQ(open(movie), kMovieNoErr) << c.maxFramePixels;
    EXPECT_EQ(movie->NextPicture(picture, time) == kMovieNoErr, c.decoded) << c.maxFramePixels;
  }
}

TEST(Movies, AChunkClaimingMoreSamplesThanItsTrackHasIsRefused) {
  // The sound track's table: 8,000 samples of one size, in runs of chunks
  // of 1,024 samples (chunks 1 to 7) and 832 (chunk 8).
  const std::string movieBytes = Read(Data("frames30-tone.mov"));
  // The file has a picture track with tables of its own, so the searches for stsc and stsz start
  // at the sound handler's type.
  const std::size_t sound = movieBytes.find("soun");
  ASSERT_NE(sound, std::string::npos);
  // Adding four skips the type, leaving offsets into the body: four bytes of version and flags
  // come first. In stsz the common sample size is then at 4 and the sample count at 8; in stsc the
  // run count is at 4 and the runs start at 8.
  const std::size_t stsc = movieBytes.find("stsc", sound) + 4, stsz = movieBytes.find("stsz", sound) + 4;
  ASSERT_EQ(Get32(movieBytes, stsz + 8), 8000u);
  ASSERT_EQ(Get32(movieBytes, stsc + 12), 1024u);
  struct Case {
    std::size_t run;
    uint32_t samples;
    int32_t result;
  };
  // The boundary is the track's 8,000 samples: a chunk claiming all of them still opens, one
  // claiming 8,001 does not. The last case shows that later runs are checked as well as the first.
  for (const Case& c : {Case{0, 1024, kMovieNoErr}, Case{0, 8000, kMovieNoErr}, Case{0, 8001, kMovieNoMovieFound},
                        Case{0, 754975744, kMovieNoMovieFound}, Case{1, 8001, kMovieNoMovieFound}}) {
    std::string bytes = movieBytes;
    // A run takes 12 bytes, first chunk, samples per chunk and description, so the field to change
    // is four bytes into it: body offset 12 for run 0 and 24 for run 1.
    Put32(bytes, stsc + 8 + 12 * c.run + 4, c.samples);
    std::unique_ptr<Movie> movie;
    EXPECT_EQ(OpenBytes(bytes, movie), c.result) << "run " << c.run << " of " << c.samples << " samples";
    EXPECT_EQ(bool(movie), c.result == kMovieNoErr);
  }
}

TEST(Movies, SamplesOfOneSizeThatOutgrowTheFileAreRefused) {
  // Samples of one size are that many bytes each, in the file: the sound's
  // 8,000 samples of 2 bytes fit, 8,000 of 16 MB do not.
  const std::string movieBytes = Read(Data("frames30-tone.mov"));
  const std::size_t stsz = movieBytes.find("stsz", movieBytes.find("soun")) + 4;
  ASSERT_EQ(Get32(movieBytes, stsz + 4), 2u);
  ASSERT_EQ(Get32(movieBytes, stsz + 8), 8000u);
  struct Size {
    uint32_t bytes;
    int32_t result;
  };
  // The middle size is the smallest whole number whose 8,000 samples exceed the file: a file of
  // 20,000 bytes would give 3, claiming 24,000.
  for (const Size& c : {Size{2, kMovieNoErr}, Size{uint32_t(movieBytes.size() / 8000 + 1), kMovieNoMovieFound},
                        Size{16777216, kMovieNoMovieFound}}) {
    std::string bytes = movieBytes;
    Put32(bytes, stsz + 4, c.bytes);
    std::unique_ptr<Movie> movie;
    EXPECT_EQ(OpenBytes(bytes, movie), c.result) << "8,000 samples of " << c.bytes << " bytes";
  }
}

TEST(Movies, ALengthClaimingMoreThanTheFileHoldsIsRefused) {
  const std::string tone = Read(Data("tone.m4a"));
  std::unique_ptr<Movie> movie;
  ASSERT_EQ(OpenBytes(tone, movie), kMovieNoErr);
  ASSERT_TRUE(movie->HasSound());
  const auto at = [&tone](const char* type) {
    const std::size_t found = tone.find(type);
    EXPECT_NE(found, std::string::npos) << type;
    return found == std::string::npos ? std::size_t(0) : found + 4; // the box's body
  };
  const std::size_t esds = at("esds");
  // Tag 5 marks the codec data, followed by its length in four bytes of seven bits each, the high
  // bit meaning that more follow. FF FF FF 7F in their place therefore claims 268,435,455 bytes.
  const std::size_t codecData = tone.find("\x05\x80\x80\x80", esds);
  ASSERT_NE(codecData, std::string::npos);
  struct Case {
    const char* what;
    std::size_t offset;
    uint32_t value;
  };
  // Offsets count from a box's body, except the last: a box's size comes before its type, eight
  // bytes ahead of the body.
  const Case cases[] = {
      {"codec data of 256 MB", codecData + 1, 0xFFFFFF7F},
      {"a sample size count of 16 million", at("stsz") + 8, 0x00FFFFFF},
      {"a chunk offset count of 256 million", at("stco") + 4, 0x0FFFFFFF},
      {"a time-to-sample count of 16 million", at("stts") + 4, 0x00FFFFFF},
      {"a movie box past the file's end", at("moov") - 8, uint32_t(tone.size()) * 2},
  };
  for (const Case& c : cases) {
    std::string bytes = tone;
    Put32(bytes, c.offset, c.value);
    movie.reset();
    EXPECT_EQ(OpenBytes(bytes, movie), kMovieNoMovieFound) << c.what;
    EXPECT_FALSE(movie) << c.what;
  }

  // A file cut short inside its media data (a recording or a download that
  // stopped early) still opens when its movie box comes first: only the
  // media data's box runs past the end, and nothing is taken for it.
  {
    // These point at the size fields where the boxes start, so a box is copied whole by taking as
    // many bytes as its size says.
    const std::size_t mdat = at("mdat") - 8, moov = at("moov") - 8;
    ASSERT_LT(mdat, moov);
    std::string header = tone.substr(moov, Get32(tone, moov));
    const std::size_t stco = header.find("stco") + 4;
    // Chunk offsets count from the start of the file, so putting the movie box ahead of the media
    // data moves each by the size of that box. With a header of 1,000 bytes, 48 becomes 1,048;
    // left alone, they would point at the wrong bytes.
    for (uint32_t i = 0, n = Get32(header, stco + 4); i < n; ++i) {
      const std::size_t entry = stco + 8 + 4 * std::size_t(i);
      Put32(header, entry, Get32(header, entry) + uint32_t(header.size()));
    }
    std::string cut = tone.substr(0, mdat) + header + tone.substr(mdat, Get32(tone, mdat));
    movie.reset();
    ASSERT_EQ(OpenBytes(cut, movie), kMovieNoErr) << "the movie box moved to the front";
    // The media data is now last, so the 200 bytes cut off come from its end and the movie box
    // stays whole.
    cut.resize(cut.size() - 200);
    movie.reset();
    EXPECT_EQ(OpenBytes(cut, movie), kMovieNoErr) << "cut short in its media data";
    EXPECT_TRUE(movie && movie->HasSound());
  }

  // A sound file of a few hundred bytes whose codec data claims 256 MB
  // fails as a file too, and opens once the length is what it holds.
  movie.reset();
  EXPECT_EQ(Movie::OpenFile(Data("codec-data-of-256-mb.m4a"), OpenOptions(), movie), kMovieNoMovieFound);
  EXPECT_FALSE(movie);
  EXPECT_FALSE(HasImporter(Data("codec-data-of-256-mb.m4a"), OpenOptions()));
  std::string honest = Read(Data("codec-data-of-256-mb.m4a"));
  const std::size_t claim = honest.find("\x05\xFF\xFF\xFF\x7F");
  ASSERT_NE(claim, std::string::npos);
  // The bytes 80 80 80 02 say a length of 2 in the same four bytes as the false one, so nothing
  // after it moves and the other sizes in the file stay right.
  Put32(honest, claim + 1, 0x80808002);
  EXPECT_EQ(OpenBytes(honest, movie), kMovieNoErr);
  EXPECT_TRUE(movie && movie->HasSound());
}
