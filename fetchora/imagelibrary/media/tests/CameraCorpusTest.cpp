// Every writer of the metadata library, on every real camera JPEG and TIFF of
// the shared set, changes only what it was asked to.
//
// Two writers: a download's stamp (author, copyright and a template) and a
// rating with a label and two keywords. For each file and writer, exiftool's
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
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CameraCorpus.h"
#include "Exiftool.h"
#include "fetchora/imagelibrary/media/PtMediaMetadata.h"
#include "fetchora/imagelibrary/media/VQPluginSupport.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQStartup.h"

namespace cameracorpus {

using Bytes = QByteArray;
using Listing = std::map<std::string, std::multiset<std::string>>;

Bytes ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : Bytes();
}

bool WriteAll(const QString& path, const Bytes& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

kelvra_testing::ExiftoolResult Run(std::vector<std::string> args) {
  return kelvra_testing::Exiftool(args, std::chrono::milliseconds(120000));
}

// "[group] Tag" -> values, from exiftool -s output lines "[group] Tag : value".
Listing Parse(const std::string& out) {
  Listing listing;
  for (const QByteArray& line : QByteArray::fromStdString(out).split('\n')) {
    const int colon = line.indexOf(" : ");
    if (colon < 0)
      continue;
    listing[line.left(colon).simplified().toStdString()].insert(line.mid(colon + 3).toStdString());
  }
  return listing;
}

Listing List(const QString& file) { return Parse(Run({"-a", "-G1", "-s", "-n", file.toStdString()}).out); }

// The warnings of exiftool -validate.
std::multiset<std::string> Warnings(const QString& file) {
  const Listing l = Parse(Run({"-validate", "-warning", "-a", "-G1", "-s", file.toStdString()}).out);
  std::multiset<std::string> out;
  for (const auto& [key, values] : l)
    if (key.find("Warning") != std::string::npos)
      out.insert(values.begin(), values.end());
  out.erase("[minor] Trailer data after JPEG EOI"); // counted by the trailer's bytes below
  return out;
}

std::string Sha(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// "[Sony] PreviewImage" -> "-Sony:PreviewImage".
std::string TagArgument(const std::string& key) {
  const size_t close = key.find("] ");
  return "-" + key.substr(1, close - 1) + ":" + key.substr(close + 2);
}

// Every binary block exiftool finds, by tag: its bytes' digest and length,
// the maker note's raw bytes included.
std::map<std::string, std::string> Blocks(const QString& file, const Listing& listing) {
  std::map<std::string, std::string> out;
  for (const auto& [key, values] : listing) {
    if (values.begin()->rfind("(Binary data ", 0) != 0 || key.rfind("[XMP", 0) == 0 || key.rfind("[File]", 0) == 0 ||
        key.rfind("[Photoshop]", 0) == 0 || key.rfind("[ExifTool]", 0) == 0 || key.rfind("[System]", 0) == 0)
      continue;
    const std::string bytes = Run({"-b", "-a", TagArgument(key), file.toStdString()}).out;
    out[key] = Sha(bytes) + " (" + std::to_string(bytes.size()) + " bytes)";
  }
  const std::string note = Run({"-b", "-MakerNotes", file.toStdString()}).out;
  if (!note.empty())
    out["MakerNotes"] = Sha(note) + " (" + std::to_string(note.size()) + " bytes)";
  return out;
}

// A JPEG's bytes from its first scan to its end: the picture and any trailer.
Bytes FromFirstScan(const Bytes& file) {
  if (!file.startsWith("\xFF\xD8"))
    return Bytes();
  qsizetype at = 2;
  while (at + 4 <= file.size() && uint8_t(file[at]) == 0xFF) {
    const uint8_t marker = uint8_t(file[at + 1]);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xDA)
      return file.mid(at);
    at += 2 + ((uint8_t(file[at + 2]) << 8) | uint8_t(file[at + 3]));
  }
  return Bytes();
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
       },
       {"Artist", "Copyright", "By-line", "CopyrightNotice", "City", "Credit", "ModifyDate", "SubSecTime"},
       {{"[IFD0] Artist", "Bo Tester"},
        {"[IFD0] Copyright", "\u00A9 Ann Example"},
        {"[XMP-dc] Creator", "Bo Tester"},
        {"[XMP-dc] Rights", "\u00A9 Ann Example"},
        {"[IPTC] By-line", "Bo Tester"},
        {"[IPTC] CopyrightNotice", "\u00A9 Ann Example"},
        {"[XMP-photoshop] City", "Lyon"},
        {"[IPTC] City", "Lyon"},
        {"[IPTC] Credit", "Example Agency"}}},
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
  static const char* const kGroups[] = {"[System]", "[ExifTool]", "[Composite]", "[XMP-"};
  for (const char* g : kGroups)
    if (key.rfind(g, 0) == 0)
      return true;
  static const std::set<std::string> kTags = {"[File] FileSize",       "[File] CurrentIPTCDigest",
                                              "[Photoshop] IPTCDigest", "[IFD1] ThumbnailOffset",
                                              "[PreviewIFD] PreviewImageStart", "[IFD0] Software"};
  if (kTags.count(key) != 0)
    return true;
  return key.rfind("[MPImage", 0) == 0 && key.find("] MPImageStart") != std::string::npos;
}

