// FetchoraDownloadModes.cpp - feeds any bytes to the preference record's texts and the
// download-mode entries.
#include "fetchora/dialog/CPropAppPreferences.h"
#include "fetchora/dialog/PtDownloadModes.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool ok) {
  if (!ok)
    std::abort();
}

// Hands data out in pieces of the capacities the input names, and checks
// that the pieces put together are the data.
void Pieces(const uint8_t* data, size_t size, const uint8_t* caps, size_t capCount) {
  CBuffEnumArbitraryData e(data, size);
  std::string joined;
  char area[300];
  CPropArbitraryData r{};
  r.size = 16;
  r.buffer = area;
  for (size_t i = 0; i < size + 2; ++i) {
    r.capacity = capCount ? 1 + caps[i % capCount] : 200;
    const int32_t cap = r.capacity;
    const int32_t result = e.Next(reinterpret_cast<CProp*>(&r));
    if (result == kQuixEnumEnd)
      break;
    Check(result == kQuixOk);
    const size_t n = std::min<size_t>(static_cast<size_t>(cap), size - joined.size());
    joined.append(area, n);
  }
  Check(joined == std::string(reinterpret_cast<const char*>(data), size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t flags = size ? data[0] : 0;
  const uint8_t* rest = size ? data + 1 : data;
  const size_t restSize = size ? size - 1 : 0;
  Pieces(rest, restSize, rest, std::min<size_t>(restSize, 7));

  // Any bytes as a stored text: read back up to each piece's first zero.
  CPropAppPreferences3 prefs;
  prefs.dialogMode = flags & 3;
  prefs.autoIngest = new CBuffEnumArbitraryData(rest, restSize);
  prefs.autoIngestCount = static_cast<int32_t>(restSize);
  const std::string read = prefs.GetAutoIngest();
  Check(read.size() <= restSize);

  const QString text = QString::fromUtf8(read.data(), static_cast<qsizetype>(read.size()));
  const QStringList entries = PtDownloadModes::entries(text);
  const QString device =
      entries.isEmpty() ? QString() : PtDownloadModes::fields(entries.first()).first();
  for (const QString& id : {device, QStringLiteral("dev"), QString()}) {
    const QuickViewerMode mode = PtDownloadModes::modeForDevice(prefs, id, flags & 4);
    Check(mode >= kModeAutoDownload && mode <= kModeNoDialog ? true : mode == prefs.dialogMode);
  }
  const auto newMode = static_cast<QuickViewerMode>((flags >> 3) & 3);
  PtDownloadModes::storeMode(prefs, QStringLiteral("cam"), QStringLiteral("Camera"), newMode,
                             flags & 32);
  const QString written = QString::fromUtf8(prefs.GetAutoIngest());
  const QStringList after = PtDownloadModes::entries(written);
  Check(!after.isEmpty());
  Check(PtDownloadModes::fields(after.last()).mid(0, 3) ==
        QStringList({QStringLiteral("cam"), QStringLiteral("Camera"), QStringLiteral("generic")}));

  // The same bytes through every other text of the record.
  std::string terminated(reinterpret_cast<const char*>(rest), restSize);
  prefs.setBatchRenamePreference(terminated.c_str(), 0);
  Check(prefs.getBatchRenamePreference() == std::string(terminated.c_str()));
  prefs.SetMobileFolderSetting(terminated.c_str(), 0);
  Check(prefs.GetMobileFolderSetting() == std::string(terminated.c_str()));
  return 0;
}
