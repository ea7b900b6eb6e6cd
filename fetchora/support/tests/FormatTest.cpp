#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>

#include "fetchora/support/ZQFormat.h"

namespace {

struct Formatted {
  std::string text;
  int count;
};

Formatted Fmt(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  int n = os_vsprintf_no_float(buffer, format, args);
  va_end(args);
  return {buffer, n};
}

TEST(ZQFormat, ConversionsFlagsWidthAndPrecision) {
  struct Case {
    Formatted got;
    const char* expected;
  } cases[] = {
      {Fmt("%5d", 42), "   42"},
      {Fmt("%-5d|", 42), "42   |"},
      {Fmt("%05d", 42), "00042"},
      {Fmt("%05d", -42), "-0042"},
      {Fmt("%+d %+d", 42, -42), "+42 -42"},
      {Fmt("% d|% d|%+ d", 42, -42, 42), " 42|-42|+42"},
      {Fmt("%#x %#X %#x", 255, 255, 0), "0xff 0XFF 0"},
      {Fmt("%#o %#o %o", 8, 0, 8), "010 0 10"},
      {Fmt("[%.0x][%.0d][%#.0o]", 0, 0, 0), "[][][0]"},
      {Fmt("%.3d|%08.3d|%-08d|", 7, 7, 7), "007|     007|7       |"},
      {Fmt("%#010x", 255), "0x000000ff"},
      {Fmt("%*d|%*d|", 5, 42, -5, 42), "   42|42   |"},
      {Fmt("%.*d|%.*s", -5, 42, 3, "abcdef"), "42|abc"},
      {Fmt("%s|%.3s|%5s|%-5s|", static_cast<const char*>(nullptr), "abcdef", "ab", "ab"),
       "(null)|abc|   ab|ab   |"},
      {Fmt("%c%3c", 'A', 'B'), "A  B"},
      {Fmt("%hd %hu", 65537, 65537), "1 1"},
      {Fmt("%ld %lu", LONG_MIN, ULONG_MAX), "-9223372036854775808 18446744073709551615"},
      {Fmt("%D %U %O", -5L, 5UL, 8UL), "-5 5 10"},
      {Fmt("%d %u %i", INT_MIN, UINT_MAX, 0), "-2147483648 4294967295 0"},
      {Fmt("%p", reinterpret_cast<void*>(0x1234)), "0x1234"},
      // No floating point: the letter is written and takes no argument.
      {Fmt("%f|%e|%g|%d", 3), "f|e|g|3"},
      {Fmt("100%%"), "100%"},
      {Fmt("abc%"), "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.text, c.expected);
    EXPECT_EQ(c.got.count, static_cast<int>(std::string(c.expected).size())) << c.expected;
  }
}

TEST(ZQFormat, CountConversionStoresCharactersSoFar) {
  int n = -1;
  short h = -1;
  Formatted f = Fmt("abc%nde%hnf", &n, &h);
  EXPECT_EQ(f.text, "abcdef");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(h, 5);
}

int Bounded(char* buffer, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = os_vsnprintf_no_float(buffer, capacity, format, args);
  va_end(args);
  return n;
}

TEST(ZQFormat, BoundedFormattingCutsAndTerminates) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(Bounded(buffer, 4, "%s-%d", "abcdef", 12), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'x');
  EXPECT_EQ(Bounded(buffer, 1, "abc"), 0);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
