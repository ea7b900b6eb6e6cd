//===- scripting/model/BitmapData.h - The script class "BitmapData" ------===//
//
// An image buffer that scripts hold and work on: made from an image file,
// from PNG or JPEG bytes, or blank of a size; read by pixel; resized,
// rotated, copied, compared and saved as JPEG. The program hands
// thumbnails and icons to scripts as BitmapData objects over its own
// buffers (the construction over pixels), which they then share.
//
// The class's own buffers are 8 bits a sample, four channels interleaved
// in the memory order alpha, red, green, blue; a script pixel is the
// number 0xAARRGGBB. An empty bitmap (no buffer) answers 2 to every read.
//
// Memory handles: `pointer` is not an address but an opaque handle of the
// live buffer (PixelHandles below). The stream loaders and the
// five-argument constructor accept only such handles, with the byte count
// they read checked against that buffer's bytes (else 19), so no script
// number ever becomes a memory address.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_BITMAPDATA_H
#define SCRIPTING_MODEL_BITMAPDATA_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"
#include "scripting/host/ScriptClass.h"

namespace Tarvo {
class CContainer;
} // namespace Tarvo

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraScripting {

using PixelsRef = boost::shared_ptr<Velmira::Pixels>;

class BitmapData : public ScriptClass {
public:
  BitmapData();
  /// Over the program's buffer (possibly empty): adopts its interleaved
  /// form, else an in-memory copy, else the buffer itself.
  explicit BitmapData(const PixelsRef& pixels);
  ~BitmapData() override;

  const PixelsRef& GetPixels() const { return fPixels; }
  bool IsTransparent() const { return fTransparent; }
  /// The pixel's 0xAARRGGBB value (position clamped); false when empty.
  bool GetPixel(int32_t x, int32_t y, uint32_t& value) const;

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<BitmapData>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  void Adopt(const PixelsRef& pixels);
  void ApplyTransparencyRule();
  int32_t LoadFromFile(const Tarvo::CString& path, bool render);
  int32_t MakeOfSize(const NbCore::Array& arguments);
  int32_t LoadFromStream(const NbCore::Array& arguments, bool jpeg);
  void DecodeStream(Tarvo::CContainer& container, bool jpeg);
  int32_t ExportTo(const NbCore::Array& arguments);
  int32_t CompareTo(const NbCore::Array& arguments, NbCore::Variant& result);

  PixelsRef fPixels;
  bool fTransparent = false;
};

/// PNG bytes of the container to a buffer, alpha first and interleaved;
/// empty when they do not decode.
PixelsRef DecodePng(Tarvo::CContainer& container);

/// The path a script names by a File object (its fsName), a file value or
/// a text.
Tarvo::CString ScriptPathOf(const NbCore::Variant& value);

/// Opaque script handles of live buffers: the same buffer always gets the
/// same handle, a handle is never 0 and never names a buffer that has gone.
namespace PixelHandles {
uint32_t HandleOf(const PixelsRef& pixels);
/// The live buffer of a handle; empty for 0, unknown or gone ones.
PixelsRef Resolve(uint32_t handle);
} // namespace PixelHandles

} // namespace KelvraScripting

#endif
