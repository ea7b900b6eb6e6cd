// RenameTest.cpp - Advanced Rename: the rule list, new file names and the rule string.
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/rename/PtBatchRenameData.h"
#include "fetchora/dialog/rename/PtNewFileName.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Tests the logic behind Advanced Rename without building a widget: composing names from rules,
// making a name fit the file system, editing the rule list and turning it into a string and back.
// The naming tests go through the static functions of PtNewFilenamesGroupBox with an item the
// fixture prepares. The remaining tests work on PtBatchRenameData alone, where a rule's id follows
// its position and the list stops at ten.
PtBatchRenameWidgetState RenameRule(int type, const char* value = "", bool entered = false,
                              int valueIndex = -1, int formatIndex = -1) {
  PtBatchRenameWidgetState r;
  r.type = type;
  r.value = QString::fromUtf8(value);
  r.valueEntered = entered;
  r.valueIndex = valueIndex;
  r.formatIndex = formatIndex;
  return r;
}

class RenameNames : public ::testing::Test {
protected:
  void SetUp() override {
    item.setCurrentFileName(QStringLiteral("IMG_0042.JPG"));
    // The time is given as local time and stored as seconds. The expected names hold the same
    // local date and time, so they don't depend on the machine's time zone.
    item.setMediaDateTime(QDateTime(QDate(2008, 3, 15), QTime(14, 5, 9)).toSecsSinceEpoch());
  }
  // Pushes the rules straight into the vector, so their ids stay -1 and the names can depend only
  // on the order of the rules.
  QString name(std::vector<PtBatchRenameWidgetState> rules, int index = 0, bool windows = false,
               bool unix = false) {
    PtBatchRenameData data;
    for (const auto& r : rules)
      data.rules.push_back(r);
    data.windowsCompatible = windows;
    data.unixCompatible = unix;
    return PtNewFilenamesGroupBox::getNewFileName(data, &item, index);
  }
  PtPreviewMediaInfo item;
};

