//===- fetchora/ptplatform/gui/AppUtils.cpp -------------------------------===//
//
// Program paths, configuration files and the choice of interface language.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/AppUtils.h"

#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtPropertyList.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/ptplatform/public/includes/PtTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTextStream>

#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

QString AppUtils::g_applicationPath;
QString AppUtils::g_applicationFilename;
bool AppUtils::mIsXPStyle = false;
std::unique_ptr<PtPropertyList> AppUtils::mCommonPropertyList;
std::unique_ptr<PtPropertyList> AppUtils::mLanguagePropertyList;

namespace {

const char* const kCommonConfigName = "qxf_common_config.xml";

QString FromUtf16(const unsigned short* s) {
  if (!s)
    return QString();
  qsizetype n = 0;
  while (s[n])
    ++n;
  return QString(reinterpret_cast<const QChar*>(s), n);
}

bool CopyValue(const PtPropertyList* list, const unsigned short* key, unsigned short* value,
               unsigned long capacity) {
  QString text;
  if (!list || !value || capacity == 0 || !list->getString(FromUtf16(key), text) || text.isEmpty())
    return false;
  const qsizetype n = qMin<qsizetype>(text.size(), qsizetype(capacity - 1));
  std::memcpy(value, text.utf16(), size_t(n) * 2);
  value[n] = 0;
  return true;
}

// A name that stays one entry inside its folder.
bool IsLeafName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool IsInside(const QString& path, const QString& root) {
  const QString clean = QDir::cleanPath(path);
  const QString top = QDir::cleanPath(root);
  return clean == top || top == QLatin1String("/") || clean.startsWith(top + QLatin1Char('/'));
}

// The user's Application Support folder on this platform.
QString ApplicationSupportFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace

//===-- Program folder and configuration ----------------------------------===//

void AppUtils::setApplicationPath(const QString& path) { g_applicationPath = path; }

void AppUtils::setApplicationFilename(const QString& name) { g_applicationFilename = name; }

void AppUtils::initCommonSettings(const char* path) {
  mCommonPropertyList.reset(CreateMyPropertyListFromFile(path));
}

void AppUtils::initLanguageSettings(const char* path) {
  mLanguagePropertyList.reset(CreateMyPropertyListFromFile(path));
}

bool AppUtils::getCommonSettingsStr(const unsigned short* key, const unsigned short*,
                                    unsigned short* value, unsigned long capacity) {
  return CopyValue(mCommonPropertyList.get(), key, value, capacity);
}

bool AppUtils::getLanguageSettingsStr(const unsigned short* key, const unsigned short*,
                                      unsigned short* value, unsigned long capacity) {
  return CopyValue(mLanguagePropertyList.get(), key, value, capacity);
}

//===-- Paths ---------------------------------------------------------------===//

QString AppUtils::buildFilePath(const QString& base, const QString& tail) {
  const QString b = QDir::toNativeSeparators(base);
  const QString t = QDir::toNativeSeparators(tail);
  if (t.isEmpty())
    return b;
  const QChar sep = QDir::separator();
  if (b.endsWith(sep) || t.startsWith(sep))
    return b + t;
  return b + sep + t;
}

QString AppUtils::configuredFolder(const QString& key, const QString& fallback) {
  const QString fallbackPath = buildFilePath(g_applicationPath, fallback);
  if (!QFileInfo::exists(buildFilePath(g_applicationPath, QLatin1String(kCommonConfigName))))
    return fallbackPath;
  unsigned short value[1024];
  if (!getCommonSettingsStr(reinterpret_cast<const unsigned short*>(key.utf16()), nullptr, value,
                            1024))
    return fallbackPath;
  const QString configured = buildFilePath(g_applicationPath, FromUtf16(value));
  // The installation is the program's folder and its siblings (the shared
  // assets lie beside it by default).
  if (!IsInside(configured, buildFilePath(g_applicationPath, QStringLiteral(".."))))
    return fallbackPath;
  return configured;
}

// The shared assets lie beside the program's folder in the build tree and
// in share/fetchora/ of an install prefix, whose bin/ other programs share.
QString AppUtils::defaultAssetsFolder() {
  const QString beside = QStringLiteral("../shared_assets/");
  const QString installed = QStringLiteral("../share/fetchora/shared_assets/");
  if (!QFileInfo::exists(buildFilePath(g_applicationPath, beside)) &&
      QFileInfo::exists(buildFilePath(g_applicationPath, installed)))
    return installed;
  return beside;
}

QString AppUtils::getSharedAssetPath(const QString& name) {
  return buildFilePath(configuredFolder(QStringLiteral("AssetsPath"), defaultAssetsFolder()), name);
}

QString AppUtils::getBitmapPath(const QString& name) {
  return buildFilePath(
      configuredFolder(QStringLiteral("BitmapsPath"), defaultAssetsFolder() + QStringLiteral("bitmaps/")),
      name);
}

QString AppUtils::getLanguageFetchoraIniPath() {
  const QChar sep = QDir::separator();
  return getSharedAssetPath(QStringLiteral("locales")) + sep + LocaleSettings::mCurrentLocaleToken +
         sep + QStringLiteral("qxf_locale_config.xml");
}

QString AppUtils::getAppDataPath(bool) { return QStringLiteral("."); }

QString AppUtils::getMyPicturesPath() {
  // Without an absolute $HOME Qt takes the root of the file system for the
  // home: the account's home is the user's then, and without one there is
  // no pictures folder.
  const QByteArray home = qgetenv("HOME");
  if (home.startsWith('/') && home.size() > 1)
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/' && found->pw_dir[1] != '\0')
    return QDir::cleanPath(QString::fromLocal8Bit(found->pw_dir) + QStringLiteral("/Pictures"));
  return QString();
}

QString AppUtils::getTempImportFolder() {
  // Never a fixed name in the shared temporary folder, where another user
  // could have made it or a link in its place: the name lies inside the
  // process's private folder.
  try {
    return QFile::decodeName(PtPrivateTempFolder().c_str()) + QStringLiteral("/QXFTemp");
  } catch (...) {
    return QString();
  }
}

QString AppUtils::getTGLPath(bool common) {
  const QString path = ApplicationSupportFolder() +
                       (common ? QStringLiteral("/Tovik/Plug-Ins/ZS5/File Formats/")
                               : QStringLiteral("/Tovik/Plug-Ins/Halvex 8/File Formats/"));
  return QFileInfo::exists(path) ? path : QString();
}

//===-- Language ------------------------------------------------------------===//

void AppUtils::setLocale() {
  QString token;

  // 1. The "Language" preference of the program named by the configuration.
  if (QFileInfo::exists(buildFilePath(g_applicationPath, QLatin1String(kCommonConfigName)))) {
    unsigned short domain[1024];
    if (getCommonSettingsStr(reinterpret_cast<const unsigned short*>(u"AppPreferenceID"), nullptr,
                             domain, 1024)) {
      const QString name = FromUtf16(domain);
      // The domain names one preference file; it never reaches another folder.
      if (IsLeafName(name)) {
        const QString file =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QLatin1Char('/') + name + QStringLiteral(".plist");
        std::unique_ptr<PtPropertyList> prefs(
            CreateMyPropertyListFromFile(file.toUtf8().constData()));
        QString language;
        if (prefs && prefs->getString(QStringLiteral("Language"), language) && !language.isEmpty())
          token = language.toLower();
      }
    }
  }

  // 2. The first line of the suite's default-language file.
  if (token.isEmpty()) {
    QFile file(ApplicationSupportFolder() +
               PtZString::getZString(QStringLiteral(
                   "$$$/AppUtils/TovikDefaultlanguageMac=/Tovik/TovikDefaultLanguage.txt")));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      QTextStream in(&file);
      token = in.readLine(1024).toLower();
    }
  }

  // 3. The system locale, 4. American English.
  if (token.isEmpty())
    token = QLocale::system().name().toLower();
  if (token.isEmpty())
    token = QStringLiteral("en_us");

  LocaleSettings::setCurrentLocaleFromToken(token);
}
