// Feeds outside text from a publish movie to the program's readers: the
// first byte picks the call parser, the options parser, or the number
// answer of a movie function (through a player that answers the input).
#include <cstddef>
#include <cstdint>
#include <string>

#include "application/webpanels/MovieCalls.h"
#include "application/webpanels/PublishCallback.h"

namespace {

class AnswerPlayer final : public KelvraUI::MoviePlayer {
public:
  explicit AnswerPlayer(const std::string& answer) : fAnswer(answer) {}
  int32_t CallExternalInterface(const std::string&, std::string& answer) override {
    answer = fAnswer;
    return 0;
  }

private:
  const std::string& fAnswer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
  case 0:
    try {
      const KelvraUI::PublishCallback call = KelvraUI::ParsePublishCallback(input);
      for (const std::string& url : call.urls)
        (void)KelvraUI::RewriteServerFileUrl(url);
    } catch (const KelvraUI::PublishCallbackError&) {
    }
    break;
  case 1:
    try {
      (void)KelvraUI::ParsePublishOptions(input);
    } catch (const KelvraUI::PublishCallbackError&) {
    }
    break;
  default: {
    AnswerPlayer player(input);
    float value = 0;
    (void)KelvraUI::InvokeMovieFunctionGetNumber(&player, "f", value);
    break;
  }
  }
  return 0;
}
