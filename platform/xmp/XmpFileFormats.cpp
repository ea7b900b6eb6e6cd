//===- platform/xmp/XmpFileFormats.cpp - XMP inside files: the handlers ---===//
#include "platform/xmp/XmpFileFormats.h"
#include "platform/xmp/XmpFileFormatsTesting.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/budget/ReadBudget.h"

namespace plat::xmp::files {

namespace {

constexpr char kJPEGStandardSig[] = "http://ns.adobe.com/xap/1.0/"; // plus NUL: 29 bytes
constexpr std::size_t kJPEGStandardSigLen = 29;
constexpr char kJPEGExtendedSig[] = "http://ns.adobe.com/xmp/extension/"; // plus NUL: 35 bytes
constexpr std::size_t kJPEGExtendedSigLen = 35;
constexpr char kJPEGExifSig[] = "Exif"; // plus NUL: 5 bytes
constexpr std::size_t kJPEGExifSigLen = 5;
constexpr char kPNGKeyword[] = "XML:com.adobe.xmp";
constexpr std::uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kXMPUUID[16] = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                       0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
constexpr std::uint16_t kTIFFXMPTag = 700;
constexpr std::int16_t kDocumentXMPResource = 1060;
/// Extended XMP of one JPEG file: at most this many bytes in all.
constexpr std::uint64_t kMaxExtendedBytes = 64ull << 20;

std::uint16_t BE16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
std::uint32_t BE32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
void PutBE16(std::string& s, std::uint16_t v) {
  s.push_back(char(v >> 8));
  s.push_back(char(v));
}
void PutBE32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    s.push_back(char(v >> shift));
}

/// TIFF byte order.
struct Order {
  bool big = false;
  std::uint16_t U16(const std::uint8_t* p) const {
    return big ? BE16(p) : std::uint16_t(p[0] | p[1] << 8);
  }
  std::uint32_t U32(const std::uint8_t* p) const {
    return big ? BE32(p)
               : std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                     std::uint32_t(p[3]) << 24;
  }
  void Put16(std::string& s, std::uint16_t v) const {
    if (big)
      PutBE16(s, v);
    else {
      s.push_back(char(v));
      s.push_back(char(v >> 8));
    }
  }
  void Put32(std::string& s, std::uint32_t v) const {
    if (big)
      PutBE32(s, v);
    else
      for (int shift = 0; shift < 32; shift += 8)
        s.push_back(char(v >> shift));
  }
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Sources

bool Source::ReadString(std::uint64_t offset, std::uint64_t n, std::string& out) const {
  out.clear();
  if (offset > Size() || n > Size() - offset)
    return false;
  out.resize(std::size_t(n));
  return n == 0 || Read(offset, out.data(), std::size_t(n));
}

FileSource::FileSource(int fd) : fFd(fd) {
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    fSize = std::uint64_t(st.st_size);
}

FileSource::~FileSource() {
  if (fFd >= 0)
    ::close(fFd);
}

std::size_t FileSource::ReadUpTo(std::uint64_t offset, char* out, std::size_t n) const {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fFd, out + done, n - done, off_t(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += std::size_t(got);
  }
  return done;
}

bool FileSource::Read(std::uint64_t offset, void* buffer, std::size_t n) const {
  if (offset > fSize || n > fSize - offset)
    return false;
  auto* out = static_cast<char*>(buffer);
  if (n == 0)
    return true;
  if (n <= kWindowBytes) {
    const bool inWindow = offset >= fWindowOffset && offset - fWindowOffset <= fWindowLength &&
                          n <= fWindowLength - (offset - fWindowOffset);
    if (!inWindow) {
      if (!fWindow)
        fWindow.reset(new char[kWindowBytes]);
      const std::size_t want = std::size_t(std::min<std::uint64_t>(kWindowBytes, fSize - offset));
      fWindowOffset = offset;
      fWindowLength = ReadUpTo(offset, fWindow.get(), want);
    }
    // A file cut short since it was opened: whatever pread gives now.
    if (n <= fWindowLength - (offset - fWindowOffset) && offset >= fWindowOffset) {
      std::memcpy(out, fWindow.get() + (offset - fWindowOffset), n);
      return true;
    }
  }
  return ReadUpTo(offset, out, n) == n;
}

bool MemorySource::Read(std::uint64_t offset, void* buffer, std::size_t n) const {
  if (offset > fSize || n > fSize - offset)
    return false;
  if (n)
    std::memcpy(buffer, fData + offset, n);
  return true;
}

// ---------------------------------------------------------------------------
// Detection

bool IsRawExtension(const std::string& extension) {
  static const char* const kRaw[] = {
      "3fr", "ari", "arw", "bay", "cap", "cr2", "cr3", "crw", "dcr", "dcs", "drf", "eip", "erf",
      "fff", "iiq", "k25", "kdc", "mdc", "mef", "mos", "mrw", "nef", "nrw", "orf", "pef", "ptx",
      "pxn", "r3d", "raf", "raw", "rw2", "rwl", "rwz", "sr2", "srf", "srw", "x3f"};
  const std::string lower = Lower(extension);
  return std::any_of(std::begin(kRaw), std::end(kRaw), [&](const char* e) { return lower == e; });
}

std::string SidecarPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
    return path.substr(0, dot) + ".xmp";
  return path + ".xmp";
}

Kind DetectKind(const Source& source, const std::string& extension) {
  if (IsRawExtension(extension))
    return Kind::kSidecar;
  std::uint8_t head[12] = {};
  const std::size_t n = std::size_t(std::min<std::uint64_t>(source.Size(), sizeof head));
  if (n < 4 || !source.Read(0, head, n))
    return Kind::kNone;
  if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
    return Kind::kJPEG;
  if ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
      (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42))
    return Kind::kTIFF;
  if (n >= 8 && std::memcmp(head, kPNGSignature, 8) == 0)
    return Kind::kPNG;
  if (std::memcmp(head, "8BVQ", 4) == 0)
    return Kind::kDocument;
  if (n >= 8) {
    static const char* const kBoxes[] = {"ftyp", "moov", "mdat", "wide", "free", "skip", "pnot"};
    for (const char* box : kBoxes)
      if (std::memcmp(head + 4, box, 4) == 0 && BE32(head) != 1 /* tolerate 64-bit sizes below */)
        return Kind::kMPEG4;
    if (BE32(head) == 1 && std::memcmp(head + 4, "mdat", 4) == 0)
      return Kind::kMPEG4;
  }
  return Kind::kNone;
}

