//===- formats/handlers/eps/DSCReader.h - PostScript file recognition -----===//
//
// Recognises PostScript and encapsulated PostScript files from their
// structuring comments, without interpreting any PostScript: the "%!PS"
// header (directly, or inside the binary EPS wrapper that begins with the
// bytes C5 D0 D3 C6 and locates the PostScript section), the bounding box
// (the high-resolution box when given, "(atend)" looked up in the
// trailer), the creator, the page count, the kind of file (EPSF, the FN
// vector-drawing product's files, DCS 1 and 2 separations) and the first
// XMP packet.
//
// Only the head and the tail of the section are read: the header comments
// and the XMP packet are looked for in the first kHeadBytes, trailer
// comments in the last kTailBytes. Every number is checked; a box must be
// finite and have a positive width and height.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_EPS_DSCREADER_H
#define FORMATS_HANDLERS_EPS_DSCREADER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velmira {

/// Bits of DSCInfo::psFlags.
enum : uint32_t {
  kDSCEncapsulated = 0x2, // "EPSF-" in the header line
  kDSCFNFile = 0x4,       // written by the FN product ("Fennic" creator)
  kDSCSeparations = 0x100, // DCS plate comments
};

struct DSCInfo {
  uint64_t psOffset = 0; // the PostScript section within the file
  uint64_t psLength = 0;
  std::string creator;
  uint32_t psFlags = 0;
  bool hasBoundingBox = false;
  float left = 0, bottom = 0, right = 0, top = 0; // points
  int32_t pages = 0;
  int32_t fnVersion = 0;
  int32_t dcsVersion = 0;
  std::string xmp; // the first packet, "<?xpacket begin" to its end processing instruction
};

class DSCReader {
public:
  static constexpr size_t kHeadBytes = 4u << 20;
  static constexpr size_t kTailBytes = 64u << 10;

  /// The PostScript section of a file whose first bytes are given: the
  /// binary wrapper's section, or the whole file. False when a wrapper's
  /// section lies outside the file.
  static bool LocateSection(const uint8_t* first, size_t size, uint64_t fileSize, uint64_t& offset,
                            uint64_t& length);
  /// Recognises a section from its first bytes (head) and its last bytes
  /// (tail; may overlap head or be empty). False when it is not PostScript.
  static bool ReadSection(const uint8_t* head, size_t headSize, uint64_t sectionLength, const uint8_t* tail,
                          size_t tailSize, DSCInfo& info);
  /// A whole file in memory.
  static bool ReadBuffer(const uint8_t* data, size_t size, DSCInfo& info);
  /// A file on disk (its head and tail only).
  static bool ReadFile(const std::string& path, DSCInfo& info);
  /// The first complete XMP packet in the bytes, or empty.
  static std::string FindXMPPacket(const char* data, size_t size);
};

} // namespace Velmira

#endif
