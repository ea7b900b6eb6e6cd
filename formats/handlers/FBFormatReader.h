//===- formats/handlers/FBFormatReader.h - Start-up and the reader --------===//
//
// FBFormatReader starts and stops the format layer (the engines, the
// plug-in host, the built-in handlers) and is the front end through which
// the rest of the program turns a file into pixels: a draft (a quick,
// usually embedded, small image) or a proof (a rendition at a requested
// size in the default RGB space, or with its profile attached).
//
// Every read runs under the read budget (platform/budget/ReadBudget.h):
// for its length the request (a proof's size, a draft's 256; 0 or a size
// past any picture for the full image) is this thread's
// plat::budget::Current(), so that each handler and the libraries it calls
// decode at that size and keep the budget's limits where they allocate.
//
// Reading is re-entrant and keeps no state between calls; handlers are
// shared. On the proof path only a user cancel (Tarvo::CAbort) and an
// out-of-memory system error (Tarvo::CSystemError -108) reach the caller;
// the draft path swallows every exception. Pixels with a zero side are
// never returned.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_FBFORMATREADER_H
#define FORMATS_HANDLERS_FBFORMATREADER_H

#include "formats/handlers/FBFileFormat.h"

namespace Velmira {

class FBFormatReader {
public:
  // Start-up and shutdown
  /// The engine start sequence, once from VLMInit. A failing graphics
  /// manager or image-block start throws the bool false.
  static void Initialize();
  /// Makes the colour services and registers the built-in handlers; once,
  /// from the core's late start.
  static void LateInitializePlugIns();
  /// The shutdown sequence at exit; a and b come back from the plug-in host.
  static void Shutdown(int& a, int& b);

  // Reading
  static PixelsPtr ReadDraft(FBFileFormat* handler, const ZFileSpec& spec, ThumbnailMetaInfo& info);
  static PixelsPtr ReadProof(FBFileFormat* handler, const ZFileSpec& spec, unsigned long size,
                             ThumbnailMetaInfo& info);
  static PixelsPtr ReadProofPreserveProfile(FBFileFormat* handler, const ZFileSpec& spec, unsigned long size);
};

/// Draft pixels or empty; handler may be null (the best one is taken).
PixelsPtr MakeDraftFromFile(FBFileFormat* handler, const ZFileSpec& spec, ThumbnailMetaInfo& info);
/// Proof pixels or empty; for a file no handler accepts, picture files and
/// a preview resource still give pixels, and isMovie tells the caller to
/// ask MakeFromQuickTime (on the main thread).
PixelsPtr MakeProofFromFile(FBFileFormat* handler, const ZFileSpec& spec, unsigned long size,
                            ThumbnailMetaInfo& info, bool& isMovie, bool preserveProfile);
/// The poster frame of a movie as pixels, or empty.
PixelsPtr MakeFromQuickTime(const ZFileSpec& spec, long size);

/// Converts pixels in place from source into destination as four-byte
/// chunky RGB (first byte 255); modes other than RGB, Lab, CMYK and grey
/// are left as they are. Raises the colour engine's errors.
void ConvertPixelsToRGB(Pixels& pixels, const ColorProfile& source, const ColorProfile& destination);

} // namespace Velmira

#endif
