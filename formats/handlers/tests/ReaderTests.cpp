// Tests of the reading front end: drafts, proofs, colour and fall-backs.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/handlers/BuiltInFormats.h"
#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/PicturePixels.h"
#include "formats/handlers/ResourceFile.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "formats/pixels/ColorProfile.h"
#include "framework/support/CException.h"
#include "platform/budget/ReadBudget.h"
#include "platform/budget/ReadBudgetTesting.h"
#include "platform/pict/PlatPict.h"
#include "platform/xmp/XMPTypes.h"

using namespace Velmira;
using namespace handlers_test;
using Tarvo::CString;

namespace {

/// A handler that answers the pixels and profile it was given, or throws.
class FakeFormat : public FBFileFormat {
public:
  CString GetName() const override { return "Fake"; }
  bool CanGenerateDraftThumbnail() override { return true; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override {
    if (throwCancel)
      throw Tarvo::CAbort(true, false);
    return pixels;
  }
  // Sets the background before either throw, so a failed read leaves it at 5 too. Cancel is tested
  // first: with both flags set, CAbort is what comes out.
  PixelsPtr ReadFile(const ZFileSpec&, long, ThumbnailMetaInfo& info) override {
    info.backgroundColor = 5; // the front end resets it first
    if (throwCancel)
      throw Tarvo::CAbort(true, false);
    if (throwOther)
      throw std::runtime_error("damaged");
    return pixels;
  }
  // The handler claims a profile exactly when the one it holds is not null, so a test switches
  // this on just by assigning profile.
  bool HasColorProfile() override { return !profile.IsNullProfile(); }
  void GetColorProfile(ColorProfile& out) override { out = profile; }

  PixelsPtr pixels;
  ColorProfile profile;
  bool throwCancel = false, throwOther = false;
};

// Fills an image with one repeated pixel. The sample must hold exactly `channels` bytes: pixels
// start that far apart and the copy has no bound of its own, so a longer sample would run into the
// next pixel and, at the end, past the buffer. Rows advance by rowBytes, which need not equal w ×
// channels.
PixelsPtr Chunky(uint32_t w, uint32_t h, int32_t space, int32_t channels, std::initializer_list<uint8_t> sample) {
  PixelsPtr p = Pixels::Make(w, h, false, space, Pixels::kChunky, false, channels, true);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      std::copy(sample.begin(), sample.end(), p->Base() + y * p->rowBytes + x * uint32_t(channels));
  return p;
}

// FakeFormat ignores the spec it is handed, so one byte of contents is enough.
ZFileSpec AnySpec() { return SpecFor(WriteFile("any.fake", "x")); }

} // namespace

TEST(Proofs, PixelsWithoutAreaAreNoProof) {
  FakeFormat f;
  f.pixels = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, 3, true);
  // Only the height is raised and the width stays 0, so the area is still zero although one side
  // looks valid. A check of the height alone would let this image through.
  f.pixels->height = 10;
  ThumbnailMetaInfo info;
  // Starts as true so that the check below shows the call clearing it, not merely leaving it
  // alone.
  bool isMovie = true;
  EXPECT_FALSE(MakeProofFromFile(&f, AnySpec(), 256, info, isMovie, false));
  EXPECT_FALSE(isMovie);
  EXPECT_EQ(info.backgroundColor, 5); // reset, then set by the handler
}

