// Tests of the JPEG format handler: drafts, renditions, facts and profiles.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/FBJPEGStream.h"
#include "formats/handlers/tests/ExifTestSupport.h"
#include "formats/handlers/tests/HandlerTestSupport.h"
#include "framework/files/CContainer.h"
#include "ChildPeakMemory.h"

using namespace Velmira;
using namespace handlers_test;

namespace {

// The handler is one shared object, and the profile facts it reports come from the calling
// thread's last read, so the order of reads within a test matters.
FBFileFormat& JPEGFormatHandler() { return *FBJPEGFormat::Instance(); }

/// A 24 × 16 RGB JPEG written with the default RGB profile.
const std::string& ProfiledFile() {
  // The picture is encoded and written on the first call; later calls return the same path without
  // encoding again.
  static const std::string path = [] {
    PixelsPtr rgb = Pixels::Make(24, 16, false, kRGB, Pixels::kChunky, false, 3, true);
    // The byte values climb from 0 and wrap after 255, which gives the picture varied content.
    for (uint64_t i = 0; i < rgb->ByteCount(); ++i)
      rgb->Base()[i] = uint8_t(i);
    Tarvo::CMemoryContainer out(4096);
    FBJPEGStream stream;
    EXPECT_TRUE(stream.Compress(rgb, &out, 10, true));
    return WriteFile("profiled.jpg", std::string(static_cast<const char*>(out.Block().Data()), out.GetLength()));
  }();
  return path;
}

} // namespace

TEST(JPEGFormat, Registration) {
  EXPECT_EQ(JPEGFormatHandler().GetPriority(), 0);
  // The vectors are compared element by element, so the order of the types is checked too.
  EXPECT_EQ(JPEGFormatHandler().GetTypes(), (std::vector<uint32_t>{0x4A504547, 0x4A464946, 0x704A5047, 0x2054484D}));
  ASSERT_EQ(JPEGFormatHandler().GetExtensions().size(), 4u);
  // The two spellings show that an upper-case and a lower-case extension are both accepted.
  EXPECT_TRUE(JPEGFormatHandler().AcceptExtension("THM"));
  EXPECT_TRUE(JPEGFormatHandler().AcceptExtension("jpe"));
  EXPECT_TRUE(JPEGFormatHandler().GetName().Equals(Tarvo::CString("JPEG file")));
  EXPECT_TRUE(JPEGFormatHandler().CanGenerateDraftThumbnail());
}

TEST(JPEGFormat, DraftsAreEmbeddedThumbnailsOrReducedDecodes) {
  ThumbnailMetaInfo info;
  PixelsPtr draft = JPEGFormatHandler().ReadDraftThumbnail(SpecFor(DataPath("ex-exiftool.jpg")), info);
  ASSERT_TRUE(draft);
  // The 160 pixel width is that of the thumbnail inside the file, while the info fields describe
  // the 640 x 480 main picture.
  EXPECT_EQ(draft->width, 160u);
  EXPECT_EQ(info.imageWidth, 640);
  EXPECT_EQ(info.imageHeight, 480);
  EXPECT_EQ(info.orientation, 6);
  EXPECT_EQ(info.bitsPerChannel, 8);

  ThumbnailMetaInfo big;
  draft = JPEGFormatHandler().ReadDraftThumbnail(SpecFor(DataPath("cjpeg-3000x2000.jpg")), big);
  ASSERT_TRUE(draft);
  // The draft has one pixel for each 8 x 8 block, on a grid of whole 16 x 16 MCUs: 3000 / 16
  // rounds up to 188 MCUs, times 2 blocks is 376; 2000 / 16 is 125, times 2 is 250.
  EXPECT_EQ(draft->width, 376u);
  EXPECT_EQ(draft->height, 250u);
  EXPECT_EQ(big.imageWidth, 3000); // the frame's size, not the grid's
  EXPECT_EQ(big.imageHeight, 2000);

  ThumbnailMetaInfo small;
  // No draft comes from a picture this small, nor from a path that does not exist.
  EXPECT_FALSE(JPEGFormatHandler().ReadDraftThumbnail(SpecFor(DataPath("cjpeg-200x150.jpg")), small));
  EXPECT_FALSE(JPEGFormatHandler().ReadDraftThumbnail(SpecFor(SandboxRoot() + "/none.jpg"), small));
}

