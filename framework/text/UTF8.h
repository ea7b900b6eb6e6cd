//===- framework/text/UTF8.h - UTF-8 primitives ---------------------------===//
//
// The encoding under CString: UTF-8 as first defined, with sequences of up
// to six bytes (code points up to 0x7FFFFFFF). Overlong forms, surrogate
// code points and continuation bytes with wrong top bits are accepted as
// they stand. The replacement character is U+FFFD (EF BF BD).
//
// Output buffers are sized by the callers; these routines do not check
// them. The routines that take no byte length trust their input to hold
// whole sequences; text that may end in a cut sequence goes through the
// "Bounded" forms, which never read past the bytes they are given.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_TEXT_UTF8_H
#define FRAMEWORK_TEXT_UTF8_H

#include <string>
#include <string_view>

namespace Tarvo {

constexpr unsigned long kReplacementChar = 0xFFFD;

/// Length of the sequence each byte starts: 1 for 00-7F, 0 for the
/// continuation bytes 80-BF, 2 for C0-DF, 3 for E0-EF, 4 for F0-F7, 5 for
/// F8-FB, 6 for FC-FF.
extern const unsigned char gUTF8Bytes[256];

// Characters ----------------------------------------------------------------

/// Byte length of the next count characters (sum of their lead entries).
unsigned long SizeUTF8Range(const unsigned char* text, unsigned long count);

/// Number of characters in length bytes. A continuation byte where a
/// character should start is rewritten in place: 0xA9 becomes "c" and
/// counts; any other becomes replacement and counts when repair is set,
/// and ends the count when it is not. A last sequence cut short by length
/// counts as one character. Reads nothing past length.
unsigned long CountUTF8Chars(unsigned char* text, unsigned long length, bool repair,
                             unsigned char replacement);

/// The code point at text; length receives the lead byte's entry. A
/// continuation byte in lead position gives U+FFFD with length 0.
unsigned long DecodeUTF8(const unsigned char* text, unsigned long& length);
/// As DecodeUTF8, reading at most available bytes: a sequence cut short
/// gives U+FFFD with length set to the bytes that remain.
unsigned long DecodeUTF8Bounded(const unsigned char* text, unsigned long available,
                                unsigned long& length);

/// Writes the code point (1 to 6 bytes); values above 0x7FFFFFFE write
/// U+FFFD. Answers the bytes written.
unsigned long EncodeUTF8(unsigned long codePoint, unsigned char* out);

/// Writes the size-byte sequence count times, filling out from its end.
void RepeatUTF8Char(const unsigned char* sequence, unsigned long size, unsigned long count,
                    unsigned char* out);

// Bulk conversions (count in characters or units of the source) -----------

unsigned long UTF8_Unicode(const unsigned char* text, unsigned long* out, unsigned long count);
/// Code points up to U+FFFF become one unit (surrogate values included),
/// U+10000-U+10FFFF a surrogate pair, anything larger U+FFFD.
unsigned long UTF8_UTF16(const unsigned char* text, unsigned short* out, unsigned long count);
/// As UTF8_UTF16, but reads at most bytes bytes of text.
unsigned long UTF8_UTF16Bounded(const unsigned char* text, unsigned long bytes, unsigned short* out,
                                unsigned long count);
/// As UTF8_UTF16 into 32-bit units (pairs included).
unsigned long UTF8_WChar(const unsigned char* text, wchar_t* out, unsigned long count);
unsigned long Unicode_UTF8(const unsigned long* codePoints, unsigned char* out,
                           unsigned long count);
/// A high surrogate followed (within count) by a low one becomes one code
/// point; every other unit is encoded as it is. On return count holds the
/// number of code points. Answers the bytes written.
unsigned long UTF16_UTF8(const unsigned short* units, unsigned char* out, unsigned long& count);
unsigned long WChar_UTF8(const wchar_t* units, unsigned char* out, unsigned long& count);
/// Copies count bytes, each with the top bit set becoming "?"; works from
/// the last byte back, so text and out may be the same buffer.
unsigned long ASCII_UTF8(const char* text, unsigned char* out, unsigned long count);

// Strict UTF-8 ------------------------------------------------------------

/// Whether bytes are well-formed UTF-8 as Unicode defines it: no overlong
/// form, no surrogate, nothing above U+10FFFF, no cut sequence. Text from
/// outside (a file name is any bytes but "/" and NUL) checked before it
/// goes where only valid text may go.
bool IsWellFormedUTF8(std::string_view bytes);
/// The bytes with every ill-formed part replaced by U+FFFD, one for each
/// maximal part that starts a sequence but cannot go on (so "\xff\xfe"
/// gives two, a three-byte sequence cut after two bytes one). Well-formed
/// text comes back unchanged. For showing or storing as text a name whose
/// bytes are kept elsewhere.
std::string WellFormedUTF8(std::string_view bytes);

} // namespace Tarvo

#endif
