//===- platform/text/PlatRegex.cpp - Regular-expression replacement -------===//

#include "platform/text/PlatRegex.h"

#include <memory>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace plat::text {

namespace {

// Checks and runs ICU regular-expression replacements over UTF-8 text, with no state kept between
// calls. Both public functions convert to ICU's UTF-16 strings and take their options from here,
// so a pattern is checked under the same case rule it is later run with. ICU reports errors
// through a status code, which is tested after each stage.
uint32_t Flags(bool ignoreCase) { return ignoreCase ? UREGEX_CASE_INSENSITIVE : 0; }

} // namespace

bool RegexIsValid(const std::string& pattern, bool ignoreCase) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse{};
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(pattern), Flags(ignoreCase), parse, status));
  return U_SUCCESS(status) && compiled;
}

bool RegexReplace(const std::string& pattern, const std::string& subject,
                  const std::string& replacement, bool ignoreCase, bool all, std::string& out,
                  int32_t timeLimit) {
  UErrorCode status = U_ZERO_ERROR;
  // The matcher keeps a reference to its input: it must outlive the matcher.
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(subject);
  icu::RegexMatcher matcher(icu::UnicodeString::fromUTF8(pattern), input, Flags(ignoreCase),
                            status);
  if (U_FAILURE(status))
    return false;
  // Must come before the replacement, since that is where matching, and so a runaway pattern,
  // spends its time.
  matcher.setTimeLimit(timeLimit, status);
  if (U_FAILURE(status))
    return false;
  const icu::UnicodeString with = icu::UnicodeString::fromUTF8(replacement);
  icu::UnicodeString result =
      all ? matcher.replaceAll(with, status) : matcher.replaceFirst(with, status);
  if (U_FAILURE(status))
    return false;
  // toUTF8String appends, so it starts from an empty string; out is assigned only once nothing can
  // fail.
  std::string bytes;
  result.toUTF8String(bytes);
  out = std::move(bytes);
  return true;
}

} // namespace plat::text
