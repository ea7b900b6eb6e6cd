//===- formats/handlers/RawCameraPicture.cpp - A raw's own JPEG, found -----===//
#include "formats/handlers/RawCameraPicture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace Velmira::raw_picture {

namespace {

/// The largest camera picture taken: far above any camera's preview.
constexpr uint64_t kMaxJPEGBytes = 64ull << 20;
// The outermost heap has depth 0 and WalkHeap turns back above this value, so at most nine levels
// are read however deep the records nest.
constexpr int kMaxHeapDepth = 8;
constexpr uint32_t kMaxHeapRecords = 1024;
// Counts the distinct offsets tried in one file, including those where no directory could be read.
constexpr size_t kMaxDirectories = 64;
// A directory claiming more entries than this is skipped whole, whereas a longer SubIFDs list is
// cut to its first kMaxSubDirectories values.
constexpr uint32_t kMaxEntries = 1000;
constexpr uint32_t kMaxSubDirectories = 16;
/// JPEG segments looked through for the frame header.
constexpr int kMaxSegments = 64;

// Bounds-checked reads in either byte order. It keeps a reference to the callback, so the ReadAt
// must outlive it. A failed U16 or U32 leaves v as it was; FromTiff relies on this, since its
// fields then stay 0 and count as absent.
class Reader {
public:
  Reader(uint64_t size, const ReadAt& read) : fSize(size), fRead(read) {}
  uint64_t Size() const { return fSize; }
  bool Bytes(uint64_t at, size_t n, uint8_t* out) const {
    // Subtracting only once at <= fSize is known avoids the wrap-around that at + n could suffer
    // with a huge offset.
    return at <= fSize && n <= fSize - at && fRead(at, n, out);
  }
  bool U16(uint64_t at, bool big, uint32_t& v) const {
    uint8_t b[2];
    if (!Bytes(at, 2, b))
      return false;
    v = big ? uint32_t(b[0]) << 8 | b[1] : uint32_t(b[1]) << 8 | b[0];
    return true;
  }
  bool U32(uint64_t at, bool big, uint32_t& v) const {
    uint8_t b[4];
    if (!Bytes(at, 4, b))
      return false;
    v = big ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
            : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    return true;
  }

private:
  uint64_t fSize;
  const ReadAt& fRead;
};

/// Whether the span holds a JPEG that a baseline or progressive decoder
/// reads: its start of image, then segments up to a frame header of
/// those kinds (a lossless or hierarchical frame, or a scan first, is not).
bool Decodable(const Reader& in, const Span& s) {
  // Only segment headers are read below, so this test alone refuses a picture that starts properly
  // but runs past the end of the file.
  if (s.length < 4 || s.length > kMaxJPEGBytes || s.offset > in.Size() || s.length > in.Size() - s.offset)
    return false;
  uint8_t b[4];
  if (!in.Bytes(s.offset, 2, b) || b[0] != 0xFF || b[1] != 0xD8)
    return false;
  uint64_t at = s.offset + 2;
  const uint64_t end = s.offset + s.length;
  // A fill byte uses up a turn too. The bound keeps the four bytes of marker and length inside the
  // span.
  for (int i = 0; i < kMaxSegments && at + 4 <= end; ++i) {
    if (!in.Bytes(at, 4, b) || b[0] != 0xFF)
      return false;
    const uint8_t marker = b[1];
    if (marker == 0xFF) { // fill byte
      ++at;
      continue;
    }
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
      return true;
    // C4, C8 and CC lie among the frame markers but start no frame, so they are stepped over like
    // other segments.
    if ((marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) ||
        marker == 0xDA || marker == 0xD9)
      return false;
    // The stored length counts its own two bytes but not the marker: FF E0 00 10 moves on by 2 +
    // 16 = 18. Even a length of 0 advances by 2, so the walk cannot stall.
    at += 2 + (uint32_t(b[2]) << 8 | b[3]);
  }
  return false;
}

// An empty best has length 0, so a zero-length span never gets in, and of two equally long
// pictures the first found stays. The cheap length test spares reading the segments of a smaller
// candidate.
void Consider(const Reader& in, const Span& s, Span& best) {
  if (s.length > best.length && Decodable(in, s))
    best = s;
}

// CIFF ---------------------------------------------------------------------------------------

/// The heap of LENGTH bytes at START: its records' table is where the last
/// four bytes say (from START); records of a heap kind are heaps in turn.
void WalkHeap(const Reader& in, uint64_t start, uint64_t length, bool big, int depth, Span& best) {
  uint32_t tableAt = 0, count = 0;
  // The order matters: a length of at least 6 keeps length - 4 and length - 6 from wrapping. The
  // table must fit with its count: in a heap of 100 bytes, 9 records take 92, so tableAt may be 8
  // at most.
  if (depth > kMaxHeapDepth || length < 6 || !in.U32(start + length - 4, big, tableAt) ||
      tableAt > length - 6 || !in.U16(start + tableAt, big, count) || count > kMaxHeapRecords ||
      uint64_t(tableAt) + 2 + uint64_t(count) * 10 > length)
    return;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = start + tableAt + 2 + uint64_t(i) * 10;
    uint32_t tag = 0, size = 0, offset = 0;
    if (!in.U16(entry, big, tag) || !in.U32(entry + 2, big, size) || !in.U32(entry + 6, big, offset))
      return;
    // Values kept in the record itself are no pictures.
    if ((tag & 0xC000) != 0 || uint64_t(offset) + size > length)
      continue;
    // The kind is part of the id: tag 0x300A gives kind 0x3000, a heap to descend into, while
    // 0x2007 gives kind 0x2000 and is then compared by its whole id.
    const uint32_t id = tag & 0x3FFF, kind = id & 0x3800;
    if (kind == 0x2800 || kind == 0x3000)
      WalkHeap(in, start + offset, size, big, depth + 1, best);
    else if (id == 0x2007 || id == 0x2008) // JpgFromRaw, ThumbnailImage
      Consider(in, {start + offset, size}, best);
  }
}

