//===- fetchora/ptplatform/gui/AppUtilsText.cpp ---------------------------===//
//
// Text fitting, size texts, file-type tests and window chores of AppUtils.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/AppUtils.h"

#include "fetchora/ptplatform/gui/PtZString.h"

#include <QDialog>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTextCodec>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

QString AppUtils::smSupportedImageFileTypes =
    QStringLiteral("jpg,jpe,jpeg,bmp,tif,tiff,vqd,vuv,png");
const QString AppUtils::smSupportedAudioFileTypes =
    QStringLiteral("mp3,wav,wma,ac3,aac,aif,m4a,mpa,m2a");
const QString AppUtils::smSupportedVideoFileTypes =
    QStringLiteral("3gp,3g2,3gpp,avi,mov,dv,mp4,mpeg,mpg,mpe,wmv,asf,mod,vob,m2v,m2p,m2t,mpv,m4v,"
                   "vmv,mts,m2ts,m1v,tod");
const QString AppUtils::smSupportedPdfFileTypes = QStringLiteral("pdf");
const QString AppUtils::smSupportedPotentialAudioAnnotationFileTypes =
    QStringLiteral("mpg,mpe,mpeg,wav,wma");

namespace {

const QString kEllipsis = QStringLiteral("...");

} // namespace

//===-- Text fitting --------------------------------------------------------===//

QString AppUtils::visibleBidiControls(const QString& text) {
  const auto control = [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || c.isSurrogate();
  };
  if (std::none_of(text.begin(), text.end(), control))
    return text;
  QString out;
  out.reserve(text.size() + 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += c;
      out += text[++i];
    } else if (c.isSurrogate()) {
      out += QChar(0xFFFD); // a byte of the name that is not UTF-8
    } else if (control(c)) {
      out += QStringLiteral("<U+%1>").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
    } else {
      out += c;
    }
  }
  return out;
}

QString AppUtils::withStrayBytesReplaced(const QString& text) {
  if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); }))
    return text;
  QString out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
      ++i;
    else if (out[i].isSurrogate())
      out[i] = QChar(0xFFFD);
  }
  return out;
}

QString AppUtils::ellipsizeString(int width, int margin, const QFontMetrics& metrics,
                                  const QString& text) {
  if (text.isEmpty())
    return text;
  const int available = width - 2 * margin;
  if (available <= 0 || metrics.horizontalAdvance(text) <= available)
    return text;
  for (qsizetype n = 2; n < text.size(); ++n) {
    QString kept = text.left(text.size() - n);
    if (kept.endsWith(QLatin1Char(' '))) {
      kept.chop(1);
      ++n;
    }
    kept += kEllipsis;
    if (metrics.horizontalAdvance(kept) <= available)
      return kept;
  }
  return kEllipsis;
}

QString AppUtils::ellipsizeString(int width, int margin, const QFont& font, const QString& text) {
  return ellipsizeString(width, margin, QFontMetrics(font), text);
}

bool AppUtils::fitLabelTextWithToolTip(QLabel* label, const QString& text, int alignment,
                                       bool withToolTip) {
  if (withToolTip)
    label->setToolTip(QString());
  const QFontMetrics metrics = label->fontMetrics();
  const int available = label->width() - 2 * label->frameWidth() - 2;
  int align = alignment | (int(label->alignment()) & ~int(Qt::AlignLeft));

  QString shown;
  bool whole = true;
  if (text.isEmpty() || available <= 0) {
    shown.clear();
  } else if (metrics.horizontalAdvance(text) <= available) {
    shown = text;
  } else {
    shown = kEllipsis;
    for (qsizetype n = 3; n < text.size(); ++n) {
      const QString candidate = text.left(text.size() - n) + kEllipsis;
      if (metrics.horizontalAdvance(candidate) <= available) {
        shown = candidate;
        break;
      }
    }
    if (withToolTip)
      label->setToolTip(text);
    align = (align & ~alignment) | int(Qt::AlignLeft);
    whole = false;
  }
  label->setAlignment(Qt::Alignment(align));
  label->setText(shown);
  return whole;
}

