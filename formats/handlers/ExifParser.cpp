//===- formats/handlers/ExifParser.cpp - EXIF and TIFF structure walker ---===//
#include "formats/handlers/ExifParser.h"

#include <cstring>
#include <memory>

#include "common/BinaryStream.h"
#include "common/ZFileSpec.h"
#include "formats/handlers/FBJPEGStream.h"
#include "formats/handlers/ScratchMem.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "platform/budget/ReadBudget.h"

namespace Velmira {

namespace {

using KelvraCommon::TReadStream;

// Tag (2 bytes), type (2), count (4) and value or offset (4). GetNextTag consumes exactly this
// much, and the walkers multiply by it to find entry i and the link after the last entry.
constexpr unsigned kEntryBytes = 12;
constexpr uint32_t kSignatureHWKN = 0x48574B4E; // 'HWKN', our older files' resource blocks
constexpr uint32_t kSignature8BIM = 0x3842494D; // '8BIM', the resource blocks other programs write

// First half of the key in fVisited: an offset is refused only when it was already walked as the
// same kind of IFD, so a TIFF walk and an EXIF walk may both pass through it once.
enum IFDKind { kKindTIFF = 0, kKindEXIF = 1, kKindInterop = 2 };

enum Tag : unsigned short {
  kNewSubfileType = 254,
  kSubfileType = 255,
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kStripOffsets = 273,
  kOrientation = 274,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kPlanarConfiguration = 284,
  kSubIFDs = 330,
  kJPEGInterchangeFormat = 513,
  kJPEGInterchangeFormatLength = 514,
  kImageResources = 34377,
  kExifIFD = 34665,
  kColorSpace = 40961,
  kInteropIFD = 40965,
  kInteropIndex = 1,
};

enum Type : int32_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kIFDType = 13 };

// The comparison comes first because the subtraction is unsigned: a position past the end must
// give 0 and not wrap to a huge count.
uint64_t BytesLeft(const TReadStream* stream) {
  const uint64_t position = stream->GetPosition(), length = stream->GetLength();
  return position < length ? length - position : 0;
}

/// Puts the stream back where it was when this goes.
class StKeepPosition {
public:
  explicit StKeepPosition(TReadStream* stream) : fStream(stream), fPosition(stream->GetPosition()) {}
  ~StKeepPosition() {
    // Seeking may throw, and this destructor also runs while another exception unwinds, where a
    // second one would terminate the process.
    try {
      fStream->SeekTo((long long)fPosition);
    } catch (...) {
    }
  }
  StKeepPosition(const StKeepPosition&) = delete;
  StKeepPosition& operator=(const StKeepPosition&) = delete;

private:
  TReadStream* fStream;
  uint64_t fPosition;
};

/// A SHORT or LONG value at position; 0 for other types. The position is kept.
uint32_t ReadShortOrLong(TReadStream* stream, int64_t position, EXIFTagType type) {
  // position is what GetNextTag answered. With several values it is the start of the array, so
  // only the first is read: BitsPerSample 8, 8, 8 takes 6 bytes, lies at base + offset, and gives
  // 8. An inline SHORT occupies the first two bytes of the four-byte field in either byte order.
  if (type != kShort && type != kLong)
    return 0;
  StKeepPosition keep(stream);
  stream->SeekTo(position);
  return type == kShort ? stream->Container()->Get_unum16() : stream->Container()->Get_unum32();
}

/// The walk's depth while an IFD is read.
class StDepth {
public:
  // Holds a reference to the parser's counter, so each way out of an IFD, a throw included, takes
  // the level off again.
  explicit StDepth(int& depth) : fDepth(depth) { ++fDepth; }
  ~StDepth() { --fDepth; }
  StDepth(const StDepth&) = delete;
  StDepth& operator=(const StDepth&) = delete;

private:
  int& fDepth;
};

/// Entries of an IFD at position that lie wholly within the data.
long EntriesThatFit(const TReadStream* stream, uint64_t firstEntry, long count) {
  // count must not be negative, since the cast would make it huge; callers test the declared
  // number first. With 100 bytes of data, entries from 10 and 20 declared, 90 / 12 gives 7.
  // Callers see a cut-off IFD by a result below the declared count.
  const uint64_t length = stream->GetLength();
  if (firstEntry >= length)
    return 0;
  return long(std::min<uint64_t>(uint64_t(count), (length - firstEntry) / kEntryBytes));
}

/// Opens a file for reading; null when it cannot be opened.
std::unique_ptr<TReadStream> OpenReadStream(const ZFileSpec& spec) {
  Tarvo::CFile file;
  if (MakeCFileFromZFileSpec(spec, file, false) != 0 || !file.IsValid())
    return nullptr;
  return std::unique_ptr<TReadStream>(KelvraCommon::MakeReadFileStream(file));
}

} // namespace

