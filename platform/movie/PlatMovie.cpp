//===- platform/movie/PlatMovie.cpp - Movies through FFmpeg ---------------===//

#include "platform/movie/PlatMovie.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/movie/MovieLibraries.h"

namespace plat::movie {

namespace {

// The demuxers of the movie kinds read (see the header).
constexpr const char* kDemuxers =
    "mov,avi,mpeg,mpegts,mpegvideo,m4v,h263,h264,asf,rm,dv,gif,wav,aiff,au,mp3,aac,ogg";
constexpr int kReorderSlack = 16;   // packets read beyond n to order frame times
constexpr int kMaxScanPackets = 1 << 16;
constexpr int kMaxDecodedFrames = 1 << 14;
constexpr int kMinSoundRate = 8000, kMaxSoundRate = 192000, kFallbackSoundRate = 48000;
constexpr int kMaxSoundChannels = 64;          // more is a damaged header
constexpr int kMaxSoundBlock = 1 << 20;        // frames decoded at once
constexpr int kMaxConvertedBlock = 1 << 21;    // frames converted at once
constexpr int kMinInputRate = 1000;
// The largest block FFmpeg may allocate: a 16384 x 16384 plane of 8-bit
// samples fits; a header that claims more than a movie can hold (a sound
// file's tag of a gigabyte in a few bytes) fails instead of being had.
constexpr std::size_t kMaxMovieBlock = std::size_t(512) << 20;

using Clock = std::chrono::steady_clock;

/// FFmpeg, which NewState loads: everything else that calls it works on a
/// movie or a picture made after that.
const FfmpegCalls& Av() { return *LoadFfmpeg(kMaxMovieBlock); }

/// The pixel limit of frames that an opening's options ask for.
int64_t FramePixelLimit(const OpenOptions& options) {
  return options.maxFramePixels < 1 || options.maxFramePixels > kMaxFramePixels ? kMaxFramePixels
                                                                                : options.maxFramePixels;
}

/// Whether a video frame of width x height is within the limits a movie
/// is decoded under, maxPixels its pixel limit.
bool FrameFits(int64_t width, int64_t height, int64_t maxPixels) {
  return width <= kMaxFrameSide && height <= kMaxFrameSide && width * height <= maxPixels;
}

/// The video decoder's frame buffers: none for a frame past the limits.
/// Sizes are checked when a movie opens, but a stream may change its frame
/// size later (a GIF that starts again with another screen of 65520 rows
/// in a few bytes had the decoder take 474 MB).
/// The movie's pixel limit is the decoder's own (max_pixels).
int FrameBuffer(AVCodecContext* codec, AVFrame* frame, int flags) {
  if (!FrameFits(frame->width, frame->height, codec->max_pixels))
    return AVERROR(EINVAL);
  return Av().avcodec_default_get_buffer2(codec, frame, flags);
}

struct MemorySource {
  const uint8_t* data;
  std::size_t size;
  std::size_t position = 0;
};

int ReadMemory(void* opaque, uint8_t* buffer, int count) {
  auto* m = static_cast<MemorySource*>(opaque);
  const std::size_t n = std::min<std::size_t>(std::size_t(count), m->size - m->position);
  if (n == 0)
    return AVERROR_EOF;
  std::memcpy(buffer, m->data + m->position, n);
  m->position += n;
  return int(n);
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
  auto* m = static_cast<MemorySource*>(opaque);
  if (whence & AVSEEK_SIZE)
    return int64_t(m->size);
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
  case SEEK_SET:
    break;
  case SEEK_CUR:
    base = int64_t(m->position);
    break;
  case SEEK_END:
    base = int64_t(m->size);
    break;
  default:
    return -1;
  }
  if (offset > int64_t(m->size) || offset < -base || base + offset > int64_t(m->size))
    return -1;
  m->position = std::size_t(base + offset);
  return int64_t(m->position);
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint64_t Be64(const uint8_t* p) { return uint64_t(Be32(p)) << 32 | Be32(p + 4); }

using ReadAt = std::function<std::size_t(uint64_t, void*, std::size_t)>;

constexpr uint32_t Tag(const char (&name)[5]) {
  return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
         uint8_t(name[3]);
}

/// Walks the boxes of a QuickTime or MPEG-4 file before the library reads
/// them, and finds whether a length it gives claims more bytes than the
/// file has left from that point or than its enclosing box holds: a box's
/// size, a sample table's count, an elementary stream descriptor's length
/// (the codec data the library allocates whole before reading it); and,
/// where the boxes nest as written, whether a chunk claims more samples
/// than its track has. What it
/// does not know, or what ends too short to hold a length, it leaves to the
/// library.
class BoxLengths {
public:
  BoxLengths(const ReadAt& read, uint64_t fileSize) : fRead(read), fFileSize(fileSize) {}

  /// Whether the boxes in [at, end) hold what they claim.
  bool Children(uint64_t at, uint64_t end, uint32_t handler, int depth) {
    while (end - at >= 8) {
      if (++fBoxes > kMaxBoxes || depth > kMaxDepth)
        return true;
      uint8_t head[16];
      if (!Read(at, head, 8))
        return false;
      uint64_t length = Be32(head), header = 8;
      if (length == 1) {
        if (end - at < 16 || !Read(at + 8, head + 8, 8))
          return false;
        length = Be64(head + 8);
        header = 16;
      } else if (length == 0) {
        length = end - at; // to the end of what holds it
      }
      if (length < header)
        return true; // the library stops reading here too
      if (length > end - at) {
        // A file cut short (a recording or a download that stopped early)
        // ends inside its media data, which the library reads as it needs
        // and never takes whole: what is there still plays.
        const uint32_t type = Be32(head + 4);
        return depth == 0 && (type == Tag("mdat") || type == Tag("free") || type == Tag("skip"));
      }
      if (!Box(Be32(head + 4), at + header, at + length, handler, depth))
        return false;
      at += length;
    }
    return true;
  }

  /// Whether the lengths of every table and codec configuration whose
  /// type shows in [at, end), wherever it shows, fit before end: the
  /// library reads the boxes it knows wherever its walk finds them, and a
  /// damaged box can lead that walk off the boxes' own nesting. Tables are
  /// taken only where their version and flags are as written (0), so that
  /// bytes that happen to spell a type seldom count.
  bool Scan(uint64_t at, uint64_t end) {
    constexpr std::size_t kChunk = 1 << 16;
    std::vector<uint8_t> chunk;
    for (uint64_t from = at; from + 4 <= end;) {
      const std::size_t count = std::size_t(std::min<uint64_t>(kChunk, end - from));
      chunk.resize(count);
      if (!Read(from, chunk.data(), count))
        return false;
      for (std::size_t i = 0; i + 4 <= count; ++i)
        if (!ScanHit(Be32(chunk.data() + i), from + i + 4, end))
          return false;
      if (from + count >= end)
        break;
      from += count - 3; // a type across the chunks' edge
    }
    return true;
  }

private:
  static constexpr int kMaxBoxes = 1 << 20, kMaxDepth = 16;

