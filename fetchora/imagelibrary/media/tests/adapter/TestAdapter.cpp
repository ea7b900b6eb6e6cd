// A file-format adapter module for the media tests. Its one reader takes
// the extension "fake": such a file is a text line "width height channels
// hres vres" and, after the line, an optional XMP packet. The reader's XMP
// is kept in "<file>.xmp" beside the file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <QString>

#include "fetchora/imagelibrary/media/VQPluginSupport.h"

namespace {

// Hands out the address of one static empty object as an opaque reader handle, which the other
// entry points accept without looking at it. A successful read builds a FakeImage on the heap that
// goes back through the image release call; an XMP packet is a strdup block with its own release
// call, which uses free. Writing XMP changes the side file alone, so a later image read still
// returns the packet embedded in the image file.
struct Reader {};
Reader gReader;

// The pointer from xmpPacket() points into `xmp` and is valid only while the image lives.
class FakeImage final : public VQADImage {
public:
  int32_t w = 0, h = 0, c = 0;
  float hr = 0, vr = 0;
  std::string xmp;
  int32_t width() const override { return w; }
  int32_t height() const override { return h; }
  int32_t channels() const override { return c; }
  float horizontalResolution() const override { return hr; }
  float verticalResolution() const override { return vr; }
  const char* xmpPacket() const override { return xmp.c_str(); }
};

std::string Utf8(const char16_t* path) {
  return QString::fromUtf16(path).toStdString();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void VQPlugin_VQADFindReader(const char* extension, VQADReader** reader) {
  *reader = std::strcmp(extension, "fake") == 0 ? reinterpret_cast<VQADReader*>(&gReader) : nullptr;
}

__attribute__((visibility("default"))) uint8_t VQPlugin_VQADFFRead(VQADReader*, const char* path, const char16_t*,
                                                                   VQADImage** image) {
  std::ifstream in(path);
  auto* result = new FakeImage;
  // Five numbers are required; with fewer the half-filled image is deleted and `*image` is not
  // written.
  if (!(in >> result->w >> result->h >> result->c >> result->hr >> result->vr)) {
    delete result;
    return 0;
  }
  std::stringstream rest;
  rest << in.rdbuf();
  result->xmp = rest.str();
  // The line break after the numbers is still in the stream at this point and would otherwise
  // start the packet.
  while (!result->xmp.empty() && (result->xmp.front() == '\n' || result->xmp.front() == ' '))
    result->xmp.erase(0, 1);
  *image = result;
  return 1;
}

__attribute__((visibility("default"))) void VQPlugin_VQADReleaseVQADImage(VQADImage* image) { delete image; }

__attribute__((visibility("default"))) bool VQPlugin_VQADReadXMP(VQADReader*, const char16_t* path, char** packet) {
  std::ifstream in(Utf8(path) + ".xmp");
  if (!in)
    return false;
  std::stringstream text;
  text << in.rdbuf();
  *packet = strdup(text.str().c_str());
  return true;
}

__attribute__((visibility("default"))) void VQPlugin_VQADReleaseXMPData(char* packet) { std::free(packet); }

__attribute__((visibility("default"))) bool VQPlugin_VQADDoesWriteXMP(VQADReader*) { return true; }

__attribute__((visibility("default"))) bool VQPlugin_VQADWriteXMP(VQADReader*, const char16_t* path, const char* packet) {
  std::ofstream out(Utf8(path) + ".xmp");
  out << packet;
  // False when the side file could not be opened.
  return static_cast<bool>(out);
}
}
