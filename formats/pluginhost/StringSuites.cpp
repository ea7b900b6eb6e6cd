//===- formats/pluginhost/StringSuites.cpp - String suites ----------------===//
#include "formats/pluginhost/StringSuites.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "formats/pluginhost/HostSuites.h"
#include "framework/text/NumberConversion.h"

namespace Velmira {

namespace {

// Atomic, unlike the strings' own user counts, because strings may be made and deleted on
// different threads while this one counter is shared by them.
std::atomic<int32_t> sLive{0};

// Ties the live count to construction and destruction. The destructor is virtual, so "delete this"
// in SSharable::RemoveUser reaches it.
struct CountedString : ZStringImp {
  explicit CountedString(const Tarvo::CString& text) : ZStringImp(text) { ++sLive; }
  ~CountedString() override { --sLive; }
};

// A new object starts with count -1, and AddUser turns that into 1. The caller therefore holds the
// one reference and ends it with RemoveUser.
ZStringImp* Make(const Tarvo::CString& text) {
  auto* s = new CountedString(text);
  s->AddUser();
  return s;
}
// Common end of the functions that answer a string through result. The new string is handed over
// with one user; when result is null that user is dropped at once, which deletes the string
// instead of leaking it.
int32_t StringSuitesStore(const Tarvo::CString& text, ZStringImp** result) {
  return QZGuard([&] {
    ZStringImp* s = Make(text);
    if (result)
      *result = s;
    else
      s->RemoveUser();
    return 0;
  });
}

// The size is given in bytes while AssignUTF16 is passed units, so 6 or 7 bytes both give 3 units.
// Null text makes an empty string.
int32_t FromUTF16(const unsigned short* text, uint32_t bytes, ZStringImp** result) {
  return QZGuard([&] {
    Tarvo::CString s;
    if (text)
      s.AssignUTF16(text, bytes / 2);
    return StringSuitesStore(s, result);
  });
}
int32_t From8Bit(const char* text, uint32_t bytes, ZStringImp** result) {
  return QZGuard(
      [&] { return StringSuitesStore(text ? Tarvo::CString(text, bytes) : Tarvo::CString(), result); });
}
// The first byte is the length and the characters follow it, so the text needs no terminator and
// holds at most 255 bytes. The second parameter is ignored.
int32_t FromPascal(const unsigned char* text, int32_t, ZStringImp** result) {
  return QZGuard([&] {
    Tarvo::CString s;
    if (text)
      s = Tarvo::CString(reinterpret_cast<const char*>(text + 1), text[0]);
    return StringSuitesStore(s, result);
  });
}
int32_t FromInteger(int32_t value, ZStringImp** result) {
  return QZGuard([&] { return StringSuitesStore(Tarvo::Int32ToString(value), result); });
}
// The value is 16.16 fixed point, so 98304 / 65536.0 gives 1.5. The last two parameters are
// ignored.
int32_t FromFixed(int32_t value, int32_t precision, int32_t, int32_t, ZStringImp** result) {
  return QZGuard(
      [&] { return StringSuitesStore(Tarvo::FloatToString(value / 65536.0, precision, false), result); });
}
int32_t FromDouble(double value, ZStringImp** result) {
  return QZGuard([&] { return StringSuitesStore(Tarvo::FloatToString(value), result); });
}
// Answers the object itself and not an error code, so a failure can be told only by a null
// pointer. The caller owns one reference, as with Make.
ZStringImp* NewEmpty() {
  try {
    return Make(Tarvo::CString());
  } catch (...) {
    return nullptr;
  }
}
// Makes a separate object with the same text, so later changes to one do not show in the other;
// AddReference shares the object instead. A null source gives an empty string.
int32_t Copy(ZStringImp* s, ZStringImp** result) {
  return QZGuard([&] { return StringSuitesStore(s ? s->fText : Tarvo::CString(), result); });
}
// Changes the text in place, so every holder of a reference to s sees the result. A null for
// either string leaves things as they are and still answers 0.
int32_t ReplaceParam(ZStringImp* s, int32_t index, ZStringImp* other) {
  return QZGuard([&] {
    if (s && other)
      s->fText.ReplaceHatParam(uint32_t(index), other->fText);
    return 0;
  });
}
int32_t TrimEllipsis(ZStringImp* s) {
  return QZGuard([&] {
    if (s)
      s->fText.TrimEllipsis();
    return 0;
  });
}
int32_t TrimBlanks(ZStringImp* s) {
  return QZGuard([&] {
    if (s)
      s->fText.TrimBlanks(true, true);
    return 0;
  });
}
int32_t RemoveAccelerators(ZStringImp* s) {
  return QZGuard([&] {
    if (s)
      s->fText.RemoveAccelerator();
    return 0;
  });
}
int32_t AddReference(ZStringImp* s) {
  return QZGuard([&] {
    if (s)
      s->AddUser();
    return 0;
  });
}
// Ends one reference. If it was the last, the object is gone and the caller's pointer must not be
// used again.
int32_t StringSuitesRelease(ZStringImp* s) {
  return QZGuard([&] {
    if (s)
      s->RemoveUser();
    return 0;
  });
}
// Null answers false here but true in StringSuitesIsEmpty: a missing string counts as empty, not
// as white space.
QZBool IsAllWhite(ZStringImp* s) {
  try {
    return s && s->fText.IsAllWhiteSpace();
  } catch (...) {
    return 0;
  }
}
QZBool StringSuitesIsEmpty(ZStringImp* s) { return !s || s->fText.IsEmpty(); }
QZBool WillReplace(ZStringImp* s, int32_t index) {
  try {
    return s && s->fText.WillReplace(uint32_t(index));
  } catch (...) {
    return 0;
  }
}
// Copies the UTF-16 units into a vector without a terminator; null gives none. UTF16Length and
// AsUTF16 both build on this, so they agree on the length.
std::vector<unsigned short> Units(const ZStringImp* s) {
  Tarvo::CArray<unsigned short> a;
  if (s)
    s->fText.GetUTF16(a);
  return std::vector<unsigned short>(a.Base(), a.Base() + a.Count());
}
// Counted in units, not bytes, with room for the terminator: "abc" gives 4. Null or a failure
// gives 1, the size of an empty string.
int32_t UTF16Length(ZStringImp* s) {
  try {
    return int32_t(Units(s).size()) + 1;
  } catch (...) {
    return 1;
  }
}
int32_t AsUTF16(ZStringImp* s, unsigned short* buffer, int32_t size) {
  return QZGuard([&] {
    if (!buffer || size <= 0)
      return 0;
    const auto units = Units(s);
    // size counts units and includes the terminator. With size 4 and 10 units, 3 are copied and
    // buffer[3] becomes 0. A size of 0 or less has returned above, so size - 1 is not negative.
    const std::size_t n = std::min<std::size_t>(units.size(), std::size_t(size - 1));
    std::copy(units.begin(), units.begin() + long(n), buffer);
    buffer[n] = 0;
    return 0;
  });
}
std::string StringSuitesBytes(const ZStringImp* s) { return s ? s->fText.UTF8String() : std::string(); }
// UTF-8 bytes plus one for the terminator, the size As8Bit needs to store the text uncut. A
// character outside ASCII counts as several bytes.
int32_t Length8(ZStringImp* s) {
  try {
    return int32_t(StringSuitesBytes(s).size()) + 1;
  } catch (...) {
    return 1;
  }
}
int32_t As8Bit(ZStringImp* s, char* buffer, int32_t size) {
  return QZGuard([&] {
    if (!buffer || size <= 0)
      return 0;
    const std::string b = StringSuitesBytes(s);
    const std::size_t n = std::min<std::size_t>(b.size(), std::size_t(size - 1));
    std::memcpy(buffer, b.data(), n);
    buffer[n] = 0;
    return 0;
  });
}
// Counts text bytes alone, without the length byte and without a terminator, unlike Length8, which
// adds one.
int32_t LengthPascal(ZStringImp* s) {
  try {
    return int32_t(StringSuitesBytes(s).size());
  } catch (...) {
    return 0;
  }
}
int32_t AsPascal(ZStringImp* s, unsigned char* buffer, int32_t size) {
  return QZGuard([&] {
    if (!buffer || size <= 0)
      return 0;
    const std::string b = StringSuitesBytes(s);
    // One byte of size goes to the length, and that byte cannot express more than 255. For 400
    // bytes of text, size 10 stores 9 and size 300 stores 255. No terminator is written.
    const std::size_t n = std::min<std::size_t>({b.size(), std::size_t(size - 1), 255});
    buffer[0] = uint8_t(n);
    std::memcpy(buffer + 1, b.data(), n);
    return 0;
  });
}

// Brings functions of different signatures to one pointer type for the tables. A caller has to
// convert an entry back to its real signature before calling it.
template <class F> HostProc StringSuitesP(F f) { return reinterpret_cast<HostProc>(f); }

// Callers find a function by its position, so the order is part of the interface: Copy, for
// instance, is entry 7. Moving or inserting an entry would make callers run the wrong function.
const HostProc kStringSuite[23] = {
    StringSuitesP(FromUTF16),  StringSuitesP(From8Bit),           StringSuitesP(FromPascal),   StringSuitesP(FromInteger),  StringSuitesP(FromFixed),
    StringSuitesP(FromDouble), StringSuitesP(NewEmpty),           StringSuitesP(Copy),         StringSuitesP(ReplaceParam), StringSuitesP(TrimEllipsis),
    StringSuitesP(TrimBlanks), StringSuitesP(RemoveAccelerators), StringSuitesP(AddReference), StringSuitesP(StringSuitesRelease),      StringSuitesP(IsAllWhite),
    StringSuitesP(StringSuitesIsEmpty),    StringSuitesP(WillReplace),        StringSuitesP(UTF16Length),  StringSuitesP(AsUTF16),      StringSuitesP(Length8),
    StringSuitesP(As8Bit),     StringSuitesP(LengthPascal),       StringSuitesP(AsPascal)};

int32_t DictionaryZero() { return 0; }
// The key serves as the text: it is converted by ConvertZString and returned as a new string. The
// first parameter is ignored, and a null key is treated as an empty one.
int32_t DictionaryLookup(void*, const char* key, ZStringImp** result) {
  return QZGuard([&] {
    Tarvo::CString s = Tarvo::CString::FromUTF8(key ? key : "");
    s.ConvertZString();
    return StringSuitesStore(s, result);
  });
}
const HostProc kDictionarySuite[3] = {StringSuitesP(DictionaryZero), StringSuitesP(DictionaryZero), StringSuitesP(DictionaryLookup)};

} // namespace

// The first call on a new object answers -1 and sets the count to 1; the second answers 2. The
// negative answer tells the caller that the object had not been shared before.
int32_t SSharable::AddUser() {
  if (fUsers < 0) {
    const int32_t old = fUsers;
    fUsers = 1;
    return old;
  }
  return ++fUsers;
}

int32_t SSharable::RemoveUser() {
  const int32_t before = fUsers--;
  // A count of 1, or the -1 of an object that was not shared, ends the object. The count before
  // the call was saved and a constant is answered, because no member may be read after the delete.
  // With 3 users the answer is 2.
  if (before <= 1) {
    delete this;
    return 0;
  }
  return fUsers;
}

// Counts the strings made through Make in this code; a plain ZStringImp built elsewhere is not
// included.
int32_t LiveZStrings() { return sLive.load(); }

const HostProc* StringSuiteTable() { return kStringSuite; }
const HostProc* StringDictionarySuiteTable() { return kDictionarySuite; }

} // namespace Velmira
