//===- framework/text/CString.h - Shared reference-counted UTF-8 text -----===//
//
// CString is the text type of the whole program: one pointer to a shared,
// reference-counted record (CStrData) holding UTF-8 bytes with their byte
// length and character count. Copies share the record; the first write to
// a shared record gives the writer a private copy. The empty string holds
// no record, and no operation leaves a record of 0 bytes behind.
//
// A character is one UTF-8 sequence, as long as its lead byte says (see
// UTF8.h); continuation bytes are not checked when stepping. A last
// sequence cut short counts as one character and decodes as U+FFFD.
//
// Cost. Copies and assignments share the record: O(1). Count, Bytes and
// the positions First, End and Last are O(1). Anything that finds a
// character by its index walks the UTF-8 bytes, so it costs O(index) (or
// the distance from a position it starts at): CharacterAt, CStrPos(s, i),
// MoveTo and the constructors and Assign forms that take an index. A loop
// over characters therefore steps a CStrPos instead of calling CharacterAt.
// The first write to a shared record copies it: O(length). Edits move the
// bytes after the edit; searches for a string are O(length x its length).
//
// CStrPos is a position in a string: byte offset and character index
// together. It points at the CString object it walks (not owned) and stays
// valid across an edit only when the edit went through the operation that
// received it or lies wholly after it.
//
// Threads: only the reference count is shared state and it changes
// atomically, so string objects sharing one record may live on different
// threads. One string object must not be written by one thread while
// another reads or writes it. Compare and everything built on it go
// through one process-wide lock.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_TEXT_CSTRING_H
#define FRAMEWORK_TEXT_CSTRING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/support/CArray.h"

namespace Tarvo {

class CString;
class CStream;

/// The shared record of a CString. Capacity of bytes: the byte length
/// rounded up to a multiple of 16.
struct CStrData {
  unsigned char* bytes;
  unsigned long length; // bytes
  unsigned long count;  // characters
  int32_t refs;         // changed only by atomic add with a full barrier
};

class CStrPos {
public:
  CStrPos() = default;
  /// Begin of s, then moved to character index. O(index).
  CStrPos(const CString& s, unsigned long index);
  /// A copy moved by delta characters. O(|delta|).
  CStrPos(const CStrPos& p, long delta);
  CStrPos(const CStrPos&) = default;
  CStrPos& operator=(const CStrPos&) = default;

  // Accessors
  const CString* String() const { return fString; }
  unsigned long ByteOffset() const { return fOffset; }
  unsigned long Index() const { return fIndex; }

  // Moving
  /// Walks to the character index, from here or from the start, whichever
  /// is nearer; at or past the count: End. O(distance walked).
  void MoveTo(unsigned long index);
  void Offset(long delta) { MoveTo(static_cast<unsigned long>(static_cast<long>(fIndex) + delta)); }
  /// One character forward or back, with no bound check on the index.
  void Increment();
  void Decrement();
  CStrPos& operator++() {
    Increment();
    return *this;
  }
  CStrPos operator++(int) {
    CStrPos old = *this;
    Increment();
    return old;
  }
  CStrPos& operator--() {
    Decrement();
    return *this;
  }
  void SetBegin() { fOffset = fIndex = 0; }
  void SetFirst() { SetBegin(); }
  void SetEnd();

  // Characters
  /// The code point at the position.
  unsigned long Character() const;
  /// The code point at the position, then one character forward.
  unsigned long CharInc();
  /// One character back, then the code point there.
  unsigned long DecChar();

  // Predicates
  bool IsBegin() const { return fIndex == 0; }
  bool NotBegin() const { return fIndex != 0; }
  bool NotEnd() const;
  bool NotFirst() const;
  bool NotLast() const;
  /// Compare character indexes only.
  bool operator==(const CStrPos& o) const { return fIndex == o.fIndex; }
  bool operator!=(const CStrPos& o) const { return fIndex != o.fIndex; }

