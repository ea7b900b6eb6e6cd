//===- formats/handlers/tests/TessalineTests.cpp - Editor documents and TIFF ===//
#include <gtest/gtest.h>

#include <lcms2.h>
#include <tiffio.h>

#include <thread>

#include "formats/handlers/KSQInternal.h"
#include "formats/handlers/TessalineLibFormat.h"
#include "formats/handlers/TovikKSQ.h"
#include "formats/handlers/tests/DocumentWriter.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "formats/handlers/tests/RawTestSupport.h"
#include "formats/pixels/ColorProfile.h"

using namespace Velmira;
using namespace handlers_test;
using document_test::Document;

namespace {

// Writes small editor documents and a TIFF into the sandbox, reads them back through the handler
// or the TovikKSQ client beneath it, and compares pixels, metadata and sizes with values worked
// out from the input. A test usually fills a Document, whose sample function gives each plane's
// value from 0 to 1 at a position, then WriteDocument stores it and the path goes to ReadFile or
// GetExtraImageInfo. Because the inputs are flat colours, ramps or a computed pattern, the
// expected bytes follow by arithmetic. The handler is one shared instance that remembers the last
// read's profile for each thread, and the thumbnail observer is global, so a test that sets it
// must clear it.
TessalineLibFormat& TessalineHandler() {
  return static_cast<TessalineLibFormat&>(*TessalineLibFormat::Instance());
}

std::string WriteDocument(const std::string& name, const Document& d) {
  const std::string path = SandboxRoot() + "/" + name;
  document_test::Write(path, d);
  return path;
}

/// The rendition's pixel at (x, y) as R, G, B.
std::array<int, 3> At(const PixelsPtr& p, uint32_t x, uint32_t y) {
  std::array<int, 3> rgb{};
  for (int c = 0; c < 3; ++c) {
    // A grey rendition has a single plane, which then serves for all three colours.
    const int plane = p->channels == 1 ? 0 : c;
    // Planes lie one after the other, each rowBytes × height long. With rows of 20 bytes and a
    // height of 15, the green sample at (10, 7) is at 300 + 140 + 10 = 450.
    rgb[size_t(c)] = p->Base()[size_t(plane) * p->rowBytes * p->height + y * p->rowBytes + x];
  }
  return rgb;
}

std::string SRGBProfile(const char* description) {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  // cmsWriteTag keeps its own copy of the text, which is why it can be freed before the profile is
  // saved.
  cmsMLUsetASCII(text, "en", "US", description);
  cmsWriteTag(p, cmsSigProfileDescriptionTag, text);
  cmsMLUfree(text);
  cmsUInt32Number size = 0;
  // With no buffer the call only reports the size needed; the second call fills a string of that
  // length.
  cmsSaveProfileToMem(p, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

TEST(Tessaline, DocumentsOfEveryLayoutRender) {
  // The expected bytes are the sample times 255, such as 0.8 × 255 = 204 and 0.6 × 255 = 153.
  // Bitmap and CMYK differ, since their stored 1 does not mean full brightness in the result.
  struct Case {
    const char* name;
    int version, mode, depth, planes, compression;
    float value; // every colour sample
    std::array<int, 3> expected;
  } cases[] = {
      {"rgb8-raw.vqd", 1, 3, 8, 3, 0, 0.8f, {204, 204, 204}},
      {"rgb16-zip.vqd", 1, 3, 16, 3, 3, 0.2f, {51, 51, 51}},
      {"rgb8-zip.vqd", 1, 3, 8, 3, 2, 0.4f, {102, 102, 102}},
      {"grey32-zip.vqd", 1, 1, 32, 1, 3, 1.0f, {255, 255, 255}},
      {"bitmap.vqd", 1, 0, 1, 1, 1, 1.0f, {0, 0, 0}}, // 1 is black
      {"cmyk.vqd", 1, 4, 8, 4, 1, 1.0f, {0, 0, 0}},   // stored 1: no ink, handed on as ink 0
      {"grey-v2.vqd", 2, 1, 8, 1, 1, 0.0f, {0, 0, 0}},
      {"multi.vqd", 1, 7, 8, 2, 1, 0.6f, {153, 153, 153}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d;
    d.version = c.version;
    d.mode = c.mode;
    d.depth = c.depth;
    d.planes = c.planes;
    d.compression = c.compression;
    d.width = 40;
    d.height = 30;
    d.resolution = 300;
    d.xmp =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'/>"
        "</rdf:RDF></x:xmpmeta>";
    const float value = c.value;
    // Captures a copy of the value, so the function stored in the document does not depend on the
    // loop's case.
    d.sample = [value](int, uint32_t, uint32_t) { return value; };
    const std::string path = WriteDocument(c.name, d);

    ThumbnailMetaInfo info;
    PixelsPtr p = TessalineHandler().ReadFile(SpecFor(path), 20, info);
    ASSERT_TRUE(p);
    // The asked size limits the larger side: 40 × 30 at 20 becomes 20 × 15, keeping the
    // proportions.
    EXPECT_EQ(p->width, 20u);
    EXPECT_EQ(p->height, 15u);
    EXPECT_EQ(p->format, Pixels::kPlanar);
    // A pixel near the middle, compared with a tolerance of 3 to leave room for colour conversion
    // and rounding.
    const auto rgb = At(p, 10, 7);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(rgb[size_t(k)], c.expected[size_t(k)], 3) << k;
    EXPECT_EQ(info.imageWidth, 40);
    EXPECT_EQ(info.imageHeight, 30);
    EXPECT_EQ(info.resolution, 300);
    EXPECT_EQ(info.bitsPerChannel, c.mode == 7 ? c.depth : c.depth);
    std::string rating;
    EXPECT_TRUE(info.xmp.GetProperty(kXMP_NS_XMP, "Rating", &rating));
    EXPECT_EQ(rating, "3");

    // Preset to 9 so that the zeros checked below show the call wrote them.
    unsigned long width = 9, height = 9;
    Tarvo::CString profile;
    Velmira::ColorSpace mode = kColorSpaceNone;
    long bits = 0, resolution = 0;
    ZFileSpec spec = SpecFor(path);
    EXPECT_TRUE(TessalineHandler().GetExtraImageInfo(spec, width, height, profile, mode, bits, resolution));
    EXPECT_EQ(width, 0u); // never reported here
    EXPECT_EQ(height, 0u);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(bits, c.depth);
    EXPECT_EQ(resolution, 300);
  }
}

TEST(Tessaline, TransparencyMattedOnWhiteAndProfilesPerThread) {
  Document d;
  d.planes = 4;
  d.transparency = true;
  d.icc = SRGBProfile("Tovik test RGB");
  // All colour planes are black, and plane 3 is the alpha: clear for x below 8, opaque from there
  // on. White at x = 2 can therefore only come from the matte, while x = 12 stays black.
  d.sample = [](int plane, uint32_t x, uint32_t) { return plane == 3 ? (x < 8 ? 0.f : 1.f) : 0.f; };
  const std::string clear = WriteDocument("clear.vqd", d);
  Document plain;
  const std::string noProfile = WriteDocument("plain.vqd", plain);

  ThumbnailMetaInfo info;
  PixelsPtr p = TessalineHandler().ReadFile(SpecFor(clear), 0, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->channels, 3); // alpha is not a colour channel
  EXPECT_EQ(At(p, 2, 2), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(At(p, 12, 2), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(info.profileName, Tarvo::CString("Tovik test RGB"));
  EXPECT_TRUE(TessalineHandler().HasColorProfile());

  // Starts as true, so the false expected later has to come from the other thread's read.
  bool otherThreadHas = true;
  std::thread other([&] {
    ThumbnailMetaInfo i;
    TessalineHandler().ReadFile(SpecFor(noProfile), 0, i);
    otherThreadHas = TessalineHandler().HasColorProfile();
  });
  // The thread writes to a local variable by reference, so it has to end before that variable is
  // read or leaves scope.
  other.join();
  EXPECT_FALSE(otherThreadHas);
  EXPECT_TRUE(TessalineHandler().HasColorProfile()); // this thread's read still stands
  ColorProfile profile;
  // Fetches the profile after the other thread has read a file without one, to show that its
  // description survived as well as the flag.
  TessalineHandler().GetColorProfile(profile);
  EXPECT_EQ(profile.GetDescription(), Tarvo::CString("Tovik test RGB"));
}

TEST(Tessaline, IndexedLabAndSpotDocuments) {
  Document indexed;
  indexed.mode = 2;
  indexed.planes = 1;
  // 768 bytes are 256 reds, then 256 greens, then 256 blues, so one entry's three bytes lie 256
  // apart.
  indexed.palette.assign(768, '\0');
  indexed.palette[5] = char(200);      // red of entry 5
  indexed.palette[256 + 5] = char(10); // green
  indexed.palette[512 + 5] = char(20); // blue
  // Stored in 8 bits this becomes 5, the index of the one entry that is not black.
  indexed.sample = [](int, uint32_t, uint32_t) { return 5 / 255.f; };
  ThumbnailMetaInfo info;
  PixelsPtr p = TessalineHandler().ReadFile(SpecFor(WriteDocument("indexed.vqd", indexed)), 0, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(At(p, 1, 1), (std::array<int, 3>{200, 10, 20}));
  // The pixels have been looked up into RGB by now, yet the metadata still reports indexed.
  EXPECT_EQ(info.colorMode, 2); // the document's own mode
  EXPECT_TRUE(p->colorManaged);

  Document lab;
  lab.mode = 9;
  // Full lightness with both colour axes at 128, the neutral point of 8-bit Lab. Only the colour
  // space is checked, which shows that the pixels are handed on as Lab.
  lab.sample = [](int plane, uint32_t, uint32_t) { return plane == 0 ? 1.f : 128 / 255.f; };
  p = TessalineHandler().ReadFile(SpecFor(WriteDocument("lab.vqd", lab)), 0, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->colorSpace, kLab);

  Document spot;
  spot.planes = 4;
  // Declares the fourth plane as an extra channel, not as transparency. It is 1 everywhere, yet
  // the result must keep three channels, and red stays at 0.25 × 255, about 64, as if the plane
  // were not there.
  spot.extraKinds = {2};
  spot.sample = [](int plane, uint32_t, uint32_t) { return plane < 3 ? 0.25f : 1.f; };
  p = TessalineHandler().ReadFile(SpecFor(WriteDocument("spot.vqd", spot)), 0, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->channels, 3);
  EXPECT_NEAR(At(p, 3, 3)[0], 64, 2);
}

TEST(Tessaline, TIFFThroughLibTIFF) {
  const std::string path = SandboxRoot() + "/scan.tif";
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 32);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 20);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // 20 rows do not divide by 7, so each plane ends in a short strip of 6 rows.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 7);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 100.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
  const std::string icc = SRGBProfile("Tovik TIFF RGB");
  // For this tag libtiff takes a count and then a pointer as variable arguments, so the count must
  // be passed as exactly 32 bits.
  TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.data());
  const std::string xmp =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
      "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Label='Red'/></rdf:RDF></x:xmpmeta>";
  TIFFSetField(tif, TIFFTAG_XMLPACKET, uint32_t(xmp.size()), xmp.data());
  std::vector<uint16_t> row(32);
  for (uint16_t s = 0; s < 3; ++s)
    for (uint32_t y = 0; y < 20; ++y) {
      // Separate planes are written one after the other: plane 0 at the 16-bit maximum and the
      // other two at zero, which makes pure red.
      std::fill(row.begin(), row.end(), uint16_t(s == 0 ? 65535 : 0));
      TIFFWriteScanline(tif, row.data(), y, s);
    }
  // The directory is written on closing, so the file cannot be read before this.
  TIFFClose(tif);

  unsigned long width = 0, height = 0;
  Tarvo::CString profile;
  Velmira::ColorSpace mode = kColorSpaceNone;
  long bits = 0, resolution = 0;
  ZFileSpec spec = SpecFor(path);
  ASSERT_TRUE(TessalineHandler().GetExtraImageInfo(spec, width, height, profile, mode, bits, resolution));
  EXPECT_EQ(mode, kRGB);
  EXPECT_EQ(bits, 16);
  // 100 pixels per centimetre × 2.54 = 254 per inch, the unit reported here.
  EXPECT_EQ(resolution, 254);
  EXPECT_EQ(profile, Tarvo::CString("Tovik TIFF RGB"));

  ThumbnailMetaInfo info;
  PixelsPtr p = TessalineHandler().ReadFile(spec, 16, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 16u);
  EXPECT_EQ(p->height, 10u);
  // Red survives both the reduction from 32 × 20 to 16 × 10 and the change from 16 to 8 bits
  // without loss.
  EXPECT_EQ(At(p, 8, 5), (std::array<int, 3>{255, 0, 0}));
  std::string label;
  EXPECT_TRUE(info.xmp.GetProperty(kXMP_NS_XMP, "Label", &label));
  // A fresh object, so the label found in it must come from the direct read and not from the
  // rendition above.
  TXMPMeta<std::string> direct;
  bool found = false;
  EXPECT_EQ(TessalineHandler().DoDirectXMPRead(spec, direct, found), 0);
  EXPECT_TRUE(direct.DoesPropertyExist(kXMP_NS_XMP, "Label"));
}

TEST(Tessaline, BrokenAndForeignFilesGiveNothing) {
  Document d;
  const std::string whole = document_test::Bytes(d);
  // A valid document without its last 20 bytes: the header is intact, but the data stops too soon.
  // The other two files fail earlier, one with no known signature and one that ends right after
  // it.
  const std::string cut = WriteFile("cut.vqd", whole.substr(0, whole.size() - 20));
  const std::string junk = WriteFile("junk.vqd", std::string(100, 'j'));
  const std::string tiny = WriteFile("tiny.vqd", "8BVQ");
  for (const std::string& path : {cut, junk, tiny}) {
    ThumbnailMetaInfo info;
    EXPECT_FALSE(TessalineHandler().ReadFile(SpecFor(path), 0, info)) << path;
    unsigned long w, h;
    Tarvo::CString profile;
    Velmira::ColorSpace mode;
    long bits, res;
    ZFileSpec spec = SpecFor(path);
    EXPECT_FALSE(TessalineHandler().GetExtraImageInfo(spec, w, h, profile, mode, bits, res)) << path;
  }
}

TEST(Tessaline, DraftsFromTheDocumentThumbnail) {
  Document d;
  // The embedded JPEG is 8 pixels wide, and the draft must have that width.
  d.thumbnailJPEG = raw_test::SolidJPEG(8, 8, 0, 0, 250);
  ThumbnailMetaInfo info;
  PixelsPtr p = TessalineHandler().ReadDraftThumbnail(SpecFor(WriteDocument("thumb.vqd", d)), info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 8u);
}

// Filled by the observer below, which captures nothing and so needs somewhere global to write.
std::vector<std::pair<int64_t, int32_t>> gRenditionsAsked;

TEST(Tessaline, TheThumbnailSizeChoosesTheQuality) {
  Document d;
  d.width = 400;
  d.height = 300;
  const std::string path = WriteDocument("quality.vqd", d);
  ksq::gThumbnailObserver = [](int64_t size, int32_t quality) {
    gRenditionsAsked.emplace_back(size, quality);
  };
  // 160 is the last size rendered at quality -1, and 161 the first at the higher one. The 0 stands
  // for full size, which reaches the renderer as 400.
  for (long size : {160L, 161L, 0L}) {
    ThumbnailMetaInfo info;
    EXPECT_TRUE(TessalineHandler().ReadFile(SpecFor(path), size, info));
  }
  // Cleared before the comparison, so that reads in later tests add nothing. The loop uses only
  // non-fatal checks, so this line is reached even when a read fails.
  ksq::gThumbnailObserver = nullptr;
  const std::vector<std::pair<int64_t, int32_t>> expected{
      {160, -1}, {161, 0x10000002}, {400, 0x10000002}};
  EXPECT_EQ(gRenditionsAsked, expected); // size 0 renders at the larger side
}

TEST(Tessaline, ReductionsAverageTheirArea) {
  Document d;
  d.mode = 1;
  d.planes = 1;
  d.width = 400;
  d.height = 300;
  // A ramp from 0 at the left edge to 1 in column 399, the same in each row.
  d.sample = [](int, uint32_t x, uint32_t) { return float(x) / 399.f; };
  const std::string path = WriteDocument("ramp.vqd", d);
  // One reduction by 2.5 and one by exactly 4, so that uneven and even steps are both covered.
  for (long size : {160L, 100L}) {
    ThumbnailMetaInfo info;
    PixelsPtr p = TessalineHandler().ReadFile(SpecFor(path), size, info);
    ASSERT_TRUE(p);
    const uint32_t w = p->width;
    EXPECT_EQ(w, uint32_t(size));
    int previous = -1;
    // On a rising ramp no pixel may be darker than the one to its left; columns taken in the wrong
    // order would show as a dip.
    for (uint32_t x = 0; x < w; ++x) {
      const int v = p->Base()[(p->height / 2) * p->rowBytes + x];
      EXPECT_GE(v, previous) << size << " " << x;
      previous = v;
    }
    const int middle = p->Base()[(p->height / 2) * p->rowBytes + w / 2];
    // At size 160 the middle pixel is 80, which starts at source column 200: 200 / 399 × 255 is
    // about 128.
    EXPECT_NEAR(middle, 128, 4) << size;
  }
}

// Reduced copies of 8-bit planes are exactly their formula, whatever the
// width (four columns at a time and the rest) and number of taps: per
// destination pixel, the rows its taps fall on, top to bottom, each adding
// (sum of the row's tapped bytes) × (1 / 255) to a float, the total divided
// by rows × columns, then made a byte again.
TEST(Tessaline, ReducedEightBitSamplesAreExactlyTheirMeans) {
  struct Case {
    uint32_t width, height;
    long long size;
    int32_t quality; // -1: 2 × 2 taps; others 4 × 4
  } cases[] = {{67, 43, 29, 0x10000002}, {67, 43, 29, -1}, {300, 50, 97, 0x10000002},
               {301, 211, 160, -1},      {41, 90, 64, 0x10000002}, {1000, 9, 7, 0x10000002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.size));
    Document d;
    d.mode = 1;
    d.planes = 1;
    d.width = c.width;
    d.height = c.height;
    d.compression = 1;
    // Each value is a whole number divided by 255, so it is stored as that very byte. Neighbouring
    // samples differ widely, which makes a tap on the wrong row or column visible.
    d.sample = [](int, uint32_t x, uint32_t y) { return float((x * 131u + y * 71u + x * y) % 256u) / 255.f; };
    std::vector<uint8_t> bytes(size_t(c.width) * c.height);
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) // as the writer stores them
        bytes[y * c.width + x] =
            uint8_t(std::lround(std::fmin(1.f, std::fmax(0.f, d.sample(0, x, y))) * 255.f));
    TovikKSQ::Image image{TovikKSQ::String(WriteDocument("means.vqd", d).c_str())};
    TovikKSQ::Pixels small = image.GetComposite().GetThumbnail(c.size, c.quality);
    const KSQBounds b = small.GetBounds();
    // Right and bottom serve as width and height, which holds because the bounds start at 0.
    const int64_t dw = b.right, dh = b.bottom;
    std::vector<uint8_t> got(size_t(dw * dh));
    void* planes[1] = {got.data()};
    // Rows are asked for dw bytes apart, without padding, to match the indexing of got below.
    small.GetPixels(b, dw, planes);

    const int64_t taps = c.quality == -1 ? 2 : 4;
    auto spread = [taps](int64_t d, int64_t from, int64_t to) {
      // Both ends are rounded up, so the end of one pixel's span is the start of the next, with no
      // gap or overlap. For 1000 columns reduced to 7, pixel 0 covers columns 0 to 142.
      const int64_t first = (d * from + to - 1) / to, end = ((d + 1) * from + to - 1) / to;
      // A span shorter than the number of taps gives each of its samples once: 67 columns reduced
      // to 29 start with a span of 3, so 4 taps become 3.
      const int64_t n = std::min(taps, end - first);
      std::vector<int64_t> at;
      for (int64_t i = 0; i < n; ++i)
        at.push_back(first + (i * (end - first)) / n + (end - first) / (2 * n));
      return at;
    };
    for (int64_t dy = 0; dy < dh; ++dy) {
      const std::vector<int64_t> rows = spread(dy, c.height, dh);
      for (int64_t dx = 0; dx < dw; ++dx) {
        const std::vector<int64_t> columns = spread(dx, c.width, dw);
        float sum = 0;
        for (int64_t y : rows) {
          // A row is summed in whole numbers, which is exact; floats enter only once per row.
          // Adding each sample as a float, or dividing by 255 instead of multiplying, could change
          // the last bit and so the byte.
          uint32_t run = 0;
          for (int64_t x : columns)
            run += bytes[size_t(y * c.width + x)];
          sum += float(run) * (1.f / 255.f);
        }
        const float mean = sum / float(std::max<int64_t>(1, int64_t(rows.size() * columns.size())));
        // Adding 0.5 before the cut to a byte rounds to the nearest: 0.5 gives 127.5 + 0.5 = 128.
        const auto expected = uint8_t(std::clamp(mean, 0.f, 1.f) * 255.f + 0.5f);
        // Fatal, so one wrong pixel ends the test with its position instead of reporting
        // thousands.
        ASSERT_EQ(int(got[size_t(dy * dw + dx)]), int(expected)) << dx << "," << dy;
      }
    }
  }
}

TEST(Tessaline, BandHeights) {
  // Each pair sits on either side of a limit: a width of exactly 2048, 4096 or 8192 keeps the
  // smaller band, and one pixel more doubles it.
  const std::pair<long long, long> cases[] = {{2048, 256},  {2049, 512},  {4096, 512},
                                              {4097, 1024}, {8192, 1024}, {8193, 2048}};
  for (const auto& [width, band] : cases)
    EXPECT_EQ(TessalineLibFormat::BandHeight(width), band) << width;
}

/// A read stream over bytes in memory.
class MemoryStream : public TovikKSQ::ReadStream {
public:
  explicit MemoryStream(std::string bytes) : fBytes(std::move(bytes)) {}
  void SetPos(unsigned long long p) override { fPos = p; }
  void Read(void* buffer, unsigned long long n) override {
    // A read past the end throws before it copies or moves anything, so the position stays where
    // it was.
    if (fPos + n > fBytes.size())
      throw std::out_of_range("past the end");
    std::memcpy(buffer, fBytes.data() + fPos, n);
    fPos += n;
  }
  unsigned long long GetSize() const override { return fBytes.size(); }
  // Public so that tests can inspect it, and not 0 at the start, so finding 0 after IsSupported
  // proves that the call set the position itself.
  unsigned long long fPos = 77;

private:
  std::string fBytes;
};

TEST(TovikKSQClient, SignatureTestAndTileWalk) {
  // The heads contain zero bytes, so their lengths are given explicitly; otherwise the strings
  // would stop at the first zero. The last case pairs the big-endian mark with the little-endian
  // byte order of 42 and has to be refused.
  struct Case {
    std::string head;
    bool supported;
    const char* format;
  } cases[] = {
      {std::string("8BVQ\0\1", 6), true, "tessaline35Format"},
      {std::string("8BVQ\0\3", 6), false, ""},
      {std::string("8BVQ\0\0", 6), false, ""},
      {std::string("II*\0", 4), true, "TIFFFormat"},
      {std::string("MM\0*", 4), true, "TIFFFormat"},
      {std::string("MM*\0", 4), false, ""},
  };
  for (const Case& c : cases) {
    MemoryStream s(c.head + std::string(40, '\0'));
    TovikKSQ::String name("");
    EXPECT_EQ(TovikKSQ::Image::IsSupported(s, &name), c.supported) << c.head;
    EXPECT_STREQ(name.GetUTF8(), c.format);
    EXPECT_EQ(s.fPos, 0u);
  }
  // The same accepted signature, but 26 bytes in all instead of 46: too short to be supported, and
  // the position must still return to 0. The name may be null.
  MemoryStream shortStream(std::string("8BVQ\0\1", 6) + std::string(20, '\0'));
  EXPECT_FALSE(TovikKSQ::Image::IsSupported(shortStream, nullptr));
  EXPECT_EQ(shortStream.fPos, 0u);

  // 1000 rows in bands of 256: four rows of tiles, the last 232 high.
  Document d;
  d.planes = 1;
  d.mode = 1;
  d.width = 10;
  d.height = 1000;
  const std::string path = WriteDocument("tall.vqd", d);
  TovikKSQ::Image image{TovikKSQ::String(path.c_str())};
  TovikKSQ::Pixels pixels = image.GetComposite();
  TovikKSQ::PixelIterator it(pixels, 10, 256, false, false, 1);
  std::vector<long long> heights;
  // GetNextTile moves to the first tile as well, so Tile is read only after it has returned true.
  while (it.GetNextTile())
    heights.push_back(it.Tile().bottom - it.Tile().top);
  EXPECT_EQ(heights, (std::vector<long long>{256, 256, 256, 232}));
  long long rowBytes = 0;
  // The order is top, left, bottom, right: one row of ten pixels.
  KSQBounds ten{0, 0, 1, 10};
  Document bitmap;
  bitmap.mode = 0;
  bitmap.depth = 1;
  bitmap.planes = 1;
  TovikKSQ::Image bits{TovikKSQ::String(WriteDocument("bits.vqd", bitmap).c_str())};
  void** planes = bits.GetComposite().AllocateChannels(ten, &rowBytes);
  // Ten one-bit samples need 10 / 8 bytes, rounded up to 2.
  EXPECT_EQ(rowBytes, 2);
  // The caller owns both the plane and the array that points to it; the plane goes first, as its
  // address is held in the array.
  KSQFree(planes[0]);
  KSQFree(planes);
  Document rgb;
  TovikKSQ::Image colour{TovikKSQ::String(WriteDocument("rgb.vqd", rgb).c_str())};
  void* chunky = colour.GetComposite().AllocateChunky(ten, &rowBytes, 1);
  // Ten pixels at four bytes each.
  EXPECT_EQ(rowBytes, 40);
  KSQFree(chunky);
}

} // namespace
