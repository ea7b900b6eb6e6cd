//===- fetchora/ptplatform/gui/tests/UtilityTests.cpp ---------------------===//
//
// Size texts, fitted labels and paths, file-type tests, window chores and
// dates.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtDate.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QRect>
#include <QTime>

#include <sys/stat.h>

#include <ctime>
#include <thread>

namespace {

// Makes a locale the default for a scope; the default stands for the
// system's settings in these utilities.
class ScopedLocale {
public:
  // The old default is taken in the initialiser, before the body replaces it; the other order
  // would save the new locale.
  explicit ScopedLocale(const QLocale& locale) : mOld(QLocale()) { QLocale::setDefault(locale); }
  ~ScopedLocale() { QLocale::setDefault(mOld); }

private:
  QLocale mOld;
};

} // namespace

TEST(AppUtilsSize, Texts) {
  // Fixes the decimal separator to a point, whatever locale the machine runs with.
  ScopedLocale c(QLocale(QLocale::English, QLocale::UnitedStates));
  // The expected texts carry one rounded decimal and then a zero: 1331 / 1024 is 1.2998 and shows
  // as 1.30, while 1280 / 1024 is 1.25 and shows as 1.20. The unit follows from the byte count
  // before rounding, so 1048575, one byte short of a megabyte, still reads 1024.00KB. Zero and
  // negative sizes give an empty text.
  const struct {
    long long bytes;
    const char* text;
  } cases[] = {
      {0, ""},
      {-1, ""},
      {1, "1 Bytes"},
      {1023, "1023 Bytes"},
      {1024, "1.00KB"},
      {1536, "1.50KB"},
      {1280, "1.20KB"},
      {1075, "1.00KB"},
      {1331, "1.30KB"},
      {1048575, "1024.00KB"},
      {1572864, "1.50MB"},
      {1073741824, "1.00GB"},
      {5368709120LL, "5.00GB"},
  };
  for (const auto& t : cases)
    EXPECT_EQ(AppUtils::getSizeString(t.bytes, false), QLatin1String(t.text)) << t.bytes;
  EXPECT_EQ(AppUtils::getSizeString(1536, true), "Size: 1.50KB");
  EXPECT_EQ(AppUtils::getPreciseLocaleAwareDoubleString_NoTrailingZeros(1.5, 3, false), "1.500");

  // Nested in the scope above: this one is destroyed first and puts the US locale back, then the
  // outer one restores the original default.
  ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(AppUtils::getSizeString(1280, false), "1,20KB");
  EXPECT_EQ(AppUtils::getSizeString(1536, false), "1,50KB");
}

// What follows the last dot is compared without regard to case and must be a whole entry: "peg" is
// only a piece of an extension, and "jpg" without a dot has no extension at all.
TEST(AppUtilsFileTypes, Extensions) {
  EXPECT_TRUE(AppUtils::isImageFile("IMG.JPG"));
  EXPECT_TRUE(AppUtils::isImageFile("dir.with.dots/a.tiff"));
  EXPECT_FALSE(AppUtils::isImageFile("x.peg"));
  EXPECT_FALSE(AppUtils::isImageFile("x.pg"));
  EXPECT_FALSE(AppUtils::isImageFile("x.m"));
  EXPECT_FALSE(AppUtils::isImageFile("jpg"));
  EXPECT_TRUE(AppUtils::isVideoFile("clip.M2TS"));
  EXPECT_TRUE(AppUtils::isAudioFile("a.wav"));
  EXPECT_TRUE(AppUtils::isPotentialAudioAnnotationFile("a.wav"));
  EXPECT_FALSE(AppUtils::isPotentialAudioAnnotationFile("a.mp3"));
  EXPECT_TRUE(AppUtils::isPdfFile("doc.Pdf"));
  EXPECT_TRUE(AppUtils::isSupportedImportFileFormat("doc.pdf"));
  EXPECT_FALSE(AppUtils::isSupportedImportFileFormat("notes.txt"));

  // The list is static and shared by the whole process, so it is saved here and put back at the
  // end. The checks between are EXPECTs, which do not leave the test early and skip the restoring.
  const QString saved = AppUtils::smSupportedImageFileTypes;
  AppUtils::appendDynamicImageExtensions("crw,nef");
  EXPECT_TRUE(AppUtils::isImageFile("a.NEF"));
  // The list's first and last entries count, parts of an entry do not.
  AppUtils::smSupportedImageFileTypes = QStringLiteral("jpg,tiff,\u00e9t\u00e9,abcdefghijklmnopqrstu");
  // "jpg,tiff" occurs in the list as text but spans two entries, so a plain substring search would
  // wrongly accept it. The accented name needs case folding beyond ASCII, and the last two names
  // differ by one letter from each other, 21 against 20, so a long entry must match in full.
  for (const auto& [name, image] : {std::pair{"a.jpg", true}, {"a.tiff", true}, {"a.jp", false}, {"a.pg", false},
                                    {"a.tif", false}, {"a.iff", false}, {"a.jpg,tiff", false}, {"a.JpG", true},
                                    {"a.\xc3\x89T\xc3\x89", true}, {"a.ABCDEFGHIJKLMNOPQRSTU", true},
                                    {"a.ABCDEFGHIJKLMNOPQRST", false}})
    EXPECT_EQ(AppUtils::isImageFile(QString::fromUtf8(name)), image) << name;
  AppUtils::smSupportedImageFileTypes = saved;
}

