// The plug-in support module: its entries, with C linkage.
//
// One reader, for camera raw files. The folder list given by the program is
// kept; no code is ever loaded from it.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <QString>

#include "fetchora/plugins/vqpluginsupport/VQRawReader.h"

#define VQ_EXPORT extern "C" __attribute__((visibility("default")))

struct VQADReader {
  int kind;
};

namespace {

// The one reader handle the module gives out. The entries compare its address and do not look
// inside, so it has to stay a single static object, and a caller must not free it.
VQADReader gRawReader{1};
std::mutex gLock;
std::string gPluginPath;
VQADSplashFunct gSplash = nullptr;
VQADLogFunct gLog = nullptr;

std::string Utf8(const char16_t* path) {
  return path != nullptr ? QString::fromUtf16(path).toStdString() : std::string();
}

// Null buffer: bytes needed; else the list copied in.
int32_t CopyList(const std::string& list, char* buffer) {
  // The count includes the ending zero: the list "3fr,ari" has 7 characters and gives 8. The
  // buffer's size is not passed in, so a caller asks with null first and then brings at least that
  // many bytes.
  const int32_t needed = list.empty() ? 0 : static_cast<int32_t>(list.size() + 1);
  if (buffer != nullptr && needed > 0)
    std::memcpy(buffer, list.c_str(), list.size() + 1);
  return needed;
}

// Valid for images made by VQPlugin_VQADFFRead, which are RawImage objects; the cast is needed to
// reach that class's own rowBytes and data.
vqps::RawImage* AsRaw(VQADImage* image) { return static_cast<vqps::RawImage*>(image); }

} // namespace

VQ_EXPORT void VQPlugin_VQADSetUpdateSplashFunct(VQADSplashFunct funct) { gSplash = funct; }
VQ_EXPORT void VQPlugin_VQADSetUpdateLogfunct(VQADLogFunct funct) { gLog = funct; }
VQ_EXPORT void VQPlugin_VQADSetPluginPath(const char* folders) {
  std::lock_guard<std::mutex> lock(gLock);
  gPluginPath = folders != nullptr ? folders : "";
}
VQ_EXPORT int32_t VQPlugin_VQADInit() {
  // The status text appears only if the callback was set before this call.
  if (gSplash != nullptr)
    gSplash("$$$/VQPluginSupport/RawReader=Raw reader"); // the host localises status keys
  return 0;
}
VQ_EXPORT int32_t VQPlugin_VQADUnInit() { return 0; }

VQ_EXPORT int32_t VQPlugin_VQADGetExtns(char* buffer) { return CopyList(vqps::RawExtensions(), buffer); }

VQ_EXPORT void VQPlugin_VQADFindReader(const char* extension, VQADReader** reader) {
  // An extension outside the list yields a null reader; the match is exact, so "DCR" does too.
  if (reader != nullptr)
    *reader = vqps::IsRawExtension(extension) ? &gRawReader : nullptr;
}

VQ_EXPORT int32_t VQPlugin_VQADGetExtnsForReader(VQADReader* reader, char* buffer) {
  return reader == &gRawReader ? CopyList(vqps::RawExtensions(), buffer) : 0;
}

// The narrow path is the one read; the UTF-16 one is ignored. The result is cleared before the
// reader is checked, so a refused read leaves null there. On 1 the caller owns the image until it
// passes it to VQPlugin_VQADReleaseVQADImage.
VQ_EXPORT uint8_t VQPlugin_VQADFFRead(VQADReader* reader, const char* path, const char16_t*, VQADImage** image) {
  if (image == nullptr)
    return 0;
  *image = nullptr;
  if (reader != &gRawReader)
    return 0;
  *image = vqps::ReadRawFile(path);
  return *image != nullptr ? 1 : 0;
}

VQ_EXPORT void VQPlugin_VQADGetVQADImageSize(VQADImage* image, int32_t* width, int32_t* height) {
  *width = image != nullptr ? image->width() : 0;
  *height = image != nullptr ? image->height() : 0;
}
VQ_EXPORT int32_t VQPlugin_VQADGetVQADImageChannels(VQADImage* image) { return image != nullptr ? image->channels() : 0; }
VQ_EXPORT int32_t VQPlugin_VQADGetVQADImageBytesPerPixel(VQADImage* image) { return image != nullptr ? 3 : 0; }
VQ_EXPORT int32_t VQPlugin_VQADGetVQADImageRowBytes(VQADImage* image) {
  return image != nullptr ? AsRaw(image)->rowBytes() : 0;
}
// The pointer looks into the image's own pixel vector and dies with the image.
VQ_EXPORT void VQPlugin_VQADGetVQADImageData(VQADImage* image, const uint8_t** data) {
  *data = image != nullptr ? AsRaw(image)->data() : nullptr;
}
VQ_EXPORT void VQPlugin_VQADReleaseVQADImage(VQADImage* image) { delete image; }

// The path is the raw file's; ReadSidecar derives the sidecar's name from it. The packet is a
// malloc copy because VQPlugin_VQADReleaseXMPData gives it back with free.
VQ_EXPORT bool VQPlugin_VQADReadXMP(VQADReader* reader, const char16_t* path, char** packet) {
  if (reader != &gRawReader || packet == nullptr)
    return false;
  std::string text;
  if (!vqps::ReadSidecar(Utf8(path), text))
    return false;
  *packet = static_cast<char*>(std::malloc(text.size() + 1));
  if (*packet == nullptr)
    return false;
  std::memcpy(*packet, text.c_str(), text.size() + 1);
  return true;
}
VQ_EXPORT void VQPlugin_VQADReleaseXMPData(char* packet) { std::free(packet); }

VQ_EXPORT bool VQPlugin_VQADDoesWriteXMP(VQADReader* reader) { return reader == &gRawReader; }
VQ_EXPORT bool VQPlugin_VQADWriteXMP(VQADReader* reader, const char16_t* path, const char* packet) {
  if (reader != &gRawReader || packet == nullptr)
    return false;
  return vqps::WriteSidecar(Utf8(path), packet);
}