TEST_F(RenameNames, RulesMakeTheNamesOfTheTable) {
  // With no rules, or rules that give no text such as a lens the item lacks, the current name is
  // kept. Text not marked as entered adds nothing.
  struct Case {
    // A new extension replaces the old one only when nothing follows it: alone it gives
    // "IMG_0042.tif", but between "a" and "b" it becomes plain text and ".JPG" is still added.
    std::vector<PtBatchRenameWidgetState> rules;
    // The index is zero-based and added to the start: 1 + 4 is 5, written "005". Too many digits
    // lose the leading ones, so 1234 in two digits is "34", and 7 + 5 = 12 in one digit is "2".
    int index;
    // Letters count a to z, then aa: 26 is "aa" and 27 "ab". The 26 single and 676 double letters
    // use up 0 to 701, so 702 is "AAA". A negative index gives no letter.
    const char* expected;
  } cases[] = {
      {{}, 0, "IMG_0042.JPG"},
      {{RenameRule(Metadata, "", false, Lens)}, 0, "IMG_0042.JPG"},
      {{RenameRule(Text, "Trip_", true), RenameRule(CurrentFilename, "", false, Name, OriginalCase)},
       0,
       "Trip_IMG_0042.JPG"},
      {{RenameRule(Text, "Trip_", false), RenameRule(CurrentFilename, "", false, Name, OriginalCase)},
       0,
       "IMG_0042.JPG"},
      {{RenameRule(CurrentFilename, "", false, NameExtension, lowercase_Format)}, 0, "img_0042.jpg"},
      {{RenameRule(NewExtension, "tif", true)}, 0, "IMG_0042.tif"},
      {{RenameRule(Text, "a", true), RenameRule(NewExtension, "tif", true), RenameRule(Text, "b", true)},
       0,
       "a.tifb.JPG"},
      {{RenameRule(Date, "", false, DateCreated, YYYYMMDD), RenameRule(Text, "_", true),
        RenameRule(SequenceNumber, "1", true, -1, ThreeDigits)},
       4,
       "20080315_005.JPG"},
      {{RenameRule(SequenceNumber, "1234", true, -1, TwoDigits)}, 0, "34.JPG"},
      {{RenameRule(SequenceNumber, "7", true, -1, OneDigit)}, 5, "2.JPG"},
      // A start never typed is the 1 the row shows, also once stored.
      {{RenameRule(SequenceNumber, "1", false, -1, FourDigits)}, 0, "0001.JPG"},
      {{RenameRule(SequenceNumber, "", false, -1, FourDigits)}, 1, "0002.JPG"},
      {{RenameRule(SequenceLetter, "", false, lowercase_Value)}, 27, "ab.JPG"},
      {{RenameRule(SequenceLetter, "", false, UPPERCASE_Value)}, 702, "AAA.JPG"},
      {{RenameRule(SequenceLetter, "", false, lowercase_Value)}, -1, "IMG_0042.JPG"},
      {{RenameRule(Metadata, "", false, Urgency)}, 0, "None.JPG"},
      {{RenameRule(Date, "", false, DateCreated, HHMMSS)}, 0, "140509.JPG"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(name(c.rules, c.index), QString::fromLatin1(c.expected)) << c.expected;
}

TEST_F(RenameNames, MetadataAndCompatibilityTables) {
  item.setExposureTimeRational(QStringLiteral("1/125"));
  // The slash of the fraction would split the name into folders, so it becomes an underscore.
  EXPECT_EQ(name({RenameRule(Metadata, "", false, ExposureTime)}), QStringLiteral("1_125 s.JPG"));
  item.setApertureValue(2.8f);
  EXPECT_EQ(name({RenameRule(Metadata, "", false, Aperture)}), QStringLiteral("f_2.8.JPG"));
  item.setExposureBias(0.7f);
  // A positive bias carries its sign.
  EXPECT_EQ(name({RenameRule(Metadata, "", false, ExposureBias)}), QStringLiteral("+0.7.JPG"));
  item.setFocalLenght(50);
  EXPECT_EQ(name({RenameRule(Metadata, "", false, FocalLength)}), QStringLiteral("50.0 mm.JPG"));

  // The Windows table replaces both ':' and '?'; the Unix one leaves ':' alone.
  EXPECT_EQ(name({RenameRule(Text, "a:b?c", true)}, 0, true), QStringLiteral("a-b-c.JPG"));
  EXPECT_EQ(name({RenameRule(Text, "a:b?c", true)}, 0, false, true), QStringLiteral("a:b-c.JPG"));
}

// A raw that has no ISO speed of its own, named with the JPEG of its pair,
// takes the JPEG's; its own wins when it has one, and a token neither has
// stays empty.
TEST_F(RenameNames, APairMemberTakesTheMetadataItLacksFromItsPartner) {
  PtPreviewMediaInfo raw, jpeg;
  raw.setCurrentFileName(QStringLiteral("IMG_0042.CRW"));
  jpeg.setCurrentFileName(QStringLiteral("IMG_0042.JPG"));
  jpeg.setIsoSpeed(100);
  jpeg.setUrgency(QStringLiteral("High"));
  PtBatchRenameData data;
  // The underscores mark where each value starts and ends, so an empty one can be seen in the
  // result.
  data.rules = {RenameRule(Text, "_", true), RenameRule(Metadata, "", false, ISORating),
                RenameRule(Text, "_", true), RenameRule(Metadata, "", false, Urgency),
                RenameRule(Text, "_", true), RenameRule(Metadata, "", false, Lens)};
  // The partner list may hold the item itself. The extension still comes from the item being named
  // and not from its partner.
  EXPECT_EQ(PtNewFilenamesGroupBox::getNewFileName(data, &raw, 0, {&raw, &jpeg}), QStringLiteral("_100_High_.CRW"));
  // Without a partner the ISO speed is empty and the urgency reads "None". That "None" counts as
  // lacking, which is why the JPEG's "High" replaces it above.
  EXPECT_EQ(PtNewFilenamesGroupBox::getNewFileName(data, &raw, 0), QStringLiteral("__None_.CRW"));
  raw.setIsoSpeed(400);
  // The choice is made per value: the raw keeps its own 400 and still borrows the urgency.
  EXPECT_EQ(PtNewFilenamesGroupBox::getNewFileName(data, &raw, 0, {&jpeg}), QStringLiteral("_400_High_.CRW"));
}

// A leading dot becomes a space, so "../x/y" turns into " ._x_y" and can be neither a hidden file
// nor a path to the parent folder.
TEST_F(RenameNames, NamesAreAlwaysOneSafeLeaf) {
  // No compatibility table is chosen for downloads: '/' and NUL still go.
  EXPECT_EQ(name({RenameRule(Text, "../x/y", true)}), QStringLiteral(" ._x_y.JPG"));
  item.setLens(QStringLiteral("70-200/2.8"));
  EXPECT_EQ(name({RenameRule(Metadata, "", false, Lens)}), QStringLiteral("70-200_2.8.JPG"));
  // The dot is added even when the extension is empty.
  PtPreviewMediaInfo readme;
  readme.setCurrentFileName(QStringLiteral("README"));
  EXPECT_EQ(PtNewFilenamesGroupBox::getNewFileName(PtBatchRenameData(), &readme, 0),
            QStringLiteral("README."));

  // No system is chosen here, so what follows are the rules that hold for every name.
  PtBatchRenameData none;
  QString ascii(300, QLatin1Char('a'));
  PtNewFilenamesGroupBox::getCompatibleName(none, ascii);
  EXPECT_EQ(ascii.size(), 255);
  // Exactly 255 bytes is still allowed and must not be shortened.
  QString whole(255, QLatin1Char('a'));
  PtNewFilenamesGroupBox::getCompatibleName(none, whole);
  EXPECT_EQ(whole.size(), 255);
  // 200 two-byte characters fit 255 UTF-16 units but not 255 bytes.
  QString accents(200, QChar(0x00E9));
  PtNewFilenamesGroupBox::getCompatibleName(none, accents);
  // Each character takes two bytes: 127 make 254, and one more would make 256.
  EXPECT_EQ(accents.size(), 127);
  EXPECT_LE(accents.toUtf8().size(), 255);
  // A character outside the BMP is never cut in half.
  QString emoji = QString(253, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80");
  PtNewFilenamesGroupBox::getCompatibleName(none, emoji);
  EXPECT_EQ(emoji, QString(253, QLatin1Char('a')));
  // NUL is removed, not replaced by another character.
  QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  PtNewFilenamesGroupBox::getCompatibleName(none, withNul);
  EXPECT_EQ(withNul, QStringLiteral("ab"));
}

TEST(RenameRules, RangesAndListEditing) {
  // Bounds are inclusive. The pair (-1, -1) means there is no such combo, for a type without one
  // as well as for an unknown type.
  EXPECT_EQ(initQueryObject.getSecondComboBounds(Metadata), std::make_pair(10, 26));
  EXPECT_EQ(initQueryObject.getThirdComboBounds(SequenceLetter), std::make_pair(-1, -1));
  EXPECT_EQ(initQueryObject.getSecondComboBounds(-1), std::make_pair(-1, -1));
  EXPECT_EQ(initQueryObject.getThirdComboBounds(-1), std::make_pair(-1, -1));
  EXPECT_EQ(initQueryObject.getThirdComboBounds(99), std::make_pair(-1, -1));

  const PtBatchRenameWidgetState fresh;
  EXPECT_EQ(fresh.type, -1);
  EXPECT_EQ(fresh.id, -1);
  EXPECT_FALSE(fresh.valueEntered);

  PtBatchRenameData data;
  for (int i = 0; i < 9; ++i)
    data.insertNewComponentAtEnd(RenameRule(Text, "x", true));
  data.insertNewComponentAtEnd(RenameRule(Date));
  ASSERT_EQ(data.rules.size(), 10u);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(data.rules[static_cast<std::size_t>(i)].id, i);
  // An eleventh rule is dropped without an error and the list stays as it was.
  data.insertNewComponentAtEnd(RenameRule(Metadata));
  EXPECT_EQ(data.rules.size(), 10u);

  PtBatchRenameData three;
  for (int t : {Text, Date, Metadata})
    three.insertNewComponentAtEnd(RenameRule(t));
  three.insertNewComponentBefore(0, RenameRule(SequenceNumber));
  ASSERT_EQ(three.rules.size(), 4u);
  EXPECT_EQ(three.rules[0].type, SequenceNumber);
  EXPECT_EQ(three.rules[0].id, 0);
  EXPECT_EQ(three.rules[3].type, Metadata);
  EXPECT_EQ(three.rules[3].id, 3);
  // Positions run from 0 to 3 here, so -1 and 4 lie just outside on either side and change
  // nothing.
  three.deleteRenameComponentAt(-1);
  three.deleteRenameComponentAt(4);
  EXPECT_EQ(three.rules.size(), 4u);
  // The new rule arrives with id -1, so the call has to give it the id of its position.
  three.modifyRenameComponentAt(1, RenameRule(Text, "t", true));
  EXPECT_EQ(three.rules[1].type, Text);
  EXPECT_EQ(three.rules[1].id, 1);
}

TEST(RenameRules, TheRuleStringReadsBackWhatWasWritten) {
  PtBatchRenameData data;
  data.insertNewComponentAtEnd(RenameRule(Text, "abc", true));
  data.insertNewComponentAtEnd(RenameRule(SequenceNumber, "1", true, -1, FourDigits));
  // Writing appends to the string, so text already there must survive.
  std::string out = "kept";
  data >> out;
  // Each rule is written as type, quoted value, value index and format index, separated by '#' and
  // closed by "|$%".
  EXPECT_EQ(out, "kept0#\"abc\"#-1#-1|$%4#\"1\"#-1#6|$%");

  PtBatchRenameData quote;
  // Quotes in a value are not escaped. A value of one quote gives three in a row, and reading must
  // still find the right end.
  quote.insertNewComponentAtEnd(RenameRule(Text, "\"", true));
  quote.insertNewComponentAtEnd(RenameRule(Text, "not entered", false));
  std::string text;
  quote >> text;
  EXPECT_EQ(text.substr(0, 9), "0#\"\"\"#-1#");
  PtBatchRenameData back;
  back << text;
  // Reading replaces the list; if it added to it, there would be four rules.
  back << text; // twice: one list
  ASSERT_EQ(back.rules.size(), 2u);
  EXPECT_EQ(back.rules[0].value, QStringLiteral("\""));
  EXPECT_TRUE(back.rules[0].valueEntered);
  // Text never entered is written as empty, and an empty value reads back as not entered.
  EXPECT_TRUE(back.rules[1].value.isEmpty());
  EXPECT_FALSE(back.rules[1].valueEntered);

  // An empty string gives no rule, but a lone terminator gives one with default values. The last
  // rule may lack its terminator, and a type that is no number reads as -1.
  struct Case {
    const char* in;
    std::size_t count;
    int firstType;
  } cases[] = {{"", 0, -1},
               {"|$%", 1, -1},
               {"7#\"\"#10#-1", 1, 7},
               {"7#\"\"#10#-1|$%", 1, 7},
               {"x#\"a\"#1#2|$%", 1, -1},
               {"3#\"v\"#zz#5|$%", 1, 3}};
  for (const Case& c : cases) {
    PtBatchRenameData d;
    d << std::string(c.in);
    ASSERT_EQ(d.rules.size(), c.count) << c.in;
    // An empty list has no first rule to look at.
    if (c.count) {
      EXPECT_EQ(d.rules[0].type, c.firstType) << c.in;
    }
  }
  PtBatchRenameData partial;
  partial << std::string("3#\"v\"#zz#5|$%");
  EXPECT_EQ(partial.rules[0].value, QStringLiteral("v"));
  EXPECT_EQ(partial.rules[0].valueIndex, -1);
  // Reading a rule stops at the first bad number: the type and value before "zz" are kept, but the
  // 5 after it is not taken.
  EXPECT_EQ(partial.rules[0].formatIndex, -1);
}

} // namespace
