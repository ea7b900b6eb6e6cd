//===- formats/handlers/KSQReaders.cpp - Editor documents and TIFF files --===//
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/handlers/KSQInternal.h"
#include "platform/budget/ReadBudget.h"

namespace ksq {

namespace {

// These helpers read big-endian values a byte at a time, so neither alignment nor the host's byte
// order matters. They check no length: the caller must know that 2, 4 or 8 bytes are there.
uint16_t BE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t BE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint64_t BE64(const uint8_t* p) { return uint64_t(BE32(p)) << 32 | BE32(p + 4); }

/// Samples of one stored row (big-endian) to floats from 0 to 1.
void RowToFloat(const uint8_t* in, int depth, int64_t width, float* out) {
  // Bits are taken from the high end of each byte: for x = 10 the byte is in[1] and the mask 0x80
  // >> 2 = 0x20. Floats outside 0 to 1 are clamped and NaN becomes 0, so every depth leaves the
  // same range for the code that follows.
  switch (depth) {
  case 1:
    for (int64_t x = 0; x < width; ++x)
      out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 1.f : 0.f;
    break;
  case 16:
    for (int64_t x = 0; x < width; ++x)
      out[x] = BE16(in + x * 2) / 65535.f;
    break;
  case 32:
    for (int64_t x = 0; x < width; ++x) {
      const uint32_t bits = BE32(in + x * 4);
      float v;
      std::memcpy(&v, &bits, 4);
      out[x] = v != v ? 0.f : std::clamp(v, 0.f, 1.f);
    }
    break;
  default:
    for (int64_t x = 0; x < width; ++x)
      out[x] = float(in[x]) * (1.f / 255.f);
    break;
  }
}

/// PackBits: one row of exactly n bytes from `in`; false when it does not
/// decode to that.
bool UnpackBits(const uint8_t* in, size_t length, uint8_t* out, size_t n) {
  size_t i = 0, o = 0;
  // A header of 0 to 127 copies header + 1 literal bytes, one of -1 to -127 repeats the next byte
  // 1 - header times, and -128 does nothing. The bytes FE AA 02 80 00 2A give AA three times and
  // then 80 00 2A, 6 bytes in all. A run that would pass the end of either buffer fails the row,
  // while input left over once n bytes are out is ignored.
  while (o < n && i < length) {
    const int8_t header = int8_t(in[i++]);
    if (header >= 0) {
      const size_t count = size_t(header) + 1;
      if (i + count > length || o + count > n)
        return false;
      std::memcpy(out + o, in + i, count);
      i += count;
      o += count;
    } else if (header != -128) {
      const size_t count = size_t(1 - header);
      if (i >= length || o + count > n)
        return false;
      std::memset(out + o, in[i++], count);
      o += count;
    }
  }
  return o == n;
}

/// Undoes row prediction in place: deltas of 8- and 16-bit samples, and
/// for 32-bit the byte deltas of the four shuffled byte planes.
void Unpredict(uint8_t* row, int depth, int64_t width) {
  // The sum starts anew with each row, so a row can be undone without the one before it. Sums wrap
  // at the sample size: 16-bit deltas 5, 3, 65535 give 5, 8, 7. The result is still big-endian, as
  // RowToFloat expects.
  if (depth == 16) {
    uint16_t previous = 0;
    for (int64_t x = 0; x < width; ++x) {
      previous = uint16_t(previous + BE16(row + x * 2));
      row[x * 2] = uint8_t(previous >> 8);
      row[x * 2 + 1] = uint8_t(previous);
    }
  } else if (depth == 32) {
    const size_t n = size_t(width) * 4;
    for (size_t i = 1; i < n; ++i)
      row[i] = uint8_t(row[i] + row[i - 1]);
    // The byte planes are gathered from a copy because the loop writes over the row it reads. With
    // width 2, pixel 1 takes bytes 1, 3, 5 and 7 of the copy, the highest byte first.
    std::vector<uint8_t> planes(row, row + n);
    for (int64_t x = 0; x < width; ++x)
      for (int b = 0; b < 4; ++b)
        row[x * 4 + b] = planes[size_t(b * width + x)];
  } else if (depth == 8) {
    for (int64_t x = 1; x < width; ++x)
      row[x] = uint8_t(row[x] + row[x - 1]);
  }
}

// --- Editor documents ----------------------------------------------------------------

struct DocumentLayout : Layout {
  std::shared_ptr<ByteSource> source;
  int version = 1;
  int compression = 0;
  uint64_t dataStart = 0; // first plane byte (after any table)
  uint64_t rowBytes = 0;
  // Plane p's row y is at index p * height + y. Both Decode and SkipRow rely on this order.
  std::vector<uint64_t> rowCounts;    // PackBits: bytes of each row, plane by plane
  // These are absolute positions in the source, checked by OpenDocument, so a reader can start at
  // any plane without walking through the ones before it.
  std::vector<uint64_t> planeOffsets; // of each plane's data
  std::vector<uint64_t> planeLengths; // zip: compressed bytes of each plane

