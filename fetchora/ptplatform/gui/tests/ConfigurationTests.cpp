//===- fetchora/ptplatform/gui/tests/ConfigurationTests.cpp ---------------===//
//
// Configuration files, asset paths, the language choice and translated texts.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtPropertyList.h"
#include "fetchora/ptplatform/gui/PtZString.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// A program folder "app" beside "shared_assets", and private user folders.
class Installation : public ::testing::Test {
protected:
  // The settings, locale token and string dictionary are static, so they are reset here before
  // each test. The app folder has to exist first, because asset paths are built as
  // app/../shared_assets and the system resolves ".." only through a real folder.
  void SetUp() override {
    ASSERT_TRUE(mRoot.isValid());
    QDir(mRoot.path()).mkpath(QStringLiteral("app"));
    AppUtils::setApplicationPath(App());
    AppUtils::initCommonSettings(nullptr);
    AppUtils::initLanguageSettings(nullptr);
    PtZString::closeZStringDict();
  }
  // Undoes the static state for whichever test runs next in the process. The environment variables
  // come back afterwards, when the ScopedEnv members are destroyed.
  void TearDown() override {
    PtZString::closeZStringDict();
    AppUtils::initCommonSettings(nullptr);
    LocaleSettings::setCurrentLocaleFromToken(QStringLiteral("en_us"));
  }

  QString App() const { return mRoot.path() + QStringLiteral("/app"); }
  QString Root() const { return mRoot.path(); }
  // Wraps the keys in a complete property list, writes it beside the program and loads it at once.
  // A second call in the same test replaces the file and the loaded values, so keys from the first
  // call are gone.
  void WriteCommon(const QString& body) {
    const QString path = App() + QStringLiteral("/qxf_common_config.xml");
    WriteFile(path, PropertyListXml(body));
    AppUtils::initCommonSettings(path.toUtf8().constData());
  }
  // Reads one setting as a QString. The "<absent>" marker separates a key that was not found from
  // one found with no room for its text. The capacity counts UTF-16 units with the terminator and
  // must not exceed the 64 units of the local array.
  QString Common(const char16_t* key, unsigned long capacity = 64) {
    unsigned short value[64];
    if (!AppUtils::getCommonSettingsStr(reinterpret_cast<const unsigned short*>(key), nullptr,
                                        value, capacity))
      return QStringLiteral("<absent>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(value));
  }
  void Language(const QString& token) { LocaleSettings::setCurrentLocaleFromToken(token); }

  // Must stay ahead of the two ScopedEnv members. Members are initialised in declaration order and
  // both take their path from this folder; in reverse order, the environment is restored before
  // the folder is deleted.
  QTemporaryDir mRoot;
  ScopedEnv mData{"XDG_DATA_HOME", mRoot.path() + QStringLiteral("/data")};
  ScopedEnv mConfig{"XDG_CONFIG_HOME", mRoot.path() + QStringLiteral("/config")};
};

} // namespace

// Shows how a token is matched: the exact lower-case spelling counts, and a miss falls back to
// en_us with id 1. Regional forms are not treated alike. For example fr_ca becomes fr_fr, while
// de_at and pt_pt become en_us, so a new language needs its regional cases decided one by one.
TEST(LocaleSettings, TokensNormalise) {
  const struct {
    const char* in;
    const char* token;
    int id;
  } cases[] = {
      {"en_gb", "en_us", 1},  {"zh_hk", "zh_tw", 14}, {"zh_tw", "zh_tw", 14},
      {"zh_cn", "zh_cn", 13}, {"zh", "en_us", 1},     {"pt_pt", "en_us", 1},
      {"pt", "pt_br", 15},    {"ja", "ja_jp", 2},     {"fr_ca", "fr_fr", 3},
      {"de_at", "en_us", 1},  {"es_mx", "es_es", 5},  {"nl_be", "nl_nl", 8},
      {"nb", "no_no", 11},    {"da", "da_dk", 9},     {"fi", "fi_fi", 10},
      {"ko", "ko_kr", 12},    {"ar", "en_us", 1},     {"he_il", "en_us", 1},
      {"el", "en_us", 1},     {"cs", "cs_cz", 18},    {"pl", "pl_pl", 20},
      {"hu", "hu_hu", 21},    {"ru", "ru_ru", 22},    {"tr", "tr_tr", 23},
      {"ro", "ro_ro", 24},    {"uk", "uk_ua", 25},    {"sv", "sv_se", 7},
      {"it", "it_it", 6},     {" fr_fr", "en_us", 1}, {"FR_FR", "en_us", 1},
      {"", "en_us", 1},
  };
  for (const auto& c : cases) {
    LocaleSettings::setCurrentLocaleFromToken(QString::fromLatin1(c.in));
    EXPECT_EQ(LocaleSettings::mCurrentLocaleToken, QLatin1String(c.token)) << c.in;
    EXPECT_EQ(LocaleSettings::mCurrentLocale, c.id) << c.in;
  }
  // This test has no fixture to reset the static locale, so it puts English back itself.
  LocaleSettings::setCurrentLocaleFromToken(QStringLiteral("en_us"));
}

