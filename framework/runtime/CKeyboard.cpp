//===- framework/runtime/CKeyboard.cpp - Key commands and key names ------===//
#include "framework/runtime/CKeyboard.h"

#include <string>

#include "framework/runtime/CMessage.h"
#include "framework/runtime/CService.h"
#include "framework/runtime/CSymbolTable.h"
#include "framework/text/CString.h"
#include "platform/loop/PlatEvent.h"

namespace Tarvo {

namespace {

using NameTable = CSymbolTable<unsigned long>;

// One spelling and its number. Several spellings may share a number, as "cmd" and "command" do.
// Names must be in lower case, because Lookup lowercases the text before searching.
struct KeyboardName {
  const char* name;
  unsigned long value;
};

// The values are single bits, so StringToModifiers can combine them with OR.
constexpr KeyboardName kModifierNames[] = {
    {"nil", 0},       {"nul", 0},        {"null", 0},      {"none", 0},      {"command", 1},
    {"cmd", 1},       {"cmnd", 1},       {"oscmnd", 1},    {"option", 2},    {"opt", 2},
    {"alternate", 2}, {"alt", 2},        {"control", 4},   {"ctl", 4},       {"ctrl", 4},
    {"shift", 8},     {"shft", 8},
};
// Adding or removing a name requires changing this count too, which catches accidental edits. The
// key table has the same check.
static_assert(std::size(kModifierNames) == 17);

// The numbers are the framework's own, not virtual key codes. They come in ranges that MenuFormOf
// and KeyCode turn into array indexes, so a key can't be renumbered here without changing both.
constexpr KeyboardName kKeyNames[] = {
    {"nil", 0}, {"nul", 0}, {"null", 0}, {"none", 0},
    {" ", 1}, {"space", 1}, {"backspace", 2}, {"tab", 3}, {"enter", 4}, {"return", 4},
    {"a", 10}, {"b", 11}, {"c", 12}, {"d", 13}, {"e", 14}, {"f", 15}, {"g", 16}, {"h", 17},
    {"i", 18}, {"j", 19}, {"k", 20}, {"l", 21}, {"m", 22}, {"n", 23}, {"o", 24}, {"p", 25},
    {"q", 26}, {"r", 27}, {"s", 28}, {"t", 29}, {"u", 30}, {"v", 31}, {"w", 32}, {"x", 33},
    {"y", 34}, {"z", 35},
    {"1", 40}, {"2", 41}, {"3", 42}, {"4", 43}, {"5", 44}, {"6", 45}, {"7", 46}, {"8", 47},
    {"9", 48}, {"0", 49},
    {"!", 50}, {"@", 51}, {"#", 52}, {"$", 53}, {"%", 54}, {"^", 55}, {"&", 56}, {"*", 57},
    {"(", 58}, {")", 59},
    {"exclamation", 50}, {"at", 51}, {"number", 52}, {"dollar", 53}, {"percent", 54},
    {"circumflex", 55}, {"ampersand", 56}, {"asterisk", 57}, {"leftparenthesis", 58},
    {"rightparenthesis", 59},
    {"`", 60}, {"-", 61}, {"=", 62}, {"[", 63}, {"]", 64}, {"\\", 65}, {";", 66}, {"'", 67},
    {",", 68}, {".", 69}, {"/", 70},
    {"accent", 60}, {"minus", 61}, {"equal", 62}, {"leftbracket", 63}, {"rightbracket", 64},
    {"backslash", 65}, {"semicolon", 66}, {"apostrophe", 67}, {"comma", 68}, {"period", 69},
    {"slash", 70},
    {"~", 80}, {"_", 81}, {"+", 82}, {"{", 83}, {"}", 84}, {"|", 85}, {":", 86}, {"\"", 87},
    {"<", 88}, {">", 89}, {"?", 90},
    {"tilde", 80}, {"underscore", 81}, {"plus", 82}, {"leftbrace", 83}, {"rightbrace", 84},
    {"verticalbar", 85}, {"colon", 86}, {"quotation", 87}, {"lessthan", 88},
    {"greaterthan", 89}, {"question", 90},
    {"escape", 99},
    {"f1", 100}, {"f2", 101}, {"f3", 102}, {"f4", 103}, {"f5", 104}, {"f6", 105}, {"f7", 106},
    {"f8", 107}, {"f9", 108}, {"f10", 109}, {"f11", 110}, {"f12", 111}, {"f13", 112},
    {"f14", 113}, {"f15", 114}, {"printscreen", 112}, {"scrolllock", 113}, {"pause", 114},
    {"insert", 130}, {"help", 130}, {"delete", 131}, {"home", 132}, {"end", 133},
    {"pageup", 134}, {"pagedown", 135},
    {"left", 140}, {"right", 141}, {"up", 142}, {"down", 143},
    {"pad1", 150}, {"pad2", 151}, {"pad3", 152}, {"pad4", 153}, {"pad5", 154}, {"pad6", 155},
    {"pad7", 156}, {"pad8", 157}, {"pad9", 158}, {"pad0", 159},
    {"paddecimal", 160}, {"padplus", 161}, {"padminus", 162}, {"padmultiply", 163},
    {"paddivide", 164}, {"padequal", 165}, {"padnumlock", 166}, {"padclear", 166},
    {"padenter", 167},
};
static_assert(std::size(kKeyNames) == 159);

// Takes the name array as a template argument, so keys and modifiers get distinct table types,
// each filled by its constructor.
template <const auto& Names> class FilledTable : public NameTable {
public:
  FilledTable() : NameTable(1021) {
    for (const KeyboardName& n : Names)
      Add(n.name, n.value, true);
  }
};

unsigned long Lookup(NameTable* table, const CString& text) {
  // Works on a copy, as both the conversion and the lowercasing change the string.
  CString s(text);
  s.ConvertZString();
  if (s.IsEmpty() || table == nullptr)
    return 0;
  s.SetLowercase();
  const std::string utf8 = s.UTF8String();
  // Starts at 0, the number that "none" has, so callers treat an unknown name and an explicit
  // "none" alike.
  unsigned long value = 0;
  table->Find(utf8.c_str(), value);
  return value;
}

// Virtual key codes of the letters, of the digits 1 to 9 and 0, of the
// punctuation 60 to 70 and of the keypad digits 1 to 9 and 0.
constexpr uint8_t kLetterKeys[26] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                     45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
// Ordered 1 to 9 and then 0, like the key numbers 40 to 49. The shifted characters 50 to 59 use
// the same array, as they sit on the same physical keys.
constexpr uint8_t kDigitKeys[10] = {18, 19, 20, 21, 23, 22, 26, 28, 25, 29};
constexpr uint8_t kPunctKeys[11] = {50, 27, 24, 33, 30, 42, 41, 39, 43, 47, 44};
constexpr uint8_t kPadKeys[10] = {83, 84, 85, 86, 87, 88, 89, 91, 92, 82};
// Indexed by key - 160, from "paddecimal" to "padenter".
constexpr uint8_t kPadOtherKeys[8] = {65, 69, 78, 67, 75, 81, 71, 76};
// Indexed by key - 100, in step with kFunctionGlyphs: "f5" is 104, so index 4 gives virtual key 96
// and glyph 115.
constexpr uint8_t kFunctionKeys[15] = {122, 120, 99,  118, 96,  97,  98, 100,
                                       101, 109, 103, 111, 105, 107, 113};
constexpr uint8_t kFunctionGlyphs[15] = {111, 112, 113, 114, 115, 116, 117, 118,
                                         119, 120, 121, 122, 135, 136, 137};
// Each character stands at the index of its digit key: '!' at 0 with '1', ')' at 9 with '0'.
// kShiftedPunct follows kPunct in the same way.
constexpr char kShifted[] = "!@#$%^&*()";
constexpr char kPunct[] = "`-=[]\\;',./";
constexpr char kShiftedPunct[] = "~_+{}|:\"<>?";
constexpr char kPadChars[] = ".+-*/=";

// How a menu item describes its key. Ordinary characters use only the character field, with 255 as
// "no virtual key" and 0 as "no glyph".
struct MenuForm {
  uint16_t character;
  uint16_t virtualKey;
  uint16_t glyph;
};

// Keys with a virtual key and a glyph: (key, character, virtual key, glyph).
struct GlyphKey {
  unsigned long key;
  MenuForm form;
};
constexpr GlyphKey kGlyphKeys[] = {
    {1, {32, 49, 9}},     {2, {8, 51, 23}},      {3, {9, 48, 2}},      {4, {13, 36, 11}},
    {99, {27, 53, 27}},   {130, {5, 114, 103}},  {131, {127, 117, 10}}, {132, {1, 115, 25}},
    {133, {4, 119, 16}},  {134, {11, 116, 98}},  {135, {12, 121, 107}}, {140, {28, 123, 100}},
    {141, {29, 124, 101}}, {142, {30, 126, 104}}, {143, {31, 125, 106}}, {166, {27, 71, 28}},
    {167, {3, 76, 4}},
};

// Returns false and leaves form unchanged for numbers outside the known ranges, 0 included.
bool MenuFormOf(unsigned long key, MenuForm& form) {
  if (key >= 10 && key <= 35) {
    // Letters are given in upper case: "c" is key 12 and becomes 'A' + 2, which is 'C'.
    form = {static_cast<uint16_t>('A' + (key - 10)), 255, 0};
    return true;
  }
  if ((key >= 40 && key <= 49) || (key >= 150 && key <= 159)) {
    // Keypad digits fold onto the main ones, so a menu can't tell them apart: keys 42 and 152 both
    // give index 2 and the character '3'. Index 9 is the zero, which comes last.
    const unsigned long i = key >= 150 ? key - 150 : key - 40;
    form = {static_cast<uint16_t>(i == 9 ? '0' : '1' + i), 255, 0};
    return true;
  }
  if (key >= 50 && key <= 59) {
    form = {static_cast<uint16_t>(kShifted[key - 50]), 255, 0};
    return true;
  }
  if (key >= 60 && key <= 70) {
    form = {static_cast<uint16_t>(kPunct[key - 60]), 255, 0};
    return true;
  }
  if (key >= 80 && key <= 90) {
    form = {static_cast<uint16_t>(kShiftedPunct[key - 80]), 255, 0};
    return true;
  }
  if (key >= 160 && key <= 165) {
    form = {static_cast<uint16_t>(kPadChars[key - 160]), 255, 0};
    return true;
  }
  if (key >= 100 && key <= 114) {
    // Function keys share character 16 and differ only in virtual key and glyph.
    form = {16, kFunctionKeys[key - 100], kFunctionGlyphs[key - 100]};
    return true;
  }
  for (const GlyphKey& g : kGlyphKeys)
    if (g.key == key) {
      form = g.form;
      return true;
    }
  return false;
}

} // namespace

// CKeyCommand -------------------------------------------------------------------

CKeyCommand::CKeyCommand(const CString& text) { Parse(text); }

// A null pointer is treated as empty text, which Parse turns into no key.
CKeyCommand::CKeyCommand(const char* text) { Parse(CString::FromUTF8(text ? text : "")); }

void CKeyCommand::Parse(const CString& text) {
  CString s(text);
  s.ConvertZString();
  const std::string utf8 = s.UTF8String();
  if (utf8.empty())
    return;
  // The last character is never a separator; '+' is one byte in UTF-8 and
  // never part of a longer sequence, so a byte search finds it.
  std::string::size_type plus = std::string::npos;
  // Searching from the second-to-last byte lets '+' itself be the key: "cmd++" splits at index 3
  // into "cmd" and "+", giving key 82. The size test also keeps size() - 2 from wrapping around
  // for a single character.
  if (utf8.size() >= 2)
    plus = utf8.rfind('+', utf8.size() - 2);
  if (plus == std::string::npos) {
    // Without a separator the whole text is the key name. This includes "cmd+", whose only '+' is
    // the last character; it isn't a known name.
    fKey = CKeyboard::StringToKey(CString::FromUTF8(utf8));
    return;
  }
  fModifiers = CKeyboard::StringToModifiers(CString::FromUTF8(utf8.substr(0, plus)));
  fKey = CKeyboard::StringToKey(CString::FromUTF8(utf8.substr(plus + 1)));
}

bool CKeyCommand::Matches(const CKeyboardMessage& message, bool allowRepeat) const {
  // A command without a key matches nothing, even if the message has no known key either.
  return fKey != 0 && message.MatchesKeyCommand(fKey, fModifiers, allowRepeat);
}

bool CKeyCommand::GetMenuCommand(uint16_t* character, uint16_t* virtualKey, uint16_t* glyph,
                                 uint8_t* menuModifiers) const {
  // The same values are written out for a key without a menu form, so the outputs are set in
  // either case.
  MenuForm form{0, 255, 0};
  const bool has = MenuFormOf(fKey, form);
  uint8_t mask = 0;
  if (has) {
    // This bit is inverted: it is set when Command is absent. "cmd+shift+c" gives mask 1, while
    // "ctrl+opt+f5" gives 8 + 2 + 4 = 14.
    if (!fModifiers.Command())
      mask |= 8; // kMenuNoCommandModifier
    if (fModifiers.Option())
      mask |= 2;
    if (fModifiers.Control())
      mask |= 4;
    if (fModifiers.Shift())
      mask |= 1;
  }
  if (character)
    *character = has ? form.character : 0;
  if (virtualKey)
    *virtualKey = has ? form.virtualKey : 255;
  if (glyph)
    *glyph = has ? form.glyph : 0;
  // Each output pointer may be null. A mask of 0 can mean Command alone or no menu form, so
  // callers need the return value to tell which.
  if (menuModifiers)
    *menuModifiers = mask;
  return has;
}

// CKeyboard -----------------------------------------------------------------------

unsigned long CKeyboard::StringToKey(const CString& text) {
  // Passes true to have the table created on demand; Lookup still copes with a null table by
  // answering 0.
  return Lookup(CKeyStrTable::Get(true), text);
}

unsigned long CKeyboard::StringToMod(const CString& text) {
  return Lookup(CModStrTable::Get(true), text);
}

// Splits at each '+' and ORs the bits together: "cmd+shift" gives 1 | 8 = 9. Unknown names add
// nothing, and repeated ones make no difference.
CKeyboardMod CKeyboard::StringToModifiers(const CString& text) {
  CString s(text);
  s.ConvertZString();
  const std::string utf8 = s.UTF8String();
  uint32_t flags = 0;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type plus = utf8.find('+', start);
    const std::string piece = utf8.substr(start, plus == std::string::npos ? plus : plus - start);
    // Empty pieces come from doubled, leading or trailing separators and are skipped.
    if (!piece.empty())
      flags |= static_cast<uint32_t>(StringToMod(CString::FromUTF8(piece)));
    if (plus == std::string::npos)
      break;
    // May equal the length after a trailing '+'. substr accepts that position and yields an empty
    // piece, which ends the loop.
    start = plus + 1;
  }
  return CKeyboardMod(flags);
}