TEST(Proofs, UnmarkedRGBIsConvertedOnlyForTheJPEGHandler) {
  // The JPEG handler: RGB pixels without a profile come from the working space.
  ThumbnailMetaInfo info;
  bool isMovie = false;
  // With a null handler the front end has to find the reader from the file itself.
  PixelsPtr jpeg = MakeProofFromFile(nullptr, SpecFor(DataPath("red.jpg")), 256, info, isMovie, false);
  ASSERT_TRUE(jpeg);
  EXPECT_TRUE(jpeg->colorManaged); // converted, or only marked when the spaces are one
  // The JPEG handler reads RGB as filler, red, green, blue.
  EXPECT_EQ(jpeg->channels, 4);
  // Red is at index 1 because byte 0 is the filler. The tolerance of 12 leaves room for JPEG loss
  // and for the conversion.
  EXPECT_NEAR(jpeg->Base()[1], 200, 12);

  // These pixels are RGB without a profile as well, so what differs is the handler: the three
  // channels stay and nothing is marked as managed.
  FakeFormat other;
  other.pixels = Chunky(4, 4, kRGB, 3, {200, 40, 20});
  PixelsPtr kept = MakeProofFromFile(&other, AnySpec(), 256, info, isMovie, false);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->channels, 3);
  EXPECT_FALSE(kept->colorManaged);
}

TEST(Proofs, CMYKWithoutProfileBecomesFourChannelRGB) {
  FakeFormat f;
  // All four inks are zero, which is blank paper. The sides differ, so swapping width and height
  // would show.
  f.pixels = Chunky(5, 3, kCMYK, 4, {0, 0, 0, 0});
  ThumbnailMetaInfo info;
  bool isMovie = false;
  PixelsPtr p = MakeProofFromFile(&f, AnySpec(), 256, info, isMovie, false);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->colorSpace, kRGB);
  EXPECT_EQ(p->channels, 4);
  EXPECT_EQ(p->format, Pixels::kChunky);
  for (uint32_t y = 0; y < p->height; ++y)
    for (uint32_t x = 0; x < p->width; ++x) {
      const uint8_t* q = p->Base() + y * p->rowBytes + x * 4;
      EXPECT_EQ(q[0], 255);
      EXPECT_GT(q[1], 200); // no ink: near white
    }
}

TEST(Proofs, RGBAlreadyInTheDefaultSpaceIsOnlyMarked) {
  FakeFormat f;
  f.pixels = Chunky(3, 2, kRGB, 3, {1, 2, 3});
  // Source and destination profile are the same, so no conversion is due. One would show as a
  // fourth channel, as in the CMYK test, and byte 0 would then be filler instead of the sample's
  // 1.
  f.profile = ColorProfile::GetDefaultRGBProfile();
  ThumbnailMetaInfo info;
  PixelsPtr p = FBFormatReader::ReadProof(&f, AnySpec(), 256, info);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->colorManaged);
  EXPECT_EQ(p->channels, 3);
  EXPECT_EQ(p->Base()[0], 1);
  std::string name;
  // The read also records the profile in the metadata: its description goes into the XMP property
  // as UTF-8.
  EXPECT_TRUE(info.xmp.GetProperty(kXMP_NS_Tessaline, "ICCProfile", &name));
  EXPECT_EQ(name, f.profile.GetDescription().UTF8String());
  EXPECT_EQ(info.metadataState, 1);
}

TEST(Proofs, ProofsAreResizedToTheSize) {
  FakeFormat f;
  f.pixels = Chunky(400, 100, kRGB, 3, {9, 9, 9});
  // Marked as managed beforehand to keep colour handling out of a test about size.
  f.pixels->colorManaged = true;
  ThumbnailMetaInfo info;
  PixelsPtr p = FBFormatReader::ReadProof(&f, AnySpec(), 200, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 200u);
  // The longer side goes from 400 to 200, and the same halving takes 100 to 50.
  EXPECT_EQ(p->height, 50u);
}

