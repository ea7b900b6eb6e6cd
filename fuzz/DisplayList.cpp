// Fuzzes the graphics manager's display-list playback: the input, after a
// valid list header when its first byte is even, is played from a library
// stream into a 64 × 32 raster port whose transform flips and halves, so
// that records of every kind reach the rasteriser. Objects are released
// after each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/pluginhost/ZIBClient.h"

namespace {

void* Allocate(size_t size) { return std::malloc(size ? size : 1); }
void* Reallocate(void* block, size_t size) { return std::realloc(block, size ? size : 1); }
void Free(void* block) { std::free(block); }
size_t Size(const void*) { return 0; }

bool Started() {
  static const bool started = ZIB_T_MT::StartClient(&Allocate, &Reallocate, &Free, &Size, nullptr) != nullptr;
  return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Started() || size == 0)
    return 0;
  std::vector<uint8_t> bytes;
  if (data[0] % 2 == 0)
    bytes = {'K', 'Q', 'D', 'L', 1, 0, 0, 0};
  bytes.insert(bytes.end(), data + 1, data + size);
  try {
    ZIB_T_MT::StreamFactoryInterface().Require();
    ZIB_T_MT::ZIBContainer stream = nullptr;
    if (ZIB_T_MT::StreamFactoryInterface().Get<plat::zib::procs::NewBufferStream>(1)(bytes.data(), bytes.size(),
                                                                                        &stream))
      return 0;
    {
      ZIB_T_MT::CQRMObjectBase player = ZIB_T_MT::NewQRMDisplayListPort(stream, plat::zib::kQRMPlayback);
      ZIB_T_MT::CQRMObjectBase space = ZIB_T_MT::NewQRMColorSpace(1, 2);
      const int32_t bounds[4] = {0, 0, 64, 32};
      ZIB_T_MT::CQRMObjectBase image = ZIB_T_MT::NewQRMImage(space.Get(), bounds, 24, nullptr);
      ZIB_T_MT::CQRMObjectBase raster = ZIB_T_MT::NewQRMRasterPort(image.Get());
      const float matrix[6] = {0.5f, 0, 0, -0.5f, 0, 32};
      ZIB_T_MT::GetQRMPortProcs()->Get<plat::zib::qrmprocs::SetMatrix>(ZIB_T_MT::QRMPortSlot::kSetMatrix)(
          raster.Get(), matrix);
      ZIB_T_MT::GetQRMPortProcs()->Get<plat::zib::qrmprocs::Flags>(ZIB_T_MT::QRMPortSlot::kFlags)(
          raster.Get(), plat::zib::kQRMSetFlags, 0x1000014);
      ZIB_T_MT::GetQRMDisplayListPortProcs()->Get<plat::zib::qrmprocs::PlayDisplayList>(
          ZIB_T_MT::QRMDisplayListSlot::kPlay)(player.Get(), raster.Get(), nullptr, 0);
      ZIB_T_MT::GetQRMImageProcs()->Get<plat::zib::qrmprocs::ImageBaseAddress>(ZIB_T_MT::QRMImageSlot::kBaseAddress)(
          image.Get());
    }
    ZIB_T_MT::ReleaseContainer(stream);
  } catch (...) {
  }
  return 0;
}