TEST(AppUtilsText, Ellipsis) {
  // Qt needs the GUI application object before fonts can be measured.
  EnsureGuiApp();
  const QFontMetrics m(QApplication::font());
  const QString text = "Hello wonderful world";
  // A text exactly as wide as the room counts as fitting.
  EXPECT_EQ(AppUtils::ellipsizeString(m.horizontalAdvance(text), 0, m, text), text);
  // The second argument is a margin taken from both sides: 10 - 2 * 5 leaves 0. In the "Hello..."
  // case below, the 4 extra pixels are used up by 2 * 2, so the shortened text fits exactly.
  EXPECT_EQ(AppUtils::ellipsizeString(10, 5, m, text), text); // no room at all: unchanged
  EXPECT_EQ(AppUtils::ellipsizeString(10, 0, m, ""), "");
  // The cut lands after "Hello "; the blank goes and the ellipsis follows the word.
  EXPECT_EQ(AppUtils::ellipsizeString(m.horizontalAdvance("Hello...") + 4, 2, m, text), "Hello...");
  // One pixel cannot hold the dots, yet they are returned, so a result may be wider than the room
  // given.
  EXPECT_EQ(AppUtils::ellipsizeString(1, 0, m, text), "...");
}

TEST(AppUtilsText, BidirectionalControlsShowAsMarks) {
  const struct {
    const char16_t* name;
    const char* shown;
  } cases[] = {
      {u"IMG_0005\u202EGPJ.SH", "IMG_0005<U+202E>GPJ.SH"},
      {u"a\u202Ab\u202Bc\u202Cd\u202De", "a<U+202A>b<U+202B>c<U+202C>d<U+202D>e"},
      {u"\u2066x\u2067y\u2068z\u2069", "<U+2066>x<U+2067>y<U+2068>z<U+2069>"},
      // Marks that reorder nothing, and text next to the ranges, stay.
      {u"\u200F\u2029\u202F\u2065\u206A\u00E9.jpg", "\u200F\u2029\u202F\u2065\u206A\u00E9.jpg"},
      {u"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AppUtils::visibleBidiControls(QString::fromUtf16(c.name)).toStdString(), c.shown)
        << c.shown;
  // A byte that is not UTF-8 (escaped as a lone surrogate) shows as U+FFFD,
  // any other unpaired surrogate too; a pair stays whole.
  const char16_t escaped[] = {'I', 0xDCE9, '.', 0xD83D, 0xDE00, 0xD800, 'x', 0xDC00, 0};
  // The array ends in 0 because fromUtf16 is given no length. 0xD83D and 0xDE00 form a pair and
  // stay one character; 0xD800 is followed by "x" and 0xDC00 by nothing, so both are replaced.
  EXPECT_EQ(AppUtils::visibleBidiControls(QString::fromUtf16(escaped)).toStdString(),
            "I\uFFFD.\U0001F600\uFFFDx\uFFFD");
  // Other texts that show names replace the stray bytes alone.
  const char16_t marked[] = {0x202E, 0xDCE9, 0xD83D, 0xDE00, 0};
  // The reordering mark U+202E passes through unchanged here, where visibleBidiControls would
  // spell it out.
  EXPECT_EQ(AppUtils::withStrayBytesReplaced(QString::fromUtf16(marked)).toStdString(), "\u202E\uFFFD\U0001F600");
}

TEST(AppUtilsText, FitPath) {
  EnsureGuiApp();
  const QFontMetrics m(QApplication::font());
  // Three pixels more than the text: two are the margin that the width check further down also
  // subtracts, one is to spare.
  auto rectFor = [&](const QString& s) { return QRect(0, 0, m.horizontalAdvance(s) + 3, 10); };
  QString out;
  const QString path = "/a/b/c/file.jpg";
  AppUtils::fitPath(path, out, m, rectFor(path));
  EXPECT_EQ(out, path);
  // As room shrinks, the folders in the middle go first while the root and the nearest folder
  // stay; the next step keeps the file name alone behind the dots.
  AppUtils::fitPath(path, out, m, rectFor("/.../c/file.jpg"));
  EXPECT_EQ(out, "/.../c/file.jpg");
  AppUtils::fitPath(path, out, m, rectFor("...file.jpg"));
  EXPECT_EQ(out, "...file.jpg");
  // Not even the last name fits: its head goes.
  const QRect tight(0, 0, m.horizontalAdvance("file.jpg") + 1, 10);
  AppUtils::fitPath(path, out, m, tight);
  // Fatal on purpose: the checks below cut off three characters and make sense only if those are
  // the dots.
  ASSERT_TRUE(out.startsWith("..."));
  EXPECT_TRUE(QString("file.jpg").endsWith(out.mid(3)));
  // "...file.jpg" has 11 characters, so fewer than 11 proves that part of the name itself was
  // dropped.
  EXPECT_LT(out.size(), 11);
  EXPECT_LE(m.horizontalAdvance(out.mid(3)) + m.horizontalAdvance("..."), tight.width() - 2);
  // Without a separator there is nothing to shorten by, and the text comes back whole even though
  // 5 pixels cannot hold it.
  AppUtils::fitPath("nosep_very_long_name", out, m, QRect(0, 0, 5, 5));
  EXPECT_EQ(out, "nosep_very_long_name");
}

TEST(AppUtilsText, LabelFitting) {
  EnsureGuiApp();
  QLabel label;
  label.resize(80, 20);
  // Starts right-aligned and with an old tooltip, so that both outcomes below show up as changes.
  label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label.setToolTip("old");
  EXPECT_TRUE(AppUtils::fitLabelTextWithToolTip(&label, "ab", Qt::AlignHCenter, true));
  EXPECT_EQ(label.text(), "ab");
  EXPECT_TRUE(label.toolTip().isEmpty());
  EXPECT_TRUE(label.alignment() & Qt::AlignHCenter);

  const QString longText = "A rather long label text that cannot fit";
  // When the text does not fit, the full text moves to the tooltip, and the label turns
  // left-aligned instead of taking the requested centring, so the beginning stays readable.
  EXPECT_FALSE(AppUtils::fitLabelTextWithToolTip(&label, longText, Qt::AlignHCenter, true));
  EXPECT_TRUE(label.text().endsWith("..."));
  // The usable width is the label's 80 pixels less the frame on both sides and two more pixels.
  EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), 80 - 2 * label.frameWidth() - 2);
  EXPECT_EQ(label.toolTip(), longText);
  EXPECT_TRUE(label.alignment() & Qt::AlignLeft);
  EXPECT_FALSE(label.alignment() & Qt::AlignHCenter);
}