unsigned long EXIFTypeSize(EXIFTagType type) {
  switch (type) {
  case 1:
  case 2:
  case 6:
  case 7:
    return 1;
  case 3:
  case 8:
    return 2;
  case 4:
  case 9:
  case 11:
  case 13:
    return 4;
  case 5:
  case 10:
  case 12:
    return 8;
  // An unknown type has size 0, so GetNextTag treats its entry as inline and follows no offset for
  // it.
  default:
    return 0;
  }
}

ParseExifData::ParseExifData(bool thumbnailWanted, bool previewWanted)
    : wantThumbnail(thumbnailWanted), wantPreview(previewWanted) {}

ParseExifData::~ParseExifData() {
  thumbnail.reset();
  preview.reset();
}

bool ParseExifData::Enter(int kind, uint64_t position) {
  // One budget covers all three kinds of IFD in a parse. It is tested before inserting, so the set
  // never grows beyond kMaxIFDs.
  if (int(fVisited.size()) >= kMaxIFDs)
    return false;
  return fVisited.emplace(kind, position).second;
}

int64_t ParseExifData::GetNextTag(TReadStream* stream, unsigned short* tag, EXIFTagType* type,
                                  unsigned long* byteSize) {
  Tarvo::CContainer* c = stream->Container();
  *tag = c->Get_unum16();
  *type = EXIFTagType(c->Get_num16());
  // The product is formed in 64 bits: the largest count, 4294967295, times 8 still fits, where 32
  // bits would wrap to a small size that looks inline.
  const uint64_t count = c->Get_unum32();
  const uint64_t size = *type == 0 ? 0 : count * EXIFTypeSize(*type);
  *byteSize = static_cast<unsigned long>(size);
  // Eight bytes of the entry are consumed here, so this is the position of the value field itself.
  const int64_t here = int64_t(stream->GetPosition());
  // Up to four bytes sit in the entry: two SHORTs are inline, while an ASCII text of five bytes is
  // at base + offset. Both branches consume the last four bytes. The answer is not checked against
  // the data's length; whoever reads there has to cope with that.
  if (size > 4)
    return base + int64_t(c->Get_unum32());
  stream->SkipBytes(4);
  return here;
}

// The want flags are the caller's input and must be set before the call; the walk clears them as
// things are found. Whatever was stored before a throw stays in the fields, so damaged data still
// gives partial results.
void ParseExifData::ParseExifStream(TReadStream* stream, bool allowUncompressed) {
  width = height = 0;
  imageWidth = imageHeight = 0;
  orientation = 0;
  fOrientationFound = false;
  fVisited.clear();
  fDepth = 0;
  try {
    // Taken before the first read, because all offsets in the structure count from the byte order
    // mark.
    base = int64_t(stream->GetPosition());
    // Both marks consist of two equal bytes, so they read the same whatever byte order the stream
    // is set to. Everything after them depends on the setting made here, where true selects
    // big-endian.
    const uint16_t order = stream->Container()->Get_unum16();
    if (order == 0x4949)
      stream->SetByteSwap(false);
    else if (order == 0x4D4D)
      stream->SetByteSwap(true);
    else
      return;
    const uint16_t magic = stream->Container()->Get_unum16();
    if (magic != 42 && magic != 0x4F52 && magic != 0x5352)
      return;
    const uint32_t first = stream->Container()->Get_unum32();
    stream->SeekTo(base + int64_t(first));
    ReadTIFFTagBlock(stream, allowUncompressed);
  } catch (...) {
  }
}