  /// A type at body - 4 that Scan found.
  bool ScanHit(uint32_t type, uint64_t body, uint64_t end) {
    uint64_t countAt = 4, entry = 0;
    uint32_t versions = 0; // the versions taken besides 0
    switch (type) {
    case Tag("esds"):
      return end - body < 4 || Descriptors(body + 4, end, true);
    case Tag("stts"): entry = 8; break;
    case Tag("ctts"): entry = 8; versions = 1; break;
    case Tag("stsc"): entry = 12; break;
    case Tag("stco"): case Tag("stss"): case Tag("stps"): entry = 4; break;
    case Tag("co64"): entry = 8; break;
    case Tag("elst"): entry = 12; versions = 1; break;
    case Tag("stsz"): countAt = 8; entry = 4; break;
    default:
      return true;
    }
    uint8_t b[12];
    if (end - body < countAt + 4 || !Read(body, b, std::size_t(countAt + 4)))
      return true;
    const uint32_t head = Be32(b);
    if ((head != 0 && head != versions << 24) || (type == Tag("stsz") && Be32(b + 4) != 0))
      return true;
    if (type == Tag("elst") && b[0] == 1)
      entry = 20;
    return Table(b, std::size_t(countAt + 4), end - body, std::size_t(countAt), entry);
  }

  bool Read(uint64_t at, void* buffer, std::size_t count) { return fRead(at, buffer, count) == count; }

  /// The box of a type whose body is [body, end); handler is the track's
  /// handler type once its 'hdlr' was seen.
  bool Box(uint32_t type, uint64_t body, uint64_t end, uint32_t& handler, int depth) {
    uint8_t b[16] = {};
    const uint64_t size = end - body;
    const std::size_t have = std::size_t(std::min<uint64_t>(size, sizeof b));
    if (!Read(body, b, have))
      return false;
    switch (type) {
    case Tag("stbl"): {
      const SampleTable outer = fTable;
      fTable = SampleTable();
      const bool holds = Children(body, end, handler, depth + 1) && ChunksHoldTheirSamples();
      fTable = outer;
      return holds;
    }
    case Tag("moov"): case Tag("trak"): case Tag("mdia"): case Tag("minf"):
    case Tag("dinf"): case Tag("edts"): case Tag("mvex"): case Tag("moof"): case Tag("traf"):
    case Tag("wave"): case Tag("sinf"): case Tag("schi"):
      return Children(body, end, type == Tag("trak") ? 0 : handler, depth + 1);
    case Tag("hdlr"): // the media's; a data handler's may follow it
      if (have >= 12 && handler == 0)
        handler = Be32(b + 8);
      return true;
    case Tag("stsd"): // version and flags, an entry count, then sample entries
      return have < 8 || SampleEntries(body + 8, end, handler, depth + 1);
    case Tag("esds"):
      return Descriptors(body + 4, end);
    case Tag("stts"): case Tag("ctts"):
      return Table(b, have, size, 4, 8);
    case Tag("stsc"):
      if (!Table(b, have, size, 4, 12))
        return false;
      if (have >= 8) {
        fTable.chunkRuns = body + 8;
        fTable.runs = Be32(b + 4);
      }
      return true;
    case Tag("stco"): case Tag("co64"):
      if (!Table(b, have, size, 4, type == Tag("co64") ? 8 : 4))
        return false;
      if (have >= 8)
        fTable.chunks = Be32(b + 4);
      return true;
    case Tag("stss"): case Tag("stps"):
      return Table(b, have, size, 4, 4);
    case Tag("elst"):
      return Table(b, have, size, 4, b[0] == 1 ? 20 : 12);
    case Tag("stsz"): // a sample size of 0: a size a sample follows
      if (have < 12)
        return true;
      fTable.samples = Be32(b + 8);
      // Samples of one size above a byte are that many bytes each, all in
      // this file (data elsewhere is not read); 1 is also the size of
      // sound whose sample sizes the sound description tells. The library
      // makes an index entry for every sample it counts before reading
      // any (a file of 20 KB whose video claimed 16,778,240 samples of
      // 16 MB had it ask for 403 MB).
      if (Be32(b + 4) > 1 && uint64_t(Be32(b + 4)) * Be32(b + 8) > fFileSize)
        return false;
      return Be32(b + 4) != 0 || Table(b, have, size, 8, 4);
    case Tag("stz2"): { // sizes of 4, 8 or 16 bits
      if (have < 12)
        return true;
      fTable.samples = Be32(b + 8);
      const uint64_t bits = uint64_t(Be32(b + 8)) * b[7];
      return (bits + 7) / 8 <= size - 12;
    }
    case Tag("trun"): { // optional fields by flag, then each sample's
      if (have < 8)
        return true;
      const uint32_t flags = Be32(b) & 0xFFFFFF;
      const uint64_t fields = 8 + ((flags & 0x1) ? 4 : 0) + ((flags & 0x4) ? 4 : 0);
      const uint64_t each = 4 * uint64_t(((flags & 0x100) ? 1 : 0) + ((flags & 0x200) ? 1 : 0) +
                                         ((flags & 0x400) ? 1 : 0) + ((flags & 0x800) ? 1 : 0));
      return fields > size || uint64_t(Be32(b + 4)) * each <= size - fields;
    }
    default:
      return true;
    }
  }

  /// Whether no chunk of the sample table just walked claims more samples
  /// than its track has: a chunk holds samples of its own track only. The
  /// library makes an index entry for every 1,024 samples a chunk of sound
  /// of one size a sample claims, before reading any (a file of 20 KB whose
  /// chunks claimed 754,975,744 samples each had it take 124 MB). An empty
  /// track, of no samples and no chunks, is left as it is.
  bool ChunksHoldTheirSamples() {
    if (fTable.samples < 0 || fTable.runs == 0 || (fTable.samples == 0 && fTable.chunks == 0))
      return true;
    constexpr uint32_t kRunsAtOnce = 256;
    uint8_t runs[12 * kRunsAtOnce];
    for (uint32_t done = 0; done < fTable.runs;) {
      const uint32_t n = std::min(fTable.runs - done, kRunsAtOnce);
      if (!Read(fTable.chunkRuns + 12 * uint64_t(done), runs, 12 * std::size_t(n)))
        return false;
      for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* run = runs + 12 * std::size_t(i);
        if (Be32(run + 4) > fTable.samples)
          return false;
      }
      done += n;
    }
    return true;
  }

  /// A table whose count is at countAt of its body, entries after it.
  static bool Table(const uint8_t* b, std::size_t have, uint64_t size, std::size_t countAt, uint64_t entry) {
    if (have < countAt + 4)
      return true;
    return uint64_t(Be32(b + countAt)) <= (size - countAt - 4) / entry;
  }