std::uint32_t HandlerFlags(Kind kind) {
  // 0x1 can add XMP, 0x2 can rewrite (expand), 0x4 can rewrite in place,
  // 0x200 safe update, 0x800 sidecar, 0x1000 folder format.
  switch (kind) {
  case Kind::kJPEG:
  case Kind::kTIFF:
  case Kind::kPNG:
  case Kind::kDocument:
  case Kind::kMPEG4: return 0x1 | 0x2 | 0x4 | 0x200;
  case Kind::kSidecar: return 0x1 | 0x2 | 0x4 | 0x200 | 0x800;
  case Kind::kFolder: return 0x1000;
  case Kind::kScan:
  case Kind::kNone: return 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// JPEG

namespace {

/// One marker segment before the image data.
struct Segment {
  std::uint64_t offset = 0; // of the 0xFF
  std::uint8_t marker = 0;
  std::uint64_t length = 0; // the whole segment, marker included
};

/// The segments from SOI up to SOS or EOI; false when the stream is broken
/// before either.
bool JPEGSegments(const Source& source, std::vector<Segment>& out, std::uint64_t& dataStart) {
  std::uint8_t b[4];
  if (!source.Read(0, b, 2) || b[0] != 0xFF || b[1] != 0xD8)
    return false;
  std::uint64_t pos = 2;
  for (;;) {
    if (!source.Read(pos, b, 2))
      return false;
    if (b[0] != 0xFF)
      return false;
    if (b[1] == 0xFF) { // fill byte
      ++pos;
      continue;
    }
    const std::uint8_t marker = b[1];
    if (marker == 0xD9 || marker == 0xDA) {
      dataStart = pos;
      return true;
    }
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { // no length
      out.push_back({pos, marker, 2});
      pos += 2;
      continue;
    }
    if (!source.Read(pos + 2, b, 2))
      return false;
    const std::uint16_t length = BE16(b);
    if (length < 2 || pos + 2 + length > source.Size())
      return false;
    out.push_back({pos, marker, std::uint64_t(length) + 2});
    pos += 2 + length;
  }
}

bool HasPrefix(const Source& source, const Segment& s, const char* sig, std::size_t sigLength) {
  if (s.marker != 0xE1 || s.length < 4 + sigLength)
    return false;
  std::string head;
  return source.ReadString(s.offset + 4, sigLength, head) &&
         std::memcmp(head.data(), sig, sigLength) == 0;
}

} // namespace

bool ReadJPEG(const Source& source, Found& out) {
  out = Found();
  std::vector<Segment> segments;
  std::uint64_t dataStart = 0;
  if (!JPEGSegments(source, segments, dataStart))
    return false;
  struct Chunk {
    std::string guid;
    std::uint32_t full = 0, offset = 0;
    std::string data;
  };
  std::vector<Chunk> chunks;
  for (const Segment& s : segments) {
    if (!out.present && HasPrefix(source, s, kJPEGStandardSig, kJPEGStandardSigLen)) {
      if (source.ReadString(s.offset + 4 + kJPEGStandardSigLen, s.length - 4 - kJPEGStandardSigLen,
                            out.packet))
        out.present = true;
    } else if (HasPrefix(source, s, kJPEGExtendedSig, kJPEGExtendedSigLen) &&
               s.length >= 4 + kJPEGExtendedSigLen + 40) {
      Chunk c;
      std::string head;
      if (!source.ReadString(s.offset + 4 + kJPEGExtendedSigLen, 40, head))
        continue;
      c.guid = head.substr(0, 32);
      c.full = BE32(reinterpret_cast<const std::uint8_t*>(head.data()) + 32);
      c.offset = BE32(reinterpret_cast<const std::uint8_t*>(head.data()) + 36);
      if (!source.ReadString(s.offset + 4 + kJPEGExtendedSigLen + 40,
                             s.length - 4 - kJPEGExtendedSigLen - 40, c.data))
        continue;
      chunks.push_back(std::move(c));
    }
  }
  // Join the chunks of each GUID into one packet; the caller picks the one
  // the standard packet names. A chunk outside its full length, or a full
  // length above the cap, spoils only its own packet.
  std::vector<std::pair<std::string, std::string>> joined; // guid, bytes
  std::vector<std::pair<std::string, bool>> spoiled;
  for (const Chunk& c : chunks) {
    auto it = std::find_if(joined.begin(), joined.end(),
                           [&](const auto& j) { return j.first == c.guid; });
    if (it == joined.end()) {
      if (c.full > kMaxExtendedBytes || c.full > source.Size() * 2 + 65536)
        continue;
      joined.emplace_back(c.guid, std::string(c.full, '\0'));
      spoiled.emplace_back(c.guid, false);
      it = joined.end() - 1;
    }
    auto& bad = std::find_if(spoiled.begin(), spoiled.end(), [&](const auto& j) {
                  return j.first == c.guid;
                })->second;
    if (c.offset > it->second.size() || c.data.size() > it->second.size() - c.offset) {
      bad = true;
      continue;
    }
    std::memcpy(it->second.data() + c.offset, c.data.data(), c.data.size());
  }
  for (std::size_t i = 0; i < joined.size(); ++i)
    if (!spoiled[i].second)
      out.extended.push_back(joined[i].first +
                             joined[i].second); // 32 characters of GUID, then the packet
  return true;
}

bool EditJPEG(const Source& source, const std::string& standard, const std::string& extended,
              const std::string& guid, std::vector<Edit>& edits) {
  std::vector<Segment> segments;
  std::uint64_t dataStart = 0;
  if (!JPEGSegments(source, segments, dataStart))
    return false;
  if (kJPEGStandardSigLen + standard.size() + 2 > 0xFFFF || guid.size() != 32)
    return false;
  // New segments go right after the EXIF segment, which stays the first
  // APP1 wherever it stands; without one, after SOI and the leading APP0
  // segments.
  std::uint64_t insertAt = 2;
  const auto exif = std::find_if(segments.begin(), segments.end(), [&](const Segment& s) {
    return HasPrefix(source, s, kJPEGExifSig, kJPEGExifSigLen);
  });
  if (exif != segments.end()) {
    insertAt = exif->offset + exif->length;
  } else {
    for (const Segment& s : segments) {
      if (s.marker != 0xE0)
        break;
      insertAt = s.offset + s.length;
    }
  }
  std::string inserted;
  auto addSegment = [&](const std::string& payload) {
    inserted += "\xFF\xE1";
    PutBE16(inserted, std::uint16_t(payload.size() + 2));
    inserted += payload;
  };
  addSegment(std::string(kJPEGStandardSig, kJPEGStandardSigLen) + standard);
  constexpr std::size_t kChunk = 65000;
  for (std::size_t off = 0; off < extended.size(); off += kChunk) {
    std::string payload(kJPEGExtendedSig, kJPEGExtendedSigLen);
    payload += guid;
    PutBE32(payload, std::uint32_t(extended.size()));
    PutBE32(payload, std::uint32_t(off));
    payload.append(extended, off, kChunk);
    addSegment(payload);
  }
  bool placed = false;
  for (const Segment& s : segments) {
    const bool xmp = HasPrefix(source, s, kJPEGStandardSig, kJPEGStandardSigLen) ||
                     HasPrefix(source, s, kJPEGExtendedSig, kJPEGExtendedSigLen);
    if (!placed && s.offset >= insertAt) {
      edits.push_back({insertAt, 0, inserted});
      placed = true;
    }
    if (xmp)
      edits.push_back({s.offset, s.length, std::string()});
  }
  if (!placed)
    edits.push_back({insertAt, 0, inserted});
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.removed < b.removed;
  });
  return true;
}

// ---------------------------------------------------------------------------
// TIFF

