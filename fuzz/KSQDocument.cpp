// Fuzz target: arbitrary bytes as an editor document or TIFF file, opened
// by the document library and rendered small, with its alpha channels,
// attributes and XMP.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "formats/handlers/KSQLibrary.h"
#include "fuzz/FuzzFolder.h"

namespace {
// Takes what the XMP stream hands over and drops it, returning 0 whatever the length, so the
// packet is written out without being kept.
int32_t Sink(void*, void*, uint64_t) { return 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once per process: each input overwrites the same file, and the scratch folder goes at
  // exit, so nothing is unlinked here.
  static const std::string path = fuzz::ScratchStem("fuzz-ksq-") + ".vqd";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data, 1, size, f);
  // Closing flushes the buffered bytes; the library opens the file by its path and could otherwise
  // find it short.
  std::fclose(f);
  KSQString* s = nullptr;
  KSQCreateStringUTF8(&s, path.c_str());
  KSQImage* image = nullptr;
  if (KSQCreateImageFromFile(&image, s) == 0) {
    KSQPixels* composite = nullptr;
    // Each result is used and released only inside the branch where its call gave 0, so a failed
    // step skips just its own part.
    if (KSQGetImageComposite(image, &composite) == 0) {
      KSQPixels* thumb = nullptr;
      if (KSQGetPixelsThumbnail(composite, &thumb, 64, 0) == 0) {
        KSQColorSpace* rgb = nullptr;
        KSQCreateColorSpace(&rgb, 3, nullptr, 0);
        KSQConvertPixels(thumb, rgb, 8);
        KSQRelease(rgb);
        KSQRelease(thumb);
      }
      KSQRelease(composite);
    }
    KSQAlphaChannel* alpha = nullptr;
    if (KSQGetImageAlphaChannel(image, 0, &alpha) == 0) {
      KSQPixels* pixels = nullptr;
      // The status is not looked at; the null test on pixels below decides whether a thumbnail is
      // tried.
      KSQGetAlphaChannelPixels(alpha, &pixels);
      KSQPixels* thumb = nullptr;
      if (pixels && KSQGetPixelsThumbnail(pixels, &thumb, 16, -1) == 0)
        KSQRelease(thumb);
      KSQRelease(pixels);
      KSQRelease(alpha);
    }
    KSQStreamProcs procs;
    procs.readOrWrite = Sink;
    KSQStream* stream = nullptr;
    KSQCreateWriteStream(&stream, &procs, nullptr);
    KSQGetImageXMPStream(image, stream);
    KSQRelease(stream);
    KSQRelease(image);
  }
  KSQRelease(s);
  return 0;
}
