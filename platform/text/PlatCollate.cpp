//===- platform/text/PlatCollate.cpp - Collation over ICU -----------------===//
#include "platform/text/PlatCollate.h"
#include "platform/text/PlatLocale.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <vector>

namespace plat::text {
namespace {

// One collator per option set and locale choice, built on first use.
struct CollatorSlot {
  // Guards the build, so threads that ask for the same slot at once get one collator and the later
  // ones wait for it.
  std::once_flag once;
  // Null after a failed build as well, and then it stays null, since the flag lets the build run
  // only once.
  std::unique_ptr<icu::Collator> collator;
};

// Indexed by locale choice (0 root, 1 default locale), then by the low two option bits.
CollatorSlot gSlots[2][4];

// Returns a collator the caller owns, or null if ICU cannot make or configure one.
icu::Collator* MakeCollator(uint32_t options, bool useLocale) {
  UErrorCode status = U_ZERO_ERROR;
  // The C locale (ICU's en_US_POSIX, which orders by code point and so
  // makes case a primary difference) means no particular locale: root.
  icu::Locale locale = icu::Locale::getRoot();
  // The default locale is read when a slot is first built; a later change of it does not reach a
  // collator that exists.
  if (useLocale && std::strcmp(icu::Locale::getDefault().getName(), "en_US_POSIX") != 0)
    locale = icu::Locale::getDefault();
  std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status) || !c)
    return nullptr;
  const bool caseless = options & kCollateCaseInsensitive;
  const bool diacriticless = options & kCollateDiacriticInsensitive;
  // Tertiary tells apart base letters, accents and case. Secondary drops case, primary drops
  // accents as well, so ignoring accents takes precedence when both options are set.
  icu::Collator::ECollationStrength strength = icu::Collator::TERTIARY;
  if (diacriticless)
    strength = icu::Collator::PRIMARY;
  else if (caseless)
    strength = icu::Collator::SECONDARY;
  c->setStrength(strength);
  // Primary strength alone would drop case as well; the case level adds it back.
  c->setAttribute(UCOL_CASE_LEVEL, diacriticless && !caseless ? UCOL_ON : UCOL_OFF, status);
  // Text may arrive composed or decomposed, and with normalization on, both forms of an accented
  // letter compare equal.
  c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  // Spaces and punctuation count as characters of their own, so "a b" and "ab" differ.
  c->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
  if (U_FAILURE(status))
    return nullptr;
  return c.release();
}

// The returned pointer belongs to the slot and callers must not delete it. Masking with 3 keeps
// the index inside the four slots and builds the collator from the same bits that chose it.
icu::Collator* GetCollator(uint32_t options, bool useLocale) {
  CollatorSlot& slot = gSlots[useLocale ? 1 : 0][options & 3];
  std::call_once(slot.once, [&] { slot.collator.reset(MakeCollator(options & 3, useLocale)); });
  return slot.collator.get();
}

// Replaces the full-width and half-width forms by their compatibility
// equivalents, leaving everything else as it is.
icu::UnicodeString FoldWidth(const uint16_t* text, std::size_t length) {
  icu::UnicodeString s(reinterpret_cast<const char16_t*>(text), static_cast<int32_t>(length));
  bool hasWide = false;
  // Text with no unit in U+FF00 to U+FFEF is returned without touching the normalizer.
  for (std::size_t i = 0; i < length && !hasWide; ++i)
    hasWide = text[i] >= 0xFF00 && text[i] <= 0xFFEF;
  if (!hasWide)
    return s;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status))
    return s;
  icu::UnicodeString out;
  for (int32_t i = 0; i < s.length(); ++i) {
    char16_t u = s.charAt(i);
    // Only units in this block are normalized, one at a time, so U+FF21 becomes "A" while a
    // ligature elsewhere keeps its form. Surrogates lie below the range and are copied in order,
    // which keeps their pairs whole.
    if (u >= 0xFF00 && u <= 0xFFEF) {
      icu::UnicodeString one(u);
      UErrorCode st = U_ZERO_ERROR;
      icu::UnicodeString folded = nfkc->normalize(one, st);
      out.append(U_SUCCESS(st) ? folded : one);
    } else {
      out.append(u);
    }
  }
  return out;
}

} // namespace

// Answers -1, 0 or 1. Both sides are folded first, so full-width and ordinary "A" compare equal at
// any strength. A missing collator or an ICU error gives -1, the same value as less.
int CompareUTF16(const uint16_t* a, std::size_t aLength, const uint16_t* b, std::size_t bLength,
                 uint32_t options, bool useLocale) {
  icu::Collator* c = GetCollator(options, useLocale);
  if (c == nullptr)
    return -1;
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r = c->compare(FoldWidth(a, aLength), FoldWidth(b, bLength), status);
  if (U_FAILURE(status))
    return -1;
  return r == UCOL_LESS ? -1 : (r == UCOL_EQUAL ? 0 : 1);
}

// Locales and collators -----------------------------------------------------------------

std::string CurrentLocaleIdentifier() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == 0)
      continue;
    std::string id(value);
    // Cuts the encoding and the modifier: "de_DE.UTF-8" becomes "de_DE", and "C.UTF-8" becomes
    // "C", which the next test catches.
    id = id.substr(0, id.find_first_of(".@"));
    if (id == "C" || id == "POSIX")
      return std::string();
    return id;
  }
  return std::string();
}

