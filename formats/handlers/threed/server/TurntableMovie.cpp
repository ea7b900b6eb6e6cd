//===- formats/handlers/threed/server/TurntableMovie.cpp ------------------===//
#include "TurntableMovie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace Ostrevan {

namespace {

// Owns every libav object of one movie. Each member starts null and the free calls accept null, so
// Write can return at any step and whatever was made so far is freed. The opened flag is set only
// after avio_open succeeds; the byte stream is then closed before the format context that points
// to it goes.
struct Output {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scale = nullptr;
  bool opened = false;
  ~Output() {
    sws_freeContext(scale);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format != nullptr && opened)
      avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

/// Sends the frame (null: the end) and writes the packets it gives.
bool Encode(Output& out, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(out.codec, frame) < 0)
    return false;
  // One frame may give no packet or several, so the queue is drained each time. EAGAIN means the
  // encoder wants more input, and AVERROR_EOF follows the null frame once everything is out; both
  // are normal ends.
  for (;;) {
    const int got = avcodec_receive_packet(out.codec, out.packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
      return true;
    if (got < 0)
      return false;
    // Packets come stamped in units of 1/rate, but avformat_write_header may have given the stream
    // a finer time base. At rate 25 and a stream base of 1/12800, frame 3 becomes 1536.
    av_packet_rescale_ts(out.packet, out.codec->time_base, stream->time_base);
    out.packet->stream_index = stream->index;
    // The call takes over the packet's data and leaves the packet blank, ready for the next
    // receive.
    if (av_interleaved_write_frame(out.format, out.packet) < 0)
      return false;
  }
}

bool Write(const Mesh& mesh, int width, int height, int frames, int rate, float degrees, const std::string& path) {
  Output out;
  // The format is named outright because path is a temporary ending in random letters, from which
  // libav could not guess it.
  if (avformat_alloc_output_context2(&out.format, nullptr, "mov", path.c_str()) < 0 || out.format == nullptr)
    return false;
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVStream* stream = encoder != nullptr ? avformat_new_stream(out.format, nullptr) : nullptr;
  out.codec = encoder != nullptr ? avcodec_alloc_context3(encoder) : nullptr;
  out.frame = av_frame_alloc();
  out.packet = av_packet_alloc();
  if (stream == nullptr || out.codec == nullptr || out.frame == nullptr || out.packet == nullptr)
    return false;
  out.codec->width = width;
  out.codec->height = height;
  out.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  out.codec->time_base = AVRational{1, rate};
  out.codec->framerate = AVRational{rate, 1};
  out.codec->gop_size = 12;
  // A quarter of a bit per pixel: 640 x 480 at rate 30 gives 2,304,000 bits a second. Widening
  // first matters, as 4096 x 4096 x 3600 overflows an int.
  out.codec->bit_rate = int64_t(width) * height * rate / 4;
  // Has to be set before avcodec_open2, so that the codec headers land in the extradata that is
  // then copied to the stream.
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
    out.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(out.codec, encoder, nullptr) < 0 ||
      avcodec_parameters_from_context(stream->codecpar, out.codec) < 0)
    return false;
  stream->time_base = out.codec->time_base;
  out.frame->format = out.codec->pix_fmt;
  out.frame->width = width;
  out.frame->height = height;
  out.scale = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                             nullptr, nullptr, nullptr);
  if (out.scale == nullptr || av_frame_get_buffer(out.frame, 0) < 0)
    return false;
  if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
    return false;
  out.opened = true;
  if (avformat_write_header(out.format, nullptr) < 0)
    return false;
  for (int i = 0; i < frames; ++i) {
    // The angle comes from the index rather than a running sum, so rounding does not build up. 36
    // frames at 10 degrees run from 0 to 350.
    const Picture picture = Draw(mesh, width, height, degrees * float(i));
    // The encoder may still hold the buffer of the frame sent before; this gives the frame a fresh
    // one in that case.
    if (av_frame_make_writable(out.frame) < 0)
      return false;
    const uint8_t* rows[1] = {picture.rgb.data()};
    const int stride[1] = {picture.width * 3};
    sws_scale(out.scale, rows, stride, 0, height, out.frame->data, out.frame->linesize);
    out.frame->pts = i;
    if (!Encode(out, stream, out.frame))
      return false;
  }
  // The null frame flushes delayed packets, which have to be in the file before the trailer is
  // written.
  return Encode(out, stream, nullptr) && av_write_trailer(out.format) == 0;
}

} // namespace

bool WriteTurntableMovie(const Mesh& mesh, int width, int height, int frames, int rate, float degrees,
                         const std::string& path) {
  if (frames < 1 || frames > 3600 || rate < 1 || rate > 3600 || mesh.empty())
    return false;
  // YUV 4:2:0 stores colour at half size each way, hence even sides: 641 becomes 640, and 1
  // becomes 0 and then 2.
  width = std::max(2, width & ~1);
  height = std::max(2, height & ~1);
  // The program plays the movie at path as soon as it is there, and may
  // look while a model is drawn again: the frames go to a temporary beside
  // it (named as the program's image store names its temporaries, which a
  // start clears) and only the whole movie is renamed over path. A failure
  // leaves what was there.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  if (leaf.empty())
    return false;
  std::string temp = folder + "/." + leaf + ".XXXXXX";
  // Replaces the X's inside temp, which from here on holds the real file name.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return false;
  // mkostemp creates the file for its owner alone, so the mode is widened first. Write opens the
  // file again by name; fsync through fd still covers its data.
  bool written = ::fchmod(fd, 0644) == 0 && Write(mesh, width, height, frames, rate, degrees, temp) &&
                 ::fsync(fd) == 0;
  // Kept out of the chain above so that fd is closed after a failure too.
  if (::close(fd) != 0)
    written = false;
  // A failed rename also falls through to the unlink, so no temporary stays behind.
  if (written && ::rename(temp.c_str(), path.c_str()) == 0)
    return true;
  ::unlink(temp.c_str());
  return false;
}

} // namespace Ostrevan