  /// Sample entries: boxes whose fields before their own child boxes are
  /// those of their track's kind.
  bool SampleEntries(uint64_t at, uint64_t end, uint32_t handler, int depth) {
    while (end - at >= 8) {
      if (++fBoxes > kMaxBoxes)
        return true;
      uint8_t head[18];
      if (!Read(at, head, 8))
        return false;
      const uint64_t length = Be32(head);
      if (length < 8)
        return true;
      if (length > end - at)
        return false;
      // Sound entries of versions 1 and 2 have more fields, unless the
      // file is read as an MPEG-4 one, which has them at version 0: such a
      // box lies only when its boxes fail both ways.
      uint64_t fields = 0, plainFields = 0; // after the box's header
      if (handler == Tag("soun") && length >= 18) {
        if (!Read(at + 8, head + 8, 10))
          return false;
        const unsigned version = unsigned(head[16]) << 8 | head[17];
        plainFields = 28;
        fields = version == 1 ? 44 : version == 2 ? 64 : 28;
      } else if (handler == Tag("vide")) {
        fields = plainFields = 78;
      }
      const auto holds = [&](uint64_t skip) {
        return skip == 0 || 8 + skip > length || Children(at + 8 + skip, at + length, handler, depth + 1);
      };
      if (!holds(fields) && (plainFields == fields || !holds(plainFields)))
        return false;
      at += length;
    }
    return true;
  }

  /// The descriptor at at: its tag and the length after its header, which
  /// must fit before end. 1: read; 0: too short to read, left to the
  /// library; -1: the length claims more than there is.
  int Descriptor(uint64_t& at, uint64_t end, uint8_t& tag, uint64_t& length) {
    uint8_t b[5];
    const std::size_t have = std::size_t(std::min<uint64_t>(end - at, sizeof b));
    if (have < 2 || !Read(at, b, have))
      return have < 2 ? 0 : -1;
    tag = b[0];
    length = 0;
    std::size_t n = 1;
    for (;;) {
      if (n >= have)
        return 0;
      const uint8_t c = b[n++];
      length = length << 7 | (c & 0x7F);
      if (!(c & 0x80) || n == 5)
        break;
    }
    at += n;
    return length <= end - at ? 1 : -1;
  }

  /// The elementary stream descriptor in [at, end): its decoder
  /// configuration and that configuration's codec data, each read as the
  /// library reads them.
  bool Descriptors(uint64_t at, uint64_t end, bool codecDataOnly = false) {
    uint8_t tag = 0;
    uint64_t length = 0;
    int r = at <= end ? Descriptor(at, end, tag, length) : 0;
    if (r == 0 || (r < 0 && !codecDataOnly))
      return r == 0;
    if (tag == 3) { // stream id, flags, and what the flags add
      uint8_t b[3];
      if (end - at < 3 || !Read(at, b, 3))
        return true;
      at += 3;
      if (b[2] & 0x80)
        at += 2;
      if (b[2] & 0x40) {
        uint8_t url = 0;
        if (at >= end || !Read(at, &url, 1))
          return true;
        at += 1 + url;
      }
      if (b[2] & 0x20)
        at += 2;
    } else {
      at += 2;
    }
    if (at > end)
      return true;
    if ((r = Descriptor(at, end, tag, length)) == 0 || (r < 0 && !codecDataOnly))
      return r == 0;
    if (tag != 4)
      return true;
    at += 13; // object and stream type, buffer size, bit rates
    // Only the codec data is allocated whole.
    return at > end || Descriptor(at, end, tag, length) >= 0 || (codecDataOnly && tag != 5);
  }

  /// What the sample table being walked tells of its chunks: where its
  /// runs of chunks of one count of samples are, and how many, and the
  /// counts of its samples and chunks (-1 while not seen).
  struct SampleTable {
    uint64_t chunkRuns = 0;
    uint32_t runs = 0;
    int64_t samples = -1, chunks = -1;
  };

  const ReadAt& fRead;
  uint64_t fFileSize;
  int fBoxes = 0;
  SampleTable fTable;
};

uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

/// Whether every entry of the INFO lists at the top of a RIFF file (WAVE,
/// AVI) fits in the file: the library allocates an entry's claimed length
/// whole before reading it, bounded only by the length its list claims (a
/// WAVE file of 162 bytes had it allocate 500 MB). A file of another kind
/// holds.
bool RiffInfoHolds(uint64_t size, const ReadAt& read) {
  uint8_t head[12];
  if (size < 12 || read(0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0)
    return true;
  for (uint64_t at = 12; at < size && size - at >= 12;) {
    uint8_t chunk[12];
    if (read(at, chunk, 12) != 12)
      return true;
    const uint64_t length = Le32(chunk + 4);
    if (std::memcmp(chunk, "LIST", 4) == 0 && std::memcmp(chunk + 8, "INFO", 4) == 0) {
      const uint64_t end = at + 8 + length;
      for (uint64_t entry = at + 12; entry < end && entry < size && size - entry >= 8;) {
        uint8_t e[8];
        if (read(entry, e, 8) != 8)
          return true;
        const uint64_t n = Le32(e + 4);
        if (n > size - entry - 8)
          return false;
        entry += 8 + n + (n & 1);
      }
    }
    at += 8 + length + (length & 1);
  }
  return true;
}

/// Whether the lengths of a file whose boxes at the top show one of a
/// QuickTime or MPEG-4 file hold (BoxLengths), and a RIFF file's INFO
/// entries fit (RiffInfoHolds); a file of another kind is left to its
/// demuxer.
bool BoxLengthsHold(uint64_t size, const ReadAt& read) {
  if (!RiffInfoHolds(size, read))
    return false;
  bool boxes = false;
  for (uint64_t at = 0; !boxes && size - at >= 8 && at < (uint64_t(1) << 20);) {
    uint8_t head[8];
    if (read(at, head, 8) != 8)
      return true;
    switch (Be32(head + 4)) {
    case Tag("ftyp"): case Tag("moov"): case Tag("mdat"): case Tag("free"): case Tag("skip"):
    case Tag("wide"): case Tag("pnot"): case Tag("junk"): case Tag("uuid"): case Tag("styp"):
    case Tag("sidx"): case Tag("moof"):
      boxes = true;
      break;
    default:
      if (Be32(head) < 8 || Be32(head) > size - at)
        return true;
      at += Be32(head);
    }
  }
  if (!boxes)
    return true;
  BoxLengths lengths(read, size);
  if (!lengths.Children(0, size, 0, 0))
    return false;
  // The boxes at the top, whose sizes hold now: all but the media data and
  // free space are searched.
  for (uint64_t at = 0; size - at >= 8;) {
    uint8_t box[16];
    if (read(at, box, 8) != 8)
      return false;
    uint64_t length = Be32(box), header = 8;
    if (length == 1) {
      if (size - at < 16 || read(at + 8, box + 8, 8) != 8)
        return false;
      length = Be64(box + 8);
      header = 16;
    } else if (length == 0) {
      length = size - at;
    }
    if (length < header || length > size - at)
      return true;
    switch (Be32(box + 4)) {
    case Tag("mdat"): case Tag("free"): case Tag("skip"): case Tag("wide"):
      break;
    default:
      if (!lengths.Scan(at + header, at + length))
        return false;
    }
    at += length;
  }
  return true;
}

} // namespace

struct Movie::State {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr; // movies in memory
  MemorySource memory{nullptr, 0};
  AVCodecContext* decoder = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* kept = nullptr;
  const std::atomic<bool>* halt = nullptr;
  Clock::time_point deadline;
  int video = -1; // stream index
  bool haveInfo = false;
  std::vector<int64_t> frameTimes; // sorted, as far as scanned
  bool frameTimesComplete = false;
  double deadlineSeconds = 20;
  int64_t maxFramePixels = kMaxFramePixels;
  // Sequential playback
  AVFrame* pending = nullptr;     // a frame held back while the one before it shows
  int64_t pendingTime = 0, keptTime = 0;
  bool draining = false;          // the demuxer's end was sent to the decoder
  int64_t skipBefore = INT64_MIN; // set by a seek: the movie time to show
  int64_t lastTime = -1;
  // Sequential sound
  int sound = -1; // stream index
  AVCodecContext* soundDecoder = nullptr;
  SwrContext* resampler = nullptr; // made for the input below
  AVChannelLayout resamplerInput{};
  int resamplerRate = 0, resamplerFormat = -1;
  AVFrame* soundFrame = nullptr;
  bool soundDraining = false, soundFlushed = false;
  int64_t soundSkipBefore = INT64_MIN; // set by a seek: sound before it is left out
  bool soundTimed = false;             // soundNext holds the next block's time
  int64_t soundNext = 0;

