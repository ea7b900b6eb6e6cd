// ShortcutText.cpp - fuzzes the script-UI shortcut texts (cmd+shift+S) and
// W3C modifier lists: a parse either names a key with modifiers and formats
// as menu text, or fails and leaves the modifiers as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scriptruntime/nbcore/String.h"
#include "wendlin/events/KeyState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) {
    return 0;
  }
  const NbCore::String text =
      NbCore::Encoder::get("UTF-8")->decode(std::string_view(reinterpret_cast<const char*>(data), size));
  Wendlin::KeyState keys(0, 0, 0xF0, 0, -1, -1);
  if (keys.parseShortcut(text)) {
    if (!keys.hasKey() || keys.getKeyCode() < 0 || keys.getKeyCode() > 511 || keys.getModifierMask() > 15) {
      std::abort();
    }
    if (keys.formatShortcut(false).empty() || keys.formatShortcut(true).empty()) {
      std::abort();
    }
  } else if (keys.getModifierMask() != 0xF0) {
    std::abort();
  }
  uint32_t modes = 0, modifiers = 0;
  Wendlin::parseModifierList(text, modes, modifiers);
  if (modes > 3 || modifiers > 15) {
    std::abort();
  }
  return 0;
}
