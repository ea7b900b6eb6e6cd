// CQuixManager.h - the plug-in host's started source managers: sources are listed and created through them.
#ifndef FETCHORA_ENGINE_CQUIXMANAGER_H
#define FETCHORA_ENGINE_CQUIXMANAGER_H

#include "fetchora/engine/CQuixFramework.h"

#include <vector>

// One source manager, started or not. The manager owns the record and its
// one reference of sourceManager.
struct SourceManagerInfo {
  bool active = false;
  uint16_t name[kQuixNameUnits] = {};
  int32_t type = 0;
  uint8_t id[16] = {};
  ISourceManager* sourceManager = nullptr;
};

// Turns the loaded plug-ins into started source managers and creates and
// lists sources on them, by the plug-in's 16-byte id. Every operation
// answers kQuixErrException for an exception inside it. Used by the download
// worker only.
class CQuixManager : public CQuixFramework {
public:
  CQuixManager() = default;
  ~CQuixManager();

  // kQuixOk when at least one manager started, else kQuixErrNoSourceManager.
  int32_t StartFramework();
  int32_t ShutdownFramework() { return CleanSourceManagerList(); }
  int32_t CleanSourceManagerList();
  // A new enumerator (one reference for the caller) of the loaded plug-ins.
  int32_t EnumSupportedSourceManagers(IEnumSourceManager** out);
  // out gets the manager without a reference; kQuixErrNotStarted when it is
  // missing or did not start, kQuixErrInvalidArg for an unknown id.
  int32_t GetSourceManagerInterface(unsigned char (&id)[16], ISourceManager*& out);
  // cap is 2 unless the manager answers.
  int32_t GetPluginPushPullStatus(unsigned char (&id)[16], eSourceManagerCap& cap);
  int32_t CreateSource(unsigned char (&id)[16], const uint16_t* name, ISource** out);
  int32_t EnumSources(unsigned char (&id)[16], IEnumSource** out);
  // Passed to every started manager; the plug-ins' answers are ignored.
  int32_t SetApplicationName(const uint16_t* name);
  int32_t SetSupportedFileFormats(IFileFormat* formats);
  // Offered to every started manager that lists launch folders; kQuixOk when
  // one took it.
  int32_t AddLaunchFolder(const uint16_t* path);

  const std::vector<SourceManagerInfo*>& sourceManagerList() const { return sourceManagers; }

private:
  template <class F> int32_t forEachStarted(F f);

  std::vector<SourceManagerInfo*> sourceManagers;
};

#endif
