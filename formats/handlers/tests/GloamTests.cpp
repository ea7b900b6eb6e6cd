//===- formats/handlers/tests/GloamTests.cpp - The raw handler and converter =//
//
// The built-in converter on DNG files written with libtiff (preview, no
// preview, broken), and the handler against a recording converter that
// shows the requests it is sent and answers what a test asks.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/FormatHostSuites.h"
#include "formats/handlers/GloamConverter.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/PluginAdapterLock.h"
#include "formats/handlers/RawCameraPicture.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "formats/handlers/tests/PluginTestSupport.h"
#include "formats/handlers/tests/RawTestSupport.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CAlertPresenter.h"
#include "platform/fs/PlatFS.h"
#include "platform/xmp/TXMPUtils.h"

using namespace Velmira;
using namespace handlers_test;

namespace {

using gloam_converter_detail::ProcessRequest;

TGLRequest RequestFor(const std::string& path, uint32_t flags, int32_t in92 = 0, int32_t in96 = 0,
                      int32_t in100 = 0) {
  TGLRequest r;
  UnicodeFileSpecification spec;
  SpecFor(path).AsQZPlatformFileSpec(spec);
  spec.AsQZPlatformFileSpecW(r.file);
  r.flags = flags;
  r.imageKind = in92;
  r.imageSize = in96;
  r.thumbnailMode = in100;
  return r;
}

void Release(TGLRequest& r) {
  GloamBlockRelease(r.pixels);
  GloamBlockRelease(r.xmp);
  r.pixels = nullptr;
  r.xmp = nullptr;
}

/// The built-in converter, started as the plug-in host starts it: it
/// makes its format through the file-format suite.
class RawHandler : public ::testing::Test {
protected:
  void SetUp() override {
    SandboxRoot();
    ASSERT_EQ(StartupFileFormatSuite(), 0);
    ASSERT_NE(AddGloamConverterPlugin(), nullptr);
    ASSERT_EQ(QZStartupPlugins(), 0);
    handler = GloamFormat::Instance();
    ASSERT_NE(handler, nullptr);
  }
  void TearDown() override {
    if (handler)
      FileFormatManager::Instance()->RemoveFormat(handler); // the registry held the only share
    EXPECT_EQ(GloamFormat::Instance(), nullptr);
  }
  TestRuntime runtime;
  GloamFormat* handler = nullptr;
};

TEST_F(RawHandler, TheBuiltInConverterRegistersItsFormat) {
  EXPECT_EQ(handler->GetName(), Tarvo::CString("Gloam"));
  EXPECT_TRUE(handler->HasMinimumRequiredVersion());
  EXPECT_TRUE(handler->AcceptExtension(Tarvo::CString("NEF")));
  EXPECT_TRUE(handler->CanDoDirectXMPRead());
  EXPECT_TRUE(handler->HasPreferences());
  bool listed = false;
  for (unsigned long i = 0; i < FileFormatManager::GetCount(); ++i)
    listed |= FileFormatManager::GetNth(i) == handler;
  EXPECT_TRUE(listed);
  EXPECT_EQ(TestRuntime::Entries(), 0u);
}

// The texts of the alerts shown (not the beeps that go with them).
std::vector<std::string> Shown(const Tarvo::CRecordingPresenter& alerts) {
  std::vector<std::string> out;
  for (const auto& entry : alerts.Entries())
    if (!entry.beep)
      out.push_back(entry.message.UTF8String());
  return out;
}

TEST_F(RawHandler, SettingsTravelByMessage) {
  std::filesystem::create_directories(GloamPresetsFolder());
  WriteFile("data/kelvra/Gloam/Settings/Warm.xmp",
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
            "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
            "xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/' "
            "crs:Temperature='6500'/></rdf:RDF></x:xmpmeta>");
  // The converter answers through the suite's preset procedure.
  handler->BuildGloamPresets();
  ASSERT_EQ(GloamFormat::GetGloamPresetCount(), 1u);
  EXPECT_EQ(GloamFormat::GetGloamPresetName(0), Tarvo::CString("Warm"));

  const std::string path = SandboxRoot() + "/apply.dng";
  ASSERT_TRUE(raw_test::WriteDNG(path, 64, 48, 0, 0));
  const std::string rawBytes = ReadWholeFile(path);
  std::unique_ptr<Tarvo::CVolEntry> entry(new Tarvo::CVolEntry(Tarvo::CString::FromUTF8(path)));
  std::list<FBBulkInfo> files{FBBulkInfo(entry)};
  ASSERT_TRUE(
      handler->DoGloamOperation(files, KelvraCommon::GloamParams{5, Tarvo::CString("Warm"), false}));
  EXPECT_TRUE(files.front().resultFlags[2]);
  // The settings go to the sidecar; the DNG is never written.
  EXPECT_NE(ReadWholeFile(SandboxRoot() + "/apply.xmp").find("6500"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(path), rawBytes);
  EXPECT_TRUE(handler->CopyGloamSettings(SpecFor(path)));
  EXPECT_EQ(GloamFormat::HaveCopiedGloamPreset(), Tarvo::CString("apply.dng"));
  // The converter has no preferences to set, and says so.
  Tarvo::CRecordingPresenter alerts;
  {
    Tarvo::CScopedPresenter scope(alerts);
    EXPECT_TRUE(handler->DisplayPreferences());
  }
  ASSERT_EQ(Shown(alerts).size(), 1u);
  EXPECT_NE(Shown(alerts)[0].find("no preferences"), std::string::npos);
  EXPECT_EQ(TestRuntime::Entries(), 0u);
}

// Opening leaves every byte of the sidecar and answers nothing opened,
// saying once for all the files why; Defaults leaves no adjustment, and
// Previous Conversion brings back the settings pasted last.
TEST_F(RawHandler, OpenDefaultsAndPreviousConversion) {
  const std::string a = SandboxRoot() + "/a.dng", b = SandboxRoot() + "/b.dng";
  ASSERT_TRUE(raw_test::WriteDNG(a, 64, 48, 0, 0));
  ASSERT_TRUE(raw_test::WriteDNG(b, 64, 48, 0, 0));
  const std::string sidecar =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
      "xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/' xmp:Rating='2' crs:HasSettings='True' "
      "crs:Exposure2012='+1.00' crs:CropTop='0.1' crs:HasCrop='True'/></rdf:RDF></x:xmpmeta>\n";
  WriteFile("a.xmp", sidecar);
  WriteFile("b.xmp", sidecar);
  const auto bulk = [](const std::string& path) {
    std::list<FBBulkInfo> files;
    files.emplace_back(std::unique_ptr<Tarvo::CVolEntry>(new Tarvo::CVolEntry(Tarvo::CString::FromUTF8(path))));
    return files;
  };
  const auto property = [&](const std::string& path, const char* name) {
    TXMPMeta<std::string> meta;
    const std::string text = ReadWholeFile(path);
    meta.ParseFromBuffer(text.data(), unsigned(text.size()), 0);
    std::string value;
    return meta.GetProperty(kXMP_NS_CameraRaw, name, &value, nullptr) ? value : std::string("(none)");
  };
  Tarvo::CRecordingPresenter alerts;
  Tarvo::CScopedPresenter scope(alerts);
  for (const bool keepCrop : {false, true}) {
    std::list<FBBulkInfo> files = bulk(a);
    files.splice(files.end(), bulk(b));
    ASSERT_TRUE(handler->DoGloamOperation(files, KelvraCommon::GloamParams{0, Tarvo::CString(), keepCrop}));
    for (const FBBulkInfo& file : files)
      for (int bit = 0; bit < 4; ++bit)
        EXPECT_FALSE(file.resultFlags[bit]) << "bit " << bit;
    EXPECT_EQ(ReadWholeFile(SandboxRoot() + "/a.xmp"), sidecar);
    EXPECT_EQ(ReadWholeFile(SandboxRoot() + "/b.xmp"), sidecar);
  }
  EXPECT_EQ(Shown(alerts).size(), 2u); // one an operation, not one a file

  const auto run = [&](int32_t kind, const char* preset) {
    std::list<FBBulkInfo> one = bulk(b);
    return handler->DoGloamOperation(one, KelvraCommon::GloamParams{kind, Tarvo::CString(preset), false});
  };
  // Previous Conversion before any paste changes nothing.
  ASSERT_TRUE(run(4, ""));
  EXPECT_EQ(ReadWholeFile(SandboxRoot() + "/b.xmp"), sidecar);

  ASSERT_TRUE(handler->CopyGloamSettings(SpecFor(a)));
  ASSERT_TRUE(run(3, ""));
  EXPECT_EQ(property(SandboxRoot() + "/b.xmp", "Exposure2012"), "(none)");
  EXPECT_EQ(property(SandboxRoot() + "/b.xmp", "CropTop"), "(none)");
  EXPECT_EQ(property(SandboxRoot() + "/b.xmp", "HasSettings"), "True");
  ASSERT_TRUE(run(5, "a.dng"));
  EXPECT_EQ(property(SandboxRoot() + "/b.xmp", "Exposure2012"), "+1.00");
  ASSERT_TRUE(run(2, ""));
  EXPECT_EQ(property(SandboxRoot() + "/b.xmp", "Exposure2012"), "(none)");
  ASSERT_TRUE(run(4, ""));
  EXPECT_EQ(property(SandboxRoot() + "/b.xmp", "Exposure2012"), "+1.00");
  EXPECT_EQ(property(SandboxRoot() + "/b.xmp", "CropTop"), "0.1");
  EXPECT_NE(ReadWholeFile(SandboxRoot() + "/b.xmp").find("Rating"), std::string::npos);
}

TEST_F(RawHandler, ConverterReadsDNGPreviewsAndDecodesWithoutOne) {
  const std::string withPreview = SandboxRoot() + "/preview.dng";
  const std::string without = SandboxRoot() + "/plain.dng";
  ASSERT_TRUE(raw_test::WriteDNG(withPreview, 64, 48, 40, 30, 6));
  ASSERT_TRUE(raw_test::WriteDNG(without, 64, 48, 0, 0));

  TGLRequest draft = RequestFor(withPreview, 0xEE, 16, 1, 1);
  ASSERT_EQ(ProcessRequest(&draft), 0);
  EXPECT_EQ(draft.width, 40); // the embedded preview
  EXPECT_EQ(draft.height, 30);
  ASSERT_NE(draft.pixels, nullptr);
  const uint8_t* centre = draft.pixels + (15 * 40 + 20) * 4;
  EXPECT_GT(centre[1], 180); // red, filler first
  EXPECT_LT(centre[2], 60);
  EXPECT_EQ(draft.orientation, 6);
  EXPECT_EQ(draft.fullWidth, 48); // turned by the orientation
  EXPECT_EQ(draft.fullHeight, 64);
  // Without a sidecar the raw has neither rating nor label.
  EXPECT_EQ(draft.value, 0);
  EXPECT_STREQ(draft.text, "");
  ASSERT_NE(draft.xmp, nullptr);
  TXMPMeta<std::string> meta(draft.xmp, draft.xmpLength);
  std::string model;
  EXPECT_TRUE(meta.GetProperty(kXMP_NS_TIFF, "Model", &model));
  Release(draft);

  TGLRequest half = RequestFor(without, 0x2C, 16, 1, 1);
  ASSERT_EQ(ProcessRequest(&half), 0);
  EXPECT_EQ(half.width, 32); // a half-size decode
  EXPECT_EQ(half.height, 24);
  Release(half);

  TGLRequest full = RequestFor(without, 0x34, 16, 0, 0);
  ASSERT_EQ(ProcessRequest(&full), 0);
  EXPECT_EQ(full.width, 64);
  Release(full);
}

// A CRW and a RAF show the JPEG their camera put in them, for a thumbnail and
// for a picture of a size that JPEG covers; their sensor data is not decoded.
TEST_F(RawHandler, ConverterShowsTheCameraJpegOfCrwAndRaf) {
  const std::string jpeg = raw_test::SolidJPEG(80, 60, 20, 200, 40);
  ASSERT_FALSE(jpeg.empty());
  const std::string crw = SandboxRoot() + "/IMG_0001.CRW", raf = SandboxRoot() + "/IMG_0002.RAF";
  ASSERT_TRUE(raw_test::WriteCRW(crw, jpeg));
  ASSERT_TRUE(raw_test::WriteRAF(raf, jpeg));
  struct Case {
    uint32_t flags;
    int32_t size, mode;
  };
  for (const std::string& path : {crw, raf})
    for (const Case& c : {Case{0x28, 0, 256}, Case{0x2C, 1, 1}, Case{0x34, 64, 0}}) {
      SCOPED_TRACE(path + " flags " + std::to_string(c.flags));
      TGLRequest r = RequestFor(path, c.flags, 16, c.size, c.mode);
      ASSERT_EQ(ProcessRequest(&r), 0);
      EXPECT_EQ(r.width, 80);
      EXPECT_EQ(r.height, 60);
      ASSERT_NE(r.pixels, nullptr);
      const uint8_t* centre = r.pixels + (30 * 80 + 40) * 4;
      EXPECT_GT(centre[2], 160); // green, filler first
      EXPECT_LT(centre[1], 80);
      Release(r);
    }
  // A picture larger than the camera's is the sensor's.
  TGLRequest large = RequestFor(crw, 0x34, 16, 200, 0);
  ProcessRequest(&large);
  EXPECT_NE(large.width, 80);
  Release(large);
}

// Raws laid out as cameras write them, whole and with their sensor data cut
// short (where LibRaw stops with "Unexpected end of file"): a CRW whose
// only picture is its ThumbnailImage record, a DNG with an RGB thumbnail
// and a JPEG preview, a CR2-like TIFF with two JPEGs and lossless sensor
// data. Each shows its camera's picture for a thumbnail and for a picture
// of a size, never nothing.
TEST_F(RawHandler, ConverterShowsTheEmbeddedPictureOfRawsAsCamerasWriteThem) {
  namespace cam = raw_test::camera;
  const std::string thumb = raw_test::SolidJPEG(160, 120, 20, 200, 40);
  const std::string preview = raw_test::SolidJPEG(640, 480, 20, 200, 40);
  const std::string large = raw_test::SolidJPEG(1200, 800, 20, 200, 40);
  ASSERT_FALSE(thumb.empty() || preview.empty() || large.empty());
  const struct {
    const char* name;
    std::string bytes;
    int32_t width, height; // of the picture a thumbnail request shows
  } cases[] = {
      {"CRW_0001.CRW", cam::CRW(thumb), 160, 120},
      {"CRW_0002.CRW", cam::CRW(thumb, 1600, 1200, 4000), 160, 120},
      {"PHONE_0001.dng", cam::DNG(preview, 20, 200, 40), 640, 480},
      {"PHONE_0002.dng", cam::DNG(preview, 20, 200, 40, 1600, 1200, 20000), 640, 480},
      {"IMG_0001.CR2", cam::CR2(large, thumb), 0, 0},
      {"IMG_0002.CR2", cam::CR2(large, thumb, 100), 0, 0},
  };
  struct Request {
    uint32_t flags;
    int32_t size, mode;
  };
  for (const auto& c : cases) {
    const std::string path = WriteFile(c.name, c.bytes);
    for (const Request& q : {Request{0x2C, 1, 1}, Request{0x28, 0, 256}, Request{0x34, 1024, 0}}) {
      SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(q.flags));
      TGLRequest r = RequestFor(path, q.flags, 16, q.size, q.mode);
      ASSERT_EQ(ProcessRequest(&r), 0);
      ASSERT_NE(r.pixels, nullptr);
      ASSERT_GT(r.width, 0);
      ASSERT_GT(r.height, 0);
      if (q.flags != 0x34 && c.width > 0) {
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
      }
      const bool cutShort = std::string(c.name).find("0002") != std::string::npos;
      if (q.flags != 0x34 || cutShort) {
        // The camera's green, filler first.
        const uint8_t* centre = r.pixels + (std::size_t(r.height / 2) * std::size_t(r.width) + r.width / 2) * 4;
        EXPECT_GT(centre[2], 160);
        EXPECT_LT(centre[1], 80);
      }
      Release(r);
    }
  }
}

// The finder takes the largest JPEG a picture decoder reads, never the
// lossless sensor data; a JPEG that the file does not hold whole is none;
// and any prefix of a raw is read within its bytes.
TEST(RawCameraPicture, FindsTheLargestDecodableJpegWithinTheFile) {
  namespace cam = raw_test::camera;
  using raw_picture::FindCameraJPEG;
  const std::string thumb = raw_test::SolidJPEG(160, 120, 200, 20, 20);
  const std::string large = raw_test::SolidJPEG(600, 400, 20, 200, 40);
  const auto find = [](const std::string& b) {
    return FindCameraJPEG(reinterpret_cast<const uint8_t*>(b.data()), b.size());
  };
  const std::string cr2 = cam::CR2(large, thumb);
  raw_picture::Span s = find(cr2);
  EXPECT_EQ(s.length, large.size());
  EXPECT_EQ(cr2.substr(std::size_t(s.offset), large.size()), large);
  const std::string crw = cam::CRW(thumb, 64, 48);
  s = find(crw);
  EXPECT_EQ(crw.substr(std::size_t(s.offset), std::size_t(s.length)), thumb);
  const std::string dng = cam::DNG(large, 1, 2, 3, 64, 48);
  EXPECT_EQ(find(dng).length, large.size());
  // Cut inside the large JPEG: only the thumbnail is whole.
  const std::string cut = cr2.substr(0, cr2.find(large) + large.size() / 2);
  EXPECT_TRUE(find(cut).Empty()); // the thumbnail comes after the large one
  for (const std::string* raw : {&cr2, &crw, &dng})
    for (std::size_t n = 0; n < raw->size(); n += 97) {
      const raw_picture::Span part = find(raw->substr(0, n));
      EXPECT_LE(part.offset + part.length, n);
    }
  EXPECT_TRUE(find(std::string(4096, 'x')).Empty());
  EXPECT_TRUE(find(std::string()).Empty());
}

TEST_F(RawHandler, ConverterStatusesAndSupportBits) {
  const std::string jpeg = WriteFile("photo.jpg", raw_test::SolidJPEG(8, 8, 1, 2, 3));
  const std::string tiny = WriteFile("tiny.nef", std::string(20, 'x'));
  const std::string junk = WriteFile("junk.nef", std::string(4096, 'x'));
  // The check follows a link to the file it names; a link to nothing and
  // a folder are not files.
  const std::string linked = SandboxRoot() + "/linked.jpg";
  const std::string dangling = SandboxRoot() + "/dangling.nef";
  const std::string folder = SandboxRoot() + "/folder.nef";
  ASSERT_EQ(::symlink(jpeg.c_str(), linked.c_str()), 0);
  ASSERT_EQ(::symlink((SandboxRoot() + "/none.nef").c_str(), dangling.c_str()), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  struct Case {
    std::string path;
    uint32_t flags;
    int32_t status;
    uint32_t bits;
  } cases[] = {
      {SandboxRoot() + "/missing.nef", kGLSupportCheck, kGLFileNotFound, 0},
      {jpeg, kGLSupportCheck, 0, kGLOtherFile},
      {tiny, kGLSupportCheck, 0, 0},          // under 32 bytes: not supported
      {junk, kGLSupportCheck, 0, kGLRawFile}, // the first bytes only
      {linked, kGLSupportCheck, 0, kGLOtherFile},
      {dangling, kGLSupportCheck, kGLFileNotFound, 0},
      {folder, kGLSupportCheck, kGLFileNotFound, 0},
      {junk, kGLDraftImage, kGLCannotRead, 0},
      {jpeg, kGLDraftImage, kGLCannotRead, 0},
  };
  // Alone, and as a listing asks, with the statuses it read kept.
  for (const bool kept : {false, true}) {
    std::optional<plat::fs::StatusReuseScope> reuse;
    if (kept)
      reuse.emplace();
    for (const Case& c : cases) {
      TGLRequest r = RequestFor(c.path, c.flags);
      EXPECT_EQ(ProcessRequest(&r), c.status) << c.path << " " << c.flags << " kept " << kept;
      EXPECT_EQ(r.supportBits, c.bits) << c.path << " kept " << kept;
      EXPECT_EQ(r.pixels, nullptr);
      Release(r);
    }
  }
  int32_t jpegOption = 7, tiffOption = 7;
  GloamFormat::GetNonRawHandling(&jpegOption, &tiffOption);
  EXPECT_EQ(jpegOption, 0);
  EXPECT_EQ(tiffOption, 0);
}

// The settings digest is the raw's metadata digest: whatever another
// program changes in the sidecar (a rating, a label, a keyword, without any
// converter setting) changes it, and the same packet written again does not.
TEST_F(RawHandler, TheSettingsDigestFollowsEveryPropertyOfTheSidecar) {
  const std::string path = SandboxRoot() + "/kept.dng";
  ASSERT_TRUE(raw_test::WriteDNG(path, 64, 48, 40, 30));
  auto sidecar = [&](const std::string& properties) {
    WriteFile("kept.xmp",
              "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
              "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
              "xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/' "
              "xmlns:dc='http://purl.org/dc/elements/1.1/' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
              "crs:Exposure='+0.50' " +
                  properties + "</rdf:Description></rdf:RDF></x:xmpmeta>");
    Tarvo::CString preview, settings;
    GetRawDigests(SpecFor(path), preview, settings);
    return settings.UTF8String();
  };
  const std::string rated = sidecar("xmp:Rating='3'>");
  EXPECT_EQ(rated.size(), 32u);
  const struct {
    const char* what;
    const char* properties;
  } changes[] = {
      {"another rating", "xmp:Rating='4'>"},
      {"a label", "xmp:Rating='3' xmp:Label='Red'>"},
      {"a keyword", "xmp:Rating='3'><dc:subject><rdf:Bag><rdf:li>Harbour</rdf:li></rdf:Bag></dc:subject>"},
  };
  for (const auto& change : changes) EXPECT_NE(sidecar(change.properties), rated) << change.what;
  EXPECT_EQ(sidecar("xmp:Rating='3'>"), rated) << "the same packet again";
}

TEST_F(RawHandler, HandlerDraftsDigestsAndXMPWithTheSidecarsSettings) {
  const std::string path = SandboxRoot() + "/shot.dng";
  ASSERT_TRUE(raw_test::WriteDNG(path, 64, 48, 40, 30));
  const std::string rawBytes = ReadWholeFile(path);

  ThumbnailMetaInfo info;
  PixelsPtr draft = handler->ReadDraftThumbnail(SpecFor(path), info);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->width, 40u);
  EXPECT_EQ(draft->channels, 4);
  EXPECT_EQ(info.metadataState, 2);
  EXPECT_EQ(info.rawDigestA.UTF8String().size(), 32u);
  const Tarvo::CString digestBefore = info.rawDigestB;

  // Settings in a sidecar change the settings digest and flags, not the raw.
  WriteFile("shot.xmp",
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
            "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
            "xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/' crs:HasSettings='True' "
            "crs:HasCrop='True' crs:Exposure='+0.50' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3' "
            "xmp:Label='Select'/></rdf:RDF></x:xmpmeta>");
  ThumbnailMetaInfo withSettings;
  EXPECT_TRUE(ExtractXMPFromRawFile(SpecFor(path), withSettings));
  // The sidecar's rating and label are the raw's.
  EXPECT_EQ(withSettings.rawValue, 3);
  EXPECT_EQ(withSettings.rawText, Tarvo::CString("Select"));
  EXPECT_NE(withSettings.rawDigestB, digestBefore);
  EXPECT_TRUE(withSettings.rawFlagA);
  EXPECT_TRUE(withSettings.rawFlagB);
  std::string exposure;
  EXPECT_TRUE(withSettings.xmp.GetProperty(kXMP_NS_CameraRaw, "Exposure", &exposure));
  EXPECT_EQ(exposure, "+0.50");
  EXPECT_EQ(ReadWholeFile(path), rawBytes);

  bool flag1 = false, flag0 = false;
  Tarvo::CString settings;
  EXPECT_TRUE(GetRawSettings(SpecFor(path), flag1, flag0, settings));
  EXPECT_EQ(settings, withSettings.rawDigestB);

  EXPECT_EQ(GloamFormat::IsGloamHandledFile(SpecFor(path), Tarvo::CString("dng"), nullptr),
            kRawFile);
  Tarvo::CString preview;
  PixelsPtr large = GloamFormat::ExtractLargeThumbnailFromRawFile(SpecFor(path), preview);
  ASSERT_TRUE(large);
  EXPECT_TRUE(large->colorManaged);
  EXPECT_EQ(preview, info.rawDigestA);

  ThumbnailMetaInfo fullInfo;
  PixelsPtr full = handler->ReadFile(SpecFor(path), 0, fullInfo);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->width, 64u);
}

