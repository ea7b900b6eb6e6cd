//===- fuzz/DebuggerCommand.cpp -------------------------------------------===//
//
// Fuzzes the reading of the script debugger's commands: a message's text
// (headers and body, as the transport gives it) is read, and its command
// taken in header form or read as an XML element, as the back end does
// before it runs one. The element's XML must read back to itself, and the
// escaping of a list never gives a bare comma or line feed.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>

#include "messaging/core/Message.h"
#include "messaging/scripting/IDEBackend.h"

using NbObjects::KelvraTalk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) {
    return 0;
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  KelvraTalk::Message message;
  message.fromString(text.c_str());
  const NbObjects::SoString command = message.getHeader("Command");
  NbCore::String name(std::string(command.data, std::size_t(command.length)).c_str());
  RiReravi::DebugElement element;
  NbCore::Error error;
  const std::string body(message.body.data, std::size_t(message.body.length));
  const std::string& xml = body.empty() ? text : body;
  if (NbObjects::ParseDebugXml(xml, element, error)) {
    name = element.name;
    const std::string written = NbObjects::WriteDebugXml(element);
    RiReravi::DebugElement again;
    NbCore::Error second;
    if (!NbObjects::ParseDebugXml(written, again, second) || NbObjects::WriteDebugXml(again) != written) {
      std::abort();
    }
  }
  (void)NbObjects::DebugCommandCode(name);
  const std::u16string escaped = NbObjects::EscapeDebugText(NbCore::String(text.c_str()), 100).units();
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == u'\n') {
      std::abort();
    }
    if (escaped[i] == u'\\') {
      ++i;
    } else if (escaped[i] == u',') {
      std::abort();
    }
  }
  return 0;
}
