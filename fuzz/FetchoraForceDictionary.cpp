// Fuzz target: the download program's common configuration file, loaded as
// start-up loads it, and its "ForceDictionary" setting read as start-up
// reads it. Only a value of exactly the four letters "true" forces the
// dictionary.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QString>

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/PtPropertyList.h"
#include "fetchora/shell/FetchoraMain.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzz::ScratchStem("fuzz-force-dictionary-") + ".xml";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  AppUtils::initCommonSettings(path.c_str());
  const bool forced = ReadForceDictionary();
  std::unique_ptr<PtPropertyList> list(CreateMyPropertyListFromFile(path.c_str()));
  QString value;
  const bool exact = list && list->getString(QStringLiteral("ForceDictionary"), value) &&
                     value == QLatin1String("true");
  if (forced != exact)
    std::abort();
  AppUtils::initCommonSettings("");
  ::unlink(path.c_str());
  return 0;
}
