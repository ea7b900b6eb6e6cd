// FetchoraMain.cpp - the download program's start-up sequence and its exception boundary.
#include "fetchora/shell/FetchoraMain.h"

#include "fetchora/imagelibrary/imaging/PtColorMgr.h"
#include "fetchora/imagelibrary/imaging/PtComponentLoad.h"
#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/ptplatform/public/includes/PtBundle.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/shell/CApplication.h"
#include "platform/text/PlatShownWidgets.h"
#include "fetchora/shell/ThumbnailCacheHook.h"
#include "fetchora/tovikqt/widgets/PtMessageBox.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

// A const at namespace scope is private to its source file by default; the extern declarations in
// the included header give these two external linkage.
const QString kSingleInstanceId = QStringLiteral("QXFSingleInstanceQXF");
const QString kSingleInstanceMessage = QStringLiteral("Do I exist?");

namespace {

const int kAnswerWaitMs = 5000;

QString FromUtf16(const unsigned short* s)
{
  // Null becomes an empty string, so the exception handlers below can pass on a text pointer
  // without checking it.
  return s ? QString::fromUtf16(reinterpret_cast<const char16_t*>(s)) : QString();
}

void ShowError(const QString& captionKey, const QString& text)
{
  PtMessageBox::critical(nullptr, PtZString::getZString(captionKey), text, PtZString::getOKString(), QString(),
                         QString(), -1, 0);
}

// The program's file: /proc/self/exe, whatever argv[0] says.
QString ExecutableName()
{
  // The link target is a full path and section(-1) keeps what follows its last slash:
  // "/opt/demo/tool" gives "tool".
  return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), -1);
}

} // namespace

bool ReadForceDictionary()
{
  // Six units hold five letters and a terminator, so a value such as "true1" fits whole and fails
  // the exact comparison with "true".
  unsigned short value[6] = {};
  if (!AppUtils::getCommonSettingsStr(reinterpret_cast<const unsigned short*>(u"ForceDictionary"), nullptr, value, 6))
    return false;
  return FromUtf16(value) == QLatin1String("true");
}

void MissingFilesStartupTexts(int localeId, const QString& name, QString& caption, QString& text)
{
  // These texts are literals because they are needed just when the dictionary, the source of other
  // messages, did not open. Any id other than 2, 3 or 4 gets English.
  switch (localeId) {
  case 3:
    caption = QStringLiteral("Erreur interne");
    text = name + QStringLiteral(" ne peut pas démarrer car des fichiers sont manquants. Veuillez réinstaller.");
    break;
  case 4:
    caption = QStringLiteral("Interner Fehler");
    text = name + QStringLiteral(" kann nicht anfangen, weil Dateien fehlen.  Installieren Sie bitte erneut.");
    break;
  case 2:
    caption = QStringLiteral("内部エラー");
    text = name + QStringLiteral(" は必要なファイルが見つからないため起動できません。再インストールをしてください。");
    break;
  default:
    caption = QStringLiteral("Internal Error");
    text = name + QStringLiteral(" cannot start because of missing file(s). Please reinstall.");
    break;
  }
}

