// DCTBudget.cpp - a JPEG stream's cost judged from its markers.
#include "fetchora/dct/DCTBudget.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Walks a JPEG stream from marker to marker without decoding it and adds up the frame's blocks,
// the blocks its scans visit and the entropy-coded bytes. Memory, a read callback and a file path
// all end in the same Check, which sees the data through Bytes and need not know their source. The
// limits on blocks and scan work are compared after the walk, once the totals are known; too many
// scans also end the walk itself. Input that does not begin as a JPEG is kNotJpeg from memory but
// kFits through the callback or the path.
struct Component {
  int id = -1, h = 1, v = 1;
};

// Rounds up: CeilDiv(17, 8) is 24 / 8 = 3. The divisor must not be 0, which holds here because
// sampling maxima start at 1.
uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// The bytes of a stream, in memory or read from a file through a window
// that moves forward as the walk does.
class Bytes {
public:
  // Data in memory are one window over the whole stream, so a read inside the size never reaches
  // Fill.
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size), windowAt_(0), windowSize_(size) {}
  // Keeps a pointer to the callback, which must therefore outlive this object; the window starts
  // empty, so the first access fills it.
  Bytes(const DCTReadAt& read, size_t size) : read_(&read), size_(size), buffer_(new uint8_t[kWindow]) {}
  size_t size() const { return size_; }
  int operator[](size_t at) {
    if (at < windowAt_ || at >= windowAt_ + windowSize_)
      Fill(at);
    return at - windowAt_ < windowSize_ ? window()[at - windowAt_] : -1;
  }

private:
  static constexpr size_t kWindow = 64 * 1024;
  const uint8_t* window() const { return data_ ? data_ : buffer_.get(); }
  void Fill(size_t at) {
    windowAt_ = at;
    windowSize_ = 0;
    if (data_ || !read_ || at >= size_)
      return;
    windowSize_ = (*read_)(at, buffer_.get(), std::min(kWindow, size_ - at));
    // The walk asks for the size at each test, so lowering it here ends its loops at the point
    // where reading stopped.
    if (windowSize_ == 0)
      size_ = std::min(size_, at); // the file ended early
  }

  const uint8_t* data_ = nullptr;
  const DCTReadAt* read_ = nullptr;
  size_t size_;
  size_t windowAt_ = 0, windowSize_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
};

