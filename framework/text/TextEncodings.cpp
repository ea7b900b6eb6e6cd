//===- framework/text/TextEncodings.cpp - Scripts, languages, separators --===//
#include "framework/text/TextEncodings.h"

#include <mutex>

#include "framework/text/CString.h"
#include "platform/text/PlatEncoding.h"

namespace Tarvo {
namespace {

// Script of each range; kCJK marks the ranges shared by the CJK scripts.
constexpr short kCJK = -1;
// Returned by RawScript for a code point that no range covers; it does not appear in the table.
// Both markers are negative, so a test for raw >= 0 picks out the real scripts.
constexpr short kApp = -2;

// Both ends belong to the range.
struct ScriptRange {
  unsigned long first, last;
  short script;
};

// Sorted by first code point; gaps belong to the application script.
constexpr ScriptRange kRanges[] = {
    {0x0000, 0x036F, 0},
    {0x0370, 0x03FF, 6},
    {0x0400, 0x04FF, 7},
    {0x0530, 0x058F, 24},
    {0x0590, 0x05FF, 5},
    {0x0600, 0x06FF, 4},
    {0x0900, 0x097F, 9},
    {0x0980, 0x09FF, 13},
    {0x0A00, 0x0A7F, 10},
    {0x0A80, 0x0AFF, 11},
    {0x0B00, 0x0B7F, 12},
    {0x0B80, 0x0BFF, 14},
    {0x0C00, 0x0C7F, 15},
    {0x0C80, 0x0CFF, 16},
    {0x0D00, 0x0D7F, 17},
    {0x0D80, 0x0DFF, 18},
    {0x0E00, 0x0E7F, 21},
    {0x0E80, 0x0EFF, 22},
    {0x0F00, 0x0FFF, 26},
    {0x10A0, 0x10FF, 23},
    {0x1100, 0x11FF, 3},
    {0x1200, 0x137F, 28},
    {0x1780, 0x17FF, 20},
    {0x1800, 0x18AF, 27},
    // clang-format off
    {0x2E80, 0x2EFF, kCJK}, {0x3000, 0x3003, kCJK}, {0x3004, 0x3004, 1},
    {0x3005, 0x3020, kCJK}, {0x3021, 0x3029, 25},   {0x302A, 0x302D, kCJK},
    {0x302E, 0x302F, 3},    {0x3030, 0x3030, kCJK}, {0x3031, 0x3036, 1},
    {0x3037, 0x303F, kCJK}, {0x3040, 0x30FF, 1},    {0x3100, 0x312F, 2},
    // clang-format on
    {0x3130, 0x318F, 3},
    {0x3190, 0x319F, 1},
    {0x31A0, 0x31BF, 2},
    // clang-format off
    {0x3200, 0x321C, 3},    {0x321D, 0x325F, kCJK}, {0x3260, 0x327B, 3},
    {0x327C, 0x327E, kCJK}, {0x327F, 0x327F, 3},    {0x3280, 0x32CF, kCJK},
    {0x32D0, 0x32FE, 1},    {0x32FF, 0x32FF, kCJK}, {0x3300, 0x3370, 1},
    {0x3371, 0x337A, kCJK}, {0x337B, 0x337F, 1},    {0x3380, 0x4DB5, kCJK},
    {0x4E00, 0x9FFF, kCJK}, {0xA000, 0xA4CF, 25},   {0xAC00, 0xD7AF, 3},
    // clang-format on
    {0xF900, 0xFA0B, 3},
    {0xFA0C, 0xFA0D, 25},
    {0xFA0E, 0xFAFF, kCJK},
    {0xFB50, 0xFDFF, 4},
    {0xFE30, 0xFE6B, 25},
    {0xFE6C, 0xFE6F, kCJK},
    // clang-format off
    {0xFE70, 0xFEFE, 4},    {0xFF00, 0xFF64, kCJK}, {0xFF65, 0xFF9F, 1},
    {0xFFA0, 0xFFDC, 3},    {0xFFDD, 0xFFEF, kCJK}, {0x20000, 0x2A6D6, kCJK},
    // clang-format on
    {0x2F800, 0x2FA1F, kCJK},
};

// Binary search over the half-open span lo to hi. It is right only while the table stays sorted
// and its ranges do not overlap. 0x0410 ends in the range with script 7; 0x0500 lies between
// 0x04FF and 0x0530, so the span becomes empty and kApp is returned.
short RawScript(unsigned long cp) {
  std::size_t lo = 0, hi = sizeof kRanges / sizeof kRanges[0];
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (cp < kRanges[mid].first)
      hi = mid;
    else if (cp > kRanges[mid].last)
      lo = mid + 1;
    else
      return kRanges[mid].script;
  }
  return kApp;
}

bool StartsWithNoCase(const CString& s, const char* prefix) {
  return s.StartsWithASCII(prefix, false);
}

} // namespace