TEST(PtPropertyList, ReadsStringsOnly) {
  // The key A appears twice, at the top level and inside the nested dictionary D. The lookup below
  // must give the outer "x & y", which also shows that the entity is decoded.
  std::unique_ptr<PtPropertyList> list(PtPropertyList::fromXml(PropertyListXml(
      QStringLiteral("<key>A</key><string>x &amp; y</string><key>N</key><integer>3</integer>"
                     "<key>D</key><dict><key>A</key><string>inner</string></dict>"
                     "<key>E</key><string/>"))));
  ASSERT_TRUE(list);
  QString v;
  EXPECT_TRUE(list->getString(QStringLiteral("A"), v));
  EXPECT_EQ(v, "x & y");
  // N exists but holds an integer, so a string lookup fails instead of converting it. The next
  // check shows that keys are case-sensitive.
  EXPECT_FALSE(list->getString(QStringLiteral("N"), v));
  EXPECT_FALSE(list->getString(QStringLiteral("a"), v));
  // An empty element counts as found here. The common settings treat the same case as absent, so
  // that difference arises above this class.
  EXPECT_TRUE(list->getString(QStringLiteral("E"), v));
  EXPECT_EQ(v, "");

  // One bad feature per input: no data, a string element left open, an array where the dictionary
  // belongs, plain text, and a second root element after a valid list. All give null, not a partly
  // filled list.
  for (const char* bad : {"", "<plist><dict><key>A</key><string>x</dict></plist>",
                          "<plist><array/></plist>", "not xml", "<plist><dict/></plist><extra/>"})
    EXPECT_EQ(PtPropertyList::fromXml(QByteArray(bad)), nullptr) << bad;
}

TEST_F(Installation, CommonSettingsValues) {
  WriteCommon(QStringLiteral("<key>ForceDictionary</key><string>true</string>"
                             "<key>Long</key><string>abcdefghij</string>"
                             "<key>Empty</key><string></string><key>Number</key><real>1.5</real>"));
  EXPECT_EQ(Common(u"ForceDictionary"), "true");
  // Five units hold four characters and the terminator, so the value is cut to "abcd" and still
  // reported as found.
  EXPECT_EQ(Common(u"Long", 5), "abcd");
  // One unit has room for the terminator alone. The result is an empty string and not "<absent>",
  // because truncation is no failure.
  EXPECT_EQ(Common(u"Long", 1), "");
  EXPECT_EQ(Common(u"Empty"), "<absent>");
  EXPECT_EQ(Common(u"Number"), "<absent>");
  EXPECT_EQ(Common(u"forcedictionary"), "<absent>");

  // Replaces the good file with one that breaks off inside a key. Loading it must drop the earlier
  // values too, so ForceDictionary is absent afterwards instead of keeping its old "true".
  WriteFile(App() + QStringLiteral("/qxf_common_config.xml"), "<plist><dict><key>");
  AppUtils::initCommonSettings(
      (App() + QStringLiteral("/qxf_common_config.xml")).toUtf8().constData());
  EXPECT_EQ(Common(u"ForceDictionary"), "<absent>");
}

// Installed, the program's folder is the prefix's bin/, and the assets lie
// in share/fetchora/ unless a folder beside bin/ holds them.
TEST_F(Installation, AssetFoldersOfAnInstallPrefix) {
  // Just the installed layout exists at this point, with nothing beside the program folder, so the
  // lookup has to settle on share/fetchora.
  QDir(Root()).mkpath(QStringLiteral("share/fetchora/shared_assets/bitmaps"));
  EXPECT_EQ(AppUtils::getBitmapPath(QStringLiteral("x.png")),
            App() + "/../share/fetchora/shared_assets/bitmaps/x.png");
  // No locales folder was created, yet its path is returned. The choice depends on the
  // shared_assets folder, not on the item asked for.
  EXPECT_EQ(AppUtils::getSharedAssetPath(QStringLiteral("locales")),
            App() + "/../share/fetchora/shared_assets/locales");
  // An empty folder beside the program is enough to change the answer, although it has no bitmaps
  // inside. The choice is therefore made again on a later call and not kept from the first.
  QDir(Root()).mkpath(QStringLiteral("shared_assets"));
  EXPECT_EQ(AppUtils::getBitmapPath(QStringLiteral("x.png")), App() + "/../shared_assets/bitmaps/x.png");
}