  // Searching
  /// From the position on: moves to the next ch and answers true, or to End.
  bool SearchForward(unsigned long ch);
  /// From the character before the position back: moves to ch, or to Begin.
  bool SearchBackward(unsigned long ch);
  /// From the position on, the next place where the bytes of s follow;
  /// otherwise (s empty included) End.
  bool SearchForward(const CString& s);
  /// From the character before the position back, the nearest place where
  /// the bytes of s start; otherwise Begin.
  bool SearchBackward(const CString& s);

private:
  friend class CString;
  CStrPos(const CString* s, unsigned long offset, unsigned long index)
      : fString(s), fOffset(offset), fIndex(index) {}

  const CString* fString = nullptr;
  unsigned long fOffset = 0;
  unsigned long fIndex = 0;
};

class CString {
public:
  // Construction and whole assignment ------------------------------------
  constexpr CString() noexcept = default;
  CString(const CString& other) noexcept;
  CString(CString&& other) noexcept : fData(other.fData) { other.fData = nullptr; }
  /// ASCII text: each byte one character, a byte with the top bit set "?".
  CString(const char* ascii);
  CString(const char* ascii, unsigned long length);
  /// The code point ch, repeat times.
  explicit CString(unsigned long ch, unsigned long repeat = 1);
  /// a followed by b.
  CString(const CString& a, const CString& b);
  /// The characters from `from` up to, not including, `to`; empty unless
  /// from is strictly before to.
  CString(const CString& s, const CStrPos& from, const CStrPos& to);
  /// count characters from character index. O(index + count).
  CString(const CString& s, unsigned long index, unsigned long count);
  ~CString();

  CString& operator=(const CString& other) { return Assign(other); }
  CString& operator=(CString&& other) noexcept;
  CString& operator=(const char* ascii) { return Assign(ascii); }

  CString& Assign(const CString& other);
  CString& Assign(const char* ascii);
  CString& Assign(const char* ascii, unsigned long offset, unsigned long length);
  CString& Assign(unsigned long ch, unsigned long repeat);
  CString& Assign(const CString& s, const CStrPos& from, const CStrPos& to);
  CString& Assign(const CString& s, const CStrPos& pos, unsigned long count);

  /// Releases the record.
  void Clear();
  /// Makes the record private and answers this string.
  CString& Copy();
  /// Assigns, then makes the record private.
  CString& MakeCopy(const CString& other);

  // UTF-8 and UTF-16 forms -------------------------------------------------
  /// Copies length bytes and counts them, rewriting a continuation byte in
  /// lead position to "c" (0xA9) or "?" (any other) in the copy.
  CString& AssignUTF8(const unsigned char* bytes, unsigned long offset, unsigned long length);
  CString& AssignUTF8(const unsigned char* bytes, unsigned long length) {
    return AssignUTF8(bytes, 0, length);
  }
  /// A null pointer gives the empty string.
  CString& AssignUTF8(const unsigned char* zeroTerminated);
  /// The UTF-8 bytes as a standard string.
  std::string UTF8String() const {
    return Bytes() == 0 ? std::string()
                        : std::string(reinterpret_cast<const char*>(UTF8Bytes()), Bytes());
  }
  /// The UTF-8 bytes in place, without a copy: good while the string
  /// keeps them.
  std::string_view UTF8View() const {
    return Bytes() == 0 ? std::string_view()
                        : std::string_view(reinterpret_cast<const char*>(UTF8Bytes()), Bytes());
  }
  /// A string of the given UTF-8 bytes, repaired as AssignUTF8 does.
  static CString FromUTF8(std::string_view bytes) {
    CString s;
    s.AssignUTF8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return s;
  }
  unsigned long GetUTF8(CArray<unsigned char>& out) const;
  /// GetUTF8 plus a zero byte; answers the array's data.
  const unsigned char* AsUTF8(CArray<unsigned char>& out) const;
  /// A high surrogate followed by a low one becomes one code point; every
  /// other unit is encoded as it is.
  CString& AssignUTF16(const unsigned short* units, unsigned long offset, unsigned long count);
  CString& AssignUTF16(const unsigned short* units, unsigned long count) {
    return AssignUTF16(units, 0, count);
  }
  /// One unit per character, a surrogate pair above U+FFFF, U+FFFD above
  /// U+10FFFF. Answers the unit count.
  unsigned long GetUTF16(CArray<unsigned short>& out) const;

