// JpegDecode.cpp - feeds arbitrary bytes to the JPEG decoder: header, then full or reduced content.
//
// The first byte picks the options (reduced size, leniency, output colour
// space); the rest is the stream. The host's memory manager refuses to go
// past a budget, as a real host may, and images too large to hold in a test
// are only parsed.
#include "formats/jpeg/DexJPEG.h"
#include "formats/jpeg/testing/JpegTesting.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kBudget = 512ull << 20;
constexpr uint64_t kMaxPixels = 8ull << 20;

uint64_t gInUse = 0;

void* BudgetAllocate(void*, uint32_t size, uint8_t) {
  if (gInUse + size > kBudget) return nullptr;
  auto* block = static_cast<uint64_t*>(std::malloc(size + 16u));
  if (!block) return nullptr;
  block[0] = size;
  gInUse += size;
  return block + 2;
}

void BudgetRelease(void*, void* pointer, uint8_t) {
  if (!pointer) return;
  auto* block = static_cast<uint64_t*>(pointer) - 2;
  gInUse -= block[0];
  std::free(block);
}

int gWarnings = 0;
uint8_t Warning(void*, DexJPEGResult) { return ++gWarnings < 64; }

std::vector<uint8_t> gSegment;
void SegmentInit(void*, uint8_t, uint16_t length, uint8_t** buffer) {
  gSegment.resize(length + 1u);
  *buffer = gSegment.data();
}
void SegmentProcess(void*, uint8_t, uint16_t, uint8_t*, uint8_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  DexJPEGMemoryManager memory = {nullptr, &BudgetAllocate, &BudgetRelease};
  DexJPEGLibInit(memory, defaultDexJPEGTaskManager);
  const uint8_t options = data[0];
  jpegtest::MemorySource source{data + 1, size - 1};
  const DexJPEGReader reader = source.Reader();
  DexJPEGDecodeOptions decode{1, 1};
  if (options & 1) {
    // A reduced decode: one pixel per block, a quarter or a half, as the last
    // byte (most often the end marker's) picks.
    static const DexJPEGDecodeOptions kReduced[3] = {{8, 8}, {4, 4}, {2, 2}};
    decode = kReduced[data[size - 1] % 3];
  }
  DexJPEGWarningHandler warnings{nullptr, &Warning};
  gWarnings = 0;
  DexJPEGDecoder* decoder = nullptr;
  if (DexJPEGDecoderCreate(reader, decode, (options >> 1) & 1, (options & 4) ? &warnings : nullptr, &decoder) != 0) {
    DexJPEGLibTerminate();
    return 0;
  }
  DexJPEGMetaDataHandler segments{nullptr, &SegmentInit, &SegmentProcess};
  DexJPEGHeader header{};
  DexJPEGResult r = DexJPEGDecoderReadHeader(decoder, (options & 8) ? &segments : nullptr, &header);
  const uint64_t pixels = uint64_t(header.width) * header.height;
  if (r == 0 && pixels > 0 && pixels <= kMaxPixels) {
    const DexJPEGColorSpace space = DexJPEGColorSpace((options >> 4) & 7);
    std::vector<uint8_t> image(pixels * 4);
    DexJPEGImageContent content{};
    for (int i = 0; i < 4; ++i) content.channels[i] = image.data() + i;
    content.pixelStride = 4;
    content.rowStride = int32_t(header.width) * 4;
    content.channelCount = 4;
    if (options & 0x80) {  // planar layout
      for (int i = 0; i < 4; ++i) content.channels[i] = image.data() + uint64_t(i) * pixels;
      content.pixelStride = 1;
      content.rowStride = header.width;
    }
    DexJPEGDecoderReadContent(decoder, space, content);
  }
  DexJPEGDecoderRelease(decoder);
  DexJPEGLibTerminate();
  return 0;
}
