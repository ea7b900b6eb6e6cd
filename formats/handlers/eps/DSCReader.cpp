//===- formats/handlers/eps/DSCReader.cpp - PostScript file recognition ---===//

#include "formats/handlers/eps/DSCReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace Velmira {

namespace {

// Finds the PostScript section of a file and turns its structuring comments into a DSCInfo.
// ReadBuffer and ReadFile reset the info, let LocateSection work out offset and length, and pass
// the head and tail of the section to ReadSection, which fills in everything but the offset. The
// head is parsed first and its values win; the tail supplies only boxes and a page count that are
// still missing. Nothing is kept between calls.
constexpr uint8_t kBinaryMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
// Also the smallest offset a wrapped section may have, since it cannot begin inside the wrapper's
// own header.
constexpr size_t kBinaryHeaderBytes = 30;
constexpr size_t kMaxCreator = 255;

// Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 as an int
// would reach the sign bit. The bytes 1E 00 00 00 give 30 on any host.
uint32_t LE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

/// Calls f(line) for every line (CR, LF or CR LF ends one); stops when f
/// answers false.
template <typename F> void ForEachLine(std::string_view text, F f) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
      ++end;
    if (!f(text.substr(at, end - at)))
      return;
    // Steps over the LF of a CR LF pair. In "a\r\nb" the next line then starts at 3; otherwise an
    // empty line would appear between the two.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    at = end + 1;
  }
}

// The result points into the caller's bytes and is valid only as long as they are.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

/// Up to four numbers of a comment's value; false unless all four are
/// finite numbers of sane size.
bool ParseBox(std::string_view value, float box[4]) {
  // The copy gives strtod the terminating zero a view does not have, and the cut bounds the work
  // on an overlong line.
  std::string text(Trim(value).substr(0, 200));
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v) || std::fabs(v) > 1e7)
      return false;
    // May be filled in part when a later number fails, so the values count only if the function
    // answers true.
    box[i] = float(v);
    p = end;
  }
  // "0 0 612 792" passes, while "0 0 0 0" fails for its empty area. Text after the fourth number
  // is ignored.
  return box[2] > box[0] && box[3] > box[1];
}

// Reads the leading digits and ignores what follows, so "12 1" gives 12. "(atend)" has no leading
// number and fails, which leaves the page count to the trailer.
bool ParseInt(std::string_view value, int32_t& out) {
  std::string text(Trim(value).substr(0, 32));
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || v < 0 || v > 0x7fffffff)
    return false;
  out = int32_t(v);
  return true;
}

// The flags tell a value that was found from one that is merely zero, and they decide whether the
// trailer may fill it in.
struct Comments {
  bool box = false, hiResBox = false, pages = false, creator = false;
  float boxValue[4] = {}, hiResValue[4] = {};
  int32_t pagesValue = 0;
  std::string creatorValue;
  bool cyanPlate = false, plateFile = false;
};

/// The DSC comments of some lines; a value already found is kept, and
/// "(atend)" values are left for the trailer.
void ReadComments(std::string_view text, Comments& c) {
  ForEachLine(text, [&](std::string_view line) {
    if (line.size() < 3 || line[0] != '%' || line[1] != '%')
      return true;
    // Use it only with a key the line starts with: substr throws when the key is longer than the
    // line.
    auto value = [&](std::string_view key) { return Trim(line.substr(key.size())); };
    if (StartsWith(line, "%%BoundingBox:")) {
      // The flag takes the result of the parse, so after a malformed box a later comment of the
      // same kind still gets its chance.
      if (!c.box && value("%%BoundingBox:") != "(atend)")
        c.box = ParseBox(value("%%BoundingBox:"), c.boxValue);
    } else if (StartsWith(line, "%%HiResBoundingBox:")) {
      if (!c.hiResBox && value("%%HiResBoundingBox:") != "(atend)")
        c.hiResBox = ParseBox(value("%%HiResBoundingBox:"), c.hiResValue);
    } else if (StartsWith(line, "%%Pages:")) {
      if (!c.pages)
        c.pages = ParseInt(value("%%Pages:"), c.pagesValue);
    } else if (StartsWith(line, "%%Creator:")) {
      // Unlike the boxes, the first creator line counts even if its value is empty.
      if (!c.creator) {
        c.creator = true;
        c.creatorValue = std::string(value("%%Creator:").substr(0, kMaxCreator));
      }
    } else if (StartsWith(line, "%%CyanPlate:")) {
      c.cyanPlate = true;
    } else if (StartsWith(line, "%%PlateFile:")) {
      c.plateFile = true;
    }
    return true;
  });
}

} // namespace

std::string DSCReader::FindXMPPacket(const char* data, size_t size) {
  const std::string_view text(data, size);
  const size_t begin = text.find("<?xpacket begin");
  if (begin == std::string_view::npos)
    return std::string();
  // Each search starts at the previous hit, so the parts are in order. A packet cut off by the end
  // of the data gives an empty string.
  const size_t end = text.find("<?xpacket end", begin);
  if (end == std::string_view::npos)
    return std::string();
  const size_t close = text.find("?>", end);
  if (close == std::string_view::npos)
    return std::string();
  // The 2 takes in the closing "?>": a packet beginning at 100 whose "?>" is at 900 is 802 bytes
  // long.
  return std::string(text.substr(begin, close + 2 - begin));
}