  // Other forms (CStringConversions.cpp) -------------------------------------
  CString& SetUTF8(const CArray<unsigned char>& bytes, unsigned long offset, unsigned long length) {
    return AssignUTF8(bytes.Base(), offset, length);
  }
  /// Length found by scanning for a 0 unit; null gives the empty string.
  CString& AssignUTF16(const unsigned short* zeroTerminated);
  CString& SetUTF16(const CArray<unsigned short>& units, unsigned long offset,
                    unsigned long count) {
    return AssignUTF16(units.Base(), offset, count);
  }
  CString& SetUTF16(const CArray<unsigned short>& units) {
    return AssignUTF16(units.Base(), 0, units.Count());
  }
  /// Into a caller's buffer of capacity units: 0 for the empty string, -1
  /// (nothing written) when capacity is below the byte length.
  long GetUTF16(unsigned short* buffer, long capacity) const;
  /// GetUTF16 plus a 0 unit; answers the array's data.
  const unsigned short* AsUTF16(CArray<unsigned short>& out) const;
  /// One code point per character; answers the count.
  unsigned long GetUnicode(CArray<unsigned long>& out) const;
  const unsigned long* AsUTF32(CArray<unsigned long>& out) const;
  /// Values above 0x7FFFFFFE become U+FFFD.
  CString& AssignUTF32(const unsigned long* codePoints, unsigned long offset, unsigned long count);
  CString& AssignUTF32(const unsigned long* codePoints, unsigned long count) {
    return AssignUTF32(codePoints, 0, count);
  }
  /// Wide text: a surrogate pair in consecutive units is one code point,
  /// every other value is encoded as it stands.
  explicit CString(const wchar_t* zeroTerminated);
  /// The empty string (a null text of either kind).
  CString(std::nullptr_t) noexcept {}
  CString(const wchar_t* units, unsigned long count);
  CString& Assign(const wchar_t* units, unsigned long offset, unsigned long count);
  /// Like UTF-16 units, in wide units (pairs above U+FFFF).
  unsigned long GetWString(std::wstring& out) const;
  /// Bytes in a text encoding (see platform/text/PlatEncoding.h); an
  /// encoding without a converter gives nothing.
  unsigned long GetMultibyte(CArray<char>& out, unsigned long encoding) const;
  const char* AsMultibyte(CArray<char>& out, unsigned long encoding) const;
  unsigned long GetCString(std::string& out, unsigned long encoding) const;
  std::string GetCString(unsigned long encoding) const;
  /// A length byte and at most min(capacity, 255) bytes; false when cut.
  bool GetPString(unsigned char* buffer, unsigned long capacity, unsigned long encoding) const;
  CString& AssignMultibyte(const char* bytes, unsigned long offset, unsigned long length,
                           unsigned long encoding);
  CString& AssignMultibyte(const char* zeroTerminated, unsigned long encoding);
  CString& SetMultibyte(const CArray<char>& bytes, unsigned long offset, unsigned long length,
                        unsigned long encoding) {
    return AssignMultibyte(bytes.Base(), offset, length, encoding);
  }
  CString& SetMultibyte(const CArray<char>& bytes, unsigned long encoding) {
    return AssignMultibyte(bytes.Base(), 0, bytes.Count(), encoding);
  }
  CString& SetPString(const unsigned char* pstring, unsigned long encoding);
  /// Full Unicode case mapping without a locale.
  CString& SetLowercase();
  CString& SetUppercase();

  // Stream form (CStringConversions.cpp) --------------------------------------
  /// Byte length as an unsigned 32-bit number; when not 0, the character
  /// count the same way, then the UTF-8 bytes. No terminator.
  void PutStream(CStream& stream) const;
  /// Reads that form. On a failure the string is left empty and the
  /// stream's error propagates.
  void GetStream(CStream& stream);

