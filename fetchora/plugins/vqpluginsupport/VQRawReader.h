// The plug-in support module's raw reader: camera raw files through LibRaw.
//
// A raw file reads as its largest embedded preview, decoded, or when it has
// none as a half-size development, in unpadded 8-bit RGB rows. Its XMP lives
// in the sidecar "<name>.xmp" beside it, replaced only by renaming a
// finished temporary file over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fetchora/imagelibrary/media/VQPluginSupport.h"

namespace vqps {

class RawImage final : public VQADImage {
public:
  int32_t width() const override { return mWidth; }
  int32_t height() const override { return mHeight; }
  int32_t channels() const override { return 3; }
  float horizontalResolution() const override { return 0.0f; }
  float verticalResolution() const override { return 0.0f; }
  const char* xmpPacket() const override { return mXMP.c_str(); }

  int32_t rowBytes() const { return mWidth * 3; }
  const uint8_t* data() const { return mPixels.data(); }

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  std::vector<uint8_t> mPixels;
  std::string mXMP;
};

// The largest pixel memory an image may take.
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 31;

// The comma-separated raw extensions, lower case.
const std::string& RawExtensions();
bool IsRawExtension(const char* extension);

// Null when the file cannot be read.
RawImage* ReadRawFile(const char* path);
RawImage* ReadRawMemory(const void* bytes, size_t length);
// A JPEG decoded into 8-bit RGB; false for anything else.
bool DecodeJpeg(const uint8_t* bytes, size_t length, RawImage& out);

std::string SidecarPath(const std::string& path);
bool ReadSidecar(const std::string& path, std::string& packet);
bool WriteSidecar(const std::string& path, const std::string& packet);

} // namespace vqps
