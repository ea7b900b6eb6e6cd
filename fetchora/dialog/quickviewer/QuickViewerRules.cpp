// QuickViewerRules.cpp - the download dialog's small decisions that need no widget.
#include "fetchora/dialog/quickviewer/QuickViewerRules.h"

#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/ptplatform/gui/PtZString.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace QuickViewerRules {

QString shortenName(const QString& name) {
  if (name.size() <= 60)
    return name;
  return name.left(29) + QStringLiteral("..") + name.right(29);
}

void sortAndNumber(std::vector<PtQuixSource>& sources) {
  std::stable_sort(sources.begin(), sources.end(),
                   [](const PtQuixSource& a, const PtQuixSource& b) {
                     return QuixSourceSortPredicate<CPropSource>()(a.source, b.source);
                   });
  std::vector<QString> names;
  names.reserve(sources.size());
  for (const PtQuixSource& s : sources)
    names.push_back(s.displayName());
  for (std::size_t i = 0; i < sources.size();) {
    std::size_t end = i + 1;
    while (end < sources.size() && names[end] == names[i])
      ++end;
    if (end - i > 1) {
      for (std::size_t k = i; k < end; ++k) {
        const QString numbered = names[k] + QLatin1Char('#') + QString::number(k - i + 1);
        const std::u16string units = numbered.toStdU16String();
        const std::size_t n = std::min<std::size_t>(units.size(), kQuixNameUnits - 1);
        std::copy_n(units.begin(), n, sources[k].source.displayName);
        sources[k].source.displayName[n] = 0;
      }
    }
    i = end;
  }
}

int rotatedAngle(int angle, bool left) {
  int next = angle + (left ? -90 : 90);
  if (next < -359 || next > 359)
    next %= 360;
  return next;
}

QString handOffDescriptor(const QString& devType, const QString& priDevId) {
  static const struct {
    const char* type;
    const char* prefix;
  } kTypes[] = {{"volume", "V|"}, {"camera", "C|"}, {"mobile", "M|"}, {"scanner", "S|"}};
  for (const auto& t : kTypes)
    if (devType.compare(QLatin1String(t.type), Qt::CaseInsensitive) == 0)
      return (QLatin1String(t.prefix) + priDevId).left(254);
  return QStringLiteral("V|_");
}

bool advancedFitsScreen(bool smallScreenRestriction, const QSize& available) {
  return !smallScreenRestriction || (available.width() > 1023 && available.height() > 767);
}

int modeForScreen(int mode, bool smallScreenRestriction, const QSize& available) {
  if (mode == 2 && !advancedFitsScreen(smallScreenRestriction, available))
    return 1;
  return mode;
}

QString cleanLaunchDeviceId(const QString& devType, const QString& priDevId) {
  if (devType == QLatin1String("volume") && priDevId.endsWith(QLatin1Char('"')))
    return priDevId.left(priDevId.size() - 1);
  return priDevId;
}

namespace {
QString existingFolder(const QString& path) {
  if (path.isEmpty() || path.contains(QChar(0)))
    return QString();
  const QFileInfo info(path);
  if (!info.isAbsolute() || !info.isDir())
    return QString();
  return QDir::cleanPath(info.absoluteFilePath());
}
} // namespace

QString resolveTargetFolder(const QString& launchTarget, const QString& storedTarget,
                            const QString& picturesFolder) {
  QString folder = existingFolder(launchTarget.isEmpty() ? storedTarget : launchTarget);
  // A folder named at launch that is not there yet is made at download, as
  // a chosen folder is: the files never go somewhere else unasked.
  if (folder.isEmpty() && !launchTarget.isEmpty() && !launchTarget.contains(QChar(0))) {
    const QFileInfo info(launchTarget);
    if (info.isAbsolute() && !info.exists())
      folder = QDir::cleanPath(info.absoluteFilePath());
  }
  if (folder.isEmpty())
    folder = picturesFolder;
  return QDir::toNativeSeparators(folder);
}

