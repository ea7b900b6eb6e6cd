/*
 * Gives media tests their fixture and their means to build and inspect camera files. One half
 * assembles TIFF directories and JPEG segments byte by byte, in either byte order; the other walks
 * such structures back, from the file to its TIFF block, to the EXIF directory, to the maker note
 * and the blocks its offsets reach. The readers pass plain offsets into one byte array and lean on
 * Get16 answering zero outside it, so malformed input ends a walk instead of crashing it. A
 * before-and-after comparison of the note sits on top and turns each difference into a test
 * failure.
 */
#include "CameraTestSupport.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QFile>

#include "Exiftool.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"

namespace mediatest {

void MediaTest::SetUpTestSuite() {
  ZQZoneInitialize(PtZQHeapZone());
  ZQInitialize();
  ASSERT_TRUE(VandelithMetaLib::initialise());
}

void MediaTest::TearDownTestSuite() { ZQShutdown(); }

// A fatal failure here makes GoogleTest skip the test body, yet TearDown still runs and resets the
// module path.
void MediaTest::SetUp() {
  ASSERT_TRUE(dir.isValid());
  VQPluginSupport::setModulePath(QStringLiteral("/nonexistent/fetchora_vqpluginsupport.so"));
}

void MediaTest::TearDown() { VQPluginSupport::setModulePath(QString()); }

Bytes ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : Bytes();
}

