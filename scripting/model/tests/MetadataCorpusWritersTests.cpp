// The metadata writers above the file operators, on real cameras' and
// phones' files of many makers: File Info (the dialog's packet, edited and
// queued as the file's whole new XMP) and a script's metadata write (a
// Metadata object assigned to a thumbnail). Each sets a caption, keywords
// and a rating on a copy of each file; as exiftool reads them, every tag
// it was not asked to set (or a twin of it) stays as it was, maker notes
// byte for byte, validation finds no new fault, and what was written
// reads back. A raw stays byte for byte; its XMP goes into a sidecar.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "application/dialogs/PendingMetadataEdits.h"
#include "core/fileops/FileOperators.h"
#include "core/fileops/SetXMPOperator.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MutableMetadata.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/services/JobManagers.h"
#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/FormatHostSuites.h"
#include "formats/handlers/GloamConverter.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/TessalineLibFormat.h"
#include "formats/handlers/tests/PluginTestSupport.h"
#include "platform/xmp/XMPTypes.h"
#include "scripting/model/Thumbnail.h"
#include "scripting/model/tests/ModelTestSupport.h"
#include "CameraCorpus.h"
#include "MetadataComparison.h"

namespace KelvraScripting {
namespace {

using namespace KelvraCore::fileops_test;
using namespace kelvra_testing;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

/// What the writers still do in a few files of the set, and why: what the
/// browser's own writers do to them too (CameraCorpusLeft), and more.
const std::vector<Left> kLeft = CameraCorpusLeft({
    {"withUncompressedYCbCrThumbnail4.jpg", "caption", "Warning                         : Short directory size for IFD1",
     "a new IFD0 entry goes behind the uncompressed thumbnail, which ends at the block's end; why exiftool "
     "then finds IFD1 short is not yet found"},
});

const Left* LeftFor(const std::string& file, const std::string& writer, const std::string& what) {
  return FindLeft(kLeft.data(), kLeft.data() + kLeft.size(), file, writer, what);
}

/// The keywords a photo has after File Info added two to them: the XMP's,
/// else the IPTC's alone (the photo's keywords too).
std::string KeywordsAfter(const Tags& before) {
  const bool inXmp = before.count("[XMP-dc] Subject") != 0;
  const bool inIptc = before.count("[IPTC] Keywords") != 0;
  const std::string old = TagOf(before, inXmp ? "[XMP-dc] Subject" : "[IPTC] Keywords");
  return (inXmp || inIptc ? old + ", " : "") + "harbour, boats";
}

/// The keywords after a script gave the property its items and two more as
/// one text. The text is split into the array a packet holds (empty items
/// fall out); a packet without one takes it as plain text, as a script's
/// write takes any property it does not hold yet.
std::string ScriptKeywordsAfter(const Tags& before) {
  const bool inXmp = before.count("[XMP-dc] Subject") != 0;
  const bool inIptc = before.count("[IPTC] Keywords") != 0;
  if (!inXmp && !inIptc)
    return "harbour; boats";
  std::string old = TagOf(before, inXmp ? "[XMP-dc] Subject" : "[IPTC] Keywords");
  return (old.empty() ? "" : old + ", ") + "harbour, boats";
}

class MetadataCorpusWriters : public KelvraCore::fileops_test::FileOperatorTest {
protected:
  handlers_test::TestRuntime fRuntime;
  std::unique_ptr<testing::ScriptEngine> fEngine;
  void SetUp() override {
    FileOperatorTest::SetUp();
    KelvraCore::MakeInfosetDescriptions();
    KelvraCore::InstallFileOperators(); // as the core's start installs them
    // The handlers of the photos and the built-in raw converter, as the
    // program starts them.
    Velmira::FBJPEGFormat::Initialize();
    Velmira::TessalineLibFormat::Initialize();
    ASSERT_EQ(Velmira::StartupFileFormatSuite(), 0);
    ASSERT_NE(Velmira::AddGloamConverterPlugin(), nullptr);
    ASSERT_EQ(QZStartupPlugins(), 0);
    ASSERT_NE(Velmira::GloamFormat::Instance(), nullptr);
    KelvraCore::SetPluginCheckValue(77);
    KelvraCore::MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
    KelvraUI::PendingMetadataEdits::GetInstance().Clear();
    fEngine = std::make_unique<testing::ScriptEngine>();
  }
  void TearDown() override {
    fEngine.reset();
    KelvraUI::PendingMetadataEdits::GetInstance().Clear();
    KelvraCore::MetadataWriteJobManager::GetInstance()->RemoveAllJobs();
    if (Velmira::GloamFormat* converter = Velmira::GloamFormat::Instance())
      Velmira::FileFormatManager::Instance()->RemoveFormat(converter);
    FileOperatorTest::TearDown();
  }
  void Drain() {
    while (KelvraCore::ManagedJobRef job = KelvraCore::MetadataWriteJobManager::GetInstance()->GetNextJob())
      job->Run();
  }

