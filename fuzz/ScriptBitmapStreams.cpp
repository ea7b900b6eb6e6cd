// ScriptBitmapStreams.cpp - fuzzes the script bitmap's stream loaders with
// bytes a script holds: the input after its first byte is put into a
// program buffer, whose handle a BitmapData hands to loadFromPngStream
// (first byte even) or loadFromJpegStream (odd), with the whole size and
// with one byte more than the buffer holds. What decodes is then read,
// and, up to eight megapixels (as the JPEG decoder's target caps its
// grids), resized, rotated, cloned and compared: a few hundred bytes can
// declare a frame of hundreds of megapixels, and turning that pixel by
// pixel is slow, not wrong, since a script may make such a bitmap anyway.
// Every live object must be given back. A crash, a sanitizer report or a
// leak is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/pixels/Pixels.h"
#include "scripting/model/BitmapData.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace {

using NbCore::MemberID;

/// Pixels a decoded bitmap may hold before the harness stops working on it.
constexpr double kMaxPixels = double(8u << 20);

NbCore::Variant Number(double d) {
  NbCore::Variant v;
  v.setDouble(d);
  return v;
}

void Call(KelvraScripting::BitmapData& bitmap, uint32_t id, std::initializer_list<NbCore::Variant> arguments) {
  NbCore::Array args;
  for (const NbCore::Variant& a : arguments) {
    args.append(a);
  }
  NbCore::Variant result;
  bitmap.call(id, args, result, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) {
    return 0;
  }
  const std::size_t before = NbCore::Heap::liveBlocks();
  {
    const bool jpeg = data[0] & 1;
    const uint32_t count = uint32_t(size - 1);
    Velmira::PixelsPtr holder =
        Velmira::Pixels::Make(count, 1, false, Velmira::kGrayscale, Velmira::Pixels::kChunky, false, 1, true);
    std::memcpy(holder->Base(), data + 1, count);
    const uint32_t handle = KelvraScripting::PixelHandles::HandleOf(holder);

    auto* bitmap = new KelvraScripting::BitmapData();
    const uint32_t load = jpeg ? MemberID("ldjp") : MemberID("ldpn");
    Call(*bitmap, load, {Number(handle), Number(double(holder->ByteCount()) + 1)});
    Call(*bitmap, load, {Number(handle), Number(count)});
    double pixels = 1;
    for (uint32_t id : {MemberID("wide"), MemberID("hght"), MemberID("rbyt"), MemberID("ccnt"), MemberID("cspc"),
                        MemberID("adlr"), MemberID("tran"), MemberID("ptr ")}) {
      NbCore::Variant value;
      bitmap->get(id, value, nullptr);
      if (id == MemberID("wide") || id == MemberID("hght")) {
        pixels *= value.getType() == NbCore::Variant::kNumber ? value.doGetDouble() : 0;
      }
    }
    if (pixels <= kMaxPixels) {
      Call(*bitmap, MemberID("gpix"), {Number(3), Number(-2)});
      Call(*bitmap, MemberID("gp32"), {Number(1e9), Number(1)});
      Call(*bitmap, MemberID("size"), {Number(7)});
      Call(*bitmap, MemberID("rota"), {Number(90)});
      Call(*bitmap, MemberID("dupe"), {});
      NbCore::Variant self;
      self.setLiveObject(bitmap);
      Call(*bitmap, MemberID("cxqe"), {self});
      self.doErase();
    }
    bitmap->release();
  }
  if (NbCore::Heap::liveBlocks() != before) {
    std::abort();
  }
  return 0;
}