unsigned long GetSystemEncoding() { return plat::text::SystemEncoding(); }

unsigned long GetApplicationTextEncoding() { return plat::text::ApplicationEncoding(); }

short GetApplicationScript() {
  // The user's language does not change while the program runs.
  static const short script =
      static_cast<short>(plat::text::GetTextEncodingBase(plat::text::ApplicationEncoding()));
  return script;
}

// Turns the two markers into a real script. 0x4E00 is shared CJK: it gives 2 when the application
// script is 2, but 1 when that is 0. 0x0500 is in a gap and gives the application script itself.
short CharToEncoding(unsigned long codePoint) {
  const short raw = RawScript(codePoint);
  if (raw >= 0)
    return raw;
  const short app = GetApplicationScript();
  if (raw == kApp)
    return app;
  return app == 1 || app == 2 || app == 3 || app == 25 ? app : 1;
}

short BestStringEncoding(const CString& s) {
  const short app = GetApplicationScript();
  if (s.IsEmpty())
    return app;
  // Indexed by script code. The range test below guards the array, since a script can also come
  // from the platform's encoding and not just from the table.
  bool seen[64] = {};
  bool other = false;
  for (CStrPos p = s.First(); p.NotEnd(); p.Increment()) {
    const short script = CharToEncoding(p.Character());
    // Script 0 says nothing about the choice, so it sets neither flag; text made only of such
    // characters ends with 0.
    if (script == 0)
      continue;
    if (script > 0 && script < 64)
      seen[script] = true;
    other = true;
  }
  // The order here is the ranking, not the numeric order: text with both Japanese kana and Hangul
  // gives 3. Scripts outside this list, such as Greek, count only through other, so a purely Greek
  // string gives the application script, not 6.
  for (short script : {3, 1, 2, 25, 4, 5})
    if (seen[script])
      return script;
  return other ? app : 0;
}

CString GetDefaultLanguageCode() {
  // call_once lets one caller build the string while others wait. The string is never freed, so it
  // stays usable until the program ends, and callers receive a copy.
  static std::once_flag once;
  static CString* code = nullptr;
  std::call_once(once, [] {
    CString result("$$$/Tarvo/Language=<default>");
    result.ConvertZString();
    // Getting the default text back means that no translation was found, and only then does the
    // application script decide. Any other text is taken as the language code.
    if (result.EqualsASCII("<default>")) {
      switch (GetApplicationScript()) {
      case 0: result = "en_US"; break;
      case 1: result = "ja_JP"; break;
      case 2: result = "zh_TW"; break;
      case 3: result = "ko_KR"; break;
      case 4: result = "ar_AE"; break;
      case 5: result = "he_IL"; break;
      case 25: result = "zh_CN"; break;
      default: result.Clear(); break;
      }
    }
    // Catches both a script without a case above and an empty translation.
    if (result.IsEmpty())
      result = "en_US";
    code = new CString(result); // kept for the whole run
  });
  return *code;
}

long AdjustMinFontSize(long size, const CString& language) {
  // zh_CN must be tested before the general "zh" below, which would match it too. Size 11 stays 11
  // for zh_CN but becomes 12 for zh_TW.
  if (StartsWithNoCase(language, "ja") || StartsWithNoCase(language, "zh_CN"))
    return size <= 10 ? 11 : size;
  if (StartsWithNoCase(language, "zh"))
    return size <= 11 ? 12 : size;
  return size;
}

CString DefaultUIFontName() { return CString("Lucida Grande"); }

// Looked up once, so a change of locale during the run has no effect on later conversions.
unsigned long GetDecimalChar() {
  static const unsigned long separator =
      plat::text::DecimalSeparator(plat::text::UserLocale("LC_NUMERIC"));
  return separator;
}

} // namespace Tarvo