void ParseExifData::ReadTIFFTagBlock(TReadStream* stream, bool allowUncompressed) {
  const uint64_t start = stream->GetPosition();
  // The depth is tested first, so an IFD refused for nesting is not marked as walked and may still
  // be reached by a shorter way.
  if (fDepth >= kMaxDepth || !Enter(kKindTIFF, start))
    return;
  StDepth depth(fDepth);
  // Read as signed: a declared count of 32768 or more comes out negative and ends this IFD, as
  // zero does.
  const long declared = stream->Container()->Get_num16();
  if (declared < 1)
    return;
  const long count = EntriesThatFit(stream, start + 2, declared);

  // These belong to this IFD alone, so a thumbnail is never judged by another IFD's compression or
  // strip. width and height are members and keep an earlier IFD's values until an entry here
  // replaces them.
  uint32_t bits = 0, compression = 0, photometric = 0, samples = 0, rowsPerStrip = 0;
  uint32_t stripOffset = 0, stripByteCount = 0, jpegOffset = 0;
  bool planar = false, reduced = false, candidate = false, uncompressedTried = false;

  for (long i = 0; i < count; ++i) {
    // Entry positions are computed from start and not from where the stream stands, because
    // handling an entry may move it anywhere. With start 8, entry 0 lies at 10 and ends at 22.
    const uint64_t after = start + 2 + uint64_t(i + 1) * kEntryBytes;
    // One try per entry: a bad offset costs that entry only, and the loop goes on with the next.
    try {
      stream->SeekTo((long long)(after - kEntryBytes));
      unsigned short tag = 0;
      EXIFTagType type = 0;
      unsigned long byteSize = 0;
      const int64_t value = GetNextTag(stream, &tag, &type, &byteSize);
      switch (tag) {
      case kNewSubfileType:
        // Bit 0 of NewSubfileType marks a reduced-resolution image; the older SubfileType below
        // says the same with the value 2.
        if (type == kLong && (ReadShortOrLong(stream, value, type) & 1))
          reduced = true;
        break;
      case kSubfileType:
        if (type == kShort && ReadShortOrLong(stream, value, type) == 2)
          reduced = true;
        break;
      case kImageWidth:
        if (type == kShort || type == kLong)
          width = int32_t(ReadShortOrLong(stream, value, type));
        break;
      case kImageLength:
        if (type == kShort || type == kLong)
          height = int32_t(ReadShortOrLong(stream, value, type));
        break;
      case kBitsPerSample:
        if (type == kShort)
          bits = ReadShortOrLong(stream, value, type);
        break;
      case kCompression:
        if (type == kShort)
          compression = ReadShortOrLong(stream, value, type);
        break;
      case kPhotometric:
        if (type == kShort)
          photometric = ReadShortOrLong(stream, value, type);
        break;
      case kStripOffsets:
        if (type == kShort || type == kLong) {
          stripOffset = ReadShortOrLong(stream, value, type);
          // The strip is tried as a JPEG straight away. If no picture comes of it, preview stays
          // empty and the strip offset of a later IFD gets its turn.
          if (!preview && stripOffset >= 1 && wantPreview)
            preview = UncompressThumbnail(stream, base + int64_t(stripOffset));
        }
        break;
      case kOrientation:
        // The image's orientation is the first one met; a thumbnail IFD
        // walked later describes only the thumbnail.
        if (type == kShort && !fOrientationFound) {
          orientation = int16_t(ReadShortOrLong(stream, value, type));
          fOrientationFound = true;
        }
        wantOrientation = false;
        break;
      case kSamplesPerPixel:
        if (type == kShort)
          samples = ReadShortOrLong(stream, value, type);
        break;
      case kRowsPerStrip:
        if (type == kShort || type == kLong)
          rowsPerStrip = ReadShortOrLong(stream, value, type);
        break;
      case kStripByteCounts:
        if (type == kShort || type == kLong)
          stripByteCount = ReadShortOrLong(stream, value, type);
        break;
      case kPlanarConfiguration:
        if (type == kShort) {
          // The value 2 means separate colour planes, which ReadUncompressedThumbnail cannot
          // interleave. The candidate test relies on tags in ascending order, as TIFF requires:
          // reduced (254, 255) and compression (259) must be known by tag 284. An IFD without this
          // tag never becomes a candidate.
          planar = ReadShortOrLong(stream, value, type) == 2;
          if (reduced && compression == 1)
            candidate = true;
        }
        break;
      case kSubIFDs:
        if ((type == kLong || type == kIFDType) && byteSize > 0) {
          // The offsets themselves must lie within the data.
          const uint64_t offsets = byteSize / 4;
          // Comparing value with the length first keeps the subtraction from wrapping; a negative
          // value becomes huge in the cast and is refused too.
          if (uint64_t(value) > stream->GetLength() || offsets * 4 > stream->GetLength() - uint64_t(value))
            break;
          for (uint64_t k = 0; k < offsets && !AllFound(); ++k) {
            // Sought anew each time, since the nested walk leaves the stream elsewhere. A single
            // sub-IFD has its offset inline, so the loop then reads the entry's own value field.
            stream->SeekTo(value + int64_t(k * 4));
            const uint32_t offset = stream->Container()->Get_unum32();
            // A sub-IFD that throws must not keep its siblings from being walked.
            try {
              stream->SeekTo(base + int64_t(offset));
              ReadTIFFTagBlock(stream, allowUncompressed);
            } catch (...) {
            }
          }
        }
        break;
      case kJPEGInterchangeFormat:
        if (type == kLong)
          jpegOffset = ReadShortOrLong(stream, value, type);
        break;
      // The length plays no part in decoding: UncompressThumbnail takes only an offset.
      case kJPEGInterchangeFormatLength:
        (void)ReadShortOrLong(stream, value, type);
        break;
      case kImageResources:
        // The resource reader moves the stream and does not put it back; the seek at the top of
        // the loop makes up for that.
        if (wantThumbnail && value > 0 && !thumbnail) {
          stream->SeekTo(value);
          thumbnail = ReadVQResourceForThumbnail(stream, long(byteSize));
        }
        break;
      case kExifIFD:
        if (type == kLong) {
          // As a signed number, an offset of 2^31 or more turns negative and is not followed.
          const int32_t offset = int32_t(ReadShortOrLong(stream, value, type));
          if (offset >= 0) {
            stream->SeekTo(base + offset);
            ReadEXIFIFDTagBlock(stream);
          }
        }
        break;
      default:
        break;
      }
    } catch (...) {
      jpegOffset = 0;
    }

    // Tested after every entry, so the JPEG is tried as soon as its offset is read. Compression 6
    // is TIFF's old-style JPEG; 0 means this IFD has not stated one. Clearing the offset makes it
    // a single attempt.
    if (!thumbnail && wantThumbnail && jpegOffset != 0 && (compression == 6 || compression == 0)) {
      thumbnail = UncompressThumbnail(stream, base + int64_t(jpegOffset));
      jpegOffset = 0;
    }
    // Only the plainest layout qualifies: interleaved 8-bit RGB (photometric 2) with three
    // samples. RowsPerStrip equal to the height means that one strip holds the whole picture, so
    // the first offset is enough. The flag stops a failed read from being repeated for every
    // remaining entry.
    if (!thumbnail && wantThumbnail && allowUncompressed && !uncompressedTried && candidate && !planar &&
        photometric == 2 && int64_t(rowsPerStrip) == height && bits == 8 && samples == 3 && stripOffset > 0 &&
        stripByteCount > 0) {
      uncompressedTried = true;
      thumbnail = ReadUncompressedThumbnail(stream, width, height, base + int64_t(stripOffset), stripByteCount);
    }

    // Set once per parse, so a thumbnail IFD walked later cannot replace the image's own size.
    if (imageWidth == 0 && width > 0 && height > 0) {
      imageWidth = width;
      imageHeight = height;
    }
    if (wantSize && width > 0 && height > 0)
      wantSize = false;
    // Clearing the flags is what lets AllFound stop the walk, here and in every IFD enclosing this
    // one.
    if (wantThumbnail && thumbnail)
      wantThumbnail = false;
    if (wantPreview && preview)
      wantPreview = false;
    if (AllFound())
      return;
  }

  // The next IFD of the chain; one that points back at an IFD already
  // walked ends the chain.
  const uint64_t nextField = start + 2 + uint64_t(count) * kEntryBytes;
  if (count < declared)
    return; // the IFD runs past the data
  uint32_t next = 0;
  try {
    stream->SeekTo((long long)nextField);
    next = stream->Container()->Get_unum32();
    // A link to this very IFD ends the chain here; longer loops are caught by Enter at the next
    // call.
    if (next == 0 || next >= 16777215 || base + int64_t(next) == int64_t(start))
      return;
    stream->SeekTo(base + int64_t(next));
  } catch (...) {
    return;
  }
  // Uncompressed strips are accepted from the second IFD of a chain on, whatever the caller
  // passed, because that is where thumbnails usually are. The StDepth above is still alive during
  // this call, so every link of a chain uses up one level of kMaxDepth.
  ReadTIFFTagBlock(stream, true);
}

