//===- scripting/model/InfosetMemberDescription.cpp - Infoset members -----===//

#include "scripting/model/InfosetMemberDescription.h"

#include <list>
#include <string>
#include <vector>

#include "common/ZFileSpec.h"
#include "core/cache/KelvraNode.h"
#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FBFormatReader.h"
#include "formats/pixels/Pixels.h"
#include "framework/menus/CMenuItem.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/model/BitmapData.h"
#include "scripting/model/Thumbnail.h"
#include "scripting/model/XMP.h"
#include "scriptruntime/engine/Engine.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

// Converts infoset member values between scripts and the core, and serves the small script object
// that pairs a member name with a type word. ConvertToInfosetValue picks the stored alternative
// from the type word; InfosetValueToVariant later goes by the alternative alone, without seeing
// the word, so the two must agree on what each alternative holds. Badges need the script engine in
// both directions, because they are script objects whose properties are read and set through it.
const NbCore::LivePropertyInfo kDescriptionMembers[] = {
    {"name", MemberID("name"), 0x10062, "String"},
    {"type", MemberID("type"), 0x10062, "String"},
    {nullptr, 0, 0, nullptr},
};

// Converts a copy, since doToString changes the Variant it is called on.
String ValueText(const Variant& value) {
  if (value.getType() == Variant::kString) {
    return value.getString();
  }
  Variant text = value;
  text.doToString(10);
  return text.getString();
}

Array ArrayOf(const Variant& value) {
  Array items;
  value.getArray(items);
  return items;
}

Variant NewObject(NbCore::LiveObject* made) {
  Variant v;
  SetNewObject(v, made);
  return v;
}

} // namespace

// The description object ---------------------------------------------------------------------

InfosetMemberDescription::InfosetMemberDescription()
    : ScriptClass("InfosetMemberDescription", kDescriptionMembers) {}

InfosetMemberDescription::~InfosetMemberDescription() = default;

// Both arguments are optional. A name that fails IsValidMemberName ends the call before anything
// is stored, so the second argument isn't read either.
int32_t InfosetMemberDescription::initialize(const Array& args, NbCore::Error*) {
  if (args.length() >= 1) {
    const String name = args[0].toString();
    if (!IsValidMemberName(name)) {
      return kScriptBadArguments;
    }
    fName = name;
  }
  if (args.length() >= 2) {
    fType = args[1].toString();
  }
  return 0;
}

int32_t InfosetMemberDescription::GetMember(uint32_t id, Variant& result) {
  switch (id) {
  case MemberID("name"): result.setString(fName); return 0;
  case MemberID("type"): result.setString(fType); return 0;
  default: return kNotServed;
  }
}

int32_t InfosetMemberDescription::PutMember(uint32_t id, const Variant& value) {
  switch (id) {
  case MemberID("name"): {
    const String name = ValueText(value);
    // A name that fails the check is dropped and the call still returns 0, so the old name stays;
    // initialize answers the same case with kScriptBadArguments.
    if (IsValidMemberName(name)) {
      fName = name;
    }
    return 0;
  }
  case MemberID("type"): fType = ValueText(value); return 0;
  default: return kNotServed;
  }
}

// Conversions --------------------------------------------------------------------------------

