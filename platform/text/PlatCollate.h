//===- platform/text/PlatCollate.h - Unicode collation of UTF-16 text -----===//
//
// The system's Unicode text comparison, over ICU. The locale-free order
// (the original's HFS-extended collation) is ICU's root collator; the
// locale order is the collator of the process's default locale (root as
// well under the C/POSIX locale).
//
// Always: punctuation is significant, precomposed and decomposed forms
// compare equal, and the full-width and half-width forms (U+FF00-U+FFEF)
// compare equal to the characters they stand for. Case and diacritics are
// significant unless the options say otherwise.
//
// Thread-safe: the collators are built once and never changed.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_TEXT_PLATCOLLATE_H
#define PLATFORM_TEXT_PLATCOLLATE_H

#include <cstddef>
#include <cstdint>

namespace plat::text {

enum CollateOptions : uint32_t {
  kCollateCaseInsensitive = 1,
  kCollateDiacriticInsensitive = 2,
};

/// Orders two UTF-16 texts: -1, 0 or +1; -1 as well when the system
/// collator cannot be made.
int CompareUTF16(const uint16_t* a, std::size_t aLength, const uint16_t* b, std::size_t bLength,
                 uint32_t options, bool useLocale);

} // namespace plat::text

#endif