// Follows its chain in a loop instead of recursing, so it takes no depth; Enter bounds it. A throw
// outside the per-entry try, such as from reading the count, reaches the entry loop of
// ReadTIFFTagBlock and costs only the entry that led here.
void ParseExifData::ReadEXIFIFDTagBlock(TReadStream* stream) {
  for (;;) {
    const uint64_t start = stream->GetPosition();
    if (!Enter(kKindEXIF, start))
      return;
    const long declared = stream->Container()->Get_num16();
    // A count of zero or less gives no entries, yet the link behind the count is still followed;
    // only a cut-off IFD, with fewer entries than declared, ends the chain below.
    const long count = declared > 0 ? EntriesThatFit(stream, start + 2, declared) : 0;
    for (long i = 0; i < count; ++i) {
      const uint64_t entry = start + 2 + uint64_t(i) * kEntryBytes;
      try {
        stream->SeekTo((long long)entry);
        unsigned short tag = 0;
        EXIFTagType type = 0;
        unsigned long byteSize = 0;
        const int64_t value = GetNextTag(stream, &tag, &type, &byteSize);
        if (tag == kColorSpace && type == kShort) {
          colorSpace = int16_t(ReadShortOrLong(stream, value, type));
          wantColorSpace = false;
        } else if (tag == kInteropIFD && type == kLong) {
          const int32_t offset = int32_t(ReadShortOrLong(stream, value, type));
          if (offset >= 0) {
            stream->SeekTo(base + offset);
            ReadInteropIFDTagBlock(stream);
          }
          // Cleared once the interoperability IFD has been walked, even if it held no index. If
          // the walk throws, this line is skipped and the flag stays set.
          wantInterop = false;
        }
      } catch (...) {
      }
    }
    if (count < declared)
      return;
    // Only forward links are followed, so the chain always ends.
    stream->SeekTo((long long)(start + 2 + uint64_t(count > 0 ? count : 0) * kEntryBytes));
    const uint32_t next = stream->Container()->Get_unum32();
    const int64_t target = base + int64_t(next);
    if (next == 0 || target < int64_t(stream->GetPosition()) || next > 16777214)
      return;
    stream->SeekTo(target);
  }
}

