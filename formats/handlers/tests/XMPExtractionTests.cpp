//===- formats/handlers/tests/XMPExtractionTests.cpp - Any file's XMP -----===//
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/GlobalHaltSignal.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/FormatHostSuites.h"
#include "formats/handlers/GloamConverter.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/XMPExtraction.h"
#include "formats/handlers/tests/ExifTestSupport.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "formats/handlers/tests/PluginTestSupport.h"
#include "formats/handlers/tests/RawTestSupport.h"
#include "platform/win/PlatWin.h"
#include "platform/win/PlatWinTesting.h"
#include "platform/xmp/TXMPFiles.h"
#include "platform/xmp/TXMPUtils.h"

using namespace Velmira;
using namespace handlers_test;

namespace {

using Meta = TXMPMeta<std::string>;

std::vector<uint32_t> gSteps;
void RecordStep(uint32_t options) { gSteps.push_back(options); }

std::string TinyJPEG() { return raw_test::SolidJPEG(8, 8, 10, 20, 30); }

void PutTitle(const std::string& path, const char* title) {
  Meta meta;
  meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title);
  TXMPFiles<std::string> f;
  ASSERT_TRUE(f.OpenFile(path.c_str(), kXMPFilesUnknownFormat, kXMPFilesOpenForUpdate | 0xA0));
  f.PutXMP(meta);
  f.CloseFile();
}

/// A handler that reads XMP itself and answers what a test says.
class DirectReader : public FBNullFileFormat {
public:
  int32_t answer = 0;
  bool writable = false;
  bool throws = false;
  Tarvo::CString GetName() const override { return Tarvo::CString("direct"); }
  bool CanDoDirectXMPRead() override { return true; }
  int32_t DoDirectXMPRead(const ZFileSpec&, Meta& xmp, bool& found) override {
    if (throws)
      throw std::runtime_error("broken");
    xmp.SetProperty(kXMP_NS_XMP, "Label", "direct");
    found = writable;
    return answer;
  }
};

class XMPExtraction : public ::testing::Test {
protected:
  void SetUp() override {
    SandboxRoot();
    gSteps.clear();
    xmp_extraction_detail::gStepObserver = RecordStep;
  }
  void TearDown() override { xmp_extraction_detail::gStepObserver = nullptr; }
};

TEST_F(XMPExtraction, OpenOptionsByExtension) {
  const std::string jp2 = WriteFile("pic.jp2", "nothing here");
  const std::string jpg = WriteFile("pic.JPG", TinyJPEG());
  Meta xmp;
  EXPECT_EQ(ExtractXMPFromFile(nullptr, SpecFor(jp2), xmp, true), kXMPNone);
  EXPECT_EQ(gSteps, (std::vector<uint32_t>{0x41, 0xA1, 0xC1}));
  gSteps.clear();
  EXPECT_EQ(ExtractXMPFromFile(nullptr, SpecFor(jpg), xmp, true),
            kXMPWritable); // a JPEG can take XMP
  EXPECT_EQ(gSteps, (std::vector<uint32_t>{0xA1}));
}

TEST_F(XMPExtraction, VerdictsOfTheSteps) {
  const std::string jpg = WriteFile("titled.jpg", TinyJPEG());
  PutTitle(jpg, "Title");
  std::filesystem::create_directories(SandboxRoot() + "/package.bundle");
  std::string packet;
  Meta scanned;
  scanned.SetProperty(kXMP_NS_XMP, "Label", "scan");
  scanned.SerializeToBuffer(&packet, kXMP_ReadOnlyPacket, 0);
  const std::string readOnly = WriteFile("ro.eps", "%!PS\n" + packet);

  DirectReader direct;
  Meta xmp;
  // A direct read that fails, on a writable file, gives read-only.
  direct.answer = -1;
  EXPECT_EQ(ExtractXMPFromFile(&direct, SpecFor(jpg), xmp, true), kXMPReadOnly);
  // A direct read that succeeds skips the file layer.
  direct.answer = 0;
  direct.writable = true;
  gSteps.clear();
  EXPECT_EQ(ExtractXMPFromFile(&direct, SpecFor(jpg), xmp, true), kXMPWritable);
  EXPECT_TRUE(gSteps.empty());
  // A throwing handler is as if there were none.
  direct.throws = true;
  EXPECT_EQ(ExtractXMPFromFile(&direct, SpecFor(jpg), xmp, true), kXMPWritable);
  std::string title;
  EXPECT_TRUE(xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &title));
  EXPECT_EQ(title, "Title");
  // Without useHandler the handler is not asked.
  direct.throws = false;
  direct.answer = 0;
  EXPECT_EQ(ExtractXMPFromFile(&direct, SpecFor(jpg), xmp, false), kXMPWritable);
  EXPECT_FALSE(xmp.DoesPropertyExist(kXMP_NS_XMP, "Label"));

  EXPECT_EQ(ExtractXMPFromFile(FBNullFileFormat::Instance().get(), SpecFor(jpg), xmp, true),
            kXMPNone);
  EXPECT_EQ(ExtractXMPForSRVDFile(SpecFor(SandboxRoot() + "/package.bundle"), xmp, true), kXMPNone);
  EXPECT_EQ(ExtractXMPForSRVDFile(SpecFor(readOnly), xmp, true), kXMPReadOnly);
}