  std::unique_ptr<RowReader> Open(const std::vector<int>& planes) override;
};

// Makes one forward pass over the requested planes. Planes lie one after another in the file, so
// each has a cursor of its own, and a row is put together by advancing every cursor by one row.
// Next, NextBytes and SkipRow must move all cursors and fY together. After a false answer some
// cursors may already be a row ahead of others, so the reader can't be continued. It keeps a
// reference to the layout, which must outlive it.
class DocumentRows : public RowReader {
public:
  DocumentRows(DocumentLayout& layout, const std::vector<int>& planes)
      : fL(layout), fPlanes(planes) {
    fRow.resize(size_t(fL.rowBytes));
    // The inflate states point back at their streams: made in place, never
    // moved.
    fCursors.reserve(planes.size());
    for (int p : planes) {
      Cursor& c = fCursors.emplace_back();
      c.offset = fL.planeOffsets[size_t(p)];
      // The end matters to Inflate only. Raw and PackBits rows are bounded by the size of the
      // source in Buffered.
      c.end = fL.compression >= 2 ? c.offset + fL.planeLengths[size_t(p)] : 0;
      if (fL.compression >= 2) {
        if (inflateInit(&c.z) != Z_OK)
          Fail(kKSQMemoryError);
        // Set only after inflateInit succeeded, so that ~Cursor never ends a stream that was not
        // begun.
        c.zipped = true;
      }
    }
  }

  ~DocumentRows() override {
    for (Cursor& c : fCursors)
      pool::GiveBlock(std::unique_ptr<uint8_t[]>(c.buffer), c.bufferCapacity);
  }

  bool Next(const std::vector<float*>& rows) override {
    for (size_t i = 0; i < fPlanes.size(); ++i) {
      if (!Decode(i, fRow.data()))
        return false;
      RowToFloat(fRow.data(), fL.depth, fL.width, rows[i]);
    }
    ++fY;
    return true;
  }

  bool HasBytes() const override { return fL.depth == 8; }

  bool SkipRow() override {
    for (size_t i = 0; i < fPlanes.size(); ++i) {
      Cursor& c = fCursors[i];
      switch (fL.compression) {
      // Raw and PackBits rows are passed over by arithmetic alone, without reading the source. A
      // zip stream has no entry points, so its row has to be inflated into the scratch row and
      // dropped. Prediction needn't be undone there, as no later row depends on this one.
      case 0: c.offset += fL.rowBytes; break;
      case 1: c.offset += fL.rowCounts[size_t(fPlanes[i]) * size_t(fL.height) + size_t(fY)]; break;
      default:
        if (!Inflate(c, fRow.data()))
          return false;
        break;
      }
    }
    ++fY;
    return true;
  }

  bool NextBytes(const std::vector<uint8_t*>& rows) override {
    // Only 8-bit rows can go out as stored bytes; the other depths have to pass through
    // RowToFloat. Each buffer must hold rowBytes bytes, since Decode writes straight into it.
    if (fL.depth != 8)
      return false;
    for (size_t i = 0; i < fPlanes.size(); ++i)
      if (!Decode(i, rows[i]))
        return false;
    ++fY;
    return true;
  }

private:
  /// The stored bytes of the current row of requested plane i into out
  /// (rowBytes long).
  bool Decode(size_t i, uint8_t* out) {
    Cursor& c = fCursors[i];
    const int plane = fPlanes[i];
    switch (fL.compression) {
    case 0: {
      const uint8_t* bytes = Buffered(c, fL.rowBytes);
      if (!bytes)
        return false;
      std::memcpy(out, bytes, size_t(fL.rowBytes));
      c.offset += fL.rowBytes;
      return true;
    }
    case 1: {
      const uint64_t count = fL.rowCounts[size_t(plane) * size_t(fL.height) + size_t(fY)];
      // A literal of one byte costs two bytes, so a sensible packed row stays within twice its
      // unpacked size, with 256 bytes to spare: 100 bytes may take up to 456. The limit keeps a
      // wild entry of the count table from making Buffered take a huge block.
      if (count > fL.rowBytes * 2 + 256)
        return false;
      const uint8_t* bytes = Buffered(c, count);
      // A count of 0 fails here too, because a row has at least one byte to fill.
      if (!bytes || !UnpackBits(bytes, size_t(count), out, size_t(fL.rowBytes)))
        return false;
      c.offset += count;
      return true;
    }
    default:
      if (!Inflate(c, out))
        return false;
      if (fL.compression == 3)
        Unpredict(out, fL.depth, fL.width);
      return true;
    }
  }

  struct Cursor;

  /// n bytes at the cursor's offset, read ahead in large blocks; null when
  /// they are not in the file.
  const uint8_t* Buffered(Cursor& c, uint64_t n) {
    // The pointer returned stays valid only until the next call for the same cursor, which may
    // read over the block or replace it. Bytes are served from the block while the whole request
    // lies inside it; otherwise a new block starts at the cursor's offset, so a row cut by the old
    // block's end is read again whole.
    if (c.offset < c.bufferStart || c.offset + n > c.bufferStart + c.bufferSize) {
      const uint64_t size = fL.source->Size();
      // The subtraction comes after the offset test, so it can't wrap below zero.
      if (c.offset > size || n > size - c.offset)
        return nullptr;
      // Reads at least 1 MiB where the source has that much left, so rows of 3,000 bytes cost one
      // read in about 350. Close to the end the block is shorter, but never shorter than n.
      const uint64_t take = std::min<uint64_t>(size - c.offset, std::max<uint64_t>(n, 1 << 20));
      // The block is read over, never zeroed first.
      if (take > c.bufferCapacity) {
        pool::GiveBlock(std::unique_ptr<uint8_t[]>(c.buffer), c.bufferCapacity);
        // The old block now belongs to the pool. Clearing the pointer before asking for the next
        // one keeps the destructor from giving the same block back twice should TakeBlock throw.
        c.buffer = nullptr;
        c.buffer = pool::TakeBlock(take, c.bufferCapacity).release();
      }
      // The window is emptied before the read and set only after it succeeded, so a failed read
      // never leaves half-filled bytes to be served by a later call.
      c.bufferSize = 0;
      if (!fL.source->Read(c.offset, c.buffer, take))
        return nullptr;
      c.bufferSize = take;
      c.bufferStart = c.offset;
    }
    return c.buffer + (c.offset - c.bufferStart);
  }