TEST(Proofs, PreservingTheProfile) {
  FakeFormat rgb;
  rgb.pixels = Chunky(400, 100, kRGB, 3, {9, 9, 9});
  PixelsPtr p = FBFormatReader::ReadProofPreserveProfile(&rgb, AnySpec(), 200);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 400u); // not resized
  EXPECT_EQ(p->channels, 3);
  // Pixels that came without a profile are labelled with the working RGB profile, so the result
  // still says which space its numbers are in.
  EXPECT_TRUE(p->profile == ColorState::ConstInstance()->GetWorkingRGBProfile());

  FakeFormat cmyk;
  cmyk.pixels = Chunky(2, 2, kCMYK, 4, {10, 20, 30, 40});
  cmyk.profile = ColorProfile::GetBuiltInCMYK();
  // CMYK passes through unconverted here, unlike in an ordinary proof: the first ink is still 10
  // and the handler's own profile stays attached.
  p = FBFormatReader::ReadProofPreserveProfile(&cmyk, AnySpec(), 200);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->colorSpace, kCMYK);
  EXPECT_EQ(p->Base()[0], 10);
  EXPECT_TRUE(p->profile == cmyk.profile);

  // Lab pixels are converted and carry the profile of what they became.
  FakeFormat lab;
  lab.pixels = Chunky(2, 2, kLab, 3, {128, 128, 128});
  p = FBFormatReader::ReadProofPreserveProfile(&lab, AnySpec(), 200);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->colorSpace, kRGB);
  EXPECT_EQ(p->channels, 4);
  EXPECT_TRUE(p->profile == ColorProfile::GetTovikRGBProfile());

  ThumbnailMetaInfo info;
  bool isMovie = false;
  // The last argument, true, asks MakeProofFromFile for the same preserving behaviour, so the
  // width stays 400 although 200 was requested.
  p = MakeProofFromFile(&rgb, AnySpec(), 200, info, isMovie, true);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 400u);
}

TEST(Proofs, CancelReachesTheCallerOfProofsButNotOfDrafts) {
  FakeFormat f;
  f.pixels = Chunky(2, 2, kRGB, 3, {1, 1, 1});
  f.throwCancel = true;
  ThumbnailMetaInfo info;
  // A draft swallows the cancel and returns nothing, while a proof lets CAbort through, so its
  // caller can tell a stop from a file that could not be read.
  EXPECT_FALSE(MakeDraftFromFile(&f, AnySpec(), info));
  bool isMovie = false;
  EXPECT_THROW(MakeProofFromFile(&f, AnySpec(), 64, info, isMovie, false), Tarvo::CAbort);
  // Must be cleared before throwOther is tried, because ReadFile tests the cancel flag first and
  // would still throw CAbort.
  f.throwCancel = false;
  f.throwOther = true;
  EXPECT_FALSE(MakeProofFromFile(&f, AnySpec(), 64, info, isMovie, false));
  f.throwOther = false;
  PixelsPtr draft = MakeDraftFromFile(&f, AnySpec(), info);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->channels, 3); // drafts are neither resized nor converted
}

TEST(Proofs, StandByHandlersGiveNothing) {
  ThumbnailMetaInfo info;
  // Both outputs start at values the call has to change, so the resets to -1 and false are visible
  // even though no handler reads anything.
  info.backgroundColor = 3;
  bool isMovie = true;
  EXPECT_FALSE(MakeProofFromFile(FBNullFileFormat::Instance().get(), AnySpec(), 64, info, isMovie, false));
  EXPECT_FALSE(isMovie);
  EXPECT_EQ(info.backgroundColor, -1);
  EXPECT_FALSE(MakeDraftFromFile(FBUnknownFileFormat::Instance().get(), AnySpec(), info));
}

// --- Pictures ------------------------------------------------------------------------

namespace {

// Builds the smallest picture with a chosen frame and no drawing in it. Height and width go in as
// 16-bit values, high byte first: 8000 is 0x1F40, stored as 1F 40. The other header bytes stay
// zero. No 512-byte file header is added, so the result can be passed on whole.
std::string EmptyPicture(int width, int height) {
  std::string s(10, '\0');
  s[6] = char(height >> 8);
  s[7] = char(height);
  s[8] = char(width >> 8);
  s[9] = char(width);
  s += std::string("\x00\x11\x02\xFF\x00\xFF", 6);
  return s;
}

} // namespace

