// Tests of the image buffer: layouts, copies, file-backed buffers, the size cap.
#include "formats/pixels/Pixels.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "formats/pluginruntime/RuntimeInternal.h"
#include "framework/support/CBlock.h"
#include "framework/support/CException.h"

using namespace Velmira;
namespace fs = std::filesystem;

namespace {

std::string TempPath(const char* name) {
  static const std::string folder = [] {
    std::string t = (fs::temp_directory_path() / "kelvra-pixels-XXXXXX").string();
    return std::string(mkdtemp(t.data()));
  }();
  return folder + "/" + name;
}

/// A small RGB JPEG with libjpeg.
void WriteJpeg(const std::string& path, int width, int height) {
  FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * 3; ++x)
      row[size_t(x)] = JSAMPLE((x + y) * 4);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

} // namespace

TEST(Pixels, MakeGivesChannelsRowBytesAndSizes) {
  struct Case {
    uint32_t w, h;
    bool alpha;
    int32_t space;
    Pixels::Format format;
    int32_t channels;
    int32_t wantChannels;
    uint32_t wantRowBytes;
    uint64_t wantBytes;
  } cases[] = {
      {100, 50, true, kRGB, Pixels::kChunky, -1, 4, 400, 20000},
      {100, 50, true, kRGB, Pixels::kPlanar, -1, 4, 100, 20000},
      {3, 2, false, kRGB, Pixels::kChunky, -1, 3, 12, 24},
      {10, 10, false, kDuotone, Pixels::kChunky, -1, 2, 20, 200},
      {10, 10, true, 11, Pixels::kChunky, -1, 0, 0, 0},
      {10, 10, true, kColorSpaceNone, Pixels::kChunky, -1, 0, 0, 0},
      {10, 10, true, kMultichannel, Pixels::kPlanar, 0, 1, 12, 120},
      {0, 10, false, kRGB, Pixels::kChunky, -1, 3, 0, 0},
      {5, 3, false, kCMYK, Pixels::kPlanar, 2, 2, 8, 48},
  };
  for (const Case& c : cases) {
    PixelsPtr p = Pixels::Make(c.w, c.h, c.alpha, c.space, c.format, false, c.channels, true);
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " space " << c.space);
    EXPECT_EQ(p->channels, c.wantChannels);
    EXPECT_EQ(p->rowBytes, c.wantRowBytes);
    EXPECT_EQ(p->ByteCount(), c.wantBytes);
    EXPECT_EQ(p->data != nullptr, c.wantBytes != 0); // no memory for an empty geometry
    if (p->data) {
      ASSERT_TRUE(p->data->block);
      EXPECT_EQ(p->data->block->Size(), c.wantBytes);
    }
    EXPECT_EQ(p->shared_from_this(), p);
  }
  PixelsPtr empty = Pixels::Make(0, 0, false, 3, Pixels::kChunky, false, -1, true);
  EXPECT_FALSE(empty->data);
}

TEST(Pixels, SizesAreComputedIn64BitsAndCapped) {
  // 70000 × 70000 × 4 wraps in 32 bits to a small block: refused.
  EXPECT_THROW(Pixels::Make(70000, 70000, true, kRGB, Pixels::kChunky, false, -1, true), Tarvo::CSystemError);
  EXPECT_THROW(Pixels::Make(70000, 70000, true, kRGB, Pixels::kChunky, false, -1, false), Tarvo::CSystemError);
  EXPECT_THROW(Pixels::Make(2000000000, 1, false, kRGB, Pixels::kChunky, false, -1, false), Tarvo::CSystemError);
  try {
    Pixels::Make(30001, 30000, true, kRGB, Pixels::kPlanar, false, -1, true);
    FAIL();
  } catch (const Tarvo::CSystemError& e) {
    EXPECT_EQ(e.Code(), -108);
  }
  PixelsPtr atCap = Pixels::Make(30000, 30000, true, kRGB, Pixels::kChunky, false, -1, false);
  EXPECT_EQ(atCap->ByteCount(), kMaxPixelsBytes);
}

