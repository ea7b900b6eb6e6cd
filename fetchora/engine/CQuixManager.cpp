// CQuixManager.cpp - starting source managers and reaching sources through them.
#include "fetchora/engine/CQuixManager.h"

#include "fetchora/engine/CEnumSourceManager.h"

#include <cstring>
#include <new>

// Builds a list of source managers from the plug-ins the base class has loaded, and carries
// requests to them by 16-byte id. StartFramework empties the list and then adds a record for each
// plug-in it finds; until it has run, the lookup in GetSourceManagerInterface knows no id.
// CreateSource, EnumSources and the status query go through that lookup, so they reach only
// managers whose Start succeeded. The setters walk the plug-ins through forEachStarted, which
// filters with the same lookup.
CQuixManager::~CQuixManager()
{
  for (SourceManagerInfo* info : sourceManagers)
    delete info;
  sourceManagers.clear();
}

int32_t CQuixManager::CleanSourceManagerList()
{
  try {
    std::vector<SourceManagerInfo*> list;
    // The member list is emptied before any plug-in code runs, so a lookup made during a Release
    // finds no half-deleted record.
    list.swap(sourceManagers);
    for (SourceManagerInfo* info : list) {
      ISourceManager* manager = info->sourceManager;
      delete info;
      if (manager) {
        // Guards each Release separately, so a plug-in that throws does not keep the later ones
        // from being released.
        try {
          manager->Release();
        } catch (...) {
        }
      }
    }
    return kQuixOk;
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixManager::EnumSupportedSourceManagers(IEnumSourceManager** out)
{
  try {
    if (!out || *out)
      return kQuixErrInvalidArg;
    std::vector<CPropSourceManager> records;
    // The cursor is shared with other walks of the plug-in list and may stand anywhere, so it goes
    // back to the first record.
    resetCursor();
    FxPluginInfo info;
    while (GetNextFxPlugin(info) == kQuixOk) {
      CPropSourceManager r;
      // Zeroing has to come before QuixSetHeader, or it would wipe the header again.
      std::memset(&r, 0, sizeof r);
      QuixSetHeader(r);
      QuixCopyText(r.name, kQuixNameUnits, info.pluginName);
      r.type = info.pluginType;
      std::memcpy(r.id, info.pluginId, 16);
      records.push_back(r);
    }
    // The enumerator gets a finished list of records, so the shared cursor is no longer in use
    // when a caller steps through it and calls other framework methods in between.
    auto* e = new (std::nothrow) CEnumSourceManager(std::move(records));
    if (!e)
      return kQuixErrNoMemory;
    e->AddRef();
    *out = e;
    return kQuixOk;
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixManager::StartFramework()
{
  try {
    // Dropping the old records first lets a second start replace the list instead of adding
    // duplicate ids.
    if (ShutdownFramework() != kQuixOk)
      return kQuixErrFail;
    IEnumSourceManager* e = nullptr;
    if (EnumSupportedSourceManagers(&e) != kQuixOk || !e)
      return kQuixErrNoSourceManager;
    bool any = false;
    int32_t result = kQuixOk;
    e->Reset();
    CPropSourceManager r;
    QuixSetHeader(r);
    while (e->Next(&r.hdr) == kQuixOk) {
      FxPluginInfo plugin;
      // kQuixNotFound counts as a success code, so the test is for kQuixOk exactly.
      if (FindFxPlugin(r.id, plugin) != kQuixOk)
        continue;
      auto* info = new (std::nothrow) SourceManagerInfo;
      if (!info) {
        result = kQuixErrNoMemory;
        // Leaves by break so that the enumerator is still released below; records added so far
        // stay in the list.
        break;
      }
      info->type = r.type;
      std::memcpy(info->id, r.id, 16);
      QuixCopyText(info->name, kQuixNameUnits, r.name);
      // Listed before the start is tried: a plug-in that fails to start keeps an inactive record,
      // and later lookups answer kQuixErrNotStarted rather than kQuixErrInvalidArg.
      sourceManagers.push_back(info);
      void* face = nullptr;
      try {
        if (GetPluginInterface(plugin.bundlePath, kIdSourceManager, &face) == kQuixOk && face) {
          // Stored before Start is called, so the reference is kept for CleanSourceManagerList
          // even when Start fails or throws.
          info->sourceManager = static_cast<ISourceManager*>(face);
          info->active = info->sourceManager->Start() == kQuixOk;
        }
      } catch (...) {
        info->active = false;
      }
      any = any || info->active;
    }
    e->Release();
    if (result != kQuixOk)
      return result;
    return any ? kQuixOk : kQuixErrNoSourceManager;
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixManager::GetSourceManagerInterface(unsigned char (&id)[16], ISourceManager*& out)
{
  try {
    for (SourceManagerInfo* info : sourceManagers) {
      if (std::memcmp(info->id, id, 16) == 0) {
        // Written even when the answer is kQuixErrNotStarted, so out may be null or an inactive
        // manager then; an unknown id leaves it untouched.
        out = info->sourceManager;
        return out && info->active ? kQuixOk : kQuixErrNotStarted;
      }
    }
    return kQuixErrInvalidArg;
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixManager::GetPluginPushPullStatus(unsigned char (&id)[16], eSourceManagerCap& cap)
{
  // Set ahead of every early return, so a failed query leaves 2 behind.
  cap = 2;
  try {
    ISourceManager* manager = nullptr;
    const int32_t got = GetSourceManagerInterface(id, manager);
    if (got != kQuixOk)
      return got;
    void* face = nullptr;
    if (!manager->QueryInterface(kIdSourceManagerStatus, &face) || !face)
      return kQuixErrFail;
    auto* status = static_cast<ISourceManagerStatus*>(face);
    status->GetPushPullStatus(cap);
    status->Release();
    return kQuixOk;
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixManager::CreateSource(unsigned char (&id)[16], const uint16_t* name, ISource** out)
{
  try {
    if (!out || *out)
      return kQuixErrInvalidArg;
    ISourceManager* manager = nullptr;
    const int32_t got = GetSourceManagerInterface(id, manager);
    if (got != kQuixOk)
      return got;
    return manager->CreateSource(name, out);
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixManager::EnumSources(unsigned char (&id)[16], IEnumSource** out)
{
  try {
    if (!out || *out)
      return kQuixErrInvalidArg;
    ISourceManager* manager = nullptr;
    const int32_t got = GetSourceManagerInterface(id, manager);
    if (got != kQuixOk)
      return got;
    return manager->EnumSources(out);
  } catch (...) {
    return kQuixErrException;
  }
}

// Answers kQuixOk even if no manager was started; kQuixErrFail means only that the plug-ins could
// not be enumerated.
template <class F> int32_t CQuixManager::forEachStarted(F f)
{
  IEnumSourceManager* e = nullptr;
  if (EnumSupportedSourceManagers(&e) != kQuixOk || !e)
    return kQuixErrFail;
  CPropSourceManager r;
  QuixSetHeader(r);
  e->Reset();
  while (e->Next(&r.hdr) == kQuixOk) {
    ISourceManager* manager = nullptr;
    if (GetSourceManagerInterface(r.id, manager) == kQuixOk) {
      try {
        f(manager);
      } catch (...) {
        // One plug-in's failure does not keep the others from hearing it.
      }
    }
  }
  e->Release();
  return kQuixOk;
}

int32_t CQuixManager::SetApplicationName(const uint16_t* name)
{
  if (!name)
    return kQuixErrInvalidArg;
  try {
    return forEachStarted([&](ISourceManager* m) { m->SetApplicationName(name); });
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixManager::SetSupportedFileFormats(IFileFormat* formats)
{
  if (!formats)
    return kQuixErrInvalidArg;
  try {
    return forEachStarted([&](ISourceManager* m) { m->SetSupportedFileFormats(formats); });
  } catch (...) {
    return kQuixErrException;
  }
}

int32_t CQuixManager::AddLaunchFolder(const uint16_t* path)
{
  if (!path)
    return kQuixErrInvalidArg;
  try {
    bool taken = false;
    forEachStarted([&](ISourceManager* m) {
      void* face = nullptr;
      if (m->QueryInterface(kIdSourceLaunchFolders, &face) && face) {
        auto* folders = static_cast<ISourceLaunchFolders*>(face);
        // The call stands left of the "or" so that each manager is offered the folder; with taken
        // first, the offers would stop after one success. If the first manager accepts and the
        // second refuses, taken stays true.
        taken = folders->AddLaunchFolder(path) == kQuixOk || taken;
        folders->Release();
      }
    });
    return taken ? kQuixOk : kQuixErrFail;
  } catch (...) {
    return kQuixErrException;
  }
}
