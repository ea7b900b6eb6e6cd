//===- fetchora/ptplatform/gui/AppUtils.h ---------------------------------===//
//
// The download program's paths, configuration files, language choice and small
// text utilities.
//
//===----------------------------------------------------------------------===//
#ifndef FETCHORA_PTPLATFORM_GUI_APPUTILS_H
#define FETCHORA_PTPLATFORM_GUI_APPUTILS_H

#include <QSize>
#include <QString>

#include <memory>

class PtPropertyList;
class QDialog;
class QFont;
class QFontMetrics;
class QLabel;
class QRect;

// Static helpers only. Start-up sets the program's folder, loads the common
// configuration file beside the program, chooses the interface language and
// later loads the locale configuration file; everything else reads from
// them. Paths made from configuration values stay inside the program's
// installation (the parent of its folder); a value that would leave it is
// ignored and the default applies.
class AppUtils {
public:
  //===-- Program folder and configuration ------------------------------===//

  static void setApplicationPath(const QString& path);
  static void setApplicationFilename(const QString& name);
  // Each loads its property list from a UTF-8 path and keeps it; a missing
  // or malformed file reads as absent.
  static void initCommonSettings(const char* path);
  static void initLanguageSettings(const char* path);
  // The string value of a zero-terminated UTF-16 key, copied into value cut
  // to capacity - 1 units and terminated. False when no list is loaded, the
  // key is absent, the value is not a string, or it is empty.
  static bool getCommonSettingsStr(const unsigned short* key, const unsigned short* ignored,
                                   unsigned short* value, unsigned long capacity);
  static bool getLanguageSettingsStr(const unsigned short* key, const unsigned short* ignored,
                                     unsigned short* value, unsigned long capacity);

  //===-- Paths ---------------------------------------------------------===//

  static QString getSharedAssetPath(const QString& name);
  static QString getBitmapPath(const QString& name);
  static QString getLanguageFetchoraIniPath();
  static QString getAppDataPath(bool);
  // The user's Pictures folder; empty when the system names none.
  static QString getMyPicturesPath();
  // "QXFTemp" inside the process's private (0700) temporary folder; empty
  // when no private folder can be made. The caller makes the folder.
  static QString getTempImportFolder();
  // The raw converter's file-format plug-in folder under the user's data
  // folder; a null string when it does not exist.
  static QString getTGLPath(bool common);
  // Joins with one separator unless base ends or tail starts with one; an
  // empty tail gives base.
  static QString buildFilePath(const QString& base, const QString& tail);

  //===-- Language --------------------------------------------------------===//

  // From the "Language" preference of the configured program, the suite's
  // default-language file, the system locale, or "en_us", in that order.
  static void setLocale();

  //===-- Names as they are shown ---------------------------------------===//

  // A card's file name as it is drawn: each bidirectional embedding,
  // override or isolate control (U+202A-U+202E, U+2066-U+2069), which
  // would reorder the name to pass for another ("IMG_0005" U+202E "GPJ.SH"
  // reading "IMG_0005HS.JPG"), becomes a visible mark naming it
  // ("<U+202E>"), and each byte that is not UTF-8 (an unpaired surrogate,
  // see PtNameBytes.h) a U+FFFD. The file keeps its name.
  static QString visibleBidiControls(const QString& text);
  // A name as any other text shows it: each byte that is not UTF-8 (an
  // unpaired surrogate) a U+FFFD.
  static QString withStrayBytesReplaced(const QString& text);

  //===-- Text fitting (pixels of the given font) -----------------------===//

  static QString ellipsizeString(int width, int margin, const QFontMetrics& metrics,
                                 const QString& text);
  static QString ellipsizeString(int width, int margin, const QFont& font, const QString& text);
  // True when the whole text fits the label.
  static bool fitLabelTextWithToolTip(QLabel* label, const QString& text, int alignment,
                                      bool withToolTip);
  static void fitPath(const QString& path, QString& out, const QFontMetrics& metrics,
                      const QRect& rect);

  //===-- Numbers and sizes ---------------------------------------------===//

  // "1.50" and the KB, MB or GB text, or the bytes; empty for 0 or less.
  static QString getSizeString(long long bytes, bool withLabel);
  // Fixed notation with the system's decimal separator; trailing zeros stay.
  static QString getPreciseLocaleAwareDoubleString_NoTrailingZeros(double value, int precision,
                                                                   bool);

  //===-- File types ------------------------------------------------------===//

  static bool filterStringContainsFileExtension(const QString& fileName, const QString& list);
  static bool isImageFile(const QString& fileName);
  static bool isAudioFile(const QString& fileName);
  static bool isVideoFile(const QString& fileName);
  static bool isPdfFile(const QString& fileName);
  static bool isPotentialAudioAnnotationFile(const QString& fileName);
  static bool isSupportedImportFileFormat(const QString& fileName);
  // Adds the image extensions that the imaging components report.
  static void appendDynamicImageExtensions(const QString& more);

  //===-- Program and window chores -------------------------------------===//

  // The program's name: the one a sink plug-in gave (setCustomAppName),
  // else the localised "Tovik Fetchora". Any thread.
  static QString getAppName();
  // The name a sink plug-in gives the program; empty goes back to the
  // program's own. Any thread.
  static void setCustomAppName(const QString& name);
  static QString getShortAppName() { return QStringLiteral("QXF"); }
  static bool isVista() { return false; }
  static QSize getScreenSize();
  static void sizeDialog(QDialog* dialog);
  // Clears the locked state of a file (on this platform: gives its owner
  // write permission back). 0 when cleared or for a folder, else errno.
  static int unLockFile(const QString& path);
  static int shiftJISCompareStrings(const QString& a, const QString& b);

  //===-- State -----------------------------------------------------------===//

  static QString g_applicationPath;
  static QString g_applicationFilename;
  static bool mIsXPStyle;

  static QString smSupportedImageFileTypes;
  static const QString smSupportedAudioFileTypes;
  static const QString smSupportedVideoFileTypes;
  static const QString smSupportedPdfFileTypes;
  static const QString smSupportedPotentialAudioAnnotationFileTypes;

private:
  static QString configuredFolder(const QString& key, const QString& fallback);
  static QString defaultAssetsFolder();

  static std::unique_ptr<PtPropertyList> mCommonPropertyList;
  static std::unique_ptr<PtPropertyList> mLanguagePropertyList;
  // The name a sink plug-in gave; read and set under a lock of the file's
  // own, as the dialog sets it on the GUI thread while workers read it.
  static QString mCustomAppName;
};

#endif