TEST(JPEGFormat, RenditionsAndTheirProfiles) {
  ThumbnailMetaInfo info;
  // Starts from a value other than the expected -1, so the check below proves that ReadFile sets
  // the field.
  info.backgroundColor = 9;
  PixelsPtr p = JPEGFormatHandler().ReadFile(SpecFor(ProfiledFile()), 0, info);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 24u);
  EXPECT_EQ(info.backgroundColor, -1);
  EXPECT_TRUE(JPEGFormatHandler().HasColorProfile());
  ColorProfile profile;
  JPEGFormatHandler().GetColorProfile(profile);
  EXPECT_TRUE(profile == ColorProfile::GetDefaultRGBProfile());

  p = JPEGFormatHandler().ReadFile(SpecFor(DataPath("cjpeg-200x150.jpg")), 0, info);
  ASSERT_TRUE(p);
  // The read of a file without a profile replaces what the earlier read left, and GetColorProfile
  // then hands back a null profile.
  EXPECT_FALSE(JPEGFormatHandler().HasColorProfile());
  JPEGFormatHandler().GetColorProfile(profile);
  EXPECT_TRUE(profile.IsNullProfile());

  // A file that does not open keeps what the thread read last.
  JPEGFormatHandler().ReadFile(SpecFor(ProfiledFile()), 0, info);
  EXPECT_FALSE(JPEGFormatHandler().ReadFile(SpecFor(SandboxRoot() + "/none.jpg"), 0, info));
  EXPECT_TRUE(JPEGFormatHandler().HasColorProfile());
  // This file exists and begins like a JPEG, so it is the decoding that fails and not the opening.
  EXPECT_FALSE(JPEGFormatHandler().ReadFile(SpecFor(WriteFile("damaged.jpg", "\xFF\xD8 not a picture")), 0, info));
}

TEST(JPEGFormat, EachThreadSeesTheProfileOfItsOwnRead) {
  // The temporary info lives until the end of this statement, long enough for the call. This read
  // gives the main thread a profile before the other thread starts.
  JPEGFormatHandler().ReadFile(SpecFor(ProfiledFile()), 0, *std::make_unique<ThumbnailMetaInfo>());
  // Starts as true, so the false expected below has to come from the thread.
  bool otherHas = true;
  std::thread other([&] {
    ThumbnailMetaInfo info;
    JPEGFormatHandler().ReadFile(SpecFor(DataPath("cjpeg-200x150.jpg")), 0, info);
    otherHas = JPEGFormatHandler().HasColorProfile();
  });
  // Joining first makes the thread's write to otherHas visible here and keeps the two reads from
  // overlapping.
  other.join();
  EXPECT_FALSE(otherHas);
  EXPECT_TRUE(JPEGFormatHandler().HasColorProfile());
}

TEST(JPEGFormat, ExtraImageInfoFromTheHeader) {
  // The outputs start out different from the expected results, so a field that was left alone
  // would show.
  unsigned long width = 1, height = 1;
  Tarvo::CString name("x");
  ColorSpace mode = kRGB;
  long bits = 1, resolution = 1;
  ZFileSpec spec = SpecFor(ProfiledFile());
  EXPECT_TRUE(JPEGFormatHandler().GetExtraImageInfo(spec, width, height, name, mode, bits, resolution));
  EXPECT_EQ(width, 24u);
  EXPECT_EQ(height, 16u);
  EXPECT_TRUE(name.Equals(ColorProfile::GetDefaultRGBProfile().GetDescription()));
  EXPECT_FALSE(name.IsEmpty());
  // The colour space is not reported by this call: kRGB went in and kColorSpaceNone comes out.
  EXPECT_EQ(mode, kColorSpaceNone);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(resolution, 0);

  ZFileSpec missing = SpecFor(SandboxRoot() + "/none.jpg");
  // A missing file returns false but still clears the outputs, width from 24 to 0 and the name to
  // empty.
  EXPECT_FALSE(JPEGFormatHandler().GetExtraImageInfo(missing, width, height, name, mode, bits, resolution));
  EXPECT_EQ(width, 0u);
  EXPECT_TRUE(name.IsEmpty());
  ZFileSpec damaged = SpecFor(WriteFile("damaged2.jpg", "garbage"));
  // The result tells whether the file opened, not whether it is a JPEG: garbage gives true with a
  // width of 0.
  EXPECT_TRUE(JPEGFormatHandler().GetExtraImageInfo(damaged, width, height, name, mode, bits, resolution));
  EXPECT_EQ(width, 0u);
}