QString fillInOrder(const QString& text, const QStringList& values) {
  QString out;
  out.reserve(text.size());
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('%') && next < values.size() && i + 1 < text.size() &&
        text.at(i + 1).isDigit() && text.at(i + 1) != QLatin1Char('0')) {
      qsizetype end = i + 1;
      while (end < text.size() && text.at(end).isDigit())
        ++end;
      out += values.at(next++);
      i = end - 1;
      continue;
    }
    out += c;
  }
  return out;
}

QString deviceDescriptor(const QString& devType, const QString& priDevId) {
  const QString t = devType.toLower();
  if (t == QLatin1String("volume"))
    return QStringLiteral("V|") + priDevId;
  if (t == QLatin1String("camera"))
    return QStringLiteral("C|") + priDevId;
  if (t == QLatin1String("mobile"))
    return QStringLiteral("M|") + priDevId;
  if (t == QLatin1String("scanner"))
    return QStringLiteral("S|") + priDevId;
  return QStringLiteral("V|_");
}

bool importStatusText(unsigned int displayed, unsigned int checked, int duplicates,
                      const QString& sizeText, int mode, bool noDeviceSelected, QString& out) {
  const auto z = [](const char* key) { return PtZString::getZString(QString::fromLatin1(key)); };
  const QString hyphen = z("$$$/DoDidirIrazav/HyphenString=-");
  const bool standard = mode == 1;
  const QString closing = sizeText.isEmpty()
                              ? z("$$$/DoDidirIrazav/RightBraceString=)")
                              : QStringLiteral(" ") + hyphen + QStringLiteral(" ") + sizeText +
                                    z("$$$/DoDidirIrazav/RightBraceString=)");
  if (displayed == 0) {
    out = noDeviceSelected
              ? z("$$$/DoDidirIrazav/NoDeviceSelectedStatusText=No Device has been Selected")
              : QString();
    return true;
  }
  if (displayed == 1) {
    if (standard && duplicates > 0) {
      const QString s =
          sizeText.isEmpty() ? QString() : hyphen + QLatin1Char(' ') + sizeText + QLatin1Char(' ');
      out = z("$$$/DoDidirIrazav/StatusTextSingleItemDplicate=%1 File Selected %2 (%3 Duplicates "
              "Excluded)")
                .arg(checked)
                .arg(s)
                .arg(duplicates);
    } else if (standard) {
      const QString s = sizeText.isEmpty() ? QString() : hyphen + QLatin1Char(' ') + sizeText;
      out = z("$$$/DoDidirIrazav/StatusTextSingleItemStandard=%1 File Selected %2")
                .arg(checked)
                .arg(s);
    } else {
      out = z("$$$/DoDidirIrazav/StatusTextSingleItemAdvance=%1 File Displayed (%2 Selected")
                .arg(displayed)
                .arg(checked) +
            closing;
    }
    return true;
  }
  if (displayed < checked)
    return false;
  if (standard && duplicates > 0) {
    const QString s =
        sizeText.isEmpty() ? QString() : hyphen + QLatin1Char(' ') + sizeText + QLatin1Char(' ');
    out = z("$$$/DoDidirIrazav/StatusTextSingleItemDuplicate=%1 Files Selected %2 (%3 Duplicates "
            "Excluded)")
              .arg(checked)
              .arg(s)
              .arg(duplicates);
  } else if (standard) {
    const QString s = sizeText.isEmpty() ? QString() : hyphen + QLatin1Char(' ') + sizeText;
    out = z("$$$/DoDidirIrazav/StatusTextSingleItem=%1 Files Selected %2").arg(checked).arg(s);
  } else {
    out = z("$$$/DoDidirIrazav/StatusTextExclude=%1 Files Displayed (%2 Selected")
              .arg(displayed)
              .arg(checked) +
          closing;
  }
  return true;
}

} // namespace QuickViewerRules
