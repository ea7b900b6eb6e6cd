// Every writer of the metadata library, on every real camera JPEG and TIFF of
// the shared set, changes only what it was asked to.
//
// Two writers: a download's stamp (author, copyright, a template and the
// preserved file name) and a rating with a label and two keywords. For each file and writer, exiftool's
// full listing (-a -G1 -n) before and after agrees on every tag the writer
// does not set (the written fields' twins in the other blocks may change
// with them); every binary block exiftool finds (maker notes, previews,
// thumbnails, multi-picture images) comes out byte for byte where its offset
// says; a JPEG's bytes from its first scan to its end (the picture, what
// lies behind it) stay as they were; exiftool -validate adds no warning;
// and the written values read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CameraCorpus.h"
#include "CameraTestSupport.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"

namespace cameracorpus {

using namespace mediatest;
using Bytes = mediatest::Bytes; // over other test files' own, in a batch

// The warnings of exiftool -validate.
std::multiset<std::string> Warnings(const QString& file) {
  const Listing l = ListingOf(file, {"-validate", "-warning"});
  std::multiset<std::string> out;
  for (const auto& [key, values] : l)
    if (key.find("Warning") != std::string::npos)
      out.insert(values.begin(), values.end());
  out.erase("[minor] Trailer data after JPEG EOI"); // counted by the trailer's bytes below
  return out;
}

// "[Sony] PreviewImage" -> "Sony:PreviewImage".
std::string TagArgument(const std::string& key) {
  const size_t close = key.find("] ");
  return key.substr(1, close - 1) + ":" + key.substr(close + 2);
}

// Every binary block exiftool finds, by tag: its bytes' digest and length,
// and the maker note as exiftool rebuilds it (with the values its offsets
// reach).
std::map<std::string, std::string> Blocks(const QString& file, const Listing& listing) {
  std::map<std::string, std::string> out;
  for (const auto& [key, values] : listing) {
    if (values.begin()->rfind("(Binary data ", 0) != 0 || key.rfind("[XMP", 0) == 0 || key.rfind("[File]", 0) == 0 ||
        key.rfind("[Photoshop]", 0) == 0 || key.rfind("[ExifTool]", 0) == 0 || key.rfind("[System]", 0) == 0)
      continue;
    const Bytes bytes = Binary(file, TagArgument(key));
    out[key] = Sha(bytes) + " (" + std::to_string(bytes.size()) + " bytes)";
  }
  const Bytes note = Binary(file, "MakerNotes");
  if (!note.isEmpty())
    out["MakerNotes"] = Sha(note) + " (" + std::to_string(note.size()) + " bytes)";
  return out;
}

// FILE with the offsets of each AFCP trailer at or behind FROM moved by BY:
// the footer's offset of its header and each entry's offset of its value
// ("AXS!" big-endian, "AXS*" little-endian; a footer of the same signature,
// wherever other trailers put it, names the header).
Bytes WithAfcpOffsetsMoved(const Bytes& file, qsizetype from, qint64 by) {
  Bytes out = file;
  for (qsizetype footer = file.indexOf("AXS", from); footer >= 0 && footer + 12 <= file.size();
       footer = file.indexOf("AXS", footer + 1)) {
    const bool be = file[footer + 3] == '!';
    if (!be && file[footer + 3] != '*')
      continue;
    const qsizetype header = Get32(file, footer + 4, be);
    if (header < from || header >= footer || file.mid(header, 4) != file.mid(footer, 4))
      continue;
    const qsizetype n = Get16(file, header + 6, be);
    if (header + 12 + 12 * n > footer)
      continue;
    std::vector<qsizetype> fields{footer + 4};
    for (qsizetype k = 0; k < n; ++k)
      fields.push_back(header + 12 + 12 * k + 8);
    for (const qsizetype field : fields)
      if (Get32(file, field, be) >= uint32_t(from))
        Set32(out, field, uint32_t(Get32(file, field, be) + by), be);
  }
  return out;
}

// An AFCP trailer holding the IPTC datasets (record 2), its offsets counted
// from the start of the file it ends, which is AT bytes long ahead of it.
Bytes AfcpTrailer(qsizetype at, const std::vector<std::pair<int, Bytes>>& iptc) {
  Bytes datasets;
  for (const auto& [dataset, value] : iptc) {
    datasets.append("\x1C\x02", 2).append(char(dataset));
    Put16(datasets, uint32_t(value.size()), true);
    datasets.append(value);
  }
  Bytes trailer("AXS!\0\x01\0\x01\0\0\0\0", 12);
  trailer.append("IPTC");
  Put32(trailer, uint32_t(datasets.size()), true);
  Put32(trailer, uint32_t(at + 24), true);
  trailer.append(datasets);
  trailer.append("AXS!");
  Put32(trailer, uint32_t(at), true);
  Put32(trailer, 0, true);
  return trailer;
}

struct Writer {
  const char* name;
  std::function<void(PtMediaMetadata&)> apply;
  // Tags it sets (or that say when the file was written), by name in any
  // group, and the values the named ones read back as.
  std::set<std::string> sets;
  std::map<std::string, std::string> readBack;
};

const char kTemplate[] =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'"
    " photoshop:City='Lyon' photoshop:Credit='Example Agency'/></rdf:RDF></x:xmpmeta>";

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"stamp",
       [](PtMediaMetadata& m) {
         m.setAuthor({QStringLiteral("Bo Tester")});
         m.setCopyright(QStringLiteral("\u00A9 Ann Example"));
         m.appendXMPPacket(kTemplate);
         m.setPreservedFileName(QStringLiteral("DSC_0042.JPG"));
       },
       {"Artist", "Copyright", "By-line", "CopyrightNotice", "City", "Credit", "PreservedFileName", "ModifyDate",
        "SubSecTime"},
       {{"[IFD0] Artist", "Bo Tester"},
        {"[IFD0] Copyright", "\u00A9 Ann Example"},
        {"[XMP-dc] Creator", "Bo Tester"},
        {"[XMP-dc] Rights", "\u00A9 Ann Example"},
        {"[IPTC] By-line", "Bo Tester"},
        {"[IPTC] CopyrightNotice", "\u00A9 Ann Example"},
        {"[XMP-photoshop] City", "Lyon"},
        {"[IPTC] City", "Lyon"},
        {"[IPTC] Credit", "Example Agency"},
        {"[XMP-xmpMM] PreservedFileName", "DSC_0042.JPG"}}},
      {"rating, label, keywords",
       [](PtMediaMetadata& m) {
         SXMPMeta x = m.xmp(); // the object's own data
         x.SetProperty(kXMP_NS_XMP, "Rating", "4");
         x.SetProperty(kXMP_NS_XMP, "Label", "Red");
         x.DeleteProperty(kXMP_NS_DC, "subject");
         x.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropArrayIsUnordered, "Harbour");
         x.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropArrayIsUnordered, "Night sky");
       },
       {"Keywords", "ModifyDate", "SubSecTime"},
       {{"[XMP-xmp] Rating", "4"}, {"[XMP-xmp] Label", "Red"}, {"[XMP-dc] Subject", "Harbour, Night sky"}}},
  };
  return writers;
}