// Opening truncates an existing file; a short write or an error (-1) differs from the size and
// yields false.
bool WriteAll(const QString& path, const Bytes& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

std::string Sha(const Bytes& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

std::map<QString, Listing> Listings(const QStringList& files, const std::vector<std::string>& args) {
  std::vector<std::string> all{"-a", "-G1", "-s"};
  all.insert(all.end(), args.begin(), args.end());
  for (const QString& file : files)
    all.push_back(file.toStdString());
  const kelvra_testing::ExiftoolResult listed = kelvra_testing::Exiftool(all, std::chrono::milliseconds(120000));
  std::map<QString, Listing> out;
  // exiftool prints its "======== name" header only when given several files, so a single file's
  // name has to be set beforehand or its lines would be dropped.
  QString current = files.size() == 1 ? files[0] : QString();
  for (const QByteArray& line : QByteArray::fromStdString(listed.out).split('\n')) {
    if (line.startsWith("======== ")) {
      current = QString::fromUtf8(line.mid(9));
      continue;
    }
    // Splits at the first " : ", so a value containing the same separator stays whole. The padded
    // "[IFD0]    Make      : Canon" becomes key "[IFD0] Make" with value "Canon".
    const int colon = line.indexOf(" : ");
    if (colon < 0 || current.isEmpty())
      continue;
    out[current][line.left(colon).simplified().toStdString()].insert(line.mid(colon + 3).toStdString());
  }
  return out;
}

Listing ListingOf(const QString& file, const std::vector<std::string>& args) {
  std::map<QString, Listing> listed = Listings({file}, args);
  return listed.empty() ? Listing() : listed.begin()->second;
}

bool OfTheFileOrItsXmp(const std::string& key) {
  // "[XMP-" is left without its closing bracket so that it matches every XMP namespace group, such
  // as "[XMP-dc]".
  static const char* const kGroups[] = {"[System]", "[ExifTool]", "[Composite]", "[XMP-"};
  for (const char* g : kGroups)
    if (key.rfind(g, 0) == 0)
      return true;
  return false;
}

Bytes Binary(const QString& file, const std::string& tag) {
  return QByteArray::fromStdString(
      kelvra_testing::Exiftool({"-b", "-a", "-" + tag, file.toStdString()}, std::chrono::milliseconds(120000)).out);
}

// Writing TIFF structures ---------------------------------------------------------------

void Put16(Bytes& b, uint32_t v, bool be) {
  if (be) {
    b.append(char(v >> 8)).append(char(v));
  } else {
    b.append(char(v)).append(char(v >> 8));
  }
}

// Orders the halves, while Put16 orders the bytes within each: 0x12345678 gives 12 34 56 78
// big-endian and 78 56 34 12 little-endian.
void Put32(Bytes& b, uint32_t v, bool be) {
  Put16(b, be ? v >> 16 : v & 0xFFFF, be);
  Put16(b, be ? v & 0xFFFF : v >> 16, be);
}

void Set32(Bytes& b, qsizetype at, uint32_t v, bool be) {
  Bytes four;
  Put32(four, v, be);
  b.replace(at, 4, four);
}

// The count includes the terminating NUL, so "Canon" is stored with count 6.
Entry Ascii(uint16_t tag, const Bytes& text) { return {tag, 2, uint32_t(text.size() + 1), text + Bytes(1, '\0')}; }
Entry Short(uint16_t tag, uint32_t value, bool be) {
  Bytes v;
  Put16(v, value, be);
  return {tag, 3, 1, v};
}
Entry Long(uint16_t tag, uint32_t value, bool be) {
  Bytes v;
  Put32(v, value, be);
  return {tag, 4, 1, v};
}
Entry Undef(uint16_t tag, const Bytes& bytes) { return {tag, 7, uint32_t(bytes.size()), bytes}; }
Entry Rational(uint16_t tag, uint32_t n, uint32_t d, bool be) {
  Bytes v;
  Put32(v, n, be);
  Put32(v, d, be);
  return {tag, 5, 1, v};
}

Bytes Directory(const std::vector<Entry>& entries, uint32_t at, bool be, uint32_t next) {
  Bytes table, values;
  Put16(table, static_cast<uint32_t>(entries.size()), be);
  // Long values start after the entry count, the 12-byte entries and the next-directory offset:
  // two entries at offset 8 put the first value at 8 + 2 + 24 + 4 = 38.
  uint32_t data = at + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  for (const Entry& e : entries) {
    Put16(table, e.tag, be);
    Put16(table, e.type, be);
    Put32(table, e.count, be);
    // Only the offset is written in this case; the entry's value bytes are ignored.
    if (e.at) {
      Put32(table, *e.at, be);
    } else if (e.value.size() <= 4) {
      // Short values are left-justified in the field in both byte orders, with zeros behind them.
      Bytes v = e.value;
      v.append(Bytes(4 - v.size(), '\0'));
      table.append(v);
    } else {
      Put32(table, data + values.size(), be);
      values.append(e.value);
      // Padding keeps the next value on an even offset when the directory itself starts on one;
      // the entry's count doesn't include it.
      if (values.size() & 1)
        values.append('\0');
    }
  }
  Put32(table, next, be);
  return table + values;
}

// The 8 skips the entry's tag, type and count: entry 1 of a directory at 8 has its field at 8 + 2
// + 12 + 8 = 30, ready for Set32.
int ValueField(int dirAt, int k) { return dirAt + 2 + 12 * k + 8; }

Bytes Segment(uint8_t marker, const Bytes& payload) {
  Bytes b("\xFF", 1);
  b.append(char(marker));
  // The length counts its own two bytes but not the marker, so a payload may hold at most 65533
  // bytes before the 16-bit field wraps.
  Put16(b, uint32_t(payload.size() + 2), true);
  return b + payload;
}

Bytes IptcApp13(const std::vector<std::tuple<int, int, Bytes>>& datasets) {
  Bytes iptc;
  for (const auto& [record, dataset, value] : datasets) {
    iptc.append(char(0x1C)).append(char(record)).append(char(dataset));
    Put16(iptc, static_cast<uint32_t>(value.size()), true);
    iptc.append(value);
  }
  Bytes block("8BIM\x04\x04\0\0", 8);
  // The size is that of the datasets alone, without the pad byte that may follow.
  Put32(block, static_cast<uint32_t>(iptc.size()), true);
  block.append(iptc);
  if (block.size() & 1)
    block.append('\0');
  const Bytes payload = Bytes("Photoshop 3.0\0", 14) + block;
  return Segment(0xED, payload);
}

Bytes PictureOf(const Bytes& jpeg) {
  const qsizetype at = jpeg.indexOf(Bytes("\xFF\xDB", 2));
  return at < 0 ? Bytes() : jpeg.mid(at);
}

// Steps from segment to segment by length instead of searching for FF DA, since those bytes can
// also occur inside a payload such as an embedded thumbnail.
Bytes FromFirstScan(const Bytes& file) {
  if (!file.startsWith("\xFF\xD8"))
    return Bytes();
  qsizetype at = 2;
  while (at + 4 <= file.size() && uint8_t(file[at]) == 0xFF) {
    const uint8_t marker = uint8_t(file[at + 1]);
    // Extra FF bytes may fill the space before a marker, so move on by one until the real marker
    // code.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xDA)
      return file.mid(at);
    at += 2 + Get16(file, at + 2, true);
  }
  return Bytes();
}

// Reading TIFF structures ---------------------------------------------------------------

uint32_t Get16(const Bytes& b, qsizetype at, bool be) {
  if (at < 0 || at + 2 > b.size())
    return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(b.constData() + at);
  return be ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
}
uint32_t Get32(const Bytes& b, qsizetype at, bool be) {
  return be ? (Get16(b, at, true) << 16 | Get16(b, at + 2, true)) : (Get16(b, at + 2, false) << 16 | Get16(b, at, false));
}
// Indexed by TIFF type number, so 3 (SHORT) gives 2 and 5 (RATIONAL) gives 8. Zero means unknown,
// which NoteBlocks uses to reject false directories.
int TypeBytes(uint32_t type) {
  static const int kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < 14 ? kSizes[type] : 0;
}

Bytes TiffOf(const Bytes& file) {
  if (file.startsWith("II*") || file.startsWith(Bytes("MM\0*", 4)))
    return file;
  for (qsizetype at = 2; at + 4 <= file.size() && uint8_t(file[at]) == 0xFF;) {
    const uint8_t marker = uint8_t(file[at + 1]);
    const qsizetype length = Get16(file, at + 2, true);
    if (marker == 0xDA || length < 2)
      break;
    // The TIFF data begins after marker, length and "Exif\0\0", 10 bytes in. The length field
    // covers itself and that signature, so a length of 108 leaves 100 bytes.
    if (marker == 0xE1 && file.mid(at + 4, 6) == Bytes("Exif\0\0", 6))
      return file.mid(at + 10, length - 8);
    at += 2 + length;
  }
  return Bytes();
}

// The value offset and count of `tag` in the directory at `dir`; false when absent.
bool FindEntry(const Bytes& tiff, qsizetype dir, uint16_t tag, uint32_t* offset, uint32_t* bytes) {
  const bool be = tiff.startsWith("MM");
  const uint32_t n = Get16(tiff, dir, be);
  // The stored count isn't relied on alone: an entry must lie wholly inside the data to be read.
  for (uint32_t k = 0; k < n && dir + 2 + 12 * k + 12 <= tiff.size(); ++k) {
    const qsizetype e = dir + 2 + 12 * k;
    // A value of up to four bytes sits in the entry itself, so its offset is the field's own
    // position; a longer one is found through the offset stored there.
    if (Get16(tiff, e, be) == tag) {
      *bytes = Get32(tiff, e + 4, be) * TypeBytes(Get16(tiff, e + 2, be));
      *offset = *bytes <= 4 ? uint32_t(e + 8) : Get32(tiff, e + 8, be);
      return true;
    }
  }
  return false;
}

std::pair<uint32_t, uint32_t> NoteOf(const Bytes& tiff) {
  const bool be = tiff.startsWith("MM");
  uint32_t field = 0, size = 0, at = 0, length = 0;
  // The first FindEntry yields where the EXIF pointer is stored, not the pointer, hence the extra
  // Get32. A note running past the end counts as none.
  if (tiff.size() < 8 || !FindEntry(tiff, Get32(tiff, 4, be), 0x8769, &field, &size) ||
      !FindEntry(tiff, Get32(tiff, field, be), 0x927C, &at, &length) || qsizetype(at) + length > tiff.size())
    return {0, 0};
  return {at, length};
}

std::vector<std::pair<uint32_t, uint32_t>> NoteBlocks(const Bytes& tiff, uint32_t at, uint32_t length) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  const Bytes note = tiff.mid(at, length);
  uint32_t base = 0, dir = 0;
  bool be = tiff.startsWith("MM");
  bool found = false;
  // Offsets count from the note's start here, and are read little-endian whatever the file's
  // order.
  if (note.startsWith("FUJIFILM")) {
    base = at;
    dir = at + Get32(note, 8, false);
    be = false;
    found = true;
  }
  for (int i = 0; i < 24 && !found; ++i)
    if (note.mid(i, 4) == Bytes("II*\0", 4) || note.mid(i, 4) == Bytes("MM\0*", 4)) {
      be = note[i] == 'M';
      base = at + i;
      dir = base + Get32(note, i + 4, be);
      found = true;
    }
  // With no header of its own, the note is probed for a plain directory, and base stays 0. At one
  // position only one byte order can pass: a count of 5 read the wrong way is 1280, above the
  // limit of 255.
  for (int i = 0; i < 24 && !found; i += 2)
    for (bool order : {be, !be}) {
      const uint32_t n = Get16(note, i, order);
      if (found || n < 2 || n > 255 || i + 2 + 12 * n > uint32_t(length))
        continue;
      bool types = true;
      for (uint32_t k = 0; k < n && types; ++k)
        types = TypeBytes(Get16(note, i + 2 + 12 * k + 2, order)) != 0;
      if (types) {
        be = order;
        dir = at + i;
        found = true;
      }
    }
  if (!found)
    return out;
  std::vector<uint32_t> dirs{dir};
  // The list grows while it is walked, hence the index; the cap of eight also ends a loop of
  // directories pointing at each other.
  for (size_t d = 0; d < dirs.size() && d < 8; ++d) {
    const uint32_t n = Get16(tiff, dirs[d], be);
    out.push_back({dirs[d], 2 + 12 * n + 4});
    uint32_t previewAt = 0, previewLength = 0;
    for (uint32_t k = 0; k < n; ++k) {
      const qsizetype e = dirs[d] + 2 + 12 * k;
      const uint32_t tag = Get16(tiff, e, be), type = Get16(tiff, e + 2, be), count = Get32(tiff, e + 4, be);
      const uint64_t bytes = uint64_t{count} * TypeBytes(type);
      const uint32_t value = Get32(tiff, e + 8, be);
      // Values of four bytes or less are already covered by the directory's own block. The 64-bit
      // sums keep a huge count or offset from wrapping into range.
      if (bytes > 4 && base + uint64_t{value} + bytes <= uint64_t(tiff.size()))
        out.push_back({base + value, uint32_t(bytes)});
      if (count == 1 && (type == 13 || (type == 4 && tag == 0x0011)) && base + value + 2 < uint64_t(tiff.size()))
        dirs.push_back(base + value);
      if (tag == 0x0201)
        previewAt = value;
      // A big-endian SHORT of 0x1234 is stored as 12 34 00 00 and would read as 0x12340000 if
      // taken as 32 bits.
      if (tag == 0x0202)
        previewLength = type == 3 ? Get16(tiff, e + 8, be) : value;
    }
    // Offset and length come from separate entries, so the preview can be judged only once the
    // whole directory is read.
    if (previewLength > 0 && base + uint64_t{previewAt} + previewLength <= uint64_t(tiff.size()))
      out.push_back({base + previewAt, previewLength});
  }
  return out;
}

std::vector<std::string> NoteDifferences(const Bytes& beforeFile, const Bytes& afterFile, bool reach) {
  std::vector<std::string> out;
  const Bytes before = TiffOf(beforeFile), after = TiffOf(afterFile);
  const auto [at, length] = NoteOf(before);
  // With no note beforehand there is nothing to keep, so the result is empty whatever the later
  // file holds.
  if (length == 0)
    return out;
  const auto [newAt, newLength] = NoteOf(after);
  if (newLength != length)
    return {"the note's length " + std::to_string(length) + " -> " + std::to_string(newLength)};
  if (after.mid(newAt, newLength) != before.mid(at, length))
    out.push_back("the note's bytes");
  if (!reach)
    return out;
  // Blocks its offsets reach: at the same place when those count from the
  // TIFF header, moved with the note when they count from the note.
  const auto blocks = NoteBlocks(before, at, length);
  const auto moved = NoteBlocks(after, newAt, newLength);
  // Blocks are paired by index below, so the counts must agree first; this message replaces any
  // difference collected so far.
  if (moved.size() != blocks.size())
    return {"the note reaches " + std::to_string(blocks.size()) + " blocks, then " + std::to_string(moved.size())};
  for (size_t i = 0; i < blocks.size(); ++i)
    if (moved[i].second != blocks[i].second ||
        after.mid(moved[i].first, moved[i].second) != before.mid(blocks[i].first, blocks[i].second))
      out.push_back("the block at " + std::to_string(blocks[i].first) + " of " + std::to_string(blocks[i].second) +
                    " bytes the note points to");
  return out;
}

// ADD_FAILURE is non-fatal, so all differences are reported and the calling test carries on.
void ExpectNoteKept(const Bytes& beforeFile, const Bytes& afterFile) {
  for (const std::string& difference : NoteDifferences(beforeFile, afterFile))
    ADD_FAILURE() << difference;
}

} // namespace mediatest
