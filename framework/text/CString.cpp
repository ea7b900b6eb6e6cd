//===- framework/text/CString.cpp - Shared reference-counted UTF-8 text ---===//
#include "framework/text/CString.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "framework/support/CException.h"
#include "framework/support/CMutex.h"
#include "framework/support/Memory.h"
#include "framework/text/UTF8.h"
#include "platform/sys/PlatSys.h"
#include "platform/text/PlatCollate.h"

namespace Tarvo {

constinit const CString EmptyString;

namespace {

// Rounds up to a multiple of 16: 1 and 16 give 16, 17 gives 32. Adding 15 near the top of the
// range would wrap to a tiny capacity, so such lengths throw first.
unsigned long RoundedCapacity(unsigned long length) {
  if (length > ~0UL - 15)
    throw CSystemError(kMemFullErr);
  return (length + 15) & ~15UL;
}

// Tests before adding, because an unsigned sum that has wrapped looks like a small valid size.
unsigned long AddLengths(unsigned long a, unsigned long b) {
  if (a > ~0UL - b)
    throw CSystemError(kMemFullErr);
  return a + b;
}

unsigned long MulLengths(unsigned long a, unsigned long b) {
  // A zero b is let through first: it cannot overflow, and the division would fail on it.
  if (b != 0 && a > ~0UL / b)
    throw CSystemError(kMemFullErr);
  return a * b;
}

// Bytes of the character at offset, never past length.
inline unsigned long StepAt(const unsigned char* bytes, unsigned long offset,
                            unsigned long length) {
  // offset must be below length. A byte for which the table holds 0 counts as a character of one
  // byte, so that a walk over the text moves on and ends.
  unsigned long n = gUTF8Bytes[bytes[offset]];
  if (n == 0)
    n = 1;
  // A character cut off by the end gets what is left: with length 10, offset 9 and a table value
  // of 3 the step is 1.
  return n > length - offset ? length - offset : n;
}

// Only A to Z are folded. Bytes of 0x80 and above pass unchanged, so multi-byte characters must
// match exactly even when case is ignored.
inline unsigned char FoldASCII(unsigned char c, bool caseSensitive) {
  return !caseSensitive && c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

bool SameASCII(const unsigned char* a, const unsigned char* b, unsigned long n,
               bool caseSensitive) {
  for (unsigned long i = 0; i < n; ++i)
    if (FoldASCII(a[i], caseSensitive) != FoldASCII(b[i], caseSensitive))
      return false;
  return true;
}

// Held for the whole of every Compare: the collators of plat::text are
// shared by the whole process (one per option set) and are used by one
// comparison at a time. It guards nothing of the strings themselves.
CMutex& CompareLock() {
  static CMutex lock;
  return lock;
}

bool IsSeparator(unsigned long c) { return c == ':' || c == '/'; }

} // namespace

// Records ------------------------------------------------------------------

namespace {
/// Where a record's bytes start when they were made with it, in its block.
unsigned char* InlineBytes(CStrData* data) { return reinterpret_cast<unsigned char*>(data + 1); }

/// A record of the last bytes of another, whole record, which it holds and
/// whose bytes it reads in place. Its count of owners starts from the mark,
/// so that it is never found unshared: a write to it copies its bytes
/// first, and the whole record's bytes, shared as long as it lives, never
/// change.
struct TailRecord {
  // Must stay the first member: strings hold a pointer to it, and FreeRecord and Assign cast that
  // pointer back to the TailRecord.
  CStrData data;
  // Stands for one count on the whole record, given back by FreeRecord. Assign never stores
  // another tail here, so tails do not form chains.
  CStrData* whole;
};
// A tail's refs is this mark plus its owners: mark + 1 with one owner, exactly the mark when the
// last has gone, which is what Release tests for. Ordinary counts must stay below it.
constexpr int32_t kTailMark = 1 << 30;

bool IsTail(CStrData* data) { return __atomic_load_n(&data->refs, __ATOMIC_ACQUIRE) >= kTailMark; }

/// A tail at least this long, after at most kTailMostSkipped bytes, shares
/// its whole record's bytes: its own copy would take a larger block than
/// the tail record, and the whole record it keeps is hardly longer.
constexpr unsigned long kTailLeastShared = 32;
constexpr unsigned long kTailMostSkipped = 16;
} // namespace

// Gives a record with one owner and a character count of 0; the caller fills the bytes and sets
// the count. Length 0 gives null bytes.
CStrData* CString::NewRecord(unsigned long length) {
  // The record and its first bytes share one block; bytes that later need
  // another capacity get a block of their own.
  const unsigned long capacity = length != 0 ? RoundedCapacity(length) : 0;
  auto* data =
      static_cast<CStrData*>(MemAlloc(AddLengths(sizeof(CStrData), capacity), false));
  data->bytes = length != 0 ? InlineBytes(data) : nullptr;
  data->length = length;
  data->count = 0;
  data->refs = 1;
  return data;
}

void CString::FreeRecord(CStrData* data) {
  // A tail owns no bytes, only its count on the whole record. That pointer is read before the
  // block is freed, and releasing it may free the whole record too.
  if (IsTail(data)) {
    CStrData* whole = reinterpret_cast<TailRecord*>(data)->whole;
    MemFree(data);
    Release(whole);
    return;
  }
  // Bytes inside the record's own block go with it; only those that SetRecordLength moved out are
  // freed separately.
  if (data->bytes != InlineBytes(data))
    MemFree(data->bytes);
  MemFree(data);
}

void CString::Release(CStrData* data) {
  if (data == nullptr)
    return;
  // A shared record never rests at a count of 0 (the release that brings it
  // there frees it), so a record at 0 has no other owner to race with: it
  // is freed at once rather than counted down to -1 and lost.
  if (__atomic_load_n(&data->refs, __ATOMIC_ACQUIRE) == 0) {
    FreeRecord(data);
    return;
  }
  const int32_t left = plat::sys::AtomicAdd32Barrier(-1, &data->refs);
  // 0 means the last owner of a whole record has gone, kTailMark the last owner of a tail.
  if (left == 0 || left == kTailMark)
    FreeRecord(data);
}

// Touches memory only when the rounded capacity changes: 17 to 30 bytes stays at 32, 30 to 33 goes
// to 48. The caller must be the only owner, since the bytes may move. The character count is left
// alone.
void CString::SetRecordLength(CStrData* data, unsigned long length) {
  const unsigned long capacity = RoundedCapacity(length);
  const unsigned long held = RoundedCapacity(data->length);
  if (capacity != held) {
    if (data->bytes != nullptr && data->bytes == InlineBytes(data)) {
      // Bytes made with the record move to a block of their own, keeping
      // what the capacity they had and the new one share.
      auto* moved = static_cast<unsigned char*>(MemAlloc(capacity, false));
      std::memcpy(moved, data->bytes, std::min(capacity, held));
      data->bytes = moved;
    } else {
      data->bytes = static_cast<unsigned char*>(MemResize(data->bytes, capacity));
    }
  }
  data->length = length;
}

// Gives this string a record that no other string holds, so that a write is not seen elsewhere. A
// tail's refs is above 1 even with one owner, so a tail is copied out here too.
void CString::MakePrivate() {
  if (fData == nullptr || __atomic_load_n(&fData->refs, __ATOMIC_ACQUIRE) <= 1)
    return;
  CStrData* copy = NewRecord(fData->length);
  std::memcpy(copy->bytes, fData->bytes, fData->length);
  copy->count = fData->count;
  CStrData* shared = fData;
  fData = copy;
  Release(shared);
}

// Makes room for n bytes, which the caller must fill before setting the count. The old text cannot
// be relied on, since a shared record is dropped, not copied. An n of 0 empties the string and
// returns null.
unsigned char* CString::Reserve(unsigned long n) {
  if (n == 0) {
    Clear();
    return nullptr;
  }
  if (fData != nullptr && __atomic_load_n(&fData->refs, __ATOMIC_ACQUIRE) > 1)
    Clear(); // a fresh record; the caller fills it
  if (fData == nullptr)
    fData = NewRecord(n);
  else
    SetRecordLength(fData, n);
  return fData->bytes;
}

// Opens or closes a gap at offset and returns where the inserted bytes go, or null if the string
// ends up empty. Six bytes with offset 2, removed 1 and inserted 3 become 8, the last three moving
// from 3 to 5. Only the length is updated; ReplaceBytes corrects the character count.
unsigned char* CString::Edit(unsigned long offset, unsigned long removed, unsigned long inserted) {
  const unsigned long length = Bytes();
  if (removed == inserted) {
    if (fData == nullptr)
      return nullptr;
    // Nothing has to move, but a shared record must still be copied before the caller writes into
    // it.
    MakePrivate();
    return fData->bytes + offset;
  }
  const unsigned long newLength = AddLengths(length - removed, inserted);
  if (newLength == 0) {
    Clear();
    return nullptr;
  }
  if (fData == nullptr) {
    fData = NewRecord(newLength);
    return fData->bytes + offset;
  }
  MakePrivate();
  const unsigned long tail = length - offset - removed;
  // When growing, the room comes first and the tail moves into it. When shrinking, the tail moves
  // first, because the resize may give up the bytes it stands in.
  if (inserted > removed) {
    SetRecordLength(fData, newLength);
    MoveData(fData->bytes + offset + removed, fData->bytes + offset + inserted, tail);
  } else {
    MoveData(fData->bytes + offset + removed, fData->bytes + offset + inserted, tail);
    SetRecordLength(fData, newLength);
  }
  return fData->bytes + offset;
}

void CString::AssignBytes(const unsigned char* bytes, unsigned long length, unsigned long count) {
  if (length == 0) {
    Clear();
    return;
  }
  // The source may lie in this string's own record, which Reserve can move or drop, so it is
  // copied out first. The second call then gets a pointer outside the record.
  if (fData != nullptr && bytes >= fData->bytes && bytes < fData->bytes + fData->length) {
    std::vector<unsigned char> copy(bytes, bytes + length);
    AssignBytes(copy.data(), length, count);
    return;
  }
  unsigned char* p = Reserve(length);
  std::memcpy(p, bytes, length);
  fData->count = count;
}

// Measures up to count characters from offset, which must be the start of a character, and stops
// at the end of the text: in "abc", offset 1 and count 5 give 2 bytes and 2 characters.
unsigned long CString::SpanBytes(unsigned long offset, unsigned long count,
                                 unsigned long* chars) const {
  const unsigned long length = Bytes();
  unsigned long end = offset, n = 0;
  while (n < count && end < length) {
    end += StepAt(fData->bytes, end, length);
    ++n;
  }
  if (chars != nullptr)
    *chars = n;
  return end - offset;
}

// Construction and assignment --------------------------------------------------

CString::CString(const CString& other) noexcept : fData(other.fData) {
  // Copying only adds an owner; the bytes are copied later, when one of the sharing strings is
  // written to.
  if (fData != nullptr)
    plat::sys::AtomicAdd32Barrier(1, &fData->refs);
}

CString::CString(const char* ascii) { Assign(ascii); }
CString::CString(const char* ascii, unsigned long length) { Assign(ascii, 0, length); }
CString::CString(unsigned long ch, unsigned long repeat) { Assign(ch, repeat); }
CString::CString(const CString& a, const CString& b) : CString(a) { Append(b); }
CString::CString(const CString& s, const CStrPos& from, const CStrPos& to) { Assign(s, from, to); }
CString::CString(const CString& s, unsigned long index, unsigned long count) {
  Assign(s, CStrPos(s, index), count);
}

CString::~CString() { Release(fData); }

CString& CString::operator=(CString&& other) noexcept {
  // Moving a string into itself would otherwise set its own fData to null and lose the text.
  if (this != &other) {
    CStrData* old = fData;
    fData = other.fData;
    other.fData = nullptr;
    Release(old);
  }
  return *this;
}

CString& CString::Assign(const CString& other) {
  if (other.fData == fData)
    return *this;
  if (other.fData != nullptr)
    plat::sys::AtomicAdd32Barrier(1, &other.fData->refs);
  CStrData* old = fData;
  fData = other.fData;
  Release(old);
  return *this;
}

CString& CString::Assign(const char* ascii) {
  return Assign(ascii, 0, ascii != nullptr ? std::strlen(ascii) : 0);
}

CString& CString::Assign(const char* ascii, unsigned long offset, unsigned long length) {
  if (ascii == nullptr || length == 0) {
    Clear();
    return *this;
  }
  const char* src = ascii + offset;
  std::vector<char> copy;
  // A pointer into this string's own bytes could dangle once Reserve moves or drops them, so that
  // text is copied first.
  if (fData != nullptr && reinterpret_cast<const unsigned char*>(src) >= fData->bytes &&
      reinterpret_cast<const unsigned char*>(src) < fData->bytes + fData->length) {
    copy.assign(src, src + length);
    src = copy.data();
  }
  unsigned char* p = Reserve(length);
  ASCII_UTF8(src, p, length);
  fData->count = length;
  return *this;
}

CString& CString::Assign(unsigned long ch, unsigned long repeat) {
  if (repeat == 0) {
    Clear();
    return *this;
  }
  unsigned char seq[6];
  unsigned long size = EncodeUTF8(ch, seq);
  // Size times repeat: U+00E9 takes 2 bytes, so three of them need 6 bytes and a count of 3. A
  // product that does not fit throws before the old text is touched.
  unsigned char* p = Reserve(MulLengths(size, repeat));
  RepeatUTF8Char(seq, size, repeat, p);
  fData->count = repeat;
  return *this;
}

CString& CString::Assign(const CString& s, const CStrPos& from, const CStrPos& to) {
  // An empty or reversed range, or one that starts at or past the end, gives the empty string. An
  // end past the text is cut back below.
  if (!(from.fOffset < to.fOffset && from.fIndex < to.fIndex) || from.fOffset >= s.Bytes()) {
    Clear();
    return *this;
  }
  unsigned long end = to.fOffset < s.Bytes() ? to.fOffset : s.Bytes();
  // Of 60 bytes taken from offset 10, 50 remain after 10 skipped, so they are shared. From offset
  // 20, or with only 20 bytes remaining, they are copied.
  if (end == s.Bytes() && from.fOffset > 0 && from.fOffset <= kTailMostSkipped &&
      end - from.fOffset >= kTailLeastShared) {
    // The last bytes of s: a tail record of s's whole record (or of the
    // whole one that s itself is a tail of).
    CStrData* whole = s.fData;
    if (IsTail(whole))
      whole = reinterpret_cast<TailRecord*>(whole)->whole;
    // s may itself be a tail whose bytes begin inside the whole record: if they begin at 7 and the
    // cut is at 5, the new tail begins at 12.
    const unsigned long skipped =
        static_cast<unsigned long>(s.fData->bytes - whole->bytes) + from.fOffset;
    auto* tail = static_cast<TailRecord*>(MemAlloc(sizeof(TailRecord), false));
    tail->data.bytes = whole->bytes + skipped;
    tail->data.length = end - from.fOffset;
    tail->data.count = to.fIndex - from.fIndex;
    tail->data.refs = kTailMark + 1;
    tail->whole = whole;
    // The whole record gains its owner before old is released. When s is this string, old may hold
    // the last other count on it, and releasing first would free the bytes the new tail reads.
    plat::sys::AtomicAdd32Barrier(1, &whole->refs);
    CStrData* old = fData;
    fData = &tail->data;
    Release(old);
    return *this;
  }
  AssignBytes(s.fData->bytes + from.fOffset, end - from.fOffset, to.fIndex - from.fIndex);
  return *this;
}

// Unlike the range version above, this one copies the bytes even when they are the last of s.
CString& CString::Assign(const CString& s, const CStrPos& pos, unsigned long count) {
  if (count == 0 || pos.fOffset >= s.Bytes()) {
    Clear();
    return *this;
  }
  unsigned long chars;
  unsigned long bytes = s.SpanBytes(pos.fOffset, count, &chars);
  AssignBytes(s.fData->bytes + pos.fOffset, bytes, chars);
  return *this;
}

void CString::Clear() {
  CStrData* old = fData;
  // The empty string is a null fData. Edit, Reserve and the assignments clear rather than keep a
  // record of length 0, and Equals counts on that.
  fData = nullptr;
  Release(old);
}

CString& CString::Copy() {
  MakePrivate();
  return *this;
}

CString& CString::MakeCopy(const CString& other) {
  Assign(other);
  MakePrivate();
  return *this;
}

// UTF-8 and UTF-16 ---------------------------------------------------------------

CString& CString::AssignUTF8(const unsigned char* bytes, unsigned long offset,
                             unsigned long length) {
  if (bytes == nullptr || length == 0) {
    Clear();
    return *this;
  }
  AssignBytes(bytes + offset, length, 0);
  // Counted in this string's own copy, not in the caller's bytes; AssignBytes stored a count of 0
  // until now.
  fData->count = CountUTF8Chars(fData->bytes, length, true, '?');
  return *this;
}

CString& CString::AssignUTF8(const unsigned char* zeroTerminated) {
  if (zeroTerminated == nullptr)
    return AssignUTF8(nullptr, 0, 0);
  return AssignUTF8(zeroTerminated, 0, std::strlen(reinterpret_cast<const char*>(zeroTerminated)));
}

unsigned long CString::GetUTF8(CArray<unsigned char>& out) const {
  if (Bytes() == 0) {
    out.BaseFree();
    return 0;
  }
  out.Assign(fData->bytes, 0, fData->length);
  return fData->length;
}

const unsigned char* CString::AsUTF8(CArray<unsigned char>& out) const {
  GetUTF8(out);
  // The zero goes into the array, not the string, so an empty string gives a terminated text too.
  // The returned pointer is the array's storage and lasts only until that changes.
  out.Append(0);
  return out.Base();
}

CString& CString::AssignUTF16(const unsigned short* units, unsigned long offset,
                              unsigned long count) {
  if (units == nullptr || count == 0) {
    Clear();
    return *this;
  }
  // Three bytes a unit are enough: a single unit needs at most 3, and a surrogate pair takes 4 for
  // its two units.
  CArray<unsigned char, CMemoryBlock> scratch(MulLengths(count, 3));
  // Goes in as the number of units and comes back as the number of characters: "A" and one
  // surrogate pair are 3 units, but 2 characters in 5 bytes.
  unsigned long points = count;
  unsigned long bytes = UTF16_UTF8(units + offset, scratch.Base(), points);
  AssignBytes(scratch.Base(), bytes, points);
  return *this;
}

unsigned long CString::GetUTF16(CArray<unsigned short>& out) const {
  if (Bytes() == 0) {
    out.BaseFree();
    return 0;
  }
  // Never more units than bytes: only 4-byte sequences make pairs.
  out.Allocate(fData->length);
  unsigned long units = UTF8_UTF16Bounded(fData->bytes, fData->length, out.Base(), fData->count);
  out.Resize(units);
  return units;
}

// Queries ----------------------------------------------------------------------

unsigned long CString::CharacterAt(unsigned long index) const {
  return CStrPos(*this, index).Character();
}

uint32_t CString::HashCode32() const {
  const unsigned long length = Bytes();
  if (length == 0)
    return 0;
  const unsigned char* b = fData->bytes;
  uint32_t h = 0;
  // The first half, rounded down to a multiple of 16, is only xored in 4-byte words; the rest goes
  // through the multiplying steps. Of 100 bytes, 48 are xored and 52 multiplied; below 32 bytes
  // middle is 0.
  const unsigned long middle = (length / 2) & ~15UL;
  unsigned long i = 0;
  for (; i < middle; i += 4)
    h ^= uint32_t(b[i]) | (uint32_t(b[i + 1]) << 8) | (uint32_t(b[i + 2]) << 16) |
         (uint32_t(b[i + 3]) << 24);
  // ((((h * 31 + b0) * 31 + b1) * 31 + b2) * 31 + b3, expanded so that only
  // one multiplication waits for h.
  for (; length - i >= 4; i += 4) {
    const uint32_t bytes = uint32_t(b[i]) * (31u * 31 * 31) + uint32_t(b[i + 1]) * (31u * 31) +
                           uint32_t(b[i + 2]) * 31u + b[i + 3];
    h = (h >> 16) ^ (h * (31u * 31 * 31 * 31) + bytes);
  }
  // The last one to three bytes go in singly, and the high half of h is mixed in once for the
  // group.
  if (i < length) {
    uint32_t t = h;
    for (; i < length; ++i)
      t = t * 31 + b[i];
    h = (h >> 16) ^ t;
  }
  return h;
}

bool CString::IsAllWhiteSpace() const {
  // Only U+0020 counts, so a tab or a line end makes the answer false. The empty string has no
  // units and gives true.
  CArray<unsigned short> units;
  GetUTF16(units);
  for (unsigned short u : units)
    if (u != 0x20)
      return false;
  return true;
}

unsigned long CString::GetProperPathSplitter() const {
  // One slash anywhere decides: "a:b/c" is split at '/', and only text without a slash at ':'.
  if (Bytes() != 0 && std::memchr(fData->bytes, '/', fData->length) != nullptr)
    return '/';
  return ':';
}

CStrPos CString::Last() const {
  // On an empty string this is position 0, where Character gives 0, so the callers here test for
  // emptiness first.
  CStrPos p = End();
  p.Decrement();
  return p;
}

// Comparison ---------------------------------------------------------------------

bool CString::Equals(const CString& other) const {
  if (fData == other.fData)
    return true;
  if (fData == nullptr || other.fData == nullptr)
    return false;
  if (fData->count != other.fData->count || fData->length != other.fData->length)
    return false;
  // Runs from the last byte back, so that strings with a long common beginning, such as paths in
  // one folder, are told apart early.
  for (unsigned long i = fData->length; i > 0; --i)
    if (fData->bytes[i - 1] != other.fData->bytes[i - 1])
      return false;
  return true;
}

bool CString::LessThan(const CString& other) const {
  return Compare(other, true, true, false) == -1;
}

int CString::Compare(const CString& other, bool caseSensitive, bool diacriticSensitive,
                     bool useLocale) const {
  CMutexLocker guard(CompareLock());
  CArray<unsigned short> a, b;
  GetUTF16(a);
  other.GetUTF16(b);
  // The empty string sorts before all others, and the collator is given only arrays with something
  // in them.
  if (a.Count() == 0)
    return b.Count() == 0 ? 0 : -1;
  if (b.Count() == 0)
    return 1;
  uint32_t options = 0;
  if (!caseSensitive)
    options |= plat::text::kCollateCaseInsensitive;
  if (!diacriticSensitive)
    options |= plat::text::kCollateDiacriticInsensitive;
  return plat::text::CompareUTF16(a.Base(), a.Count(), b.Base(), b.Count(), options, useLocale);
}

bool CString::StartsWith(const CString& other, bool caseSensitive) const {
  // The start is cut to as many characters as other has before the two are compared. An empty
  // other gives false.
  const unsigned long n = other.Count();
  if (n == 0 || n > Count())
    return false;
  return CString(*this, 0, n).Compare(other, caseSensitive, true, false) == 0;
}

bool CString::EndsWith(const CString& other, bool caseSensitive) const {
  const unsigned long n = other.Count();
  if (n == 0 || n > Count())
    return false;
  return CString(*this, Count() - n, n).Compare(other, caseSensitive, true, false) == 0;
}

bool CString::Contains(const CString& other, bool caseSensitive) const {
  const unsigned long n = other.Count();
  if (n == 0 || n > Count())
    return false;
  CStrPos p = First();
  CString run;
  // Slides a window of n characters: "abcd" with n = 2 tries "ab", "bc" and "cd". p moves along
  // with i, so no window needs a walk from the front.
  for (unsigned long i = 0; i + n <= Count(); ++i, p.Increment()) {
    run.Assign(*this, p, n);
    if (run.Compare(other, caseSensitive, true, false) == 0)
      return true;
  }
  return false;
}

bool CString::EqualsASCII(const void* text) const {
  if (Bytes() == 0)
    return text == nullptr;
  if (text == nullptr)
    return false;
  auto* t = static_cast<const unsigned char*>(text);
  // Testing for zero first stops at the end of a shorter text, so it is not read past its
  // terminator. After the loop that terminator must follow at once.
  for (unsigned long i = 0; i < fData->length; ++i)
    if (t[i] == 0 || t[i] != fData->bytes[i])
      return false;
  return t[fData->length] == 0;
}

bool CString::EqualsASCII(const CString& other) const {
  if (Bytes() == 0 || other.Bytes() == 0)
    return Bytes() == other.Bytes();
  if (Bytes() != other.Bytes())
    return false;
  for (unsigned long i = 0; i < Bytes(); ++i) {
    if (fData->bytes[i] != other.fData->bytes[i])
      return false;
    // A zero byte in both ends the comparison; what follows it is not compared, though the lengths
    // had to match.
    if (fData->bytes[i] == 0)
      break;
  }
  return true;
}

int CString::CompareASCII(const char* text, bool caseSensitive) const {
  if (text == nullptr || *text == 0)
    return Bytes() != 0 && fData->bytes[0] != 0 ? 1 : 0;
  if (Bytes() == 0)
    return -1;
  auto* t = reinterpret_cast<const unsigned char*>(text);
  for (unsigned long i = 0;; ++i) {
    // Past its last byte the string reads as 0, like the terminator of text, so the shorter one
    // sorts first: "ab" against "abc" meets 0 against 'c' and gives -1.
    unsigned char a = i < fData->length ? FoldASCII(fData->bytes[i], caseSensitive) : 0;
    unsigned char b = FoldASCII(t[i], caseSensitive);
    if (a != b)
      return a < b ? -1 : 1;
    if (a == 0)
      return 0;
  }
}

int CString::CompareASCII(const CString& other, bool caseSensitive) const {
  // Compares the common part, then the shorter string sorts first. The bytes are unsigned, so
  // those of 0x80 and above sort after ASCII. A zero byte does not end this comparison.
  const unsigned long n = Bytes() < other.Bytes() ? Bytes() : other.Bytes();
  for (unsigned long i = 0; i < n; ++i) {
    unsigned char a = FoldASCII(fData->bytes[i], caseSensitive);
    unsigned char b = FoldASCII(other.fData->bytes[i], caseSensitive);
    if (a != b)
      return a < b ? -1 : 1;
  }
  if (Bytes() == other.Bytes())
    return 0;
  return Bytes() < other.Bytes() ? -1 : 1;
}

bool CString::StartsWithASCII(const char* text, bool caseSensitive) const {
  unsigned long n = text != nullptr ? std::strlen(text) : 0;
  if (n == 0 || n > Bytes())
    return false;
  return SameASCII(fData->bytes, reinterpret_cast<const unsigned char*>(text), n, caseSensitive);
}

bool CString::StartsWithASCII(const CString& other, bool caseSensitive) const {
  unsigned long n = other.Bytes();
  if (n == 0 || n > Bytes())
    return false;
  return SameASCII(fData->bytes, other.fData->bytes, n, caseSensitive);
}

bool CString::EndsWithASCII(const char* text, bool caseSensitive) const {
  unsigned long n = text != nullptr ? std::strlen(text) : 0;
  if (n == 0 || n > Bytes())
    return false;
  return SameASCII(fData->bytes + Bytes() - n, reinterpret_cast<const unsigned char*>(text), n,
                   caseSensitive);
}

bool CString::ContainsASCII(const char* text, bool caseSensitive) const {
  unsigned long n = text != nullptr ? std::strlen(text) : 0;
  if (n == 0 || n > Bytes())
    return false;
  for (unsigned long i = 0; i + n <= Bytes(); ++i)
    if (SameASCII(fData->bytes + i, reinterpret_cast<const unsigned char*>(text), n, caseSensitive))
      return true;
  return false;
}

// Counting ---------------------------------------------------------------------------

unsigned long CString::CountNext(const CStrPos& from, const CString& s) const {
  // Steps on by one character, not by the length of s, so overlapping matches count: "aa" in
  // "aaaa" is found at 0, 1 and 2. Working on a copy leaves from unmoved.
  CStrPos p = from;
  unsigned long n = 0;
  while (p.SearchForward(s)) {
    ++n;
    p.Increment();
  }
  return n;
}

// Editing ------------------------------------------------------------------------------

void CString::ReplaceBytes(const CStrPos& at, unsigned long count, const unsigned char* bytes,
                           unsigned long length, unsigned long chars) {
  // Insert, Replace and Remove end here. Only the characters really removed are subtracted: "abc"
  // at 1 with count 9 and one character inserted loses 2, so the count is 3 - 2 + 1 = 2. The bytes
  // must not lie in a record owned by this string alone, since Edit may move it.
  unsigned long removedChars = 0;
  unsigned long removed = count != 0 ? SpanBytes(at.fOffset, count, &removedChars) : 0;
  unsigned char* gap = Edit(at.fOffset, removed, length);
  if (gap != nullptr && length != 0)
    std::memcpy(gap, bytes, length);
  if (fData != nullptr)
    fData->count = fData->count - removedChars + chars;
}

void CString::Insert(const CStrPos& at, const CString& s) {
  if (s.Bytes() == 0)
    return;
  CString source(s); // keeps the old text when s is this string
  ReplaceBytes(at, 0, source.fData->bytes, source.fData->length, source.fData->count);
}

void CString::Insert(const CStrPos& at, unsigned long ch, unsigned long repeat) {
  if (repeat == 0)
    return;
  CString source(ch, repeat);
  ReplaceBytes(at, 0, source.fData->bytes, source.fData->length, repeat);
}

void CString::Replace(const CStrPos& at, unsigned long count, const CString& s) {
  if (count == 0) {
    Insert(at, s);
  } else if (s.Bytes() == 0) {
    Remove(at, count);
  } else {
    CString source(s);
    ReplaceBytes(at, count, source.fData->bytes, source.fData->length, source.fData->count);
  }
}

void CString::Replace(const CStrPos& at, unsigned long count, unsigned long ch,
                      unsigned long repeat) {
  if (count == 0)
    Insert(at, ch, repeat);
  else if (repeat == 0)
    Remove(at, count);
  else
    Replace(at, count, CString(ch, repeat));
}

void CString::Remove(const CStrPos& at, unsigned long count) {
  if (count != 0)
    ReplaceBytes(at, count, nullptr, 0, 0);
}

CString CString::Extract(const CStrPos& at, unsigned long count) {
  // The text is taken out before the removal; at keeps its offset, which then marks what followed
  // the removed part.
  CString out = GetString(at, count);
  Remove(at, count);
  return out;
}

unsigned long CString::ExtractChar(const CStrPos& at) {
  unsigned long c = at.Character();
  Remove(at, 1);
  return c;
}

bool CString::FindAndReplaceNext(CStrPos& pos, const CString& find, const CString& with) {
  if (!pos.SearchForward(find))
    return false;
  // Read before the edit, in case with is this string. The text before pos does not change, so pos
  // stays valid and then skips the new text: replacing "a" by "aa" in "aaa" ends after 3
  // replacements.
  const unsigned long skip = with.Count();
  Replace(pos, find.Count(), with);
  pos.MoveTo(pos.fIndex + skip);
  return true;
}

unsigned long CString::FindAndReplaceAll(const CString& find, const CString& with) {
  if (find.IsEmpty())
    return 0;
  const CString f(find), w(with); // either may be this string
  CStrPos pos = First();
  unsigned long n = 0;
  while (FindAndReplaceNext(pos, f, w))
    ++n;
  return n;
}

CString CString::FindAndReplaceAllString(const CString& find, const CString& with) const {
  CString copy(*this);
  copy.FindAndReplaceAll(find, with);
  return copy;
}

void CString::TruncateToLength(unsigned long count) {
  if (Count() > count)
    Remove(CStrPos(*this, count), Count() - count);
}

void CString::ZeroTerminate() {
  // Emptiness needs its own test: Last().Character() is 0 for an empty string too, which would
  // look terminated already.
  if (IsEmpty() || Last().Character() != 0)
    Append(0UL, 1);
}

void CString::UnZeroTerminate() {
  if (NotEmpty() && Last().Character() == 0)
    Remove(Last(), 1);
}

void CString::RemoveTrailingNulls() {
  // Without the NotEmpty test the loop would not end, since an emptied string goes on giving 0.
  while (NotEmpty() && Last().Character() == 0)
    Remove(Last(), 1);
}

// Works on UTF-16 units. With the limit of 0x20 passed by the callers below no surrogate is
// trimmed, so pairs stay whole. The limit takes control characters as well as blanks, while
// blanksOnly takes U+0020 alone. A string trimmed from end to end becomes empty.
void CString::TrimUnits(bool leading, bool trailing, unsigned short limit, bool blanksOnly) {
  CArray<unsigned short> units;
  const unsigned long n = GetUTF16(units);
  auto trimmed = [&](unsigned short u) { return blanksOnly ? u == 0x20 : u <= limit; };
  unsigned long start = 0, end = n;
  if (leading)
    while (start < end && trimmed(units[start]))
      ++start;
  if (trailing)
    while (end > start && trimmed(units[end - 1]))
      --end;
  if (start == 0 && end == n)
    return;
  AssignUTF16(units.Base(), start, end - start);
}

void CString::TrimWhitespace(bool leading, bool trailing) {
  TrimUnits(leading, trailing, 0x20, false);
}
void CString::TrimBlanks(bool leading, bool trailing) { TrimUnits(leading, trailing, 0x20, true); }

void CString::TrimEllipsis() {
  if (IsEmpty())
    return;
  // Removes one ellipsis, either the single character U+2026 or three ASCII dots: "Save..."
  // becomes "Save".
  if (Last().Character() == 0x2026)
    Remove(Last(), 1);
  else if (EndsWithASCII("...", true))
    TruncateToLength(Count() - 3);
}

void CString::RemoveAccelerator() {
  CStrPos pos = First();
  // A '&' at the very end stays. A doubled one becomes a single '&' and the search goes on; the
  // first one that marks a character ends it: "A && &B" becomes "A & B".
  while (pos.SearchForward('&') && pos.fIndex + 1 < Count()) {
    Remove(pos, 1);
    if (pos.Character() == '&') {
      pos.Increment();
      continue;
    }
    // "Open (&O)" is "Open (O)" by now, with pos on the O. Brackets on both sides go with the
    // letter, which leaves "Open " and its blank. The index test keeps the -1 below from wrapping.
    if (pos.fIndex != 0 && pos.fIndex + 1 < Count()) {
      CStrPos before(pos, -1), after(pos, 1);
      if (before.Character() == '(' && after.Character() == ')')
        Remove(before, 3);
    }
    break;
  }
}

void CString::ReplaceCharacters(const unsigned long* from, const unsigned long* to,
                                unsigned long n) {
  if (IsEmpty())
    return;
  std::vector<unsigned char> out;
  out.reserve(Bytes());
  bool met = false;
  const unsigned long length = Bytes();
  for (unsigned long offset = 0; offset < length;) {
    unsigned long step = StepAt(fData->bytes, offset, length);
    unsigned long size;
    unsigned long c = DecodeUTF8Bounded(fData->bytes + offset, length - offset, size);
    unsigned long i = 0;
    while (i < n && from[i] != c)
      ++i;
    // A replacement of 0 keeps the character, as if it were not in the list.
    if (i < n && to[i] != 0) {
      unsigned char seq[6];
      unsigned long m = EncodeUTF8(to[i], seq);
      out.insert(out.end(), seq, seq + m);
    } else {
      out.insert(out.end(), fData->bytes + offset, fData->bytes + offset + step);
    }
    met = met || i < n;
    offset += step;
  }
  // One character stands for one, so the count stays the same though the bytes may grow or shrink.
  // If nothing was met, the record stays as it was, shared or not.
  if (met)
    AssignBytes(out.data(), out.size(), Count());
}

void CString::RemoveBadFileNameCharacters() {
  const unsigned long from = ':', to = '-';
  ReplaceCharacters(&from, &to, 1);
}

void CString::SetLowercaseASCII() {
  // Looks for a capital first: without one the string returns before MakePrivate and goes on
  // sharing its record.
  if (Bytes() == 0 || std::find_if(fData->bytes, fData->bytes + fData->length, [](unsigned char c) {
                        return c >= 'A' && c <= 'Z';
                      }) == fData->bytes + fData->length)
    return;
  MakePrivate();
  for (unsigned long i = 0; i < fData->length; ++i)
    fData->bytes[i] = FoldASCII(fData->bytes[i], false);
}

void CString::SetUppercaseASCII() {
  if (Bytes() == 0 || std::find_if(fData->bytes, fData->bytes + fData->length, [](unsigned char c) {
                        return c >= 'a' && c <= 'z';
                      }) == fData->bytes + fData->length)
    return;
  MakePrivate();
  for (unsigned long i = 0; i < fData->length; ++i)
    if (fData->bytes[i] >= 'a' && fData->bytes[i] <= 'z')
      fData->bytes[i] = static_cast<unsigned char>(fData->bytes[i] - 32);
}

CString CString::GetString(const CStrPos& at, unsigned long count) const {
  CString out;
  out.Assign(*this, at, count);
  return out;
}

// Paths and segments -----------------------------------------------------------------------

void CString::RemoveTrailingSeparator() {
  // The count test keeps a lone "/" from becoming the empty string.
  if (Count() >= 2 && IsSeparator(Last().Character()))
    Remove(Last(), 1);
}

void CString::EnsureTrailingSeparator() {
  if (IsEmpty() || IsSeparator(Last().Character()))
    return;
  Append(GetProperPathSplitter() == '/' ? '/' : ':');
}

void CString::PathGetLastSegment(CString& out) const {
  const unsigned long length = Bytes();
  if (length != 0 && Count() == length) {
    // One byte per character (plain ASCII): cut by the bytes in place.
    std::string_view bytes(reinterpret_cast<const char*>(UTF8Bytes()), length);
    // Chosen before the trailing separator is cut, because "usr/" has no '/' left after that.
    // "/usr/lib/" is cut to "/usr/lib", rfind gives 4, and "lib" remains; "a/b:c" is split at '/'
    // only and gives "b:c".
    const char splitter = bytes.find('/') != std::string_view::npos ? '/' : ':';
    if (bytes.size() >= 2 && IsSeparator(static_cast<unsigned char>(bytes.back())))
      bytes.remove_suffix(1);
    const std::size_t at = bytes.rfind(splitter);
    // When nothing follows the splitter, as in "/", the text stays whole.
    if (at != std::string_view::npos && at + 1 < bytes.size())
      bytes.remove_prefix(at + 1);
    if (bytes.size() == length)
      out = *this;
    else
      out = CString(bytes.data(), static_cast<unsigned long>(bytes.size()));
    return;
  }
  const unsigned long splitter = GetProperPathSplitter();
  CString copy(*this);
  copy.RemoveTrailingSeparator();
  CStrPos p = copy.End();
  if (p.SearchBackward(splitter) && p.fIndex + 1 < copy.Count())
    out = copy.GetStringAfter(CStrPos(p, 1));
  else
    out = copy;
}

void CString::GetExtension(CString& out) const {
  const std::string_view bytes =
      Bytes() == 0 ? std::string_view()
                   : std::string_view(reinterpret_cast<const char*>(UTF8Bytes()), Bytes());
  if (bytes.find_first_of("/:") == std::string_view::npos) {
    // A name without separators is its own last segment: the extension is
    // what follows its last ".".
    const std::size_t dot = bytes.rfind('.');
    // "archive.tar.gz" gives "gz" and ".profile" gives "profile"; a dot at the very end gives an
    // empty extension.
    if (dot != std::string_view::npos)
      out = FromUTF8(bytes.substr(dot + 1));
    else
      out.Clear();
    return;
  }
  // The last segment is taken first, so that a dot in a folder name does not count: "a.b/c" gives
  // the segment "c" and an empty extension.
  CString segment;
  PathGetLastSegment(segment);
  CStrPos p = segment.End();
  if (p.SearchBackward('.'))
    out = segment.GetStringAfter(CStrPos(p, 1));
  else
    out.Clear();
}

void CString::FileNameExtension(CString& name, CString& extension, bool lastSegmentOnly) const {
  // Works on a copy, so name or extension may be this string itself. "a.tar.gz" gives "a.tar" and
  // "gz", without the dot.
  CString source(*this);
  if (lastSegmentOnly)
    PathGetLastSegment(source);
  CStrPos p = source.End();
  if (p.SearchBackward('.')) {
    CString before = source.GetStringBefore(p);
    extension = source.GetStringAfter(CStrPos(p, 1));
    name = before;
  } else {
    name = source;
    extension.Clear();
  }
}

void CString::RemoveFileOrPathSegment() {
  if (Count() <= 1)
    return;
  // Read before the trailing separator goes: "usr/" has no '/' afterwards and would be split at
  // ':' instead.
  const unsigned long splitter = GetProperPathSplitter();
  RemoveTrailingSeparator();
  CStrPos p = End();
  if (!p.SearchBackward(splitter))
    return;
  // "/usr/lib/" becomes "/usr/", with the separator put back, and "/usr" becomes "/".
  CString before = GetStringBefore(p);
  if (before.IsEmpty())
    before = "/";
  else if (!IsSeparator(before.Last().Character()))
    before.Append(splitter);
  *this = before;
}

// Adds to out without clearing it. Neighbouring separators give an empty segment, one at the end
// gives none: "a::b:" split at ':' gives "a", "" and "b".
void CString::GetSegments(std::vector<CString>& out, unsigned long separator) const {
  if (IsEmpty())
    return;
  CStrPos start = First();
  for (CStrPos p = First(); p.NotEnd();) {
    if (p.Character() == separator) {
      out.push_back(CString(*this, start, p));
      p.Increment();
      start = p;
    } else {
      p.Increment();
    }
  }
  if (start.NotEnd())
    out.push_back(CString(*this, start, End()));
}

void CString::SetFromSegments(const std::vector<CString>& segments, unsigned long separator) {
  // Built aside, so that this string may itself be among the segments. Empty segments still get
  // their separators: "a", "" and "b" give "a::b".
  CString out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i != 0)
      out.Append(separator);
    out.Append(segments[i]);
  }
  *this = out;
}