  struct Cursor {
    uint64_t offset = 0, end = 0;
    z_stream z{};
    bool zipped = false;
    std::vector<uint8_t> input;
    uint8_t* buffer = nullptr; // from the pool, given back by ~DocumentRows
    uint64_t bufferStart = 0, bufferSize = 0, bufferCapacity = 0;
    ~Cursor() {
      if (zipped)
        inflateEnd(&z);
    }
  };

  bool Inflate(Cursor& c, uint8_t* out) {
    // Inflates exactly one row. The stream keeps its state and unread input between calls, so rows
    // must be asked for in order. Input is fetched in pieces of up to 64 KiB, and only when the
    // last piece is used up, because next_in points into c.input and refilling it earlier would
    // lose bytes.
    c.z.next_out = out;
    c.z.avail_out = uInt(fL.rowBytes);
    while (c.z.avail_out > 0) {
      const uint64_t take = std::min<uint64_t>(c.end - c.offset, 65536);
      if (c.z.avail_in == 0 && take > 0) {
        c.input.resize(size_t(take));
        if (!fL.source->Read(c.offset, c.input.data(), take))
          return false;
        c.offset += take;
        c.z.next_in = c.input.data();
        c.z.avail_in = uInt(take);
      }
      const int rc = inflate(&c.z, Z_NO_FLUSH);
      // The stream may end exactly with the last row. If it ends sooner, the row is short and
      // fails, as does any row asked for after the end.
      if (rc == Z_STREAM_END)
        return c.z.avail_out == 0;
      // Z_BUF_ERROR only means that no progress was possible. It's harmless while the plane has
      // more compressed bytes to fetch; once none are left it has to fail, or the loop would never
      // end.
      if (rc != Z_OK && !(rc == Z_BUF_ERROR && c.z.avail_in == 0 && c.offset < c.end))
        return false;
    }
    return true;
  }