// Tags that describe the file rather than its content, the XMP packet the
// writers rebuild (checked by its read-back values and kept properties), the
// IPTC block's digests and the offsets of blocks that move with their
// structure (their bytes are compared at the new place).
bool DescribesTheFile(const std::string& key) {
  if (OfTheFileOrItsXmp(key))
    return true;
  static const std::set<std::string> kTags = {"[File] FileSize",       "[File] CurrentIPTCDigest",
                                              "[Photoshop] IPTCDigest", "[IFD1] ThumbnailOffset",
                                              "[PreviewIFD] PreviewImageStart", "[IFD0] Software"};
  if (kTags.count(key) != 0 || key.find("] PreviewImageStart") != std::string::npos) // the preview's bytes are compared
    return true;
  return key.rfind("[MPImage", 0) == 0 &&
         (key.find("] MPImageStart") != std::string::npos || key == "[MPImage1] MPImageLength"); // checked below
}

std::string TagName(const std::string& key) { return key.substr(key.find("] ") + 2); }

// The tags a new IPTC block or its resource block brings with it.
bool NewBlockTag(const std::string& key, const Listing& before) {
  if (key.rfind("[Photoshop]", 0) == 0)
    return true;
  return key == "[IPTC] ApplicationRecordVersion" || key == "[IPTC] CodedCharacterSet" ? !before.count(key) : false;
}