  ~State() {
    Av().swr_free(&resampler);
    Av().av_channel_layout_uninit(&resamplerInput);
    Av().av_frame_free(&soundFrame);
    Av().avcodec_free_context(&soundDecoder);
    Av().sws_freeContext(scaler);
    Av().av_frame_free(&frame);
    Av().av_frame_free(&kept);
    Av().av_frame_free(&pending);
    Av().av_packet_free(&packet);
    Av().avcodec_free_context(&decoder);
    Av().avformat_close_input(&format);
    if (io) {
      Av().av_freep(&io->buffer);
      Av().avio_context_free(&io);
    }
  }

  bool Stopped() const {
    return (halt && halt->load()) || Clock::now() >= deadline;
  }

  static int Interrupt(void* opaque) { return static_cast<State*>(opaque)->Stopped() ? 1 : 0; }

  int32_t Code(int err) const { return Stopped() ? kMovieUserCanceled : err == 0 ? kMovieNoErr : kMovieNoMovieFound; }

  // Reads the stream information once (durations, sizes of streams that
  // only show when their packets are read).
  bool EnsureInfo() {
    if (haveInfo)
      return video >= 0 || format->nb_streams > 0;
    haveInfo = true;
    // The decoders that find the information get no buffer callback: the
    // pixel limit is theirs too (a GIF whose first screen is small and
    // whose next one is 1808 x 65520 had the library's own buffer of that
    // frame take 474 MB while reading the information).
    const unsigned streams = format->nb_streams;
    std::vector<AVDictionary*> options(streams, nullptr);
    std::vector<std::pair<int, int>> declared(streams);
    const std::string maxPixels = std::to_string(maxFramePixels);
    for (unsigned i = 0; i < streams; ++i) {
      Av().av_dict_set(&options[i], "max_pixels", maxPixels.c_str(), 0);
      declared[i] = {format->streams[i]->codecpar->width, format->streams[i]->codecpar->height};
    }
    const int found = Av().avformat_find_stream_info(format, streams ? options.data() : nullptr);
    for (unsigned i = 0; i < streams; ++i) {
      Av().av_dict_free(&options[i]);
      // A decoder that refused the frame left no size: the one the header
      // declared is still told, and its frames are still not decoded.
      AVCodecParameters* p = format->streams[i]->codecpar;
      if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->width == 0 && p->height == 0) {
        p->width = declared[i].first;
        p->height = declared[i].second;
      }
    }
    if (found < 0 && Stopped())
      return false;
    video = Av().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0)
      video = -1;
    sound = Av().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (sound < 0)
      sound = -1;
    return true;
  }

  AVStream* Video() const { return video >= 0 ? format->streams[video] : nullptr; }
  AVStream* Sound() const { return sound >= 0 ? format->streams[sound] : nullptr; }

  // Sequential playback: gives codec the next packet of stream (others
  // are passed over), or at the file's end the end of its input, which
  // sets drained; false when a stop cut reading short.
  bool Feed(AVCodecContext* codec, int stream, bool& drained) {
    if (Av().av_read_frame(format, packet) < 0) {
      if (Stopped())
        return false;
      Av().avcodec_send_packet(codec, nullptr);
      drained = true;
      return true;
    }
    if (packet->stream_index == stream)
      Av().avcodec_send_packet(codec, packet);
    Av().av_packet_unref(packet);
    return true;
  }

  SoundFormat OutputFormat() const {
    const AVCodecParameters* p = Sound()->codecpar;
    SoundFormat out;
    out.rate = p->sample_rate >= kMinSoundRate && p->sample_rate <= kMaxSoundRate ? p->sample_rate
                                                                                   : kFallbackSoundRate;
    out.channels = p->ch_layout.nb_channels == 1 ? 1 : 2;
    return out;
  }

  bool OpenSoundDecoder() {
    if (soundDecoder)
      return true;
    AVStream* s = Sound();
    if (!s)
      return false;
    const AVCodec* codec = Av().avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec)
      return false;
    soundDecoder = Av().avcodec_alloc_context3(codec);
    if (soundDecoder && Av().avcodec_parameters_to_context(soundDecoder, s->codecpar) >= 0) {
      soundDecoder->thread_count = 1;
      if (Av().avcodec_open2(soundDecoder, codec, nullptr) >= 0)
        return true;
    }
    Av().avcodec_free_context(&soundDecoder);
    return false;
  }

  // Converts the decoded frame f (or, without one, what the resampler
  // still holds) and appends it; answers the frames appended, -1 when it
  // cannot be converted.
  int64_t Convert(const AVFrame* f, std::vector<float>& samples) {
    const SoundFormat out = OutputFormat();
    if (f) {
      const int channels = f->ch_layout.nb_channels;
      if (f->nb_samples <= 0 || f->nb_samples > kMaxSoundBlock || channels <= 0 || channels > kMaxSoundChannels ||
          f->sample_rate < kMinInputRate || f->sample_rate > kMaxSoundRate * 4 || !f->extended_data)
        return -1;
      AVChannelLayout input{};
      if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        Av().av_channel_layout_default(&input, channels);
      else if (Av().av_channel_layout_copy(&input, &f->ch_layout) < 0)
        return -1;
      // The input may change along the track: the resampler follows it.
      if (!resampler || resamplerRate != f->sample_rate || resamplerFormat != f->format ||
          Av().av_channel_layout_compare(&resamplerInput, &input) != 0) {
        Av().swr_free(&resampler);
        Av().av_channel_layout_uninit(&resamplerInput);
        AVChannelLayout output{};
        Av().av_channel_layout_default(&output, out.channels);
        const bool made = Av().swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_FLT, out.rate, &input,
                                              AVSampleFormat(f->format), f->sample_rate, 0, nullptr) >= 0 &&
                          Av().swr_init(resampler) >= 0;
        Av().av_channel_layout_uninit(&output);
        if (!made) {
          Av().swr_free(&resampler);
          Av().av_channel_layout_uninit(&input);
          return -1;
        }
        resamplerRate = f->sample_rate;
        resamplerFormat = f->format;
        resamplerInput = input; // takes over what input holds
        input = AVChannelLayout{};
      }
      Av().av_channel_layout_uninit(&input);
    } else if (!resampler) {
      return 0;
    }
    const int room = Av().swr_get_out_samples(resampler, f ? f->nb_samples : 0);
    if (room < 0 || room > kMaxConvertedBlock)
      return -1;
    if (room == 0)
      return 0;
    const std::size_t at = samples.size();
    samples.resize(at + std::size_t(room) * std::size_t(out.channels));
    auto* target = reinterpret_cast<uint8_t*>(samples.data() + at);
    const int made = Av().swr_convert(resampler, &target, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                                 f ? f->nb_samples : 0);
    samples.resize(at + std::size_t(std::max(made, 0)) * std::size_t(out.channels));
    return made < 0 ? -1 : made;
  }

  int64_t StartPts(const AVStream* s) const { return s->start_time != AV_NOPTS_VALUE ? s->start_time : 0; }

  int64_t ToMovieTime(const AVStream* s, int64_t pts) const {
    return Av().av_rescale_q(pts - StartPts(s), s->time_base, AVRational{1, 1000000});
  }

  int64_t FromMovieTime(const AVStream* s, int64_t time) const {
    return Av().av_rescale_q(time, AVRational{1, 1000000}, s->time_base) + StartPts(s);
  }

  bool Rewind() {
    return Av().av_seek_frame(format, -1, format->start_time != AV_NOPTS_VALUE ? format->start_time : 0,
                         AVSEEK_FLAG_BACKWARD) >= 0 ||
           Av().avformat_seek_file(format, -1, INT64_MIN, 0, INT64_MAX, 0) >= 0;
  }

  bool OpenDecoder() {
    if (decoder)
      return true;
    AVStream* s = Video();
    if (!s)
      return false;
    const AVCodec* codec = Av().avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec)
      return false;
    decoder = Av().avcodec_alloc_context3(codec);
    if (decoder && Av().avcodec_parameters_to_context(decoder, s->codecpar) >= 0) {
      decoder->thread_count = 1;
      decoder->max_pixels = maxFramePixels;
      decoder->get_buffer2 = FrameBuffer;
      if (Av().avcodec_open2(decoder, codec, nullptr) >= 0)
        return true;
    }
    // A decoder that did not open is not kept: the next frame asked for
    // tries again instead of using it.
    Av().avcodec_free_context(&decoder);
    return false;
  }
};