  /// File Info: the dialog is shown the node's packet as the command
  /// serialises it, the user's change is made to it, and the accepted
  /// packet is queued as the node's whole new XMP and committed.
  void FileInfo(const KelvraNodeRef& node, const std::function<void(SXMPMeta&)>& edit) {
    // The node's metadata extracted, as the pane holds it once shown.
    KelvraCore::SetXMPOperator::FetchMetadata(node);
    boost::shared_ptr<KelvraCore::Metadata> md;
    ASSERT_TRUE(node->GetMetadata(&md, true, KelvraCore::CallbackRef(), 2, 4) && md);
    std::string shown;
    md->GetXMP().SerializeToBuffer(&shown, kXMP_UseCompactFormat, 0);
    SXMPMeta dialog(shown.data(), static_cast<unsigned>(shown.size()));
    edit(dialog);
    std::string accepted;
    dialog.SerializeToBuffer(&accepted, kXMP_UseCompactFormat, 0);
    KelvraUI::PendingMetadataEdits& edits = KelvraUI::PendingMetadataEdits::GetInstance();
    edits.ReplaceXMP(node, CString::FromUTF8(accepted));
    KelvraCore::OperatorRef op = edits.Commit();
    ASSERT_TRUE(op);
    if (op->GetProcessingStatus() == KelvraCore::kProcessingNotStarted)
      op->Start();
    Drain();
  }

