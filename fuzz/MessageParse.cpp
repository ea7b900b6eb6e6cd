//===- fuzz/MessageParse.cpp ----------------------------------------------===//
//
// Fuzzes the reader of message texts that arrive from other processes: a
// buffer of concatenated messages is read message by message, every call
// must move forward and stay inside the text, and what was read must write
// back as a text that reads again.
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "messaging/core/Message.h"
#include "messaging/core/MessageGlobals.h"

using NbObjects::KelvraTalk;
using NbObjects::SoString;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As the transport delivers it: no zero bytes inside, one at the end.
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text)
    if (c == 0)
      c = '\n';
  NbObjects::KelvraTalkData::MessageGlobals::get().setVerifying(size % 2 == 0);
  const char* at = text.c_str();
  const char* end = at + text.size();
  while (at < end) {
    KelvraTalk::Message message;
    const char* next = message.fromString(at);
    if (next <= at || next > end)
      std::abort();
    at = next;
    if (message.target.length != 0 && message.sender.length != 0) {
      SoString written;
      if (!message.toString(written))
        std::abort();
      // One message's headers at a time: a text of 40,000 headers holds
      // some 20 MB of them under the sanitizer.
      message.clear();
      KelvraTalk::Message again;
      if (again.fromString(written.data) != written.data + written.length)
        std::abort();
    }
  }
  return 0;
}
