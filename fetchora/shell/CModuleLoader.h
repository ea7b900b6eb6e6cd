// CModuleLoader.h - the module path (the program's folder) and the list of loaded module records.
#ifndef FETCHORA_SHELL_CMODULELOADER_H
#define FETCHORA_SHELL_CMODULELOADER_H

#include <QString>

#include <list>

// A module the loader knows: its file and display name. Nothing in this
// program adds one yet.
struct FxModuleInfo {
  QString path;
  QString name;
};

// Holds the folder modules are loaded from (at most 256 UTF-16 units) and
// owns the records in its list.
class CModuleLoader {
public:
  CModuleLoader();
  ~CModuleLoader();
  CModuleLoader(const CModuleLoader&) = delete;
  CModuleLoader& operator=(const CModuleLoader&) = delete;

  // False for null; otherwise keeps at most 256 units of path.
  bool SetModulePath(const unsigned short* path);
  // The kept path; empty before SetModulePath.
  QString modulePath() const;
  // The absolute path of the module file that the bundle name maps to (see
  // PtModuleFileForBundle) inside the module path; empty when the name is
  // not a known module or no path is set.
  QString moduleFile(const QString& bundleName) const;

private:
  unsigned short mModulePath[257];
  std::list<FxModuleInfo*> mModules;
  std::list<FxModuleInfo*>::iterator mCursor;
};

#endif
