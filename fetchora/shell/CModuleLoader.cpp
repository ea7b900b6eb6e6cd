// CModuleLoader.cpp - the module folder and module records.
#include "fetchora/shell/CModuleLoader.h"

#include "fetchora/shellbase/PtModuleFiles.h"

#include <QDir>

// Zeroing the path makes modulePath() return an empty string until a path is set, which
// moduleFile() relies on.
CModuleLoader::CModuleLoader() : mModulePath{}, mCursor(mModules.end()) {}

CModuleLoader::~CModuleLoader()
{
  for (FxModuleInfo* info : mModules)
    delete info;
  mModules.clear();
}

bool CModuleLoader::SetModulePath(const unsigned short* path)
{
  if (!path)
    return false;
  // The last array element is kept for the terminator: from a 300-unit path, units 0 to 255 are
  // copied and the zero lands at index 256.
  unsigned int n = 0;
  for (; n < 256 && path[n]; ++n)
    mModulePath[n] = path[n];
  mModulePath[n] = 0;
  return true;
}

QString CModuleLoader::modulePath() const
{
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(mModulePath));
}

QString CModuleLoader::moduleFile(const QString& bundleName) const
{
  const QString folder = modulePath();
  const QString file = PtModuleFileForBundle(bundleName);
  if (folder.isEmpty() || file.isEmpty() || !QDir::isAbsolutePath(folder))
    return QString();
  return QDir(folder).filePath(file);
}