// --- A recording converter -------------------------------------------------------

struct Recorder {
  std::vector<TGLRequest> requests;
  int32_t status = 0;
  uint32_t supportBits = 0;
  std::string xmp;
} gRecorder;
std::mutex gRecorderLock;

int32_t RecordRequest(TGLRequest* r) {
  std::lock_guard<std::mutex> hold(gRecorderLock);
  gRecorder.requests.push_back(*r);
  gRecorder.requests.back().xmp = nullptr;
  gRecorder.requests.back().pixels = nullptr;
  r->supportBits = gRecorder.supportBits;
  if (!gRecorder.xmp.empty() && (r->flags & kGLXMPPacket)) {
    r->xmp = static_cast<char*>(GloamBlockAllocate(gRecorder.xmp.size()));
    std::memcpy(r->xmp, gRecorder.xmp.data(), gRecorder.xmp.size());
    r->xmpLength = uint32_t(gRecorder.xmp.size());
  }
  return gRecorder.status;
}

int32_t NoOptions(int32_t* a, int32_t* b) { return *a = *b = 0; }

std::atomic<int> gMessages{0};
QZErr CountMessage(QZWord caller, QZWord, void*) {
  if (caller && std::strcmp(caller, "FN File Format") == 0)
    ++gMessages;
  return 0;
}

