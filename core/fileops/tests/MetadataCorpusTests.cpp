//===- core/fileops/tests/MetadataCorpusTests.cpp -----------------===//
//
// Every metadata writer of the browser (rating, label, keywords, caption,
// turn, a template appended and replacing, the old name a rename keeps), on
// real cameras' and phones' files of many makers: JPEGs, TIFFs and raws,
// whose XMP goes into a sidecar. Each writer writes a copy of each file; as
// exiftool reads them, every tag the writer was not asked to set (or a twin
// of it) stays as it was, maker notes byte for byte, validation finds no new
// fault, and what was written reads back. A raw stays byte for byte.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/fs/FileSystemModel.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/MutableMetadata.h"
#include "core/fileops/RenameOperator.h"
#include "core/fileops/RotateOperator.h"
#include "core/fileops/SetLabelsOperator.h"
#include "core/fileops/SetRatingsOperator.h"
#include "core/fileops/SetXMPOperator.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/services/JobManagers.h"
#include "core/services/CoreServiceHooks.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/FormatHostSuites.h"
#include "formats/handlers/GloamConverter.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/TessalineLibFormat.h"
#include "formats/handlers/XMPExtraction.h"
#include "formats/handlers/tests/PluginTestSupport.h"
#include "platform/xmp/TXMPUtils.h"
#include "platform/xmp/XMPTypes.h"
#include "CameraCorpus.h"
#include "MetadataComparison.h"

