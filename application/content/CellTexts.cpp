//===- application/content/CellTexts.cpp - Texts the cell renderers share --===//
#include "application/content/CellTexts.h"

#include <ctime>
#include <string>

#include "application/content/Draw2DContext.h"
#include "application/shell/ApplicationServices.h"
#include "core/metadata/DateFormatting.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Builds the short texts that cells show: dates, keyword lists and evaluated display templates.
// FormatCellDate tries the full date and time without seconds, and falls back to ShortCellDate
// when that is too wide. Patterns, month names and the keyword separator go through ConvertZString
// before use.
const char* const kMonthKeys[12] = {
    "$$$/Kelvra/MonthAbrev/Jan=Jan", "$$$/Kelvra/MonthAbrev/Feb=Feb", "$$$/Kelvra/MonthAbrev/Mar=Mar",
    "$$$/Kelvra/MonthAbrev/Apr=Apr", "$$$/Kelvra/MonthAbrev/May=May", "$$$/Kelvra/MonthAbrev/Jun=Jun",
    "$$$/Kelvra/MonthAbrev/Jul=Jul", "$$$/Kelvra/MonthAbrev/Aug=Aug", "$$$/Kelvra/MonthAbrev/Sep=Sep",
    "$$$/Kelvra/MonthAbrev/Oct=Oct", "$$$/Kelvra/MonthAbrev/Nov=Nov", "$$$/Kelvra/MonthAbrev/Dec=Dec"};

CString Number(int32_t n) { return CString(std::to_string(n).c_str()); }

int32_t CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 124 stands for 2024.
  return local.tm_year + 1900;
}

} // namespace

// Cuts the last colon and the two characters after it, keeping what follows: "2:05:09 PM" becomes
// "2:05 PM". The text must contain seconds, because the last group is cut whatever it means. With
// no colon, or fewer than two characters after it, the text is returned unchanged.
CString StripSeconds(const CString& text) {
  std::string s = text.UTF8String();
  const size_t colon = s.rfind(':');
  if (colon == std::string::npos || s.size() - colon - 1 < 2)
    return text;
  s.erase(colon, 3);
  return CString::FromUTF8(s);
}

// With the patterns as written here, 7 March 2024 gives "7 Mar" when the current year is 2024 and
// "Mar 2024" in any other year. A month outside 1 to 12 gives an empty month name instead of
// reading past the table.
CString ShortCellDate(const XMP_DateTime& date, int32_t currentYear) {
  const CString month = date.month >= 1 && date.month <= 12
                            ? CString(kMonthKeys[date.month - 1]).ConvertZString()
                            : CString();
  if (date.year == currentYear)
    return CString("$$$/Kelvra/Abbrev/ShortDayMonth=^0 ^1")
        .ConvertZString()
        .ReplaceHatParam(0, Number(date.day))
        .ReplaceHatParam(1, month);
  return CString("$$$/Kelvra/Abbrev/ShortMonthYear=^1 ^2")
      .ConvertZString()
      .ReplaceHatParam(1, month)
      .ReplaceHatParam(2, Number(date.year));
}

CString FormatCellDate(const XMP_DateTime& date, Draw2DContext& context, const Tarvo::CRectL& rect,
                       const TextStyle& style) {
  const CString text = StripSeconds(KelvraCore::FormatDateTime(date, KelvraCore::DateAndTime));
  // A text exactly as wide as the rectangle still fits. The short form isn't measured.
  if (context.GetTextWidth(text, style.font, style.shadow != 0) > rect.Width())
    return ShortCellDate(date, CurrentYear());
  return text;
}

// Keeps the given order and skips empty keywords, so "a", "", "b" gives "a, b" with no doubled
// separator.
CString JoinKeywords(const std::list<CString>& sortedKeywords) {
  const CString separator =
      CString("$$$/Kelvra/BrowserCellRenderer/KeywordSeparator=,").ConvertZString();
  std::string text;
  for (const CString& keyword : sortedKeywords) {
    if (keyword.IsEmpty())
      continue;
    if (!text.empty())
      text += separator.UTF8String() + " ";
    text += keyword.UTF8String();
  }
  return CString::FromUTF8(text);
}

DisplayTemplateText EvaluateDisplayTemplate(const ApplicationServices& services,
                                            const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                            const Tarvo::CString& templateText) {
  DisplayTemplateServices* templates = services.DisplayTemplates();
  if (!node || templates == nullptr)
    return {};
  try {
    // Any exception from the evaluation ends here and gives an empty result, the same as a missing
    // node or service, so callers don't have to catch.
    return templates->EvaluateDisplayTemplate(services.Scripts(), node, templateText);
  } catch (...) {
    return {};
  }
}

bool IsDisplayTemplateKey(const Tarvo::CString& key) {
  // The empty test must come first, as front() on an empty string is undefined.
  return !key.IsEmpty() && key.UTF8String().front() == '[';
}

} // namespace KelvraUI
