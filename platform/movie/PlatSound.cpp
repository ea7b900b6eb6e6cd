//===- platform/movie/PlatSound.cpp - Sound out to the desktop's server ---===//
#include "platform/movie/PlatSound.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace plat::movie {

namespace {

class ServerOutput final : public SoundOutput {
public:
  ServerOutput(pa_simple* stream, std::size_t frameBytes) : fStream(stream), fFrameBytes(frameBytes) {}
  ~ServerOutput() override { pa_simple_free(fStream); }

  bool Write(const float* samples, std::size_t frames) override {
    if (fFailed)
      return false;
    int error = 0;
    if (frames > 0 && pa_simple_write(fStream, samples, frames * fFrameBytes, &error) < 0)
      fFailed = true;
    return !fFailed;
  }

  int64_t Latency() override {
    if (fFailed)
      return -1;
    int error = 0;
    const pa_usec_t latency = pa_simple_get_latency(fStream, &error);
    if (latency == pa_usec_t(-1)) {
      fFailed = true;
      return -1;
    }
    return int64_t(latency);
  }

  void Flush() override {
    int error = 0;
    if (!fFailed && pa_simple_flush(fStream, &error) < 0)
      fFailed = true;
  }

private:
  pa_simple* fStream;
  std::size_t fFrameBytes;
  bool fFailed = false;
};

uint32_t BytesFor(int64_t micros, const SoundFormat& format) {
  return uint32_t(micros * format.rate / 1000000) * uint32_t(format.channels) * uint32_t(sizeof(float));
}

} // namespace

std::unique_ptr<SoundOutput> OpenSoundOutput(const SoundFormat& format, const std::string& application,
                                             const std::string& stream) {
  if (format.rate <= 0 || format.rate > int32_t(PA_RATE_MAX) || format.channels < 1 || format.channels > 2)
    return nullptr;
  pa_sample_spec spec;
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = uint32_t(format.rate);
  spec.channels = uint8_t(format.channels);
  pa_buffer_attr attributes;
  attributes.maxlength = uint32_t(-1);
  attributes.tlength = BytesFor(kSoundBufferMicros, format);
  attributes.prebuf = BytesFor(kSoundStartMicros, format);
  attributes.minreq = uint32_t(-1);
  attributes.fragsize = uint32_t(-1);
  int error = 0;
  pa_simple* s = pa_simple_new(nullptr, application.c_str(), PA_STREAM_PLAYBACK, nullptr, stream.c_str(), &spec,
                               nullptr, &attributes, &error);
  if (!s)
    return nullptr;
  return std::make_unique<ServerOutput>(s, std::size_t(format.channels) * sizeof(float));
}

} // namespace plat::movie