namespace {

struct IFDEntry {
  std::uint16_t tag, type;
  std::uint32_t count;
  std::uint8_t value[4];
};

std::uint64_t TIFFTypeSize(std::uint16_t type) {
  switch (type) {
  case 1:
  case 2:
  case 6:
  case 7: return 1;
  case 3:
  case 8: return 2;
  case 4:
  case 9:
  case 11:
  case 13: return 4;
  case 5:
  case 10:
  case 12: return 8;
  default: return 0;
  }
}

bool ReadIFD0(const Source& source, Order& order, std::uint32_t& ifdOffset,
              std::vector<IFDEntry>& entries, std::uint32_t& next) {
  std::uint8_t h[8];
  if (!source.Read(0, h, 8))
    return false;
  if (h[0] == 'I' && h[1] == 'I')
    order.big = false;
  else if (h[0] == 'M' && h[1] == 'M')
    order.big = true;
  else
    return false;
  if (order.U16(h + 2) != 42)
    return false;
  ifdOffset = order.U32(h + 4);
  std::uint8_t c[2];
  if (ifdOffset < 8 || !source.Read(ifdOffset, c, 2))
    return false;
  const std::uint16_t count = order.U16(c);
  std::string raw;
  if (!source.ReadString(std::uint64_t(ifdOffset) + 2, std::uint64_t(count) * 12 + 4, raw))
    return false;
  const auto* p = reinterpret_cast<const std::uint8_t*>(raw.data());
  entries.clear();
  for (std::uint16_t i = 0; i < count; ++i, p += 12) {
    IFDEntry e;
    e.tag = order.U16(p);
    e.type = order.U16(p + 2);
    e.count = order.U32(p + 4);
    std::memcpy(e.value, p + 8, 4);
    entries.push_back(e);
  }
  next = order.U32(p);
  return true;
}

} // namespace

bool ReadTIFF(const Source& source, Found& out) {
  out = Found();
  Order order;
  std::uint32_t ifd = 0, next = 0;
  std::vector<IFDEntry> entries;
  if (!ReadIFD0(source, order, ifd, entries, next))
    return false;
  for (const IFDEntry& e : entries) {
    if (e.tag != kTIFFXMPTag)
      continue;
    const std::uint64_t size = TIFFTypeSize(e.type) * e.count;
    if (size == 0 || size > kMaxPacketBytes)
      return true;
    if (size <= 4) {
      out.packet.assign(reinterpret_cast<const char*>(e.value), std::size_t(size));
      out.present = true;
    } else {
      out.present = source.ReadString(order.U32(e.value), size, out.packet);
    }
    return true;
  }
  return true;
}

bool EditTIFF(const Source& source, const std::string& packet, std::vector<Edit>& edits,
              const std::vector<TIFFEntry>& more) {
  Order order;
  std::uint32_t ifd = 0, next = 0;
  std::vector<IFDEntry> entries;
  if (!ReadIFD0(source, order, ifd, entries, next) || packet.size() > kMaxPacketBytes)
    return false;
  const std::uint64_t size = source.Size();
  std::uint64_t moreBytes = 0;
  for (const TIFFEntry& e : more)
    moreBytes += e.value.size() + 1;
  const std::uint64_t padded = size + (size & 1);
  if (padded + packet.size() + moreBytes + (entries.size() + more.size()) * 12 + 32 > 0xFFFFFFFFull)
    return false; // beyond what 32-bit offsets reach
  auto entryBytes = [&](const IFDEntry& e) {
    std::string s;
    order.Put16(s, e.tag);
    order.Put16(s, e.type);
    order.Put32(s, e.count);
    s.append(reinterpret_cast<const char*>(e.value), 4);
    return s;
  };
  std::string tail(std::size_t(padded - size), '\0');
  // What is appended starts at an even offset of the file (TIFF's word
  // alignment): the tail's own length does not tell, as the file's may be odd.
  auto align = [&] {
    if ((size + tail.size()) & 1)
      tail.push_back('\0');
  };
  // Each value of more than four bytes is appended at an even offset.
  auto place = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                   const std::string& value) {
    IFDEntry e{tag, type, count, {0, 0, 0, 0}};
    if (value.size() <= 4) {
      std::memcpy(e.value, value.data(), value.size());
    } else {
      align();
      std::string at;
      order.Put32(at, std::uint32_t(size + tail.size()));
      std::memcpy(e.value, at.data(), 4);
      tail += value;
    }
    return e;
  };
  // Bytes, as readers expect the tag; an existing entry keeps its type when
  // it is one of the two the tag is written with.
  const auto existingXMP = std::find_if(entries.begin(), entries.end(),
                                        [](const IFDEntry& e) { return e.tag == kTIFFXMPTag; });
  std::vector<IFDEntry> set{place(kTIFFXMPTag,
                                  existingXMP != entries.end() && existingXMP->type == 7 ? 7 : 1,
                                  std::uint32_t(packet.size()), packet)};
  for (const TIFFEntry& e : more)
    if (e.tag != kTIFFXMPTag)
      set.push_back(place(e.tag, e.type, e.count, e.value));

  bool allThere = true;
  for (const IFDEntry& e : set)
    allThere = allThere && std::any_of(entries.begin(), entries.end(),
                                       [&](const IFDEntry& o) { return o.tag == e.tag; });
  if (allThere) {
    for (const IFDEntry& e : set) {
      const auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const IFDEntry& o) { return o.tag == e.tag; });
      const std::size_t index = std::size_t(it - entries.begin());
      edits.push_back({std::uint64_t(ifd) + 2 + index * 12, 12, entryBytes(e)});
    }
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.offset < b.offset; });
    edits.push_back({size, 0, tail});
    return true;
  }
  // A tag IFD0 lacks: a new first directory at the end with every tag in
  // its sorted place; the header points to it. The old directory stays as
  // unused bytes, and every value it points to stays where it is.
  for (const IFDEntry& e : set) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const IFDEntry& o) { return o.tag == e.tag; });
    if (it != entries.end()) {
      *it = e;
      continue;
    }
    entries.insert(std::find_if(entries.begin(), entries.end(),
                                [&](const IFDEntry& o) { return o.tag > e.tag; }),
                   e);
  }
  if (entries.size() > 0xFFFF)
    return false;
  align();
  const std::uint32_t newIFD = std::uint32_t(size + tail.size());
  order.Put16(tail, std::uint16_t(entries.size()));
  for (const IFDEntry& e : entries)
    tail += entryBytes(e);
  order.Put32(tail, next);
  std::string header;
  order.Put32(header, newIFD);
  edits.push_back({4, 4, header});
  edits.push_back({size, 0, tail});
  return true;
}

// ---------------------------------------------------------------------------
// Image data a write leaves alone

bool SameBytes(const Source& a, std::uint64_t x, const Source& b, std::uint64_t y,
               std::uint64_t n) {
  // Read into buffers that are never cleared first: a comparison of a large
  // image costs its two reads and no more.
  const std::size_t chunk = std::size_t(std::min<std::uint64_t>(n, 256 << 10));
  const std::unique_ptr<char[]> p(new char[chunk]), q(new char[chunk]);
  while (n > 0) {
    const std::size_t take = std::size_t(std::min<std::uint64_t>(n, chunk));
    if (!a.Read(x, p.get(), take) || !b.Read(y, q.get(), take) ||
        std::memcmp(p.get(), q.get(), take) != 0)
      return false;
    x += take;
    y += take;
    n -= take;
  }
  return true;
}