namespace KelvraCore {
namespace {

using namespace fileops_test;
using Tarvo::CString;
using namespace kelvra_testing;

/// The tag a writer sets, and what it reads back as (empty: any value).
struct Written {
  std::string key;
  std::string value;
};

/// One writer: what it may change (the tags it sets and their twins, as
/// "[Group] Name") and what must read back after it.
struct Writer {
  std::string name;
  std::set<std::string> sets;
};

int TurnedBy90(int orientation) {
  switch (orientation) {
  case 6: return 3;
  case 3: return 8;
  case 8: return 1;
  case 2: return 5;
  case 5: return 4;
  case 4: return 7;
  case 7: return 2;
  default: return 6;
  }
}

/// What the writers still do in a few files of the set beyond what every
/// writer does (CameraCorpusLeft), and why.
const std::vector<Left> kLeft = CameraCorpusLeft({
    {"gpsinfo.jpg", "template", "- [MakerNotes] block",
     "the Ricoh note's tag 3 reads bytes of IFD0 by a suspicious offset; which of them the new Artist or "
     "Copyright changes is not yet found"},
    {"withUncompressedYCbCrThumbnail.jpg", "template", "Warning                         : Short directory size for IFD1",
     "a new IFD0 entry goes behind the uncompressed thumbnail, which ends at the block's end; why exiftool "
     "then finds IFD1 short is not yet found"},
    {"withUncompressedYCbCrThumbnail4.jpg", "", "Warning                         : Short directory size for IFD1",
     "as withUncompressedYCbCrThumbnail.jpg"},
});

const Left* LeftFor(const std::string& file, const std::string& writer, const std::string& what) {
  return FindLeft(kLeft.data(), kLeft.data() + kLeft.size(), file, writer, what);
}

class MetadataCorpusTest : public FileOperatorTest {
protected:
  handlers_test::TestRuntime fRuntime;
  void SetUp() override {
    FileOperatorTest::SetUp();
    MakeInfosetDescriptions();
    // The handlers of the photos and the built-in raw converter, as the
    // program starts them: a JPEG's and a TIFF's XMP go into the file, a
    // raw's into its sidecar.
    Velmira::FBJPEGFormat::Initialize();
    Velmira::TessalineLibFormat::Initialize();
    ASSERT_EQ(Velmira::StartupFileFormatSuite(), 0);
    ASSERT_NE(Velmira::AddGloamConverterPlugin(), nullptr);
    ASSERT_EQ(QZStartupPlugins(), 0);
    ASSERT_NE(Velmira::GloamFormat::Instance(), nullptr);
    SetPluginCheckValue(77);
    MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
  }
  void TearDown() override {
    MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
    if (Velmira::GloamFormat* converter = Velmira::GloamFormat::Instance())
      Velmira::FileFormatManager::Instance()->RemoveFormat(converter);
    FileOperatorTest::TearDown();
  }
  void Drain() {
    while (ManagedJobRef job = MetadataWriteJobManager::GetInstance()->GetNextJob())
      job->Run();
  }
  template <typename Op> void RunAll(const boost::shared_ptr<Op>& op) {
    op->Start();
    Drain();
  }
  /// The node's metadata as the writers start from it, changed by CHANGE,
  /// written by a packet writer.
  void WritePacket(const KelvraNodeRef& node, const std::function<void(MutableMetadata&)>& change) {
    auto packet = boost::make_shared<MutableMetadata>(SetXMPOperator::FetchMetadata(node));
    change(*packet);
    RunAll(SetXMPOperator::Create({node}, CallbackRef(), {packet}, 0, true, CString()));
  }
  static SXMPMeta Template() {
    SXMPMeta t;
    t.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ana Lima");
    t.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", "(c) 2024 Ana Lima");
    return t;
  }
  void ApplyTemplate(const KelvraNodeRef& node, uint32_t options) {
    WritePacket(node, [&](MutableMetadata& packet) {
      SXMPMeta copy = packet.GetXMP().Clone();
      SXMPUtils::AppendProperties(Template(), &copy, options);
      packet.AssignPacket(copy);
    });
  }
};

TEST_F(MetadataCorpusTest, EveryWriterChangesOnlyWhatItSetsOnRealCameraFiles) {
  std::string why;
  ASSERT_FALSE(kelvra_testing::CameraFiles(&why).empty()) << why;
  const std::vector<kelvra_testing::CameraFile> files =
      kelvra_testing::CameraFilesOfKinds({"JPEG", "TIFF", "DNG", "CR2", "NEF", "RAF", "RW2", "MRW", "X3F"}, 1);

  const std::set<std::string> captionTwins = {"[XMP-dc] Description", "[IFD0] ImageDescription",
                                              "[IPTC] Caption-Abstract"};
  const std::set<std::string> templateTwins = {"[XMP-dc] Creator", "[XMP-dc] Rights", "[IFD0] Artist",
                                               "[IFD0] Copyright", "[IPTC] By-line", "[IPTC] CopyrightNotice"};
  struct Run {
    Writer writer;
    std::function<void(const KelvraNodeRef&, const std::string& path)> write;
    // What reads back, given the tags before.
    std::function<std::vector<Written>(const Tags& before, const std::string& leaf)> expect;
    std::string renamedTo = {}; // the file's new name after the write, when it renames
  };
  bool renameFailed = false;
  auto tag = [](const Tags& t, const std::string& key) {
    const auto it = t.find(key);
    return it == t.end() ? std::string() : it->second;
  };
  std::vector<Run> runs = {
      {{"rating", {"[XMP-xmp] Rating"}},
       [&](const KelvraNodeRef& n, const std::string&) {
         RunAll(SetRatingsOperator::Create({{n, 3}}, SetRatingsOperator::kRatingAbsolute, CallbackRef(), 0, true,
                                           CString()));
       },
       [](const Tags&, const std::string&) { return std::vector<Written>{{"[XMP-xmp] Rating", "3"}}; }},
      {{"label", {"[XMP-xmp] Label"}},
       [&](const KelvraNodeRef& n, const std::string&) {
         RunAll(SetLabelsOperator::Create({{n, false, C("Red")}}, CallbackRef(), 0, true, CString()));
       },
       [](const Tags&, const std::string&) { return std::vector<Written>{{"[XMP-xmp] Label", "Red"}}; }},
      {{"keywords", {"[XMP-dc] Subject", "[IPTC] Keywords"}},
       [&](const KelvraNodeRef& n, const std::string&) {
         WritePacket(n, [](MutableMetadata& packet) {
           SXMPMeta copy = packet.GetXMP().Clone();
           copy.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropArrayIsUnordered, "harbour");
           copy.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropArrayIsUnordered, "boats");
           packet.AssignPacket(copy);
         });
       },
       [&](const Tags& before, const std::string&) {
         // Keywords the IPTC alone held are the photo's keywords too.
         const bool inXmp = before.count("[XMP-dc] Subject");
         const bool inIptc = before.count("[IPTC] Keywords");
         const std::string old = tag(before, inXmp ? "[XMP-dc] Subject" : "[IPTC] Keywords");
         return std::vector<Written>{{"[XMP-dc] Subject", (inXmp || inIptc ? old + ", " : "") + "harbour, boats"}};
       }},
      {{"caption", captionTwins},
       [&](const KelvraNodeRef& n, const std::string&) {
         WritePacket(n, [](MutableMetadata& p) { p.SetProperty(kXMP_NS_DC, "description", C("Harbour at dawn"), true); });
       },
       [](const Tags&, const std::string&) {
         return std::vector<Written>{{"[XMP-dc] Description", "Harbour at dawn"}};
       }},
      {{"turn", {"[XMP-tiff] Orientation", "[IFD0] Orientation"}},
       [&](const KelvraNodeRef& n, const std::string&) {
         RunAll(RotateOperator::Create({n}, CallbackRef(), 90, 0, true, CString()));
       },
       [&](const Tags& before, const std::string&) {
         std::string was = tag(before, "[XMP-tiff] Orientation");
         if (was.empty())
           was = tag(before, "[IFD0] Orientation");
         const int from = was.empty() ? 1 : std::atoi(was.c_str());
         return std::vector<Written>{{"[XMP-tiff] Orientation", std::to_string(TurnedBy90(from))}};
       }},
      {{"template appended", templateTwins},
       [&](const KelvraNodeRef& n, const std::string&) { ApplyTemplate(n, 4); },
       [&](const Tags& before, const std::string&) {
         std::vector<Written> out;
         if (tag(before, "[XMP-dc] Creator").empty() && tag(before, "[IFD0] Artist").empty() &&
             tag(before, "[IPTC] By-line").empty())
           out.push_back({"[XMP-dc] Creator", "Ana Lima"});
         return out;
       }},
      {{"template replacing", templateTwins},
       [&](const KelvraNodeRef& n, const std::string&) { ApplyTemplate(n, 6); },
       [](const Tags&, const std::string&) {
         return std::vector<Written>{{"[XMP-dc] Creator", "Ana Lima"}, {"[XMP-dc] Rights", "(c) 2024 Ana Lima"}};
       }},
      {{"rename keeping the old name", {"[XMP-xmpMM] PreservedFileName"}},
       [&](const KelvraNodeRef& n, const std::string& path) {
         RenamePendingMetadata pending;
         auto packet = boost::make_shared<MutableMetadata>(SetXMPOperator::FetchMetadata(n));
         packet->SetProperty(kNS_XMPMM, "PreservedFileName", n->GetPhysicalFileName(), true);
         pending[n] = packet;
         RenameResultMap results;
         const std::string leaf = stdfs::path(path).filename().string();
         auto op = MakeRenameOperator({n}, CallbackRef(), 1000, true, CString(), {C("renamed-" + leaf)}, &results);
         op->SetPendingMetadata(pending);
         op->SetFinishCallback(MakeCallback(&OnEnd, fEnding));
         this->Run(op);
         renameFailed = !op->GetMetadataFailures().empty();
       },
       [](const Tags&, const std::string& leaf) {
         return std::vector<Written>{{"[XMP-xmpMM] PreservedFileName", leaf}};
       },
       "renamed-"},
  };