Movie::Movie(std::unique_ptr<State> state) : fState(std::move(state)) {}
Movie::~Movie() = default;

int32_t EnterMovies() { return 0; }

uint32_t EngineVersion() { return 0x07600000; }

namespace {

AVDictionary* DemuxerOptions(const char* protocols) {
  AVDictionary* options = nullptr;
  Av().av_dict_set(&options, "protocol_whitelist", protocols, 0);
  Av().av_dict_set(&options, "format_whitelist", kDemuxers, 0);
  Av().av_dict_set(&options, "enable_drefs", "0", 0);
  Av().av_dict_set(&options, "use_absolute_path", "0", 0);
  return options;
}

std::unique_ptr<Movie::State> NewState(const OpenOptions& options) {
  if (LoadFfmpeg(kMaxMovieBlock) == nullptr)
    return nullptr;
  auto state = std::make_unique<Movie::State>();
  state->halt = options.halt;
  state->deadlineSeconds = options.deadlineSeconds;
  state->maxFramePixels = FramePixelLimit(options);
  state->deadline = Clock::now() + std::chrono::microseconds(int64_t(options.deadlineSeconds * 1e6));
  state->format = Av().avformat_alloc_context();
  if (!state->format)
    return nullptr;
  state->format->interrupt_callback.callback = Movie::State::Interrupt;
  state->format->interrupt_callback.opaque = state.get();
  state->packet = Av().av_packet_alloc();
  state->frame = Av().av_frame_alloc();
  state->kept = Av().av_frame_alloc();
  state->pending = Av().av_frame_alloc();
  state->soundFrame = Av().av_frame_alloc();
  if (!state->packet || !state->frame || !state->kept || !state->pending || !state->soundFrame)
    return nullptr;
  return state;
}

} // namespace

int32_t Movie::Finish(std::unique_ptr<State> state, std::unique_ptr<Movie>& out) {
  // Sides the headers claim are checked before anything is decoded, and
  // again after the stream information, which may have found others. A
  // frame of more pixels opens (its size is told) but is never decoded.
  const auto framesFit = [&state] {
    for (unsigned i = 0; i < state->format->nb_streams; ++i) {
      const AVCodecParameters* p = state->format->streams[i]->codecpar;
      if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width > kMaxFrameSide || p->height > kMaxFrameSide))
        return false;
    }
    return true;
  };
  if (!framesFit())
    return kMovieBadFrameSize;
  if (!state->EnsureInfo())
    return state->Code(-1);
  if (state->Stopped())
    return kMovieUserCanceled;
  if (!framesFit())
    return kMovieBadFrameSize;
  out.reset(new Movie(std::move(state)));
  return kMovieNoErr;
}

int32_t Movie::OpenFile(const std::string& path, const OpenOptions& options, std::unique_ptr<Movie>& out) {
  std::unique_ptr<State> state = NewState(options);
  if (!state)
    return kMovieNoMovieFound;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  long size = 0;
  if (file && std::fseek(file, 0, SEEK_END) == 0)
    size = std::ftell(file);
  const ReadAt read = [file](uint64_t offset, void* buffer, std::size_t count) -> std::size_t {
    if (std::fseek(file, long(offset), SEEK_SET) != 0)
      return 0;
    return std::fread(buffer, 1, count, file);
  };
  if (file && size > 0 && !BoxLengthsHold(uint64_t(size), read)) {
    std::fclose(file);
    return kMovieNoMovieFound;
  }
  AVDictionary* dict = DemuxerOptions("file");
  // "file:" keeps a name with a colon from being read as another protocol.
  const std::string url = "file:" + path;
  const int err = Av().avformat_open_input(&state->format, url.c_str(), nullptr, &dict);
  Av().av_dict_free(&dict);
  if (err < 0) {
    state->format = nullptr; // freed by the failed open
    if (file)
      std::fclose(file);
    return state->Code(err);
  }
  int64_t poster = 0;
  if (file) {
    poster = size > 0 ? ReadPosterTime(uint64_t(size), read) : 0;
    std::fclose(file);
  }
  const int32_t result = Finish(std::move(state), out);
  if (out)
    out->fPosterTime = poster;
  return result;
}

int32_t Movie::OpenMemory(const uint8_t* data, std::size_t size, const OpenOptions& options,
                          std::unique_ptr<Movie>& out) {
  std::unique_ptr<State> state = NewState(options);
  if (!state || !data)
    return kMovieNoMovieFound;
  const ReadAt read = [data, size](uint64_t offset, void* buffer, std::size_t count) {
    if (offset >= size)
      return std::size_t(0);
    const std::size_t n = std::min<std::size_t>(count, size - std::size_t(offset));
    std::memcpy(buffer, data + offset, n);
    return n;
  };
  if (!BoxLengthsHold(size, read))
    return kMovieNoMovieFound;
  state->memory = MemorySource{data, size};
  constexpr int kBufferSize = 32768;
  auto* buffer = static_cast<uint8_t*>(Av().av_malloc(kBufferSize));
  if (!buffer)
    return kMovieNoMovieFound;
  state->io = Av().avio_alloc_context(buffer, kBufferSize, 0, &state->memory, ReadMemory, nullptr, SeekMemory);
  if (!state->io) {
    Av().av_free(buffer);
    return kMovieNoMovieFound;
  }
  state->format->pb = state->io;
  state->format->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* dict = DemuxerOptions("none"); // nothing beyond the bytes given
  const int err = Av().avformat_open_input(&state->format, nullptr, nullptr, &dict);
  Av().av_dict_free(&dict);
  if (err < 0) {
    state->format = nullptr;
    return state->Code(err);
  }
  const int64_t poster = ReadPosterTime(size, read);
  const int32_t result = Finish(std::move(state), out);
  if (out)
    out->fPosterTime = poster;
  return result;
}