  // Localised-string keys ("$$$/Key=Default"; CStringTable.cpp) ------------
  /// More than 2 bytes, starting with "$$$".
  bool IsZString() const;
  /// Replaces a key by its localised text; a key the dictionary lacks is
  /// offered to the process's TranslateZString (unless it is
  /// self-localised), else its default is used. Other text stays as it is.
  CString& ConvertZString();
  /// Converts "^" and backslash escapes; text without any is untouched.
  CString& ConvertEscapeSequences();
  /// Replaces the first "^index" by the localised value.
  CString& ReplaceHatParam(unsigned long index, const CString& value);
  bool WillReplace(unsigned long index) const;

  // Queries ----------------------------------------------------------------
  unsigned long Count() const { return fData ? fData->count : 0; }
  unsigned long Bytes() const { return fData ? fData->length : 0; }
  /// The UTF-8 bytes (no terminator); null for the empty string.
  const unsigned char* UTF8Bytes() const { return fData ? fData->bytes : nullptr; }
  bool IsEmpty() const { return Count() == 0; }
  bool NotEmpty() const { return Count() != 0; }
  /// The code point at character index. O(index): walks from the start.
  unsigned long CharacterAt(unsigned long index) const;
  /// O(length).
  uint32_t HashCode32() const;
  /// Every UTF-16 unit is U+0020 (true for the empty string).
  bool IsAllWhiteSpace() const;
  /// "/" when the text starts with or contains "/", else ":". O(length).
  unsigned long GetProperPathSplitter() const;

  // Positions ---------------------------------------------------------------
  CStrPos First() const { return CStrPos(this, 0, 0); }
  CStrPos End() const { return CStrPos(this, Bytes(), Count()); }
  /// The last character; only for a non-empty string. O(1).
  CStrPos Last() const;

  // Comparison ----------------------------------------------------------------
  bool Equals(const CString& other) const;
  bool NotEquals(const CString& other) const { return !Equals(other); }
  /// Compare with case and diacritics significant, without locale, is -1.
  bool LessThan(const CString& other) const;
  /// Unicode collation: -1, 0 or +1. O(length) under the process-wide
  /// comparison lock.
  int Compare(const CString& other, bool caseSensitive, bool diacriticSensitive,
              bool useLocale) const;
  bool StartsWith(const CString& other, bool caseSensitive) const;
  bool EndsWith(const CString& other, bool caseSensitive) const;
  bool Contains(const CString& other, bool caseSensitive) const;
  friend bool operator==(const CString& a, const CString& b) { return a.Equals(b); }
  friend bool operator<(const CString& a, const CString& b) { return a.LessThan(b); }

  // ASCII comparisons on bytes (case folding maps only A-Z) -------------------
  /// An empty string equals only a null pointer.
  bool EqualsASCII(const void* text) const;
  bool EqualsASCII(const CString& other) const;
  int CompareASCII(const char* text, bool caseSensitive) const;
  int CompareASCII(const CString& other, bool caseSensitive) const;
  bool StartsWithASCII(const char* text, bool caseSensitive) const;
  bool StartsWithASCII(const CString& other, bool caseSensitive) const;
  bool EndsWithASCII(const char* text, bool caseSensitive) const;
  bool ContainsASCII(const char* text, bool caseSensitive) const;

  // Counting ------------------------------------------------------------------
  /// Occurrences of s at or after from, overlapping ones included.
  unsigned long CountNext(const CStrPos& from, const CString& s) const;
  unsigned long CountAll(const CString& s) const { return CountNext(First(), s); }

