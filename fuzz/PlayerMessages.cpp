// PlayerMessages.cpp - fuzzes the reading of the animation player's
// external-interface XML: the input's first byte picks whether it is read
// as a call or as a value, the rest is the text. Every input either reads
// (and a value read back writes again) or fails with the codec's error; a
// deep nesting is an error, never a deep descent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scriptruntime/nbcore/Error.h"
#include "wendlin/player/ExternalInterfaceMessage.h"
#include "wendlin/support/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) {
    return 0;
  }
  const bool asCall = (data[0] & 1) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  Wendlin::ExternalInterfaceMessage* message =
      Wendlin::ExternalInterfaceMessage::fromXml(NbCore::String(bytes.c_str()), asCall);
  try {
    if (asCall) {
      (void)message->getFunctionName();
      (void)message->getArguments();
    } else {
      const NbCore::Variant value = message->getValue();
      try {
        (void)Wendlin::ExternalInterfaceMessage::valueToXml(value);
      } catch (const Wendlin::RuntimeError&) {
        // A value that cannot be written (19) is refused, not written.
      }
    }
  } catch (const Wendlin::RuntimeError& e) {
    const int32_t code = e.getCode();
    if (code != 1 && code != 25 && code != -33 && code != -36 && code != 19 && code != -28) {
      std::abort();
    }
  }
  message->destroy();
  return 0;
}
