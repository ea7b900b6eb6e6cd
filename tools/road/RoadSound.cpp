//===- tools/road/RoadSound.cpp - A sound server a test listens to --------===//
#include "tools/road/RoadSound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "tools/road/RoadKelvra.h"

namespace road {

using namespace std::chrono_literals;

bool SoundServer::Installed() { return OnPath("pulseaudio") && OnPath("pactl") && OnPath("parec"); }

SoundServer::SoundServer(const Display& display, const Home& home, const std::string& log)
    : env_(home.For(display)), user_(home.user) {
  // The server, and the tools that ask it, are the user's, whose runtime
  // folder holds its socket.
  home.Give();
  // With -n no startup script is read, so the null sink and the socket are the only modules loaded
  // here. It stays in the foreground, as the child that the destructor stops, and does not exit
  // when no client is connected.
  server_ = Process::Start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                            "--load=module-null-sink sink_name=road", "--load=module-native-protocol-unix"},
                           env_, log, -1, &user_);
}

SoundServer::~SoundServer() {
  if (server_.Started()) server_.Stop();
}

bool SoundServer::WaitReady() {
  return WaitUntil([&] { return Pactl({"info"}).Ok(); }, kShortWait);
}

Output SoundServer::Pactl(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"pactl"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, env_, 10s, &user_);
}

std::string SoundServer::Streams() const { return Pactl({"list", "sink-inputs"}).out; }

namespace {

std::vector<std::string> Parec(const std::string& file) {
  // Raw output has no header, and Loudest reads it from the first byte: format and channels here
  // must match its two-byte steps.
  return {"parec", "-d", "road.monitor", "--raw", "--format=s16le", "--channels=1", "--rate=8000",
          "--latency-msec=50", "--file-format=raw", file};
}

}  // namespace

double SoundServer::LoudestHeard(const std::string& scratch) const {
  // parec records until it is stopped, so timeout ends it after a second, its start-up included.
  // Being cut off is the normal end, hence the exit status is not looked at.
  std::vector<std::string> argv{"timeout", "1"};
  const std::vector<std::string> parec = Parec(scratch);
  argv.insert(argv.end(), parec.begin(), parec.end());
  Run(argv, env_, 10s, &user_);
  return Loudest(scratch);
}

Process SoundServer::Record(const std::string& file, const std::string& log) const {
  return Process::Start(Parec(file), env_, log, -1, &user_);
}

// A file that is missing or empty gives 0, the same as silence.
double SoundServer::Loudest(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double loudest = 0;
  // An odd last byte, half a sample still being written, is left out.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Low byte first: 0x00 0xC0 is 0xC000, or -16384, which counts as 0.5.
    const int16_t v = int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8);
    loudest = std::max(loudest, std::abs(double(v)) / 32768.0);
  }
  return loudest;
}

}  // namespace road