// CStrPos ---------------------------------------------------------------------------------

CStrPos::CStrPos(const CString& s, unsigned long index) : fString(&s) { MoveTo(index); }

// A sum below 0 wraps to a huge index, which MoveTo takes to the end, so a caller must check
// before passing a negative delta.
CStrPos::CStrPos(const CStrPos& p, long delta) : CStrPos(p) {
  MoveTo(static_cast<unsigned long>(static_cast<long>(p.fIndex) + delta));
}

// Walks character by character, since their widths differ; an index past the end stops at the end.
// A position keeps plain numbers, so an edit in front of it leaves it pointing at other text.
void CStrPos::MoveTo(unsigned long index) {
  if (index == fIndex)
    return;
  const unsigned long count = fString ? fString->Count() : 0;
  if (index == 0) {
    SetBegin();
  } else if (index >= count) {
    SetEnd();
  } else {
    // From index 100 to 20, 20 is less than 80, so it starts again at 0 and takes 20 steps instead
    // of 80 back.
    if (index < fIndex && index < fIndex - index)
      SetBegin(); // nearer from the start
    while (fIndex < index)
      Increment();
    while (fIndex > index)
      Decrement();
  }
}

void CStrPos::Increment() {
  const unsigned long length = fString ? fString->Bytes() : 0;
  if (fOffset >= length)
    return;
  fOffset += StepAt(fString->fData->bytes, fOffset, length);
  ++fIndex;
}