class RecordingConverter : public ::testing::Test {
protected:
  void SetUp() override {
    SandboxRoot();
    static const GloamLibrarySuite suite{RecordRequest, nullptr, nullptr, NoOptions};
    QZPlugin* plugin = TestRuntime::AddPlugin("Gloam", CountMessage, {"piPF", "ffbs", "rscp"});
    QZSuite* ref = nullptr;
    ASSERT_EQ(qz::kSuitesSuite.AddSuite(nullptr, plugin, kGloamSuiteName, 4, 4, &suite, &ref), 0);
    handler.reset(new GloamFormat(plugin, Tarvo::CString("Gloam"), 0));
    handler->SetExtensionsString("nef,crw");
    GloamFormat::SetInstance(handler.get());
    gRecorder = Recorder();
  }
  void TearDown() override {
    GloamFormat::SetInstance(nullptr);
    handler.reset();
  }
  TestRuntime runtime;
  boost::shared_ptr<GloamFormat> handler;
};

TEST_F(RecordingConverter, StatusesBecomeVerdicts) {
  const std::string raw = WriteFile("a.nef", "x");
  const std::string jpg = WriteFile("b.JPG", "x");
  SetTypeCreator(jpg, FourCharCode("TIFF"));
  struct Case {
    std::string path;
    const char* extension;
    int32_t status;
    uint32_t bits;
    RawSupportType verdict;
    long error;
  } cases[] = {
      {raw, "nef", kGLFileNotFound, kGLRawFile, kRawFile, -43}, // -43, then the bits
      {raw, "nef", kGLFileNotFound, 0, kRawNone, -43},
      {raw, "nef", kGLCannotRead, kGLRawFile, kRawRejected, 0},
      {raw, "nef", kGLRejected, 0, kRawRejected, 0},
      {jpg, "JPG", 0, kGLOtherFile, kRawJPEG, 0}, // the extension wins over the type
      {raw, "tif", 0, kGLOtherFile, kRawTIFF, 0},
      {raw, "psd", 0, kGLRawFile, kRawNone, 0}, // neither its extension nor JPEG or TIFF
  };
  for (const Case& c : cases) {
    gRecorder.status = c.status;
    gRecorder.supportBits = c.bits;
    long error = 99;
    EXPECT_EQ(GloamFormat::IsGloamHandledFile(SpecFor(c.path), Tarvo::CString(c.extension), &error),
              c.verdict)
        << c.extension << " " << c.status;
    EXPECT_EQ(error, c.error);
  }
  // 'GL07' sends the file to the null handler.
  gRecorder.status = kGLCannotRead;
  EXPECT_EQ(FileFormatManager::GetBestFormatForFile(SpecFor(raw), false, false, nullptr),
            FBNullFileFormat::Instance().get());
}

