// FetchoraSoundRoadTests.cpp - A movie of a card played in the download
// dialog's grid, heard through the desktop's sound server.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/road/RoadSound.h"
#include "tools/road/RoadTest.h"

using namespace road;

namespace {

class FetchoraSound : public RoadTest {};

// A camera's movie on the card shows its picture in the grid, silently;
// double-clicked, it plays in its cell, a stream of the program's on the
// sound server, and its sound reaches the sink.
TEST_F(FetchoraSound, ACardsMovieIsHeard) {
  if (!CanMountPrivately()) GTEST_SKIP() << "this machine gives no private mount namespace (unshare -Urm)";
  ASSERT_TRUE(SoundServer::Installed()) << "pulseaudio is not installed";
  const std::string card = root_ + "/card";
  MakeCard(card, 0);
  // Six seconds of one signature colour with a 440 Hz tone.
  const Rgb colour = SignatureColours()[3];
  char plain[64];
  std::snprintf(plain, sizeof plain, "color=c=0x%02x%02x%02x:s=320x240:r=15:d=6", colour.r, colour.g, colour.b);
  ASSERT_TRUE(road::Run({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", plain, "-f", "lavfi", "-i",
                   "sine=frequency=440:duration=6", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                   "-shortest", card + "/DCIM/100ROAD/MVI_0001.MOV"})
                  .Ok())
      << "ffmpeg made no movie";
  SoundServer sound(*display_, *home_, LogFile("pulseaudio"));
  ASSERT_TRUE(sound.WaitReady()) << "the sound server did not start";

  Program fetchora(*display_, *home_, {"fetchora"}, LogFile("fetchora"), OnCard(card));
  auto dialog = desk_->WaitWindowNamed("Fetchora$", kLongWait);
  ASSERT_TRUE(dialog) << "the download program showed no window";
  Rect cell;
  ASSERT_TRUE(WaitUntil(
      [&] {
        cell = SolidBox(desk_->Grab().Crop(dialog->frame), colour);
        return cell.width * cell.height >= 200;
      },
      kLongWait))
      << "the movie's picture is not shown";
  // What the sink plays from now on.
  const std::string heard = root_ + "/heard.raw";
  Process recorder = sound.Record(heard, LogFile("parec"));
  std::error_code error;
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::file_size(heard, error) > 800 && !error; }, kShortWait))
      << "the recorder records nothing";
  EXPECT_LT(SoundServer::Loudest(heard), 0.01) << "sound before the movie plays";
  EXPECT_EQ(sound.Streams().find("Fetchora"), std::string::npos) << "a stream before the movie plays";

  desk_->DoubleClick(dialog->frame.x + cell.x + cell.width / 2, dialog->frame.y + cell.y + cell.height / 2);
  std::string streams;
  EXPECT_TRUE(WaitUntil(
      [&] {
        streams = sound.Streams();
        return streams.find("application.name = \"Fetchora\"") != std::string::npos;
      },
      kShortWait))
      << "the program is no client of the sound server:\n"
      << streams;
  EXPECT_TRUE(WaitUntil([&] { return SoundServer::Loudest(heard) > 0.05; }, kShortWait))
      << "the sink hears nothing of the movie:\n"
      << sound.Streams();
  Picture("playing");
  recorder.Stop();
  ExpectQuiet(fetchora, "fetchora");
}

}  // namespace