void CStrPos::Decrement() {
  if (fOffset == 0 || fString == nullptr || fString->fData == nullptr)
    return;
  const unsigned char* b = fString->fData->bytes;
  --fOffset;
  // Bytes of the form 10xxxxxx continue a character, so the walk stops at its first byte. U+00E9
  // is C3 A9: from offset 2 it goes to 1, where A9 & C0 is 80, and on to 0.
  while (fOffset > 0 && (b[fOffset] & 0xC0) == 0x80)
    --fOffset;
  --fIndex;
}

void CStrPos::SetEnd() {
  fOffset = fString ? fString->Bytes() : 0;
  fIndex = fString ? fString->Count() : 0;
}

unsigned long CStrPos::Character() const {
  const unsigned long length = fString ? fString->Bytes() : 0;
  // A zero character in the text gives 0 as well, so NotEnd is the way to tell the end from it.
  if (fOffset >= length)
    return 0;
  unsigned long size;
  return DecodeUTF8Bounded(fString->fData->bytes + fOffset, length - fOffset, size);
}

unsigned long CStrPos::CharInc() {
  unsigned long c = Character();
  Increment();
  return c;
}

unsigned long CStrPos::DecChar() {
  Decrement();
  return Character();
}

bool CStrPos::NotEnd() const { return fIndex != (fString ? fString->Count() : 0); }