  DocumentLayout& fL;
  std::vector<int> fPlanes;
  std::vector<Cursor> fCursors;
  std::vector<uint8_t> fRow, fPacked;
  int64_t fY = 0;
};

std::unique_ptr<RowReader> DocumentLayout::Open(const std::vector<int>& planes) {
  // Plane numbers index planeOffsets and planeLengths unchecked in the constructor of
  // DocumentRows, so they are tested here first.
  for (int p : planes)
    if (p < 0 || p >= this->planes)
      Fail(kKSQParamError);
  return std::unique_ptr<RowReader>(new DocumentRows(*this, planes));
}

/// Reads n bytes at pos and advances; fails the open when they are not there.
std::string Take(ByteSource& s, uint64_t& pos, uint64_t n, uint64_t limit) {
  // Testing n against limit - pos rather than pos + n against limit keeps a huge length from the
  // file from overflowing. The test also comes before the string is made, so a false length can't
  // ask for more memory than the source has bytes.
  if (pos > limit || n > limit - pos)
    Fail(kKSQFormatError);
  std::string bytes(size_t(n), '\0');
  if (n && !s.Read(pos, bytes.data(), n))
    Fail(kKSQFormatError);
  pos += n;
  return bytes;
}

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

void ReadResources(DocumentLayout& l, const std::string& section, std::vector<uint8_t>& kinds) {
  size_t pos = 0;
  // The smallest block is 12 bytes: signature 4, id 2, an empty name padded to 2, and size 4. The
  // signature is not compared. A block that doesn't fit ends the walk without failing the
  // document, and what was found before it is kept.
  while (pos + 12 <= section.size()) {
    const uint8_t* p = U(section) + pos;
    const uint16_t id = BE16(p + 4);
    // The name is a length byte and its characters, padded to an even total. Length 0 takes 2
    // bytes, length 3 takes 4 and length 4 takes 6.
    const size_t nameBytes = (size_t(p[6]) + 2) & ~size_t(1);
    if (pos + 6 + nameBytes + 4 > section.size())
      break;
    const uint32_t size = BE32(p + 6 + nameBytes);
    const size_t data = pos + 6 + nameBytes + 4;
    if (size > section.size() - data)
      break;
    const std::string bytes = section.substr(data, size);
    if (id == 1005 && size >= 16) {
      // The resolution is 16.16 fixed point: 0x012C0000 gives 300.
      double ppi = BE32(U(bytes)) / 65536.0;
      if (BE16(U(bytes) + 4) == 2)
        ppi *= 2.54;
      if (ppi > 0)
        l.resolution = ppi;
    } else if (id == 1039) {
      l.icc = bytes;
    } else if (id == 1060) {
      l.xmp = bytes;
    } else if (id == 1077 && size >= 4) {
      // After a 4-byte head each channel has 13 bytes, the last of which is its kind. A block of
      // 30 bytes yields two kinds; an incomplete record at the end is ignored.
      for (size_t e = 4; e + 13 <= bytes.size(); e += 13)
        kinds.push_back(uint8_t(bytes[e + 12]));
    }
    // Block data is padded to an even length that the size does not count: a size of 5 moves on by
    // 6.
    pos = data + size + (size & 1);
  }
}

} // namespace

std::shared_ptr<Layout> OpenDocument(const std::shared_ptr<ByteSource>& source) {
  uint8_t h[26];
  // Null means that the source is no such document; once the signature has matched, whatever is
  // wrong fails the open instead. Sections can only be found by walking over the ones before them,
  // so the steps below must keep the file's order, with pos always at the next unread byte.
  if (source->Size() < 26 || !source->Read(0, h, 26) || std::memcmp(h, "8BVQ", 4) != 0)
    return nullptr;
  auto l = std::make_shared<DocumentLayout>();
  l->source = source;
  l->version = BE16(h + 4);
  l->planes = BE16(h + 12);
  l->height = BE32(h + 14);
  l->width = BE32(h + 18);
  l->depth = BE16(h + 22);
  l->mode = BE16(h + 24);
  const int64_t most = l->version == 2 ? 300000 : 30000;
  if ((l->version != 1 && l->version != 2) || l->planes < 1 || l->planes > 56 || l->width < 1 ||
      l->height < 1 || l->width > most || l->height > most ||
      (l->depth != 1 && l->depth != 8 && l->depth != 16 && l->depth != 32))
    Fail(kKSQFormatError);
  static const int kModes[] = {0, 1, 2, 3, 4, 7, 8, 9};
  // Bitmap mode and 1-bit depth are accepted only together. RowReader users can therefore take
  // 1-bit data to be a bitmap.
  if (std::find(std::begin(kModes), std::end(kModes), l->mode) == std::end(kModes) ||
      (l->mode == 0 && l->depth != 1) || (l->depth == 1 && l->mode != 0))
    Fail(kKSQFormatError);
  l->colorPlanes = ColorPlanesOf(l->mode, l->planes);
  if ((l->mode == 3 || l->mode == 9) && l->planes < 3)
    Fail(kKSQFormatError);
  if (l->mode == 4 && l->planes < 4)
    Fail(kKSQFormatError);

  const uint64_t size = source->Size();
  uint64_t pos = 26;
  const uint64_t colorData = BE32(U(Take(*source, pos, 4, size)));
  l->palette = Take(*source, pos, colorData, size);
  // Indexed images need the full palette of 256 entries in each of three colours. Other modes may
  // have any length here, including none.
  if (l->mode == 2 && l->palette.size() != 768)
    Fail(kKSQFormatError);
  const uint64_t resourceBytes = BE32(U(Take(*source, pos, 4, size)));
  // The whole section is held in memory while it is walked, hence a limit of its own, 64 MiB,
  // besides the size of the source.
  if (resourceBytes > (64ull << 20))
    Fail(kKSQFormatError);
  std::vector<uint8_t> kinds;
  ReadResources(*l, Take(*source, pos, resourceBytes, size), kinds);

  const bool wide = l->version == 2;
  const uint64_t layerBytes =
      wide ? BE64(U(Take(*source, pos, 8, size))) : BE32(U(Take(*source, pos, 4, size)));
  const uint64_t layersStart = pos;
  if (layerBytes > size - std::min(size, pos))
    Fail(kKSQFormatError);
  bool mergedTransparency = false;
  if (layerBytes >= (wide ? 10u : 6u)) {
    // A cursor of its own looks at the layer count, so pos is not disturbed; the section is then
    // left by its stated length, whatever it holds. The count follows the inner length field of 4
    // or 8 bytes, which is why at least 6 or 10 bytes are needed. Read as signed, FFFE is -2 and
    // marks merged transparency.
    uint64_t p = pos + (wide ? 8 : 4);
    const int16_t count = int16_t(BE16(U(Take(*source, p, 2, size))));
    mergedTransparency = count < 0;
  }
  pos = layersStart + layerBytes;

  l->compression = BE16(U(Take(*source, pos, 2, size)));
  // Prediction is refused for 1-bit rows because Unpredict has no case for them and would leave
  // them as they are.
  if (l->compression > 3 || (l->compression == 3 && l->depth == 1))
    Fail(kKSQFormatError);
  // Bits are rounded up to whole bytes: a 1-bit row of 10 pixels takes (10 + 7) / 8 = 2. With the
  // limits checked above, 56 planes of 300,000 rows of 1,200,000 bytes come to about 2 * 10^13, so
  // the products below fit 64 bits easily.
  l->rowBytes = (uint64_t(l->width) * uint64_t(l->depth) + 7) / 8;
  const uint64_t planeBytes = l->rowBytes * uint64_t(l->height);
  l->planeOffsets.resize(size_t(l->planes));
  if (l->compression == 0) {
    if (planeBytes * uint64_t(l->planes) > size - pos)
      Fail(kKSQFormatError);
    for (int c = 0; c < l->planes; ++c)
      l->planeOffsets[size_t(c)] = pos + planeBytes * uint64_t(c);
  } else if (l->compression == 1) {
    const uint64_t rows = uint64_t(l->planes) * uint64_t(l->height);
    const uint64_t entry = wide ? 4 : 2;
    // Tested before the table is read and rowCounts is sized, so both stay in proportion to the
    // source.
    if (rows * entry > size - pos)
      Fail(kKSQFormatError);
    const std::string table = Take(*source, pos, rows * entry, size);
    l->rowCounts.resize(size_t(rows));
    for (uint64_t r = 0; r < rows; ++r)
      l->rowCounts[size_t(r)] = wide ? BE32(U(table) + r * 4) : BE16(U(table) + r * 2);
    // Take has moved pos past the table, so this is where plane 0 begins. No plane start is
    // stored: each one is the sum of all row counts before it. Since offsets only grow, checking
    // the end of each plane covers every row in it.
    uint64_t offset = pos;
    for (int c = 0; c < l->planes; ++c) {
      l->planeOffsets[size_t(c)] = offset;
      for (int64_t y = 0; y < l->height; ++y)
        offset += l->rowCounts[size_t(c) * size_t(l->height) + size_t(y)];
      if (offset > size)
        Fail(kKSQFormatError);
    }
  } else {
    const uint64_t entry = wide ? 8 : 4;
    const std::string table = Take(*source, pos, uint64_t(l->planes) * entry, size);
    l->planeLengths.resize(size_t(l->planes));
    uint64_t offset = pos;
    for (int c = 0; c < l->planes; ++c) {
      l->planeLengths[size_t(c)] = wide ? BE64(U(table) + c * 8) : BE32(U(table) + c * 4);
      l->planeOffsets[size_t(c)] = offset;
      // Lengths can be any 64-bit value in version 2, so the sum is never formed before the test.
      // Offset never exceeds size, which keeps the subtraction from wrapping.
      if (l->planeLengths[size_t(c)] > size - offset)
        Fail(kKSQFormatError);
      offset += l->planeLengths[size_t(c)];
    }
  }
  // The extra planes: the merged transparency first, then alpha and spot
  // channels as the display information says.
  int extra = l->colorPlanes;
  if (mergedTransparency && extra < l->planes)
    l->transparency = extra++;
  // Kinds are counted from the first plane after the transparency, which has no entry of its own
  // here. With colour planes 0 to 2, transparency 3 and kinds {2, 0}, plane 4 is a spot channel
  // and plane 5 alpha. A plane without a kind counts as alpha.
  for (int c = extra, k = 0; c < l->planes; ++c, ++k)
    (size_t(k) < kinds.size() && kinds[size_t(k)] == 2 ? l->spotPlanes : l->alphaPlanes)
        .push_back(c);
  // A multichannel document's planes are its channels: each one is also
  // handed out as a channel of its own.
  if (l->mode == 7)
    for (int c = 0; c < l->colorPlanes; ++c)
      l->alphaPlanes.insert(l->alphaPlanes.begin() + c, c);
  return l;
}

// --- TIFF --------------------------------------------------------------------------------

namespace {

// The object behind libtiff's handle argument. The source has no position of its own, so the one
// libtiff expects is kept here, one per handle, and several handles can read the same source
// without disturbing each other.
struct TIFFClient {
  std::shared_ptr<ByteSource> source;
  uint64_t position = 0;
};

tsize_t ClientRead(thandle_t h, tdata_t buffer, tsize_t n) {
  auto* c = static_cast<TIFFClient*>(h);
  // A read across the end is cut short and one past it gives 0, as with a file; -1 is kept for a
  // source that failed.
  const uint64_t size = c->source->Size();
  const uint64_t take =
      c->position >= size ? 0 : std::min<uint64_t>(uint64_t(n), size - c->position);
  if (take && !c->source->Read(c->position, buffer, take))
    return -1;
  c->position += take;
  return tsize_t(take);
}
tsize_t ClientWrite(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t ClientSeek(thandle_t h, toff_t offset, int whence) {
  auto* c = static_cast<TIFFClient*>(h);
  // Offsets are unsigned, so a step backwards arrives as a very large number and the addition
  // wraps to the right place. A position beyond the end is allowed, and reads there give 0 bytes.
  const uint64_t base = whence == SEEK_CUR   ? c->position
                        : whence == SEEK_END ? c->source->Size()
                                             : 0;
  c->position = base + offset;
  return c->position;
}
int ClientClose(thandle_t) { return 0; }
toff_t ClientSize(thandle_t h) { return static_cast<TIFFClient*>(h)->source->Size(); }
// Answering 0 says that the file can't be mapped, so libtiff goes through ClientRead.
int ClientMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void ClientUnmap(thandle_t, tdata_t, toff_t) {}

void Silence(const char*, const char*, va_list) {}

/// One libtiff handle over a source, with the client it reads through.
struct TIFFHandle {
  std::unique_ptr<TIFFClient> client;
  TIFF* tif = nullptr;
  TIFFHandle() = default;
  TIFFHandle(const TIFFHandle&) = delete;
  TIFFHandle& operator=(const TIFFHandle&) = delete;
  // Closing calls back into the client, so it must happen in this body, before the members are
  // destroyed. Copying is disabled because two owners would close the same handle twice.
  ~TIFFHandle() {
    if (tif)
      TIFFClose(tif);
  }
};

/// Opens the source's first image. No one buffer libtiff makes for it (a
/// strip, a tile, a table) may be larger than the read budget's largest
/// allocation, or than the file when the file is larger: raw strip bytes
/// come from the file, decoded ones are read in pieces.
std::unique_ptr<TIFFHandle> OpenHandle(const std::shared_ptr<ByteSource>& source) {
  auto h = std::make_unique<TIFFHandle>();
  h->client.reset(new TIFFClient{source, 0});
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr)
    return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(
      options, tmsize_t(std::max<uint64_t>(plat::budget::kMaxAllocationBytes, source->Size())));
  h->tif = TIFFClientOpenExt("document", "rm", h->client.get(), ClientRead, ClientWrite, ClientSeek,
                             ClientClose, ClientSize, ClientMap, ClientUnmap, options);
  // libtiff takes the options over while opening, so they can be freed whether or not the open
  // succeeded.
  TIFFOpenOptionsFree(options);
  return h->tif ? std::move(h) : nullptr;
}

// What OpenTIFF learned from the tags, in the form the two row readers need. The flags describe
// how stored samples differ from the values handed out, and TIFFRows applies them sample by
// sample; rgba selects TIFFRGBARows instead, which uses none of them. The handle here serves the
// tags, while readers open handles of their own from the source.
struct TIFFLayout : Layout {
  std::shared_ptr<ByteSource> source;
  std::unique_ptr<TIFFHandle> handle;
  int samples = 1;
  bool separate = false;
  bool floating = false;
  bool minIsWhite = false;
  bool signedLab = false;
  bool inverted = false; // CMYK: stored as ink
  bool rgba = false;     // tiled and other layouts: libtiff's RGBA reading, band by band
  uint32_t rowsPerStrip = 1;
  uint32_t bandRows = 1; // RGBA: rows read at a time
  std::unique_ptr<RowReader> Open(const std::vector<int>& planes) override;
};

/// Rows of a stripped file, decoded a scanline at a time: a strip is never
/// held whole, and a strip no wanted row falls in is never decoded. Each
/// reader has handles of its own (one per plane of a file stored plane by
/// plane), so that every handle moves forward through its strips.
class TIFFRows : public RowReader {
public:
  TIFFRows(TIFFLayout& l, const std::vector<int>& planes) : fL(l), fPlanes(planes) {
    fSkipPlanes = planes.size();
    fSkipWidth = l.width;
    const uint64_t rowBytes = fL.separate ? (uint64_t(fL.width) * uint64_t(fL.depth) + 7) / 8
                                          : (uint64_t(fL.width) * uint64_t(fL.depth) * uint64_t(fL.samples) + 7) / 8;
    const size_t handles = fL.separate ? planes.size() : 1;
    for (size_t i = 0; i < handles; ++i) {
      Cursor& c = fCursors.emplace_back();
      c.handle = OpenHandle(fL.source);
      if (!c.handle)
        Fail(kKSQFormatError);
      c.sample = fL.separate ? uint16_t(planes[i]) : 0;
      // Next indexes the row by the layout's own figures while libtiff writes by its own, so the
      // buffer takes the larger of the two. For 100 pixels of four 16-bit samples the layout's
      // figure is 800 bytes interleaved, or 200 when planes are stored apart.
      const uint64_t scanline = std::max<uint64_t>(rowBytes, uint64_t(TIFFScanlineSize64(c.handle->tif)));
      if (!plat::budget::MayAllocate(scanline))
        Fail(kKSQMemoryError);
      c.row.resize(size_t(scanline));
    }
  }