std::string Movie::KindName() const { return fState->format->iformat ? fState->format->iformat->name : ""; }

int64_t Movie::Duration() {
  const AVFormatContext* f = fState->format;
  if (f->duration != AV_NOPTS_VALUE && f->duration > 0)
    return f->duration;
  if (const AVStream* s = fState->Video())
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
      return Av().av_rescale_q(s->duration, s->time_base, AVRational{1, 1000000});
  // Known frames give the duration of their span.
  const int64_t last = FrameTime(1);
  return last > 0 ? last : 0;
}

int32_t Movie::TrackCount() const { return int32_t(fState->format->nb_streams); }

bool Movie::TrackHasMoreThanOneSample(int32_t track) {
  State& st = *fState;
  if (track < 1 || unsigned(track) > st.format->nb_streams)
    return false;
  const AVStream* s = st.format->streams[track - 1];
  if (s->nb_frames > 0)
    return s->nb_frames > 1;
  if (!st.Rewind())
    return false;
  int seen = 0;
  for (int i = 0; i < kMaxScanPackets && seen < 2 && !st.Stopped(); ++i) {
    if (Av().av_read_frame(st.format, st.packet) < 0)
      break;
    if (st.packet->stream_index == track - 1)
      ++seen;
    Av().av_packet_unref(st.packet);
  }
  return seen > 1;
}

bool Movie::GetBox(int32_t& width, int32_t& height) {
  const AVStream* s = fState->Video();
  if (!s || s->codecpar->width <= 0 || s->codecpar->height <= 0)
    return false;
  width = s->codecpar->width;
  height = s->codecpar->height;
  const AVRational sar = s->sample_aspect_ratio.num > 0 ? s->sample_aspect_ratio : s->codecpar->sample_aspect_ratio;
  if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
    width = int32_t(std::clamp<int64_t>(Av().av_rescale(width, sar.num, sar.den), 1, kMaxFrameSide));
  return true;
}

int64_t Movie::FrameTime(int32_t n) {
  State& st = *fState;
  const AVStream* s = st.Video();
  if (!s || n < 0)
    return -1;
  if (int64_t(st.frameTimes.size()) <= n && !st.frameTimesComplete) {
    // Packets come in decoding order; reading a few beyond n lets the
    // presentation order settle.
    st.frameTimes.clear();
    st.frameTimesComplete = true;
    if (!st.Rewind())
      return -1;
    const int wanted = std::min(n + 1 + kReorderSlack, kMaxScanPackets);
    for (int i = 0; i < kMaxScanPackets && int(st.frameTimes.size()) < wanted && !st.Stopped(); ++i) {
      if (Av().av_read_frame(st.format, st.packet) < 0)
        break;
      if (st.packet->stream_index == st.video) {
        const int64_t t = st.packet->pts != AV_NOPTS_VALUE ? st.packet->pts : st.packet->dts;
        if (t != AV_NOPTS_VALUE)
          st.frameTimes.push_back(st.ToMovieTime(s, t));
      }
      Av().av_packet_unref(st.packet);
      if (int(st.frameTimes.size()) >= wanted)
        st.frameTimesComplete = false; // more may follow
    }
    std::sort(st.frameTimes.begin(), st.frameTimes.end());
    st.frameTimes.erase(std::unique(st.frameTimes.begin(), st.frameTimes.end()), st.frameTimes.end());
  }
  return int64_t(st.frameTimes.size()) > n ? st.frameTimes[std::size_t(n)] : -1;
}

int32_t Movie::RenderFrame(int64_t time, int32_t width, int32_t height, uint8_t* pixels, std::size_t rowBytes) {
  State& st = *fState;
  if (!pixels || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide ||
      rowBytes < std::size_t(width) * 4)
    return kMovieBadFrameSize;
  AVStream* s = st.Video();
  if (!s)
    return kMovieNoVideo;
  if (!st.OpenDecoder())
    return kMovieDecodeFailed;
  const int64_t target = st.FromMovieTime(s, std::max<int64_t>(time, 0));
  if (Av().av_seek_frame(st.format, st.video, target, AVSEEK_FLAG_BACKWARD) < 0)
    st.Rewind();
  Av().avcodec_flush_buffers(st.decoder);
  Av().av_frame_unref(st.kept);

  // Keeps the last frame at or before the target; a first frame after it
  // (an inexact seek) is taken when nothing came before.
  bool done = false, draining = false;
  int decoded = 0;
  for (int step = 0; !done && step < kMaxScanPackets && decoded < kMaxDecodedFrames && !st.Stopped(); ++step) {
    if (!draining) {
      if (Av().av_read_frame(st.format, st.packet) < 0) {
        draining = true;
        Av().avcodec_send_packet(st.decoder, nullptr);
      } else {
        if (st.packet->stream_index == st.video)
          Av().avcodec_send_packet(st.decoder, st.packet);
        Av().av_packet_unref(st.packet);
      }
    }
    for (;;) {
      const int r = Av().avcodec_receive_frame(st.decoder, st.frame);
      if (r < 0) {
        // EAGAIN wants more packets; a damaged frame is passed over; the
        // end of the drained stream ends the search.
        done = r == AVERROR_EOF || (draining && r != AVERROR(EAGAIN));
        break;
      }
      ++decoded;
      const int64_t pts = st.frame->best_effort_timestamp != AV_NOPTS_VALUE ? st.frame->best_effort_timestamp
                                                                             : st.frame->pts;
      if (pts != AV_NOPTS_VALUE && pts > target && st.kept->data[0]) {
        done = true;
        Av().av_frame_unref(st.frame);
        break;
      }
      Av().av_frame_unref(st.kept);
      Av().av_frame_move_ref(st.kept, st.frame);
      if (pts != AV_NOPTS_VALUE && pts >= target)
        done = true;
    }
  }
  if (st.Stopped())
    return kMovieUserCanceled;
  AVFrame* f = st.kept;
  if (!f->data[0] || f->width <= 0 || f->height <= 0 || f->width > kMaxFrameSide || f->height > kMaxFrameSide)
    return kMovieDecodeFailed;
  st.scaler = Av().sws_getCachedContext(st.scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                   AV_PIX_FMT_ARGB, SWS_AREA, nullptr, nullptr, nullptr);
  if (!st.scaler)
    return kMovieDecodeFailed;
  uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
  int strides[4] = {int(rowBytes), 0, 0, 0};
  if (Av().sws_scale(st.scaler, f->data, f->linesize, 0, f->height, planes, strides) != height)
    return kMovieDecodeFailed;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      pixels[std::size_t(y) * rowBytes + std::size_t(x) * 4] = 255;
  return kMovieNoErr;
}

