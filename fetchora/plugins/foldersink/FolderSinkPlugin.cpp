// FolderSinkPlugin.cpp - the folder sink plug-in: downloads land in plain folders and stay there.
//
// A source manager with push/pull status 1 (a sink) and one source,
// "FolderSink", shown as "Folder". The engine copies the media into their
// target folders itself; importing leaves them there. Its naming options
// offer sequence numbers with blank name and date separators; its log
// settings name a new file "download-yyyymmddThhmmss.xml" in
// $XDG_DATA_HOME/fetchora/logs (made, 0700, when missing) with flags
// 0x01|0x10|0x20|0x80.
//
// STAND-IN until the preference store of the folder sink lands: no
// utility handler (preferences as an XML property list in
// $XDG_CONFIG_HOME/fetchora, the default target folder), so the "delete
// originals" preference is off and Import never calls the delete callback.
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/plugins/QuixCounted.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace {

const uint8_t kManagerId[16] = {0x3c, 0x1f, 0x0a, 0x52, 0x8e, 0x24, 0x4b, 0x61,
                                0x9d, 0x07, 0xe2, 0x5a, 0x41, 0xc8, 0x76, 0x13};
const char kSourceName[] = "FolderSink";
const char kDisplayName[] = "Folder";
constexpr uint32_t kLogFlags = 0x01 | 0x10 | 0x20 | 0x80;

// UTF-8 to the contract's zero-terminated UTF-16; false when it does not fit.
bool PutText(uint16_t* dst, int capacity, const std::string& utf8)
{
  std::u16string units;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= utf8.size())
      return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(utf8[i + k]);
      if ((d & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  if (capacity <= 0 || units.size() >= static_cast<std::size_t>(capacity))
    return false;
  std::copy(units.begin(), units.end(), dst);
  dst[units.size()] = 0;
  return true;
}

// $XDG_DATA_HOME (an absolute path), else ~/.local/share.
std::string DataHome()
{
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/')
    return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "") + "/.local/share";
}

using QuixPlugins::Counted;
using QuixPlugins::Counted1;

class Naming : public Counted<ISinkNamingOptions> {
public:
  int32_t SetTGLExtensions(const uint16_t*) override { return kQuixOk; }
  int32_t SetDynamicExtensions(const uint16_t*) override { return kQuixOk; }
  int32_t GetSequenceNumbersOffered(bool* offered) override
  {
    if (!offered)
      return kQuixErrInvalidArg;
    *offered = true;
    return kQuixOk;
  }
  int32_t GetDateSeparator(char* separator) override
  {
    if (!separator)
      return kQuixErrInvalidArg;
    *separator = ' ';
    return kQuixOk;
  }
  int32_t GetNameSeparator(char* separator) override
  {
    if (!separator)
      return kQuixErrInvalidArg;
    *separator = ' ';
    return kQuixOk;
  }
  int32_t GetNamingText(uint16_t* buffer, int32_t maxChars) override
  {
    if (!buffer || maxChars <= 0)
      return kQuixErrInvalidArg;
    buffer[0] = 0;
    return kQuixOk;
  }
};

class Info : public Counted<ISinkInfo> {
public:
  int32_t GetFileFormats(IFileFormat** out) override
  {
    if (out)
      *out = nullptr;
    return kQuixErrFail;
  }
  int32_t GetStateInfo(ISinkStateInfo** out) override
  {
    if (out)
      *out = nullptr;
    return kQuixOk;
  }
  int32_t GetApplicationInterface(void** out) override
  {
    if (out)
      *out = nullptr;
    return kQuixOk;
  }
  int32_t GetCapabilityFlags(int32_t* flags) override
  {
    if (!flags)
      return kQuixErrInvalidArg;
    *flags = 0;
    return kQuixOk;
  }
  int32_t GetUtilHandler(ISinkUtilHandler** out) override
  {
    if (out)
      *out = nullptr;
    return kQuixOk;
  }
};

class LogCallbacks : public Counted<IQXFLogCallbacks> {
public:
  int32_t GetLogSettings(uint16_t* path, int32_t maxChars, uint32_t* flags) override
  {
    if (!path || !flags || maxChars <= 0)
      return kQuixErrInvalidArg;
    *flags = kLogFlags;
    std::string folder = DataHome();
    for (const char* part : {"/fetchora", "/logs"}) {
      folder += part;
      ::mkdir(folder.c_str(), 0700);
    }
    const time_t now = ::time(nullptr);
    struct tm local {};
    char name[64] = "download.xml";
    if (::localtime_r(&now, &local))
      std::strftime(name, sizeof name, "download-%Y%m%dT%H%M%S.xml", &local);
    return PutText(path, maxChars, folder + "/" + name) ? kQuixOk : kQuixErrFail;
  }
  int32_t GetItemCustomData(CPropSinkMediaItem2*, IEnumArbitraryData** out) override
  {
    if (out)
      *out = nullptr;
    return kQuixOk;
  }
  int32_t GetSessionCustomData(IEnumArbitraryData** out) override
  {
    if (out)
      *out = nullptr;
    return kQuixOk;
  }
};

// The files already stand in their target folders: importing them is done.
class Importer : public Counted<ISinkImport> {
public:
  int32_t Import(ISinkEnumMediaItem* items, int32_t& count, void*, QuixDeleteProc) override
  {
    if (!items)
      return kQuixErrInvalidArg;
    int32_t listed = 0;
    if (items->GetCount(&listed) == kQuixOk && listed >= 0)
      count = listed;
    return kQuixOk;
  }
};

class Source : public Counted<ISource> {
public:
  int32_t EnumMediaItems(int32_t, IEnumMediaItem** out, bool) override
  {
    if (out)
      *out = nullptr;
    return kQuixErrFail;
  }
  int32_t ShowUI(void*, IEnumMediaItem**) override { return kQuixErrFail; }

protected:
  bool answer(int32_t id, void** out) override
  {
    switch (id) {
    case kIdSinkInfo:
      return give(new Info, out);
    case kIdSinkNamingOptions:
      return give(new Naming, out);
    case kIdQXFLogCallbacks:
      return give(new LogCallbacks, out);
    case kIdSinkImport:
      return give(new Importer, out);
    default:
      return false;
    }
  }
};

class SourceEnumerator : public Counted<IEnumSource> {
public:
  int32_t GetCount(int32_t* count) override
  {
    if (!count)
      return kQuixErrInvalidArg;
    *count = 1;
    return kQuixOk;
  }
  int32_t Next(CProp* record) override
  {
    if (!QuixHeaderIs<CPropSource>(record))
      return kQuixErrInvalidArg;
    if (mDone)
      return kQuixEnumEnd;
    auto* r = reinterpret_cast<CPropSource*>(record);
    const CProp hdr = r->hdr;
    std::memset(r, 0, sizeof(*r));
    r->hdr = hdr;
    PutText(r->name, kQuixNameUnits, kSourceName);
    PutText(r->displayName, kQuixNameUnits, kDisplayName);
    PutText(r->managerDescription, kQuixDescriptionUnits, "Downloads into folders");
    std::memcpy(r->sourceManagerId, kManagerId, 16);
    mDone = true;
    return kQuixOk;
  }
  int32_t Reset() override
  {
    mDone = false;
    return kQuixOk;
  }

private:
  bool mDone = false;
};

class Status : public Counted<ISourceManagerStatus> {
public:
  int32_t GetPushPullStatus(eSourceManagerCap& status) override
  {
    status = 1;
    return kQuixOk;
  }
};

class Manager : public Counted<ISourceManager> {
public:
  int32_t Start() override { return kQuixOk; }
  int32_t EnumSources(IEnumSource** out) override
  {
    if (!out || *out)
      return kQuixErrInvalidArg;
    *out = Counted1(new SourceEnumerator);
    return kQuixOk;
  }
  int32_t CreateSource(const uint16_t* name, ISource** out) override
  {
    if (!out || *out || !name)
      return kQuixErrInvalidArg;
    std::size_t i = 0;
    for (; kSourceName[i] && name[i] == static_cast<uint16_t>(kSourceName[i]); ++i) {
    }
    if (kSourceName[i] || name[i])
      return kQuixErrFail;
    *out = Counted1(new Source);
    return kQuixOk;
  }
  int32_t SetSupportedFileFormats(IFileFormat*) override { return kQuixOk; }
  int32_t SetApplicationName(const uint16_t*) override { return kQuixOk; }

protected:
  bool answer(int32_t id, void** out) override
  {
    return id == kIdSourceManagerStatus && give(new Status, out);
  }
};

class PluginInfo : public Counted<IFxPluginInfo> {
public:
  int32_t GetName(uint16_t* buffer, int32_t maxChars) override
  {
    if (!buffer || maxChars <= 0)
      return kQuixErrInvalidArg;
    return PutText(buffer, maxChars + 1, kDisplayName) ? kQuixOk : kQuixErrFail;
  }
  int32_t GetType() override { return 1; }
  int32_t GetID(uint8_t* id) override
  {
    std::memcpy(id, kManagerId, 16);
    return kQuixOk;
  }
  int32_t Initialize() override { return kQuixOk; }
  int32_t Terminate() override { return kQuixOk; }
};

class Root : public Counted<IFxBase> {
protected:
  bool answer(int32_t id, void** out) override
  {
    if (id == kIdFxPluginInfo)
      return give(new PluginInfo, out);
    if (id == kIdSourceManager)
      return give(new Manager, out);
    return false;
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void FxPluginMain(IFxBase** root)
{
  if (root)
    *root = Counted1(new Root);
}
