// PtConstString.h - a constant UTF-16 string made from UTF-8 text, owning its buffer.
#ifndef FETCHORA_SHELL_PTCONSTSTRING_H
#define FETCHORA_SHELL_PTCONSTSTRING_H

// Holds a zero-terminated host-order UTF-16 copy of a UTF-8 text in a buffer
// of twice the text's byte length plus one unit, which the string owns and
// frees. A default-made string is empty (null buffer, ucs2() null). Copies
// own copies of the buffer.
class PtConstString {
public:
  PtConstString() = default;
  // Null text gives an empty string. Malformed UTF-8 converts as
  // UTF8ToUTF16HostEndian does (dropped, no replacement character).
  explicit PtConstString(const char* utf8);
  PtConstString(const PtConstString& other);
  PtConstString& operator=(const PtConstString& other);
  ~PtConstString();

  const unsigned short* ucs2() const { return mBuffer; }
  bool isEmpty() const { return mBuffer == nullptr; }

private:
  unsigned short* mBuffer = nullptr;
};

#endif
