// Fuzz target: any bytes as a file whose XMP is read, as a listing reads
// every file's. The first byte picks the file's extension, which decides
// the XMP files' open options and whether the camera values of the EXIF
// are merged in; JPEG files go through the JPEG handler as the program
// sends them. Whatever is found is walked and its thumbnails decoded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "common/ZFileSpec.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/XMPExtraction.h"
#include "platform/xmp/TXMPIterator.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  static const bool started = Velmira::DocmiraInitialize();
  if (!started)
    std::abort();
  static const char* const kExtensions[] = {"jpg", "tif", "png", "psd", "jp2",
                                            "mp4", "pdf", "dng", "svg", "bin"};
  const unsigned which = data[0] % 10;
  const std::string path =
      fuzz::ScratchStem("fuzz-xmp-from-file-") + "." + kExtensions[which];
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  Velmira::FBFileFormatPtr jpeg = which == 0 ? Velmira::FBJPEGFormat::Instance() : Velmira::FBFileFormatPtr();
  TXMPMeta<std::string> xmp;
  bool own = false;
  const int32_t result =
      Velmira::ExtractXMPFromFile(jpeg.get(), ZFileSpec(Tarvo::CString::FromUTF8(path)), xmp, true, &own);
  if (result < Velmira::kXMPNone || result > Velmira::kXMPWritable)
    std::abort();
  if (result == Velmira::kXMPNone && own)
    std::abort(); // a property of its own in a file with no XMP
  if (result != Velmira::kXMPNone) {
    std::size_t count = 0;
    TXMPIterator<std::string> it(xmp, 0);
    std::string ns, property, value;
    while (it.Next(&ns, &property, &value) && count < 100000)
      ++count;
    for (const Velmira::PixelsPtr& pixels :
         {Velmira::GrabXMPThumbnail(xmp), Velmira::GrabXMPThumbnailForPage(xmp, 1)})
      if (pixels && (!pixels->Base() || pixels->width == 0 || pixels->height == 0))
        std::abort();
  }
  ::unlink(path.c_str());
  return 0;
}
