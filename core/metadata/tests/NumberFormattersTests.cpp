// Tests of the file-size, rational and APEX formatters and of the exposure
// and aperture helpers they use.
#include "core/metadata/NumberFormatters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/metadata/ExposureValues.h"

using namespace KelvraCore;

namespace {

std::string NumberFormattersS(const Tarvo::CString& c) { return c.UTF8String(); }
Tarvo::CString C(const char* s) { return Tarvo::CString::FromUTF8(s); }

TEST(NumberFormatters, FileSize) {
  const uint64_t MB = 1048576;
  // Kilobytes are cut, so 2047 bytes is 1 KB. From a megabyte up, hundredths appear unless the
  // remainder is below 0.01 or above 0.99: 10/1024 = 0.0098 is dropped, 11/1024 = 0.0107 gives
  // 1.01, 1013/1024 = 0.9893 gives 1.99 and 1014/1024 = 0.9902 moves up to 2 MB. The unit is
  // chosen before that step, hence "1024 MB" for one byte less than a gigabyte.
  struct Case {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {2, "2 bytes"},
      {1023, "1023 bytes"},
      {1024, "1 KB"},
      {2047, "1 KB"},
      {1048575, "1023 KB"},
      {MB, "1 MB"},
      {1572864, "1.50 MB"},
      {MB + 10 * 1024, "1 MB"},
      {MB + 11 * 1024, "1.01 MB"},
      {MB + 100 * 1024, "1.10 MB"},
      {MB + 1013 * 1024, "1.99 MB"},
      {MB + 1014 * 1024, "2 MB"},
      {1024 * MB - 1, "1024 MB"},
      {1610612736, "1.50 GB"},
      {uint64_t(5) << 40, "5120 GB"},
      {~uint64_t(0), "17179869184 GB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumberFormattersS(FormatFileSize(c.bytes)), c.text) << c.bytes;
}

TEST(NumberFormatters, RationalReadingAndSignedText) {
  // These readers need a slash and a denominator other than zero; "5" is no rational to them,
  // although FormatRational below accepts it as a plain number.
  EXPECT_FALSE(IsNonZeroRational(C("1/0")));
  EXPECT_FALSE(IsNonZeroRational(C("5")));
  EXPECT_TRUE(IsNonZeroRational(C("1/250")));
  EXPECT_EQ(RationalToDouble(C("1/4")), 0.25L);
  EXPECT_EQ(RationalToDouble(C("-3/2")), -1.5L);
  EXPECT_EQ(RationalToDouble(C("7")), 0.0L);
  EXPECT_EQ(RationalToDouble(C("7/0")), 0.0L);
  // Parts are 64-bit: a 12-digit numerator is not cut to 32 bits.
  EXPECT_EQ(RationalToDouble(C("500000000000/1")), 500000000000.0L);
  // A 30-digit denominator wraps to some integer; it never divides by 0.
  EXPECT_TRUE(std::isfinite(static_cast<double>(RationalToDouble(C("1/100000000000000000000000000000")))));
  EXPECT_EQ(RationalToDouble(C("1/18446744073709551616")), 0.0L); // wraps to exactly 0

  // A plus sign is added to positive results and none to zero. Halves go away from zero, so 7/2
  // gives +4 and -7/2 gives -4. Trailing zeros are dropped: 1/2 with two decimals is "+0.5", while
  // FormatRational keeps them and prints "5.00".
  struct Case {
    const char* text;
    int decimals;
    const char* out;
  } cases[] = {
      {"2/3", 1, "+0.7"}, {"-1/3", 1, "-0.3"}, {"0/5", 0, "0"},  {"3/0", 1, ""},
      {"5", 1, ""},       {"1/2", 2, "+0.5"},  {"7/2", 0, "+4"}, {"-7/2", 0, "-4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumberFormattersS(FormatSignedRational(C(c.text), c.decimals)), c.out) << c.text;
}

TEST(NumberFormatters, PlainRational) {
  struct Case {
    const char* text;
    int decimals;
    const char* out;
  } cases[] = {
      {"28/10", 1, "2.8"}, {"5", 2, "5.00"}, {"7/2", 0, "4"},  {"1/0", 1, ""},
      {"", 1, ""},         {"2.25", 1, "2.3"}, {"-9/4", 1, "-2.3"}, {"x", 0, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumberFormattersS(FormatRational(C(c.text), c.decimals)), c.out) << c.text;
}

TEST(NumberFormatters, ReplaceDecimalPointWithTheSameMarkChangesNothing) {
  // The program's mark is "." in English, so a "." is left as it is.
  ASSERT_EQ(GetProgramDecimalMark(), static_cast<unsigned long>('.'));
  Tarvo::CString text = C("1.2.3");
  ReplaceDecimalPoint(text, true, true);
  EXPECT_EQ(NumberFormattersS(text), "1.2.3");
}

TEST(NumberFormatters, ApexValues) {
  // A shutter value v means 2^-v seconds, an aperture value v means f/2^(v/2). For 8 that is 1/256
  // s, shown as the standard 1/250, and f/16; for 3 it is 1/8 s and 2^1.5 = 2.83, shown as f/2.8.
  // -11 gives 2048 s, past the limit of 1024. The bare form leaves out the unit, the "f/" and the
  // ">".
  struct Case {
    const char* text;
    bool bare;
    const char* shutter;
    const char* aperture;
  } cases[] = {
      {"8/1", false, "1/250 s", "f/16"},
      {"8/1", true, "1/250", "16"},
      {"-11/1", false, ">1024 s", ">f/1024"},
      {"-11/1", true, "1024", "1024"},
      {"3/1", false, "1/8 s", "f/2.8"},
      {"7/1", false, "1/125 s", "f/11"},
      {"21/1", false, "1/2097000 s", ">f/1024"}, // 0.001 / 2097 s
      {"-1/1", false, "2.0 s", ">f/1024"},
      {"0/0", false, "1.0 s", "f/1.0"}, // a 0 denominator counts as 1
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberFormattersS(FormatShutterSpeedValue(C(c.text), c.bare)), c.shutter) << c.text;
    EXPECT_EQ(NumberFormattersS(FormatApertureValue(C(c.text), c.bare)), c.aperture) << c.text;
  }
  EXPECT_EQ(NumberFormattersS(FormatBrightnessValue(C("-7/5"))), "-1.40");
  // Unlike the signed rational formatter, this one takes a number without a slash.
  EXPECT_EQ(NumberFormattersS(FormatBrightnessValue(C("3"))), "3.00");
  EXPECT_EQ(NumberFormattersS(FormatBrightnessValue(C(""))), "");
}

TEST(ExposureValues, RoundToStandardTimes) {
  // x is the time in seconds, t the expected result. Zero and negative times give 0. In the 1/n
  // range 1/0.36 = 2.78 rounds to 3, giving 1/3; for very short times n is rounded in steps of a,
  // so 0.001 * 20000 = 20 gives 0.001/20.
  struct Case {
    double x, t;
  } cases[] = {
      {0, 0},
      {-1, 0},
      {30, 30},
      {1.0 / 256, 1.0 / 250},      // matched after the x 1.024 step
      {0.0625, 1.0 / 15},          // 1/16 matched after the x 16/15 step
      {1.3, 1.3},
      {0.3, 0.3},
      {100.4, 100},                // above 10: whole seconds
      {2.25, 2.3},                 // from 0.5: tenths
      {0.36, 1.0 / 3},             // from 0.05: 1/n
      {1.0 / 110, 0.2 / 22},       // a = 0.2
      {1.0 / 20000, 0.001 / 20},   // a = 0.001
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(KelvraUI::RoundExposureTimeToStandard(c.x), c.t) << c.x;
  // A zero denominator counts as 1 here, so "3/0" is 3, whereas RationalToDouble answers 0 for
  // such text.
  EXPECT_DOUBLE_EQ(KelvraUI::ParseRationalText("3/0"), 3);
  EXPECT_DOUBLE_EQ(KelvraUI::ParseRationalText("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(KelvraUI::ParseRationalText("x/y"), 0);
  Tarvo::CString out("unchanged");
  // 2^-2000 is below the smallest double and becomes 0. The function then reports false and leaves
  // the output text alone, so a caller must check the result before using it.
  EXPECT_FALSE(KelvraUI::ShutterSpeedValueToText("2000", out)); // shorter than can be told from 0
  EXPECT_EQ(NumberFormattersS(out), "unchanged");
}

} // namespace
