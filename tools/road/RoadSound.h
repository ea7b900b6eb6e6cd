//===- tools/road/RoadSound.h - A sound server a test listens to ----------===//
//
// The desktop's sound server as a road test has it: a PulseAudio server of
// the test's user with one sink, "road", that plays into nothing. The
// programs of that user find it in their runtime folder; the test asks it
// which streams play and records what the sink plays. Its socket lies in
// the test's runtime folder, whose path holds the test's name: a name of
// more than about 45 characters makes it too long for a socket's address.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_ROAD_ROADSOUND_H
#define TOOLS_ROAD_ROADSOUND_H

#include <string>
#include <vector>

#include "tools/road/RoadProgram.h"

namespace road {

class SoundServer {
public:
  /// Whether pulseaudio, pactl and parec are installed.
  static bool Installed();
  /// Starts the server for HOME on DISPLAY, its output in LOG.
  SoundServer(const Display& display, const Home& home, const std::string& log);
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  /// Waits until it answers; false when it does not.
  bool WaitReady();
  /// pactl with ARGS against this server.
  Output Pactl(const std::vector<std::string>& args) const;
  /// The streams playing now (pactl's list of sink inputs).
  std::string Streams() const;
  /// The loudest sample (0..1) the sink plays over a second; SCRATCH is a
  /// file for the recording.
  double LoudestHeard(const std::string& scratch) const;
  /// Records what the sink plays into FILE (8 kHz mono, 16-bit) until the
  /// process returned is stopped; a recorder takes a moment to start.
  Process Record(const std::string& file, const std::string& log) const;
  /// The loudest sample (0..1) of a recording so far.
  static double Loudest(const std::string& file);

private:
  Environment env_;
  User user_;
  Process server_;
};

}  // namespace road

#endif