  struct Count {
    size_t files = 0, changed = 0, findings = 0, unread = 0, mirrored = 0;
  };
  std::map<std::string, Count> byWriter;
  std::map<std::string, std::set<std::string>> modelsByMaker;
  std::map<std::string, size_t> filesByMaker;
  std::map<std::string, size_t> kinds;
  size_t index = 0;
  for (const kelvra_testing::CameraFile& file : files) {
    const std::string ext = stdfs::path(file.path).extension().string();
    const Tags originalTags = ReadTags(file.path);
    const std::set<std::string> originalFindings = Findings(file.path);
    const std::string originalBytes = Slurp(file.path);
    ++filesByMaker[file.make];
    modelsByMaker[file.make].insert(file.model);
    ++kinds[file.kind];
    for (const Run& run : runs) {
      SCOPED_TRACE(file.path + ", " + run.writer.name);
      const std::string folder = fSource + "/" + std::to_string(index++);
      stdfs::create_directories(folder);
      const std::string leaf = "photo" + ext;
      const std::string path = folder + "/" + leaf;
      stdfs::copy_file(file.path, path);
      const std::string sidecar = folder + "/photo.xmp";
      run.write(Ready(path), path);
      const std::string written = run.renamedTo.empty() ? path : folder + "/" + run.renamedTo + leaf;
      const std::string writtenSidecar =
          run.renamedTo.empty() ? sidecar : folder + "/" + run.renamedTo + "photo.xmp";
      Count& count = byWriter[run.writer.name];
      ++count.files;
      ASSERT_TRUE(stdfs::exists(written));
      const bool inSidecar = stdfs::exists(writtenSidecar);
      const std::set<std::string> allowed = WithTwins(run.writer.sets);
      // What the writer changed unasked, as "- before" and "+ after" lines.
      std::string unasked;
      const Tags after = ReadTags(written);
      if (inSidecar) {
        if (Slurp(written) != originalBytes) {
          unasked += "\n  the raw's bytes changed";
        }
      } else {
        bool mirrored = false;
        unasked = Unasked(originalTags, after, allowed, &mirrored);
        count.mirrored += mirrored;
      }
      {
        std::string kept;
        std::istringstream lines(unasked);
        for (std::string line; std::getline(lines, line);)
          if (!line.empty() && !LeftFor(file.path, run.writer.name, line.substr(2)))
            kept += "\n" + line;
        unasked = kept;
      }
      if (!unasked.empty()) {
        ++count.changed;
        ADD_FAILURE() << "changed unasked:" << unasked;
      }
      // Validation finds nothing new, in the file or its sidecar.
      std::string fresh;
      for (const std::string& finding : Findings(written))
        if (!originalFindings.count(finding) && !LeftFor(file.path, run.writer.name, finding))
          fresh += "\n  " + finding;
      if (inSidecar)
        for (const std::string& finding : Findings(writtenSidecar))
          fresh += "\n  sidecar: " + finding;
      if (!fresh.empty()) {
        ++count.findings;
        ADD_FAILURE() << "new findings:" << fresh;
      }
      // What was written reads back.
      const Tags holder = inSidecar ? ReadTags(writtenSidecar) : after;
      std::vector<Written> expected = run.expect(originalTags, leaf);
      const bool unwritten = renameFailed || (!expected.empty() && tag(holder, expected[0].key).empty());
      renameFailed = false;
      if (unwritten && LeftFor(file.path, run.writer.name, "not written"))
        expected.clear();
      else if (unwritten && !run.renamedTo.empty())
        ADD_FAILURE() << "the rename's metadata was not written";
      for (const Written& w : expected) {
        const std::string got = tag(holder, w.key);
        if (got != w.value) {
          ++count.unread;
          ADD_FAILURE() << w.key << " reads \"" << got << "\", not \"" << w.value << "\"";
        }
      }
    }
  }