// C4, C8 and CC lie inside the range of frame markers but do not start a frame.
bool IsFrameMarker(int m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

DCTVerdict Check(Bytes& data, DCTCost* out) {
  DCTCost cost;
  if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8)
    return DCTVerdict::kNotJpeg;
  Component comps[4];
  int maxH = 1, maxV = 1;
  bool frame = false;
  size_t i = 2;
  const auto size = [&data] { return data.size(); };
  // Right only once maxH and maxV cover every component. With width 100, h 1 and maxH 2 a row has
  // 50 samples, so 7 blocks.
  const auto blocksOf = [&](const Component& c) {
    const uint64_t w = CeilDiv(uint64_t(cost.width) * c.h, maxH), h = CeilDiv(uint64_t(cost.height) * c.v, maxV);
    return CeilDiv(w, 8) * CeilDiv(h, 8);
  };
  while (i + 4 <= size()) {
    if (data[i] != 0xFF) {
      ++i; // stray bytes between segments: decoders skip them too
      continue;
    }
    const int m = data[i + 1];
    if (m == 0xFF) {
      ++i;
      continue;
    }
    if (m == 0xD9)
      break;
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    const size_t length = size_t(data[i + 2]) << 8 | data[i + 3];
    const size_t body = i + 4, end = std::min(size(), i + 2 + length);
    if (IsFrameMarker(m) && !frame && end >= body + 6) {
      frame = true;
      cost.progressive = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
      cost.height = uint32_t(data[body + 1]) << 8 | data[body + 2];
      cost.width = uint32_t(data[body + 3]) << 8 | data[body + 4];
      // The cap matches the four entries of comps.
      cost.components = std::min<int>(data[body + 5], 4);
      for (int c = 0; c < cost.components && body + 6 + 3 * size_t(c) + 2 < end; ++c) {
        const size_t p = body + 6 + 3 * size_t(c);
        comps[c].id = data[p];
        comps[c].h = std::clamp(data[p + 1] >> 4, 1, 4);
        comps[c].v = std::clamp(data[p + 1] & 15, 1, 4);
        maxH = std::max(maxH, comps[c].h);
        maxV = std::max(maxV, comps[c].v);
      }
      // A second loop, since a later component can still raise the maxima that blocksOf divides
      // by.
      for (int c = 0; c < cost.components; ++c)
        cost.blocks += blocksOf(comps[c]);
    } else if (m == 0xDA) {
      ++cost.scans;
      if (cost.scans > kDCTMaxScans)
        break;
      const int n = body < end ? data[body] : 0;
      // A scan of one component visits that component's own blocks, without the padding to whole
      // MCUs.
      if (n == 1) {
        for (int c = 0; c < cost.components; ++c)
          if (body + 1 < end && comps[c].id == data[body + 1])
            cost.scanBlocks += blocksOf(comps[c]);
      } else if (frame) {
        // An interleaved scan visits whole MCUs.
        const uint64_t mcus = CeilDiv(cost.width, 8 * uint64_t(maxH)) * CeilDiv(cost.height, 8 * uint64_t(maxV));
        for (int k = 0; k < n && body + 1 + 2 * size_t(k) < end; ++k)
          for (int c = 0; c < cost.components; ++c)
            if (comps[c].id == data[body + 1 + 2 * k])
              cost.scanBlocks += mcus * uint64_t(comps[c].h * comps[c].v);
      }
      // The entropy-coded data run to the next marker that is neither a
      // stuffed zero nor a restart.
      size_t j = end;
      // A fill byte (FF FF) also stops this search; the main loop then steps over it.
      while (j + 1 < size() && !(data[j] == 0xFF && data[j + 1] != 0x00 && (data[j + 1] < 0xD0 || data[j + 1] > 0xD7)))
        ++j;
      if (j + 1 >= size())
        j = size();
      cost.entropyBytes += j - end;
      i = j;
      continue;
    }
    // The length counts its own two bytes but not the marker; even a length of 0 moves the walk on
    // by 2.
    i += 2 + length;
  }
  if (out)
    *out = cost;
  if (!frame || cost.width == 0 || cost.height == 0 || cost.components == 0)
    return DCTVerdict::kNoFrame;
  if (cost.scans > kDCTMaxScans)
    return DCTVerdict::kTooManyScans;
  // Eight blocks a byte: 1000 entropy-coded bytes allow 4096 + 8000 = 12096 blocks.
  if (cost.blocks > kDCTFreeBlocks + 8 * cost.entropyBytes)
    return DCTVerdict::kUnfilled;
  if (cost.scanBlocks > kDCTMaxScanBlocks)
    return DCTVerdict::kTooMuchWork;
  return DCTVerdict::kFits;
}

} // namespace

// A stream begins with the start-of-image marker alone: the decoders take
// whatever follows it up to the next marker as stray bytes (a file of
// FF D8 7A FF E0 ... is decoded as a JPEG), and so does the check.
bool DCTLooksLikeJpeg(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

DCTVerdict DCTCheckBudget(const uint8_t* data, size_t size, DCTCost* cost) {
  Bytes bytes(data, size);
  return Check(bytes, cost);
}

DCTVerdict DCTCheckBudget(const DCTReadAt& read, size_t size, DCTCost* cost) {
  Bytes bytes(read, size);
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
    return DCTVerdict::kFits;
  return Check(bytes, cost);
}

DCTVerdict DCTCheckFileBudget(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return DCTVerdict::kFits;
  struct stat st {};
  DCTVerdict verdict = DCTVerdict::kFits;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const DCTReadAt read = [fd](size_t at, uint8_t* buffer, size_t count) -> size_t {
      ssize_t got;
      do
        got = ::pread(fd, buffer, count, off_t(at));
      while (got < 0 && errno == EINTR);
      // End of file and a failed read both become 0, which Fill takes as the end.
      return got > 0 ? size_t(got) : 0;
    };
    verdict = DCTCheckBudget(read, size_t(st.st_size));
  }
  ::close(fd);
  return verdict;
}