  bool Next(const std::vector<float*>& rows) override {
    for (Cursor& c : fCursors)
      if (!Decode(c, uint32_t(fY)))
        return false;
    for (size_t i = 0; i < fPlanes.size(); ++i) {
      const int plane = fPlanes[i];
      const uint8_t* row = fCursors[fL.separate ? i : 0].row.data();
      const int step = fL.separate ? 1 : fL.samples;
      // In interleaved rows plane p of pixel x is sample x * samples + p: with 4 samples, plane 1
      // of pixel 2 is sample 9. Planes stored apart have a row buffer each, so there the index is
      // simply x.
      const int first = fL.separate ? 0 : plane;
      float* out = rows[i];
      for (int64_t x = 0; x < fL.width; ++x) {
        const int64_t index = x * step + first;
        float v;
        switch (fL.depth) {
        case 1: v = (row[index >> 3] & (0x80 >> (index & 7))) ? 1.f : 0.f; break;
        case 16: {
          uint16_t s;
          // libtiff has already put 16- and 32-bit samples into the host's byte order, so they are
          // copied as they are, unlike the big-endian rows of documents.
          std::memcpy(&s, row + index * 2, 2);
          v = s / 65535.f;
          break;
        }
        case 32: {
          if (fL.floating) {
            std::memcpy(&v, row + index * 4, 4);
            v = v != v ? 0.f : std::clamp(v, 0.f, 1.f);
          } else {
            uint32_t s;
            std::memcpy(&s, row + index * 4, 4);
            // The division is done in double, as float can't represent 4294967295 exactly.
            v = float(s / 4294967295.0);
          }
          break;
        }
        default: v = row[index] / 255.f; break;
        }
        // Only the first plane is turned over, since the extra planes that follow it don't share
        // its meaning. The same holds for ink below, where planes from 4 on are left alone.
        if (fL.minIsWhite && plane == 0)
          v = 1.f - v;
        if (fL.inverted && plane < 4)
          v = 1.f - v;
        // The 8-bit a and b values are stored signed and handed out with 128 as their zero.
        // Rounding recovers the stored byte: 246 means -10 and becomes 118 / 255, and 0 becomes
        // 128 / 255.
        if (fL.signedLab && (plane == 1 || plane == 2) && fL.depth == 8)
          v = float(int8_t(uint8_t(std::lround(v * 255.f))) + 128) / 255.f;
        out[x] = v;
      }
    }
    ++fY;
    return true;
  }

