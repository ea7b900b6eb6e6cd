// What the media tests share: a started metadata library, files' bytes,
// exiftool's listings, builders of TIFF directories and readers of a file's
// TIFF structure, down to the raw bytes of its maker note and the blocks its
// offsets reach.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace mediatest {

using Bytes = QByteArray;
// exiftool's lines "[group] Tag : value" of one file: "[group] Tag" -> values.
using Listing = std::map<std::string, std::multiset<std::string>>;

// A test with the support layer and the metadata library started, the
// adapter module out of the way and a folder of its own.
class MediaTest : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  // Another suite of the program starts the support layer again.
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  QTemporaryDir dir;
};

Bytes ReadAll(const QString& path);
bool WriteAll(const QString& path, const Bytes& bytes);
std::string Sha(const Bytes& bytes);

// exiftool -a -G1 -s with ARGS over FILES: each file's listing.
std::map<QString, Listing> Listings(const QStringList& files, const std::vector<std::string>& args = {});
Listing ListingOf(const QString& file, const std::vector<std::string>& args = {});
// Whether a listing's tag describes the file or exiftool's reading of it
// (its groups System, ExifTool, Composite) or lies in the XMP packet, which
// the writers rebuild.
bool OfTheFileOrItsXmp(const std::string& key);
// exiftool's binary value of a tag ("MakerNotes", "Sony:PreviewImage"), or empty.
Bytes Binary(const QString& file, const std::string& tag);

// Writing TIFF structures ---------------------------------------------------------------

void Put16(Bytes& b, uint32_t v, bool be);
void Put32(Bytes& b, uint32_t v, bool be);
void Set32(Bytes& b, qsizetype at, uint32_t v, bool be);

// A directory entry; `at`, when set, is its value offset as it stands
// (pointing anywhere), else a value of more than four bytes is laid out
// behind the table.
struct Entry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  Bytes value;
  std::optional<uint32_t> at = std::nullopt;
};
Entry Ascii(uint16_t tag, const Bytes& text);
Entry Short(uint16_t tag, uint32_t value, bool be);
Entry Long(uint16_t tag, uint32_t value, bool be);
Entry Undef(uint16_t tag, const Bytes& bytes);
Entry Rational(uint16_t tag, uint32_t n, uint32_t d, bool be);

// A directory at `at` (offsets from the TIFF header) with its long values
// behind it; the value field of entry k is at ValueField(at, k).
Bytes Directory(const std::vector<Entry>& entries, uint32_t at, bool be, uint32_t next = 0);
int ValueField(int dirAt, int k);

// A JPEG's segment: marker, length, payload.
Bytes Segment(uint8_t marker, const Bytes& payload);
// An image-resource segment holding the IPTC datasets (record, dataset, value).
Bytes IptcApp13(const std::vector<std::tuple<int, int, Bytes>>& datasets);
// The compressed picture of a real JPEG: its segments from the first
// quantisation table on.
Bytes PictureOf(const Bytes& jpeg);
// A JPEG's bytes from its first scan to its end: the picture and any trailer.
Bytes FromFirstScan(const Bytes& file);

// Reading TIFF structures ---------------------------------------------------------------

uint32_t Get16(const Bytes& b, qsizetype at, bool be);
uint32_t Get32(const Bytes& b, qsizetype at, bool be);
int TypeBytes(uint32_t type);
// The TIFF structure of a file: a JPEG's EXIF segment, or the file itself.
Bytes TiffOf(const Bytes& file);
// The value offset and byte count of `tag` in the directory at `dir`; false when absent.
bool FindEntry(const Bytes& tiff, qsizetype dir, uint16_t tag, uint32_t* offset, uint32_t* bytes);
// Where a file's maker note lies in its TIFF structure (offset, length), as
// the EXIF directory's entry says; length 0 when it has none.
std::pair<uint32_t, uint32_t> NoteOf(const Bytes& tiff);
// Every block an offset inside a maker note points to, as (offset from the
// TIFF header, length): its directories, the values of their entries and a
// preview named by offset and length.
std::vector<std::pair<uint32_t, uint32_t>> NoteBlocks(const Bytes& tiff, uint32_t at, uint32_t length);

// How a file's maker note came through a write, by its raw bytes in the TIFF
// structures (the EXIF directory's entry gives where it lies and how long it
// is): empty when its bytes and, with REACH, every block its offsets reach
// are the same (at their new places, where the note moved), else what
// differs. The walk of what the offsets reach knows notes with a TIFF header
// of their own, Fujifilm's, and directories at the note's start whose
// offsets count from the file's TIFF header.
std::vector<std::string> NoteDifferences(const Bytes& beforeFile, const Bytes& afterFile, bool reach = true);
// The same as test failures.
void ExpectNoteKept(const Bytes& beforeFile, const Bytes& afterFile);

} // namespace mediatest