std::string TagName(const std::string& key) { return key.substr(key.find("] ") + 2); }

// The tags a new IPTC block or its resource block brings with it.
bool NewBlockTag(const std::string& key, const Listing& before) {
  if (key.rfind("[Photoshop]", 0) == 0)
    return true;
  return key == "[IPTC] ApplicationRecordVersion" || key == "[IPTC] CodedCharacterSet" ? !before.count(key) : false;
}

struct Row {
  std::string make, model, file, kind;
  bool notes = false;
  std::map<std::string, int> unasked; // by writer
};

class CameraCorpusTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ZQZoneInitialize(PtZQHeapZone());
    ZQInitialize();
    ASSERT_TRUE(VandelithMetaLib::initialise());
  }
  static void TearDownTestSuite() { ZQShutdown(); }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    VQPluginSupport::setModulePath(QStringLiteral("/nonexistent/fetchora_vqpluginsupport.so"));
  }
  void TearDown() override { VQPluginSupport::setModulePath(QString()); }
  QTemporaryDir dir;
};

TEST_F(CameraCorpusTest, EveryWriterChangesOnlyWhatItSets) {
  std::string error;
  kelvra_testing::CameraFiles(&error);
  ASSERT_TRUE(error.empty()) << error;
  const std::vector<kelvra_testing::CameraFile> files = kelvra_testing::CameraFilesOfKinds({"JPEG", "TIFF", "MPO"});
  std::set<std::string> makers, models;
  std::vector<Row> rows;
  int index = 0;
  for (const kelvra_testing::CameraFile& camera : files) {
    const QString source = QString::fromStdString(camera.path);
    SCOPED_TRACE(camera.path);
    const Bytes original = ReadAll(source);
    ASSERT_FALSE(original.isEmpty());
    Row row{camera.make, camera.model, QFileInfo(source).fileName().toStdString(), camera.kind, camera.makerNotes, {}};
    const QString reference = dir.filePath(QStringLiteral("%1-before.%2").arg(index).arg(QFileInfo(source).suffix()));
    ASSERT_TRUE(WriteAll(reference, original));
    const Listing before = List(reference);
    const std::map<std::string, std::string> blocksBefore = Blocks(reference, before);
    const std::multiset<std::string> warningsBefore = Warnings(reference);
    for (const Writer& writer : Writers()) {
      SCOPED_TRACE(writer.name);
      const QString path = dir.filePath(QStringLiteral("%1-%2.%3").arg(index).arg(&writer - Writers().data()).arg(QFileInfo(source).suffix()));
      ASSERT_TRUE(WriteAll(path, original));
      bool read = false, written = false;
      {
        PtMediaMetadata m(path);
        if ((read = m.isValid())) {
          writer.apply(m);
          written = m.writeToFile(path);
        }
      }
      if (!written) {
        ADD_FAILURE() << (read ? "not written" : "not read");
        EXPECT_EQ(ReadAll(path), original) << "a refused write leaves the file as it was";
        row.unasked[writer.name] = -1;
        continue;
      }
      const Bytes after = ReadAll(path);
      const Listing now = List(path);
      int unasked = 0;
      auto changed = [&](const std::string& what) {
        ++unasked;
        ADD_FAILURE() << what;
      };
      for (const auto& [key, values] : before) {
        if (DescribesTheFile(key) || writer.sets.count(TagName(key)))
          continue;
        const auto found = now.find(key);
        if (found == now.end())
          changed(key + " gone (was " + *values.begin() + ")");
        else if (found->second != values)
          changed(key + ": " + *values.begin() + " -> " + *found->second.begin());
      }
      for (const auto& [key, values] : now)
        if (!before.count(key) && !DescribesTheFile(key) && !writer.sets.count(TagName(key)) && !NewBlockTag(key, before))
          changed("new " + key + ": " + *values.begin());
      // Existing XMP properties the writer does not set stay.
      for (const auto& [key, values] : before)
        if (key.rfind("[XMP-", 0) == 0 && !writer.sets.count(TagName(key)) && key != "[XMP-xmp] ModifyDate" &&
            key != "[XMP-xmp] MetadataDate" && key != "[XMP-x] XMPToolkit" && key != "[XMP-tiff] NativeDigest" &&
            key != "[XMP-exif] NativeDigest" && key != "[XMP-xmp] CreatorTool" && key != "[XMP-xmp] Rating" &&
            key != "[XMP-xmp] Label" && key != "[XMP-dc] Subject" && key != "[XMP-dc] Creator" && key != "[XMP-dc] Rights" &&
            key != "[XMP-tiff] Software" && key != "[XMP-tiff] DateTime") {
          const auto found = now.find(key);
          if (found == now.end() || found->second != values)
            changed(key + " (XMP) " + *values.begin() + " -> " + (found == now.end() ? "(gone)" : *found->second.begin()));
        }
      const std::map<std::string, std::string> blocksAfter = Blocks(path, now);
      for (const auto& [key, digest] : blocksBefore) {
        const auto found = blocksAfter.find(key);
        if (found == blocksAfter.end() || found->second != digest)
          changed("the block " + key + " " + digest + " -> " + (found == blocksAfter.end() ? "(gone)" : found->second));
      }
      if (original.startsWith("\xFF\xD8") && FromFirstScan(after) != FromFirstScan(original))
        changed("the bytes from the first scan on");
      std::multiset<std::string> warnings = Warnings(path);
      for (const std::string& w : warningsBefore)
        if (const auto it = warnings.find(w); it != warnings.end())
          warnings.erase(it);
      for (const std::string& w : warnings)
        changed("new warning: " + w);
      // A template and an author join what the file holds: a value it held
      // already stays first.
      for (const auto& [key, value] : writer.readBack) {
        if (before.count(key) && writer.sets.count(TagName(key)) == 0)
          continue;
        const auto found = now.find(key);
        if (before.count(key) && found != now.end() && found->second == before.at(key))
          continue;
        EXPECT_TRUE(found != now.end() && found->second.count(value))
            << key << " reads back " << (found == now.end() ? "(nothing)" : *found->second.begin()) << ", not " << value;
      }
      if (writer.sets.count("Keywords")) {
        const auto found = now.find("[IPTC] Keywords");
        EXPECT_TRUE(found != now.end() && found->second.count("Harbour, Night sky"))
            << "the IPTC keywords: " << (found == now.end() ? "(none)" : *found->second.begin());
      }
      row.unasked[writer.name] = unasked;
    }
    makers.insert(QString::fromStdString(camera.make).section(QLatin1Char(' '), 0, 0).toUpper().toStdString());
    models.insert(camera.make + " " + camera.model);
    rows.push_back(row);
    ++index;
  }
  std::printf("%-28s %-28s %-40s %-5s %-5s", "make", "model", "file", "kind", "notes");
  for (const Writer& w : Writers())
    std::printf(" %s", w.name);
  std::printf("\n");
  std::map<std::string, int> totals;
  for (const Row& r : rows) {
    std::printf("%-28s %-28s %-40s %-5s %-5s", r.make.c_str(), r.model.c_str(), r.file.c_str(), r.kind.c_str(),
                r.notes ? "yes" : "-");
    for (const Writer& w : Writers()) {
      const int n = r.unasked.count(w.name) ? r.unasked.at(w.name) : -1;
      std::printf(" %d", n);
      totals[w.name] += n < 0 ? 1 : n;
    }
    std::printf("\n");
  }
  std::printf("camera corpus: %zu files, %zu makers, %zu models", rows.size(), makers.size(), models.size());
  for (const auto& [w, n] : totals)
    std::printf("; %s: %d tags changed unasked", w.c_str(), n);
  std::printf("\n");
  EXPECT_GE(rows.size(), 40u);
  EXPECT_GE(makers.size(), 8u);
}

} // namespace cameracorpus
