// FetchoraRenameRules.cpp - feeds any bytes to the Advanced Rename rule string reader, then names a
// file with the rules read.
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/rename/PtBatchRenameData.h"
#include "fetchora/dialog/rename/PtNewFileName.h"

#include <QString>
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (qInstallMessageHandler(Quiet), true);
  (void)quiet;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  PtBatchRenameData rules;
  rules << bytes;
  // Reading twice gives the same list.
  PtBatchRenameData again;
  again << bytes;
  again << bytes;
  Check(again.rules == rules.rules);
  for (std::size_t i = 0; i < rules.rules.size(); ++i)
    Check(rules.rules[i].id == static_cast<int>(i));
  // What is written reads back as written.
  std::string written;
  rules >> written;
  PtBatchRenameData back;
  back << written;
  std::string rewritten;
  back >> rewritten;
  Check(rewritten == written);

  // Any rules name a file with a safe leaf name. Keep the work small.
  if (rules.rules.size() <= 16) {
    static PtPreviewMediaInfo* item = [] {
      auto* made = new PtPreviewMediaInfo();
      made->setCurrentFileName(QStringLiteral("IMG_0042.JPG"));
      made->setExposureTimeRational(QStringLiteral("1/125"));
      made->setLens(QStringLiteral("70-200/2.8"));
      return made;
    }();
    rules.windowsCompatible = size & 1;
    rules.unixCompatible = size & 2;
    const QString name =
        PtNewFilenamesGroupBox::getNewFileName(rules, item, static_cast<int>(size % 1000));
    Check(!name.contains(QLatin1Char('/')) && !name.contains(QChar(0)));
    Check(name.size() <= 255 && name.toUtf8().size() <= 255);
    Check(name.isEmpty() || name.at(0) != QLatin1Char('.'));
  }
  return 0;
}