// Reads ICU's default rather than the environment and answers in lower case: language "de" and
// country "DE" give "de_de". The result is at most 16 characters.
std::string DefaultLocaleIdentifier() {
  const icu::Locale& locale = icu::Locale::getDefault();
  std::string id = locale.getLanguage();
  if (id.empty())
    return "en_us";
  if (*locale.getCountry())
    id += std::string("_") + locale.getCountry();
  for (char& c : id)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return id.substr(0, 16);
}

struct Collator::Impl {
  std::unique_ptr<icu::RuleBasedCollator> collator;
};

namespace {

// Maps the public strengths to ICU's; a value outside the enumeration falls back to tertiary.
icu::Collator::ECollationStrength IcuStrength(Collator::Strength s) {
  switch (s) {
  case Collator::Strength::Primary: return icu::Collator::PRIMARY;
  case Collator::Strength::Secondary: return icu::Collator::SECONDARY;
  case Collator::Strength::Tertiary: return icu::Collator::TERTIARY;
  case Collator::Strength::Identical: return icu::Collator::IDENTICAL;
  }
  return icu::Collator::TERTIARY;
}

// The result points into the caller's buffer and must not outlive it. The false tells ICU that the
// text need not end in a zero.
icu::UnicodeString Units(const uint16_t* text, std::size_t length) {
  // Read-only aliasing: no copy of the caller's units.
  return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(text), static_cast<int32_t>(length));
}

} // namespace

Collator::Collator(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}
Collator::~Collator() = default;

// An empty locale name means root. The result is null if ICU fails or the collator is not
// rule-based.
std::unique_ptr<Collator> Collator::Create(const std::string& locale, const Settings& settings) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale where = locale.empty() ? icu::Locale::getRoot() : icu::Locale(locale.c_str());
  std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(where, status));
  auto* rules = dynamic_cast<icu::RuleBasedCollator*>(made.get());
  if (U_FAILURE(status) || rules == nullptr)
    return nullptr;
  // Ownership passes to impl only after the cast has succeeded; until then made frees the collator
  // on an early return.
  made.release();
  auto impl = std::make_unique<Impl>();
  impl->collator.reset(rules);
  rules->setAttribute(UCOL_NUMERIC_COLLATION, settings.numeric ? UCOL_ON : UCOL_OFF, status);
  rules->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  rules->setAttribute(UCOL_FRENCH_COLLATION, settings.frenchSecondary ? UCOL_ON : UCOL_OFF, status);
  rules->setStrength(IcuStrength(settings.strength));
  // One check covers the three attributes, as ICU calls do nothing once status holds a failure.
  if (U_FAILURE(status))
    return nullptr;
  return std::unique_ptr<Collator>(new Collator(std::move(impl)));
}

// Changes the collator in place, so sort keys made before and after must not be compared with each
// other.
void Collator::SetStrength(Strength strength) { fImpl->collator->setStrength(IcuStrength(strength)); }

// Unlike CompareUTF16, does not fold width first; an ICU error also reads as -1.
int Collator::Compare(const uint16_t* a, std::size_t aLength, const uint16_t* b,
                      std::size_t bLength) const {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = fImpl->collator->compare(reinterpret_cast<const char16_t*>(a),
                                                      static_cast<int32_t>(aLength),
                                                      reinterpret_cast<const char16_t*>(b),
                                                      static_cast<int32_t>(bLength), status);
  if (U_FAILURE(status))
    return -1;
  return r == UCOL_LESS ? -1 : (r == UCOL_EQUAL ? 0 : 1);
}

// Keys made with the same settings order by their bytes as Compare orders the texts. On failure
// the result is false and key is left as it was.
bool Collator::SortKey(const uint16_t* text, std::size_t length, std::string& key) const {
  const icu::UnicodeString s = Units(text, length);
  // One pass makes a key that fits the buffer (a file name's nearly
  // always does); ICU answers the whole key's size either way, and a
  // longer key is made again into room of that size.
  uint8_t room[512];
  const int32_t size = fImpl->collator->getSortKey(s, room, static_cast<int32_t>(sizeof room));
  if (size <= 0)
    return false;
  // The key ends in one zero byte.
  if (static_cast<std::size_t>(size) <= sizeof room) {
    // The size counts the final zero, which is left out: a size of 512 still fits the buffer and
    // stores 511 bytes, while 513 takes the second pass.
    key.assign(reinterpret_cast<const char*>(room), static_cast<std::size_t>(size - 1));
    return true;
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  if (fImpl->collator->getSortKey(s, bytes.data(), size) != size)
    return false;
  key.assign(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(size - 1));
  return true;
}

// Answers the offset of the first match in UTF-16 units, -1 for no match and -2 for an ICU error.
// What counts as a match depends on the collator's strength, so at primary strength "e" finds an
// accented e.
long Collator::Find(const uint16_t* pattern, std::size_t patternLength, const uint16_t* text,
                    std::size_t textLength) const {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString p = Units(pattern, patternLength);
  const icu::UnicodeString t = Units(text, textLength);
  // The search borrows the collator and both strings, which outlive it here. With no break
  // iterator, matches are not tied to word boundaries.
  icu::StringSearch search(p, t, fImpl->collator.get(), nullptr, status);
  if (U_FAILURE(status))
    return -2;
  const int32_t at = search.first(status);
  if (U_FAILURE(status))
    return -2;
  return at == USEARCH_DONE ? -1 : at;
}

} // namespace plat::text
