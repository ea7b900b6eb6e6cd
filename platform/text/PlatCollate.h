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
// Collator is a collator of a named locale for the user interface's own
// comparisons: numeric ordering ("file9" before "file10"), sort keys and
// collator-based search. It is not thread-safe: one thread uses it, or
// several only read through it once it is set up.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_TEXT_PLATCOLLATE_H
#define PLATFORM_TEXT_PLATCOLLATE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat::text {

enum CollateOptions : uint32_t {
  kCollateCaseInsensitive = 1,
  kCollateDiacriticInsensitive = 2,
};

/// Orders two UTF-16 texts: -1, 0 or +1; -1 as well when the system
/// collator cannot be made.
int CompareUTF16(const uint16_t* a, std::size_t aLength, const uint16_t* b, std::size_t bLength,
                 uint32_t options, bool useLocale);

/// The locale the user asked for: the first of LC_ALL, LC_MESSAGES and LANG
/// that is set and not empty, without its encoding and modifier
/// ("de_DE.UTF-8@euro" gives "de_DE"); "" for none and for the C and POSIX
/// locales.
std::string CurrentLocaleIdentifier();

class Collator {
public:
  enum class Strength : uint8_t { Primary, Secondary, Tertiary, Identical };
  struct Settings {
    bool numeric = false;
    /// Accents compared from the end of the text, as French orders them.
    bool frenchSecondary = false;
    Strength strength = Strength::Tertiary;
  };

  /// A collator of locale (an identifier such as "de_DE"; "" is the root
  /// order) with normalisation on; null when ICU cannot make one.
  static std::unique_ptr<Collator> Create(const std::string& locale, const Settings& settings);
  ~Collator();
  Collator(const Collator&) = delete;
  Collator& operator=(const Collator&) = delete;

  void SetStrength(Strength strength);
  /// -1, 0 or +1; -1 as well when ICU fails.
  int Compare(const uint16_t* a, std::size_t aLength, const uint16_t* b, std::size_t bLength) const;
  /// The sort key's bytes without their terminating zero; false when ICU
  /// fails.
  bool SortKey(const uint16_t* text, std::size_t length, std::string& key) const;
  /// The index (in UTF-16 units) of the first match of pattern in text by
  /// this collator; -1 when there is none, -2 when the search cannot be
  /// made.
  long Find(const uint16_t* pattern, std::size_t patternLength, const uint16_t* text,
            std::size_t textLength) const;

private:
  struct Impl;
  explicit Collator(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> fImpl;
};

} // namespace plat::text

#endif
