//===- application/rename/tests/BatchRenameElementTests.cpp ---------------===//

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/rename/BatchRenameElements.h"
#include "application/rename/BatchRenameTool.h"
#include "application/rename/tests/RenameTestSupport.h"
#include "core/metadata/MetadataNamespaces.h"
#include "core/metadata/MutableMetadata.h"

namespace KelvraUI {
namespace {

using testing::C;
using testing::S;
using testing::KelvraNodeRef;
using Tarvo::CString;

// The factory returns a raw pointer that the caller owns, so it is wrapped at once. The nullptr
// stands where a tool could be passed; the kinds made through this helper are exercised without
// one.
std::unique_ptr<BatchRenameElement> Make(int32_t type) {
  return std::unique_ptr<BatchRenameElement>(CreateBatchRenameElement(nullptr, type));
}

// EXPECT_TRUE does not stop the test, so a refused Evaluate is reported and the helper still
// returns whatever the output holds. Use it only where the element should be ready; tests that
// expect a refusal call Evaluate directly. Without a third argument the element gets a null node.
std::string Eval(BatchRenameElement& element, const std::string& input,
                 const BatchRenameNodeRef& node = BatchRenameNodeRef()) {
  CString out;
  EXPECT_TRUE(element.Evaluate(C(input), node, out));
  return S(out);
}

// One element serves the whole run, so its counter advances with each file. A second call goes on
// from there unless ResetSequence comes between them.
std::vector<std::string> Many(BatchRenameElement& element, int files) {
  std::vector<std::string> out;
  for (int i = 0; i < files; ++i)
    out.push_back(Eval(element, "x"));
  return out;
}

// Narrow widths cut from the left: 12345 in four digits gives 2345. After 999999 the six-digit
// format shows 000000, because 1000000 also loses its leading digit.
TEST(BatchRenameSequences, NumbersArePaddedOrCutToTheirWidthAndStartWhereTheValueSays) {
  struct Case {
    const char* start;
    int32_t format;
    std::vector<std::string> expected;
  } cases[] = {
      {"5", kFormatFourDigits, {"0005", "0006"}},
      {"12345", kFormatFourDigits, {"2345", "2346"}},
      {"42", kFormatOneDigit, {"2", "3"}},
      {"999999", kFormatSixDigits, {"999999", "000000"}},
      {"7", kFormatNone, {"007", "008"}},
  };
  for (const Case& c : cases) {
    auto element = Make(kBatchRenameSequenceNumber);
    ASSERT_TRUE(element->SetValue(C(c.start)));
    // The kFormatNone row checks that this code is refused and leaves the default of three digits
    // in force, hence 007 and 008.
    if (c.format != kFormatNone)
      ASSERT_TRUE(element->SetOption(c.format));
    else
      EXPECT_FALSE(element->SetOption(c.format));
    EXPECT_EQ(Many(*element, 2), c.expected) << c.start;
    // The preset value is the full counter, not the padded or cut text: a start of 12345 reads
    // 12347 after two files, although the names ended in 2346.
    EXPECT_EQ(S(element->GetPresetValue()), std::to_string(std::stoi(c.start) + 2))
        << "a preset written after the run starts the next one where it stopped";
    // A reset goes back to the start that SetValue stored, not to 1, so the next file repeats the
    // first expected name.
    element->ResetSequence();
    EXPECT_EQ(S(element->GetPresetValue()), std::to_string(std::stoi(c.start)));
    EXPECT_EQ(Many(*element, 1).front(), c.expected.front());
  }
  auto element = Make(kBatchRenameSequenceNumber);
  EXPECT_EQ(S(element->GetValue()), "1");
  EXPECT_EQ(element->GetFormatCode(), kFormatThreeDigits);
  // The text is parsed as a number, so leading zeros are dropped; padding comes from the format
  // alone.
  EXPECT_TRUE(element->SetValue(C("007")));
  EXPECT_EQ(S(element->GetValue()), "7");
  // Six digits are the most a start may have: 999999 was accepted above, 1000000 is not. A refused
  // value leaves the earlier 7 in place.
  EXPECT_FALSE(element->SetValue(C("1000000")));
  EXPECT_FALSE(element->SetValue(C("-1")));
  EXPECT_EQ(S(element->GetValue()), "7");
  EXPECT_FALSE(element->SetOption(kFormatUppercase));
}

// There is no zero letter, so each length uses up all its combinations before the next begins: 26
// single letters, then 26 * 26 = 676 pairs, which puts ZZ at file 702 and AAA at 703.
TEST(BatchRenameSequences, LettersRunFromAToZZAndThenToThreeLetters) {
  auto element = Make(kBatchRenameSequenceLetter);
  const std::vector<std::string> all = Many(*element, 703);
  // File numbers count from 1 and the vector from 0, hence the file - 1 in the lookup. The pairs
  // sit on both sides of each carry, such as AZ at 52 and BA at 53.
  const std::pair<int, const char*> expected[] = {{1, "A"},   {26, "Z"},  {27, "AA"}, {52, "AZ"},
                                                  {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
  for (const auto& [file, letters] : expected)
    EXPECT_EQ(all[file - 1], letters) << "file " << file;
  // Without this reset the lowercase run would carry on after AAA instead of starting at a.
  element->ResetSequence();
  ASSERT_TRUE(element->SetOption(kFormatLowercase));
  EXPECT_EQ(Many(*element, 2), (std::vector<std::string>{"a", "b"}));
  // After a run the value reads as the last letters given out, in the chosen case, not as the next
  // ones.
  EXPECT_EQ(S(element->GetValue()), "b");
}

// The name splits at its last dot and the dot belongs to the extension. A leading dot counts too,
// so .profile is all extension with an empty name. The number suffix is the run of digits that
// ends the name before the extension, with its zeros kept.
TEST(BatchRenameNameParts, CurrentFilenameGivesNameExtensionAndNumberSuffix) {
  struct Case {
    const char* file;
    int32_t option, format;
    const char* expected;
  } cases[] = {
      {"archive.tar.gz", kOptionName, kFormatOriginalCase, "archive.tar"},
      {"archive.tar.gz", kOptionExtension, kFormatOriginalCase, ".gz"},
      {"README", kOptionExtension, kFormatOriginalCase, ""},
      {".profile", kOptionName, kFormatOriginalCase, ""},
      {".profile", kOptionExtension, kFormatOriginalCase, ".profile"},
      {"IMG_0001.JPG", kOptionNameExtension, kFormatLowercase, "img_0001.jpg"},
      {"IMG_0001.jpg", kOptionExtension, kFormatUppercase, ".JPG"},
      {"IMG_0042.jpg", kOptionNumberSuffix, kFormatNone, "0042"},
      {"photo.jpg", kOptionNumberSuffix, kFormatNone, ""},
      {"2008.jpg", kOptionNumberSuffix, kFormatNone, "2008"},
  };
  for (const Case& c : cases) {
    auto element = Make(kBatchRenameCurrentFilename);
    // SetFormat takes the option code and SetOption the format code, the reverse of what their
    // names suggest. The option goes first because it decides which formats are accepted.
    ASSERT_TRUE(element->SetFormat(c.option));
    if (c.format != kFormatNone)
      ASSERT_TRUE(element->SetOption(c.format));
    EXPECT_EQ(Eval(*element, c.file), c.expected) << c.file << " option " << c.option;
  }
  auto element = Make(kBatchRenameCurrentFilename);
  // The default option includes the extension. The answer follows the current option, so it turns
  // false once only the number suffix is chosen.
  EXPECT_TRUE(element->ProvidesExtension());
  ASSERT_TRUE(element->SetFormat(kOptionNumberSuffix));
  EXPECT_FALSE(element->SetOption(kFormatUppercase)) << "no case for a number suffix";
  EXPECT_FALSE(element->ProvidesExtension());
  // An option code that belongs to another kind of element is refused.
  EXPECT_FALSE(element->SetFormat(kOptionYes));
}

TEST(BatchRenameNameParts, NewExtensionKeepsTheDotItAdds) {
  struct Case {
    const char *value, *expected;
  } cases[] = {{"jpg", ".jpg"}, {".JPG", ".JPG"}, {"", ""}};
  // The dot is added only when it is missing, and an empty value stays empty instead of becoming a
  // lone dot. The stored value carries the dot as well, so GetValue returns .jpg after jpg was
  // set. Letter case is kept.
  for (const Case& c : cases) {
    auto element = Make(kBatchRenameNewExtension);
    ASSERT_TRUE(element->SetValue(C(c.value)));
    EXPECT_EQ(Eval(*element, "photo.tif"), c.expected);
    EXPECT_EQ(S(element->GetValue()), c.expected);
  }
  // A text element ignores the incoming name and returns its own value.
  auto text = Make(kBatchRenameText);
  EXPECT_EQ(text->GetMaxValueLength(), 255u);
  ASSERT_TRUE(text->SetValue(C("Trip_")));
  EXPECT_EQ(Eval(*text, "photo.tif"), "Trip_");
}

TEST(BatchRenameCodes, TokensParseWithoutCaseAndTheFactoryRefusesUnknownKinds) {
  EXPECT_EQ(ParseBatchRenameType(C("sequence number")), kBatchRenameSequenceNumber);
  EXPECT_EQ(ParseBatchRenameType(C("SEQUENCENUMBER")), kBatchRenameSequenceNumber);
  EXPECT_EQ(ParseBatchRenameType(C("Current Filename")), kBatchRenameCurrentFilename);
  EXPECT_EQ(ParseBatchRenameType(C("EXIF Metadata")), kBatchRenameMetadata);
  // A kind that is not recognised parses as text and raises no error, so a misspelt token turns
  // silently into a text element.
  EXPECT_EQ(ParseBatchRenameType(C("Folder Name")), kBatchRenameText) << "only FolderName is kind 11";
  EXPECT_EQ(ParseBatchRenameType(C("FolderName")), kBatchRenameFolderName);
  EXPECT_EQ(ParseBatchRenameOption(C("yesterday")), kOptionYesterday);
  EXPECT_EQ(ParseBatchRenameOption(C("nonsense")), kOptionNotUsed);
  EXPECT_EQ(ParseBatchRenameFormat(C("uppercase")), kFormatUppercase);
  // Kind 12 is the last one and 13 the first code past the table. Token and label lookups answer
  // Unknown for such codes, while the factory throws.
  EXPECT_EQ(S(GetBatchRenameTypeToken(12)), "StringSubstitution");
  EXPECT_EQ(S(GetBatchRenameTypeToken(13)), "Unknown");
  EXPECT_EQ(S(GetBatchRenameOptionToken(33)), "Unknown");
  EXPECT_EQ(S(GetBatchRenameFormatLabel(13)), "$$$/Kelvra/BatchRename/MS=Milliseconds");
  EXPECT_EQ(S(GetBatchRenameTypeLabel(6)), "$$$/Kelvra/BatchRename/DateTime=Date Time");
  EXPECT_EQ(S(GetBatchRenameOptionLabel(0)), "Unknown");
  try {
    // The factory throws a plain string literal, so the handler must catch const char*; a handler
    // for std::exception would miss it.
    CreateBatchRenameElement(nullptr, 13);
    ADD_FAILURE() << "no exception";
  } catch (const char* message) {
    EXPECT_STREQ(message, "Unknown element type requested - probably a new type");
  }
  // Every kind comes with the defaults of its table.
  const int32_t defaults[][2] = {{0, 0},  {0, 0},  {27, 20}, {27, 20}, {0, 16}, {0, 21}, {23, 1},
                                 {1, 0},  {19, 0}, {22, 0},  {0, 0},   {0, 20}, {31, 0}};
  // Each row holds the default option, then the default format, indexed by kind. The 13 rows must
  // match kBatchRenameTypeCount: a new kind without a row here would read past the end of the
  // array.
  for (int32_t type = 0; type < kBatchRenameTypeCount; ++type) {
    auto element = Make(type);
    EXPECT_EQ(element->GetType(), type);
    EXPECT_EQ(element->GetOptionCode(), defaults[type][0]) << type;
    EXPECT_EQ(element->GetFormatCode(), defaults[type][1]) << type;
    // This holds for the default options only. A metadata element also counts as a sequence once
    // its option is the unique image ID.
    EXPECT_EQ(element->IsSequence(), type == 4 || type == 5) << type;
  }
}

// Dates ---------------------------------------------------------------------------

XMP_DateTime Date(int32_t y, int32_t m, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0) {
  XMP_DateTime date;
  date.year = y, date.month = m, date.day = d, date.hour = h, date.minute = mi, date.second = s;
  // Only hasDate is set, even when a time is passed; the time layouts below read the hour, minute
  // and second fields all the same.
  date.hasDate = true;
  return date;
}

TEST(BatchRenameDates, ThirteenLayouts) {
  // Month, day, minute and second are single digits and all differ, so a missing zero or two
  // swapped fields shows up in the text. The unknown layout 99 falls back to the first one,
  // MMDDYYYY.
  const XMP_DateTime taken = Date(2008, 3, 5, 14, 7, 9);
  struct Case {
    int32_t format;
    const char* expected;
  } cases[] = {{1, "03052008"}, {2, "030508"}, {3, "20080305"}, {4, "080305"}, {5, "05032008"},
               {6, "050308"},   {7, "2008"},   {8, "08"},       {9, "03"},     {10, "05"},
               {11, "140709"},  {12, "1407"},  {13, "000"},     {99, "03052008"}};
  for (const Case& c : cases)
    EXPECT_EQ(S(DateElement::Format(taken, c.format)), c.expected) << c.format;
  // Short years are padded to four digits, and the two-digit form takes the last two: 812 gives
  // 0812 and 12.
  EXPECT_EQ(S(DateElement::Format(Date(812, 1, 1), kFormatYYYY)), "0812");
  EXPECT_EQ(S(DateElement::Format(Date(812, 1, 1), kFormatYY)), "12");
  XMP_DateTime precise = taken;
  // Milliseconds are cut, not rounded: 987654321 ns is 987.65 ms and must print 987, not 988.
  precise.nanoSecond = 987654321;
  EXPECT_EQ(S(DateElement::Format(precise, kFormatMS)), "987");
}

// The century rows pin the Gregorian rule: 2000 divides by 400 and has a 29 February, 2100 does
// not. The first row also shows that the time of day passes through unchanged.
TEST(BatchRenameDates, YesterdayCrossesMonthsYearsAndLeapDays) {
  struct Case {
    XMP_DateTime day, expected;
  } cases[] = {
      {Date(2008, 3, 1, 10, 11, 12), Date(2008, 2, 29, 10, 11, 12)},
      {Date(2100, 3, 1), Date(2100, 2, 28)},
      {Date(2000, 3, 1), Date(2000, 2, 29)},
      {Date(2009, 1, 1), Date(2008, 12, 31)},
      {Date(2009, 5, 1), Date(2009, 4, 30)},
      {Date(2009, 5, 17), Date(2009, 5, 16)},
  };
  for (const Case& c : cases) {
    const XMP_DateTime before = DateElement::DayBefore(c.day);
    EXPECT_EQ(std::vector<int32_t>({before.year, before.month, before.day, before.hour,
                                    before.minute, before.second}),
              std::vector<int32_t>({c.expected.year, c.expected.month, c.expected.day,
                                    c.expected.hour, c.expected.minute, c.expected.second}))
        << c.day.year << "-" << c.day.month << "-" << c.day.day;
  }
}

TEST(BatchRenameDates, YesterdayRefusesTimeLayoutsAndSwitchesThemToMMDDYYYY) {
  DateElement element;
  // The time layout is accepted under the default option. Choosing Yesterday afterwards replaces
  // it, so callers should read the format code again after a change of option.
  ASSERT_TRUE(element.SetOption(kFormatHHMMSS));
  ASSERT_TRUE(element.SetFormat(kOptionYesterday));
  EXPECT_EQ(element.GetFormatCode(), kFormatMMDDYYYY);
  EXPECT_FALSE(element.SetOption(kFormatHHMM));
  EXPECT_FALSE(element.SetOption(kFormatMS));
  EXPECT_TRUE(element.SetOption(kFormatDD));
  // A refused option leaves the current one in force.
  EXPECT_FALSE(element.SetFormat(kOptionName));
  EXPECT_EQ(element.GetOptionCode(), kOptionYesterday);
}

// Whole-name transforms ------------------------------------------------------------------

TEST(BatchRenameTransforms, CompatibilityCleansNamesForEachSystem) {
  // Windows replaces the most: slash, backslash and bar become underscores, colon, star and
  // question mark become hyphens, angle brackets become round ones and double quotes single ones.
  // Unix does the same but keeps the colon. Macintosh changes the colon, turns CR and LF into one
  // space each, and blanks a leading dot.
  struct Case {
    int32_t option;
    const char *input, *expected;
  } cases[] = {
      {kOptionWindows, "a/b:c*d?e<f>g|h", "a_b-c-d-e(f)g_h"},
      {kOptionUnix, "a/b:c*d?e<f>g|h", "a_b:c-d-e(f)g_h"},
      {kOptionMacintosh, "a/b:c*d?e<f>g|h", "a/b-c*d?e<f>g|h"},
      {kOptionWindows, "say \"hi\"\\x", "say 'hi'_x"},
      {kOptionUnix, "say \"hi\"", "say 'hi'"},
      {kOptionMacintosh, "two\r\nlines", "two  lines"},
      {kOptionMacintosh, ".hidden", " hidden"},
  };
  for (const Case& c : cases) {
    CompatibilityElement element;
    ASSERT_TRUE(element.SetFormat(c.option));
    EXPECT_EQ(Eval(element, c.input), c.expected) << c.input;
  }
  // The length limit holds under the default option too.
  CompatibilityElement element;
  EXPECT_EQ(Eval(element, std::string(300, 'n')), std::string(255, 'n'));
  // Linux counts a name's bytes: 200 two-byte letters keep 127 of them.
  std::string accents;
  for (int i = 0; i < 200; ++i)
    accents += "\xc3\xa9";
  // The text is 400 bytes long. A cut at exactly 255 would split the 128th letter, so it moves
  // back to 254, the end of the 127th.
  EXPECT_EQ(Eval(element, accents), accents.substr(0, 254));
}

TEST(BatchRenameTransforms, StringSubstitutionLiteralAndRegular) {
  // The flags are ignoreCase, replaceAll and useRegularExpression, in that order. Replaced text is
  // not searched again, so a to aa turns aba into aabaa and ends. In a regular expression $1
  // inserts the first group.
  struct Case {
    const char *find, *with;
    bool ignoreCase, all, regex;
    const char *input, *expected;
  } cases[] = {
      {"img", "Photo", true, true, false, "IMG_img_Img", "Photo_Photo_Photo"},
      {"img", "Photo", true, false, false, "IMG_img_Img", "Photo_img_Img"},
      {"img", "Photo", false, true, false, "IMG_img_Img", "IMG_Photo_Img"},
      {"img", "Photo", false, false, false, "img_img", "Photo_img"},
      {"a", "aa", true, true, false, "aba", "aabaa"},
      {"(\\d+)", "n$1", false, true, true, "IMG_0042", "IMG_n0042"},
      {"IMG", "pic", true, false, true, "img_IMG", "pic_IMG"},
      {"(", "x", false, true, true, "a(b", "a(b"},
      {"", "x", false, true, false, "abc", "abc"},
      // Backtracking that would run for ages meets the time limit: the name stays.
      {"(x+x+)+y", "z", false, true, true, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"^(\\w+\\s?)*$", "z", false, true, true, "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kk !",
       "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kk !"},
      // One that would match in the end is stopped all the same.
      {"(.*a){20}", "z", false, true, true, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
  };
  for (const Case& c : cases) {
    StringSubstitutionElement element;
    element.find = C(c.find), element.replaceWith = C(c.with);
    element.ignoreCase = c.ignoreCase, element.replaceAll = c.all,
    element.useRegularExpression = c.regex;
    // Eval also expects success, so an empty search text, an invalid expression or one stopped by
    // the time limit counts as a successful evaluation that returns the name unchanged.
    EXPECT_EQ(Eval(element, c.input), c.expected) << c.find << " in " << c.input;
  }
  StringSubstitutionElement element;
  element.find = C("(");
  CString message;
  int32_t kind = 0;
  // ValidateValue returns true when there is something to report, and only then are the message
  // and kind checked.
  EXPECT_FALSE(element.ValidateValue(message, kind)) << "a literal '(' is fine";
  element.useRegularExpression = true;
  EXPECT_TRUE(element.ValidateValue(message, kind));
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(S(message),
            "$$$/Kelvra/BatchRename/BadRegularExpression=The regular expression is invalid.");
  // The option decides the scope: with the intermediate filename chosen, the element works on the
  // whole name built so far.
  EXPECT_FALSE(element.TransformsWholeName());
  ASSERT_TRUE(element.SetFormat(kOptionIntermediateFilename));
  EXPECT_TRUE(element.TransformsWholeName());
}

TEST(BatchRenameTransforms, SubstitutionSettingsReadBackAsThePresetSaysAndTheirDefaultsOtherwise) {
  StringSubstitutionElement element;
  element.find = C("a"), element.replaceWith = C("b"), element.ignoreCase = true;
  BatchRenameSettings settings;
  element.WriteSettings(settings);
  std::vector<std::string> names;
  for (const auto& [name, value] : settings)
    names.push_back(S(name) + "=" + S(value));
  // The list is compared in order, so the entries must come out sorted by name. replaceAll was
  // never set above, which makes true its default.
  EXPECT_EQ(names, (std::vector<std::string>{"find=a", "ignoreCase=true", "replaceAll=true",
                                             "replaceWith=b", "useRegularExpression=false"}));
  StringSubstitutionElement read;
  read.find = C("kept");
  // Values ignore case, so TRUE counts as true, while no reads as false. The find entry is absent
  // and the field keeps what it held.
  read.ReadSettings({{C("ignoreCase"), C("TRUE")}, {C("replaceAll"), C("no")},
                     {C("UseRegularExpression"), C("true")}});
  EXPECT_EQ(S(read.find), "kept");
  EXPECT_TRUE(read.ignoreCase);
  EXPECT_FALSE(read.replaceAll);
  EXPECT_FALSE(read.useRegularExpression) << "entry names are compared exactly";
}

// Elements over nodes -----------------------------------------------------------------

class BatchRenameNodeElements : public testing::RenameTest {};

TEST_F(BatchRenameNodeElements, AutoExtensionPutsTheFilesExtensionBackWhenTheNameLacksOne) {
  // A test already marked as skipped leaves here, before it creates any node.
  if (IsSkipped())
    return;
  const KelvraNodeRef jpeg = FileNode("IMG_7.JPG");
  const KelvraNodeRef bare = FileNode("NOEXT");
  ASSERT_EQ(S(jpeg->GetPhysicalFileName()), "IMG_7.JPG");
  // Not every dot starts an extension: all digits, as in Trip.2008, or a part with a space, as in
  // a.b c, still gets .JPG added. A trailing dot is reused, so Trip. does not end up with two.
  struct Case {
    const char *built, *expected;
  } cases[] = {{"Trip_001", "Trip_001.JPG"}, {"Trip_001.tif", "Trip_001.tif"},
               {"Trip.2008", "Trip.2008.JPG"}, {"Trip.", "Trip.JPG"}, {"a.b c", "a.b c.JPG"}};
  AutoExtensionElement element;
  for (const Case& c : cases)
    EXPECT_EQ(Eval(element, c.built, jpeg), c.expected) << c.built;
  // A file without an extension has nothing to put back, so the name stays as built.
  EXPECT_EQ(Eval(element, "Trip_001", bare), "Trip_001");
}

TEST_F(BatchRenameNodeElements, FolderNameAndPreservedFilenameComeFromTheNode) {
  if (IsSkipped())
    return;
  Folder("Holiday");
  const KelvraNodeRef node = FileNode("Holiday/IMG_0042.JPG");
  FolderNameElement folder;
  ASSERT_TRUE(folder.SetOption(kFormatUppercase));
  EXPECT_EQ(Eval(folder, "ignored", node), "HOLIDAY");

  PreservedFilenameElement preserved;
  CString out;
  // Evaluate is called directly because false is the expected answer here: it means not ready yet,
  // unlike an empty string with true.
  EXPECT_FALSE(preserved.Evaluate(C("x"), node, out)) << "metadata not loaded yet";
  LoadMetadata(node);
  EXPECT_EQ(Eval(preserved, "x", node), "IMG_0042.JPG") << "no preserved name: the current one";
  LoadMetadata(node, "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                     "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                     "rdf:about='' xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/' "
                     "xmpMM:PreservedFileName='DSC_0001.NEF'/></rdf:RDF></x:xmpmeta>");
  // This option drops the extension of the preserved name, not that of the current file.
  ASSERT_TRUE(preserved.SetFormat(kOptionName));
  EXPECT_EQ(Eval(preserved, "x", node), "DSC_0001");
}

// A fixed clock handed to DateElement in place of the real one. The day after 28 February in a
// year without a leap day makes Yesterday cross a month, and zero nanoseconds make the millisecond
// layout give 000.
void Noon1March2100(XMP_DateTime& date) {
  date.year = 2100, date.month = 3, date.day = 1, date.hour = 12, date.minute = 0, date.second = 0;
  date.hasTime = true;
  date.nanoSecond = 0;
}

TEST_F(BatchRenameNodeElements, DatesWaitForMetadataAndTodayAndYesterdayFollowTheClock) {
  if (IsSkipped())
    return;
  const KelvraNodeRef node = FileNode("a.jpg");
  DateElement element(Noon1March2100);
  ASSERT_TRUE(element.SetFormat(kOptionYesterday));
  ASSERT_TRUE(element.SetOption(kFormatYYYYMMDD));
  CString out;
  EXPECT_FALSE(element.Evaluate(CString(), node, out)) << "Yesterday waits for metadata too";
  LoadMetadata(node);
  EXPECT_EQ(Eval(element, "", node), "21000228");
  ASSERT_TRUE(element.SetFormat(kOptionToday));
  ASSERT_TRUE(element.SetOption(kFormatMS));
  EXPECT_EQ(Eval(element, "", node), "000");
  ASSERT_TRUE(element.SetFormat(kOptionDateCreated));
  ASSERT_TRUE(element.SetOption(kFormatYYYYMMDD));
  // Only the length is checked, since the date itself depends on the file or on the clock.
  EXPECT_EQ(Eval(element, "", node).size(), 8u) << "a date of the file, or now";
  // A null node succeeds with an empty text instead of asking the caller to wait.
  EXPECT_EQ(Eval(element, "", BatchRenameNodeRef()), "");
}

TEST_F(BatchRenameNodeElements, MetadataFieldsWaitForMetadataAndGiveNothingForMissingFields) {
  if (IsSkipped())
    return;
  const KelvraNodeRef node = FileNode("b.jpg");
  MetadataElement element;
  ASSERT_TRUE(element.SetFormat(kOptionLens));
  CString out;
  EXPECT_FALSE(element.Evaluate(CString(), node, out));
  LoadMetadata(node, "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                     "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                     "rdf:about='' xmlns:tessaline='http://ns.adobe.com/photoshop/1.0/' "
                     "tessaline:Headline='Harbour'/></rdf:RDF></x:xmpmeta>");
  // Once metadata is loaded, a missing field is a success with empty text, so it does not hold up
  // the rename.
  EXPECT_EQ(Eval(element, "", node), "") << "no lens";
  ASSERT_TRUE(element.SetFormat(kOptionHeadline));
  EXPECT_EQ(Eval(element, "", node), "Harbour");
  EXPECT_FALSE(element.IsSequence());
  ASSERT_TRUE(element.SetFormat(kOptionImageUniqueID));
  EXPECT_TRUE(element.IsSequence());
  EXPECT_FALSE(element.SetFormat(kOptionWindows));
}

TEST_F(BatchRenameNodeElements, PreserveFilenamePreparesThePreservedNameForTheTool) {
  if (IsSkipped())
    return;
  // The element keeps a pointer to the tool, so the tool is declared first and destroyed last.
  BatchRenameTool tool;
  const KelvraNodeRef node = FileNode("IMG_0042.JPG");
  LoadMetadata(node);
  PreserveFilenameElement element(&tool);
  ASSERT_TRUE(element.SetFormat(kOptionYes));
  EXPECT_FALSE(element.ContributesText());
  // The empty result is intended: the useful effect is the entry left in the tool's pending
  // metadata, keyed by node.
  EXPECT_EQ(Eval(element, "ignored", node), "");
  const auto& pending = tool.GetPendingMetadata();
  // The assertion stops the test before at(), which would throw for a node without an entry.
  ASSERT_EQ(pending.count(node), 1u);
  EXPECT_EQ(S(pending.at(node)->GetProperty(KelvraCore::kNS_XMPMM, "PreservedFileName")),
            "IMG_0042.JPG");
}

} // namespace
} // namespace KelvraUI