TEST(AppUtilsChores, DialogNameAndFiles) {
  EnsureGuiApp();
  QDialog dialog;
  dialog.setWindowTitle("A caption long enough to decide the width of this dialog");
  AppUtils::sizeDialog(&dialog);
  // The title's width plus 84 pixels competes with the layout's own hint, and the larger one wins.
  EXPECT_EQ(dialog.width(),
            qMax(QFontMetrics(dialog.font()).horizontalAdvance(dialog.windowTitle()) + 84,
                 dialog.sizeHint().width()));

  EXPECT_EQ(AppUtils::getAppName(), "Tovik Fetchora");
  AppUtils::setCustomAppName("Other");
  EXPECT_EQ(AppUtils::getAppName(), "Other");
  // The custom name is global state; a null string brings the built-in name back, which later
  // tests rely on.
  AppUtils::setCustomAppName(QString());
  EXPECT_EQ(AppUtils::getAppName(), "Tovik Fetchora");

  QTemporaryDir dir;
  const QString file = dir.path() + "/locked.jpg";
  WriteFile(file, "x");
  ::chmod(QFile::encodeName(file).constData(), 0444);
  // The file was made read-only for everyone above. The mode bits are checked rather than a write,
  // since a privileged user could write even to a locked file.
  EXPECT_EQ(AppUtils::unLockFile(file), 0);
  struct stat st;
  ::stat(QFile::encodeName(file).constData(), &st);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  EXPECT_EQ(AppUtils::unLockFile(dir.path()), 0);
  EXPECT_NE(AppUtils::unLockFile(dir.path() + "/missing"), 0);
}