KelvraCore::InfosetValue ConvertToInfosetValue(const Variant& value, const Tarvo::CString& typeWord) {
  // Each branch's C++ return type selects the alternative of InfosetValue that which() reports on
  // the way back, so changing a return type here changes how the member reads.
  const std::string type = typeWord.UTF8String();
  if (type == "Array of String") {
    std::list<Tarvo::CString> texts;
    const Array items = ArrayOf(value);
    for (uint32_t i = 0; i < items.length(); ++i) {
      texts.push_back(ToCString(ValueText(items[i])));
    }
    return texts;
  }
  if (type == "Boolean") {
    return value.getBool();
  }
  if (type == "Array of Boolean") {
    std::list<bool> flags;
    const Array items = ArrayOf(value);
    for (uint32_t i = 0; i < items.length(); ++i) {
      flags.push_back(items[i].getBool());
    }
    return flags;
  }
  if (type == "Metadata") {
    // An XMP object hands over its metadata; any other value is kept as text, so a Metadata member
    // can hold a string and then reads back as one.
    if (auto* xmp = dynamic_cast<XMP*>(value.getLiveObject())) {
      return xmp->GetMetadata();
    }
    return ToCString(ValueText(value));
  }
  if (type == "Date" || type == "SizeInBytes") {
    Array items;
    if (!value.getArray(items)) {
      return int64_t(0);
    }
    const int64_t high = items[0].getInteger();
    const uint32_t low = items[1].getUnsigned();
    // [1, 5] gives 4294967296 + 5 = 4294967301. The shift works on unsigned bits because high may
    // be negative, and low is unsigned so that widening it can't spread a sign bit over the high
    // word.
    return static_cast<int64_t>(static_cast<uint64_t>(high) << 32 | low);
  }
  if (type == "Array of Number") {
    std::list<int32_t> numbers;
    const Array items = ArrayOf(value);
    for (uint32_t i = 0; i < items.length(); ++i) {
      numbers.push_back(items[i].getInteger());
    }
    return numbers;
  }
  if (type == "Array of BitmapData") {
    std::list<boost::shared_ptr<void>> pixels;
    const Array items = ArrayOf(value);
    for (uint32_t i = 0; i < items.length(); ++i) {
      // Items that are no BitmapData are left out, so the list can be shorter than the array. The
      // list's void pointers carry no type and InfosetValueToVariant casts each one to
      // Velmira::Pixels, so only pixels may go in.
      if (auto* bitmap = dynamic_cast<BitmapData*>(items[i].getLiveObject())) {
        pixels.push_back(bitmap->GetPixels());
      }
    }
    return pixels;
  }
  if (type == "Array of Badge") {
    RiReravi::Engine* engine = GetScriptEngine();
    if (!engine) {
      return false;
    }
    const Array items = ArrayOf(value);
    std::vector<KelvraCore::Badge> badges;
    badges.reserve(items.length());
    for (uint32_t i = 0; i < items.length(); ++i) {
      Variant badge;
      engine->getProperty(items[i], Variant(String("badge")), badge, 0);
      auto* bitmap = dynamic_cast<BitmapData*>(badge.getLiveObject());
      if (!bitmap) {
        continue;
      }
      Variant tip;
      engine->getProperty(items[i], Variant(String("toolTip")), tip, 0);
      badges.push_back(KelvraCore::Badge{bitmap->GetPixels(), ToCString(ValueText(tip))});
    }
    return badges;
  }
  if (type == "Number" || type == "Integer") {
    return static_cast<int64_t>(value.getInteger());
  }
  if (type == "Icon" || type == "BitmapData") {
    switch (value.getType()) {
    case Variant::kString:
      // The string is taken as a file path. Whatever is thrown while the picture is made from it
      // stops here, and the member gets a null PixelsRef.
      try {
        const ZFileSpec spec(ToCString(value.getString()));
        Velmira::ThumbnailMetaInfo info;
        bool isMovie = false;
        return Velmira::MakeProofFromFile(nullptr, spec, 0xFFFFFFFFul, info, isMovie, false);
      } catch (...) {
        return PixelsRef();
      }
    case Variant::kNumber:
      return boost::shared_ptr<Tarvo::CMaskIcon>(new Tarvo::CMaskIcon());
    default:
      if (auto* bitmap = dynamic_cast<BitmapData*>(value.getLiveObject())) {
        return bitmap->GetPixels();
      }
      return false;
    }
  }
  if (type == "Array of Thumbnail") {
    KelvraCore::NodeList nodes;
    const Array items = ArrayOf(value);
    for (uint32_t i = 0; i < items.length(); ++i) {
      // Keeps the node, not the script object: reading the member back makes new Thumbnail objects
      // over the same nodes.
      if (auto* thumbnail = dynamic_cast<Thumbnail*>(items[i].getLiveObject())) {
        nodes.push_back(thumbnail->GetNode());
      }
    }
    return nodes;
  }
  return ToCString(ValueText(value));
}

Variant Int64ToVariant(int32_t high, uint32_t low) {
  Variant v;
  // For -5 the high word is -1 and the low word 0xFFFFFFFB, which is -5 again as a signed integer,
  // so one number is enough. 4294967301 has the high word 1 and becomes [1, 5].
  if (high <= 0) {
    v.setInteger(static_cast<int32_t>(low));
    return v;
  }
  Array pair;
  Variant h, l;
  h.setInteger(high);
  l.setInteger(static_cast<int32_t>(low));
  pair.append(h);
  pair.append(l);
  v.setArray(pair);
  return v;
}

