//===- formats/handlers/FBScitexFormat.h - The Scitex CT handler ----------===//
//
// The handler of Scitex CT (continuous-tone) files of prepress systems: a
// 1024-byte control block, a parameter block of ASCII fields (units,
// separations, picture size in units, lines and pixels per line) up to
// byte 2048, then the uncompressed 8-bit separations, line after line,
// each separation's run padded to an even length. Read whole, at full
// size, into planar pixels; CMYK samples are stored as their complements.
// No draft thumbnail. A process-wide singleton; stateless.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_FBSCITEXFORMAT_H
#define FORMATS_HANDLERS_FBSCITEXFORMAT_H

#include "formats/handlers/FBFileFormat.h"

namespace KelvraCommon {
class TReadStream;
} // namespace KelvraCommon

namespace Velmira {

class FBScitexFormat : public FBFileFormat {
public:
  /// What the field parsers throw for a malformed field.
  static constexpr int kMalformedField = -41;

  static FBFileFormatPtr Instance();
  static void Initialize();

  Tarvo::CString GetName() const override;
  bool CanGenerateDraftThumbnail() override { return false; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  /// The whole image (size is not used); empty on any failure.
  PixelsPtr ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) override;

  /// A sign, with expectPoint a ".", then exactly digits decimal digits;
  /// limit refuses a negative sign and values above 30000. Throws
  /// kMalformedField.
  static long long ParseInteger(KelvraCommon::TReadStream* stream, short digits, bool expectPoint, bool limit);
  /// "+.12345678E+02": the eight digits / 10^8, times 10 to the exponent.
  static double ParseReal(KelvraCommon::TReadStream* stream);

private:
  FBScitexFormat();
};

} // namespace Velmira

#endif
