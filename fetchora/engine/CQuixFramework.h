// CQuixFramework.h - the plug-in host: loads the plug-in bundles of one folder and finds them by id.
#ifndef FETCHORA_ENGINE_CQUIXFRAMEWORK_H
#define FETCHORA_ENGINE_CQUIXFRAMEWORK_H

#include "fetchora/engine/QuixInterfaces.h"

#include <list>
#include <map>
#include <string>

struct PtBundle;

// One loaded plug-in. A new record is all zero; copies keep both numbers and
// each text up to its terminator (at most 259 units).
struct FxPluginInfo {
  FxPluginInfo();
  FxPluginInfo(const FxPluginInfo& other) { *this = other; }
  FxPluginInfo& operator=(const FxPluginInfo& other);

  int32_t pluginType;
  uint8_t pluginId[16];
  uint16_t pluginName[kQuixNameUnits];
  uint16_t bundlePath[kQuixNameUnits];
};

// Loads every plug-in that lies directly in its folder, keeps one record for
// each (in load order, ids unique: the first loaded keeps its id) and hands
// out the plug-ins' interfaces. Used by one thread only (the download
// worker); the shared cursor makes every walk of the list non-reentrant.
//
// A folder entry becomes a plug-in only when it is a ".so" file that neither
// the group nor others can write, in a folder they cannot write either,
// owned by this user or root, and a shared object for this machine (its ELF
// header is read, nothing of it runs); only then is it opened, once. Every
// operation but the two checks catches exceptions, also those thrown by
// plug-in code, and answers kQuixErrException.
class CQuixFramework {
public:
  CQuixFramework();
  // Deletes the records; does not unload the bundles.
  ~CQuixFramework();
  CQuixFramework(const CQuixFramework&) = delete;
  CQuixFramework& operator=(const CQuixFramework&) = delete;

  // Null: kQuixErrInvalidArg, the folder stays.
  int32_t SetPluginPath(const uint16_t* path);
  const uint16_t* pluginPath() const { return pluginFolder; }
  // Tries every entry of the folder, in name order; the number accepted.
  int32_t LoadAllFxPlugins();
  // Only the argument's bundlePath is read.
  int32_t LoadPlugin(const FxPluginInfo& info);
  int32_t UnloadPlugin(const FxPluginInfo& info);
  int32_t UnloadAllFxPlugins();
  // kQuixEnumEnd at the end (out untouched).
  int32_t GetNextFxPlugin(FxPluginInfo& out);
  // kQuixNotFound (a success code) when no record has the id.
  int32_t FindFxPlugin(unsigned char (&id)[16], FxPluginInfo& out);
  // kQuixOk with a handle in out (released with PtReleaseModuleRef) when the
  // bundle's code is loaded now; kQuixErrFail otherwise.
  int32_t IsFxPluginAlreadyLoaded(const FxPluginInfo& info, PtBundle*& out);
  // The checks above; never loads anything.
  bool IsValidWindowsImage(const FxPluginInfo& info);
  // *out must be null on entry.
  int32_t GetPluginInterface(const uint16_t* bundlePath, int32_t interfaceId, void** out);

  // The number of records.
  std::size_t pluginCount() const { return plugins.size(); }
  // Puts the shared cursor on the first record, before a walk.
  void resetCursor() { cursor = plugins.begin(); }

protected:
  uint16_t pluginFolder[kQuixNameUnits];
  std::list<FxPluginInfo*> plugins;
  std::list<FxPluginInfo*>::iterator cursor;

private:
  int32_t loadPlugin(const FxPluginInfo& info);
  int32_t unloadPlugin(const FxPluginInfo& info);

  // The bundles this host opened, by path; each holds the load.
  std::map<std::u16string, PtBundle*> mOpened;
};

#endif