TEST_F(XMPExtraction, AHaltOffTheMainThreadAborts) {
  const std::string jpg = WriteFile("halt.jpg", TinyJPEG());
  int32_t result = -1;
  KelvraCommon::GlobalHaltSignal::fHalted = true;
  std::thread worker([&] {
    Meta xmp;
    result = ExtractXMPFromFile(nullptr, SpecFor(jpg), xmp, true);
  });
  worker.join();
  KelvraCommon::GlobalHaltSignal::fHalted = false;
  EXPECT_EQ(result, kXMPAborted);
}

TEST_F(XMPExtraction, AMouseDownOnTheMainThreadAborts) {
  const std::string jpg = WriteFile("click.jpg", TinyJPEG());
  Meta xmp;
  plat::SetMouseForTesting(plat::Point{0, 0}, true);
  EXPECT_EQ(ExtractXMPFromFile(nullptr, SpecFor(jpg), xmp, true), kXMPAborted);
  plat::SetMouseForTesting(plat::Point{0, 0}, false);
  EXPECT_NE(ExtractXMPFromFile(nullptr, SpecFor(jpg), xmp, true), kXMPAborted);
  plat::SetMouseForTesting(std::nullopt, false);
}

TEST_F(XMPExtraction, PlaceholderDrawingFiles) {
  struct Case {
    const char* name;
    const char* format;
    const char* producer;
    bool placeholder;
  } cases[] = {
      {"a.fn", "application/postscript", nullptr, true},
      {"a.FNT", "application/pdf", "Tovik PDF library 6.66", true},
      {"a.fn", "application/pdf", "Other", false},
      {"a.fn", nullptr, nullptr, false},
      {"a.pdf", "application/postscript", nullptr, false},
  };
  for (const Case& c : cases) {
    Meta xmp;
    if (c.format)
      xmp.SetProperty(kXMP_NS_XMP, "Format", c.format);
    if (c.producer)
      xmp.SetProperty(kXMP_NS_PDF, "Producer", c.producer);
    EXPECT_EQ(PlaceholderFNFile(SpecFor(SandboxRoot() + "/" + c.name), xmp), c.placeholder)
        << c.name;
  }
}

TEST_F(XMPExtraction, ThumbnailsOfThePacket) {
  std::string encoded;
  const std::string jpeg = raw_test::SolidJPEG(24, 16, 0, 200, 0);
  TXMPUtils<std::string>::EncodeToBase64(jpeg.data(), unsigned(jpeg.size()), &encoded);
  Meta xmp;
  xmp.AppendArrayItem(kXMP_NS_XMP, "Thumbnails", kXMP_PropArrayIsAlternate, nullptr,
                      kXMP_PropValueIsStruct);
  xmp.SetStructField(kXMP_NS_XMP, "Thumbnails[1]", kXMP_NS_XMP_Image, "format", "PNG");
  xmp.SetStructField(kXMP_NS_XMP, "Thumbnails[1]", kXMP_NS_XMP_Image, "image", "AAAA");
  xmp.AppendArrayItem(kXMP_NS_XMP, "Thumbnails", kXMP_PropArrayIsAlternate, nullptr,
                      kXMP_PropValueIsStruct);
  xmp.SetStructField(kXMP_NS_XMP, "Thumbnails[2]", kXMP_NS_XMP_Image, "format", "JPEG");
  xmp.SetStructField(kXMP_NS_XMP, "Thumbnails[2]", kXMP_NS_XMP_Image, "image", encoded.c_str());
  xmp.AppendArrayItem(kXMP_NS_XMP, "PageInfo", kXMP_PropArrayIsOrdered, nullptr,
                      kXMP_PropValueIsStruct);
  xmp.SetStructField(kXMP_NS_XMP, "PageInfo[1]", kXMP_NS_XMP_Image, "image", encoded.c_str());
  xmp.AppendArrayItem(kXMP_NS_XMP, "PageInfo", kXMP_PropArrayIsOrdered, nullptr,
                      kXMP_PropValueIsStruct);
  xmp.SetStructField(kXMP_NS_XMP, "PageInfo[2]", kXMP_NS_XMP_Image, "image", "");

  PixelsPtr thumb = GrabXMPThumbnail(xmp);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->width, 24u);
  EXPECT_EQ(thumb->height, 16u);
  EXPECT_EQ(XMPThumbnailCount(xmp), 2);
  EXPECT_TRUE(GrabXMPThumbnailForPage(xmp, 1));
  EXPECT_FALSE(GrabXMPThumbnailForPage(xmp, 0));
  EXPECT_FALSE(GrabXMPThumbnailForPage(xmp, 2)); // decodes to nothing
  EXPECT_FALSE(GrabXMPThumbnailForPage(xmp, 3));
  EXPECT_FALSE(GrabXMPThumbnail(Meta()));
}