// True for an empty string, as NotLast is: there is no first or last character to stand on.
bool CStrPos::NotFirst() const { return !(fIndex == 0 && fString && fString->NotEmpty()); }

bool CStrPos::NotLast() const {
  return !(fString && fString->NotEmpty() && fIndex == fString->Count() - 1);
}

bool CStrPos::SearchForward(unsigned long ch) {
  // The search starts with the character at the position itself, so a caller after the next match
  // must step on first. A failed search leaves the position at the end.
  if (!NotEnd())
    return false;
  while (NotEnd()) {
    if (Character() == ch)
      return true;
    unsigned long before = fOffset;
    Increment();
    if (fOffset == before)
      break;
  }
  SetEnd();
  return false;
}

bool CStrPos::SearchBackward(unsigned long ch) {
  // Before the position plain ASCII, one byte a character: an ASCII
  // character is found by its byte, from the end, without decoding.
  if (ch < 0x80 && fOffset > 0 && fIndex == fOffset && fString != nullptr &&
      fString->fData != nullptr) {
    const unsigned char* b = fString->fData->bytes;
    const unsigned char* end = b + fOffset;
    // Equal index and offset is the quick test; this scan confirms that the bytes in front are all
    // ASCII.
    if (std::find_if(b, end, [](unsigned char c) { return c >= 0x80; }) == end) {
      if (const void* hit = ::memrchr(b, static_cast<int>(ch), fOffset)) {
        fOffset = static_cast<unsigned long>(static_cast<const unsigned char*>(hit) - b);
        fIndex = fOffset;
        return true;
      }
      SetBegin();
      return false;
    }
  }
  // Steps back before looking, so the character at the starting position is not tested. From the
  // end, the last character is tried first. A failed search leaves the position at the start.
  while (fIndex > 0 && fOffset > 0) {
    Decrement();
    if (Character() == ch)
      return true;
  }
  SetBegin();
  return false;
}

bool CStrPos::SearchForward(const CString& s) {
  const unsigned long length = fString ? fString->Bytes() : 0;
  const unsigned long n = s.Bytes();
  if (n != 0) {
    const unsigned char* text = length ? fString->fData->bytes : nullptr;
    // Compares bytes, but only where characters start, and stops when fewer than n bytes are left.
    // An empty s is not found and sends the position to the end.
    while (fOffset < length && length - fOffset >= n) {
      if (std::memcmp(text + fOffset, s.fData->bytes, n) == 0)
        return true;
      Increment();
    }
  }
  SetEnd();
  return false;
}

bool CStrPos::SearchBackward(const CString& s) {
  const unsigned long length = fString ? fString->Bytes() : 0;
  const unsigned long n = s.Bytes();
  if (n != 0) {
    while (fIndex > 0 && fOffset > 0) {
      Decrement();
      // The room is measured to the end of the text, not to where the search began, so a match may
      // reach past that point: in "abab", from index 1, "ab" is found at 0.
      if (length - fOffset >= n &&
          std::memcmp(fString->fData->bytes + fOffset, s.fData->bytes, n) == 0)
        return true;
    }
  }
  SetBegin();
  return false;
}

} // namespace Tarvo