void AppUtils::fitPath(const QString& path, QString& out, const QFontMetrics& metrics,
                       const QRect& rect) {
  const int available = rect.width() - 2;
  const QChar sep = QLatin1Char('/');
  const qsizetype firstSep = path.indexOf(sep);
  if (metrics.horizontalAdvance(path) < available || firstSep < 0) {
    out = path;
    return;
  }
  auto fits = [&](const QString& s) { return metrics.horizontalAdvance(s) < available; };

  // Leading folders give way to "..." one at a time.
  const QString head = path.left(firstSep + 1) + kEllipsis;
  for (qsizetype at = path.indexOf(sep, firstSep + 1); at >= 0; at = path.indexOf(sep, at + 1)) {
    out = head + path.mid(at);
    if (fits(out))
      return;
  }

  const qsizetype lastSep = path.lastIndexOf(sep);
  const QString lastName = path.mid(lastSep + 1);
  for (const QString& candidate : {kEllipsis + sep + lastName, kEllipsis + lastName, lastName}) {
    if (fits(candidate)) {
      out = candidate;
      return;
    }
  }
  QString rest = lastName;
  const int ellipsisWidth = metrics.horizontalAdvance(kEllipsis);
  do {
    rest.remove(0, 1);
  } while (!rest.isEmpty() && metrics.horizontalAdvance(rest) + ellipsisWidth > available);
  out = kEllipsis + rest;
}

//===-- Numbers and sizes ---------------------------------------------------===//

QString AppUtils::getSizeString(long long bytes, bool withLabel) {
  if (bytes <= 0)
    return QString();
  QString text =
      withLabel ? PtZString::getZString(QStringLiteral("$$$/PtUtil/Size=Size: ")) : QString();

  double unit = 0;
  QString suffix;
  if (bytes >= 1073741824LL) {
    unit = 1073741824.0;
    suffix = PtZString::getZString(QStringLiteral("$$$/PtUtil/GB=GB"));
  } else if (bytes >= 1048576LL) {
    unit = 1048576.0;
    suffix = PtZString::getZString(QStringLiteral("$$$/PtUtil/MB=MB"));
  } else if (bytes >= 1024LL) {
    unit = 1024.0;
    suffix = PtZString::getZString(QStringLiteral("$$$/PtUtil/KB=KB"));
  } else {
    return text + QString::number(bytes) +
           PtZString::getZString(QStringLiteral("$$$/PtUtil/Bytes= Bytes"));
  }
  // Tenths, rounded half down.
  const double tenths = double(bytes) / unit * 10.0;
  double whole = std::floor(tenths);
  if (tenths - whole > 0.5)
    whole += 1;
  return text + getPreciseLocaleAwareDoubleString_NoTrailingZeros(whole / 10.0, 2, false) + suffix;
}

QString AppUtils::getPreciseLocaleAwareDoubleString_NoTrailingZeros(double value, int precision,
                                                                    bool) {
  QString text = QString::number(value, 'f', precision);
  // The default locale is the system's unless the program chose another.
  const QString separator = QLocale().decimalPoint();
  if (separator.isEmpty()) {
    std::fprintf(
        stderr,
        "AppUtils::getPreciseLocaleAwareDoubleString_NoTrailingZeros : Cannot get Intl Resource\n");
    return text;
  }
  if (separator != QLatin1String(".")) {
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
      text.replace(dot, 1, separator);
  }
  return text;
}

//===-- File types ----------------------------------------------------------===//