  // Editing (positions must lie inside the string) -------------------------------
  void Insert(const CStrPos& at, const CString& s);
  void Insert(const CStrPos& at, unsigned long ch, unsigned long repeat = 1);
  void Replace(const CStrPos& at, unsigned long count, const CString& s);
  void Replace(const CStrPos& at, unsigned long count, unsigned long ch, unsigned long repeat);
  void Remove(const CStrPos& at, unsigned long count);
  CString Extract(const CStrPos& at, unsigned long count);
  unsigned long ExtractChar(const CStrPos& at);
  void Prepend(const CString& s) { Insert(First(), s); }
  void Append(const CString& s) { Insert(End(), s); }
  void Prepend(unsigned long ch, unsigned long repeat = 1) { Insert(First(), ch, repeat); }
  void Append(unsigned long ch, unsigned long repeat = 1) { Insert(End(), ch, repeat); }
  /// Finds `find` from pos, replaces it and moves pos past the replacement.
  bool FindAndReplaceNext(CStrPos& pos, const CString& find, const CString& with);
  /// Answers the number of replacements; replaced text is never searched again.
  unsigned long FindAndReplaceAll(const CString& find, const CString& with);
  CString FindAndReplaceAllString(const CString& find, const CString& with) const;
  void TruncateToLength(unsigned long count);
  void ZeroTerminate();
  void UnZeroTerminate();
  void RemoveTrailingNulls();
  /// Removes UTF-16 units up to U+0020 at the chosen ends.
  void TrimWhitespace(bool leading, bool trailing);
  /// Removes U+0020 at the chosen ends.
  void TrimBlanks(bool leading, bool trailing);
  /// Removes a final U+2026, or else a final "...".
  void TrimEllipsis();
  /// Removes a menu accelerator marker: "&Open", "Save && Close", "File(&F)".
  void RemoveAccelerator();
  /// Each character equal to from[i] becomes to[i] (a to[i] of 0 keeps it).
  void ReplaceCharacters(const unsigned long* from, const unsigned long* to, unsigned long n);
  /// ":" becomes "-".
  void RemoveBadFileNameCharacters();
  void SetLowercaseASCII();
  void SetUppercaseASCII();

  // Substrings ------------------------------------------------------------------
  CString GetString(const CStrPos& from, const CStrPos& to) const {
    return CString(*this, from, to);
  }
  CString GetString(const CStrPos& at, unsigned long count) const;
  CString GetStringBefore(const CStrPos& at) const { return CString(*this, First(), at); }
  CString GetStringAfter(const CStrPos& at) const { return CString(*this, at, End()); }

  // Paths and segments ("/" or ":", per GetProperPathSplitter) ------------------
  void RemoveTrailingSeparator();
  void EnsureTrailingSeparator();
  void PathGetLastSegment(CString& out) const;
  void GetExtension(CString& out) const;
  void FileNameExtension(CString& name, CString& extension, bool lastSegmentOnly) const;
  void RemoveFileOrPathSegment();
  void GetSegments(std::vector<CString>& out, unsigned long separator) const;
  void SetFromSegments(const std::vector<CString>& segments, unsigned long separator);

private:
  friend class CStrPos;

  // Record management
  static CStrData* NewRecord(unsigned long length);
  static void FreeRecord(CStrData* data);
  static void Release(CStrData* data);
  static void SetRecordLength(CStrData* data, unsigned long length);
  void MakePrivate();
  /// Whole replacement by n bytes: answers where the caller writes them
  /// (null for n == 0). The caller sets the character count.
  unsigned char* Reserve(unsigned long n);
  /// Opens or closes the gap for `inserted` bytes in place of `removed`
  /// at offset; answers the gap (null when the string became empty).
  unsigned char* Edit(unsigned long offset, unsigned long removed, unsigned long inserted);
  /// Whole replacement by bytes that may live in this string's record.
  void AssignBytes(const unsigned char* bytes, unsigned long length, unsigned long count);
  /// Bytes of up to count characters from offset, and how many there were.
  unsigned long SpanBytes(unsigned long offset, unsigned long count, unsigned long* chars) const;
  void ReplaceBytes(const CStrPos& at, unsigned long count, const unsigned char* bytes,
                    unsigned long length, unsigned long chars);
  void TrimUnits(bool leading, bool trailing, unsigned short limit, bool blanksOnly);

  CStrData* fData = nullptr;
};

extern const CString EmptyString;

} // namespace Tarvo

#endif