// Sequential playback ----------------------------------------------------------------------

void Movie::RenewDeadline() {
  fState->deadline = Clock::now() + std::chrono::microseconds(int64_t(fState->deadlineSeconds * 1e6));
}

int32_t Movie::SeekTo(int64_t time) {
  State& st = *fState;
  AVStream* s = st.Video();
  if (!s)
    return kMovieNoVideo;
  if (!st.OpenDecoder())
    return kMovieDecodeFailed;
  const int64_t at = std::max<int64_t>(time, 0);
  if (Av().av_seek_frame(st.format, st.video, st.FromMovieTime(s, at), AVSEEK_FLAG_BACKWARD) < 0 && !st.Rewind())
    return st.Stopped() ? kMovieUserCanceled : kMovieDecodeFailed;
  Av().avcodec_flush_buffers(st.decoder);
  Av().av_frame_unref(st.kept);
  Av().av_frame_unref(st.pending);
  st.draining = false;
  st.skipBefore = at;
  return kMovieNoErr;
}

namespace {

/// Draws the frame as native words 0xFFRRGGBB into width x height pixels,
/// rows rowBytes apart, through the scaler (made again when the frame's
/// kind or either size changed); false when it cannot be drawn, leaving
/// the scaler as it was.
bool DrawFrame(SwsContext*& scaler, const AVFrame* f, int32_t width, int32_t height, uint8_t* pixels,
               std::size_t rowBytes) {
  if (!pixels || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide ||
      rowBytes < std::size_t(width) * 4 || rowBytes > std::size_t(INT32_MAX))
    return false;
  const bool fits = f->data[0] && f->width > 0 && f->height > 0 && f->width <= kMaxFrameSide &&
                    f->height <= kMaxFrameSide;
  if (!fits)
    return false;
  scaler = Av().sws_getCachedContext(scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
  uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
  int strides[4] = {int(rowBytes), 0, 0, 0};
  if (!scaler || Av().sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides) != height)
    return false;
  // The converter fills the high byte with 255 for pictures without
  // alpha; those with alpha or a palette are made opaque here.
  const AVPixFmtDescriptor* kind = Av().av_pix_fmt_desc_get(AVPixelFormat(f->format));
  const bool mayBeClear = !kind || (kind->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL)) != 0;
  for (int32_t y = 0; mayBeClear && y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + std::size_t(y) * rowBytes);
    for (int32_t x = 0; x < width; ++x)
      row[x] |= 0xFF000000u;
  }
  return true;
}

/// The next frame of sequential playback handed to take, which leaves it
/// empty and answers whether it was taken.
int32_t NextVideo(Movie::State& st, int64_t& time, const std::function<bool(AVFrame*)>& take);

} // namespace

struct Picture::Impl {
  AVFrame* frame = nullptr;
  ~Impl() { Av().av_frame_free(&frame); }
};

Picture::Picture() : fImpl(std::make_unique<Impl>()) {}
Picture::~Picture() = default;

PictureDrawer::~PictureDrawer() {
  // A drawer that drew nothing may go before any movie was opened.
  if (fScaler != nullptr)
    Av().sws_freeContext(static_cast<SwsContext*>(fScaler));
}

bool PictureDrawer::Draw(const Picture& picture, int32_t width, int32_t height, uint8_t* pixels,
                         std::size_t rowBytes) {
  const AVFrame* f = picture.fImpl->frame;
  auto* scaler = static_cast<SwsContext*>(fScaler);
  const bool drawn = f != nullptr && DrawFrame(scaler, f, width, height, pixels, rowBytes);
  fScaler = scaler;
  return drawn;
}

int32_t Movie::NextFrame(int32_t width, int32_t height, uint8_t* pixels, std::size_t rowBytes, int64_t& time) {
  if (!pixels || width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide ||
      rowBytes < std::size_t(width) * 4)
    return kMovieBadFrameSize;
  State& st = *fState;
  return NextVideo(st, time, [&](AVFrame* f) {
    const bool drawn = DrawFrame(st.scaler, f, width, height, pixels, rowBytes);
    Av().av_frame_unref(f);
    return drawn;
  });
}

int32_t Movie::NextPicture(std::unique_ptr<Picture>& out, int64_t& time) {
  std::unique_ptr<Picture> picture(new Picture());
  picture->fImpl->frame = Av().av_frame_alloc();
  if (!picture->fImpl->frame)
    return kMovieDecodeFailed;
  const int32_t result = NextVideo(*fState, time, [&](AVFrame* f) {
    // A frame that cannot be drawn later is not handed out.
    const bool fits = f->data[0] && f->width > 0 && f->height > 0 && f->width <= kMaxFrameSide &&
                      f->height <= kMaxFrameSide;
    if (fits)
      Av().av_frame_move_ref(picture->fImpl->frame, f);
    else
      Av().av_frame_unref(f);
    return fits;
  });
  if (result == kMovieNoErr)
    out = std::move(picture);
  return result;
}

namespace {

int32_t NextVideo(Movie::State& st, int64_t& time, const std::function<bool(AVFrame*)>& take) {
  AVStream* s = st.Video();
  if (!s)
    return kMovieNoVideo;
  if (!st.OpenDecoder() || !st.pending)
    return kMovieDecodeFailed;
  // take leaves the frame empty.
  auto draw = [&](AVFrame* f, int64_t t) -> int32_t {
    if (!take(f))
      return kMovieDecodeFailed;
    st.lastTime = t;
    time = t;
    return kMovieNoErr;
  };
  // A frame held back by a seek comes first.
  if (st.pending->data[0])
    return draw(st.pending, st.pendingTime);
  for (int step = 0; step < kMaxScanPackets && !st.Stopped(); ++step) {
    const int r = Av().avcodec_receive_frame(st.decoder, st.frame);
    if (r == AVERROR_EOF) {
      // The last frame before a seek past the end is the one showing.
      if (st.skipBefore != INT64_MIN && st.kept->data[0]) {
        st.skipBefore = INT64_MIN;
        return draw(st.kept, st.keptTime);
      }
      return kMovieEndOfMovie;
    }
    if (r >= 0) {
      const int64_t pts = st.frame->best_effort_timestamp != AV_NOPTS_VALUE ? st.frame->best_effort_timestamp
                                                                             : st.frame->pts;
      const int64_t t = pts != AV_NOPTS_VALUE ? st.ToMovieTime(s, pts) : st.lastTime + 1;
      if (st.skipBefore == INT64_MIN)
        return draw(st.frame, t);
      // After a seek the frame showing at its time is the last one at or
      // before it: earlier ones are kept until a later one shows which.
      if (t < st.skipBefore) {
        Av().av_frame_unref(st.kept);
        Av().av_frame_move_ref(st.kept, st.frame);
        st.keptTime = t;
        continue;
      }
      const int64_t seek = st.skipBefore;
      st.skipBefore = INT64_MIN;
      if (t > seek && st.kept->data[0]) {
        Av().av_frame_move_ref(st.pending, st.frame);
        st.pendingTime = t;
        return draw(st.kept, st.keptTime);
      }
      Av().av_frame_unref(st.kept);
      return draw(st.frame, t);
    }
    if (r != AVERROR(EAGAIN))
      continue; // a damaged frame is passed over
    if (st.draining)
      return kMovieEndOfMovie;
    if (!st.Feed(st.decoder, st.video, st.draining))
      break;
  }
  return st.Stopped() ? kMovieUserCanceled : kMovieDecodeFailed;
}

} // namespace