bool AppUtils::filterStringContainsFileExtension(const QString& fileName, const QString& list) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0)
    return false;
  // A short ASCII extension is lowered here, without a string of its own:
  // a card's listing asks this several times for each file.
  const QStringView raw = QStringView(fileName).sliced(dot + 1);
  char16_t lowered[16];
  QString other;
  QStringView extension;
  if (raw.size() <= qsizetype(std::size(lowered)) &&
      std::all_of(raw.begin(), raw.end(), [](QChar c) { return c.unicode() < 0x80; })) {
    for (qsizetype i = 0; i < raw.size(); ++i) {
      const char16_t c = raw[i].unicode();
      lowered[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    extension = QStringView(lowered, raw.size());
  } else {
    other = raw.toString().toLower();
    extension = other;
  }
  if (extension.size() < 2 || extension.contains(u','))
    return false;
  // Each place the extension stands in the list counts when it is a whole entry.
  const QStringView entries(list);
  for (qsizetype at = entries.indexOf(extension); at >= 0; at = entries.indexOf(extension, at + 1)) {
    const qsizetype end = at + extension.size();
    if ((at == 0 || entries[at - 1] == u',') && (end == entries.size() || entries[end] == u','))
      return true;
  }
  return false;
}

bool AppUtils::isImageFile(const QString& fileName) {
  return filterStringContainsFileExtension(fileName, smSupportedImageFileTypes);
}

bool AppUtils::isAudioFile(const QString& fileName) {
  return filterStringContainsFileExtension(fileName, smSupportedAudioFileTypes);
}

bool AppUtils::isVideoFile(const QString& fileName) {
  return filterStringContainsFileExtension(fileName, smSupportedVideoFileTypes);
}

bool AppUtils::isPdfFile(const QString& fileName) {
  return filterStringContainsFileExtension(fileName, smSupportedPdfFileTypes);
}

bool AppUtils::isPotentialAudioAnnotationFile(const QString& fileName) {
  return filterStringContainsFileExtension(fileName, smSupportedPotentialAudioAnnotationFileTypes);
}

bool AppUtils::isSupportedImportFileFormat(const QString& fileName) {
  return isAudioFile(fileName) || isVideoFile(fileName) || isImageFile(fileName) ||
         isPdfFile(fileName);
}

void AppUtils::appendDynamicImageExtensions(const QString& more) {
  smSupportedImageFileTypes += QLatin1Char(',') + more;
}

//===-- Program and window chores -------------------------------------------===//

namespace {

std::mutex gCustomAppNameLock;

} // namespace

QString AppUtils::mCustomAppName;

QString AppUtils::getAppName() {
  {
    std::lock_guard<std::mutex> lock(gCustomAppNameLock);
    if (!mCustomAppName.isEmpty())
      return mCustomAppName;
  }
  return PtZString::getZString(QStringLiteral("$$$/main/AppNameLongTrial=Tovik Fetchora"));
}

void AppUtils::setCustomAppName(const QString& name) {
  std::lock_guard<std::mutex> lock(gCustomAppNameLock);
  mCustomAppName = name;
}

QSize AppUtils::getScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize();
}

void AppUtils::sizeDialog(QDialog* dialog) {
  const QSize hint = dialog->sizeHint();
  const int captionWidth =
      QFontMetrics(dialog->font()).horizontalAdvance(dialog->windowTitle()) + 84;
  dialog->resize(qMax(captionWidth, hint.width()), hint.height());
}

int AppUtils::unLockFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st;
  if (::stat(name.constData(), &st) != 0)
    return errno;
  if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR))
    return 0;
  if (::chmod(name.constData(), (st.st_mode & 07777) | S_IWUSR) != 0)
    return errno;
  return 0;
}

int AppUtils::shiftJISCompareStrings(const QString& a, const QString& b) {
  QTextCodec* codec = QTextCodec::codecForName("Shift-JIS");
  if (!codec)
    return QString::compare(a, b);
  const qsizetype firstA = codec->fromUnicode(a.left(1)).size();
  const qsizetype firstB = codec->fromUnicode(b.left(1)).size();
  if (firstA != firstB)
    return firstA < firstB ? -1 : 1;
  const QByteArray ea = codec->fromUnicode(a);
  const QByteArray eb = codec->fromUnicode(b);
  const int common = int(qMin(ea.size(), eb.size()));
  const int byBytes = common ? std::memcmp(ea.constData(), eb.constData(), size_t(common)) : 0;
  if (byBytes != 0)
    return byBytes;
  return ea.size() == eb.size() ? 0 : (ea.size() < eb.size() ? -1 : 1);
}