// What the writers still change in a few files of the set, and why. Each
// must still happen (a mended one leaves the list).
struct Left {
  const char* file;
  const char* what; // the start of the difference
  const char* reason;
  mutable int seen = 0;
};
const Left kLeft[] = {
    {"gpsinfo.jpg", "the block MakerNotes",
     "its raw bytes are kept; the Ricoh note's stated length runs 4 bytes into the user comment laid out anew"},
    {"iptc1.jpg", "new [Olympus] LightValue", "an editor left the note's offsets pointing into the picture; the grown EXIF segment covers two"},
    {"iptc1.jpg", "the block MakerNotes",
     "its raw bytes are kept; an editor left the note's offsets pointing into the picture; the grown EXIF segment covers two"},
    {"iptc2.jpg", "new [Olympus] LightValue", "an editor left the note's offsets pointing into the picture; the grown EXIF segment covers two"},
    {"iptc2.jpg", "the block MakerNotes",
     "its raw bytes are kept; an editor left the note's offsets pointing into the picture; the grown EXIF segment covers two"},
};

const Left* LeftFor(const std::string& file, const std::string& what) {
  for (const Left& l : kLeft)
    if (file == l.file && what.rfind(l.what, 0) == 0)
      return &l;
  return nullptr;
}

// The readers' warnings that say a file is not a whole JPEG, or that a
// directory holds an entry of no type (which ends its reading): a file the
// metadata library refuses to write must be one of those.
bool Damaged(const std::multiset<std::string>& warnings) {
  if (warnings.count("Missing JPEG SOS") != 0 || warnings.count("JPEG format error") != 0)
    return true;
  for (const std::string& w : warnings)
    if (w.rfind("Bad format (0) for ", 0) == 0)
      return true;
  return false;
}

// Whether a new warning says what the file held before: a tag it held
// twice ("Duplicate tag 0x0213 YCbCrPositioning in IFD0"), out of order,
// stands beside its twin once the directory is sorted.
bool Reworded(const std::string& warning, const Listing& before) {
  const QStringList words = QString::fromStdString(warning).split(QLatin1Char(' '));
  if (words.size() != 6 || words[0] != QLatin1String("Duplicate") || words[4] != QLatin1String("in"))
    return false;
  const auto found = before.find("[" + words[5].toStdString() + "] " + words[3].toStdString());
  return found != before.end() && found->second.size() >= 2;
}