Span FromCiff(const Reader& in) {
  uint8_t head[14];
  if (!in.Bytes(0, 14, head) || std::memcmp(head + 6, "HEAPCCDR", 8) != 0)
    return {};
  const bool big = head[0] == 'M';
  uint32_t headerLength = 0;
  // The outermost heap is all that follows the header: a header length of 26 in a file of 1000
  // bytes leaves a heap of 974.
  if (!in.U32(2, big, headerLength) || headerLength < 14 || headerLength >= in.Size())
    return {};
  Span best;
  WalkHeap(in, headerLength, in.Size() - headerLength, big, 0, best);
  return best;
}

// TIFF ---------------------------------------------------------------------------------------

/// One value of an entry: the first of COUNT shorts or longs held in the
/// entry or, for several longs, at the offset it holds (index-th).
bool EntryValue(const Reader& in, uint64_t entry, bool big, uint32_t index, uint32_t& v) {
  uint32_t type = 0, count = 0;
  if (!in.U16(entry + 2, big, type) || !in.U32(entry + 4, big, count) || index >= count)
    return false;
  if (type == 3) {
    // Two shorts fill the four value bytes of the entry; a longer list would lie elsewhere and is
    // refused.
    if (count > 2)
      return false;
    return in.U16(entry + 8 + index * 2, big, v);
  }
  if (type != 4 && type != 13)
    return false;
  if (count == 1)
    return in.U32(entry + 8, big, v);
  uint32_t at = 0;
  return in.U32(entry + 8, big, at) && in.U32(uint64_t(at) + uint64_t(index) * 4, big, v);
}