  /// Nothing is decoded for a row passed over: the next wanted row decodes
  /// what it needs of its strip.
  bool SkipRow() override {
    ++fY;
    return true;
  }

private:
  struct Cursor {
    std::unique_ptr<TIFFHandle> handle;
    uint16_t sample = 0;
    uint32_t next = UINT32_MAX; // the row the handle decodes next, within its strip
    std::vector<uint8_t> row;
  };

  /// Row y of the cursor's plane into its row buffer. Codecs decode a strip
  /// from its start: rows of the strip before y that were not decoded yet
  /// are decoded over the same buffer.
  bool Decode(Cursor& c, uint32_t y) {
    const uint32_t rps = fL.rowsPerStrip;
    const uint32_t strip = y / rps;
    uint32_t from = strip * rps;
    // Goes on from where the handle stands only if that is in the same strip and not past y. With
    // 8 rows to a strip and y = 13, next = 10 decodes rows 10 to 13, while next = 5 belongs to the
    // strip before, so decoding starts at row 8.
    if (c.next != UINT32_MAX && c.next <= y && c.next / rps == strip)
      from = c.next;
    for (uint32_t r = from; r <= y; ++r) {
      if ((r & 1023) == 0 && Halted())
        Fail(kKSQHalted);
      if (TIFFReadScanline(c.handle->tif, c.row.data(), r, c.sample) < 0) {
        // After a failure the decoder's place in the strip is unknown, so the next call must begin
        // at the start of a strip.
        c.next = UINT32_MAX;
        return false;
      }
    }
    c.next = y + 1;
    return true;
  }

