// PtRawShotDate.cpp - the shot date and ISO speed of a camera raw file, from its own records.
#include "fetchora/engine/PtRawShotDate.h"

#include "fetchora/engine/PtRawBytes.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/public/includes/PtNameBytes.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

//===-- Bounded reads -----------------------------------------------------------===//

bool PtRawBytes::read(uint64_t offset, void* out, std::size_t n) const
{
  // Written with a subtraction so that a huge offset from a damaged file cannot wrap round: with
  // 100 bytes, offset 90 and n 20, 20 is more than the 10 left and the read fails.
  if (offset > mSize || n > mSize - offset)
    return false;
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    // pread leaves the file position alone and may deliver less than asked for, hence the loop. A
    // signal only repeats the call; 0 means the file has become shorter than mSize, which fails.
    // The buffer may be partly written by then, so callers must not use it after false.
    const ssize_t got = ::pread(mFd, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

bool PtRawBytes::u16(uint64_t offset, bool bigEndian, uint16_t& v) const
{
  unsigned char b[2];
  if (!read(offset, b, 2))
    return false;
  // The bytes 01 32 are 0x0132 in big-endian order and 0x3201 in little-endian order.
  v = bigEndian ? static_cast<uint16_t>(b[0] << 8 | b[1]) : static_cast<uint16_t>(b[1] << 8 | b[0]);
  return true;
}

bool PtRawBytes::u32(uint64_t offset, bool bigEndian, uint32_t& v) const
{
  unsigned char b[4];
  if (!read(offset, b, 4))
    return false;
  // Widened before shifting: a byte of 0x80 or more moved up 24 places would not fit a signed int.
  v = bigEndian ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
  return true;
}

//===-- TIFF records ------------------------------------------------------------===//

namespace {

constexpr uint16_t kDateTime = 0x0132, kExifIfd = 0x8769, kDateTimeOriginal = 0x9003,
                   kDateTimeDigitized = 0x9004, kIsoSpeedRatings = 0x8827, kIsoSpeed = 0x8833,
                   kPanasonicIso = 0x0017;
// Bounds the work on a damaged file: a directory that claims more entries is not read at all.
constexpr uint16_t kMaxRawDirectoryEntries = 1024;

// What the directories yielded, 0 meaning not found. The kinds are kept apart because the choice
// between them can be made only after both IFD0 and the EXIF directory have been read.
struct RawTiffDates {
  long long original = 0, digitized = 0, dateTime = 0;
  long iso = 0, isoSpeed = 0;
};

// A view of one TIFF block; it refers to the reader and must not outlive it. Offsets found in the
// records count from base. base must not be above end, or the subtraction in inside wraps;
// PtReadTiffFacts checks that before it makes one.
struct RawTiff {
  const PtRawBytes& bytes;
  uint64_t base, end;
  bool big;
  bool panasonic;

  bool inside(uint64_t offset, uint64_t n) const { return offset <= end - base && n <= end - base - offset; }

  // A date text of an entry (type 2), its value in the entry or at its offset.
  bool dateText(uint64_t entry, uint32_t count, long long& seconds) const
  {
    // Zero-filled and filled to at most 39 characters, so the text ends in a NUL even when the
    // file's does not.
    char text[40] = {};
    const uint32_t n = count < sizeof text - 1 ? count : sizeof text - 1;
    // A value of up to four bytes lies in the entry itself; for a longer one the same field holds
    // its offset.
    if (count <= 4) {
      if (!bytes.read(entry + 8, text, n))
        return false;
    } else {
      uint32_t at = 0;
      // The test with inside is needed besides the one in read, which knows only the file's size
      // and would accept text beyond the block.
      if (!bytes.u32(entry + 8, big, at) || !inside(at, n) || !bytes.read(base + at, text, n))
        return false;
    }
    return PtRawShotDate::parseExifDate(text, seconds);
  }

  // The first number of a SHORT or LONG entry.
  bool number(uint64_t entry, uint16_t type, uint32_t count, uint32_t& v) const
  {
    if (count < 1)
      return false;
    // A SHORT fills just the first two bytes of the field. Big-endian 400 is stored as 01 90 00
    // 00, which read as a LONG would be 0x01900000.
    if (type == 3) {
      uint16_t s = 0;
      if (!bytes.u16(entry + 8, big, s))
        return false;
      v = s;
      return true;
    }
    // Type 13 is a directory offset, laid out like a LONG.
    return (type == 4 || type == 13) && bytes.u32(entry + 8, big, v);
  }

  // The entries of the directory at offset; the EXIF directory's offset out.
  void directory(uint32_t offset, RawTiffDates& d, uint32_t* exif) const
  {
    // The two-byte count is followed by entries of 12 bytes. The whole table must lie in the block
    // before any entry is read, and the sums are made in 64 bits so that a large offset cannot
    // wrap.
    uint16_t count = 0;
    if (!inside(offset, 2) || !bytes.u16(base + offset, big, count) || count > kMaxRawDirectoryEntries ||
        !inside(uint64_t(offset) + 2, 12ull * count))
      return;
    for (uint16_t i = 0; i < count; ++i) {
      const uint64_t entry = base + offset + 2 + 12ull * i;
      uint16_t tag = 0, type = 0;
      uint32_t n = 0, v = 0;
      // An entry is tag, type, count and then the value field at byte 8. A failed read ends the
      // directory but keeps what was found up to there.
      if (!bytes.u16(entry, big, tag) || !bytes.u16(entry + 2, big, type) || !bytes.u32(entry + 4, big, n))
        return;
      long long seconds = 0;
      switch (tag) {
      case kDateTimeOriginal:
        // The test for 0 makes the first usable value win, here and in the cases below; since IFD0
        // is read first, its value stands over the same tag in the EXIF directory.
        if (type == 2 && d.original == 0 && dateText(entry, n, seconds))
          d.original = seconds;
        break;
      case kDateTimeDigitized:
        if (type == 2 && d.digitized == 0 && dateText(entry, n, seconds))
          d.digitized = seconds;
        break;
      case kDateTime:
        if (type == 2 && d.dateTime == 0 && dateText(entry, n, seconds))
          d.dateTime = seconds;
        break;
      case kExifIfd:
        // exif is null when the EXIF directory itself is read, so a pointer in it leads no further
        // and at most two directories are visited.
        if (exif && number(entry, type, n, v))
          *exif = v;
        break;
      case kIsoSpeedRatings:
        // 0xFFFF is the largest SHORT and stands for a speed that does not fit, so it is passed
        // over and kIsoSpeed can supply the number.
        if (d.iso == 0 && number(entry, type, n, v) && v != 0xFFFF)
          d.iso = static_cast<long>(v);
        break;
      case kIsoSpeed:
        if (d.isoSpeed == 0 && number(entry, type, n, v))
          d.isoSpeed = static_cast<long>(v);
        break;
      case kPanasonicIso:
        // Counts only under the Panasonic mark; in other files the tag is ignored.
        if (panasonic && d.iso == 0 && number(entry, type, n, v))
          d.iso = static_cast<long>(v);
        break;
      default: break;
      }
    }
  }
};

} // namespace

bool PtReadTiffFacts(const PtRawBytes& bytes, uint64_t base, uint64_t end, PtRawFacts& facts)
{
  // Room for the 8-byte header, and the guarantee that base is not above end, on which RawTiff
  // relies.
  if (end > bytes.size() || base > end || end - base < 8)
    return false;
  char order[2];
  if (!bytes.read(base, order, 2))
    return false;
  const bool big = order[0] == 'M' && order[1] == 'M';
  if (!big && !(order[0] == 'I' && order[1] == 'I'))
    return false;
  uint16_t magic = 0;
  uint32_t ifd0 = 0;
  if (!bytes.u16(base + 2, big, magic) || !bytes.u32(base + 4, big, ifd0))
    return false;
  // 42, and the marks of Panasonic (0x55) and Olympus ("RO", "RS").
  if (magic != 42 && magic != 0x55 && magic != 0x4F52 && magic != 0x5352)
    return false;
  const RawTiff tiff{bytes, base, end, big, magic == 0x55};
  RawTiffDates d;
  uint32_t exif = 0;
  tiff.directory(ifd0, d, &exif);
  // A pointer back to IFD0 would only read the same entries again.
  if (exif != 0 && exif != ifd0)
    tiff.directory(exif, d, nullptr);
  // The moment of shooting comes first, then that of digitizing; DateTime is the last resort, as
  // programs also set it when they change a file.
  const long long date = d.original != 0 ? d.original : d.digitized != 0 ? d.digitized : d.dateTime;
  const long iso = d.iso != 0 ? d.iso : d.isoSpeed;
  // True only if this call filled something: facts that already hold both values stay as they are
  // and give false.
  bool found = false;
  if (facts.shotDate == 0 && date != 0) {
    facts.shotDate = date;
    found = true;
  }
  if (facts.isoSpeed == 0 && iso != 0) {
    facts.isoSpeed = iso;
    found = true;
  }
  return found;
}

//===-- Containers of TIFF records ----------------------------------------------===//

namespace {

bool RawStartsWith(const PtRawBytes& bytes, uint64_t offset, std::string_view mark)
{
  // Marks may have up to 16 characters, which the RAF mark uses in full. A mark that contains a
  // NUL must be passed with its length, since a plain literal would end at the NUL.
  char head[16];
  return mark.size() <= sizeof head && bytes.read(offset, head, mark.size()) &&
         std::memcmp(head, mark.data(), mark.size()) == 0;
}

// The EXIF of the JPEG stream in [start, end): its APP1 "Exif" segment.
bool RawJpegFacts(const PtRawBytes& bytes, uint64_t start, uint64_t end, PtRawFacts& facts)
{
  if (!RawStartsWith(bytes, start, "\xFF\xD8"))
    return false;
  // Walks from segment to segment, 64 at most, so a damaged stream cannot keep it busy.
  uint64_t at = start + 2;
  for (int markers = 0; markers < 64 && at + 4 <= end; ++markers) {
    unsigned char m[2];
    uint16_t length = 0;
    // The length counts its own two bytes, so less than 2 is invalid. The walk ends at the start
    // of the picture data (DA) or the end of the image (D9), after which there is no chain of
    // segments to follow.
    if (!bytes.read(at, m, 2) || m[0] != 0xFF || m[1] == 0xDA || m[1] == 0xD9 ||
        !bytes.u16(at + 2, true, length) || length < 2 || at + 2 + length > end)
      return false;
    // 16 is the least that can hold the two length bytes, the six of "Exif" and an 8-byte TIFF
    // header. The TIFF block starts 10 bytes after the marker, and its offsets count from there.
    // Other APP1 segments are stepped over.
    if (m[1] == 0xE1 && length >= 16 && RawStartsWith(bytes, at + 4, std::string_view("Exif\0\0", 6)))
      return PtReadTiffFacts(bytes, at + 10, at + 2 + length, facts);
    at += 2 + length;
  }
  return false;
}

bool RafFacts(const PtRawBytes& bytes, PtRawFacts& facts)
{
  // The facts come from the preview JPEG inside the file, whose offset and length stand at bytes
  // 84 and 88. The offset is checked before it is subtracted from the size.
  uint32_t jpeg = 0, length = 0;
  return bytes.u32(84, true, jpeg) && bytes.u32(88, true, length) && jpeg <= bytes.size() &&
         length <= bytes.size() - jpeg && RawJpegFacts(bytes, jpeg, uint64_t(jpeg) + length, facts);
}

// MRW: "\0MRM", the length of the header's blocks, then blocks of a name
// and a length; "\0TTW" holds the TIFF records.
bool MrwFacts(const PtRawBytes& bytes, PtRawFacts& facts)
{
  uint32_t length = 0;
  // Reading the word at 4 has shown that the file has at least 8 bytes, so the subtraction cannot
  // wrap; the order of the two tests matters.
  if (!bytes.u32(4, true, length) || length > bytes.size() - 8)
    return false;
  const uint64_t end = 8 + uint64_t(length);
  // The condition leaves room for a block's 8-byte head, which keeps end - at - 8 from wrapping.
  // Each round moves on by at least 8, so the loop ends.
  for (uint64_t at = 8; at + 8 <= end;) {
    uint32_t blockLength = 0;
    if (!bytes.u32(at + 4, true, blockLength) || blockLength > end - at - 8)
      return false;
    if (RawStartsWith(bytes, at, std::string_view("\0TTW", 4)))
      return PtReadTiffFacts(bytes, at + 8, at + 8 + blockLength, facts);
    at += 8 + uint64_t(blockLength);
  }
  return false;
}

// An ISO base media box at offset inside [.., end): its type, where its
// content starts and where it ends.
struct RawBox {
  // Four characters without a NUL, so it is compared with memcmp and not as a string.
  char type[4];
  uint64_t content, end;
};

bool RawBoxAt(const PtRawBytes& bytes, uint64_t offset, uint64_t end, RawBox& box)
{
  uint32_t size32 = 0;
  if (offset + 8 > end || !bytes.u32(offset, true, size32) || !bytes.read(offset + 4, box.type, 4))
    return false;
  uint64_t size = size32;
  box.content = offset + 8;
  // A size of 1 means that a 64-bit size follows the type, which moves the content to byte 16; a
  // size of 0 means that the box runs to the end of its surroundings.
  if (size32 == 1) {
    uint32_t high = 0, low = 0;
    if (!bytes.u32(offset + 8, true, high) || !bytes.u32(offset + 12, true, low))
      return false;
    size = uint64_t(high) << 32 | low;
    box.content = offset + 16;
  } else if (size32 == 0) {
    size = end - offset;
  }
  // A box must cover its own head and stay inside its parent. So box.end is beyond offset, and
  // callers that go on from it always advance: size 8 is an empty box, size 4 is refused.
  if (size < box.content - offset || size > end - offset)
    return false;
  box.end = offset + size;
  return true;
}

// CR3: moov, then Canon's uuid box, whose CMT2 holds the EXIF directory's
// records (as a TIFF's first directory) and CMT1 the first image's.
bool Cr3Facts(const PtRawBytes& bytes, PtRawFacts& facts)
{
  static const unsigned char kCanon[16] = {0x85, 0xC0, 0xB6, 0x87, 0x82, 0x0F, 0x11, 0xE0,
                                           0x81, 0x11, 0xF4, 0xCE, 0x46, 0x2B, 0x6A, 0x48};
  RawBox box{};
  uint64_t at = 0;
  int boxes = 0;
  for (; RawBoxAt(bytes, at, bytes.size(), box) && boxes < 64; at = box.end, ++boxes)
    if (std::memcmp(box.type, "moov", 4) == 0)
      break;
  if (boxes >= 64 || std::memcmp(box.type, "moov", 4) != 0)
    return false;
  const uint64_t moovEnd = box.end;
  // The counter runs on from the top level through both inner loops, so the total work is bounded
  // however the boxes are nested.
  for (at = box.content; RawBoxAt(bytes, at, moovEnd, box) && ++boxes < 256; at = box.end) {
    unsigned char uuid[16];
    // The content of a uuid box begins with its 16-byte identifier; its child boxes start after
    // that, at content + 16.
    if (std::memcmp(box.type, "uuid", 4) != 0 || !bytes.read(box.content, uuid, 16) ||
        std::memcmp(uuid, kCanon, 16) != 0)
      continue;
    const uint64_t canonEnd = box.end;
    // 0 stands for absent, which no real content offset can be, as a box head takes at least 8
    // bytes.
    uint64_t cmt1 = 0, cmt1End = 0, cmt2 = 0, cmt2End = 0;
    RawBox child{};
    for (uint64_t c = box.content + 16; RawBoxAt(bytes, c, canonEnd, child) && ++boxes < 256; c = child.end) {
      if (std::memcmp(child.type, "CMT1", 4) == 0)
        cmt1 = child.content, cmt1End = child.end;
      else if (std::memcmp(child.type, "CMT2", 4) == 0)
        cmt2 = child.content, cmt2End = child.end;
    }
    // CMT2 goes first so that its date of shooting is in place before CMT1 is read, which then
    // fills only what is still lacking.
    bool found = cmt2 != 0 && PtReadTiffFacts(bytes, cmt2, cmt2End, facts);
    // The call stands to the left of found so that it is made in any case: CMT2 may have given a
    // date but no ISO speed.
    found = (cmt1 != 0 && PtReadTiffFacts(bytes, cmt1, cmt1End, facts)) || found;
    return found;
  }
  return false;
}

// X3F: the directory that the file's last word points to lists sections;
// the property section ("SECp", UTF-16 texts) holds "TIME", the clock as
// decimal seconds since 1970, and "ISO".
bool X3fFacts(const PtRawBytes& bytes, PtRawFacts& facts)
{
  // Limits on what is allocated for a damaged file: at most 32 KiB of pairs and 2 MiB of text for
  // a section.
  constexpr uint32_t kMaxSections = 256, kMaxProperties = 4096, kMaxChars = 1 << 20;
  uint32_t directory = 0, sections = 0;
  // The size is checked first, as size - 4 would wrap for a shorter file. The section count
  // follows 8 bytes after the directory's start, and the 12-byte entries (offset, length, type)
  // begin at 12.
  if (bytes.size() < 8 || !bytes.u32(bytes.size() - 4, false, directory) ||
      !RawStartsWith(bytes, directory, "SECd") || !bytes.u32(uint64_t(directory) + 8, false, sections) ||
      sections > kMaxSections)
    return false;
  bool found = false;
  for (uint32_t i = 0; i < sections; ++i) {
    const uint64_t entry = uint64_t(directory) + 12 + 12ull * i;
    uint32_t offset = 0, length = 0;
    // A section that is of another type or cannot be read is skipped, and the rest are still
    // tried.
    if (!bytes.u32(entry, false, offset) || !bytes.u32(entry + 4, false, length) || !RawStartsWith(bytes, entry + 8, "PROP"))
      continue;
    uint32_t count = 0, format = 0, chars = 0;
    // The section is a 24-byte head, 8 bytes for each property and 2 for each character: 2
    // properties and 30 characters need 24 + 16 + 60 = 100 bytes. The sum is made in 64 bits, and
    // only format 0 is read.
    if (length < 24 || offset > bytes.size() || length > bytes.size() - offset || !RawStartsWith(bytes, offset, "SECp") ||
        !bytes.u32(uint64_t(offset) + 8, false, count) || !bytes.u32(uint64_t(offset) + 12, false, format) ||
        !bytes.u32(uint64_t(offset) + 20, false, chars) || format != 0 || count > kMaxProperties ||
        chars > kMaxChars || 24 + 8ull * count + 2ull * chars > length)
      continue;
    // Holds the file's bytes as they are, not numbers of this machine; the loop below puts them
    // together low byte first.
    std::vector<uint32_t> pairs(2 * std::size_t(count));
    std::vector<unsigned char> text(2 * std::size_t(chars));
    if ((count != 0 && !bytes.read(uint64_t(offset) + 24, pairs.data(), 8 * std::size_t(count))) ||
        (chars != 0 && !bytes.read(uint64_t(offset) + 24 + 8ull * count, text.data(), text.size())))
      continue;
    // The ASCII text at a character offset, up to its NUL; empty when it
    // runs out or holds anything else.
    const auto ascii = [&](uint32_t at) {
      std::string out;
      // An offset at or beyond chars skips the loop and gives the empty text, so the offsets in
      // the pairs need no check of their own.
      for (uint64_t c = at; c < chars; ++c) {
        const unsigned low = text[2 * c], high = text[2 * c + 1];
        if (low == 0 && high == 0)
          return out;
        if (high != 0 || low >= 0x80 || out.size() > 32)
          return std::string();
        out.push_back(static_cast<char>(low));
      }
      return std::string();
    };
    for (uint32_t p = 0; p < count; ++p) {
      const unsigned char* raw = reinterpret_cast<const unsigned char*>(&pairs[2 * std::size_t(p)]);
      const uint32_t name = uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
      const uint32_t value = uint32_t(raw[4]) | uint32_t(raw[5]) << 8 | uint32_t(raw[6]) << 16 | uint32_t(raw[7]) << 24;
      const std::string key = ascii(name), v = ascii(value);
      // At most 12 digits and nothing else, so the conversions below meet no sign and cannot
      // overflow 64 bits. An empty value also covers a text that ascii refused.
      if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 12)
        continue;
      long long seconds = 0;
      // A value filled already is kept, so the first valid one wins across all property sections.
      if (key == "TIME" && facts.shotDate == 0 && PtRawShotDate::clockSeconds(std::strtoull(v.c_str(), nullptr, 10), seconds)) {
        facts.shotDate = seconds;
        found = true;
      } else if (key == "ISO" && facts.isoSpeed == 0 && std::strtol(v.c_str(), nullptr, 10) > 0) {
        facts.isoSpeed = std::strtol(v.c_str(), nullptr, 10);
        found = true;
      }
    }
  }
  return found;
}

bool ReadRawFacts(const PtRawBytes& bytes, PtRawFacts& facts)
{
  // The containers with a mark of their own are tried first; whatever is left goes to the TIFF
  // reader, which checks the byte order and magic itself and returns false for a file that is no
  // raw. A container that matches is final: if it yields nothing, no other reader is tried.
  if (RawStartsWith(bytes, 0, "FUJIFILMCCD-RAW "))
    return RafFacts(bytes, facts);
  if (RawStartsWith(bytes, 0, std::string_view("\0MRM", 4)))
    return MrwFacts(bytes, facts);
  // At 4, since an ISO base media file begins with the size of its first box.
  if (RawStartsWith(bytes, 4, "ftypcrx "))
    return Cr3Facts(bytes, facts);
  if (RawStartsWith(bytes, 0, "FOVb"))
    return X3fFacts(bytes, facts);
  if (RawStartsWith(bytes, 6, "HEAPCCDR"))
    return PtReadCiffFacts(bytes, facts);
  return PtReadTiffFacts(bytes, 0, bytes.size(), facts);
}

} // namespace

//===-- The interface -------------------------------------------------------------===//

namespace PtRawShotDate {

bool parseExifDate(const char* text, long long& seconds)
{
  if (!text)
    return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const int fields =
      std::sscanf(text, "%4d:%2d:%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second);
  // Three fields are a date without a time, which counts as midnight; four or five are a broken
  // time and are refused.
  if (fields != 3 && fields != 6)
    return false;
  // The year test also turns away the all-zero text of a camera whose clock was not set. Second 60
  // is let through for a leap second.
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60)
    return false;
  seconds = PtDate::localSeconds(year, month, day, hour, minute, second);
  // 0 means no date throughout this code, so a result of 0 is reported as a failure.
  return seconds != 0;
}

bool clockSeconds(unsigned long long stamp, long long& seconds)
{
  if (stamp == 0 || stamp > 253402300799ull) // after 9999
    return false;
  const time_t t = static_cast<time_t>(stamp);
  // gmtime_r only splits the stamp into clock fields, which then go through PtDate::localSeconds
  // just as those of an EXIF text do: 3661 reads as 01:01:01, with no time zone applied in the
  // splitting.
  struct tm clock {};
  if (!::gmtime_r(&t, &clock))
    return false;
  // tm_year counts from 1900 and tm_mon from 0, while localSeconds is given the calendar's own
  // year and month, as in parseExifDate.
  seconds = PtDate::localSeconds(clock.tm_year + 1900, clock.tm_mon + 1, clock.tm_mday, clock.tm_hour, clock.tm_min,
                                 clock.tm_sec);
  return seconds != 0;
}

bool readFactsAt(const std::string& pathBytes, PtRawFacts& facts)
{
  // Not blocked by a FIFO named like a raw: only a regular file is read.
  const int fd = ::open(pathBytes.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return false;
  struct stat st;
  bool found = false;
  // Asks the open descriptor and not the path, so the file that was checked is the one that is
  // read, even if the name is given to another file meanwhile.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // Only borrows the descriptor, which is closed below once the reading is over.
    const PtRawBytes bytes(fd, static_cast<uint64_t>(st.st_size));
    found = ReadRawFacts(bytes, facts);
  }
  ::close(fd);
  return found;
}

bool readFacts(const QString& path, PtRawFacts& facts)
{
  std::string bytes;
  if (!PtNameBytes::ToBytes(std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()),
                                                static_cast<std::size_t>(path.size())),
                            bytes))
    return false; // a surrogate that escapes no byte names no file
  return readFactsAt(bytes, facts);
}

bool read(const QString& path, long long& seconds)
{
  PtRawFacts facts;
  // readFacts is also true when it found nothing but an ISO speed, hence the second test. On
  // false, seconds is left unchanged.
  if (!readFacts(path, facts) || facts.shotDate == 0)
    return false;
  seconds = facts.shotDate;
  return true;
}

} // namespace PtRawShotDate