// Sequential sound -------------------------------------------------------------------------

bool Movie::HasSound() const { return fState->Sound() != nullptr; }

bool Movie::GetSoundFormat(SoundFormat& format) const {
  if (!fState->Sound())
    return false;
  format = fState->OutputFormat();
  return true;
}

int32_t Movie::SeekSoundTo(int64_t time) {
  State& st = *fState;
  AVStream* s = st.Sound();
  if (!s)
    return kMovieNoSound;
  if (!st.OpenSoundDecoder())
    return kMovieDecodeFailed;
  const int64_t at = std::max<int64_t>(time, 0);
  if (Av().av_seek_frame(st.format, st.sound, st.FromMovieTime(s, at), AVSEEK_FLAG_BACKWARD) < 0 && !st.Rewind())
    return st.Stopped() ? kMovieUserCanceled : kMovieDecodeFailed;
  Av().avcodec_flush_buffers(st.soundDecoder);
  Av().swr_free(&st.resampler); // what it held belongs before the seek
  st.soundDraining = st.soundFlushed = false;
  st.soundSkipBefore = at;
  st.soundTimed = false;
  return kMovieNoErr;
}

int32_t Movie::NextSound(std::vector<float>& samples, int64_t& time) {
  State& st = *fState;
  AVStream* s = st.Sound();
  if (!s)
    return kMovieNoSound;
  if (!st.OpenSoundDecoder())
    return kMovieDecodeFailed;
  const SoundFormat out = st.OutputFormat();
  const std::size_t start = samples.size();
  // Hands out the frames appended from start, less those before a seek's
  // time; later blocks follow on from their count.
  auto hand = [&](int64_t blockTime, int64_t frames) -> bool {
    if (frames <= 0)
      return false;
    if (!st.soundTimed) {
      st.soundNext = blockTime;
      st.soundTimed = true;
    }
    int64_t t = st.soundNext;
    st.soundNext = t + Av().av_rescale(frames, 1000000, out.rate);
    if (st.soundSkipBefore != INT64_MIN) {
      if (st.soundNext <= st.soundSkipBefore) {
        samples.resize(start);
        return false;
      }
      const int64_t drop = std::clamp<int64_t>(Av().av_rescale(st.soundSkipBefore - t, out.rate, 1000000), 0, frames);
      samples.erase(samples.begin() + std::ptrdiff_t(start),
                    samples.begin() + std::ptrdiff_t(start + std::size_t(drop) * std::size_t(out.channels)));
      t += Av().av_rescale(drop, 1000000, out.rate);
      st.soundSkipBefore = INT64_MIN;
      if (drop == frames)
        return false;
    }
    time = t;
    return true;
  };
  for (int step = 0; step < kMaxScanPackets && !st.Stopped(); ++step) {
    const int r = Av().avcodec_receive_frame(st.soundDecoder, st.soundFrame);
    if (r == AVERROR_EOF) {
      // What the resampler still holds closes the track.
      if (!st.soundFlushed) {
        st.soundFlushed = true;
        const int64_t frames = st.Convert(nullptr, samples);
        if (frames > 0 && hand(st.soundNext, frames))
          return kMovieNoErr;
        samples.resize(start);
      }
      return kMovieEndOfMovie;
    }
    if (r >= 0) {
      const int64_t pts = st.soundFrame->best_effort_timestamp != AV_NOPTS_VALUE ? st.soundFrame->best_effort_timestamp
                                                                                 : st.soundFrame->pts;
      const int64_t blockTime = pts != AV_NOPTS_VALUE ? std::max<int64_t>(st.ToMovieTime(s, pts), 0) : st.soundNext;
      const int64_t frames = st.Convert(st.soundFrame, samples);
      Av().av_frame_unref(st.soundFrame);
      if (frames > 0 && hand(blockTime, frames))
        return kMovieNoErr;
      samples.resize(start); // a frame that cannot be converted is passed over
      continue;
    }
    if (r != AVERROR(EAGAIN))
      continue; // a damaged frame is passed over
    if (st.soundDraining)
      return kMovieEndOfMovie;
    if (!st.Feed(st.soundDecoder, st.sound, st.soundDraining))
      break;
  }
  samples.resize(start);
  return st.Stopped() ? kMovieUserCanceled : kMovieDecodeFailed;
}

bool HasImporter(const std::string& path, const OpenOptions& options) {
  std::unique_ptr<Movie::State> state = NewState(options);
  if (!state)
    return false;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    long size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0)
      size = std::ftell(file);
    const bool hold = size <= 0 || BoxLengthsHold(uint64_t(size), [file](uint64_t offset, void* buffer,
                                                                          std::size_t count) -> std::size_t {
      return std::fseek(file, long(offset), SEEK_SET) == 0 ? std::fread(buffer, 1, count, file) : 0;
    });
    std::fclose(file);
    if (!hold)
      return false;
  }
  AVDictionary* dict = DemuxerOptions("file");
  const std::string url = "file:" + path;
  const int err = Av().avformat_open_input(&state->format, url.c_str(), nullptr, &dict);
  Av().av_dict_free(&dict);
  if (err < 0)
    state->format = nullptr;
  return err >= 0;
}

int64_t ReadPosterTime(uint64_t size, const std::function<std::size_t(uint64_t, void*, std::size_t)>& read) {
  // Boxes: 32-bit size (1: a 64-bit size follows; 0: to the end), type.
  uint64_t at = 0, end = size;
  bool inMovie = false;
  for (int boxes = 0; boxes < 4096 && at + 8 <= end; ++boxes) {
    uint8_t head[16];
    if (read(at, head, 8) != 8)
      return 0;
    uint64_t length = Be32(head);
    uint64_t header = 8;
    if (length == 1) {
      if (at + 16 > end || read(at + 8, head + 8, 8) != 8)
        return 0;
      length = Be64(head + 8);
      header = 16;
    } else if (length == 0) {
      length = end - at;
    }
    if (length < header || length > end - at)
      return 0;
    const uint32_t type = Be32(head + 4);
    if (!inMovie && type == 0x6D6F6F76) { // 'moov': look inside
      inMovie = true;
      end = at + length;
      at += header;
      continue;
    }
    if (inMovie && type == 0x6D766864) { // 'mvhd'
      uint8_t body[100] = {};
      const uint64_t available = std::min<uint64_t>(length - header, sizeof body);
      if (read(at + header, body, std::size_t(available)) != available)
        return 0;
      const bool v1 = body[0] == 1;
      const uint64_t timescaleAt = v1 ? 20 : 12, posterAt = v1 ? 92 : 80;
      if (posterAt + 4 > available)
        return 0;
      const uint32_t timescale = Be32(body + timescaleAt), poster = Be32(body + posterAt);
      return timescale == 0 ? 0 : int64_t(uint64_t(poster) * 1000000 / timescale);
    }
    at += length;
  }
  return 0;
}

} // namespace plat::movie