TEST_F(XMPExtraction, LayerStartsOnceAcrossThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> started{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] { started += DocmiraInitialize() ? 1 : 0; });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(started.load(), 8);
}

} // namespace

// --- The ISO speed of JPEG and TIFF files, through the raw converter ---------------

namespace {

/// Little-endian EXIF: make, orientation 6, and an EXIF IFD with the ISO
/// speed, exposure time and original date.
std::string CameraTIFF(uint16_t iso) {
  using exif_test::TiffBuilder;
  TiffBuilder t;
  t.IFD(8, {{0x010F, 2, 8, 110}, {0x0112, 3, 1, 6}, {0x8769, 4, 1, 60}}, 0);
  t.IFD(60, {{0x8827, 3, 1, iso}, {0x829A, 5, 1, 120}, {0x9003, 2, 20, 140}}, 0);
  t.PutBytes(110, std::string("Testcam", 8));
  t.Put32(120, 1);
  t.Put32(124, 250);
  t.PutBytes(140, std::string("2024:05:06 07:08:09", 20));
  return t.bytes;
}

class ISOSpeed : public ::testing::Test {
protected:
  void SetUp() override {
    SandboxRoot();
    ASSERT_EQ(StartupFileFormatSuite(), 0);
    ASSERT_NE(AddGloamConverterPlugin(), nullptr);
    ASSERT_EQ(QZStartupPlugins(), 0);
    ASSERT_NE(GloamFormat::Instance(), nullptr);
  }
  void TearDown() override { FileFormatManager::Instance()->RemoveFormat(GloamFormat::Instance()); }
  handlers_test::TestRuntime runtime;
};

} // namespace