void ParseExifData::ReadInteropIFDTagBlock(TReadStream* stream) {
  const uint64_t start = stream->GetPosition();
  if (!Enter(kKindInterop, start))
    return;
  const long declared = stream->Container()->Get_num16();
  const long count = declared > 0 ? EntriesThatFit(stream, start + 2, declared) : 0;
  for (long i = 0; i < count; ++i) {
    // Outside the inner try on purpose of scope: a failure here leaves the function and is
    // swallowed by the entry loop of ReadEXIFIFDTagBlock.
    stream->SeekTo((long long)(start + 2 + uint64_t(i) * kEntryBytes));
    unsigned short tag = 0;
    EXIFTagType type = 0;
    unsigned long byteSize = 0;
    const int64_t value = GetNextTag(stream, &tag, &type, &byteSize);
    // A type code this far out of range is taken as a sign that these are not entries, and the
    // whole IFD is given up.
    if (type > 15)
      return;
    if (tag != kInteropIndex || type != kAscii)
      continue;
    try {
      Tarvo::CString text;
      // "R98" with its terminator is exactly four bytes, so the text normally lies inline in the
      // entry and value points into it.
      ExifTagFromAsciiStream(stream, long(byteSize), value, text);
      if (text.CompareASCII("R03", true) == 0)
        interopIndex = 1;
      else if (text.CompareASCII("R98", true) == 0)
        interopIndex = 2;
      else
        interopIndex = 0;
    } catch (...) {
    }
  }
}

