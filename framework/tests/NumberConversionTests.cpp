//===- framework/tests/NumberConversionTests.cpp --------------------------===//
//
// Tests of the number conversions and the language and script queries.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "framework/files/CStringTable.h"
#include "framework/text/CString.h"
#include "framework/text/NumberConversion.h"
#include "framework/text/TextEncodings.h"

using namespace Tarvo;

namespace {

// Takes the length from Bytes() instead of looking for a terminator, and does not touch the byte
// pointer when the length is zero.
std::string NumberConversionUtf8(const CString& s) {
  return s.Bytes() ? std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes())
                   : std::string();
}

TEST(Numbers, EveryByteIsADigitAndOthersCountAsZero) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"-42", -42}, {"12a", 120}, {"1.5", 105},     {"+7", 7},
               {"", 0},      {" 1", 1},    {"4294967297", 1}};
  // Any character that is not a digit still moves the value one decimal place: "12a" gives 12 * 10
  // + 0 = 120 and "1.5" gives 105. "4294967297" is 2^32 + 1 and wraps to 1.
  for (const auto& c : cases)
    EXPECT_EQ(StringToInt32(CString(c.text)), c.value) << c.text;
  // The minus sign counts as a leading zero digit, so the result is 1 and not the wrapped
  // 4294967295.
  EXPECT_EQ(StringToUInt32(CString("-1")), 1u) << "no sign handling";
  EXPECT_EQ(StringToInt64(CString("-9000000000")), -9000000000LL);
  EXPECT_EQ(StringToUInt64(CString("18446744073709551615")), UINT64_MAX);
}

TEST(Numbers, FloatsParseWithAPointWhateverTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because the next setlocale call may overwrite the returned string.
  std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing; the point must hold anyway
  // Leading spaces are skipped and parsing stops at the first character that cannot belong to the
  // number.
  EXPECT_DOUBLE_EQ(StringToFloat(CString("  2.5e2xyz")), 250.0);
  EXPECT_DOUBLE_EQ(StringToFloat(CString("abc")), 0.0);
  EXPECT_EQ(NumberConversionUtf8(FloatToString(0.5)), "0.5");
  // The locale is global to the process, so later tests depend on this restore.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Numbers, FormattingAndRounding) {
  // digits counts decimal places, and a negative count rounds left of the point: 1234 with -1
  // gives 1230. Halves go away from zero, so -2.5 gives -3, while 1.005 is stored slightly below
  // its written value and gives 1.00.
  const struct {
    double x;
    int digits;
    bool fixed;
    const char* text;
  } cases[] = {
      {2.5, 0, true, "3"},           {-2.5, 0, true, "-3"},     {1.005, 2, true, "1.00"},
      {1.0 / 3, 4, false, "0.3333"}, {1234, -1, false, "1230"}, {1.5, 3, true, "1.500"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberConversionUtf8(FloatToString(c.x, c.digits, c.fixed)), c.text) << c.x << " " << c.digits;
  EXPECT_EQ(NumberConversionUtf8(FloatToString(1e20)), "1e+20");
  // The sum is 0.30000000000000004 as a double; the default precision rounds that tail away.
  EXPECT_EQ(NumberConversionUtf8(FloatToString(0.1 + 0.2)), "0.3");
  // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
  EXPECT_EQ(NumberConversionUtf8(Int32ToString(-2147483647 - 1)), "-2147483648");
  EXPECT_EQ(NumberConversionUtf8(UInt64ToString(UINT64_MAX)), "18446744073709551615");
}

TEST(Numbers, DecimalSeparatorOfTheUser) {
  // The separator is kept for the whole run, so each case runs in a fresh
  // copy of this program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The environment change stays in the child process, and the exit code carries the result back.
  // The last check rounds 1.25, an exact half, up to 1,3.
  EXPECT_EXIT(
      {
        ::setenv("LC_ALL", "de_DE.UTF-8", 1);
        const bool ok = GetDecimalChar() == ',' && NumberConversionUtf8(FloatToLocalizedString(1.5)) == "1,5" &&
                        LocalizedStringToFloat(CString("1,5")) == 1.5 &&
                        NumberConversionUtf8(FloatToLocalizedString(1.25, 1, true)) == "1,3";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        ::setenv("LC_ALL", "C", 1);
        const bool ok = GetDecimalChar() == '.' && NumberConversionUtf8(FloatToLocalizedString(1.5)) == "1.5" &&
                        LocalizedStringToFloat(CString("1.5")) == 1.5;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Scripts, CharactersAndStrings) {
  const short app = GetApplicationScript();
  // Ideographs shared between scripts follow the application's script when it is 1, 2, 3 or 25,
  // and otherwise count as 1. With an application script of 0, 0x4E00 is expected to give 1.
  const short cjk = app == 1 || app == 2 || app == 3 || app == 25 ? app : 1;
  const struct {
    unsigned long cp;
    short script;
  } cases[] = {{'A', 0},
               {0x00E9, 0},
               {0x0391, 6},
               {0x05D0, 5},
               {0x3042, 1},
               // clang-format off
               {0xAC00, 3},   {0x4E00, cjk}, {0x20AC, app}, {0x3004, 1},  {0x327F, 3},
               {0x20000, cjk}, {0x2FA20, app}, {0x0E01, 21}, {0xFEFF, app}};
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(CharToEncoding(c.cp), c.script) << std::hex << c.cp;

  CString kana(0x3042UL);
  kana.Append(0xAC00UL);
  EXPECT_EQ(BestStringEncoding(kana), 3) << "Korean wins over Japanese";
  EXPECT_EQ(BestStringEncoding(CString("abc")), 0);
  // Greek alone does not decide the string: the letter maps to 6 on its own, yet the mixed string
  // gets the application's script.
  CString greek("abc");
  greek.Append(0x0391UL);
  EXPECT_EQ(BestStringEncoding(greek), app);
  EXPECT_EQ(BestStringEncoding(CString()), app);
}

TEST(Languages, MinimumFontSizes) {
  // Sizes below the language's minimum are raised to it: 11 for ja_JP and zh_CN, 12 for zh_TW. For
  // en_US, 9 stays 9.
  EXPECT_EQ(AdjustMinFontSize(9, CString("ja_JP")), 11);
  EXPECT_EQ(AdjustMinFontSize(9, CString("zh_TW")), 12);
  EXPECT_EQ(AdjustMinFontSize(9, CString("en_US")), 9);
  EXPECT_EQ(AdjustMinFontSize(11, CString("zh_TW")), 12);
  EXPECT_EQ(AdjustMinFontSize(11, CString("JA_jp")), 11);
  EXPECT_EQ(AdjustMinFontSize(10, CString("zh_CN")), 11);
  EXPECT_EQ(NumberConversionUtf8(DefaultUIFontName()), "Lucida Grande");
}

TEST(Languages, ADictionaryEntryChoosesTheInterfaceLanguage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CStringTable::Get(true)->Add("/Tarvo/Language", CString("de_DE"), true);
        std::exit(NumberConversionUtf8(GetDefaultLanguageCode()) == "de_DE" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Without a language argument the size rule uses the default language, here taken from LC_ALL
  // without its ".UTF-8" suffix.
  EXPECT_EXIT(
      {
        ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
        std::exit(NumberConversionUtf8(GetDefaultLanguageCode()) == "ja_JP" && AdjustMinFontSize(9) == 11 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

} // namespace