  // The table, for the log.
  std::ostringstream table;
  table << "\nCamera files: " << files.size() << " of " << filesByMaker.size() << " makers (";
  for (const auto& [kind, n] : kinds)
    table << kind << " " << n << (kind == kinds.rbegin()->first ? ")\n" : ", ");
  for (const auto& [maker, n] : filesByMaker) {
    table << "  " << maker << ": " << n << " files;";
    for (const std::string& model : modelsByMaker[maker])
      table << " " << model << ";";
    table << "\n";
  }
  table << "writer | files | tags changed unasked | new findings | values not read back | new XMP beside\n";
  for (const Run& run : runs) {
    const Count& c = byWriter[run.writer.name];
    table << run.writer.name << " | " << c.files << " | " << c.changed << " | " << c.findings << " | " << c.unread
          << " | " << c.mirrored << "\n";
  }
  for (const Left& l : kLeft) {
    table << "left: " << l.file << " (" << (*l.writer ? l.writer : "every writer") << "), " << l.what
          << ": " << l.reason << " (" << l.seen << " times)\n";
    EXPECT_GT(l.seen, 0) << l.file << " no longer shows " << l.what << ": take it off the list";
  }
  std::cout << table.str();
  EXPECT_GE(files.size(), 40u);
  EXPECT_GE(filesByMaker.size(), 8u);
}

/// A picture's size and pixels, to compare two reads of one file.
std::string Picture(const Velmira::PixelsPtr& pixels) {
  if (!pixels || !pixels->data || !pixels->data->buffer)
    return "none";
  const std::size_t bytes = std::size_t(pixels->rowBytes) * pixels->height;
  return std::to_string(pixels->width) + "x" + std::to_string(pixels->height) + ":" +
         std::string(reinterpret_cast<const char*>(pixels->data->buffer), bytes);
}