void ParseExifData::ExifTagFromAsciiStream(TReadStream* stream, long length, long long position,
                                           Tarvo::CString& out) {
  // Leaves out as it was; there is no byte to put the terminator in.
  if (length <= 0)
    return;
  StKeepPosition keep(stream);
  // Checked before the allocation, so a length the data cannot hold never becomes a request for
  // memory. The order of the tests keeps the subtraction from wrapping.
  if (position < 0 || uint64_t(position) > stream->GetLength() ||
      uint64_t(length) > stream->GetLength() - uint64_t(position))
    Tarvo::ThrowEndOfData();
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[size_t(length)]);
  stream->SeekTo(position);
  stream->GetBytes(length, bytes.get());
  // Guarantees an end for AssignUTF8, which is given no length. The last byte counts as the
  // terminator whatever it holds.
  bytes[size_t(length) - 1] = 0;
  out.AssignUTF8(bytes.get());
}

PixelsPtr ParseExifData::UncompressThumbnail(TReadStream* stream, long long offset) {
  try {
    // Declared inside the try, so the position is back in place on success as well as on failure,
    // and the caller's walk is not disturbed.
    StKeepPosition keep(stream);
    stream->SeekTo(offset);
    // At the size of the read in progress (a draft's, a proof's): an
    // embedded picture that claims more is decoded reduced.
    return DecodeJPEGFromContainer(stream->Container(), plat::budget::Current().size);
  } catch (...) {
    return PixelsPtr();
  }
}

PixelsPtr ParseExifData::ReadVQResourceForThumbnail(TReadStream* stream, long length) {
  // Image resources are big-endian even inside a little-endian TIFF. The destructor restores the
  // caller's order on every return; without it the rest of the IFD would be read with its bytes
  // reversed. The position, by contrast, is not restored.
  struct StByteSwap {
    TReadStream* stream;
    bool old;
    ~StByteSwap() { stream->SetByteSwap(old); }
  } swap{stream, stream->SetByteSwap(true)};
  PixelsPtr result;
  if (length <= 0)
    return result;
  try {
    Tarvo::CContainer* c = stream->Container();
    const uint64_t end = stream->GetPosition() + uint64_t(length);
    // 11 is signature (4), id (2), name length (1) and size (4). Name and padding come on top,
    // which is why the position is compared with end again once the size is read.
    while (stream->GetPosition() < end && end - stream->GetPosition() >= 11) {
      const uint32_t signature = c->Get_unum32();
      if (signature != kSignature8BIM && signature != kSignatureHWKN)
        break;
      const int16_t id = c->Get_num16();
      const uint8_t nameLength = c->Get_unum8();
      // The length byte and the name together fill an even number of bytes: an empty name skips 1,
      // a name of 3 skips 3, a name of 4 skips 5.
      stream->SkipBytes(nameLength + ((1 + nameLength) & 1));
      const uint64_t size = c->Get_unum32();
      if (stream->GetPosition() > end || size > end - stream->GetPosition())
        break;
      if (id == 1036 || id == 1033) {
        // The fields read below take 28 bytes, six of 4 and two of 2, and size - 28 further down
        // must not wrap.
        if (size < 28)
          break;
        const uint32_t format = c->Get_unum32();
        const uint32_t w = c->Get_unum32();
        const uint32_t h = c->Get_unum32();
        c->Get_unum32(); // row bytes
        c->Get_unum32(); // total size
        const uint64_t compressed = c->Get_unum32();
        const uint16_t bitsPerPixel = c->Get_unum16();
        const uint16_t planes = c->Get_unum16();
        // Format 1 is JPEG data. A thumbnail resource that fails any of these tests ends the
        // search; later resources are not tried.
        if (format != 1 || w < 1 || h < 1 || compressed < 1 || bitsPerPixel != 24 || planes != 1 ||
            compressed > size - 28 || compressed > BytesLeft(stream))
          break;
        // The JPEG is copied into a container of its own, so the decoder meets the end of the data
        // where the resource ends and cannot run on into what follows.
        Tarvo::CMemoryContainer jpeg(4096);
        jpeg.SetLength(compressed);
        stream->GetBytes(long(compressed), jpeg.Block().Data());
        jpeg.SetReadPosition(0);
        result = DecodeJPEGFromContainer(&jpeg, 256);
        // Resource 1033 stores its colours in blue, green, red order; 1036 needs no exchange.
        if (result && id == 1033)
          result->SwapRedBlueChannels();
        break;
      }
      // Resource data is padded to an even length: a size of 5 skips 6.
      stream->SkipBytes((long long)(size + (size & 1)));
    }
  } catch (...) {
  }
  return result;
}