namespace {

bool IsXMPSegment(const Source& source, const Segment& s) {
  return HasPrefix(source, s, kJPEGStandardSig, kJPEGStandardSigLen) ||
         HasPrefix(source, s, kJPEGExtendedSig, kJPEGExtendedSigLen);
}

/// A byte range of a file.
struct Range {
  std::uint64_t offset, length;
};

/// Directories followed at most, and strips or tiles of one directory.
constexpr std::size_t kMaxDirectories = 256;
constexpr std::uint32_t kMaxPieces = 1u << 20;

/// The numbers of a SHORT or LONG entry (inline or at its offset).
bool EntryNumbers(const Source& source, const Order& order, const IFDEntry& e,
                  std::vector<std::uint32_t>& out) {
  out.clear();
  const std::uint64_t size = TIFFTypeSize(e.type);
  if ((e.type != 3 && e.type != 4 && e.type != 13) || e.count > kMaxPieces)
    return false;
  const std::uint64_t total = size * e.count;
  std::string bytes;
  if (total <= 4)
    bytes.assign(reinterpret_cast<const char*>(e.value), std::size_t(total));
  else if (!source.ReadString(order.U32(e.value), total, bytes))
    return false;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (std::uint32_t i = 0; i < e.count; ++i)
    out.push_back(size == 2 ? order.U16(p + 2 * i) : order.U32(p + 4 * i));
  return true;
}

/// The image data of every directory reached from the header: the chain of
/// directories and their sub-directories (tag 330), each visited once.
bool TIFFImageRanges(const Source& source, std::vector<Range>& out) {
  Order order;
  std::uint32_t first = 0, next = 0;
  std::vector<IFDEntry> entries;
  if (!ReadIFD0(source, order, first, entries, next))
    return false;
  std::vector<std::uint32_t> pending{first}, seen;
  while (!pending.empty()) {
    const std::uint32_t at = pending.front();
    pending.erase(pending.begin());
    if (std::find(seen.begin(), seen.end(), at) != seen.end())
      continue;
    if (seen.size() >= kMaxDirectories)
      return false;
    seen.push_back(at);
    std::uint8_t c[2];
    if (at < 8 || !source.Read(at, c, 2))
      return false;
    const std::uint16_t count = order.U16(c);
    std::string raw;
    if (!source.ReadString(std::uint64_t(at) + 2, std::uint64_t(count) * 12 + 4, raw))
      return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(raw.data());
    std::vector<std::uint32_t> offsets[3], lengths[3]; // strips, tiles, JPEG stream
    for (std::uint16_t i = 0; i < count; ++i, p += 12) {
      IFDEntry e{order.U16(p), order.U16(p + 2), order.U32(p + 4), {}};
      std::memcpy(e.value, p + 8, 4);
      std::vector<std::uint32_t> numbers;
      const int slot = e.tag == 273 || e.tag == 279   ? 0
                       : e.tag == 324 || e.tag == 325 ? 1
                       : e.tag == 513 || e.tag == 514 ? 2
                                                      : -1;
      if (slot >= 0) {
        if (!EntryNumbers(source, order, e, numbers))
          return false;
        (e.tag == 273 || e.tag == 324 || e.tag == 513 ? offsets : lengths)[slot] = numbers;
      } else if (e.tag == 330 && EntryNumbers(source, order, e, numbers)) {
        pending.insert(pending.end(), numbers.begin(), numbers.end());
      }
    }
    for (int slot = 0; slot < 3; ++slot) {
      if (offsets[slot].size() != lengths[slot].size())
        return false;
      for (std::size_t i = 0; i < offsets[slot].size(); ++i) {
        const std::uint64_t offset = offsets[slot][i], length = lengths[slot][i];
        if (offset > source.Size() || length > source.Size() - offset)
          return false;
        out.push_back({offset, length});
      }
    }
    const std::uint32_t following = order.U32(p);
    if (following != 0)
      pending.push_back(following);
  }
  return true;
}

} // namespace

bool SameJPEGImage(const Source& a, const Source& b) {
  std::vector<Segment> sa, sb;
  std::uint64_t da = 0, db = 0;
  if (!JPEGSegments(a, sa, da) || !JPEGSegments(b, sb, db))
    return false;
  auto keep = [](const Source& s, std::vector<Segment>& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Segment& seg) { return IsXMPSegment(s, seg); }),
               list.end());
  };
  keep(a, sa);
  keep(b, sb);
  if (sa.size() != sb.size())
    return false;
  for (std::size_t i = 0; i < sa.size(); ++i)
    if (sa[i].marker != sb[i].marker || sa[i].length != sb[i].length ||
        !SameBytes(a, sa[i].offset, b, sb[i].offset, sa[i].length))
      return false;
  return a.Size() - da == b.Size() - db && SameBytes(a, da, b, db, a.Size() - da);
}

bool SameTIFFImage(const Source& a, const Source& b) {
  std::vector<Range> ra, rb;
  if (!TIFFImageRanges(a, ra) || !TIFFImageRanges(b, rb) || ra.size() != rb.size())
    return false;
  for (std::size_t i = 0; i < ra.size(); ++i)
    if (ra[i].length != rb[i].length || !SameBytes(a, ra[i].offset, b, rb[i].offset, ra[i].length))
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// PNG

namespace {

struct Chunk {
  std::uint64_t offset; // of the length field
  std::uint32_t length;
  char type[5];
};

bool PNGChunks(const Source& source, std::vector<Chunk>& out) {
  std::uint8_t sig[8];
  if (!source.Read(0, sig, 8) || std::memcmp(sig, kPNGSignature, 8) != 0)
    return false;
  std::uint64_t pos = 8;
  while (pos < source.Size()) {
    std::uint8_t h[8];
    if (!source.Read(pos, h, 8))
      return false;
    Chunk c{pos, BE32(h), {}};
    std::memcpy(c.type, h + 4, 4);
    if (c.length > 0x7FFFFFFFu || pos + 12 + c.length > source.Size())
      return false;
    out.push_back(c);
    pos += 12 + std::uint64_t(c.length);
    if (std::memcmp(c.type, "IEND", 4) == 0)
      break;
  }
  return !out.empty() && std::memcmp(out.front().type, "IHDR", 4) == 0;
}

/// The text of an XMP iTXt chunk's data, or false when it is not one.
bool XMPFromITXt(const std::string& data, std::string& text) {
  const std::size_t k = sizeof kPNGKeyword; // keyword and its NUL
  if (data.size() < k + 2 || std::memcmp(data.data(), kPNGKeyword, k) != 0)
    return false;
  const bool compressed = data[k] != 0;
  std::size_t pos = k + 2;
  for (int skip = 0; skip < 2; ++skip) { // language tag, translated keyword
    const std::size_t nul = data.find('\0', pos);
    if (nul == std::string::npos)
      return false;
    pos = nul + 1;
  }
  if (!compressed) {
    text = data.substr(pos);
    return true;
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + pos));
  z.avail_in = uInt(data.size() - pos);
  text.clear();
  // Inflation stops at what a packet can be: a few times the compressed
  // bytes (XML packs some ten to twenty times), within the read budget.
  const std::uint64_t most = plat::budget::PacketInflateLimit(data.size() - pos);
  char buffer[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    text.append(buffer, sizeof buffer - z.avail_out);
    if (text.size() > most)
      rc = Z_MEM_ERROR;
    if (rc == Z_BUF_ERROR && z.avail_in == 0)
      break;
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

bool IsXMPChunk(const Source& source, const Chunk& c) {
  if (std::memcmp(c.type, "iTXt", 4) != 0 || c.length < sizeof kPNGKeyword)
    return false;
  std::string head;
  return source.ReadString(c.offset + 8, sizeof kPNGKeyword, head) &&
         std::memcmp(head.data(), kPNGKeyword, sizeof kPNGKeyword) == 0;
}

} // namespace

bool ReadPNG(const Source& source, Found& out) {
  out = Found();
  std::vector<Chunk> chunks;
  if (!PNGChunks(source, chunks))
    return false;
  for (const Chunk& c : chunks) {
    if (!IsXMPChunk(source, c) || c.length > kMaxPacketBytes)
      continue;
    std::string data;
    if (source.ReadString(c.offset + 8, c.length, data) && XMPFromITXt(data, out.packet)) {
      out.present = true;
      break;
    }
  }
  return true;
}

bool EditPNG(const Source& source, const std::string& packet, std::vector<Edit>& edits) {
  std::vector<Chunk> chunks;
  if (!PNGChunks(source, chunks) || packet.size() > kMaxPacketBytes)
    return false;
  std::string data(kPNGKeyword, sizeof kPNGKeyword);
  data += std::string("\0\0\0\0", 4); // not compressed, method 0, no language, no translation
  data += packet;
  std::string chunk;
  PutBE32(chunk, std::uint32_t(data.size()));
  std::string typed = "iTXt" + data;
  chunk += typed;
  PutBE32(chunk,
          std::uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(typed.data()),
                              uInt(typed.size()))));
  const Chunk& header = chunks.front();
  edits.push_back({header.offset + 12 + header.length, 0, chunk});
  for (const Chunk& c : chunks)
    if (IsXMPChunk(source, c))
      edits.push_back({c.offset, 12 + std::uint64_t(c.length), std::string()});
  return true;
}

