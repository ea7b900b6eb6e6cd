// KeyCommandText.cpp - feeds any bytes as a shortcut text (translators'
// dictionaries hold them) to the key-command parser, and the result to
// its menu form and key matching.
#include <cstddef>
#include <cstdint>

#include "framework/runtime/CKeyboard.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/text/CString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Tarvo;
  CString text;
  text.AssignUTF8(data, size);
  CKeyCommand command(text);
  uint16_t character = 0, virtualKey = 0, glyph = 0;
  uint8_t mask = 0;
  const bool has = command.GetMenuCommand(&character, &virtualKey, &glyph, &mask);
  if (!has && (character != 0 || virtualKey != 255 || glyph != 0 || mask != 0))
    __builtin_trap();
  if (command.Key() == 0 && has)
    __builtin_trap();
  const unsigned long code = CKeyboard::KeyCode(command.Key());
  const CKeyboardMessage down(kMsg_KeyDown, CKeyboardKey(static_cast<uint32_t>(code), 0),
                              command.Modifiers(), false);
  // A parsed command matches its own key-down, unless it names no key.
  if (command.Matches(down, false) != (code != CKeyboard::kNoKeyCode))
    __builtin_trap();
  if (!command.Equals(CKeyCommand(command.Key(), command.Modifiers())))
    __builtin_trap();
  return 0;
}