PixelsPtr ParseExifData::ReadUncompressedThumbnail(TReadStream* stream, long w, long h, long long offset,
                                                   uint64_t stripBytes) {
  try {
    if (w <= 0 || h <= 0 || offset < 0 || uint64_t(offset) > stream->GetLength())
      return PixelsPtr();
    // Both factors come from 32-bit signed fields, so even the largest product, just under 3 *
    // 2^62, fits in 64 bits. A 160 x 120 thumbnail needs 57600 bytes, and a strip that claims
    // fewer is refused.
    const uint64_t bytes = uint64_t(w) * uint64_t(h) * 3;
    if (bytes > stripBytes || bytes > stream->GetLength() - uint64_t(offset))
      return PixelsPtr();
    StKeepPosition keep(stream);
    StScratchBuffer strip(static_cast<unsigned long>(bytes));
    stream->SeekTo(offset);
    stream->GetBytes(long(bytes), strip.Get());
    PixelsPtr pixels = Pixels::Make(uint32_t(w), uint32_t(h), false, kRGB, Pixels::kChunky, false, 4, true);
    const uint8_t* source = strip.Bytes();
    for (long y = 0; y < h; ++y) {
      // Rows are addressed through rowBytes because a row may be longer than w * 4. The source has
      // no such gaps, so its pointer simply runs on from row to row.
      uint8_t* row = pixels->Base() + uint64_t(y) * pixels->rowBytes;
      for (long x = 0; x < w; ++x, source += 3) {
        // Three source bytes become four: the first is set to 255 and red, green and blue follow
        // it.
        row[x * 4] = 255;
        row[x * 4 + 1] = source[0];
        row[x * 4 + 2] = source[1];
        row[x * 4 + 3] = source[2];
      }
    }
    return pixels;
  } catch (...) {
    return PixelsPtr();
  }
}

// --- Extraction from files ---------------------------------------------------------------