TEST(AppUtilsChores, ShiftJISOrder) {
  // A character of one byte sorts before one of two.
  EXPECT_LT(AppUtils::shiftJISCompareStrings("z", QString::fromUtf8("\u3042")), 0);
  EXPECT_GT(AppUtils::shiftJISCompareStrings(QString::fromUtf8("\u3042"), "a"), 0);
  EXPECT_LT(AppUtils::shiftJISCompareStrings("a", "b"), 0);
  EXPECT_EQ(AppUtils::shiftJISCompareStrings("abc", "abc"), 0);
  // With a common beginning the shorter text comes first, so an empty one precedes all others
  // here.
  EXPECT_LT(AppUtils::shiftJISCompareStrings("ab", "abc"), 0);
  EXPECT_LT(AppUtils::shiftJISCompareStrings("", "a"), 0);
}

TEST(PtDate, Values) {
  // Zero seconds stands for "no date", so it gives an invalid date that converts back to 0.
  EXPECT_FALSE(PtDate(0LL).isValid());
  EXPECT_EQ(PtDate(0LL).localTime64(), 0);
  PtDate date;
  // 30 February is refused and the object stays invalid, but it can still take a proper date
  // afterwards.
  EXPECT_FALSE(date.setLocalTime(2009, 2, 30, 0, 0, 0, 0));
  EXPECT_FALSE(date.isValid());
  EXPECT_TRUE(date.setLocalTime(2009, 2, 28, 23, 59, 59, 999));

  // A summer date goes to seconds and back to the same wall-clock time.
  ScopedEnv tz("TZ", "Europe/Berlin");
  // Changing TZ in the environment is not enough by itself; tzset makes the C library take up the
  // new zone.
  tzset();
  const PtDate summer(2008, 7, 15, 14, 30, 5, 0);
  const long long seconds = summer.localTime64();
  // Berlin is two hours ahead of UTC in July, so 14:30:05 becomes 12:30:05 before it is counted in
  // seconds.
  EXPECT_EQ(seconds, 1216125005LL); // 12:30:05 UTC
  const PtDate back(seconds);
  EXPECT_EQ(back.hour(), 14);
  EXPECT_EQ(back.minute(), 30);
  EXPECT_EQ(back.second(), 5);
  EXPECT_EQ(back.day(), 15);
}