TEST(Pixels, CopiesOwnTheirSamplesAndFileBackedBuffersHaveNone) {
  std::vector<uint8_t> lent(24, 7);
  PixelsPtr borrowed = Pixels::Make(3, 2, false, kRGB, Pixels::kChunky, true, -1, false);
  auto record = boost::shared_ptr<PixelData>(new PixelData);
  record->kind = PixelData::kLent;
  record->buffer = lent.data();
  borrowed->data = record;
  borrowed->error = 5;
  PixelsPtr copy = Pixels::Make(borrowed);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->data->kind, PixelData::kBlock);
  EXPECT_NE(copy->Base(), lent.data());
  copy->Base()[0] = 99;
  EXPECT_EQ(lent[0], 7);
  EXPECT_EQ(copy->Base()[1], 7);
  EXPECT_TRUE(copy->colorManaged);
  EXPECT_EQ(copy->error, 5);

  PixelsPtr backed = Pixels::Make(borrowed, Tarvo::CString("/nowhere/x.jpg"));
  EXPECT_FALSE(backed->data);
  EXPECT_TRUE(backed->path.NotEmpty());
  EXPECT_EQ(backed->error, 0);
  EXPECT_EQ(backed->rowBytes, 12u);
  EXPECT_FALSE(Pixels::Make(backed)); // nothing in memory to copy

  backed->SetPixelsAsMemoryBlock(new Tarvo::CMemoryBlock(24));
  EXPECT_TRUE(backed->path.IsEmpty());
  EXPECT_TRUE(backed->data);
  backed->ReleasePixels();
  EXPECT_FALSE(backed->data);
  EXPECT_EQ(backed->width, 3u);

  PixelsPtr error = Pixels::MakeErrorPixels(2);
  EXPECT_EQ(error->error, 2);
  EXPECT_EQ(error->colorSpace, -1);
  EXPECT_EQ(error->format, Pixels::kNone);
  EXPECT_EQ(error->shared_from_this(), error);
}

TEST(Pixels, APlugInsBlockGoesBackToThePlugInRuntimeFromAnyThread) {
  // With block debugging the runtime's blocks carry a header of its own, so
  // only its free can release them.
  ASSERT_EQ(qz::SetBlockDebugging(1), 0);
  void* block = nullptr;
  ASSERT_EQ(qz::AllocateBlockOnAnyThread(24, &block), 0);
  void* newest = nullptr;
  ASSERT_EQ(qz::kBlockDebugSuite.GetFirstBlock(&newest), 0);
  EXPECT_EQ(newest, block);
  {
    PixelsPtr image = Pixels::Make(2, 3, false, kRGB, Pixels::kChunky, false, 4, false);
    auto record = boost::shared_ptr<PixelData>(new PixelData);
    record->kind = PixelData::kPlugin;
    record->buffer = static_cast<uint8_t*>(block);
    image->data = record;
    std::thread releaser([held = std::move(image)]() mutable { held.reset(); });
    releaser.join();
  }
  EXPECT_EQ(qz::kBlockDebugSuite.GetFirstBlock(&newest), 0);
  EXPECT_EQ(newest, nullptr);
  EXPECT_EQ(qz::g.outstandingBlocks, 0);
  EXPECT_EQ(qz::SetBlockDebugging(0), 0);
}

TEST(Pixels, CreateInMemoryPixelsDecodesTheFileOrReportsWhy) {
  PixelsPtr model = Pixels::Make(40, 30, false, kRGB, Pixels::kChunky, true, -1, false);
  int32_t error = 12345;
  EXPECT_FALSE(model->CreateInMemoryPixels(true, &error)); // no path
  EXPECT_EQ(error, 12345);

  PixelsPtr missing = Pixels::Make(model, Tarvo::CString(TempPath("missing.jpg").c_str()));
  EXPECT_FALSE(missing->CreateInMemoryPixels(true, &error));
  EXPECT_EQ(error, -43);

  const std::string text = TempPath("text.jpg");
  FILE* f = std::fopen(text.c_str(), "wb");
  std::fputs("no image in here", f);
  std::fclose(f);
  PixelsPtr noImage = Pixels::Make(model, Tarvo::CString(text.c_str()));
  EXPECT_FALSE(noImage->CreateInMemoryPixels(false, &error));
  EXPECT_EQ(error, -108);

  const std::string jpeg = TempPath("image.jpg");
  WriteJpeg(jpeg, 40, 30);
  PixelsPtr backed = Pixels::Make(model, Tarvo::CString(jpeg.c_str()));
  PixelsPtr decoded = backed->CreateInMemoryPixels(true, &error);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(decoded->width, 40u);
  EXPECT_EQ(decoded->height, 30u);
  EXPECT_EQ(decoded->channels, 4); // RGB with a filler byte first
  EXPECT_EQ(decoded->format, Pixels::kChunky);
  EXPECT_TRUE(decoded->colorManaged); // from the file-backed buffer
  EXPECT_TRUE(decoded->path.IsEmpty());
  EXPECT_FALSE(backed->data); // the buffer itself stays file-backed
  PixelsPtr again = backed->CreateInMemoryPixels(true, nullptr);
  ASSERT_TRUE(again);
  EXPECT_NE(again, decoded);
  EXPECT_EQ(0, std::memcmp(again->Base(), decoded->Base(), decoded->ByteCount()));
}
