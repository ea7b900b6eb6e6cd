// FetchoraMobileFolders.cpp - feeds any bytes to the stored mobile-folder setting and its
// per-device merge.
#include "fetchora/dialog/CPropAppPreferences.h"
#include "fetchora/dialog/PtSelectMobileFolderDialog.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok) {
  if (!ok)
    std::abort();
}

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

// Input: setting, NUL, device identifier, NUL, tree text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (qInstallMessageHandler(Quiet), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t a = bytes.find('\0');
  const size_t b = a == std::string::npos ? std::string::npos : bytes.find('\0', a + 1);
  const std::string settingBytes = bytes.substr(0, a);
  const std::string id = a == std::string::npos ? std::string() : bytes.substr(a + 1, b - (a + 1));
  const std::string treeBytes =
      b == std::string::npos ? std::string("0^Y^N^Top") : bytes.substr(b + 1);

  // The setting travels through the record as UTF-8 and comes back whole.
  CPropAppPreferences2 prefs;
  prefs.SetMobileFolderSetting(settingBytes.c_str(), 0);
  const std::string stored = prefs.GetMobileFolderSetting();
  Check(stored == settingBytes);

  const QString setting = QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size()));
  const QString deviceId = QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
  // A tree text as the chooser writes it holds no record separators.
  QString tree = QString::fromUtf8(treeBytes.data(), static_cast<qsizetype>(treeBytes.size()));
  tree.replace(QLatin1Char('?'), QLatin1Char('_')).replace(QLatin1Char(','), QLatin1Char('_'));

  const QString merged =
      PtSelectMobileFolderPersist::setEntryForThisDevice(tree, deviceId, setting);
  const QStringList before = setting.split(QLatin1Char('?'), Qt::SkipEmptyParts);
  const QStringList after = merged.split(QLatin1Char('?'), Qt::SkipEmptyParts);
  const QString record = PtSelectMobileFolderPersist::field(deviceId) + QLatin1Char(',') + tree;
  Check(after.size() == before.size() || after.size() == before.size() + 1);
  Check(after.contains(record) || record.isEmpty());
  // Merging again changes nothing.
  Check(PtSelectMobileFolderPersist::setEntryForThisDevice(tree, deviceId, merged) == merged);
  // Other devices' records keep their order and text.
  qsizetype j = 0;
  for (const QString& r : after)
    if (r != record) {
      while (j < before.size() && before.at(j) != r)
        ++j;
      Check(j < before.size());
      ++j;
    }
  return 0;
}