// The numbers of a listing's value ("796 1024").
std::vector<qint64> Numbers(const Listing& l, const std::string& key) {
  std::vector<qint64> out;
  const auto found = l.find(key);
  if (found != l.end())
    for (const QString& word : QString::fromStdString(*found->second.begin()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      out.push_back(word.toLongLong());
  return out;
}

// Whether the strips of a directory (a JPEG thumbnail's, a TIFF's pages)
// hold the same bytes at their new places, their counts unchanged.
bool SameStrips(const Bytes& was, const Listing& before, const Bytes& is, const Listing& now, const std::string& offsets) {
  const std::string counts = offsets.substr(0, offsets.find("] ") + 2) + "StripByteCounts";
  const std::vector<qint64> a = Numbers(before, offsets), b = Numbers(now, offsets), n = Numbers(before, counts);
  if (a.size() != b.size() || a.size() != n.size() || n != Numbers(now, counts))
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (was.mid(a[i], n[i]) != is.mid(b[i], n[i]) || was.mid(a[i], n[i]).size() != n[i])
      return false;
  return true;
}

// Writes a copy of ORIGINAL (named NAME in FOLDER) with each writer and
// reports every difference the writer was not asked for as a failure; the
// number of them by writer, -1 for a writer that did not write.
// The binary blocks of a file by kind (maker note, preview, thumbnail,
// other): how many there are, and how many every writer kept.
struct BlockTally {
  std::map<std::string, std::pair<int, int>> kinds;
};

std::string BlockKind(const std::string& key) {
  if (key == "MakerNotes")
    return "note";
  if (key.find("Preview") != std::string::npos || key.find("JpgFromRaw") != std::string::npos ||
      key.find("MPImage") != std::string::npos)
    return "preview";
  if (key.find("Thumbnail") != std::string::npos)
    return "thumbnail";
  return "other";
}

std::map<std::string, int> CheckWriters(const QTemporaryDir& folder, const QString& name, const Bytes& original,
                                        const std::string& source = std::string(), BlockTally* tally = nullptr) {
  std::map<std::string, int> result;
  std::set<std::string> lost;
  const QString reference = folder.filePath(QStringLiteral("before-") + name);
  if (!WriteAll(reference, original)) {
    ADD_FAILURE() << "cannot write " << reference.toStdString();
    return result;
  }
  const Listing before = ListingOf(reference, {"-n"});
  const std::map<std::string, std::string> blocksBefore = Blocks(reference, before);
  const std::multiset<std::string> warningsBefore = Warnings(reference);
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    const QString path = folder.filePath(QString::number(&writer - Writers().data()) + QLatin1Char('-') + name);
    if (!WriteAll(path, original)) {
      ADD_FAILURE() << "cannot write " << path.toStdString();
      continue;
    }
    bool read = false, written = false;
    {
      PtMediaMetadata m(path);
      if ((read = m.isValid())) {
        writer.apply(m);
        written = m.writeToFile(path);
      }
    }
    if (!written) {
      EXPECT_EQ(ReadAll(path), original) << "a refused write leaves the file as it was";
      if (!Damaged(warningsBefore))
        ADD_FAILURE() << (read ? "not written" : "not read");
      result[writer.name] = -1;
      continue;
    }
    const Bytes after = ReadAll(path);
    const Listing now = ListingOf(path, {"-n"});
    int unasked = 0;
    auto changed = [&](const std::string& what) {
      if (const Left* left = LeftFor(source, what)) {
        ++left->seen;
        return;
      }
      ++unasked;
      ADD_FAILURE() << what;
    };
    // A file with Print Image Matching data is marked custom-rendered: the
    // printer's hints no longer hold for the rewritten file.
    bool printHints = false;
    for (const auto& entry : before)
      printHints = printHints || entry.first.rfind("[PrintIM]", 0) == 0;
    auto repaired = [&](const std::string& key) { return printHints && key == "[ExifIFD] CustomRendered"; };
    for (const auto& [key, values] : before) {
      if (DescribesTheFile(key) || writer.sets.count(TagName(key)) || repaired(key))
        continue;
      // Strips move where the directories ahead of them grow: a JPEG
      // thumbnail's with the EXIF segment, a TIFF's pixels behind its
      // rewritten directories. Their offsets may change when every strip's
      // bytes stand unchanged at its new offset (exiftool gives offsets in
      // the file for both).
      if (key.find("] StripOffsets") != std::string::npos && SameStrips(original, before, after, now, key))
        continue;
      const auto found = now.find(key);
      if (found == now.end())
        changed(key + " gone (was " + *values.begin() + ")");
      else if (found->second != values)
        changed(key + ": " + *values.begin() + " -> " + *found->second.begin());
    }
    for (const auto& [key, values] : now)
      if (!before.count(key) && !DescribesTheFile(key) && !writer.sets.count(TagName(key)) && !NewBlockTag(key, before) &&
          !repaired(key))
        changed("new " + key + ": " + *values.begin());
    // Existing XMP properties the writer does not set stay.
    static const std::set<std::string> kRewritten = {
        "[XMP-xmp] ModifyDate", "[XMP-xmp] MetadataDate", "[XMP-x] XMPToolkit", "[XMP-tiff] NativeDigest",
        "[XMP-exif] NativeDigest", "[XMP-xmp] CreatorTool", "[XMP-tiff] Software", "[XMP-tiff] DateTime",
        "[XMP-xmp] Rating", "[XMP-xmp] Label", "[XMP-dc] Subject", "[XMP-dc] Creator", "[XMP-dc] Rights"};
    for (const auto& [key, values] : before)
      if (key.rfind("[XMP-", 0) == 0 && !writer.sets.count(TagName(key)) && !kRewritten.count(key)) {
        const auto found = now.find(key);
        if (found == now.end() || found->second != values)
          changed(key + " (XMP) " + *values.begin() + " -> " + (found == now.end() ? "(gone)" : *found->second.begin()));
      }
    // The maker note's own bytes, where the EXIF directory's entry says.
    for (const std::string& difference : NoteDifferences(original, after, false)) {
      lost.insert("MakerNotes");
      changed("the maker note: " + difference);
    }
    const std::map<std::string, std::string> blocksAfter = Blocks(path, now);
    for (const auto& [key, digest] : blocksBefore) {
      const auto found = blocksAfter.find(key);
      if (found == blocksAfter.end() || found->second != digest) {
        lost.insert(key);
        changed("the block " + key + " " + digest + " -> " + (found == blocksAfter.end() ? "(gone)" : found->second));
      }
    }
    if (original.startsWith("\xFF\xD8")) {
      // The picture and what lies behind it, but for zeros behind the
      // picture that nothing reaches, where the EXIF structure's growth
      // keeps a trailer at its place.
      const Bytes is = FromFirstScan(after);
      // An AFCP trailer's offsets count from the file's start: they move
      // with the scan.
      const qsizetype scanBefore = original.size() - FromFirstScan(original).size(), scanAfter = after.size() - is.size();
      const Bytes was = WithAfcpOffsetsMoved(original, scanBefore, scanAfter - scanBefore).mid(scanBefore);
      qsizetype same = 0;
      while (same < was.size() && same < is.size() && was[same] == is[same])
        ++same;
      const qsizetype dropped = was.size() - is.size();
      const bool zeros = dropped > 0 && was.mid(same, dropped).count('\0') == dropped && was.mid(same + dropped) == is.mid(same);
      if (was != is && !zeros)
        changed("the bytes from the first scan on");
      // A multi-picture segment's main picture grows with the header.
      const auto length = before.find("[MPImage1] MPImageLength");
      if (length != before.end() && now.count(length->first)) {
        const qint64 grown = (after.size() - is.size()) - (original.size() - was.size());
        const std::string want = std::to_string(std::stoll(*length->second.begin()) + grown);
        if (*now.at(length->first).begin() != want)
          changed("[MPImage1] MPImageLength " + *now.at(length->first).begin() + ", not " + want);
      }
    }
    std::multiset<std::string> warnings = Warnings(path);
    for (const std::string& w : warningsBefore)
      if (const auto it = warnings.find(w); it != warnings.end())
        warnings.erase(it);
    for (const std::string& w : warnings)
      if (!Reworded(w, before))
        changed("new warning: " + w);
    // A template and an author join what the file holds: where it held a
    // value of the same meaning in any block, even an empty one, that value
    // stays (the author is added behind the others in the XMP's list).
    static const std::vector<std::set<std::string>> kMeanings = {
        {"Artist", "By-line", "Creator"}, {"Copyright", "CopyrightNotice", "Rights"}, {"City"}, {"Credit"}};
    for (const auto& [key, value] : writer.readBack) {
      const auto found = now.find(key);
      if (key == "[XMP-dc] Creator") {
        EXPECT_TRUE(found != now.end() && found->second.begin()->find(value) != std::string::npos) << "the author added";
        continue;
      }
      bool held = false;
      for (const std::set<std::string>& meaning : kMeanings)
        if (meaning.count(TagName(key)))
          for (const auto& entry : before)
            held = held || meaning.count(TagName(entry.first));
      if (held)
        continue;
      EXPECT_TRUE(found != now.end() && found->second.count(value))
          << key << " reads back " << (found == now.end() ? "(nothing)" : *found->second.begin()) << ", not " << value;
    }
    if (writer.sets.count("Keywords")) {
      const auto found = now.find("[IPTC] Keywords");
      EXPECT_TRUE(found != now.end() && found->second.count("Harbour, Night sky"))
          << "the IPTC keywords: " << (found == now.end() ? "(none)" : *found->second.begin());
    }
    result[writer.name] = unasked;
  }
  if (tally != nullptr)
    for (const auto& entry : blocksBefore) {
      auto& [all, kept] = tally->kinds[BlockKind(entry.first)];
      ++all;
      kept += lost.count(entry.first) == 0; // a refused write leaves every block as it was
    }
  return result;
}

struct Row {
  std::string make, model, file, kind;
  bool notes = false;
  std::map<std::string, int> unasked; // by writer
  BlockTally blocks;
};

class CameraCorpusTest : public MediaTest {};

TEST_F(CameraCorpusTest, EveryWriterChangesOnlyWhatItSets) {
  std::string error;
  kelvra_testing::CameraFiles(&error);
  ASSERT_TRUE(error.empty()) << error;
  const std::vector<kelvra_testing::CameraFile> files = kelvra_testing::CameraFilesOfKinds({"JPEG", "TIFF"});
  std::set<std::string> makers, models;
  std::vector<Row> rows;
  int index = 0;
  for (const kelvra_testing::CameraFile& camera : files) {
    SCOPED_TRACE(camera.path);
    const QString source = QString::fromStdString(camera.path);
    const Bytes original = ReadAll(source);
    ASSERT_FALSE(original.isEmpty());
    Row row{camera.make, camera.model, QFileInfo(source).fileName().toStdString(), camera.kind, camera.makerNotes, {}, {}};
    row.unasked = CheckWriters(dir, QStringLiteral("%1.%2").arg(index++).arg(QFileInfo(source).suffix()), original,
                               QFileInfo(source).fileName().toStdString(), &row.blocks);
    makers.insert(QString::fromStdString(camera.make).section(QLatin1Char(' '), 0, 0).toUpper().toStdString());
    models.insert(camera.make + " " + camera.model);
    rows.push_back(row);
  }
  std::printf("%-28s %-28s %-40s %-5s %-5s", "make", "model", "file", "kind", "notes");
  for (const Writer& w : Writers())
    std::printf(" | %s", w.name);
  std::printf("\n");
  std::map<std::string, int> totals;
  int refused = 0;
  for (const Row& r : rows) {
    std::printf("%-28s %-28s %-40s %-5s %-5s", r.make.c_str(), r.model.c_str(), r.file.c_str(), r.kind.c_str(),
                r.notes ? "yes" : "-");
    for (const Writer& w : Writers()) {
      const int n = r.unasked.count(w.name) ? r.unasked.at(w.name) : -1;
      std::printf(" | %s", n < 0 ? "refused" : std::to_string(n).c_str());
      totals[w.name] += n < 0 ? 0 : n;
    }
    refused += r.unasked.empty() || r.unasked.begin()->second < 0;
    for (const auto& [kind, counts] : r.blocks.kinds)
      std::printf(" | %s %d of %d kept", kind.c_str(), counts.second, counts.first);
    std::printf("\n");
  }
  // Maker notes, previews and thumbnails kept, by make and model.
  std::map<std::string, std::map<std::string, std::pair<int, int>>> byModel;
  for (const Row& r : rows)
    for (const auto& [kind, counts] : r.blocks.kinds) {
      auto& total = byModel[r.make + " / " + r.model][kind];
      total.first += counts.first;
      total.second += counts.second;
    }
  std::map<std::string, std::pair<int, int>> overall;
  for (const auto& [model, kinds] : byModel) {
    std::printf("kept by model: %-50s", model.c_str());
    for (const auto& [kind, counts] : kinds) {
      std::printf(" | %s %d of %d", kind.c_str(), counts.second, counts.first);
      overall[kind].first += counts.first;
      overall[kind].second += counts.second;
    }
    std::printf("\n");
  }
  for (const auto& [kind, counts] : overall)
    std::printf("kept in all: %s %d of %d\n", kind.c_str(), counts.second, counts.first);
  std::printf("camera corpus: %zu files, %zu makers, %zu models, %d damaged files refused", rows.size(), makers.size(),
              models.size(), refused);
  for (const auto& [w, n] : totals)
    std::printf("; %s: %d tags changed unasked", w.c_str(), n);
  std::printf("\n");
  for (const Left& l : kLeft) {
    std::printf("left: %s, %s...: %s (%d times)\n", l.file, l.what, l.reason, l.seen);
    EXPECT_GT(l.seen, 0) << l.file << " no longer shows " << l.what << ": take it off the list";
  }
  EXPECT_GE(rows.size() - refused, 40u);
  EXPECT_GE(makers.size(), 8u);
}


// Files made for one fault each ----------------------------------------------------------

// Appends the directory to TIFF (little-endian, its values behind it); the
// offset of each entry's value field by tag, and of the next-directory
// field as tag 0.
std::map<uint16_t, int> AppendDirectory(Bytes& tiff, const std::vector<Entry>& fields) {
  const int at = int(tiff.size());
  std::map<uint16_t, int> valueFields;
  for (size_t k = 0; k < fields.size(); ++k)
    valueFields[fields[k].tag] = ValueField(at, int(k));
  valueFields[0] = at + 2 + 12 * int(fields.size());
  tiff.append(Directory(fields, uint32_t(at), false));
  return valueFields;
}

// A camera JPEG: IFD0, the EXIF directory, IFD1 with a thumbnail; an IPTC
// block when datasets are given.
Bytes MadeJpeg(const std::vector<Entry>& ifd0, const std::vector<Entry>& exif, const std::vector<Entry>& ifd1,
               const std::vector<std::pair<int, Bytes>>& iptc = {}) {
  Bytes tiff("II*\0\x08\0\0\0", 8);
  std::vector<Entry> first = ifd0;
  first.push_back(Long(0x8769, 0, false));
  const auto f0 = AppendDirectory(tiff, first);
  Set32(tiff, f0.at(0x8769), uint32_t(tiff.size()), false);
  AppendDirectory(tiff, exif);
  const Bytes thumb = Bytes("\xFF\xD8\xFF\xD9", 4);
  if (!ifd1.empty()) {
    Set32(tiff, f0.at(0), uint32_t(tiff.size()), false);
    std::vector<Entry> second = ifd1;
    second.push_back(Short(0x0103, 6, false));
    second.push_back(Long(0x0201, 0, false));
    second.push_back({0x0202, 4, 1, Bytes("\x04\0\0\0", 4)});
    std::sort(second.begin(), second.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    const auto f1 = AppendDirectory(tiff, second);
    Set32(tiff, f1.at(0x0201), uint32_t(tiff.size()), false);
    tiff.append(thumb);
  }
  Bytes file = Bytes("\xFF\xD8", 2) + Segment(0xE1, Bytes("Exif\0\0", 6) + tiff);
  if (!iptc.empty()) {
    std::vector<std::tuple<int, int, Bytes>> datasets;
    for (const auto& [dataset, value] : iptc)
      datasets.emplace_back(2, dataset, value);
    file.append(IptcApp13(datasets));
  }
  // The picture of a small camera JPEG kept beside the tests.
  file.append(PictureOf(ReadAll(QStringLiteral(MEDIA_CAMERA_DATA "/test1.jpg"))));
  return file;
}

// Each file holds what one writer once changed unasked; the writers change
// only what they set on every one of them.
TEST_F(CameraCorpusTest, MadeFilesKeepWhatTheWritersDoNotSet) {
  const std::vector<Entry> camera = {Ascii(0x010F, "Canon"), Ascii(0x0110, "Canon EOS 5D"), Rational(0x011A, 72, 1, false),
                                     Rational(0x011B, 72, 1, false), Short(0x0128, 2, false), Short(0x0213, 1, false)};
  auto with = [&](std::vector<Entry> fields) {
    std::vector<Entry> all = camera;
    all.insert(all.end(), fields.begin(), fields.end());
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    return all;
  };
  const std::vector<Entry> exif = {{0x9000, 7, 4, Bytes("0230")}, Rational(0x920A, 50, 1, false)};
  const std::vector<Entry> thumb = {Rational(0x011A, 72, 1, false), Rational(0x011B, 72, 1, false), Short(0x0128, 2, false)};
  const Bytes rights("\xC2\xA9 Corbis.  All Rights Reserved.");
  auto focalAt = [&](uint32_t at) {
    return MadeJpeg(with({}), {{0x9000, 7, 4, Bytes("0230")}, {0x920A, 5, 1, Bytes(), at}}, thumb);
  };
  const Bytes sized = focalAt(0);
  const uint32_t blockLength = (uint8_t(sized[4]) << 8 | uint8_t(sized[5])) - 8;
  const Bytes outside = focalAt(blockLength + 24);
  const Bytes plain = MadeJpeg(with({}), exif, thumb);
  const Bytes afcp = plain + AfcpTrailer(plain.size(), {{25, Bytes("lighthouse")}, {105, Bytes("Harbour at dusk")}});
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      // A copyright already in UTF-8.
      {"utf8-copyright.jpg", MadeJpeg(with({Ascii(0x8298, rights)}), exif, thumb)},
      // The same in an IPTC block that names no character set.
      {"utf8-copyright-iptc.jpg", MadeJpeg(with({Ascii(0x8298, rights)}), exif, thumb, {{116, rights}})},
      // A description other than the IPTC caption, an empty copyright and an IPTC one.
      {"caption-differs.jpg",
       MadeJpeg(with({Ascii(0x010E, "OLYMPUS DIGITAL CAMERA"), Ascii(0x8298, "")}), exif, thumb,
                {{120, Bytes("View out of the harbour")}, {116, Bytes("(c) Example Agency")}})},
      // A focal length whose value lies a little behind the block's end.
      {"focal-length-outside.jpg", outside},
      // No resolution in the first directory.
      {"no-resolution.jpg", MadeJpeg({Ascii(0x010F, "Canon"), Ascii(0x0110, "Canon EOS 5D")}, exif, thumb)},
      // An AFCP trailer with IPTC behind the picture.
      {"afcp-trailer.jpg", afcp},
      // A thumbnail directory entry of a type no reader knows.
      {"ifd1-bad-format.jpg",
       MadeJpeg(with({}), exif, {Rational(0x011A, 72, 1, false), Rational(0x011B, 72, 1, false), {0x0128, 0x63, 1, Bytes("\x02\0", 2)}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(Warnings(dir.filePath(QLatin1String(c.name))).count("JPEG format error"));
    const std::map<std::string, int> unasked = CheckWriters(dir, QLatin1String(c.name), c.file);
    for (const auto& [writer, n] : unasked)
      EXPECT_EQ(n, 0) << writer;
  }
}

} // namespace cameracorpus