TEST_F(RecordingConverter, RequestFlagsAndInputs) {
  const std::string raw = WriteFile("c.nef", "x");
  ThumbnailMetaInfo info;
  info.wantMetadata = false;
  handler->ReadDraftThumbnail(SpecFor(raw), info);
  info.wantMetadata = true;
  handler->ReadDraftThumbnail(SpecFor(raw), info);
  handler->ReadFile(SpecFor(raw), -5, info);
  Tarvo::CString digest;
  GloamFormat::ExtractLargeThumbnailFromRawFile(SpecFor(raw), digest);
  struct Expected {
    uint32_t flags;
    int32_t in92, in96, in100, in104;
  } expected[] = {
      {0x2C, 16, 1, 1, 0}, {0xEE, 16, 1, 1, 0}, {0xF6, 16, 0, 0, 0}, {0x28, 16, 0, 256, 0}};
  ASSERT_EQ(gRecorder.requests.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const TGLRequest& r = gRecorder.requests[i];
    EXPECT_EQ(r.flags, expected[i].flags) << i;
    EXPECT_EQ(r.imageKind, expected[i].in92);
    EXPECT_EQ(r.imageSize, expected[i].in96);
    EXPECT_EQ(r.thumbnailMode, expected[i].in100);
    EXPECT_EQ(r.reserved, expected[i].in104);
    EXPECT_NE(r.file.ref.path.find("c.nef"), std::string::npos);
  }
  gRecorder.status = kGLOutOfMemory;
  EXPECT_THROW(handler->ReadFile(SpecFor(raw), 100, info), Tarvo::CSystemError);
}