/// A sidecar another program wrote at path: a title, "Pier", and a rating
/// of 4.
void WriteOthersSidecar(const std::string& path) {
  std::ofstream(path) << "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                         "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\" "
                         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt><rdf:li "
                         "xml:lang=\"x-default\">Pier</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF>"
                         "</x:xmpmeta>\n";
}

// The raws of the set, of every kind (some of them layouts the raw decoder
// cannot open).
std::vector<CameraFile> EveryRaw() {
  return CameraFilesOfKinds({"CR2", "CR3", "CRW", "DNG", "IIQ", "MRW", "NEF", "RAF", "RAW", "RW2", "X3F"});
}

// "Preserve current filename" on raws (their metadata read, as the rename
// dialog reads it before it makes the packet), some with a sidecar another
// program wrote: the sidecar follows the raw's new name and takes the
// packet, keeping what it held; the raw stays byte for byte. (The CR2 and
// X3F of the set are layouts the raw decoder cannot open: their sidecar is
// their metadata all the same.)
TEST_F(MetadataCorpusTest, ARenamedRawsPendingMetadataReachesItsSidecar) {
  std::string why;
  ASSERT_FALSE(CameraFiles(&why).empty()) << why;
  const std::vector<CameraFile> raws = EveryRaw();
  ASSERT_GE(raws.size(), 11u);
  int index = 0;
  for (const CameraFile& raw : raws)
    for (const bool hadSidecar : {false, true}) {
      SCOPED_TRACE(raw.path + (hadSidecar ? ", with a sidecar" : ""));
      const std::string folder = fSource + "/rename-" + std::to_string(index++);
      stdfs::create_directories(folder);
      const std::string ext = stdfs::path(raw.path).extension().string();
      const std::string path = folder + "/photo" + ext;
      stdfs::copy_file(raw.path, path);
      const ZFileSpec spec(CString::FromUTF8(path));
      Velmira::ThumbnailMetaInfo bareInfo;
      const Velmira::PixelsPtr bare = Velmira::GloamFormat::Instance()->ReadDraftThumbnail(spec, bareInfo);
      if (hadSidecar)
        WriteOthersSidecar(folder + "/photo.xmp");
      // The rating the raw shows (its quick metadata) is the sidecar's.
      Velmira::ThumbnailMetaInfo info;
      ASSERT_TRUE(Velmira::ExtractXMPFromRawFile(spec, info));
      EXPECT_EQ(info.rawValue, hadSidecar ? 4 : 0) << "the sidecar's rating is not the raw's";
      EXPECT_EQ(info.xmp.DoesPropertyExist(kXMP_NS_DC, "title"), hadSidecar);
      // The handler's own read of the raw's packet holds the sidecar too.
      TXMPMeta<std::string> direct;
      Velmira::ExtractXMPFromFile(Velmira::GloamFormat::Instance(), spec, direct, true);
      EXPECT_EQ(direct.DoesPropertyExist(kXMP_NS_DC, "title"), hadSidecar);
      // And so does the metadata the thumbnail's read brings, whose picture
      // the sidecar leaves as it was.
      Velmira::ThumbnailMetaInfo drawn;
      const Velmira::PixelsPtr thumbnail = Velmira::GloamFormat::Instance()->ReadDraftThumbnail(spec, drawn);
      EXPECT_EQ(drawn.xmp.DoesPropertyExist(kXMP_NS_DC, "title"), hadSidecar);
      EXPECT_EQ(Picture(thumbnail), Picture(bare)) << "the sidecar changed the thumbnail";
      EXPECT_TRUE(drawn.rawDigestA == bareInfo.rawDigestA) << "the sidecar changed the preview's digest";
      KelvraNodeRef node = Ready(path);
      auto packet = boost::make_shared<MutableMetadata>(SetXMPOperator::FetchMetadata(node));
      packet->SetProperty(kNS_XMPMM, "PreservedFileName", node->GetPhysicalFileName(), true);
      packet->SetProperty(kXMP_NS_DC, "description", C("Harbour at dawn"), true);
      RenameResultMap results;
      auto op = MakeRenameOperator({node}, CallbackRef(), 1000, true, CString(), {C("renamed" + ext)}, &results);
      op->SetPendingMetadata({{node, packet}});
      op->SetFinishCallback(MakeCallback(&OnEnd, fEnding));
      Run(op);
      EXPECT_TRUE(op->GetMetadataFailures().empty()) << "the rename names the file as not written";
      const std::string renamed = folder + "/renamed" + ext;
      ASSERT_TRUE(stdfs::exists(renamed));
      EXPECT_EQ(Slurp(renamed), Slurp(raw.path)) << "the raw's bytes changed";
      EXPECT_FALSE(stdfs::exists(folder + "/photo.xmp")) << "a sidecar is left under the old name";
      const Tags sidecar = ReadTags(folder + "/renamed.xmp");
      EXPECT_EQ(TagOf(sidecar, "[XMP-xmpMM] PreservedFileName"), "photo" + ext);
      EXPECT_EQ(TagOf(sidecar, "[XMP-dc] Description"), "Harbour at dawn");
      EXPECT_EQ(TagOf(sidecar, "[XMP-dc] Title"), hadSidecar ? "Pier" : "");
      EXPECT_EQ(TagOf(sidecar, "[XMP-xmp] Rating"), hadSidecar ? "4" : "");
    }
}

