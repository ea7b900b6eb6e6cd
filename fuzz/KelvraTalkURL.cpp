//===- fuzz/KelvraTalkURL.cpp ---------------------------------------------===//
//
// Fuzzes the construction of a script message from a "tovik-kelvratalk:"
// URL (text from outside: a link a user follows). Whatever the text, the
// message that comes out must write a wire text whose header names hold no
// ":", CR or LF and whose values hold no CR or LF.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "messaging/core/Message.h"
#include "messaging/scripting/KelvraTalkLiveObject.h"
#include "scriptruntime/nbcore/Variant.h"

using NbObjects::KelvraTalk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = "tovik-kelvratalk:";
  text.append(reinterpret_cast<const char*>(data), size);
  auto* object = new NbObjects::KelvraTalkLiveObject();
  NbCore::Array arguments;
  arguments.append(NbCore::Variant(NbCore::Encoder::get("UTF-8")->decode(text)));
  object->initialize(arguments, nullptr);
  for (const KelvraTalk::Header* h = object->message()->headers; h; h = h->next) {
    const std::string_view name(h->name.data, std::size_t(h->name.length));
    const std::string_view value(h->value.data, std::size_t(h->value.length));
    if (name.empty() || name.find_first_of(":\r\n") != std::string_view::npos ||
        value.find_first_of("\r\n") != std::string_view::npos) {
      std::abort();
    }
  }
  object->release();
  return 0;
}