TEST_F(Installation, AssetFolders) {
  // With neither layout on disk the folder beside the program is the fallback, and the path is
  // returned without the folder existing.
  EXPECT_EQ(AppUtils::getSharedAssetPath(QStringLiteral("locales")),
            App() + "/../shared_assets/locales");
  EXPECT_EQ(AppUtils::getBitmapPath(QStringLiteral("x.png")),
            App() + "/../shared_assets/bitmaps/x.png");

  // Both values are relative to the program folder. The asset path stays within the installation
  // and is taken, accents and blank included, though the folder was not created. The bitmap path
  // climbs four levels and is refused; its fallback is the built-in shared_assets/bitmaps, not a
  // folder under the configured AssetsPath.
  WriteCommon(QStringLiteral("<key>AssetsPath</key><string>../assets \u00e9t\u00e9</string>"
                             "<key>BitmapsPath</key><string>../../../../etc</string>"));
  EXPECT_EQ(AppUtils::getSharedAssetPath(QStringLiteral("locales")),
            App() + QString::fromUtf8("/../assets \u00e9t\u00e9/locales"));
  // A folder outside the installation is not taken.
  EXPECT_EQ(AppUtils::getBitmapPath(QString()), App() + "/../shared_assets/bitmaps/");

  // The short token is normalised to de_de, and that full form names the folder in the path below.
  LocaleSettings::setCurrentLocaleFromToken(QStringLiteral("de"));
  EXPECT_EQ(AppUtils::getLanguageFetchoraIniPath(),
            App() +
                QString::fromUtf8("/../assets \u00e9t\u00e9/locales/de_de/qxf_locale_config.xml"));

  // Slashes already present are kept as they are, so "a/" and "/b" give two. A separator is added
  // when neither side has one, and an empty second part adds nothing.
  EXPECT_EQ(AppUtils::buildFilePath("a/", "/b"), "a//b");
  EXPECT_EQ(AppUtils::buildFilePath("a", ""), "a");
  EXPECT_EQ(AppUtils::buildFilePath("a", "b"), "a/b");
  EXPECT_EQ(AppUtils::getAppDataPath(true), ".");
  // The result is null until the folder exists. Once it has been created under the redirected
  // XDG_DATA_HOME, the path comes back with a trailing slash.
  EXPECT_TRUE(AppUtils::getTGLPath(true).isNull());
  QDir().mkpath(Root() + "/data/Tovik/Plug-Ins/ZS5/File Formats");
  EXPECT_EQ(AppUtils::getTGLPath(true), Root() + "/data/Tovik/Plug-Ins/ZS5/File Formats/");
}

