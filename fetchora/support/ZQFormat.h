// Support layer: printf-style formatting without floating point.
//
// Conversions d i u o x X D U O c s p n with the flags space # + - 0, a width
// and a precision (digits or *), and the sizes h and l. `l` (and D, U, O)
// read a C `long`, which is 64 bits here; `p` prints the full pointer. Any
// other conversion character, e f g among them, is written as itself and
// takes no argument. A null string prints "(null)".
#pragma once

#include <cstdarg>
#include <cstddef>

// Formats into `buffer`, which must hold the whole result, and terminates it;
// returns the number of characters without the terminator.
int os_vsprintf_no_float(char* buffer, const char* format, va_list arguments);
int os_fsprintf_no_float(char* buffer, const char* format, va_list arguments);

// The same into a buffer of `capacity` bytes (at least 1): output beyond
// capacity - 1 characters is cut. Returns the number of characters stored.
// `%n` stores the count the full output would have reached.
int os_vsnprintf_no_float(char* buffer, size_t capacity, const char* format, va_list arguments);
