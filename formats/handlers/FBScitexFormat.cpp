//===- formats/handlers/FBScitexFormat.cpp - The Scitex CT handler --------===//
#include "formats/handlers/FBScitexFormat.h"

#include <algorithm>
#include <memory>

#include "common/BinaryStream.h"
#include "common/GlobalHaltSignal.h"
#include "formats/handlers/FileFormatManager.h"
#include "formats/kernels/memory/BNMemory.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"
#include "framework/runtime/SystemProbes.h"

namespace Velmira {

namespace {

// The samples start at this offset however much of the parameter block was used; the fields read
// here end at byte 1080.
constexpr uint64_t kHeaderBytes = 2048;

} // namespace

FBFileFormatPtr FBScitexFormat::Instance() {
  static const FBFileFormatPtr sInstance(new FBScitexFormat);
  return sInstance;
}

// AddFormat passes over a handler it already holds, so a second call changes nothing.
void FBScitexFormat::Initialize() { FileFormatManager::Instance()->AddFormat(Instance()); }

FBScitexFormat::FBScitexFormat() {
  priority = 0;
  AddType(FourCharCode("..CT"));
  AddExtension("SCT");
}

Tarvo::CString FBScitexFormat::GetName() const {
  return Tarvo::CString("$$$/Kelvra/FileKind/Scitex=Scitex CT image").ConvertZString();
}

// Takes 1 + digits bytes from the stream, one more with expectPoint, and leaves it right behind
// the field, so fields must be read in file order. The longest field used has 11 digits, which a
// long long holds.
long long FBScitexFormat::ParseInteger(KelvraCommon::TReadStream* stream, short digits, bool expectPoint,
                                       bool limit) {
  const uint8_t sign = stream->GetByte();
  if (sign != '+' && sign != '-')
    throw int(kMalformedField);
  // With limit even a "-0" is refused; together with the test against 30000 this lets ReadFile
  // cast the result to uint32_t.
  if (limit && sign == '-')
    throw int(kMalformedField);
  if (expectPoint && stream->GetByte() != '.')
    throw int(kMalformedField);
  long long value = 0;
  for (short i = 0; i < digits; ++i) {
    const uint8_t c = stream->GetByte();
    if (c < '0' || c > '9')
      throw int(kMalformedField);
    value = value * 10 + (c - '0');
  }
  if (limit && value > 30000)
    throw int(kMalformedField);
  return sign == '-' ? -value : value;
}

// The point is checked but not counted, so the mantissa arrives as a whole number:
// "+.25400000E+03" gives 25400000, then 0.254, then 254.
double FBScitexFormat::ParseReal(KelvraCommon::TReadStream* stream) {
  const long long mantissa = ParseInteger(stream, 8, true, false);
  if (stream->GetByte() != 'E')
    throw int(kMalformedField);
  const long long exponent = ParseInteger(stream, 2, false, false);
  double value = double(mantissa) / 100000000.0;
  // At most one of the two loops runs, by the exponent's sign; for -2 the second divides at i = 0
  // and i = -1.
  for (long long i = 0; i < exponent; ++i)
    value *= 10.0;
  for (long long i = 0; i > exponent; --i)
    value /= 10.0;
  return value;
}

PixelsPtr FBScitexFormat::ReadFile(const ZFileSpec& spec, long, ThumbnailMetaInfo& info) {
  try {
    Tarvo::CFile file;
    if (MakeCFileFromZFileSpec(spec, file, false) != 0 || !file.IsValid())
      return PixelsPtr();
    std::unique_ptr<KelvraCommon::TReadStream> stream(KelvraCommon::MakeReadFileStream(file));
    const uint64_t length = stream->GetLength();
    // Also keeps length - kHeaderBytes below from wrapping around.
    if (length < kHeaderBytes)
      return PixelsPtr();
    stream->SkipBytes(1024);
    const uint8_t units = stream->GetByte();
    const uint8_t separations = stream->GetByte();
    if (units > 1 || (separations != 1 && separations != 3 && separations != 4))
      return PixelsPtr();
    stream->SkipBytes(2);
    double heightUnits = ParseReal(stream.get());
    double widthUnits = ParseReal(stream.get());
    // Both sizes are divisors further down, so zero and negative ones end here.
    if (!(heightUnits > 0) || !(widthUnits > 0))
      return PixelsPtr();
    const uint32_t lines = uint32_t(ParseInteger(stream.get(), 11, false, true));
    const uint32_t pixelsPerLine = uint32_t(ParseInteger(stream.get(), 11, false, true));

    // Unit 0 is millimetres, turned into inches; unit 1 is taken as it is.
    if (units == 0) {
      heightUnits /= 25.4;
      widthUnits /= 25.4;
    }
    // Pixels per inch along the longer side, the width when both are equal: 3000 lines over 254 mm
    // are 10 inches, hence 300. Outside 1 to 9999, info keeps the resolution it came with.
    const float r = lines > pixelsPerLine ? float(lines) / float(heightUnits) : float(pixelsPerLine) / float(widthUnits);
    if (r >= 1 && r <= 9999)
      info.resolution = int32_t(uint32_t(r + 0.5f));

    // The image data must be there before memory is given to it: a short
    // file would otherwise ask gigabytes for a header of two kilobytes.
    const uint64_t run = pixelsPerLine + (pixelsPerLine & 1);
    // With both sides at most 30000 and four separations the product is at most 3.6 billion, far
    // inside 64 bits.
    if (uint64_t(lines) * separations * run > length - kHeaderBytes)
      return PixelsPtr();

    // An absolute seek, since the parsed fields end well before the samples.
    stream->SeekTo((long long)kHeaderBytes);
    // Made empty and then described by hand; width and channel count must agree with the block
    // attached below, and Base() is asked only after that.
    PixelsPtr pixels = Pixels::Make(0, 0, false, kRGB, Pixels::kChunky, false, -1, false);
    const int32_t mode = separations == 1 ? kGrayscale : separations == 3 ? kRGB : kCMYK;
    pixels->width = pixelsPerLine;
    pixels->height = lines;
    pixels->channels = separations;
    pixels->format = Pixels::kPlanar;
    pixels->colorSpace = mode;
    pixels->rowBytes = uint32_t(Pixels::PlanarRowBytes(pixelsPerLine));
    const uint64_t plane = uint64_t(lines) * pixels->rowBytes;
    pixels->SetPixelsAsMemoryBlock(new Tarvo::CMemoryBlock(static_cast<unsigned long>(plane * separations)));
    uint8_t* base = pixels->Base();
    for (uint32_t i = 0; i < lines; ++i) {
      // The abort is caught by this function's own handler, so a halted read on a worker thread
      // returns empty like a failed one.
      if (KelvraCommon::GlobalHaltSignal::fHalted && !Tarvo::IsMainThread())
        throw Tarvo::CAbort(true, false);
      for (uint32_t k = 0; k < separations; ++k)
        stream->GetBytes(long(run), base + k * plane + uint64_t(i) * pixels->rowBytes);
    }
    if (separations == 4 && plane > 0) {
      auto invert = BNSlot<decltype(&RefBNInvertBytes)>(BNMemory, kBNInvertBytes);
      for (uint64_t done = 0; done < plane * 4;) {
        // The count passed is an int32_t while four planes can exceed its range, so the inversion
        // goes in slices of at most 2^30 bytes.
        const int32_t n = int32_t(std::min<uint64_t>(plane * 4 - done, 1u << 30));
        invert(base + done, base + done, n);
        done += uint64_t(n);
      }
    }
    info.orientation = 0;
    info.imageWidth = int32_t(pixelsPerLine);
    info.imageHeight = int32_t(lines);
    info.bitsPerChannel = 8;
    info.metadataState = 1;
    info.backgroundColor = -1;
    info.colorMode = mode;
    return pixels;
  } catch (...) {
    return PixelsPtr();
  }
}

} // namespace Velmira
