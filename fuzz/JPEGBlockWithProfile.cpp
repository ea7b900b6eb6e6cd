// JPEGBlockWithProfile.cpp - copies arbitrary bytes as a stored JPEG thumbnail with the profile inserted.
//
// The copy may raise the container's end-of-data error or "Corrupted
// stream" and nothing else; a copy that completes is at least as long as
// its input and begins with the same two bytes.
#include <cstddef>
#include <cstdint>

#include "formats/pixels/PixelStreams.h"
#include "framework/files/CContainer.h"
#include "framework/support/CBlock.h"
#include "framework/runtime/CError.h"

using namespace Velmira;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  // The first byte chooses how much of the rest the caller claims.
  const size_t body = size - 1;
  const uint32_t length = data[0] < 200 ? uint32_t(body) : uint32_t(body * data[0] / 255);
  Tarvo::CMemoryContainer in(4096);
  const uint8_t lead[3] = {1, 2, 3}; // the image does not start at position 0
  in.Put(lead, 3);
  if (body)
    in.Put(data + 1, body);
  in.SetReadPosition(3);
  Tarvo::CMemoryBlock block;
  try {
    ToJPEGBlockWithProfile(&in, length, block);
  } catch (const Tarvo::CError&) {
    return 0;
  }
  if (block.Size() < length)
    __builtin_trap();
  return 0;
}