// ---------------------------------------------------------------------------
// Editor documents: header, colour-mode data, then the image resources

namespace {

struct Resource {
  std::uint64_t offset; // of the block
  std::uint64_t length; // whole block, padding included
  std::uint32_t type;
  std::int16_t id;
  std::uint64_t dataOffset;
  std::uint32_t dataSize;
};

bool DocumentResources(const Source& source, std::uint64_t& sectionOffset,
                       std::uint32_t& sectionLength, std::vector<Resource>& out) {
  std::uint8_t h[26];
  if (!source.Read(0, h, 26) || std::memcmp(h, "8BVQ", 4) != 0)
    return false;
  const std::uint16_t version = BE16(h + 4);
  if (version != 1 && version != 2)
    return false;
  std::uint8_t l[4];
  if (!source.Read(26, l, 4))
    return false;
  const std::uint64_t colorData = BE32(l);
  sectionOffset = 30 + colorData;
  if (!source.Read(sectionOffset, l, 4))
    return false;
  sectionLength = BE32(l);
  const std::uint64_t end = sectionOffset + 4 + sectionLength;
  if (end > source.Size())
    return false;
  std::uint64_t pos = sectionOffset + 4;
  while (pos + 12 <= end) {
    std::uint8_t b[6];
    if (!source.Read(pos, b, 6))
      return false;
    Resource r{pos, 0, BE32(b), std::int16_t(BE16(b + 4)), 0, 0};
    std::uint8_t nameLength;
    if (!source.Read(pos + 6, &nameLength, 1))
      return false;
    std::uint64_t p = pos + 6 + ((1u + nameLength + 1u) & ~1u);
    if (p + 4 > end || !source.Read(p, l, 4))
      return false;
    r.dataSize = BE32(l);
    r.dataOffset = p + 4;
    const std::uint64_t blockEnd = r.dataOffset + r.dataSize + (r.dataSize & 1);
    if (r.dataOffset + r.dataSize > end)
      return false;
    r.length = std::min(blockEnd, end) - pos;
    out.push_back(r);
    pos = r.offset + r.length;
  }
  return true;
}

} // namespace

bool ReadDocument(const Source& source, Found& out) {
  out = Found();
  std::uint64_t section = 0;
  std::uint32_t length = 0;
  std::vector<Resource> resources;
  if (!DocumentResources(source, section, length, resources))
    return false;
  for (const Resource& r : resources)
    if (r.id == kDocumentXMPResource && r.dataSize <= kMaxPacketBytes) {
      out.present = source.ReadString(r.dataOffset, r.dataSize, out.packet);
      break;
    }
  return true;
}

bool EditDocument(const Source& source, const std::string& packet, std::vector<Edit>& edits) {
  std::uint64_t section = 0;
  std::uint32_t length = 0;
  std::vector<Resource> resources;
  if (!DocumentResources(source, section, length, resources) || packet.size() > kMaxPacketBytes)
    return false;
  std::string block = "HWKN";
  PutBE16(block, std::uint16_t(kDocumentXMPResource));
  block += std::string("\0\0", 2); // empty name, padded
  PutBE32(block, std::uint32_t(packet.size()));
  block += packet;
  if (block.size() & 1)
    block.push_back('\0');
  std::int64_t change = std::int64_t(block.size());
  auto old = std::find_if(resources.begin(), resources.end(),
                          [](const Resource& r) { return r.id == kDocumentXMPResource; });
  if (old != resources.end()) {
    change -= std::int64_t(old->length);
    edits.push_back({old->offset, old->length, block});
  } else {
    edits.push_back({section + 4 + length, 0, block});
  }
  const std::int64_t newLength = std::int64_t(length) + change;
  if (newLength < 0 || newLength > 0xFFFFFFFFll)
    return false;
  std::string field;
  PutBE32(field, std::uint32_t(newLength));
  edits.insert(edits.begin(), Edit{section, 4, field});
  return true;
}

// ---------------------------------------------------------------------------
// MP4 and MOV

namespace {

struct Box {
  std::uint64_t offset, length, header;
  char type[4];
};

bool Boxes(const Source& source, std::uint64_t start, std::uint64_t end, std::vector<Box>& out) {
  std::uint64_t pos = start;
  while (pos + 8 <= end) {
    std::uint8_t h[16];
    if (!source.Read(pos, h, 8))
      return false;
    Box b{pos, BE32(h), 8, {}};
    std::memcpy(b.type, h + 4, 4);
    if (b.length == 1) {
      if (!source.Read(pos + 8, h + 8, 8))
        return false;
      b.length = std::uint64_t(BE32(h + 8)) << 32 | BE32(h + 12);
      b.header = 16;
    } else if (b.length == 0) {
      b.length = end - pos;
    }
    if (b.length < b.header || b.length > end - pos)
      return false;
    out.push_back(b);
    pos += b.length;
  }
  return true;
}

bool IsXMPUUIDBox(const Source& source, const Box& b) {
  std::uint8_t id[16];
  return std::memcmp(b.type, "uuid", 4) == 0 && b.length >= b.header + 16 &&
         source.Read(b.offset + b.header, id, 16) && std::memcmp(id, kXMPUUID, 16) == 0;
}

} // namespace

bool ReadMPEG4(const Source& source, Found& out) {
  out = Found();
  std::vector<Box> top;
  if (!Boxes(source, 0, source.Size(), top) || top.empty())
    return false;
  for (const Box& b : top) {
    if (IsXMPUUIDBox(source, b)) {
      const std::uint64_t size = b.length - b.header - 16;
      if (size <= kMaxPacketBytes)
        out.present = source.ReadString(b.offset + b.header + 16, size, out.packet);
      return true;
    }
  }
  for (const Box& b : top) {
    if (std::memcmp(b.type, "moov", 4) != 0)
      continue;
    std::vector<Box> inner;
    if (!Boxes(source, b.offset + b.header, b.offset + b.length, inner))
      return true;
    for (const Box& u : inner) {
      if (std::memcmp(u.type, "udta", 4) != 0)
        continue;
      std::vector<Box> data;
      if (!Boxes(source, u.offset + u.header, u.offset + u.length, data))
        return true;
      for (const Box& x : data)
        if (std::memcmp(x.type, "XMP_", 4) == 0 && x.length - x.header <= kMaxPacketBytes) {
          out.present = source.ReadString(x.offset + x.header, x.length - x.header, out.packet);
          return true;
        }
    }
  }
  return true;
}