// The kept hours give the seconds the full conversion gives, also in the
// hours whose offset changes and for the second call in an hour.
TEST(PtDate, LocalSecondsAsFullConversion) {
  struct Case {
    int y, mo, d, h, mi, s;
  };
  // The order of rows matters: one thread runs them all, so a row can be answered from what an
  // earlier row of the same hour left behind. On Lord Howe the clock goes from 2:00 back to 1:30
  // on that April day, so 1:15 happens once but 1:45 twice, and one offset cannot serve the whole
  // hour.
  const Case cases[] = {
      {2008, 7, 15, 14, 30, 5},  {2008, 7, 15, 14, 59, 59}, {2008, 7, 15, 14, 0, 0}, // one hour, three calls
      {2008, 3, 30, 1, 59, 59},  {2008, 3, 30, 2, 30, 0},   {2008, 3, 30, 3, 0, 0},  // spring gap (Berlin)
      {2008, 10, 26, 2, 30, 0},  {2008, 10, 26, 2, 59, 59}, {2008, 10, 26, 3, 0, 0}, // autumn overlap
      {2008, 4, 6, 1, 45, 0},    {2008, 4, 6, 1, 15, 0},    {2008, 10, 5, 2, 15, 0}, // half-hour steps (Lord Howe)
      {1969, 12, 31, 23, 59, 59}, {2038, 1, 19, 4, 14, 8},
  };
  for (const char* zone : {"Europe/Berlin", "Australia/Lord_Howe", "UTC"}) {
    ScopedEnv tz("TZ", zone);
    // The zone is set before the thread starts, and the join at the end of the turn keeps it in
    // force, and the captured variables alive, until the thread is done.
    tzset();
    // A thread of its own, whose kept hours are of this zone only.
    std::thread([&] {
      for (const Case& c : cases)
        EXPECT_EQ(PtDate::localSeconds(c.y, c.mo, c.d, c.h, c.mi, c.s),
                  PtDate(c.y, c.mo, c.d, c.h, c.mi, c.s, 0).localTime64())
            << zone << " " << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
      // A day that does not exist and hour 24 both give 0, the same value that an invalid PtDate
      // converts to.
      EXPECT_EQ(PtDate::localSeconds(2009, 2, 30, 0, 0, 0), 0);
      EXPECT_EQ(PtDate::localSeconds(2009, 2, 28, 24, 0, 0), 0);
    }).join();
  }
}

TEST(PtDateTimeUtil, SystemFormats) {
  // A value that no format yields, so the check below proves that the call wrote its result.
  int order = -5;
  // A set override is returned without regard to the locale; -1 further down switches back to
  // asking the locale.
  PtDateTimeUtil::mDateFormatOrder = 1;
  EXPECT_TRUE(PtDateTimeUtil::getShortDateFormatOrder(order));
  EXPECT_EQ(order, 1);
  PtDateTimeUtil::mDateFormatOrder = -1;

  const struct {
    QLocale locale;
    int order;
  } orders[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), 0},
      {QLocale(QLocale::German, QLocale::Germany), 1},
      {QLocale(QLocale::Japanese, QLocale::Japan), 2},
  };
  for (const auto& o : orders) {
    ScopedLocale l(o.locale);
    EXPECT_TRUE(PtDateTimeUtil::getShortDateFormatOrder(order));
    // Neighbouring rows expect different values, so an order left over from the turn before would
    // be noticed.
    EXPECT_EQ(order, o.order) << o.locale.name().toStdString();
  }

  {
    ScopedLocale us(QLocale(QLocale::English, QLocale::UnitedStates));
    // The seconds are dropped and 15 becomes 3. With false, the same time gives an empty text in
    // this locale.
    EXPECT_EQ(PtDateTimeUtil::getAMPMString(QTime(15, 7, 42), true), "3:07 PM");
    EXPECT_EQ(PtDateTimeUtil::getAMPMString(QTime(15, 7, 42), false), "");
    EXPECT_EQ(PtDateTimeUtil::getAMPMString(PtDate(2008, 7, 15, 9, 5, 1, 0), true), "9:05 AM");
  }
  ScopedLocale de(QLocale(QLocale::German, QLocale::Germany));
  // The German locale uses a 24-hour clock, so the time comes back without an AM or PM mark.
  EXPECT_EQ(PtDateTimeUtil::getAMPMString(QTime(15, 7, 42), true), "15:07");
}
