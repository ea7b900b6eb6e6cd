// PtDownloadModes.cpp - reading and writing the per-device download modes.
#include "fetchora/dialog/PtDownloadModes.h"

#include "fetchora/dialog/CPropAppPreferences.h"

#include <QStringList>

namespace PtDownloadModes {

namespace {

// Keeps the chosen dialog mode in the record's download-mode text and reads it back. Both
// directions fetch the whole text, split it into entries and fields and look for the first generic
// entry; storing then joins the list again and replaces the text. The device identifier does not
// select an entry; when reading, it just decides whether the text is consulted at all.
const QString kGeneric = QStringLiteral("generic");

// The size test comes first because at(2) here and at(3) in modeForDevice need four fields.
bool IsGeneric(const QStringList& f) { return f.size() >= 4 && f.at(2) == kGeneric; }

QString CodeFor(QuickViewerMode mode, bool autoDownloadChecked) {
  if (autoDownloadChecked || mode == kModeAutoDownload)
    return QStringLiteral("1");
  switch (mode) {
  case kModeStandard: return QStringLiteral("2");
  case kModeAdvanced: return QStringLiteral("3");
  default: return QString();
  }
}

QuickViewerMode StoredMode(const CPropAppPreferences2& prefs) {
  return static_cast<QuickViewerMode>(prefs.dialogMode);
}

} // namespace

QStringList entries(const QString& text) {
  return text.split(QLatin1Char('?'), Qt::SkipEmptyParts);
}

QStringList fields(const QString& entry) {
  return entry.split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

QuickViewerMode modeForDevice(const CPropAppPreferences2& prefs, const QString& deviceId,
                              bool smallScreen) {
  if (deviceId.isEmpty() || deviceId == QLatin1String("_"))
    return StoredMode(prefs);
  const QString text = QString::fromUtf8(prefs.GetAutoIngest());
  for (const QString& entry : entries(text)) {
    const QStringList f = fields(entry);
    if (!IsGeneric(f))
      continue;
    const QString code = f.at(3);
    bool ok = false;
    const int value = code.toInt(&ok, 10);
    // An empty code and a zero both mean no dialog, so "" and "0" read alike, whereas "x" gives
    // the stored mode.
    if (code.isEmpty() || (ok && value == 0))
      return kModeNoDialog;
    if (!ok)
      return StoredMode(prefs);
    switch (value) {
    case 1: return kModeAutoDownload;
    case 2: return kModeStandard;
    case 3: return smallScreen ? kModeStandard : kModeAdvanced;
    default: return StoredMode(prefs);
    }
  }
  return StoredMode(prefs);
}

void storeMode(CPropAppPreferences2& prefs, const QString& deviceId, const QString& displayName,
               QuickViewerMode mode, bool autoDownloadChecked) {
  QStringList list = entries(QString::fromUtf8(prefs.GetAutoIngest()));
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (IsGeneric(fields(list.at(i)))) {
      list.removeAt(i);
      break;
    }
  }
  // With A|Cam|generic|2 as the whole text, storing Advanced for device B named Bee leaves
  // B|Bee|generic|3.
  list.append(QStringList{deviceId, displayName, kGeneric, CodeFor(mode, autoDownloadChecked)}.join(
      QLatin1Char('|')));
  const QByteArray utf8 = list.join(QLatin1Char('?')).toUtf8();
  prefs.SetAutoIngest(utf8.constData(), static_cast<int>(utf8.size()));
}

} // namespace PtDownloadModes