bool EditMPEG4(const Source& source, const std::string& packet, std::vector<Edit>& edits) {
  std::vector<Box> top;
  if (!Boxes(source, 0, source.Size(), top) || top.empty() || packet.size() > kMaxPacketBytes)
    return false;
  // A box that runs to the end of the file (size 0) cannot be followed.
  std::uint8_t h[4];
  if (!source.Read(top.back().offset, h, 4) || BE32(h) == 0)
    return false;
  // Old XMP boxes become free space, so no sample offset moves; the new box
  // goes at the end.
  for (const Box& b : top)
    if (IsXMPUUIDBox(source, b))
      edits.push_back({b.offset + 4, 4, "free"});
  for (const Box& b : top) {
    if (std::memcmp(b.type, "moov", 4) != 0)
      continue;
    std::vector<Box> inner;
    if (!Boxes(source, b.offset + b.header, b.offset + b.length, inner))
      continue;
    for (const Box& u : inner) {
      std::vector<Box> data;
      if (std::memcmp(u.type, "udta", 4) != 0 ||
          !Boxes(source, u.offset + u.header, u.offset + u.length, data))
        continue;
      for (const Box& x : data)
        if (std::memcmp(x.type, "XMP_", 4) == 0)
          edits.push_back({x.offset + 4, 4, "free"});
    }
  }
  std::string box;
  const std::uint64_t length = 8 + 16 + packet.size();
  PutBE32(box, std::uint32_t(length));
  box += "uuid";
  box.append(reinterpret_cast<const char*>(kXMPUUID), 16);
  box += packet;
  edits.push_back({source.Size(), 0, box});
  std::sort(edits.begin(), edits.end(),
            [](const Edit& a, const Edit& b) { return a.offset < b.offset; });
  return true;
}

// ---------------------------------------------------------------------------
// Packet scan

bool ScanPackets(const Source& source, bool limited, Found& out) {
  out = Found();
  static const std::string kBegin = "<?xpacket begin=";
  static const std::string kEnd = "<?xpacket end=";
  constexpr std::uint64_t kWindow = 4ull << 20;
  const std::uint64_t size = source.Size();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  if (limited && size > 2 * kWindow)
    ranges = {{0, kWindow}, {size - kWindow, size}};
  else
    ranges = {{0, size}};
  for (const auto& [start, stop] : ranges) {
    // Read in windows that overlap by the largest packet we accept past a
    // window's end, so a packet that crosses a boundary is still seen.
    std::uint64_t pos = start;
    while (pos < stop) {
      std::string text;
      const std::uint64_t n = std::min(kWindow, stop - pos);
      if (!source.ReadString(pos, n, text))
        return false;
      std::size_t at = 0;
      while ((at = text.find(kBegin, at)) != std::string::npos) {
        const std::uint64_t begin = pos + at;
        // The packet may run past the window: read it from the file.
        const std::uint64_t most = std::min<std::uint64_t>(kMaxPacketBytes, size - begin);
        std::string packet;
        if (at + most <= text.size())
          packet = text.substr(at, std::size_t(most));
        else if (!source.ReadString(begin, most, packet))
          break;
        const std::size_t e = packet.find(kEnd);
        if (e == std::string::npos) {
          at += kBegin.size();
          continue;
        }
        const std::size_t close = packet.find("?>", e);
        if (close == std::string::npos) {
          at += kBegin.size();
          continue;
        }
        const char mode = e + kEnd.size() + 1 < packet.size() ? packet[e + kEnd.size() + 1] : 'r';
        out.present = true;
        out.packet = packet.substr(0, close + 2);
        out.offset = begin;
        out.length = close + 2;
        out.writable = mode == 'w';
        at += close + 2;
      }
      if (n < kWindow)
        break;
      pos += n - kBegin.size(); // keep a begin that straddles the windows
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Safe replacement

namespace {

bool WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0)
      return false;
    p += w;
    n -= std::size_t(w);
  }
  return true;
}

bool CopyRange(const Source& source, std::uint64_t from, std::uint64_t n, int fd) {
  // A file is copied by the kernel, without passing through this process,
  // where the file system allows it.
  if (const auto* file = dynamic_cast<const FileSource*>(&source);
      file && from <= file->Size() && n <= file->Size() - from) {
    off_t at = off_t(from);
    while (n > 0) {
      const ssize_t copied = ::copy_file_range(file->Descriptor(), &at, fd, nullptr,
                                               std::size_t(std::min<std::uint64_t>(n, 1 << 30)), 0);
      if (copied < 0 && errno == EINTR)
        continue;
      if (copied <= 0)
        break; // not here (or the file was cut short): copy what is left by hand
      n -= std::uint64_t(copied);
    }
    from = std::uint64_t(at);
  }
  const std::size_t chunk = std::size_t(std::min<std::uint64_t>(n, 1 << 20));
  const std::unique_ptr<char[]> buffer(n > 0 ? new char[chunk] : nullptr);
  while (n > 0) {
    const std::size_t take = std::size_t(std::min<std::uint64_t>(n, chunk));
    if (!source.Read(from, buffer.get(), take) || !WriteAll(fd, buffer.get(), take))
      return false;
    from += take;
    n -= take;
  }
  return true;
}

/// Values of extended attributes are read whole; larger ones are refused.
constexpr std::size_t kMaxAttributeValue = 16u << 20;

/// Every extended attribute of the file `from` (a descriptor, which may be
/// an O_PATH one), set on `to`; 0 or an errno value. Attributes outside
/// "user." that only a privileged process may set are left to the system
/// when it refuses them. `path` is the file's path, read without
/// following a link where the system shows no /proc.
int CopyExtendedAttributes(int from, const std::string& path, int to) {
  // An O_PATH descriptor takes no attribute calls; its entry under /proc
  // leads to the very file it holds, whatever its name holds now.
  std::string at = "/proc/self/fd/" + std::to_string(from);
  const bool proc = ::access(at.c_str(), F_OK) == 0;
  if (!proc)
    at = path;
  auto listxattr = [proc](const char* file, char* list, std::size_t size) {
    return proc ? ::listxattr(file, list, size) : ::llistxattr(file, list, size);
  };
  auto getxattr = [proc](const char* file, const char* key, void* value, std::size_t size) {
    return proc ? ::getxattr(file, key, value, size) : ::lgetxattr(file, key, value, size);
  };
  std::string names;
  for (;;) {
    const ssize_t size = listxattr(at.c_str(), nullptr, 0);
    if (size < 0)
      return errno == ENOTSUP || errno == EOPNOTSUPP ? 0 : errno;
    names.resize(std::size_t(size));
    const ssize_t got = listxattr(at.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(std::size_t(got));
      break;
    }
    if (errno != ERANGE) // the list grew meanwhile: ask again
      return errno;
  }
  std::string value;
  for (std::size_t pos = 0; pos < names.size();) {
    const std::string name = names.c_str() + pos;
    pos += name.size() + 1;
    if (name.empty())
      continue;
    ssize_t length = getxattr(at.c_str(), name.c_str(), nullptr, 0);
    if (length < 0)
      return errno;
    if (std::size_t(length) > kMaxAttributeValue)
      return EFBIG;
    value.resize(std::size_t(length));
    length = getxattr(at.c_str(), name.c_str(), value.data(), value.size());
    if (length < 0)
      return errno;
    if (::fsetxattr(to, name.c_str(), value.data(), std::size_t(length), 0) != 0) {
      const bool privileged = name.compare(0, 5, "user.") != 0;
      if (!(privileged && (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP)))
        return errno;
    }
  }
  return 0;
}

std::atomic<ReplaceFaultHook> gFaultHook{nullptr};

int Fault(ReplaceStep step) {
  const ReplaceFaultHook hook = gFaultHook.load();
  return hook ? hook(step) : 0;
}

// Temporaries ----------------------------------------------------------------------------------
//
// A write's temporary is locked (flock) from its creation until it is
// closed; a process that dies loses its locks. A temporary nobody holds
// locked and this process is not writing is what a write that was killed
// left: the first write of this process into a folder removes those, as
// does a listing of a folder that shows one.

/// The folders swept in this run, and the temporaries this process is
/// writing (full paths); both under gTemporariesLock.
std::mutex gTemporariesLock;
std::set<std::string>& SweptFolders() {
  static std::set<std::string>* folders = new std::set<std::string>;
  return *folders;
}
std::set<std::string>& OwnTemporaries() {
  static std::set<std::string>* temporaries = new std::set<std::string>;
  return *temporaries;
}

} // namespace