bool DSCReader::LocateSection(const uint8_t* first, size_t size, uint64_t fileSize, uint64_t& offset,
                              uint64_t& length) {
  if (size >= 4 && std::memcmp(first, kBinaryMagic, 4) == 0) {
    if (size < kBinaryHeaderBytes)
      return false;
    offset = LE32(first + 4);
    length = LE32(first + 8);
    // The offset is compared with the file size first, so the subtraction cannot wrap. In a file
    // of 1000 bytes, offset 30 with length 970 passes and length 971 does not. After a false
    // answer offset and length may hold the rejected values.
    return offset >= kBinaryHeaderBytes && length > 0 && offset <= fileSize && length <= fileSize - offset;
  }
  // Without the magic bytes the whole file is taken; whether it is PostScript is left to
  // ReadSection.
  offset = 0;
  length = fileSize;
  return true;
}

bool DSCReader::ReadSection(const uint8_t* head, size_t headSize, uint64_t sectionLength, const uint8_t* tail,
                            size_t tailSize, DSCInfo& info) {
  if (headSize < 4 || std::memcmp(head, "%!PS", 4) != 0)
    return false;
  const std::string_view text(reinterpret_cast<const char*>(head), headSize);
  std::string_view firstLine;
  // Answering false ends the walk after the first line. "%!PS-Adobe-3.0 EPSF-3.0" there marks the
  // file as encapsulated.
  ForEachLine(text, [&](std::string_view line) {
    firstLine = line;
    return false;
  });
  info.psFlags = firstLine.find("EPSF-") != std::string_view::npos ? uint32_t{kDSCEncapsulated} : uint32_t{0};
  info.psLength = sectionLength;

  Comments c;
  ReadComments(text, c);
  if (tail != nullptr && tailSize > 0) {
    // Parsed into its own struct, so that creator and plate comments near the end of the file are
    // not taken over.
    Comments trailer;
    ReadComments(std::string_view(reinterpret_cast<const char*>(tail), tailSize), trailer);
    if (!c.box && trailer.box)
      c.box = true, std::copy(trailer.boxValue, trailer.boxValue + 4, c.boxValue);
    if (!c.hiResBox && trailer.hiResBox)
      c.hiResBox = true, std::copy(trailer.hiResValue, trailer.hiResValue + 4, c.hiResValue);
    if (!c.pages && trailer.pages)
      c.pages = true, c.pagesValue = trailer.pagesValue;
  }
  if (c.hiResBox || c.box) {
    // The high-resolution box is preferred even when it comes from the trailer and the plain one
    // from the head.
    const float* box = c.hiResBox ? c.hiResValue : c.boxValue;
    info.hasBoundingBox = true;
    info.left = box[0], info.bottom = box[1], info.right = box[2], info.top = box[3];
  }
  info.pages = c.pages ? c.pagesValue : 0;
  info.creator = c.creatorValue;
  if (StartsWith(info.creator, "Fennic")) {
    info.psFlags |= kDSCFNFile;
    int32_t version = 0;
    std::string_view rest = info.creator;
    // The first run of digits is the version: "Fennic 24.1" gives 24, because ParseInt stops at
    // the point.
    const size_t digit = rest.find_first_of("0123456789");
    if (digit != std::string_view::npos && ParseInt(rest.substr(digit), version))
      info.fnVersion = version;
  }
  if (c.cyanPlate || c.plateFile) {
    info.psFlags |= kDSCSeparations;
    // The plate file comment decides when both kinds are present.
    info.dcsVersion = c.plateFile ? 2 : 1;
  }
  info.xmp = FindXMPPacket(reinterpret_cast<const char*>(head), headSize);
  return true;
}

bool DSCReader::ReadBuffer(const uint8_t* data, size_t size, DSCInfo& info) {
  info = DSCInfo();
  uint64_t offset = 0, length = 0;
  if (!LocateSection(data, size, size, offset, length))
    return false;
  info.psOffset = offset;
  const uint8_t* section = data + offset;
  const size_t headSize = size_t(std::min<uint64_t>(length, kHeadBytes));
  const size_t tailSize = size_t(std::min<uint64_t>(length, kTailBytes));
  // The tail is counted back from the end of the section. In a section of 100 bytes head and tail
  // are the same 100 bytes.
  return ReadSection(section, headSize, length, section + length - tailSize, tailSize, info);
}

bool DSCReader::ReadFile(const std::string& path, DSCInfo& info) {
  info = DSCInfo();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file)
    return false;
  if (std::fseek(file.get(), 0, SEEK_END) != 0)
    return false;
  // The comparison below also catches the -1 of a failed ftell.
  const long size = std::ftell(file.get());
  if (size < 4)
    return false;
  uint8_t first[kBinaryHeaderBytes];
  std::rewind(file.get());
  // Fewer than 30 bytes are fine for a short plain file; LocateSection is told how many arrived.
  const size_t got = std::fread(first, 1, sizeof first, file.get());
  uint64_t offset = 0, length = 0;
  if (!LocateSection(first, got, uint64_t(size), offset, length))
    return false;
  info.psOffset = offset;
  std::vector<uint8_t> head(size_t(std::min<uint64_t>(length, kHeadBytes)));
  if (std::fseek(file.get(), long(offset), SEEK_SET) != 0 ||
      std::fread(head.data(), 1, head.size(), file.get()) != head.size())
    return false;
  std::vector<uint8_t> tail;
  // A section that fits into the head needs no second read, and the head is then passed as the
  // tail too. When it is only slightly longer, the two overlap.
  if (length > head.size()) {
    tail.resize(size_t(std::min<uint64_t>(length, kTailBytes)));
    if (std::fseek(file.get(), long(offset + length - tail.size()), SEEK_SET) != 0 ||
        std::fread(tail.data(), 1, tail.size(), file.get()) != tail.size())
      return false;
  }
  return ReadSection(head.data(), head.size(), length, tail.empty() ? head.data() : tail.data(),
                     tail.empty() ? head.size() : tail.size(), info);
}

} // namespace Velmira