TEST(JPEGFormat, FramesNotOfWholeMCUsReportTheirOwnSize) {
  struct Case {
    uint16_t width, height;
    const char* name;
  };
  // Neither size is a multiple of 16. Rounded up to whole MCUs, 1001 x 667 would become 1008 x 672
  // and 65000 would become 65008, so a size taken from the grid would fail the checks.
  for (const Case k : {Case{65000, 65000, "huge.jpg"}, Case{1001, 667, "odd.jpg"}}) {
    SCOPED_TRACE(k.name);
    ZFileSpec spec = SpecFor(WriteFile(k.name, exif_test::HeaderOnlyJPEG(k.width, k.height)));
    unsigned long width = 0, height = 0;
    Tarvo::CString name;
    ColorSpace mode = kColorSpaceNone;
    long bits = 0, resolution = 0;
    EXPECT_TRUE(
        JPEGFormatHandler().GetExtraImageInfo(spec, width, height, name, mode, bits, resolution));
    EXPECT_EQ(width, k.width);
    EXPECT_EQ(height, k.height);
  }

  // A whole picture of the small size decodes at every scale.
  PixelsPtr grey = Pixels::Make(1001, 667, false, kGrayscale, Pixels::kChunky, false, 1, true);
  std::memset(grey->Base(), 90, grey->ByteCount());
  Tarvo::CMemoryContainer out(4096);
  ASSERT_TRUE(FBJPEGStream().Compress(grey, &out, 10, false));
  // Reuses the name "odd.jpg", so the header-only file from the loop is overwritten by a complete
  // picture.
  ZFileSpec odd =
      SpecFor(WriteFile("odd.jpg", std::string(static_cast<const char*>(out.Block().Data()), out.GetLength())));
  // 256 asks for a thumbnail-size decode and 0 for the full size; both must report the frame's
  // 1001 x 667.
  for (const long size : {256L, 0L}) {
    ThumbnailMetaInfo info;
    EXPECT_TRUE(JPEGFormatHandler().ReadFile(odd, size, info)) << size;
    EXPECT_EQ(info.imageWidth, 1001) << size;
    EXPECT_EQ(info.imageHeight, 667) << size;
  }
  ThumbnailMetaInfo draft;
  EXPECT_TRUE(JPEGFormatHandler().ReadDraftThumbnail(odd, draft));
  EXPECT_EQ(draft.imageWidth, 1001);
  EXPECT_EQ(draft.imageHeight, 667);
}

TEST(JPEGFormat, FramesOfGigapixelsInAFewHundredBytesTakeNoMemory) {
  // A 24 x 24 picture of 883 bytes whose frame was set to each size; the
  // file, the stream and the image buffers' decoder (which scripts' bitmap
  // streams use) refuse it at every scale before they take memory.
  for (const char* name : {"frame-65535x65535.jpg", "frame-30000x30000.jpg"}) {
    const std::string bytes = ReadWholeFile(DataPath(name));
    // Confirms that the data file is the small one, as the memory limit below means little for a
    // file that is large itself.
    ASSERT_EQ(bytes.size(), 883u) << name;
    for (const long size : {0L, 256L, 1024L, 4096L}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(size));
      // Each combination of file and size runs in a child of its own, so the peak measured for one
      // does not include memory taken by another.
      const kelvra_testing::ChildRun run = kelvra_testing::RunInChild([&] {
        ThumbnailMetaInfo info;
        // The answer is a set of bits: 1 if the file handler decoded, 2 if the stream decoder did.
        // Zero therefore means that both refused.
        int decoded = JPEGFormatHandler().ReadFile(SpecFor(DataPath(name)), size, info) ? 1 : 0;
        Tarvo::CMemoryContainer c(4096);
        c.Put(bytes.data(), bytes.size());
        c.SetReadPosition(0);
        decoded |= Pixels::FromJPEGStream(&c, uint32_t(size), true) ? 2 : 0;
        return decoded;
      });
      ASSERT_TRUE(run.ran);
      EXPECT_EQ(run.answer, 0);
      // The limit is 200 MiB. At full size, 30000 x 30000 pixels would take about 858 MiB even at
      // one byte each.
      EXPECT_LT(run.peakGrowth, int64_t(200) << 20);
    }
  }
}