TEST_F(RecordingConverter, PresetsAndMessages) {
  FBPresetData records[] = {
      {"Warm", 4, "<x/>", 4}, {"Skipped", 7, nullptr, 0}, {"Warm", 4, "<y/>", 4}};
  GloamFormat::SetXMPPresets(records, 3);
  EXPECT_EQ(GloamFormat::GetGloamPresetCount(), 2u);
  EXPECT_EQ(GloamFormat::GetGloamPresetName(1), Tarvo::CString("Warm"));
  EXPECT_EQ(GloamFormat::GetGloamPresetName(2), Tarvo::CString());
  GloamFormat::SetXMPPresets(records, 0);
  EXPECT_EQ(GloamFormat::GetGloamPresetCount(), 0u);

  // A message while another is in progress is refused at once.
  gMessages = 0;
  EXPECT_TRUE(handler->DisplayPreferences());
  {
    StPluginAdapterCall outer;
    ASSERT_TRUE(outer.Entered());
    EXPECT_FALSE(handler->DisplayPreferences());
  }
  EXPECT_EQ(gMessages.load(), 1);

  // Empty list, empty preset name and unknown kinds do nothing.
  std::list<FBBulkInfo> none;
  EXPECT_FALSE(
      handler->DoGloamOperation(none, KelvraCommon::GloamParams{0, Tarvo::CString(), false}));
  std::unique_ptr<Tarvo::CVolEntry> entry(
      new Tarvo::CVolEntry(Tarvo::CString::FromUTF8(WriteFile("d.nef", "x"))));
  std::list<FBBulkInfo> files{FBBulkInfo(entry)};
  EXPECT_FALSE(
      handler->DoGloamOperation(files, KelvraCommon::GloamParams{5, Tarvo::CString(), false}));
  EXPECT_FALSE(
      handler->DoGloamOperation(files, KelvraCommon::GloamParams{9, Tarvo::CString(), false}));
  // A preset name that matches nothing still sends the operation.
  EXPECT_TRUE(handler->DoGloamOperation(
      files, KelvraCommon::GloamParams{5, Tarvo::CString("Nope"), false}));
  EXPECT_EQ(gMessages.load(), 2);
}

TEST_F(RecordingConverter, PresetsStaySoundWhileReplaced) {
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop)
      for (unsigned long i = 0; i < GloamFormat::GetGloamPresetCount() + 1; ++i)
        (void)GloamFormat::GetGloamPresetName(i).UTF8String();
  });
  FBPresetData records[] = {{"A", 1, "<a/>", 4}, {"B", 1, "<b/>", 4}};
  for (int round = 0; round < 2000; ++round)
    GloamFormat::SetXMPPresets(records, 1 + round % 2);
  stop = true;
  reader.join();
  EXPECT_GE(GloamFormat::GetGloamPresetCount(), 1u);
}

} // namespace