int FetchoraMain(int& argc, char** argv, const FetchoraStartupOptions& options)
{
  // 1. The program's folder, from the system rather than argv[0] (which may
  // be relative, cut, or name a link elsewhere).
  QString folder = options.applicationFolder;
  if (folder.isEmpty())
    folder = QString::fromStdString(PtApplicationFolder());
  // A relative folder is resolved against the current directory, so this has to run before
  // setCurrent() changes it. Started in /home/demo, "app" becomes /home/demo/app.
  folder = QDir::toNativeSeparators(QDir(folder).absolutePath());
  QDir::setCurrent(folder);
  AppUtils::setApplicationPath(folder);
  AppUtils::setApplicationFilename(ExecutableName());

  // 2, 3. One copy per user: a later one hands over and ends.
  QString id = kSingleInstanceId;
  // The Qt application object keeps references to argc and argv, which must therefore outlive it;
  // that is why argc arrives by reference.
  auto app = std::make_unique<CApplication>(id, argc, argv);
  // True means a running copy acknowledged the message. With no such copy, or no answer within the
  // wait, the call returns false and this process starts up itself. Returning here needs no
  // clean-up beyond app, since no library has been given the interface yet.
  if (app->sendMessage(kSingleInstanceMessage, kAnswerWaitMs))
    return 0;

  // 4.
  app->initialize(true);
  plat::text::WatchShownWidgets();
  QObject::connect(app.get(), &QtSingleApplication::messageReceived, app.get(), &CApplication::activateMainWidget);

  // 5.
  IPtApplication* face = app.get();
  // Each library given the interface here must also be cleared in step 12, or it would keep a
  // pointer to a destroyed application.
  ImageLibrary::setPtApplication(face);
  ThumbnailCache::setPtApplication(face);
  TovikQt::setPtApplication(face);
  VandelithMetaLib::setPtApplication(face);

  // 6.
  const QString moduleName = app->getModuleName();

  // 7.
  const QString configPath = folder + QDir::separator() + QStringLiteral("qxf_common_config.xml");
  // The limit below counts UTF-8 bytes, not letters: a folder name of 100 Japanese characters
  // already takes 300 bytes. The array is a named local so that constData() stays valid during the
  // call.
  const QByteArray configUtf8 = configPath.toUtf8();
  // Handed on as at most 256 bytes; a longer path reads as no file.
  AppUtils::initCommonSettings(configUtf8.size() < 256 ? configUtf8.constData() : "");
  AppUtils::setLocale();

  // 8.
  const bool force = QFileInfo::exists(configPath) && ReadForceDictionary();

  // 9-11, inside the exception boundary.
  bool (*openDictionary)(bool) = options.openDictionary ? options.openDictionary : &PtZString::openZStringDict;
  // Handlers are tried from top to bottom, so PtException stays below the specific classes; placed
  // first, it would also catch any type derived from it.
  try {
    if (openDictionary(force)) {
      AppUtils::initLanguageSettings(AppUtils::getLanguageFetchoraIniPath().toUtf8().constData());
      // A nonzero result skips the event loop without an alert here and goes on to the normal
      // shutdown.
      if (app->init() == 0)
        app->exec();
    } else {
      QString caption, text;
      MissingFilesStartupTexts(LocaleSettings::mCurrentLocale, moduleName, caption, text);
      // The button label is a literal too, unlike in ShowError(), which looks up its caption and
      // OK text through PtZString.
      PtMessageBox::critical(nullptr, caption, text, QStringLiteral("OK"), QString(), QString(), -1, 0);
    }
  } catch (const PtExMemory&) {
    ShowError(QStringLiteral("$$$/main/SystemErrorCaption1=Memory Error"),
              PtZString::getZString(QStringLiteral("$$$/main/SystemErrorMessage1=Out of Memory")));
  } catch (const PtExSystem& e) {
    ShowError(QStringLiteral("$$$/main/SystemErrorCaption2=System Error"), FromUtf16(e.what()));
  } catch (const PtExColor& e) {
    ShowError(QStringLiteral("$$$/main/ColorMgmtErrorCaption=Color Mgmt Error"), FromUtf16(e.what()));
  } catch (const PtException& e) {
    ShowError(QStringLiteral("$$$/main/GeneralErrorCaption=Internal Error"), FromUtf16(e.what()));
  } catch (const unsigned short* text) {
    // Covers code that throws a bare UTF-16 string instead of an exception object.
    ShowError(QStringLiteral("$$$/main/InternalErrorCaption=Internal Error"), FromUtf16(text));
  }

  // 12. The libraries lose the interface with the object behind it.
  PtZString::closeZStringDict();
  ImageLibrary::setPtApplication(nullptr);
  ThumbnailCache::setPtApplication(nullptr);
  TovikQt::setPtApplication(nullptr);
  VandelithMetaLib::setPtApplication(nullptr);
  // app is declared outside the try block because the handlers show message boxes, which need a
  // living application object. It is destroyed only after the libraries have dropped their
  // pointers.
  app.reset();
  return 0;
}
