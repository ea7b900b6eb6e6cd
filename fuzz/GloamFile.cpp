// Fuzz target: arbitrary bytes as a raw file and the XMP sidecar beside it,
// read whole by the raw converter as the program reads a raw it shows: the
// support check, the settings digest and flags (from the sidecar), the
// image information, the XMP packet, the preview digest, the draft and the
// picture at a thumbnail's or a preview's size. The first byte picks the
// raw extension and the size; the next two give the sidecar's length
// (0: none), taken from the end of the input; the rest is the raw file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "formats/handlers/GloamConverter.h"
#include "fuzz/FuzzFolder.h"
#include "platform/xmp/XmpFileFormats.h"

namespace {
bool Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3)
    return 0;
  static const std::string base = fuzz::ScratchStem("fuzz-gloam-file-");
  static const char* const kExtensions[] = {".dng", ".nef", ".cr2", ".arw", ".orf", ".raf", ".rw2", ".pef"};
  static const int32_t kSizes[] = {0, 64, 256, 1024};
  const std::string path = base + kExtensions[data[0] & 7];
  const std::string sidecar = plat::xmp::files::SidecarPath(path);
  const size_t sidecarBytes = std::min<size_t>(size_t(data[1]) << 8 | data[2], size - 3);
  const uint8_t* raw = data + 3;
  const size_t rawBytes = size - 3 - sidecarBytes;
  if (!Write(path, raw, rawBytes))
    return 0;
  if (sidecarBytes > 0 && !Write(sidecar, raw + rawBytes, sidecarBytes))
    return 0;
  const int32_t pictureSize = kSizes[(data[0] >> 3) & 3];
  const struct {
    uint32_t flags;
    int32_t imageSize, thumbnailMode;
  } requests[] = {
      {Velmira::kGLSupportCheck | Velmira::kGLSettingsDigest | Velmira::kGLSettingsFlags | Velmira::kGLImageInfo |
           Velmira::kGLXMPPacket | Velmira::kGLPreviewDigest,
       0, 0},
      {Velmira::kGLDraftImage, 1, 1},
      // A large thumbnail (size 0) or a picture of a given size.
      {Velmira::kGLFullImage, pictureSize, pictureSize == 0 ? 256 : 0},
  };
  for (const auto& asked : requests) {
    Velmira::TGLRequest request;
    request.file.ref.path = path;
    request.flags = asked.flags;
    request.imageKind = 16;
    request.imageSize = asked.imageSize;
    request.thumbnailMode = asked.thumbnailMode;
    Velmira::gloam_converter_detail::ProcessRequest(&request);
    Velmira::GloamBlockRelease(request.xmp);
    Velmira::GloamBlockRelease(request.pixels);
  }
  ::unlink(path.c_str());
  ::unlink(sidecar.c_str());
  return 0;
}
