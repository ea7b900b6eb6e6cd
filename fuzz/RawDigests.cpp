// Fuzz target: the two digests the file-system model keeps for a raw file
// (of its preview and of its converter settings), asked of the raw
// converter as the model asks them. The input is a raw file and its XMP
// sidecar: the first byte picks the raw's extension, the next two give the
// sidecar's length, the sidecar follows and the raw is the rest. Equal
// inputs give equal digests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "formats/handlers/GloamConverter.h"
#include "fuzz/FuzzFolder.h"

namespace {

bool Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

struct Digests {
  int32_t result;
  uint8_t preview[16];
  uint8_t settings[16];
};

Digests Ask(const std::string& path) {
  Velmira::TGLRequest request;
  request.file.ref.path = path;
  request.flags = Velmira::kGLSettingsDigest | Velmira::kGLPreviewDigest;
  Digests d;
  d.result = Velmira::gloam_converter_detail::ProcessRequest(&request);
  std::memcpy(d.preview, request.previewDigest, 16);
  std::memcpy(d.settings, request.settingsDigest, 16);
  Velmira::GloamBlockRelease(request.xmp);
  Velmira::GloamBlockRelease(request.pixels);
  return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3)
    return 0;
  static const std::string base = fuzz::ScratchStem("fuzz-raw-digests-");
  static const char* const kExtensions[] = {".dng", ".nef", ".cr2", ".arw"};
  const std::string raw = base + kExtensions[data[0] & 3];
  const std::string sidecar = base + ".xmp";
  const size_t sidecarLength = std::min<size_t>(size - 3, size_t(data[1]) | size_t(data[2]) << 8);
  if (!Write(sidecar, data + 3, sidecarLength) ||
      !Write(raw, data + 3 + sidecarLength, size - 3 - sidecarLength))
    return 0;
  const Digests first = Ask(raw);
  const Digests second = Ask(raw);
  if (first.result != second.result || std::memcmp(first.preview, second.preview, 16) != 0 ||
      std::memcmp(first.settings, second.settings, 16) != 0)
    std::abort();
  ::unlink(raw.c_str());
  ::unlink(sidecar.c_str());
  return 0;
}