TEST(Pictures, SizesAreBoundedBeforeDrawing) {
  int32_t w = 0, h = 0;
  // 8000 × 6000 is 48,000,000 pixels, above the area limit. In both this case and the next the
  // longer side ends at 4000 and the shape is kept: 20000 × 2000 is divided by 5, giving 400.
  ASSERT_TRUE(PictureDrawSize(8000, 6000, w, h));
  EXPECT_EQ(w, 4000);
  EXPECT_EQ(h, 3000);
  ASSERT_TRUE(PictureDrawSize(20000, 2000, w, h)); // 40,000,000 exactly: not scaled for area
  EXPECT_EQ(w, 4000);
  EXPECT_EQ(h, 400);
  // One past the longest side allowed: a side of 30000 is still drawn in the next test. An
  // oversized frame is refused, not scaled down.
  EXPECT_FALSE(PictureDrawSize(30001, 10, w, h));
  EXPECT_FALSE(PictureDrawSize(0, 10, w, h));

  const std::string big = EmptyPicture(8000, 6000);
  PixelsPtr p = MakePixelsFromPicture(big.data(), big.size());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 4000u);
  EXPECT_EQ(p->height, 3000u);
  const std::string refused = EmptyPicture(30001, 10);
  EXPECT_FALSE(MakePixelsFromPicture(refused.data(), refused.size()));
}

TEST(Pictures, AReadsRequestBoundsTheDrawing) {
  // A picture of a few bytes claiming 1333 × 30000 (under the 40,000,000
  // pixels), read for a thumbnail: drawn at the thumbnail's size, never
  // at the 160 MB its frame asks for.
  const std::string tall = EmptyPicture(1333, 30000);
  plat::budget::Request request;
  request.size = 256;
  PixelsPtr p;
  const plat::budget::testing::Cost cost = plat::budget::testing::Measure([&] {
    // The request holds only while this Scope lives, so it has to be made before the picture is
    // drawn, inside the measured block.
    const plat::budget::Scope budget(request);
    p = MakePixelsFromPicture(tall.data(), tall.size());
  });
  ASSERT_TRUE(p);
  EXPECT_EQ(p->height, 256u);
  // 1333 × 256 / 30000 is 11.4, cut to 11.
  EXPECT_EQ(p->width, 11u);
  EXPECT_LT(cost.peakBytes, uint64_t(16) << 20);
  // The colours of a real picture come through at the smaller size.
  const std::string file = ReadWholeFile(DataPath("truecolor.pict"));
  request.size = 20;
  const plat::budget::Scope budget(request);
  // Picture files carry a 512-byte header ahead of the picture data, which has to be skipped. The
  // 40 × 30 picture is halved to fit the request of 20.
  PixelsPtr small = MakePixelsFromPicture(file.data() + 512, file.size() - 512);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 20u);
  EXPECT_EQ(small->height, 15u);
}