  /// A script's write: the thumbnail's Metadata copied, changed by BODY
  /// (a script over m) and assigned back to the thumbnail.
  void Script(const KelvraNodeRef& node, const std::string& body) {
    KelvraCore::SetXMPOperator::FetchMetadata(node);
    const std::string result = fEngine->Call(
        "function (t) { var m = new Metadata(t.metadata.serialize()); " + body + " t.metadata = m; return 'ok'; }",
        {testing::Hold(new Thumbnail(node))});
    ASSERT_EQ(result, "ok");
    Drain();
  }
};

TEST_F(MetadataCorpusWriters, FileInfoAndScriptsChangeOnlyWhatTheySetOnRealCameraFiles) {
  std::string why;
  ASSERT_FALSE(kelvra_testing::CameraFiles(&why).empty()) << why;
  const std::vector<CameraFile> files =
      CameraFilesOfKinds({"JPEG", "TIFF", "DNG", "CR2", "NEF", "RAF", "RW2", "MRW", "X3F"}, 1);

  const std::set<std::string> caption = {"[XMP-dc] Description", "[IFD0] ImageDescription",
                                         "[IPTC] Caption-Abstract"};
  const std::set<std::string> keywords = {"[XMP-dc] Subject", "[IPTC] Keywords"};
  const std::set<std::string> rating = {"[XMP-xmp] Rating"};
  const char* const dc = "http://purl.org/dc/elements/1.1/";
  struct Run {
    std::string name;
    std::set<std::string> sets;
    std::function<void(const KelvraNodeRef&)> write;
    // What reads back, given the tags before.
    std::function<std::vector<std::pair<std::string, std::string>>(const Tags& before)> expect;
  };
  const auto captionBack = [](const Tags&) {
    return std::vector<std::pair<std::string, std::string>>{{"[XMP-dc] Description", "Harbour at dawn"}};
  };
  const auto keywordsBack = [](const Tags& before) {
    return std::vector<std::pair<std::string, std::string>>{{"[XMP-dc] Subject", KeywordsAfter(before)}};
  };
  const auto scriptKeywordsBack = [](const Tags& before) {
    return std::vector<std::pair<std::string, std::string>>{{"[XMP-dc] Subject", ScriptKeywordsAfter(before)}};
  };
  const auto ratingBack = [](const Tags&) {
    return std::vector<std::pair<std::string, std::string>>{{"[XMP-xmp] Rating", "3"}};
  };
  const std::vector<Run> runs = {
      {"caption by File Info", caption,
       [&](const KelvraNodeRef& n) {
         FileInfo(n, [](SXMPMeta& m) { m.SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", "Harbour at dawn"); });
       },
       captionBack},
      {"keywords by File Info", keywords,
       [&](const KelvraNodeRef& n) {
         FileInfo(n, [](SXMPMeta& m) {
           m.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropArrayIsUnordered, "harbour");
           m.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropArrayIsUnordered, "boats");
         });
       },
       keywordsBack},
      {"rating by File Info", rating,
       [&](const KelvraNodeRef& n) { FileInfo(n, [](SXMPMeta& m) { m.SetProperty(kXMP_NS_XMP, "Rating", "3"); }); },
       ratingBack},
      {"caption by a script", caption,
       [&](const KelvraNodeRef& n) {
         Script(n, std::string("m.namespace = '") + dc + "'; m.description = 'Harbour at dawn';");
       },
       captionBack},
      {"keywords by a script", keywords,
       [&](const KelvraNodeRef& n) {
         Script(n, std::string("m.namespace = '") + dc +
                       "'; var k = m.subject; var all = [];"
                       " if (k instanceof Array) { for (var i = 0; i < k.length; ++i) all.push(k[i]); }"
                       " all.push('harbour'); all.push('boats'); m.subject = all.join('; ');");
       },
       scriptKeywordsBack},
      {"rating by a script", rating,
       [&](const KelvraNodeRef& n) { Script(n, "m.namespace = 'http://ns.adobe.com/xap/1.0/'; m.Rating = 3;"); },
       ratingBack},
  };

  struct Count {
    size_t files = 0, changed = 0, findings = 0, unread = 0, mirrored = 0;
  };
  std::map<std::string, Count> byWriter;
  std::map<std::string, std::set<std::string>> modelsByMaker;
  std::map<std::string, size_t> filesByMaker, kinds;
  size_t index = 0;
  for (const CameraFile& file : files) {
    const std::string ext = stdfs::path(file.path).extension().string();
    const Tags originalTags = ReadTags(file.path);
    const std::set<std::string> originalFindings = Findings(file.path);
    const std::string originalBytes = Slurp(file.path);
    ++filesByMaker[file.make];
    modelsByMaker[file.make].insert(file.model);
    ++kinds[file.kind];
    for (const Run& run : runs) {
      SCOPED_TRACE(file.path + ", " + run.name);
      const std::string folder = fSource + "/" + std::to_string(index++);
      stdfs::create_directories(folder);
      const std::string path = folder + "/photo" + ext;
      const std::string sidecar = folder + "/photo.xmp";
      stdfs::copy_file(file.path, path);
      run.write(Ready(path));
      Count& count = byWriter[run.name];
      ++count.files;
      const bool inSidecar = stdfs::exists(sidecar);
      const Tags after = ReadTags(path);
      std::string unasked;
      if (inSidecar) {
        if (Slurp(path) != originalBytes)
          unasked = "\n  the raw's bytes changed";
      } else {
        bool mirrored = false;
        for (std::istringstream lines(Unasked(originalTags, after, WithTwins(run.sets), &mirrored));;) {
          std::string line;
          if (!std::getline(lines, line))
            break;
          if (!line.empty() && !LeftFor(file.path, run.name, line.substr(2)))
            unasked += "\n" + line;
        }
        count.mirrored += mirrored;
      }
      if (!unasked.empty()) {
        ++count.changed;
        ADD_FAILURE() << "changed unasked:" << unasked;
      }
      std::string fresh;
      for (const std::string& finding : Findings(path))
        if (!originalFindings.count(finding) && !LeftFor(file.path, run.name, finding))
          fresh += "\n  " + finding;
      if (inSidecar)
        for (const std::string& finding : Findings(sidecar))
          fresh += "\n  sidecar: " + finding;
      if (!fresh.empty()) {
        ++count.findings;
        ADD_FAILURE() << "new findings:" << fresh;
      }
      const Tags holder = inSidecar ? ReadTags(sidecar) : after;
      auto expected = run.expect(originalTags);
      if (!expected.empty() && TagOf(holder, expected[0].first).empty() &&
          LeftFor(file.path, run.name, "not written"))
        expected.clear();
      for (const auto& [key, value] : expected) {
        const std::string got = TagOf(holder, key);
        if (got != value) {
          ++count.unread;
          ADD_FAILURE() << key << " reads \"" << got << "\", not \"" << value << "\"";
        }
      }
    }
  }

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
    const Count& c = byWriter[run.name];
    table << run.name << " | " << c.files << " | " << c.changed << " | " << c.findings << " | " << c.unread << " | "
          << c.mirrored << "\n";
  }
  for (const Left& l : kLeft) {
    table << "left: " << l.file << " (" << (*l.writer ? l.writer : "every writer") << "), " << l.what << ": " << l.reason << " (" << l.seen << " times)\n";
    EXPECT_GT(l.seen, 0) << l.file << " no longer shows " << l.what << ": take it off the list";
  }
  std::cout << table.str();
  EXPECT_GE(files.size(), 40u);
  EXPECT_GE(filesByMaker.size(), 8u);
}

} // namespace
} // namespace KelvraScripting