TEST_F(Installation, TempImportFolderIsPrivate) {
  const QString folder = AppUtils::getTempImportFolder();
  ASSERT_TRUE(folder.endsWith("/QXFTemp"));
  // Repeated calls must agree, since separate callers have to meet in the same folder.
  EXPECT_EQ(folder, AppUtils::getTempImportFolder());
  const QFileInfo parent(QFileInfo(folder).path());
  EXPECT_TRUE(parent.isDir());
  // Masks the permissions down to the group and other bits and expects none of them set. The
  // parent folder carries the protection, so whatever lies in QXFTemp is out of reach for other
  // users.
  EXPECT_EQ(parent.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
}

TEST_F(Installation, LanguageChoice) {
  // Without a configuration file: the suite's default-language file first.
  WriteFile(Root() + "/data/Tovik/TovikDefaultLanguage.txt", "JA\nfr\n");
  // The first line alone counts and is lower-cased before matching, so "JA" gives ja_jp and the
  // "fr" on the second line is ignored.
  AppUtils::setLocale();
  EXPECT_EQ(LocaleSettings::mCurrentLocaleToken, "ja_jp");
  EXPECT_EQ(LocaleSettings::mCurrentLocale, 2);

  // Surrounding blanks make an unknown token.
  WriteFile(Root() + "/data/Tovik/TovikDefaultLanguage.txt", " fr_fr\n");
  AppUtils::setLocale();
  EXPECT_EQ(LocaleSettings::mCurrentLocale, 1);

  // The configured program's preference comes before it.
  WriteFile(Root() + "/config/other.app.plist",
            PropertyListXml(QStringLiteral("<key>Language</key><string>zh_HK</string>")));
  WriteCommon(QStringLiteral("<key>AppPreferenceID</key><string>other.app</string>"));
  AppUtils::setLocale();
  // The preference zh_HK is lower-cased to zh_hk and normalised to zh_tw. The default-language
  // file still exists, so this also proves the order of the two sources.
  EXPECT_EQ(LocaleSettings::mCurrentLocaleToken, "zh_tw");

  // A domain that would name a file elsewhere is not read.
  WriteFile(Root() + "/evil.plist",
            PropertyListXml(QStringLiteral("<key>Language</key><string>de</string>")));
  // Joined to the configuration folder, this name would reach the evil.plist written above and
  // select German.
  WriteCommon(QStringLiteral("<key>AppPreferenceID</key><string>../evil</string>"));
  // With this file gone and the preference refused, the system locale is the remaining source.
  QFile::remove(Root() + "/data/Tovik/TovikDefaultLanguage.txt");
  AppUtils::setLocale();
  // The expected id is worked out from the machine's own locale through the same lower-casing and
  // normalising, so the test does not depend on where it runs. An empty name stands for English.
  QString system = QLocale::system().name().toLower();
  LocaleSettings::setCurrentLocaleFromToken(system.isEmpty() ? QStringLiteral("en_us") : system);
  const int systemId = LocaleSettings::mCurrentLocale;
  AppUtils::setLocale();
  EXPECT_EQ(LocaleSettings::mCurrentLocale, systemId);
}

TEST_F(Installation, TranslatedTexts) {
  const QString locales = Root() + "/shared_assets/locales/";
  // Utf16LE puts a byte order mark in front. The second entry has a key with an empty value, which
  // the lookups below must tell apart from a missing key.
  WriteFile(locales + "ja_jp/QXFStrings.dct",
            Utf16LE(QString::fromUtf8("$$$/PtZString/Yes=\u306f\u3044(&Y)\n$$$/Empty/Value=\n")));
  WriteFile(locales + "en_us/QXFStrings.dct", Utf16LE(QStringLiteral("$$$/PtZString/Yes=Yep\n")));

  // English loads nothing unless forced.
  Language("en_us");
  // Success does not imply a loaded dictionary: for unforced English the call returns true and the
  // pointer stays null. Code that uses the pointer has to check it.
  EXPECT_TRUE(PtZString::openZStringDict(false));
  EXPECT_EQ(PtZString::smpDictionary, nullptr);
  EXPECT_EQ(PtZString::getYesString(), "&Yes");
  EXPECT_EQ(PtZString::getZString("$$$/X/Y=a^Tb %1"), "a^Tb %1"); // no dictionary: no escapes
  EXPECT_TRUE(PtZString::openZStringDict(true));
  // Forcing loads the en_us file, so its "Yep" replaces the built-in "&Yes".
  EXPECT_EQ(PtZString::getYesString(), "Yep");
  PtZString::closeZStringDict();

  Language("ja");
  ASSERT_TRUE(PtZString::openZStringDict(false));
  // The file has the mnemonic "(&Y)" after the word, and it is removed from the text for Japanese.
  EXPECT_EQ(PtZString::getYesString(), QString::fromUtf8("\u306f\u3044"));
  // An entry that exists with an empty value wins over the default in the literal.
  EXPECT_EQ(PtZString::getZString("$$$/Empty/Value=not this"), "");
  // A missing key falls back to the default, which gets the same treatment: "(&S)" goes and leaves
  // both blanks around it, while the unknown escape "^0" and the placeholder "%1" stay.
  EXPECT_EQ(PtZString::getZString("$$$/Missing/Key=Stop (&S) now ^0 %1"), "Stop  now ^0 %1");
  EXPECT_EQ(PtZString::getZString("no equals sign"), "no equals sign");
  PtZString::closeZStringDict();

  // No file for French: every text shows its default, escapes converted.
  Language("fr");
  // A language without a file still opens successfully, and this state differs from having no
  // dictionary: defaults now have their escapes converted.
  ASSERT_TRUE(PtZString::openZStringDict(false));
  EXPECT_EQ(PtZString::getCancelString(), "Cancel");
  EXPECT_EQ(PtZString::getDontShowAgainString(), "Don't Show Again");
  // "^T" becomes the trademark sign, unlike in the English case above. The "(&Y)" stays, so
  // removing mnemonics depends on the language.
  EXPECT_EQ(PtZString::getZString("$$$/X/Y=a^Tb (&Y)"), QString::fromUtf8("a\u2122b (&Y)"));
}