TEST(Pictures, PixelsAreFillerRedGreenBlueBytes) {
  const std::string file = ReadWholeFile(DataPath("truecolor.pict"));
  const std::string ppm = ReadWholeFile(DataPath("truecolor.ppm"));
  // The pixels are the last 40 × 30 × 3 = 3600 bytes, so counting back from the end finds them
  // without parsing the text header.
  const std::size_t header = ppm.size() - 40 * 30 * 3;
  PixelsPtr p = MakePixelsFromPicture(file.data() + 512, file.size() - 512);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->width, 40u);
  ASSERT_EQ(p->height, 30u);
  EXPECT_EQ(p->channels, 4);
  EXPECT_EQ(p->colorSpace, kRGB);
  EXPECT_EQ(p->rowBytes, 160u);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // Four bytes a pixel here against three in the PPM: pixel (2, 1) is at 168 in one and at 126
      // in the other.
      const uint8_t* q = p->Base() + y * 160 + x * 4;
      const auto* e = reinterpret_cast<const uint8_t*>(ppm.data() + header) + (y * 40 + x) * 3;
      ASSERT_EQ(std::vector<int>({q[0], q[1], q[2], q[3]}), std::vector<int>({255, e[0], e[1], e[2]}))
          << x << "," << y;
    }

  // The JPEG-compressed form decodes through the program's decoder.
  const std::string jpeg = ReadWholeFile(DataPath("jpeg.pict"));
  PixelsPtr j = MakePixelsFromPicture(jpeg.data() + 512, jpeg.size() - 512);
  ASSERT_TRUE(j);
  // JPEG is lossy, so single values may be off. The test counts those more than 40 away and allows
  // fewer than 180 of the 3600, which is 5%.
  int far = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint8_t* q = j->Base() + y * 160 + x * 4;
      const auto* e = reinterpret_cast<const uint8_t*>(ppm.data() + header) + (y * 40 + x) * 3;
      for (int c = 0; c < 3; ++c)
        far += std::abs(int(q[1 + c]) - int(e[c])) > 40;
    }
  EXPECT_LT(far, 40 * 30 * 3 / 20);
}

TEST(Fallbacks, PictureFilesMoviesAndPreviewResources) {
  ThumbnailMetaInfo info;
  bool isMovie = false;
  // A picture file: its picture after the 512-byte header.
  const std::string pict = WriteFile("picture.PICT", ReadWholeFile(DataPath("truecolor.pict")));
  PixelsPtr p = MakeProofFromFile(nullptr, SpecFor(pict), 256, info, isMovie, false);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 40u);
  EXPECT_FALSE(isMovie);
  // Only a header: nothing.
  const std::string empty = WriteFile("header-only.pict", std::string(512, '\0'));
  EXPECT_FALSE(MakeProofFromFile(nullptr, SpecFor(empty), 256, info, isMovie, false));
  // Movies are left to the caller.
  for (const char* name : {"clip.mov", "clip.MPEG"}) {
    // The contents are no movie, so the name alone has to decide, in either letter case.
    const std::string movie = WriteFile(name, "not read");
    // Cleared on each pass, so the second name cannot succeed on the first one's answer.
    isMovie = false;
    EXPECT_FALSE(MakeProofFromFile(nullptr, SpecFor(movie), 256, info, isMovie, false)) << name;
    EXPECT_TRUE(isMovie) << name;
  }
  // A preview resource named by 'pnot'.
  ResourceFile fork;
  ForkResource pnot;
  pnot.type = FourCharCode("pnot");
  // The explicit length is needed because the literal contains zero bytes, which would otherwise
  // end it at once. The type PICT is followed by the id, high byte first: 0x0080 is 128, the id
  // given to the picture below.
  pnot.data = std::string("\0\0\0\0\0\0PICT\0\x80", 12);
  ForkResource picture;
  picture.type = FourCharCode("PICT");
  picture.id = 128;
  // A resource holds the picture without the file header, so the first 512 bytes are cut off.
  picture.data = ReadWholeFile(DataPath("truecolor.pict")).substr(512);
  fork.Resources() = {pnot, picture};
  const std::string document = WriteFile("document.unknownkind", "contents");
  SetResourceFork(document, fork.Serialize());
  isMovie = true;
  p = MakeProofFromFile(nullptr, SpecFor(document), 256, info, isMovie, false);
  ASSERT_TRUE(p);
  EXPECT_FALSE(isMovie);
  EXPECT_EQ(p->width, 40u);
  // Compares the red of the first pixel with the PPM's first data byte, 3600 from the end. The
  // document's own contents are plain text, so this colour can only have come from the resource.
  EXPECT_EQ(p->Base()[1], uint8_t(ReadWholeFile(DataPath("truecolor.ppm"))[ReadWholeFile(DataPath("truecolor.ppm")).size() - 3600]));
}
