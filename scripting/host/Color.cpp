//===- scripting/host/Color.cpp - The script class "Color" ---------------===//

#include "scripting/host/Color.h"

#include "scripting/host/ScriptConversions.h"

namespace KelvraScripting {

using NbCore::MemberID;

namespace {

// Gives scripts a colour object whose whole state is one packed number, with alpha in the top
// byte, then red, green and blue. Channel members are views on that number: reads shift a byte out
// and writes replace one byte, so the channels and "number" can't disagree.
const NbCore::LivePropertyInfo kColorMembers[] = {
    {"alpha", MemberID("alfa"), 0x10062, "Number"},
    {"blue", MemberID("blue"), 0x10062, "Number"},
    {"green", MemberID("grn "), 0x10062, "Number"},
    {"number", MemberID("num "), 0x10062, "Number"},
    {"red", MemberID("red "), 0x10062, "Number"},
    {"toString", MemberID("toSt"), 0x10065, "String"},
    {nullptr, 0, 0, nullptr},
};

// Limits instead of wrapping: 300 becomes 255 and -5 becomes 0, so a channel can't spill into its
// neighbour's bits.
uint32_t Clamp(const NbCore::Variant& v) {
  const int32_t n = v.getInteger();
  return static_cast<uint32_t>(n < 0 ? 0 : (n > 255 ? 255 : n));
}

/// The bit position of a channel member's byte; -1 for other ids.
int Shift(uint32_t id) {
  switch (id) {
  case MemberID("alfa"): return 24;
  case MemberID("red "): return 16;
  case MemberID("grn "): return 8;
  case MemberID("blue"): return 0;
  default: return -1;
  }
}

} // namespace

Color::Color() : ScriptClass("Color", kColorMembers) {}

Color::Color(uint32_t packed) : ScriptClass("Color", kColorMembers), fPacked(packed) {}

NbCore::String Color::Text(uint32_t packed) {
  static const char kDigits[] = "0123456789ABCDEF";
  // Ten characters: "#", eight digits and the terminating null.
  char text[10] = "#";
  for (int i = 0; i < 8; ++i) {
    // Takes four bits at a time from the top: shift 28 for i = 0, down to 0 for i = 7. 0xFF336699
    // gives "#FF336699".
    text[1 + i] = kDigits[(packed >> (28 - 4 * i)) & 0xF];
  }
  text[9] = 0;
  return NbCore::String(text);
}

int32_t Color::initialize(const NbCore::Array& args, NbCore::Error*) {
  const uint32_t n = args.length();
  if (n == 0) {
    fPacked = 0xFF000000u;
  } else if (n == 1 && args[0].getType() == NbCore::Variant::kString) {
    fPacked = VariantToColor(args[0]);
  } else if (n == 1 && args[0].getType() == NbCore::Variant::kNumber) {
    // The number is taken whole, alpha included: 255 is blue with alpha 0.
    fPacked = args[0].getUnsigned();
  } else if (n >= 3) {
    const uint32_t alpha = n >= 4 ? Clamp(args[3]) : 255;
    // (255, 128, 0) packs to 0xFFFF8000.
    fPacked = alpha << 24 | Clamp(args[0]) << 16 | Clamp(args[1]) << 8 | Clamp(args[2]);
  }
  return 0;
}

int32_t Color::GetMember(uint32_t id, NbCore::Variant& result) {
  if (id == MemberID("num ")) {
    result.setInteger(fPacked);
    return 0;
  }
  const int shift = Shift(id);
  if (shift < 0) {
    return kNotServed;
  }
  result.setInteger((fPacked >> shift) & 0xFFu);
  return 0;
}

int32_t Color::PutMember(uint32_t id, const NbCore::Variant& value) {
  if (id == MemberID("num ")) {
    fPacked = value.getUnsigned();
    return 0;
  }
  const int shift = Shift(id);
  if (shift < 0) {
    return kNotServed;
  }
  // Clears the channel's byte, then puts the new one in: red = 300 on 0xFF000000 gives 0xFFFF0000.
  fPacked = (fPacked & ~(0xFFu << shift)) | Clamp(value) << shift;
  return 0;
}

int32_t Color::CallMember(uint32_t id, const NbCore::Array&, NbCore::Variant& result) {
  if (id != MemberID("toSt")) {
    return kNotServed;
  }
  result.setString(Text(fPacked));
  return 0;
}

} // namespace KelvraScripting
