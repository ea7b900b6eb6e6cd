//===- platform/text/PlatRegex.h - Regular-expression replacement ---------===//
//
// Find and replace with ICU's regular expressions, over UTF-8 text: the
// pattern and replacement follow ICU's syntax ("$1" names a group, a
// backslash escapes). A match may take at most kRegexTimeLimit steps of
// ICU's matcher (about a second on one core); a pattern that runs away,
// like any other ICU error, gives false and leaves the output alone, so a
// caller keeps its input.
//
// Thread-safe: every call builds its own pattern and matcher.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_TEXT_PLATREGEX_H
#define PLATFORM_TEXT_PLATREGEX_H

#include <cstdint>
#include <string>

namespace plat::text {

/// ICU's time-limit unit is one "tick" of its matcher's work counter.
inline constexpr int32_t kRegexTimeLimit = 1000;

/// True when pattern compiles (with case folding when ignoreCase).
bool RegexIsValid(const std::string& pattern, bool ignoreCase);

/// Replaces the first match (every match when all) of pattern in subject by
/// replacement; true with the result in out, false on any error.
bool RegexReplace(const std::string& pattern, const std::string& subject,
                  const std::string& replacement, bool ignoreCase, bool all, std::string& out,
                  int32_t timeLimit = kRegexTimeLimit);

} // namespace plat::text

#endif
