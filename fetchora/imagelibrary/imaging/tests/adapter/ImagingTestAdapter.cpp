// A plug-in support module for the imaging tests. Its reader takes the
// extensions "pix" and "jpg": a ".pix" file is a text line "width height
// channels [row bytes]" and reads as pixels (x + y) * channels + channel.
// It records what start-up hands it, for the tests to ask.
#include "fetchora/imagelibrary/media/VQPluginSupport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Exports the plug-in entry points as unmangled C symbols, so that a loader can look them up by
// name. The setter calls store a path and two callbacks in file-level globals, and VQADInit sends
// one message through each callback, so they have to be set before it. VQADFindReader hands out
// one shared reader, VQADFFRead builds a heap image from a text file, the image functions read
// that image, and the release call deletes it. The Test_ functions give the recorded path and
// counts back.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Holds no state: only the address of gReader matters, handed out as a non-null token that the
// functions here never look into.
struct Reader {};
Reader gReader;

class PixImage final : public VQADImage {
public:
  int32_t w = 0, h = 0, c = 0, rowBytes = 0;
  std::vector<uint8_t> data;
  int32_t width() const override { return w; }
  int32_t height() const override { return h; }
  int32_t channels() const override { return c; }
  float horizontalResolution() const override { return 0; }
  float verticalResolution() const override { return 0; }
  const char* xmpPacket() const override { return nullptr; }
};

std::string gPluginPath;
int gInits = 0;
int gUnInits = 0;
VQADSplashFunct gSplash = nullptr;
VQADLogFunct gLog = nullptr;

int32_t CopyList(const char* list, char* buffer)
{
  // The size counts the closing NUL, so "PIX,JPG" gives 8. With a null buffer only the size is
  // returned, so a caller can ask for it before it allocates.
  const int32_t size = static_cast<int32_t>(std::strlen(list)) + 1;
  if (buffer)
    std::memcpy(buffer, list, static_cast<size_t>(size));
  return size;
}

} // namespace

TEST_EXPORT void VQPlugin_VQADSetUpdateSplashFunct(VQADSplashFunct f) { gSplash = f; }
TEST_EXPORT void VQPlugin_VQADSetUpdateLogfunct(VQADLogFunct f) { gLog = f; }
TEST_EXPORT void VQPlugin_VQADSetPluginPath(const char* folders) { gPluginPath = folders ? folders : ""; }
TEST_EXPORT int32_t VQPlugin_VQADInit()
{
  ++gInits;
  if (gSplash)
    gSplash("$$$/Test/Splash=Loading test plug-ins");
  if (gLog)
    gLog(3, "$$$/Test/Log=Test plug-ins loaded");
  return 0;
}
TEST_EXPORT int32_t VQPlugin_VQADUnInit()
{
  ++gUnInits;
  return 7;
}
TEST_EXPORT int32_t VQPlugin_VQADGetExtns(char* buffer) { return CopyList("PIX,JPG", buffer); }
TEST_EXPORT int32_t VQPlugin_VQADGetExtnsForReader(VQADReader*, char* buffer) { return CopyList("DCR,Pix", buffer); }

// The match is exact and case-sensitive: "pix" finds the reader, "PIX" gives null. "dcr" is
// accepted too, although only the per-reader list names it.
TEST_EXPORT void VQPlugin_VQADFindReader(const char* extension, VQADReader** reader)
{
  *reader = std::strcmp(extension, "pix") == 0 || std::strcmp(extension, "jpg") == 0 ||
                     std::strcmp(extension, "dcr") == 0
                ? reinterpret_cast<VQADReader*>(&gReader)
                : nullptr;
}

TEST_EXPORT uint8_t VQPlugin_VQADFFRead(VQADReader*, const char* path, const char16_t*, VQADImage** image)
{
  FILE* f = std::fopen(path, "r");
  if (!f)
    return 0;
  int w = 0, h = 0, c = 0, rowBytes = 0;
  const int n = std::fscanf(f, "%d %d %d %d", &w, &h, &c, &rowBytes);
  std::fclose(f);
  // The fourth number may be missing, the first three may not. At most 2^25 pixels pass, so 8192 x
  // 4096 is just accepted.
  if (n < 3 || w <= 0 || h <= 0 || c < 0 || c > 8 || int64_t(w) * h * 8 > (int64_t(1) << 28))
    return 0;
  auto* result = new PixImage;
  result->w = w, result->h = h, result->c = c;
  result->rowBytes = n == 4 ? rowBytes : w * c;
  // The fill value stays in each byte the loop does not write. For "4 2 3 16" a row has 4 * 3 = 12
  // pixel bytes and then 4 bytes of 0xEE.
  result->data.assign(size_t(std::max(result->rowBytes, w * c)) * h, 0xEE);
  // With 3 channels, channel 1 of the pixel at x = 1, y = 2 is (1 + 2) * 3 + 1 = 10; values above
  // 255 wrap. Samples beyond the row bytes are left out.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < c; ++k)
        if (int64_t(x) * c + k < result->rowBytes)
          result->data[size_t(y) * result->rowBytes + size_t(x) * c + k] = uint8_t((x + y) * c + k);
  *image = result;
  return 1;
}

TEST_EXPORT void VQPlugin_VQADGetVQADImageSize(VQADImage* image, int32_t* width, int32_t* height)
{
  *width = image->width();
  *height = image->height();
}
TEST_EXPORT int32_t VQPlugin_VQADGetVQADImageChannels(VQADImage* image) { return image ? image->channels() : 0; }
TEST_EXPORT int32_t VQPlugin_VQADGetVQADImageBytesPerPixel(VQADImage* image) { return image ? image->channels() : 0; }
TEST_EXPORT int32_t VQPlugin_VQADGetVQADImageRowBytes(VQADImage* image)
{
  // The cast relies on the image having come from VQADFFRead, which makes a PixImage.
  return image ? static_cast<PixImage*>(image)->rowBytes : 0;
}
TEST_EXPORT void VQPlugin_VQADGetVQADImageData(VQADImage* image, const uint8_t** data)
{
  *data = static_cast<PixImage*>(image)->data.data();
}
TEST_EXPORT void VQPlugin_VQADReleaseVQADImage(VQADImage* image) { delete image; }

// What the tests ask.
TEST_EXPORT const char* Test_PluginPath() { return gPluginPath.c_str(); }
TEST_EXPORT int Test_InitCount() { return gInits; }
TEST_EXPORT int Test_UnInitCount() { return gUnInits; }