bool IsTemporaryName(std::string_view leaf) {
  // "." + the file's name + ".xmp-" + six characters of mkstemp.
  constexpr std::string_view tag = ".xmp-";
  if (leaf.size() < 1 + 1 + tag.size() + 6 || leaf[0] != '.')
    return false;
  const std::size_t at = leaf.size() - 6 - tag.size();
  if (leaf.substr(at, tag.size()) != tag)
    return false;
  for (char c : leaf.substr(leaf.size() - 6))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
  return true;
}

namespace {

/// Removes the temporaries in the folder open as folderFd (at the path
/// folder) that no process holds; called with gTemporariesLock held.
int SweepLocked(int folderFd, const std::string& folder) {
  const int dir = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  if (dir < 0)
    return 0;
  DIR* listing = ::fdopendir(dir);
  if (listing == nullptr) {
    ::close(dir);
    return 0;
  }
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(listing))
    if (IsTemporaryName(entry->d_name) && !OwnTemporaries().count(folder + "/" + entry->d_name))
      candidates.emplace_back(entry->d_name);
  int removed = 0;
  for (const std::string& leaf : candidates) {
    const int fd = ::openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat held, named;
    // Only a plain file of this user that nobody holds, still under its name.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dir, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev && ::unlinkat(dir, leaf.c_str(), 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(listing);
  return removed;
}

/// Makes the hidden temporary ".LEAF.xmp-XXXXXX" beside leaf in the
/// folder open as dir (at the path folder), locked and known as this
/// process's own; the folder is swept first when this is the run's first
/// write into it. The temporary's name goes to tempLeaf, its path to temp.
/// -1 with errno on failure.
int MakeTemporary(int dir, const std::string& folder, const std::string& leaf,
                  std::string& tempLeaf, std::string& temp) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::lock_guard<std::mutex> hold(gTemporariesLock);
  if (SweptFolders().insert(folder).second)
    SweepLocked(dir, folder);
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t seed = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (::getentropy(&seed, sizeof seed) != 0)
      seed = std::uint64_t(::getpid()) << 32 ^ counter.load();
    seed ^= counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    tempLeaf = "." + leaf + ".xmp-";
    for (int i = 0; i < 6; ++i, seed /= 62)
      tempLeaf += kLetters[seed % 62];
    // O_EXCL: never an existing file, nor a link.
    const int fd = ::openat(dir, tempLeaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600);
    if (fd < 0 && errno == EEXIST)
      continue;
    if (fd < 0)
      return -1;
    ::flock(fd, LOCK_EX | LOCK_NB); // a new file: nobody else holds it
    temp = folder + "/" + tempLeaf;
    OwnTemporaries().insert(temp);
    return fd;
  }
  errno = EEXIST;
  return -1;
}

/// The temporary is renamed or removed: no longer this process's own.
void ForgetTemporary(const std::string& temp) {
  std::lock_guard<std::mutex> hold(gTemporariesLock);
  OwnTemporaries().erase(temp);
}

} // namespace

void SetReplaceFaultHook(ReplaceFaultHook hook) { gFaultHook.store(hook); }

// Set by the tests (XmpFileFormatsTesting.cpp): every look at a file tells
// another inode number.
std::atomic<bool> gChangingInodes{false};

namespace {

std::atomic<std::uint64_t> gLooks{0};

FileVersion VersionOf(const struct stat& st) {
  FileVersion v;
  v.device = std::uint64_t(st.st_dev);
  v.inode = std::uint64_t(st.st_ino) + (gChangingInodes.load() ? gLooks.fetch_add(1) + 1 : 0);
  v.size = std::uint64_t(st.st_size);
  v.modified = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  v.changed = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return v;
}

/// Whether the file leaf in dir holds exactly the bytes of source.
bool HoldsBytesOf(int dir, const char* leaf, const Source& source) {
  const int fd = ::openat(dir, leaf, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  FileSource named(fd);
  if (named.Size() != source.Size())
    return false;
  std::string a, b;
  for (std::uint64_t at = 0; at < source.Size(); at += FileSource::kWindowBytes * 4) {
    const std::uint64_t n = std::min<std::uint64_t>(FileSource::kWindowBytes * 4, source.Size() - at);
    if (!named.ReadString(at, n, a) || !source.ReadString(at, n, b) || a != b)
      return false;
  }
  return true;
}

} // namespace

bool VersionOfDescriptor(int fd, FileVersion& out) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0)
    return false;
  out = VersionOf(st);
  return true;
}

bool VersionOfPath(const std::string& path, FileVersion& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return false;
  out = VersionOf(st);
  return true;
}

bool operator==(const FileVersion& a, const FileVersion& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.changed == b.changed;
}

