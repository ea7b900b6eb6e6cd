//===- fetchora/ptplatform/public/includes/PtUcs.h ------------------------===//
//
// Zero-terminated host-order UTF-16 strings, UTF-8 converters and UTF-16 path
// calls.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_PTUCS_H
#define FETCHORA_PTPLATFORM_PTUCS_H

#include <cstddef>

// A UTF-16 string of the download program is an array of 16-bit code units in
// host byte order ended by a 0 unit. Lengths are in code units (a surrogate
// pair counts as two) unless a function says otherwise. None of these
// functions allocates memory that outlives the call, and none frees a
// caller's buffer.

//===-- String functions ---------------------------------------------------===//

// Units before the terminator; 0 for a null pointer.
unsigned int ptucslen(const unsigned short* s);
// Copies src with its terminator; src must not be null. Returns dst.
unsigned short* ptucscpy(unsigned short* dst, const unsigned short* src);
// Copies until n units or a 0 unit were copied. Neither pads nor terminates a
// string cut at n units: a caller that cuts stores the terminator itself.
unsigned short* ptucsncpy(unsigned short* dst, const unsigned short* src, unsigned int n);
// Appends src with its terminator at the end of dst. Returns dst.
unsigned short* ptucscat(unsigned short* dst, const unsigned short* src);
// Unsigned unit-by-unit comparison; the difference of the first differing
// pair (first minus second), 0 when both end together. A null string sorts
// before any other (both null: 0).
int ptucscmp(const unsigned short* a, const unsigned short* b);
// The same comparison as ptucscmp; there is no case folding.
int ptucsicmp(const unsigned short* a, const unsigned short* b);
// Compares at most n units; no null checks. n of 0 gives 0.
int ptucsncmp(const unsigned short* a, const unsigned short* b, unsigned int n);
// First place of pattern in text, or null; an empty pattern gives text.
const unsigned short* ptucsstr(const unsigned short* text, const unsigned short* pattern);
unsigned short* ptucsstr(unsigned short* text, const unsigned short* pattern);

//===-- Converters ---------------------------------------------------------===//

// Converts at most length bytes of UTF-8, stopping at a 0 byte, and always
// writes a terminating 0 unit. Malformed sequences, overlong forms,
// surrogates and values above 0x10FFFF produce no output (no replacement
// character). dst may be null to measure. Returns the bytes written or
// needed, terminator included (twice the number of units).
unsigned int UTF8ToUTF16HostEndian(const unsigned char* src, unsigned int length,
                                   unsigned short* dst);
// Converts at most length bytes (not units) of UTF-16, stopping at a 0 unit,
// and always writes a terminating 0 byte. Unpaired surrogates are dropped.
// dst may be null to measure. Returns the bytes written or needed,
// terminator included.
unsigned int UTF16HostEndianToUTF8(const unsigned short* src, unsigned int length,
                                   unsigned char* dst);
// UTF8ToUTF16HostEndian(src, length, dst).
unsigned int ptucsmbstowcs(unsigned short* dst, const unsigned char* src, unsigned int length);

//===-- File calls on UTF-16 paths -----------------------------------------===//
// The path goes to the system as UTF-8, each escaped byte (U+DC80 to
// U+DCFF alone, see PtNameBytes.h) as the byte itself. A path that holds any
// other unpaired surrogate has no faithful form; it is refused with EILSEQ
// rather than passed on as a different, shorter path.

// The system open: a descriptor, or -1 with errno set.
int ptucsopen(const unsigned short* path, int flags, int mode);
// 0 when the system access test succeeds, 1 otherwise (never -1).
int ptucsaccess(const unsigned short* path, int mode);
// The system unlink: 0, or -1 with errno set.
int ptucsunlink(const unsigned short* path);

#endif