// A rating, a label and a turn given to raws whose metadata was never read
// (a cell not drawn yet, a script's write) go into each raw's sidecar, as
// they do once it was read, beside what another program's sidecar held
// (whether or not the raw decoder opens the raw); a file that takes no XMP
// (a text) gets no sidecar for its rating.
TEST_F(MetadataCorpusTest, RatingsLabelsAndTurnsOfRawsNeverReadGoToTheirSidecars) {
  std::string why;
  ASSERT_FALSE(CameraFiles(&why).empty()) << why;
  const std::vector<CameraFile> raws = EveryRaw();
  ASSERT_GE(raws.size(), 11u);
  struct Case {
    const char* what;
    std::function<void(const KelvraNodeRef&)> write;
    const char* key;
    std::function<std::string(const Tags& raw)> value;
  };
  const Case cases[] = {
      {"rating",
       [&](const KelvraNodeRef& n) {
         RunAll(SetRatingsOperator::Create({{n, 3}}, SetRatingsOperator::kRatingAbsolute, CallbackRef(), 0, true,
                                           CString()));
       },
       "[XMP-xmp] Rating", [](const Tags&) { return std::string("3"); }},
      {"label",
       [&](const KelvraNodeRef& n) {
         RunAll(SetLabelsOperator::Create({{n, false, C("Red")}}, CallbackRef(), 0, true, CString()));
       },
       "[XMP-xmp] Label", [](const Tags&) { return std::string("Red"); }},
      {"turn", [&](const KelvraNodeRef& n) { RunAll(RotateOperator::Create({n}, CallbackRef(), 90, 0, true, CString())); },
       "[XMP-tiff] Orientation",
       [](const Tags& before) {
         const std::string was = TagOf(before, "[IFD0] Orientation");
         return std::to_string(TurnedBy90(was.empty() ? 1 : std::atoi(was.c_str())));
       }},
  };
  int index = 0;
  for (const CameraFile& raw : raws)
    for (const Case& c : cases)
      for (const bool hadSidecar : {false, true}) {
        SCOPED_TRACE(raw.path + ", " + c.what + (hadSidecar ? ", with a sidecar" : ""));
        const std::string folder = fSource + "/unread-" + std::to_string(index++);
        stdfs::create_directories(folder);
        const std::string path = folder + "/photo" + stdfs::path(raw.path).extension().string();
        stdfs::copy_file(raw.path, path);
        if (hadSidecar)
          WriteOthersSidecar(folder + "/photo.xmp");
        c.write(Ready(path));
        EXPECT_EQ(Slurp(path), Slurp(raw.path)) << "the raw's bytes changed";
        const Tags sidecar = ReadTags(folder + "/photo.xmp");
        EXPECT_EQ(TagOf(sidecar, c.key), c.value(ReadTags(raw.path)));
        EXPECT_EQ(TagOf(sidecar, "[XMP-dc] Title"), hadSidecar ? "Pier" : "");
        if (c.key != std::string("[XMP-xmp] Rating"))
          EXPECT_EQ(TagOf(sidecar, "[XMP-xmp] Rating"), hadSidecar ? "4" : "");
      }
  const std::string folder = fSource + "/text";
  stdfs::create_directories(folder);
  std::ofstream(folder + "/notes.txt") << "harbour at dawn\n";
  cases[0].write(Ready(folder + "/notes.txt"));
  EXPECT_FALSE(stdfs::exists(folder + "/notes.xmp")) << "a text was given a sidecar";
}

} // namespace
} // namespace KelvraCore