  TIFFLayout& fL;
  std::vector<int> fPlanes;
  std::vector<Cursor> fCursors;
  int64_t fY = 0;
};

/// Rows of the layouts libtiff's RGBA reading serves (tiles, and colour
/// models the strip reader does not know), a band of rows at a time: the
/// band of the next wanted row is read when it is reached, bands no wanted
/// row falls in are never read.
class TIFFRGBARows : public RowReader {
public:
  TIFFRGBARows(TIFFLayout& l, const std::vector<int>& planes) : fL(l), fPlanes(planes) {
    fSkipPlanes = planes.size();
    fSkipWidth = l.width;
    fHandle = OpenHandle(fL.source);
    char message[1024] = {};
    if (!fHandle || !TIFFRGBAImageOK(fHandle->tif, message) ||
        !TIFFRGBAImageBegin(&fImage, fHandle->tif, 0, message))
      Fail(kKSQFormatError);
    fBegun = true;
    // Has libtiff deliver each band with its top row first, so the rows in fBand run in output
    // order.
    fImage.req_orientation = ORIENTATION_TOPLEFT;
    // Stored bottom to top: the file's rows of output row y lie at height − 1 − y.
    fFlipped = fImage.orientation == ORIENTATION_BOTLEFT || fImage.orientation == ORIENTATION_BOTRIGHT ||
               fImage.orientation == ORIENTATION_LEFTBOT || fImage.orientation == ORIENTATION_RIGHTBOT;
    fBand.resize(size_t(fL.width) * fL.bandRows);
  }
  // The image refers to the open TIFF and has to be ended first; fHandle closes it only after this
  // body.
  ~TIFFRGBARows() override {
    if (fBegun)
      TIFFRGBAImageEnd(&fImage);
  }

  bool Next(const std::vector<float*>& rows) override {
    const uint32_t y = uint32_t(fY);
    if (fBandFirst == UINT32_MAX || y < fBandFirst || y >= fBandFirst + fBandCount) {
      const uint32_t band = y / fL.bandRows;
      const uint32_t first = band * fL.bandRows;
      // The last band may be shorter. With height 100 and bands of 16, row 98 gives first = 96 and
      // count = 4. In a flipped file those rows start at 100 - 96 - 4 = 0, and the band at 16
      // starts at 100 - 16 - 16 = 68.
      const uint32_t count = std::min<uint32_t>(fL.bandRows, uint32_t(fL.height) - first);
      fImage.col_offset = 0;
      fImage.row_offset = int(fFlipped ? uint32_t(fL.height) - first - count : first);
      // Forgets the old band before the buffer is written over, so that a failed read can't leave
      // a mix of two bands marked as valid.
      fBandFirst = UINT32_MAX;
      if (Halted())
        Fail(kKSQHalted);
      if (!TIFFRGBAImageGet(&fImage, fBand.data(), uint32_t(fL.width), count))
        return false;
      fBandFirst = first;
      fBandCount = count;
    }
    const uint32_t* px = fBand.data() + size_t(y - fBandFirst) * size_t(fL.width);
    for (size_t i = 0; i < fPlanes.size(); ++i) {
      const int plane = fPlanes[i];
      float* out = rows[i];
      for (int64_t x = 0; x < fL.width; ++x) {
        const uint32_t p = px[x];
        const uint32_t v = plane == 0 ? TIFFGetR(p) : plane == 1 ? TIFFGetG(p) : plane == 2 ? TIFFGetB(p) : TIFFGetA(p);
        out[x] = float(v) / 255.f;
      }
    }
    ++fY;
    return true;
  }

  bool SkipRow() override {
    ++fY;
    return true;
  }

private:
  TIFFLayout& fL;
  std::vector<int> fPlanes;
  std::unique_ptr<TIFFHandle> fHandle;
  TIFFRGBAImage fImage{};
  bool fBegun = false, fFlipped = false;
  std::vector<uint32_t> fBand;
  uint32_t fBandFirst = UINT32_MAX, fBandCount = 0;
  int64_t fY = 0;
};

std::unique_ptr<RowReader> TIFFLayout::Open(const std::vector<int>& which) {
  for (int p : which)
    if (p < 0 || p >= planes)
      Fail(kKSQParamError);
  if (rgba)
    return std::unique_ptr<RowReader>(new TIFFRGBARows(*this, which));
  return std::unique_ptr<RowReader>(new TIFFRows(*this, which));
}

} // namespace

std::shared_ptr<Layout> OpenTIFF(const std::shared_ptr<ByteSource>& source) {
  uint8_t h[4];
  if (source->Size() < 8 || !source->Read(0, h, 4))
    return nullptr;
  // The number 42 stands in the third byte of a little-endian file and in the fourth of a
  // big-endian one. BigTIFF files have 43 there and so get null, as does any other format.
  const bool tiff =
      (h[0] == 'I' && h[1] == 'I' && h[2] == 0x2A) || (h[0] == 'M' && h[1] == 'M' && h[3] == 0x2A);
  if (!tiff)
    return nullptr;
  // These handlers belong to the whole process, not to one handle: from here on libtiff prints
  // nothing for any user, and errors show only in return values.
  TIFFSetErrorHandler(Silence);
  TIFFSetWarningHandler(Silence);
  auto l = std::make_shared<TIFFLayout>();
  l->source = source;
  l->handle = OpenHandle(source);
  if (!l->handle)
    Fail(kKSQFormatError);
  TIFF* const tif = l->handle->tif;
  // Width and height have no default in libtiff. If a tag is absent the value stays 0 and the
  // range check below refuses the file.
  uint32_t width = 0, height = 0;
  uint16_t bps = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG,
           format = SAMPLEFORMAT_UINT;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
    photometric = PHOTOMETRIC_MINISBLACK;
  if (width < 1 || height < 1 || width > 300000 || height > 300000 || spp < 1 || spp > 56 ||
      (bps != 1 && bps != 8 && bps != 16 && bps != 32))
    Fail(kKSQFormatError);
  l->width = width;
  l->height = height;
  l->depth = bps;
  l->samples = spp;
  l->planes = spp;
  l->separate = planar == PLANARCONFIG_SEPARATE;
  l->floating = format == SAMPLEFORMAT_IEEEFP;
  switch (photometric) {
  case PHOTOMETRIC_MINISWHITE: l->minIsWhite = true; [[fallthrough]];
  case PHOTOMETRIC_MINISBLACK: l->mode = bps == 1 ? 0 : 1; break;
  case PHOTOMETRIC_RGB: l->mode = 3; break;
  case PHOTOMETRIC_SEPARATED:
    l->mode = 4;
    l->inverted = true;
    break;
  case PHOTOMETRIC_CIELAB:
    l->mode = 9;
    l->signedLab = true;
    break;
  case PHOTOMETRIC_PALETTE: {
    l->mode = 2;
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (bps != 8 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b))
      Fail(kKSQUnsupported);
    l->palette.resize(768);
    for (int i = 0; i < 256; ++i) {
      // The colour map has 16-bit entries, of which the high byte is kept: 0xFFFF becomes 255. The
      // layout is that of a document's palette, 256 reds, then the greens, then the blues.
      l->palette[size_t(i)] = char(r[i] >> 8);
      l->palette[size_t(256 + i)] = char(g[i] >> 8);
      l->palette[size_t(512 + i)] = char(b[i] >> 8);
    }
    break;
  }
  // Colour models without a mode here, such as YCbCr, are marked -1, which sends them to libtiff's
  // RGBA reading below.
  default: l->mode = -1; break;
  }
  // Bitmap documents store 1 as black; a min-is-black bilevel TIFF is turned over.
  if (l->mode == 0)
    l->minIsWhite = !l->minIsWhite;

