// Feeds outside bytes to the remote panel's intake: the first byte picks
// the record assembler (packets cut from the input) or the request parser
// with its element callback, then the whole intake of one handler with a
// sequence of messages (numbers, flags and bodies from the input). Replies
// go to a sink that drops them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "application/webpanels/AppHandler.h"
#include "application/webpanels/RemotePanelRecord.h"
#include "application/webpanels/RequestManager.h"

namespace {

void DropReply(const Tarvo::CString&, const std::string&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  KelvraUI::RequestManager::SetReplySink(&DropReply);
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
  case 0: {
    KelvraUI::RecordAssembler assembler;
    size_t at = 0;
    while (at < input.size()) {
      const size_t length = std::min<size_t>(input.size() - at, 1 + static_cast<uint8_t>(input[at]) * 8);
      if (assembler.AddPacket(input.data() + at, length) == KelvraUI::RecordAssembler::Result::Complete)
        (void)assembler.Take();
      at += length;
    }
    break;
  }
  case 1: {
    KelvraUI::AppHandler handler(Tarvo::CString("fuzz"));
    handler.Worker().Pause();
    handler.ParseRequest(input);
    break;
  }
  default: {
    KelvraUI::AppHandler handler(Tarvo::CString("fuzz"));
    handler.Worker().Pause(); // nothing executes: only the intake is fuzzed
    size_t at = 0;
    while (at + 3 <= input.size()) {
      KelvraUI::RemotePanelMessage message;
      message.sender = Tarvo::CString("fuzz");
      message.number = static_cast<int8_t>(input[at]);
      message.mkStart = (input[at + 1] & 1) != 0;
      message.relaunchKV = (input[at + 1] & 2) != 0;
      const size_t length = std::min<size_t>(input.size() - at - 3, static_cast<uint8_t>(input[at + 2]) * 4);
      message.body = input.substr(at + 3, length);
      handler.ProcessRequestMessage(message.body, message.number, message);
      at += 3 + length;
    }
    break;
  }
  }
  return 0;
}
