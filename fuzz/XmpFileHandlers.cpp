// Fuzz target: the XMP-in-files handlers and the packet scan. The first byte
// picks the handler; the rest is the file. Each reads the file, and the
// writing handlers work out the edits that would put a small packet in; a
// JPEG's and a TIFF's also those that carry an edit into their EXIF and
// IPTC.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xmp/TXMPMeta.h"
#include "platform/xmp/XMPClient.h"
#include "platform/xmp/XmpFileFormats.h"
#include "platform/xmp/XmpLegacy.h"

using namespace plat::xmp::files;

namespace {

/// An edit of every value the EXIF and IPTC mirror.
const TXMPMeta<std::string>& Edited() {
  static const TXMPMeta<std::string>* const sMeta = [] {
    auto* meta = new TXMPMeta<std::string>();
    meta->SetProperty(kXMP_NS_TIFF, "Orientation", "6");
    meta->SetProperty(kXMP_NS_EXIF, "DateTimeOriginal", "2013-01-31T20:00:00-01:00");
    meta->SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", "Harbour \xC3\xA0 l'aube");
    meta->SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Dawn");
    meta->SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", "CC BY");
    meta->AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ana Lima");
    meta->AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "Boats");
    meta->AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, std::string(70, 'k').c_str());
    return meta;
  }();
  return *sMeta;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const int which = data[0] % 7;
  MemorySource source(data + 1, size - 1);
  Found found;
  std::vector<Edit> edits;
  const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  switch (which) {
  case 0:
    ReadJPEG(source, found);
    if (EditJPEG(source, packet, std::string(70000, 'e'), std::string(32, 'A'), edits)) {
      ReconcileJPEGLegacy(source, nullptr, Edited(), edits);
      std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.removed < b.removed;
      });
    }
    break;
  case 1:
    ReadTIFF(source, found);
    {
      std::vector<TIFFEntry> entries;
      std::vector<Edit> inPlace;
      ReconcileTIFFLegacy(source, nullptr, Edited(), entries, inPlace);
      if (EditTIFF(source, packet, edits, entries)) {
        edits.insert(edits.end(), inPlace.begin(), inPlace.end());
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
          return a.offset != b.offset ? a.offset < b.offset : a.removed < b.removed;
        });
      }
    }
    break;
  case 2:
    ReadPNG(source, found);
    EditPNG(source, packet, edits);
    break;
  case 3:
    ReadDocument(source, found);
    EditDocument(source, packet, edits);
    break;
  case 4:
    ReadMPEG4(source, found);
    EditMPEG4(source, packet, edits);
    break;
  case 5: ScanPackets(source, false, found); break;
  default:
    DetectKind(source, "nef");
    DetectKind(source, "jpg");
    break;
  }
  // Edits must lie inside the file, in order, without overlapping.
  uint64_t end = 0;
  for (const Edit& e : edits) {
    if (e.offset < end || e.offset > source.Size() || e.removed > source.Size() - e.offset)
      __builtin_trap();
    end = e.offset + e.removed;
  }
  return 0;
}