  uint32_t count = 0;
  void* data = nullptr;
  // The data belongs to libtiff and lasts only as long as the handle keeps it, so it's copied. The
  // same holds for the XMP packet.
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &count, &data) && data && count)
    l->icc.assign(static_cast<const char*>(data), count);
  if (TIFFGetField(tif, TIFFTAG_XMLPACKET, &count, &data) && data && count)
    l->xmp.assign(static_cast<const char*>(data), count);
  float resolution = 0;
  uint16_t unit = RESUNIT_INCH;
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resolution) && resolution > 0) {
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Per centimetre to per inch: 100 becomes 254. A file without a usable value keeps the
    // layout's default.
    l->resolution = unit == RESUNIT_CENTIMETER ? resolution * 2.54 : resolution;
  }

  const bool unusual =
      TIFFIsTiled(tif) || l->mode < 0 ||
      (photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_SEPARATED &&
       photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_MINISWHITE &&
       photometric != PHOTOMETRIC_CIELAB && photometric != PHOTOMETRIC_PALETTE);
  if (unusual) {
    // Tiled and other layouts: libtiff's RGBA reading, a band of rows at a
    // time (a row of tiles, or a strip), within the largest allocation.
    uint32_t bandRows = 0;
    if (TIFFIsTiled(tif))
      TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandRows);
    else
      TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &bandRows);
    // A row takes 4 bytes per pixel in the band buffer. Both limits are at least 1, so the clamp
    // is valid and a missing or zero tile length still gives one row. An absent strip height
    // defaults to the largest 32-bit number and is cut to the image height.
    const uint64_t most = std::max<uint64_t>(1, plat::budget::kMaxAllocationBytes / (uint64_t(width) * 4));
    l->bandRows = uint32_t(std::clamp<uint64_t>(bandRows, 1, std::min<uint64_t>(most, height)));
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message))
      Fail(kKSQFormatError);
    l->rgba = true;
    // From here the layout describes what TIFFRGBARows delivers rather than what the file stores:
    // 8-bit red, green, blue and alpha as planes 0 to 3. These values replace those taken from the
    // tags above.
    l->mode = 3;
    l->depth = 8;
    l->planes = 4;
    l->colorPlanes = 3;
    l->transparency = 3;
    return l;
  }
  uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  // By default the whole image is one strip, given as the largest 32-bit number, hence the cut to
  // height. At least 1 is needed because TIFFRows::Decode divides by it.
  l->rowsPerStrip = std::max<uint32_t>(1, std::min<uint32_t>(rowsPerStrip, height));
  l->colorPlanes = ColorPlanesOf(l->mode, l->planes);
  if ((l->mode == 3 || l->mode == 9) && spp < 3)
    Fail(kKSQFormatError);
  if (l->mode == 4 && spp < 4)
    Fail(kKSQFormatError);
  uint16_t extraCount = 0;
  uint16_t* extraKinds = nullptr;
  TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  for (int c = l->colorPlanes; c < l->planes; ++c) {
    const int k = c - l->colorPlanes;
    // Only the first extra sample can be the transparency, and only if the file declares it as
    // alpha. An RGB file with 5 samples of kinds unassociated alpha and unspecified gets
    // transparency 3 and alpha channel 4; without the tag, both are alpha channels.
    const bool merged =
        k == 0 && k < extraCount && extraKinds &&
        (extraKinds[k] == EXTRASAMPLE_ASSOCALPHA || extraKinds[k] == EXTRASAMPLE_UNASSALPHA);
    if (merged)
      l->transparency = c;
    else
      l->alphaPlanes.push_back(c);
  }
  return l;
}

} // namespace ksq
