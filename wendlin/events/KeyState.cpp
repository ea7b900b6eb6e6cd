//===- wendlin/events/KeyState.cpp - Keys, modifiers and shortcut texts ---===//

#include "wendlin/events/KeyState.h"

#include <array>
#include <cstdio>
#include <string>

#include "scriptruntime/nbcore/Localizer.h"

namespace Wendlin {

using NbCore::String;

namespace {

constexpr int kCodes = 512;

struct KeyTable {
  std::array<std::string, kCodes> names;
  std::array<int32_t, kCodes> keyOfChar;

  KeyTable() {
    keyOfChar.fill(kNoKey);
    const std::pair<int, const char*> named[] = {
        {36, "Enter"},        {48, "Tab"},        {49, "Space"},      {51, "Backspace"},    {53, "Escape"},
        {55, "Meta"},         {56, "Shift"},      {57, "CapsLock"},   {58, "Alt"},          {59, "Control"},
        {65, "Decimal"},      {67, "Multiply"},   {69, "Plus"},       {71, "Num Lock"},     {75, "Divide"},
        {76, "Enter"},        {78, "Minus"},      {81, "Equal"},      {82, "0"},            {83, "1"},
        {84, "2"},            {85, "3"},          {86, "4"},          {87, "5"},            {88, "6"},
        {89, "7"},            {91, "8"},          {92, "9"},          {96, "F5"},           {97, "F6"},
        {98, "F7"},           {99, "F3"},         {100, "F8"},        {101, "F9"},          {103, "F11"},
        {105, "PrintScreen"}, {107, "ScrollLock"}, {109, "F10"},      {111, "F12"},         {113, "Pause"},
        {114, "Help"},        {115, "Home"},      {116, "PageUp"},    {117, "Delete"},      {118, "F4"},
        {119, "End"},         {120, "F2"},        {121, "PageDown"},  {122, "F1"},          {123, "Left"},
        {124, "Right"},       {125, "Down"},      {126, "Up"},        {255, "F24"},         {176, "Comma"},
        {180, "Minus"},       {184, "Period"},    {188, "Slash"},     {236, "Semicolon"},   {244, "Equal"},
        {364, "LeftBracket"}, {368, "Backslash"}, {372, "RightBracket"}, {384, "Apostrophe"},
    };
    for (const auto& [code, name] : named) {
      names[code] = name;
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
      names[4 * c] = std::string(1, c);
      keyOfChar[c] = 4 * c;
      keyOfChar[c - 'A' + 'a'] = 4 * c;
    }
    for (char c = '0'; c <= '9'; ++c) {
      names[4 * c] = std::string(1, c);
      keyOfChar[c] = 4 * c;
    }
    const char shiftedDigits[] = ")!@#$%^&*(";
    for (int i = 0; i < 10; ++i) {
      keyOfChar[static_cast<unsigned char>(shiftedDigits[i])] = 4 * ('0' + i);
    }
    const std::pair<int, int> controls[] = {{8, 51}, {9, 48}, {13, 36}, {27, 53}, {32, 49}, {127, 117}};
    for (const auto& [c, key] : controls) {
      keyOfChar[c] = key;
    }
    const std::pair<const char*, int> punctuation[] = {{",<", 176}, {"-_", 180}, {".>", 184}, {"/?", 188},
                                                       {";:", 236}, {"=+", 244}, {"[{", 364}, {"\\|", 368},
                                                       {"]}", 372}, {"'\"`~", 384}};
    for (const auto& [chars, key] : punctuation) {
      for (const char* p = chars; *p; ++p) {
        keyOfChar[static_cast<unsigned char>(*p)] = key;
      }
    }
  }
};

const KeyTable& Table() {
  static const KeyTable table;
  return table;
}

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

/// Removes the first occurrence of word from text; whether there was one.
bool Cut(std::string& text, const char* word) {
  const std::size_t at = text.find(word);
  if (at == std::string::npos) {
    return false;
  }
  text.erase(at, std::char_traits<char>::length(word));
  return true;
}

/// A dictionary key "$$$/...=Default" or a plain text, localised.
String Localize(const char* text) {
  String s(text);
  if (const NbCore::Localizer* l = NbCore::Localizer::current()) {
    s = l->localizeText(s);
  }
  if (s.length() > 4 && s.substr(0, 4).cmp("$$$/") == 0) {
    const std::size_t eq = s.find(u'=');
    if (eq != String::npos) {
      return s.substr(eq + 1);
    }
  }
  return s;
}

} // namespace

String KeyModifierState::describe() const {
  std::string out = "Mods:";
  if (fMask & kModCommand) {
    out += "cmd ";
  }
  if (fMask & kModShift) {
    out += "shift ";
  }
  if (fMask & kModControl) {
    out += "ctrl ";
  }
  if (fMask & kModOption) {
    out += "opt ";
  }
  return String(out.c_str());
}

String KeyModeState::describe() const {
  std::string out = "Mode:";
  if (fMask & kLockCaps) {
    out += "capsLock ";
  }
  if (fMask & kLockNum) {
    out += "numLock ";
  }
  return String(out.c_str());
}

KeyState::KeyState() : KeyState(kNoKey, 0, 0, 0, -1, -1) {}

KeyState::KeyState(int32_t keyCode, int32_t charCode, uint32_t modifiers, uint32_t modes, int32_t kind,
                   int32_t location)
    : fKeyCode(keyCode), fCharCode(charCode), fModifiers(modifiers), fModes(modes), fKind(kind),
      fLocation(location) {
  Table();
}

bool KeyState::parseShortcut(const String& text) {
  fKeyCode = kNoKey;
  fCharCode = 0;
  if (text.empty()) {
    return false;
  }
  std::string rest = Lower(text.encode());
  uint32_t flags = 0;
  const std::size_t plus = rest.find('+');
  if (plus != std::string::npos && plus > 0) {
    const std::pair<const char*, uint32_t> words[] = {{"alt+", kModOption},  {"oscmnd+", kModCommand},
                                                      {"cmd+", kModCommand}, {"cmnd+", kModCommand},
                                                      {"ctrl+", kModControl}, {"option+", kModOption},
                                                      {"shift+", kModShift}};
    for (const auto& [word, bit] : words) {
      if (Cut(rest, word)) {
        flags |= bit;
      }
    }
  }
  const String key = NbCore::Encoder::get("UTF-8")->decode(rest);
  if (key.length() == 1) {
    char16_t c = key[0];
    if (c >= u'a' && c <= u'z') {
      c = static_cast<char16_t>(c - u'a' + u'A');
    }
    fKeyCode = charToKeyCode(c);
  } else if (key.length() > 1) {
    fKeyCode = keyNameToCode(key);
  }
  if (fKeyCode == kNoKey) {
    return false;
  }
  fModifiers.setMask(flags);
  return true;
}

bool KeyState::equals(const KeyState& other) const {
  return fKeyCode == other.fKeyCode && fModifiers.getMask() == other.fModifiers.getMask();
}

String KeyState::getKeyName() const {
  return keyCodeToName(fKeyCode);
}

String KeyState::formatShortcut(bool localised) const {
  String out;
  const uint32_t mask = fModifiers.getMask();
  const struct {
    uint32_t bit;
    const char* key;
    const char* plain;
  } words[] = {{kModCommand, "$$$/JX/Calyxo/UI/MenuShortcutCmd=Cmd", "Cmd"},
               {kModShift, "$$$/JX/Calyxo/UI/MenuShortcutShift=Shift", "Shift"},
               {kModControl, "$$$/JX/Calyxo/UI/MenuShortcutCtrl=Ctrl", "Ctrl"},
               {kModOption, "$$$/JX/Calyxo/UI/MenuShortcutOption=Opt", "Opt"}};
  for (const auto& w : words) {
    if (mask & w.bit) {
      out += Localize(localised ? w.key : w.plain);
      out += u'+';
    }
  }
  const String name = getKeyName();
  out += name.empty() ? String("?") : name;
  return out;
}

String KeyState::describe() const {
  const int32_t code = fKeyCode >= 0 && fKeyCode < kCodes ? fKeyCode : kNoKey;
  return String("Key:") + String(Table().names[code].c_str()) + String(" ") + fModifiers.describe() +
         String(" ") + fModes.describe();
}

String keyCodeToName(int32_t code) {
  if (code < 0 || code >= kCodes) {
    return String();
  }
  return String(Table().names[code].c_str());
}

int32_t keyNameToCode(const String& text) {
  const std::string wanted = Lower(text.encode());
  const KeyTable& t = Table();
  for (int code = 0; code < kCodes; ++code) {
    if (!t.names[code].empty() && Lower(t.names[code]) == wanted) {
      return code;
    }
  }
  return kNoKey;
}

int32_t charToKeyCode(uint32_t character) {
  return character < kCodes ? Table().keyOfChar[character] : kNoKey;
}

int32_t keyCodeToChar(int32_t code) {
  if (code == kNoKey) {
    return 0;
  }
  const KeyTable& t = Table();
  for (int c = 0; c < kCodes; ++c) {
    if (t.keyOfChar[c] == code) {
      return c;
    }
  }
  return 0;
}

String keyKindName(const KeyState& keys) {
  switch (keys.getKind()) {
  case 0: return String("keydown");
  case 1: return String("keyup");
  default: return String();
  }
}

void parseModifierList(const String& text, uint32_t& modes, uint32_t& modifiers) {
  if (text.empty()) {
    return;
  }
  std::string rest = Lower(text.encode());
  const struct {
    const char* word;
    bool lock;
    uint32_t bit;
  } words[] = {{"capslock", true, kLockCaps}, {"numlock", true, kLockNum}, {"alt", false, kModOption},
               {"shift", false, kModShift},   {"control", false, kModControl}, {"win", false, kModCommand},
               {"meta", false, kModCommand}};
  for (const auto& w : words) {
    if (Cut(rest, w.word)) {
      (w.lock ? modes : modifiers) |= w.bit;
    }
  }
}

} // namespace Wendlin