int RemoveStaleTemporaries(const std::string& given, bool onceARun) {
  // Known by its resolved path, as a write knows its folder.
  std::string folder = given;
  if (char* real = ::realpath(given.c_str(), nullptr)) {
    folder = real;
    std::free(real);
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return 0;
  int removed = 0;
  {
    std::lock_guard<std::mutex> hold(gTemporariesLock);
    if (SweptFolders().insert(folder).second || !onceARun)
      removed = SweepLocked(dir, folder);
  }
  ::close(dir);
  return removed;
}

// Places --------------------------------------------------------------------------------------

namespace {

/// The folder part of path and its name; "." for a bare name.
void SplitPath(const std::string& path, std::string& folder, std::string& leaf) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
  leaf = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Resolved(const std::string& path) {
  std::string out = path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    out = real;
    std::free(real);
  }
  return out;
}

std::string Join(const std::string& folder, const std::string& leaf) {
  return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

/// The files of this thread whose names refuse links (folders resolved).
std::vector<std::string>& RefusedLinks() {
  thread_local std::vector<std::string> refused;
  return refused;
}

std::string RefusalKey(const std::string& path) {
  std::string folder, leaf;
  SplitPath(path, folder, leaf);
  return Join(Resolved(folder), leaf);
}

} // namespace

RefuseLinkAt::RefuseLinkAt(const std::string& path) : fKey(RefusalKey(path)) {
  RefusedLinks().push_back(fKey);
}

RefuseLinkAt::~RefuseLinkAt() {
  auto& refused = RefusedLinks();
  const auto it = std::find(refused.rbegin(), refused.rend(), fKey);
  if (it != refused.rend())
    refused.erase(std::next(it).base());
}

Place::Place(Place&& other) noexcept
    : fFolder(other.fFolder), fFolderPath(std::move(other.fFolderPath)),
      fLeaf(std::move(other.fLeaf)) {
  other.fFolder = -1;
}

Place& Place::operator=(Place&& other) noexcept {
  if (this != &other) {
    if (fFolder >= 0)
      ::close(fFolder);
    fFolder = other.fFolder;
    fFolderPath = std::move(other.fFolderPath);
    fLeaf = std::move(other.fLeaf);
    other.fFolder = -1;
  }
  return *this;
}

Place::~Place() {
  if (fFolder >= 0)
    ::close(fFolder);
}

int OpenPlace(const std::string& path, Place& out) {
  out = Place();
  if (path.empty())
    return ENOENT;
  const auto& refused = RefusedLinks();
  const std::string key = RefusalKey(path);
  const bool refuseLink = std::find(refused.begin(), refused.end(), key) != refused.end();
  std::string folder, leaf;
  // A link the user keeps keeps pointing at the file: its target is
  // replaced. A name that refuses links is the file itself.
  SplitPath(refuseLink ? key : Resolved(path), folder, leaf);
  folder = Resolved(folder);
  if (leaf.empty() || leaf == "." || leaf == "..")
    return EISDIR;
  // The folder's path has no link left: one at its end now was planted
  // since it was resolved.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0)
    return errno ? errno : EIO;
  out.fFolder = dir;
  out.fFolderPath = folder;
  out.fLeaf = leaf;
  struct stat st;
  if (refuseLink && ::fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    out = Place();
    return ELOOP;
  }
  return 0;
}

int OpenForReading(const Place& place) {
  if (place.Folder() < 0) {
    errno = EBADF;
    return -1;
  }
  return ::openat(place.Folder(), place.Leaf().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

int SafeReplace(const std::string& given, const Source* source, const std::vector<Edit>& edits,
                bool (*verify)(const Source&, const void* context), const void* context,
                const FileVersion* readFrom) {
  Place place;
  if (const int error = OpenPlace(given, place))
    return error;
  return SafeReplace(place, source, edits, verify, context, readFrom);
}

int SafeReplace(const Place& place, const Source* source, const std::vector<Edit>& edits,
                bool (*verify)(const Source&, const void* context), const void* context,
                const FileVersion* readFrom) {
  const int dir = place.Folder();
  if (dir < 0)
    return EBADF;
  const char* leaf = place.Leaf().c_str();
  // A file without write permission is locked: a writable folder would let
  // the rename replace it, but a rewrite of it is refused as an open for
  // writing would be. A link at the name is never written through.
  struct stat target;
  if (::fstatat(dir, leaf, &target, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(target.st_mode))
      return ELOOP;
    if (S_ISREG(target.st_mode)) {
      if ((target.st_mode & 0222) == 0)
        return EACCES;
      if (::faccessat(dir, leaf, W_OK, AT_EACCESS) != 0)
        return errno ? errno : EACCES;
    }
  }
  std::string tempLeaf, temp;
  const int fd = MakeTemporary(dir, place.FolderPath(), place.Leaf(), tempLeaf, temp);
  if (fd < 0)
    return errno ? errno : EIO;
  struct Forget {
    const std::string& temp;
    ~Forget() { ForgetTemporary(temp); }
  } forget{temp};
  // A step that failed on bytes another program was saving meanwhile
  // (a copy cut short, a check of a picture half rewritten) is redone by
  // the caller on the saved file. What the name holds is compared, a link
  // planted there among it.
  auto changed = [&] {
    if (!readFrom)
      return false;
    struct stat now;
    if (::fstatat(dir, leaf, &now, AT_SYMLINK_NOFOLLOW) != 0)
      return true;
    const FileVersion version = VersionOf(now);
    if (version == *readFrom)
      return false;
    // Some file systems (FUSE passthroughs, network mounts) give one file
    // another inode number from one look to the next: a file that differs
    // in its inode alone is the same one when it holds the bytes read.
    FileVersion sameInode = version;
    sameInode.inode = readFrom->inode;
    return !(S_ISREG(now.st_mode) && sameInode == *readFrom && source &&
             HoldsBytesOf(dir, leaf, *source));
  };
  auto fail = [&](int error) {
    ::close(fd);
    ::unlinkat(dir, tempLeaf.c_str(), 0);
    if (changed())
      return ESTALE;
    return error ? error : EIO;
  };
  if (const int error = Fault(ReplaceStep::kWrite))
    return fail(error);
  std::uint64_t pos = 0;
  for (const Edit& e : edits) {
    if (e.offset < pos || (source && e.offset > source->Size()))
      return fail(EINVAL);
    if (source && !CopyRange(*source, pos, e.offset - pos, fd))
      return fail(errno);
    if (!WriteAll(fd, e.bytes.data(), e.bytes.size()))
      return fail(errno);
    pos = e.offset + e.removed;
  }
  if (source) {
    if (pos > source->Size())
      return fail(EINVAL);
    if (!CopyRange(*source, pos, source->Size() - pos, fd))
      return fail(errno);
  }
  // The disk takes the new bytes while the file is finished and checked.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  // The file the name holds now, never a link's target.
  const int current = ::openat(dir, leaf, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  const bool exists = current >= 0 && ::fstat(current, &st) == 0;
  struct Close {
    int fd;
    ~Close() {
      if (fd >= 0)
        ::close(fd);
    }
  } closeCurrent{current};
  if (exists && S_ISLNK(st.st_mode))
    return fail(ELOOP);
  if (exists) {
    // Owner and group first (a change of owner clears set-id bits), where
    // the system lets this process give them; then every attribute (an
    // access list among them), then the mode, which an access list would
    // otherwise change.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
      ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    if (const int error = CopyExtendedAttributes(current, Join(place.FolderPath(), place.Leaf()), fd))
      return fail(error);
    if (::fchmod(fd, st.st_mode & 07777) != 0)
      return fail(errno);
  } else {
    ::fchmod(
        fd, 0666 & ~[] {
          const mode_t mask = ::umask(0);
          ::umask(mask);
          return mask;
        }());
  }
  // Read the new file back and flush it before it replaces anything.
  if (const int error = Fault(ReplaceStep::kVerify))
    return fail(error);
  if (verify) {
    const int check = ::openat(dir, tempLeaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (check < 0)
      return fail(errno);
    FileSource written(check);
    if (!verify(written, context))
      return fail(EIO);
  }
  if (::fsync(fd) != 0)
    return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlinkat(dir, tempLeaf.c_str(), 0);
    return error ? error : EIO;
  }
  int error = Fault(ReplaceStep::kRename);
  // Another program's save since the file was read would be undone by the
  // rename: the caller redoes the write on what it saved. The rename
  // replaces the name itself: a link planted there even now is replaced,
  // never followed.
  if (error == 0 && changed())
    error = ESTALE;
  if (error == 0 && ::renameat(dir, tempLeaf.c_str(), dir, leaf) != 0)
    error = errno ? errno : EIO;
  if (error != 0) {
    ::unlinkat(dir, tempLeaf.c_str(), 0);
    return error;
  }
  // The file is replaced: a failed flush of the folder is not a failed
  // write.
  ::fsync(dir);
  return 0;
}

} // namespace plat::xmp::files
