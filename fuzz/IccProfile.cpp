// IccProfile.cpp - feeds arbitrary bytes as an ICC profile: profile, description and a 64-pixel transform.
//
// Bytes the engine refuses must raise YCXException and nothing else; a
// profile it keeps must answer its description and convert 64 pixels of
// its own colour space to sRGB and back.
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ColorTransform.h"
#include "framework/support/CBlock.h"

#include <cstdint>
#include <cstring>

using namespace Velmira;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    plat::colour::SetProfileFolders({}); // never scan the machine's profiles
    return true;
  }();
  (void)once;
  ICCProfile icc;
  icc.block.reset(new Tarvo::CMemoryBlock(size));
  if (size)
    std::memcpy(icc.block->Data(), data, size);
  try {
    ColorProfile profile(icc);
    (void)profile.GetDescription();
    (void)profile.IsValid();
    if (profile.IsNullProfile())
      return 0;
    const uint32_t space = profile.GetColorSpace();
    ColorProfile srgb = ColorProfile::GetDefaultRGBProfile();
    uint8_t in[64 * 4], out[64 * 4];
    for (int i = 0; i < 64 * 4; ++i)
      in[i] = uint8_t(i * 37);
    try {
      ColorTransform forward(profile, srgb, 1, true, 0, 0, false);
      if (space == uint32_t(plat::colour::YCXCode("RGB ")))
        forward.Chunky3ToChunky4(in, out, 64 * 3, 64, 1, 64 * 4, space, 8);
      else if (space == uint32_t(plat::colour::YCXCode("CMYK")))
        forward.Chunky4ToChunky4(in, out, 64 * 4, 64, 1, 64 * 4, space, 8);
      else if (space == uint32_t(plat::colour::YCXCode("GRAY")))
        forward.GrayToChunky4(in, out, 1, 64, 64, 1, 64 * 4, space, 8);
      ColorTransform back(srgb, profile, 1, false, 0, 0, false);
      (void)back;
    } catch (const YCXException&) {
    }
  } catch (const YCXException&) {
  }
  return 0;
}
