//===- scripting/host/Color.h - The script class "Color" -----------------===//
//
// A colour for scripts: one packed number 0xAARRGGBB with its four channels
// and its text "#AARRGGBB" (upper-case digits). new Color() is opaque
// black; new Color("#rrggbb" or a name) reads the text as VariantToColor
// does; new Color(n) takes the number; new Color(r, g, b[, a]) takes the
// channels, each clamped to 0..255 (alpha 255 when not given); any other
// argument list leaves the colour 0.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_COLOR_H
#define SCRIPTING_HOST_COLOR_H

#include <cstdint>

#include "scripting/host/ScriptClass.h"

namespace KelvraScripting {

class Color : public ScriptClass {
public:
  Color();
  explicit Color(uint32_t packed);

  uint32_t Packed() const { return fPacked; }
  /// "#" and the four bytes as upper-case hexadecimal, alpha first.
  static NbCore::String Text(uint32_t packed);

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<Color>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  uint32_t fPacked = 0;
};

} // namespace KelvraScripting

#endif
