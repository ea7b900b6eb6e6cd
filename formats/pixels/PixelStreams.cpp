//===- formats/pixels/PixelStreams.cpp - Forms of buffers outside memory ---===//
//
// The serialised form comes from preference files, so every field of it is
// checked before memory is taken: the layout, the channel count, the sample
// count against the geometry, the cap and the bytes the container still
// holds. Sizes are 64-bit throughout.
//
//===----------------------------------------------------------------------===//
#include "formats/pixels/PixelStreams.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "formats/kernels/memory/BNMemory.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/support/CBlock.h"
#include "framework/runtime/CError.h"
#include "framework/support/Memory.h"

namespace Velmira {

// The header's extern declaration gives this constant external linkage; without it, a const at
// namespace scope would be private to this file.
const char* const kCorruptedStreamError = "Corrupted stream";

namespace {

constexpr bool kLittleHost = std::endian::native == std::endian::little;

/// Sets a stream's byte order for a scope and puts the old one back.
class ByteOrder {
public:
  ByteOrder(Tarvo::CStream& stream, bool bigEndian) : fStream(stream), fOld(stream.fByteSwap) {
    // Bytes are swapped when the stream's order differs from the host's. On a little-endian host
    // bigEndian sets the flag and little-endian clears it; on a big-endian host it is the other
    // way round.
    stream.fByteSwap = bigEndian == kLittleHost;
  }
  // Runs when a read or write throws as well, so the caller's byte order comes back on every way
  // out of the scope.
  ~ByteOrder() { fStream.fByteSwap = fOld; }
  ByteOrder(const ByteOrder&) = delete;
  ByteOrder& operator=(const ByteOrder&) = delete;

private:
  Tarvo::CStream& fStream;
  bool fOld;
};

// The closing zero of both names belongs to the bytes compared, so a longer name that merely
// starts the same way does not match.
constexpr char kMarkerName[9] = {'T', 'o', 'v', 'i', 'k', '_', 'C', 'M', 0};
constexpr char kICCName[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};

/// The output of ToJPEGBlockWithProfile: bytes at a position that only
/// moves forward, the block grown when a write passes its end.
class BlockWriter {
public:
  explicit BlockWriter(Tarvo::CMemoryBlock& block) : fBlock(block) {}
  // The address is taken after the block has grown, since growing may move its memory. It holds
  // only until the next growth, so it must not be kept across calls.
  uint8_t* Reserve(uint64_t n) {
    if (fPosition + n > fBlock.Size())
      fBlock.BaseAlloc((unsigned long)(fPosition + n), true);
    uint8_t* at = static_cast<uint8_t*>(fBlock.Data()) + fPosition;
    fPosition += n;
    return at;
  }
  // Written high byte first by hand, so the host's byte order does not matter: 0xFFE2 is stored as
  // FF E2.
  void Put16(uint16_t v) {
    uint8_t* at = Reserve(2);
    at[0] = uint8_t(v >> 8);
    at[1] = uint8_t(v);
  }
  void Put(const void* bytes, uint64_t n) {
    if (n)
      std::memcpy(Reserve(n), bytes, n);
  }
  /// n bytes from the input's read position.
  void Copy(Tarvo::CContainer& in, uint64_t n) {
    while (n > 0) {
      // Pieces of at most 1 MiB keep the growth in step with what is actually read: if the input
      // fails, only the current piece has been reserved beyond the data.
      const unsigned long part = (unsigned long)std::min<uint64_t>(n, 1u << 20);
      in.Get(Reserve(part), part);
      n -= part;
    }
  }
  // Enlarges the block without moving the write position, which makes room for inserted bytes
  // while the space for the rest of the image stays.
  void Grow(uint64_t n) { fBlock.BaseAlloc((unsigned long)(fBlock.Size() + n), true); }
  // The old bytes stay in the block until they are overwritten, which is why ClearTail follows a
  // restart.
  void Restart() { fPosition = 0; }
  /// Clears what lies past the written bytes; the block keeps its size.
  void ClearTail() {
    if (fPosition < fBlock.Size())
      std::memset(static_cast<uint8_t*>(fBlock.Data()) + fPosition, 0, fBlock.Size() - fPosition);
  }

private:
  Tarvo::CMemoryBlock& fBlock;
  uint64_t fPosition = 0;
};

} // namespace

// --- Serialised form ---------------------------------------------------------------------

void Pixels::Serialize(Tarvo::CContainer* container) const {
  if (!container)
    return;
  // A file-backed buffer is written through a decoded copy. When decoding fails nothing is
  // written, and the caller is not told.
  if (!data) {
    if (path.NotEmpty())
      if (PixelsPtr loaded = CreateInMemoryPixels(true, nullptr))
        loaded->Serialize(container);
    return;
  }
  const uint64_t n = ByteCount();
  const uint8_t* base = Base();
  // The byte count is stored in 32 bits, so a larger buffer is left out entirely rather than
  // written with a cut count.
  if (n > UINT32_MAX || (n && !base))
    return;
  // A block shorter than the geometry implies would be read past its end by the Put below.
  if (data->kind == PixelData::kBlock && (!data->block || data->block->Size() < n))
    return;
  ByteOrder little(*container, false);
  // The order of these fields is the stream format and must match FromUncompressedStream. Note
  // that height comes before width.
  container->Put_num32(format);
  container->Put_num32(channels);
  container->Put_unum32(height);
  container->Put_unum32(width);
  container->Put_unum32(rowBytes);
  container->Put_num32(colorSpace);
  container->Put_unum32(colorManaged ? 1 : 0);
  container->Put_unum32(uint32_t(n));
  if (n)
    container->Put(base, (unsigned long)n);
}

PixelsPtr Pixels::FromUncompressedStream(Tarvo::CContainer* container, uint32_t) {
  if (!container)
    return PixelsPtr();
  try {
    // Declared inside the try block, so the stream's old byte order is back before the handler
    // returns.
    ByteOrder little(*container, false);
    const int32_t format = container->Get_num32();
    const int32_t channels = container->Get_num32();
    const uint32_t height = container->Get_unum32();
    const uint32_t width = container->Get_unum32();
    const uint32_t rowBytes = container->Get_unum32();
    const int32_t colorSpace = container->Get_num32();
    const bool colorManaged = container->Get_unum32() != 0;
    const uint32_t n = container->Get_unum32();
    if ((format != kPlanar && format != kChunky) || channels < 1 || channels > 64)
      return PixelsPtr();
    // Rows must hold their pixels, and N must be exactly what the geometry
    // implies and what the container still holds.
    const uint64_t rowNeeded = format == kChunky ? uint64_t(width) * uint32_t(channels) : width;
    // Chunky rows already hold their channels, whereas planar rows are repeated once for each. Ten
    // by four pixels of three channels need at least 30 bytes a row when chunky, and rowBytes 32
    // implies 128 bytes; planar rows of 12 bytes imply 12 * 4 * 3 = 144.
    const uint64_t implied =
        format == kChunky ? uint64_t(rowBytes) * height : uint64_t(rowBytes) * height * uint32_t(channels);
    if (rowBytes < rowNeeded || implied != n || n > kMaxPixelsBytes ||
        n > container->GetLength() - container->GetPosition())
      return PixelsPtr();
    // Starts from an empty buffer and sets the fields by hand, so the row size read from the
    // stream is kept, padding included.
    PixelsPtr pixels = Make(0, 0, false, kColorSpaceNone, kNone, false, 0, false);
    pixels->format = Format(format);
    pixels->channels = channels;
    pixels->height = height;
    pixels->width = width;
    pixels->rowBytes = rowBytes;
    pixels->colorSpace = colorSpace;
    pixels->colorManaged = colorManaged;
    // The shared pointer owns the block before anything is read into it, so a read that throws
    // frees it.
    boost::shared_ptr<Tarvo::CMemoryBlock> block(new Tarvo::CMemoryBlock(n));
    if (n)
      container->Get(block->Data(), n);
    pixels->SetPixelsAsMemoryBlock(block, true);
    return pixels;
  } catch (...) {
    // Failures of reading and allocation become an empty answer. The read position stays wherever
    // reading stopped, so a caller that wants to try something else must restore it.
    return PixelsPtr();
  }
}

// --- JPEG --------------------------------------------------------------------------------

namespace {
/// Set before main by the format layer, read afterwards.
JPEGStreamProcs gJPEGStream;
} // namespace

JPEGStreamProcs SetJPEGStreamProcs(const JPEGStreamProcs& procs) {
  const JPEGStreamProcs old = gJPEGStream;
  gJPEGStream = procs;
  return old;
}

void MakeSRGBProfileData(void*& data, unsigned long& size) {
  // Built on the first call; the vector is not resized afterwards, so the address handed out stays
  // valid. Callers share this one copy and must not write to it.
  static std::vector<uint8_t> payload = [] {
    const ICCProfile icc = ColorProfile::GetDefaultRGBProfile().AsICCProfile();
    const unsigned long bytes = icc.block ? icc.Size() : 0;
    // The 14 bytes in front are the 12-byte name, the sequence number and the count. Without a
    // profile block the payload is just those 14 bytes.
    std::vector<uint8_t> segment(bytes + 14);
    std::memcpy(segment.data(), kICCName, 12);
    segment[12] = 1;
    segment[13] = 1;
    if (bytes)
      std::memcpy(segment.data() + 14, icc.Data(), bytes);
    return segment;
  }();
  data = payload.data();
  size = payload.size();
}

bool Pixels::ToJPEGStream(Tarvo::CContainer* container, int32_t quality, bool embedProfile) {
  return gJPEGStream.compress && gJPEGStream.compress(shared_from_this(), container, quality, embedProfile);
}

bool Pixels::ToJPEGBlock(Tarvo::CMemoryBlock& block) {
  Tarvo::CBlockContainer container(block);
  // The higher quality applies only when both sides are at most 256: 256 × 256 gets 12 and 300 ×
  // 200 gets 7.
  return ToJPEGStream(&container, width <= 256 && height <= 256 ? 12 : 7, true);
}

PixelsPtr Pixels::FromJPEGStream(Tarvo::CContainer* container, uint32_t size, bool readMetadata) {
  if (!gJPEGStream.decompress)
    return PixelsPtr();
  return gJPEGStream.decompress(container, size, readMetadata, true, true);
}

PixelsPtr Pixels::FromJPEGStreamToDraw(Tarvo::CContainer* container, uint32_t longSide, uint32_t shortSide) {
  if (gJPEGStream.decompressToDraw && container) {
    // A failed decode may already have moved the read position, so it is put back before the plain
    // decoder reads the same image.
    const uint64_t start = container->GetPosition();
    if (PixelsPtr pixels = gJPEGStream.decompressToDraw(container, longSide, shortSide))
      return pixels;
    container->SetReadPosition(start);
  }
  return FromJPEGStream(container, 0, false);
}

PixelsPtr Pixels::FromJPEGFile(const Tarvo::CString& path, uint32_t size) {
  if (!gJPEGStream.decompress)
    return PixelsPtr();
  try {
    Tarvo::CFile file(path);
    Tarvo::CFileContainer container(file, Tarvo::kFileRead, Tarvo::kDataFork, 0);
    // The fourth argument is false, so only the geometry is filled in.
    PixelsPtr pixels = gJPEGStream.decompress(&container, size, true, false, true);
    if (!pixels)
      return PixelsPtr();
    // Setting the path makes the buffer file-backed: the drawing and resizing operations decode
    // from it when they need samples.
    pixels->path = path;
    return pixels;
  } catch (...) {
    return PixelsPtr();
  }
}

void ToJPEGBlockWithProfile(Tarvo::CContainer* input, uint32_t length, Tarvo::CMemoryBlock& block) {
  Tarvo::CContainer& in = *input;
  // Every walk reads up to the length'th byte, so a shorter input would end
  // in the end-of-data error anyway: raise it before taking the memory.
  if (length > in.GetLength() - in.GetPosition())
    Tarvo::ThrowEndOfData();
  block.BaseAlloc(length, false);
  BlockWriter out(block);
  const uint64_t start = in.GetPosition();
  in.fByteSwap = kLittleHost; // big-endian from here on
  // May be called after segments have been written, even after a profile was inserted: it starts
  // again at both ends, copies length bytes and clears whatever the block has beyond them.
  const auto unchanged = [&] {
    in.SetReadPosition(start);
    out.Restart();
    out.Copy(in, length);
    out.ClearTail();
  };
  if (in.Get_unum16() != 0xFFD8) {
    unchanged();
    return;
  }
  out.Put16(0xFFD8);
  bool inserted = false;
  // In the loop, segment is the input position of the current marker and remaining is the count of
  // image bytes from there on. Both are recomputed after each segment.
  uint64_t segment = in.GetPosition();
  int64_t remaining = int64_t(length) - 2;
  while (remaining > 0) {
    const uint16_t marker = in.Get_unum16();
    const uint16_t field = in.Get_unum16();
    bool drop = false, insert = false;
    if (marker >= 0xFFE0 && marker <= 0xFFEF) {
      // A segment's length field counts itself but not the marker: 2 bytes of length, 9 of name
      // and 1 of flag make 12.
      if (field == 12) {
        char name[9];
        in.Get(name, 9);
        if (std::memcmp(name, kMarkerName, 9) == 0) {
          const bool flag = in.Get_unum8() != 0;
          // Both use inserted as it stood before this segment, so the marker that triggers the
          // insertion is itself kept and only later ones are dropped. A marker with a zero flag is
          // copied while nothing has been inserted.
          drop = inserted;
          insert = !inserted && flag;
        }
      } else if (field > 13) {
        // A field above 13 leaves room for the 12 bytes of the name after the length itself.
        char id[12];
        in.Get(id, 12);
        if (std::memcmp(id, kICCName, 12) == 0) {
          // This also undoes an earlier insertion, so the result does not end up with two
          // profiles.
          unchanged();
          return;
        }
      }
    }
    if (insert) {
      void* profile;
      unsigned long size;
      MakeSRGBProfileData(profile, size);
      // The segment's length field has 16 bits and includes itself, so the payload may be at most
      // 65533 bytes. A larger one is not inserted, and the marker is copied as usual.
      if (size + 2 <= 0xFFFF) {
        // The extra 4 bytes are the marker and the length field. A payload of 3014 bytes grows the
        // block by 3018 and is stored with length 3016.
        out.Grow(size + 4);
        out.Put16(0xFFE2);
        out.Put16(uint16_t(size + 2));
        out.Put(profile, size);
        inserted = true;
      }
    }
    if (!drop) {
      // The checks above read into the segment, so the copy has to go back to its marker.
      in.SetReadPosition(segment);
      // These markers end the walk: what follows them is copied whole instead of being read as
      // segments.
      if (marker == 0xFFD8 || marker == 0xFFD9 || marker == 0xFFDA) {
        out.Copy(in, uint64_t(remaining));
        break;
      }
      // Two bytes are added for the marker, which the length field leaves out: a field of 12
      // copies 14 bytes. The cap keeps a last segment that claims too much within the image.
      const uint64_t n = std::min<uint64_t>(uint64_t(remaining), uint64_t(field) + 2);
      if (n == 0)
        throw Tarvo::CError(kCorruptedStreamError, false, true);
      out.Copy(in, n);
    }
    // A dropped segment needs no seek: its marker, length, name and flag, 2 + 2 + 9 + 1 bytes,
    // have been read, which is exactly its 14 bytes.
    segment = in.GetPosition();
    remaining = int64_t(length) - int64_t(segment - start);
  }
  // Dropped segments leave the image shorter than the block, so the rest is zeroed.
  out.ClearTail();
}

// --- PNG pixmaps -------------------------------------------------------------------------

PixelsPtr Pixels::FromPNGPixmap(const Tarvo::CMemoryPixmap* pixmap) {
  if (!pixmap)
    return PixelsPtr();
  // Created outside the try block so that the handler can still return it. A pixmap that is
  // present therefore gives a buffer even on failure, possibly with geometry but no samples, and
  // callers have to check for them.
  PixelsPtr pixels = Make(0, 0, false, kColorSpaceNone, kNone, false, 0, false);
  try {
    // Negative values from the pixmap count as 0; converted directly to unsigned they would become
    // huge sizes.
    const uint32_t planes = uint32_t(std::max(pixmap->GetPlanes(), 0));
    pixels->format = kPlanar;
    pixels->channels = int32_t(planes);
    pixels->height = uint32_t(std::max(pixmap->GetHeight(), 0));
    pixels->width = uint32_t(std::max(pixmap->GetWidth(), 0));
    // One or two planes are gray, the second being alpha; three or more are taken as RGB.
    pixels->colorSpace = planes < 3 ? kGrayscale : kRGB;
    pixels->colorManaged = false;
    pixels->rowBytes = uint32_t(std::max(pixmap->GetRowBytes(), 0));
    if (pixels->rowBytes < pixels->width)
      return pixels;
    const uint64_t plane = uint64_t(pixels->rowBytes) * pixels->height;
    const uint64_t size = plane * planes;
    if (size > kMaxPixelsBytes)
      return pixels;
    boost::shared_ptr<Tarvo::CMemoryBlock> block(new Tarvo::CMemoryBlock((unsigned long)size));
    pixels->SetPixelsAsMemoryBlock(block, true);
    uint8_t* out = pixels->Base();
    const uint8_t* in = pixmap->Base();
    if (!size)
      return pixels;
    // With four planes of 100 bytes, source bytes 300 to 399 go to 0 and bytes 0 to 299 go to 100.
    // Whole planes are moved, so the row padding stays as it was in the pixmap.
    if (in && (planes == 4 || planes == 2)) {
      // Alpha comes last in the pixmap and first in the buffer.
      Tarvo::MoveData(in + (planes - 1) * plane, out, (unsigned long)plane);
      Tarvo::MoveData(in, out + plane, (unsigned long)(plane * (planes - 1)));
    } else if (in && (planes == 1 || planes == 3)) {
      Tarvo::MoveData(in, out, (unsigned long)size);
    } else {
      std::memset(out, 0, size); // not filled: no old memory shows
    }
    // If the conversion gives nothing, the planar buffer, which is already complete, is returned
    // instead.
    if (PixelsPtr chunky = pixels->ConvertToChunky())
      return chunky;
    return pixels;
  } catch (...) {
    return pixels;
  }
}

// --- JPEG 2000 memory procedures -----------------------------------------------------------

void* JP2KLockMemory(void* handle) { return handle ? static_cast<JP2KMemoryRecord*>(handle)->address : nullptr; }

int32_t JP2KUnlockMemory(void*) { return 0; }

void* JP2KCopyMemory(void* destination, const void* source, std::size_t count) {
  // The kernel takes the source first, the reverse of memcpy, and its count is a signed 32-bit
  // value. That is why longer ranges are moved in pieces of at most 0x40000000 bytes.
  auto move = BNSlot<decltype(&RefBNBlockMove)>(BNMemory, kBNBlockMove);
  auto* d = static_cast<uint8_t*>(destination);
  auto* s = static_cast<const uint8_t*>(source);
  if (d > s && d < s + count) {
    // Overlapping with the destination above: move the last part first.
    while (count > 0) {
      // Going down from the end, each piece is read before a later move can write over it. The
      // count is reduced first because it then is the offset of the piece.
      const std::size_t part = std::min<std::size_t>(count, 0x40000000);
      count -= part;
      move(s + count, d + count, int32_t(part));
    }
    return destination;
  }
  while (count > 0) {
    // When the destination lies below the source, going upwards is the order that reads each piece
    // before it is overwritten.
    const std::size_t part = std::min<std::size_t>(count, 0x40000000);
    move(s, d, int32_t(part));
    s += part;
    d += part;
    count -= part;
  }
  return destination;
}

void* JP2KSetMemory(void* destination, int value, std::size_t count) {
  // With a count of 0 memset is not called, so the destination may then be null.
  if (count)
    std::memset(destination, value & 0xFF, count);
  return destination;
}

} // namespace Velmira