// Gives the physical key, so Shift is lost: '!' (50) and '1' (40) both give 18. Unlike the menu
// form, keypad digits keep codes of their own: "3" gives 20 and "pad3" gives 85.
unsigned long CKeyboard::KeyCode(unsigned long key) {
  switch (key) {
  case 1: return 49;
  case 2: return 51;
  case 3: return 48;
  case 4: return 36;
  case 99: return 53;
  default: break;
  }
  // 0 is a real code here, that of the letter a, so callers must compare with kNoKeyCode rather
  // than test for zero.
  if (key >= 10 && key <= 35)
    return kLetterKeys[key - 10];
  if (key >= 40 && key <= 49)
    return kDigitKeys[key - 40];
  if (key >= 50 && key <= 59)
    return kDigitKeys[key - 50];
  if (key >= 60 && key <= 70)
    return kPunctKeys[key - 60];
  if (key >= 80 && key <= 90)
    return kPunctKeys[key - 80];
  if (key >= 100 && key <= 114)
    return kFunctionKeys[key - 100];
  if (key >= 150 && key <= 159)
    return kPadKeys[key - 150];
  if (key >= 160 && key <= 167)
    return kPadOtherKeys[key - 160];
  MenuForm form{};
  // The navigation keys take their code from kGlyphKeys, so it is kept in one place. The unused
  // numbers 136 to 139 find no entry there and end as kNoKeyCode.
  if (key >= 130 && key <= 143 && MenuFormOf(key, form))
    return form.virtualKey;
  return kNoKeyCode;
}

bool CKeyboard::KeyState(unsigned long keyCode, bool) {
  // Expects a virtual key code such as KeyCode returns, not a key number. Codes from 128 up answer
  // false without asking the platform.
  return keyCode < 128 && plat::IsKeyDown(static_cast<uint32_t>(keyCode));
}

void CKeyboard::Modifiers(CKeyboardMod& mods, bool) {
  // The live modifier word; SetMacModifiers adds the space bar.
  mods.SetMacModifiers(static_cast<uint16_t>(plat::GetCurrentKeyModifiers()));
}

CKeyboardMod CKeyboard::Modifiers(bool ignored) {
  CKeyboardMod mods;
  Modifiers(mods, ignored);
  return mods;
}

// Name tables -----------------------------------------------------------------------

CSymbolTable<unsigned long>* CKeyStrTable::Get(bool create) {
  // A function-local static is constructed on the first call, so name lookups work even during
  // static initialisation of other source files.
  static CServiceT<FilledTable<kKeyNames>> service;
  return service.Get(create);
}

CSymbolTable<unsigned long>* CModStrTable::Get(bool create) {
  static CServiceT<FilledTable<kModifierNames>> service;
  return service.Get(create);
}

} // namespace Tarvo