Span FromTiff(const Reader& in) {
  uint8_t head[4];
  if (!in.Bytes(0, 4, head) || !((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')))
    return {};
  const bool big = head[0] == 'M';
  uint32_t magic = 0, first = 0;
  // TIFF, and the forms of Olympus (ORF) and Panasonic (RW2) raws.
  if (!in.U16(2, big, magic) || !(magic == 42 || magic == 0x4F52 || magic == 0x5352 || magic == 0x55) ||
      !in.U32(4, big, first))
    return {};
  Span best;
  // Used as a stack: the directory pushed last is visited first. That order decides which of two
  // equally long pictures wins and which directories are reached before the limit.
  std::vector<uint32_t> queue{first};
  std::set<uint32_t> seen;
  while (!queue.empty() && seen.size() < kMaxDirectories) {
    const uint32_t at = queue.back();
    queue.pop_back();
    uint32_t count = 0;
    // Offsets below 8 fall in the file header. Remembering each offset before reading it ends
    // chains that lead back to an earlier directory.
    if (at < 8 || !seen.insert(at).second || !in.U16(at, big, count) || count > kMaxEntries)
      continue;
    uint32_t jpegAt = 0, jpegLength = 0, compression = 0, stripAt = 0, stripLength = 0, strips = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t entry = uint64_t(at) + 2 + uint64_t(i) * 12;
      uint32_t tag = 0, n = 0, v = 0;
      // Leaves only the entry loop; what was gathered from the entries before it is still
      // considered below.
      if (!in.U16(entry, big, tag) || !in.U32(entry + 4, big, n))
        break;
      switch (tag) {
      case 0x0103: EntryValue(in, entry, big, 0, compression); break;
      case 0x0111:
        strips = n;
        EntryValue(in, entry, big, 0, stripAt);
        break;
      case 0x0117: EntryValue(in, entry, big, 0, stripLength); break;
      case 0x0201: EntryValue(in, entry, big, 0, jpegAt); break;
      case 0x0202: EntryValue(in, entry, big, 0, jpegLength); break;
      case 0x014A: // SubIFDs
        for (uint32_t k = 0; k < std::min(n, kMaxSubDirectories); ++k)
          if (EntryValue(in, entry, big, k, v))
            queue.push_back(v);
        break;
      case 0x8769: // the EXIF directory
        if (EntryValue(in, entry, big, 0, v))
          queue.push_back(v);
        break;
      default: break;
      }
    }
    if (jpegAt != 0 && jpegLength != 0)
      Consider(in, {jpegAt, jpegLength}, best);
    // Only a single strip is one unbroken run of bytes that can be a whole JPEG.
    if ((compression == 6 || compression == 7) && strips == 1 && stripLength != 0)
      Consider(in, {stripAt, stripLength}, best);
    uint32_t next = 0;
    // The link follows the last entry: a directory at 8 with 10 entries has it at 8 + 2 + 120 =
    // 130. Zero ends the chain.
    if (in.U32(uint64_t(at) + 2 + uint64_t(count) * 12, big, next) && next != 0)
      queue.push_back(next);
  }
  return best;
}

// RAF ----------------------------------------------------------------------------------------

Span FromRaf(const Reader& in) {
  uint8_t head[16];
  uint32_t at = 0, length = 0;
  if (!in.Bytes(0, 16, head) || std::memcmp(head, "FUJIFILMCCD-RAW ", 16) != 0 || !in.U32(84, true, at) ||
      !in.U32(88, true, length))
    return {};
  Span best;
  // Zeros in the header need no test of their own: Consider drops a zero length, and offset 0
  // holds the signature, not a start of image.
  Consider(in, {at, length}, best);
  return best;
}

} // namespace

Span FindCameraJPEG(uint64_t size, const ReadAt& read) {
  const Reader in(size, read);
  // Each finder checks its own signature first and returns an empty span for foreign files, so
  // trying them in turn is enough to tell the formats apart.
  Span s = FromCiff(in);
  if (s.Empty())
    s = FromRaf(in);
  if (s.Empty())
    s = FromTiff(in);
  return s;
}

Span FindCameraJPEG(const uint8_t* data, std::size_t size) {
  return FindCameraJPEG(size, [data, size](uint64_t at, std::size_t n, uint8_t* out) {
    if (at > size || n > size - at)
      return false;
    std::memcpy(out, data + at, n);
    return true;
  });
}

std::string ReadCameraJPEG(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::string();
  struct stat info {};
  std::string out;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const ReadAt read = [fd](uint64_t at, std::size_t n, uint8_t* to) {
      size_t done = 0;
      while (done < n) {
        // One pread may deliver less than asked, hence the loop. Zero means the file ends early,
        // for instance because it shrank after fstat, and fails the read.
        const ssize_t got = ::pread(fd, to + done, n - done, off_t(at + done));
        if (got <= 0)
          return false;
        done += size_t(got);
      }
      return true;
    };
    const Span s = FindCameraJPEG(uint64_t(info.st_size), read);
    if (!s.Empty()) {
      out.resize(size_t(s.length));
      // A picture that cannot be read completely is dropped, so callers never get part of one.
      if (!read(s.offset, size_t(s.length), reinterpret_cast<uint8_t*>(out.data())))
        out.clear();
    }
  }
  ::close(fd);
  return out;
}

} // namespace Velmira::raw_picture