PixelsPtr ExtractEXIFThumbnailFromJPEGFile(const ZFileSpec& file, std::pair<unsigned int, unsigned int>& size,
                                           short& orientation) {
  PixelsPtr result;
  size = {0, 0};
  orientation = 0;
  try {
    std::unique_ptr<TReadStream> stream = OpenReadStream(file);
    if (!stream)
      return result;
    // JPEG markers and lengths are big-endian, whatever order the EXIF data inside uses.
    stream->SetByteSwap(true);
    const uint64_t length = stream->GetLength();
    if (length <= 8)
      return result;
    Tarvo::CContainer* c = stream->Container();
    if (c->Get_unum16() != 0xFFD8)
      return result;
    // The first segment follows the two-byte start marker. Each turn seeks to an absolute
    // position, so it does not matter how much of a segment was read.
    uint64_t segment = 2;
    bool sizeKnown = false;
    for (;;) {
      stream->SeekTo((long long)segment);
      const uint16_t marker = c->Get_unum16();
      if ((marker >> 8) != 0xFF || marker == 0xFFD9)
        break;
      const uint16_t segmentLength = c->Get_unum16();
      // The length counts its own two bytes but not the marker's: a segment at 2 with length 16 is
      // followed by one at 20.
      const uint64_t next = segment + 2 + segmentLength;
      if (marker >= 0xFFC0 && marker <= 0xFFC3) {
        // Skips the sample precision; height is stored before width. Reaching a frame header ends
        // the walk, so metadata behind it is not looked at.
        stream->SkipBytes(1);
        const uint16_t h = c->Get_unum16();
        const uint16_t w = c->Get_unum16();
        size = {w, h};
        break;
      }
      if (marker == 0xFFE1 && segmentLength > 6) {
        char head[6];
        stream->GetBytes(6, head);
        // Five bytes are compared, so the zero after the four letters must match too.
        if (std::memcmp(head, "Exif", 5) == 0 || std::memcmp(head, "Meta", 5) == 0 ||
            std::memcmp(head, "META", 5) == 0) {
          // The TIFF data: what remains of the segment after its length
          // word and the six identifier bytes.
          const uint64_t remainder = segmentLength > 8 ? uint64_t(segmentLength) - 8 : 0;
          if (remainder > 0 && remainder <= BytesLeft(stream.get())) {
            // Parsing a copy of the segment puts the TIFF header at position 0 and makes the
            // segment's end the end of data for every check in the parser.
            Tarvo::CMemoryContainer exif(4096);
            exif.SetLength(remainder);
            stream->GetBytes(long(remainder), exif.Block().Data());
            exif.SetReadPosition(0);
            TReadStream exifStream(&exif, false);
            exifStream.SetByteSwap(true);
            ParseExifData parser(true, false);
            // Keeps the walk going until an Orientation entry is met as well, not just the
            // thumbnail. The value is passed on only together with a thumbnail.
            parser.wantOrientation = true;
            parser.ParseExifStream(&exifStream, false);
            if (parser.thumbnail) {
              result = parser.thumbnail;
              orientation = parser.orientation;
              if (sizeKnown)
                break;
            }
          }
        }
      } else if (marker == 0xFFED && !result && segmentLength >= 16) {
        char head[14];
        stream->GetBytes(14, head);
        if (std::memcmp(head, "Photoshop 3.0", 13) == 0 || std::memcmp(head, "Tessaline 3.0", 13) == 0) {
          ParseExifData parser(true, false);
          result = parser.ReadVQResourceForThumbnail(stream.get(), long(segmentLength) - 16);
          stream->SetByteSwap(true);
          if (result && sizeKnown)
            break;
        }
      }
      sizeKnown = size.first != 0 || size.second != 0;
      segment = next;
    }
  } catch (...) {
  }
  return result;
}

PixelsPtr ExtractEXIFThumbnailFromTIFFFile(const ZFileSpec& file, std::pair<unsigned int, unsigned int>& size,
                                           short& orientation, bool allowUncompressed) {
  try {
    std::unique_ptr<TReadStream> stream = OpenReadStream(file);
    // On this return and on a throw before the parse ends, size and orientation keep what the
    // caller put in them.
    if (!stream || stream->GetLength() <= 9)
      return PixelsPtr();
    ParseExifData parser(true, false);
    parser.wantSize = true;
    parser.wantOrientation = true;
    parser.ParseExifStream(stream.get(), allowUncompressed);
    // Handed over whether or not a thumbnail was found, unlike in the JPEG case; 0 means no usable
    // entry was met.
    orientation = parser.orientation;
    // The image's size, not that of a thumbnail IFD walked after it.
    if (parser.imageWidth > 0)
      size = {unsigned(parser.imageWidth), unsigned(parser.imageHeight)};
    else
      size = {unsigned(parser.width), unsigned(parser.height)};
    return parser.thumbnail;
  } catch (...) {
    return PixelsPtr();
  }
}

PixelsPtr ExtractEXIFPreviewFromTIFFFile(const ZFileSpec& file) {
  try {
    std::unique_ptr<TReadStream> stream = OpenReadStream(file);
    if (!stream || stream->GetLength() <= 9)
      return PixelsPtr();
    // With the preview as the only wish, the walk ends at the first strip offset that decodes as a
    // JPEG.
    ParseExifData parser(false, true);
    parser.ParseExifStream(stream.get(), false);
    return parser.preview;
  } catch (...) {
    return PixelsPtr();
  }
}

} // namespace Velmira
