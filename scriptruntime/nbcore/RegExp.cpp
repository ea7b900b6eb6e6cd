//===- scriptruntime/nbcore/RegExp.cpp - A regular expression --------------===//

#include "scriptruntime/nbcore/RegExp.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace NbCore {

// Compiles an ICU pattern once and keeps its matcher for repeated searches. The constructor sets
// fImpl only after both steps succeed, so a null fImpl marks a bad pattern and makes match()
// return false. Each match() replaces the stored text and resets the matcher, so a search depends
// on nothing from the one before.
struct RegExp::Impl {
  // Declared before the matcher, so it is destroyed after the matcher that uses it.
  std::unique_ptr<icu::RegexPattern> pattern;
  std::unique_ptr<icu::RegexMatcher> matcher;
  // The matcher refers to this text; it lives as long as the matcher.
  icu::UnicodeString text;
};

RegExp::RegExp(const String& pattern, uint32_t flags) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse;
  const icu::UnicodeString source(pattern.units().data(), static_cast<int32_t>(pattern.length()));
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(source, (flags & 1) ? UREGEX_CASE_INSENSITIVE : 0, parse, status));
  if (U_FAILURE(status) || !compiled) {
    return;
  }
  auto impl = std::make_unique<Impl>();
  impl->matcher.reset(compiled->matcher(status));
  if (U_FAILURE(status) || !impl->matcher) {
    return;
  }
  impl->pattern = std::move(compiled);
  fImpl = std::move(impl);
}

RegExp::~RegExp() = default;

bool RegExp::match(const String& text, int32_t start, Capture* capture, int32_t group) {
  // A start equal to the length is allowed, so an empty match at the end can be found.
  if (!fImpl || start < 0 || static_cast<std::size_t>(start) > text.length()) {
    return false;
  }
  fImpl->text = icu::UnicodeString(text.units().data(), static_cast<int32_t>(text.length()));
  fImpl->matcher->reset(fImpl->text);
  UErrorCode status = U_ZERO_ERROR;
  if (!fImpl->matcher->find(start, status) || U_FAILURE(status)) {
    return false;
  }
  if (capture) {
    *capture = Capture();
    // A group number the pattern lacks leaves -1 in both fields, and the result is still true.
    if (group >= 0 && group <= fImpl->matcher->groupCount()) {
      capture->start = fImpl->matcher->start(group, status);
      capture->end = fImpl->matcher->end(group, status);
      if (U_FAILURE(status)) {
        *capture = Capture();
      }
    }
  }
  return true;
}

} // namespace NbCore