Variant Int64ToVariant(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  return Int64ToVariant(static_cast<int32_t>(bits >> 32), static_cast<uint32_t>(bits));
}

// Keeps one shape for every value, 5 giving [0, 5], the form that the Date and SizeInBytes branch
// of ConvertToInfosetValue takes.
Variant Int64ToPair(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  Array pair;
  Variant h, l;
  h.setInteger(static_cast<int32_t>(bits >> 32));
  l.setInteger(static_cast<int32_t>(static_cast<uint32_t>(bits)));
  pair.append(h);
  pair.append(l);
  Variant v;
  v.setArray(pair);
  return v;
}

Variant InfosetValueToVariant(const KelvraCore::InfosetValue& value) {
  Variant result;
  // boost::get on a reference throws when the value holds another type, so each enumerator must
  // match the position of the type its case reads.
  switch (value.which()) {
  case KelvraCore::kValueBool: result.setBool(boost::get<bool>(value)); break;
  case KelvraCore::kValueInteger: result = Int64ToVariant(boost::get<int64_t>(value)); break;
  case KelvraCore::kValueString: result.setString(ToNbString(boost::get<Tarvo::CString>(value))); break;
  case KelvraCore::kValuePixels: result = NewObject(new BitmapData(boost::get<PixelsRef>(value))); break;
  case KelvraCore::kValueStringList: {
    Array items;
    for (const Tarvo::CString& text : boost::get<std::list<Tarvo::CString>>(value)) {
      AppendString(items, ToNbString(text));
    }
    result.setArray(items);
    break;
  }
  case KelvraCore::kValueMetadata: {
    const auto& metadata = boost::get<boost::shared_ptr<KelvraCore::Metadata>>(value);
    // A null pointer makes no XMP object and leaves result undefined. The node argument is empty
    // since the value carries no node.
    if (metadata) {
      result = NewObject(new XMP(metadata, boost::shared_ptr<KelvraCore::KelvraNode>()));
    }
    break;
  }
  case KelvraCore::kValueNodeList: {
    Array items;
    for (const auto& node : boost::get<KelvraCore::NodeList>(value)) {
      items.append(NewObject(new Thumbnail(node)));
    }
    result.setArray(items);
    break;
  }
  case KelvraCore::kValueBoolList: {
    Array items;
    for (bool flag : boost::get<std::list<bool>>(value)) {
      AppendBool(items, flag);
    }
    result.setArray(items);
    break;
  }
  case KelvraCore::kValueIntegerList: {
    Array items;
    for (int32_t n : boost::get<std::list<int32_t>>(value)) {
      Variant item;
      item.setInteger(n);
      items.append(item);
    }
    result.setArray(items);
    break;
  }
  case KelvraCore::kValuePointerList: {
    Array items;
    for (const auto& pixels : boost::get<std::list<boost::shared_ptr<void>>>(value)) {
      items.append(NewObject(new BitmapData(boost::static_pointer_cast<Velmira::Pixels>(pixels))));
    }
    result.setArray(items);
    break;
  }
  case KelvraCore::kValueBadges: {
    RiReravi::Engine* engine = GetScriptEngine();
    if (!engine) {
      break;
    }
    Array items;
    for (const KelvraCore::Badge& badge : boost::get<std::vector<KelvraCore::Badge>>(value)) {
      Variant object(0, String("Object"), nullptr);
      // A badge whose object can't be created is left out, so the array can be shorter than the
      // vector. The property names set below must stay the ones ConvertToInfosetValue reads, or
      // badges written back lose their picture or tip.
      if (!engine->createObject(object, 1)) {
        continue;
      }
      engine->putProperty(object, Variant(String("badge")), NewObject(new BitmapData(badge.pixels)), 0);
      Variant tip;
      tip.setString(ToNbString(badge.tooltip));
      engine->putProperty(object, Variant(String("toolTip")), tip, 0);
      items.append(object);
    }
    result.setArray(items);
    break;
  }
  default: break; // one node, icons: undefined
  }
  return result;
}

} // namespace KelvraScripting
