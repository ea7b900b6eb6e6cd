// PtModuleFiles.cpp - bundle names of the modules and the files that hold them here.
#include "fetchora/shellbase/PtModuleFiles.h"

namespace {

struct Entry {
  const char* bundle;
  const char* file;
};

// Bundle names compare without regard to case, as on the original volumes.
const Entry kModules[] = {
    {"prefrences.dll", "fetchora_preferences.so"},
    {"vqpluginsupport.dll", "fetchora_vqpluginsupport.so"},
    {"../Frameworks/VQPluginSupport.framework", "fetchora_vqpluginsupport.so"},
    {"../Frameworks/VandelithUI.framework", "fetchora_vandelithui.so"},
};

} // namespace

QString PtModuleFileForBundle(const QString& bundleName)
{
  for (const Entry& e : kModules) {
    if (bundleName.compare(QLatin1String(e.bundle), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(e.file);
  }
  return QString();
}