TEST_F(ISOSpeed, AJPEGsEXIFGivesTheISOItsXMPLacks) {
  const std::string jpeg = TinyJPEG();
  const std::string path = WriteFile(
      "camera.jpg", jpeg.substr(0, 2) + exif_test::Segment(0xE1, std::string("Exif\0\0", 6) +
                                                                     CameraTIFF(400)) +
                        jpeg.substr(2));
  Meta converter;
  ASSERT_TRUE(GloamFormat::GetSXMPMeta(SpecFor(path), converter));
  std::string value;
  EXPECT_TRUE(converter.GetProperty(kXMP_NS_TIFF, "Make", &value));
  EXPECT_EQ(value, "Testcam");
  EXPECT_TRUE(converter.GetProperty(kXMP_NS_EXIF, "ExposureTime", &value));
  EXPECT_EQ(value, "1/250");
  EXPECT_TRUE(converter.GetProperty(kXMP_NS_EXIF, "DateTimeOriginal", &value));
  EXPECT_EQ(value, "2024-05-06T07:08:09");

  Meta xmp;
  EXPECT_EQ(ExtractXMPFromFile(FBJPEGFormat::Instance().get(), SpecFor(path), xmp, true), kXMPWritable);
  EXPECT_TRUE(xmp.GetArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", 1, &value, nullptr));
  EXPECT_EQ(value, "400");
  EXPECT_EQ(xmp.CountArrayItems(kXMP_NS_EXIF, "ISOSpeedRatings"), 1);

  // XMP that has an ISO speed, an orientation and a date keeps them and
  // gains the camera values it lacks.
  PutTitle(path, "titled");
  Meta own;
  own.AppendArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", kXMP_PropArrayIsOrdered, "100", 0);
  own.SetProperty(kXMP_NS_TIFF, "Orientation", "3");
  own.SetProperty(kXMP_NS_EXIF, "DateTimeOriginal", "2020-01-02T03:04:05");
  TXMPFiles<std::string> f;
  ASSERT_TRUE(f.OpenFile(path.c_str(), kXMPFilesUnknownFormat, kXMPFilesOpenForUpdate | 0xA0));
  f.PutXMP(own);
  f.CloseFile();
  Meta kept;
  ExtractXMPFromFile(FBJPEGFormat::Instance().get(), SpecFor(path), kept, true);
  EXPECT_TRUE(kept.GetArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", 1, &value, nullptr));
  EXPECT_EQ(value, "100");
  EXPECT_EQ(kept.CountArrayItems(kXMP_NS_EXIF, "ISOSpeedRatings"), 1);
  EXPECT_TRUE(kept.GetProperty(kXMP_NS_TIFF, "Orientation", &value));
  EXPECT_EQ(value, "3");
  EXPECT_TRUE(kept.GetProperty(kXMP_NS_EXIF, "DateTimeOriginal", &value));
  EXPECT_EQ(value, "2020-01-02T03:04:05");
  EXPECT_TRUE(kept.GetProperty(kXMP_NS_TIFF, "Make", &value));
  EXPECT_EQ(value, "Testcam");
}

// A JPEG's EXIF reaches its XMP without the raw converter; other handlers'
// files take nothing over.
TEST(EXIFValues, AJPEGsCameraValuesFillItsXMPWithoutTheConverter) {
  SandboxRoot();
  const std::string jpeg = TinyJPEG();
  const std::string tiff = CameraTIFF(800);
  const std::string path =
      WriteFile("plain-camera.jpg",
                jpeg.substr(0, 2) + exif_test::Segment(0xE1, std::string("Exif\0\0", 6) + tiff) +
                    jpeg.substr(2));
  Meta xmp;
  EXPECT_EQ(ExtractXMPFromFile(FBJPEGFormat::Instance().get(), SpecFor(path), xmp, true),
            kXMPWritable);
  const struct {
    const char* ns;
    const char* name;
    const char* value;
  } expected[] = {
      {kXMP_NS_TIFF, "Make", "Testcam"},
      {kXMP_NS_TIFF, "Orientation", "6"},
      {kXMP_NS_EXIF, "ExposureTime", "1/250"},
      {kXMP_NS_EXIF, "DateTimeOriginal", "2024-05-06T07:08:09"},
  };
  std::string value;
  for (const auto& e : expected) {
    EXPECT_TRUE(xmp.GetProperty(e.ns, e.name, &value)) << e.name;
    EXPECT_EQ(value, e.value) << e.name;
  }
  EXPECT_TRUE(xmp.GetArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", 1, &value, nullptr));
  EXPECT_EQ(value, "800");

  Meta other;
  ExtractXMPFromFile(FBUnknownFileFormat::Instance().get(), SpecFor(path), other, true);
  EXPECT_FALSE(other.DoesPropertyExist(kXMP_NS_TIFF, "Orientation"));
}

TEST_F(ISOSpeed, TIFFsAndDamagedEXIF) {
  const std::string tiff = WriteFile("camera.tif", CameraTIFF(1600));
  Meta xmp;
  EXPECT_EQ(ExtractXMPFromFile(FBUnknownFileFormat::Instance().get(), SpecFor(tiff), xmp, true),
            kXMPWritable);
  std::string value;
  EXPECT_TRUE(xmp.GetArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", 1, &value, nullptr));
  EXPECT_EQ(value, "1600");

  // EXIF whose offsets point past its segment, or whose IFD points at
  // itself, gives what lies inside and nothing more.
  std::string broken = CameraTIFF(200);
  broken[60 + 2 + 12 + 9] = char(0xF0); // the exposure's offset, far out
  const std::string jpeg = TinyJPEG();
  const std::string path = WriteFile(
      "broken.jpg", jpeg.substr(0, 2) + exif_test::Segment(0xE1, std::string("Exif\0\0", 6) +
                                                                     broken) +
                        jpeg.substr(2));
  Meta converter;
  ASSERT_TRUE(GloamFormat::GetSXMPMeta(SpecFor(path), converter));
  EXPECT_FALSE(converter.DoesPropertyExist(kXMP_NS_EXIF, "ExposureTime"));
  EXPECT_TRUE(converter.GetArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", 1, &value, nullptr));
  EXPECT_EQ(value, "200");
  exif_test::TiffBuilder loop;
  loop.IFD(8, {{0x8769, 4, 1, 8}}, 0);
  const std::string looped = WriteFile("loop.tif", loop.bytes + std::string(64, '\0'));
  Meta none;
  GloamFormat::GetSXMPMeta(SpecFor(looped), none);
  EXPECT_FALSE(none.DoesPropertyExist(kXMP_NS_EXIF, "ISOSpeedRatings"));
}
