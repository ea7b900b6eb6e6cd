// ScriptMetadataPacket.cpp - fuzzes the script class "Metadata" with the
// packet text of its constructor: the input is the text; the object is
// then given a namespace, a property is written and read back, and the
// packet serialised. Every live object must be given back. A crash, a
// sanitizer report or a leak is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scripting/model/XMP.h"
#include "scriptruntime/nbcore/LiveObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::size_t before = NbCore::Heap::liveBlocks();
  {
    auto* xmp = new KelvraScripting::XMP();
    NbCore::Array args;
    NbCore::Variant text;
    text.setString(NbCore::Encoder::get("UTF-8")->decode(std::string(reinterpret_cast<const char*>(data), size)));
    args.append(text);
    xmp->initialize(args, nullptr);
    NbCore::Variant ns;
    ns.setString(NbCore::String("http://ns.adobe.com/xap/1.0/"));
    xmp->put(NbCore::MemberID("nmsp"), ns, nullptr);
    uint32_t id = 0;
    int32_t kind = 0;
    xmp->getIDForName(NbCore::String("Label"), id, kind, 0);
    NbCore::Variant value;
    value.setString(NbCore::String("fuzz"));
    xmp->put(id, value, nullptr);
    xmp->get(id, value, nullptr);
    NbCore::Variant result;
    xmp->call(NbCore::MemberID("seri"), NbCore::Array(), result, nullptr);
    NbCore::Array read;
    read.append(ns);
    read.append(value);
    xmp->call(NbCore::MemberID("read"), read, result, nullptr);
    result.doErase();
    xmp->release();
  }
  if (NbCore::Heap::liveBlocks() != before) {
    std::abort();
  }
  return 0;
}
