//===- messaging/runtime/SoString.h - The messaging layer's byte string ----===//
//
// A growable byte string, UTF-8 by convention, always ended by a zero byte
// at data[length]. Other code reads data, length and capacity directly, so
// the layout is part of the contract: the buffer grows in steps of 128
// bytes (to the next multiple of 128 strictly above the length it must
// hold), is reused by later assignments and never shrinks. Assignments with
// an explicit length copy that many bytes, zero bytes included; operations
// that take a C string stop at its first zero byte.
//
// Not locked: a string that several threads reach belongs to a lockable
// object and is touched under its lock.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_RUNTIME_SOSTRING_H
#define MESSAGING_RUNTIME_SOSTRING_H

#include <cstdint>

#include "messaging/runtime/SoHeap.h"

namespace NbObjects {

class SoString : public SoHeap {
public:
  char* data = nullptr;
  int32_t length = 0;
  int32_t capacity = 0;

  // Construction
  /// Empty: capacity 128, a buffer holding one zero byte.
  SoString();
  /// length -1: up to the first zero byte; a null text is empty.
  SoString(const char* text, int length = -1);
  SoString(const SoString& other);
  SoString& operator=(const SoString& other);
  ~SoString() override;

  // Operations
  /// Replaces the content; returns data.
  char* assign(const char* text, int length = -1);
  /// Adds bytes at the end; nothing for an empty text.
  void append(const char* text, int length = -1);
  SoString& operator+=(const char* text) { append(text, -1); return *this; }
  SoString& operator+=(char c) { append(&c, 1); return *this; }
  SoString& operator+=(const SoString& other) { append(other.data, other.length); return *this; }
  /// The low 32 bits written with "%lu": -1 appends "4294967295".
  SoString& operator+=(long n);
  SoString& operator+=(int n) { return *this += static_cast<long>(n); }
  SoString& operator+=(unsigned long n) { return *this += static_cast<long>(n); }
  /// Written with "%.0f".
  SoString& operator+=(double x);
  /// Cuts the text at 0 <= position < length; otherwise nothing.
  void truncate(int position);

  // Predicates
  /// strcmp of data with text; a null text compares as "".
  int compare(const char* text) const;
  bool operator==(const char* text) const { return compare(text) == 0; }
  bool operator!=(const char* text) const { return compare(text) != 0; }
  bool operator==(const SoString& other) const {
    return length == other.length && compare(other.data) == 0;
  }
  bool isEmpty() const { return length == 0; }

  // Conversions
  /// Decodes the text into UTF-16 units, at most count code points (the
  /// final zero counts as one). An invalid lead byte or a sequence cut
  /// short by the end of the text gives U+FFFD; nothing past data[length]
  /// is read. Writes no terminator when count runs out first. out needs
  /// length + 1 units. Answers the number of units written.
  int getUTF16(unsigned short* out, int count) const;
  /// A copy with the ASCII letters lowered.
  SoString toLower() const;
};

} // namespace NbObjects

#endif
