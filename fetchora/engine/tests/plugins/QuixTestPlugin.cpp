// QuixTestPlugin.cpp - a sink (QUIX_TEST_SINK) or a device source manager (QUIX_TEST_DEVICES) for the engine tests.
#include "fetchora/engine/QuixInterfaces.h"
#include "fetchora/engine/tests/plugins/QuixTestControl.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Builds one plug-in, a sink or a device source manager, chosen when compiling by QUIX_TEST_SINK.
// The host enters at FxPluginMain and asks the root object for the plug-in info or the source
// manager; the manager creates Source objects, which give enumerators and further interfaces.
// Objects are reference counted through Counted and reach the caller with one reference that it
// must release. The tests steer and observe all this through gControl, whose members are atomic
// because a test thread may change them during a plug-in call.
QuixTestControl gControl;

// Cuts the text to capacity - 1 units and adds a zero: with capacity 4, "Shot" becomes "Sho". The
// zero is written in any case, so capacity must be at least 1.
void Put(uint16_t* dst, int capacity, const char* s)
{
  int i = 0;
  for (; s[i] && i + 1 < capacity; ++i)
    dst[i] = static_cast<unsigned char>(s[i]);
  dst[i] = 0;
}

// Keeps the low byte of each unit, enough for the ASCII names used here; null gives an empty
// string.
std::string Narrow(const uint16_t* s)
{
  std::string out;
  for (; s && *s; ++s)
    out.push_back(static_cast<char>(*s));
  return out;
}

// The count starts at 0, so whoever makes an object must call AddRef before handing it out. The
// Release that reaches 0 deletes it. Constructor and destructor keep liveObjects in step, so a
// test can compare the number before and after an operation to find an unreleased object.
template <class I> class Counted : public I {
public:
  Counted() { ++gControl.liveObjects; }
  virtual ~Counted() { --gControl.liveObjects; }
  bool QueryInterface(int32_t id, void** out) override
  {
    if (id == kIdFxBase) {
      *out = static_cast<I*>(this);
      this->AddRef();
      return true;
    }
    // Other ids go to the derived class; its answer must set the pointer to null when it returns
    // false.
    return answer(id, out);
  }
  int32_t AddRef() override { return ++mRefs; }
  int32_t Release() override
  {
    // The new count is kept in a local because the member is gone after the delete.
    const int32_t now = --mRefs;
    if (now == 0)
      delete this;
    return now;
  }

protected:
  virtual bool answer(int32_t, void** out)
  {
    *out = nullptr;
    return false;
  }
  template <class T> static bool give(T* object, void** out)
  {
    object->AddRef();
    *out = object;
    return true;
  }

private:
  std::atomic<int32_t> mRefs{0};
};

// An enumerator over records of one kind; records with an interface get a
// fresh object each time they are handed out.
template <class E, class R> class Enumerator : public Counted<E> {
public:
  // With failAtEnd the records are still all handed out and only the call after the last one
  // fails, so the caller already holds items to release by then.
  explicit Enumerator(std::vector<R> records, bool failAtEnd = false)
      : mRecords(std::move(records)), mFailAtEnd(failAtEnd)
  {
  }
  int32_t GetCount(int32_t* count) override
  {
    *count = static_cast<int32_t>(mRecords.size());
    return kQuixOk;
  }
  int32_t Next(CProp* record) override
  {
    if (mPos >= mRecords.size())
      return mFailAtEnd ? kQuixErrFail : kQuixEnumEnd;
    // The caller must prepare the header for this record kind. A mismatch copies nothing and does
    // not advance, since copying sizeof(R) bytes into another kind of record could overrun it.
    if (!QuixHeaderIs<R>(record))
      return kQuixErrInvalidArg;
    std::memcpy(static_cast<void*>(record), &mRecords[mPos++], sizeof(R));
    fill(*reinterpret_cast<R*>(record));
    return kQuixOk;
  }
  int32_t Reset() override
  {
    mPos = 0;
    return kQuixOk;
  }

private:
  void fill(R&);
  std::vector<R> mRecords;
  std::size_t mPos = 0;
  bool mFailAtEnd;
};

class MediaItem : public Counted<IMediaItem> {
public:
  explicit MediaItem(bool folder) : mFolder(folder) {}
  int32_t EnumMediaItems(int32_t kind, IEnumMediaItem** out, bool) override;
  int32_t Download(const uint16_t*, int32_t, QuixProgressProc progress) override
  {
    // Reports 50 once and writes no file. A callback that returns 0, or no callback, ends as
    // cancelled.
    int32_t percent = 50;
    return progress && progress(percent) ? kQuixOk : kQuixErrCancelled;
  }
  int32_t Delete() override { return kQuixErrNotDeleted; }
  int32_t GetThumbnailSize(int32_t*) override { return kQuixErrFail; }
  int32_t GetThumbnailData(void*, int32_t) override { return kQuixErrFail; }

private:
  bool mFolder;
};

// Item type 0 marks a folder, and only such an object can list contents. The reference taken here
// belongs to the receiver of the record.
template <> void Enumerator<IEnumMediaItem, CPropMediaItem>::fill(CPropMediaItem& r)
{
  r.mediaItem = new MediaItem(r.itemType == 0);
  r.mediaItem->AddRef();
}
template <> void Enumerator<IEnumSource, CPropSource>::fill(CPropSource&) {}

// The record is zeroed first, so its mediaItem stays null until an enumerator fills in the copy it
// hands out.
CPropMediaItem Item(const char* name, int32_t type)
{
  CPropMediaItem r{};
  QuixSetHeader(r);
  r.itemType = type;
  Put(r.itemName, kQuixNameUnits, name);
  // Needs more than 32 bits: cut to that width it would read 1.
  r.fileDateTime = 0x1'0000'0001LL;
  return r;
}

// The foldersFail switch is read when the enumerator is made; changing it later does not affect
// one already handed out.
IEnumMediaItem* Folders(int n)
{
  std::vector<CPropMediaItem> records;
  for (int i = 0; i < n; ++i)
    records.push_back(Item(i == 0 ? "100TEST" : "101TEST", 0));
  auto* e = new Enumerator<IEnumMediaItem, CPropMediaItem>(records, gControl.foldersFail.load() != 0);
  e->AddRef();
  return e;
}

// A folder holds one sub-folder and the picture OWN.JPG; BELOW.JPG lies
// further down, so only a listing of all its media gives it.
int32_t MediaItem::EnumMediaItems(int32_t kind, IEnumMediaItem** out, bool)
{
  if (!mFolder)
    return kQuixErrFail;
  // Each sub-folder is again a folder with one sub-folder, so a caller that follows them all the
  // way down never reaches an end.
  if (kind == kEnumFolders) {
    *out = Folders(1);
    return kQuixOk;
  }
  if (kind != kEnumTopLevelMedia && kind != kEnumAllMedia)
    return kQuixErrFail;
  std::vector<CPropMediaItem> records = {Item("OWN.JPG", kMediaItemImage)};
  if (kind == kEnumAllMedia)
    records.push_back(Item("BELOW.JPG", kMediaItemImage));
  auto* e = new Enumerator<IEnumMediaItem, CPropMediaItem>(records);
  e->AddRef();
  *out = e;
  return kQuixOk;
}

class MediaCount : public Counted<ISourceMediaCount> {
public:
  int32_t GetMediaCount(uint32_t& count) override
  {
    // The same switch sets the length of Source's media listing, so count and listing agree while
    // it is unchanged.
    count = static_cast<uint32_t>(gControl.mediaCount.load());
    return kQuixOk;
  }
};

class SinkNaming : public Counted<ISinkNamingOptions> {
public:
  int32_t SetTGLExtensions(const uint16_t*) override { return kQuixOk; }
  int32_t SetDynamicExtensions(const uint16_t*) override { return kQuixOk; }
  int32_t GetSequenceNumbersOffered(bool* offered) override
  {
    *offered = true;
    return kQuixOk;
  }
  int32_t GetDateSeparator(char* c) override
  {
    *c = '-';
    return kQuixOk;
  }
  int32_t GetNameSeparator(char* c) override
  {
    *c = '_';
    return kQuixErrFail; // not used: the caller keeps its default
  }
  int32_t GetNamingText(uint16_t* buffer, int32_t maxChars) override
  {
    Put(buffer, maxChars, "Shot date");
    return kQuixOk;
  }
};

class SinkInfo : public Counted<ISinkInfo> {
public:
  int32_t GetFileFormats(IFileFormat** out) override
  {
    *out = nullptr;
    return kQuixErrFail;
  }
  // Succeeds with a null pointer, so the result code alone does not tell the caller that there is
  // an object.
  int32_t GetStateInfo(ISinkStateInfo** out) override
  {
    *out = nullptr;
    return kQuixOk;
  }
  int32_t GetApplicationInterface(void** out) override
  {
    *out = nullptr;
    return kQuixOk;
  }
  int32_t GetCapabilityFlags(int32_t* flags) override
  {
    *flags = 0x05;
    return kQuixOk;
  }
  int32_t GetUtilHandler(ISinkUtilHandler** out) override
  {
    *out = nullptr;
    return kQuixOk;
  }
};

class SinkManager : public Counted<ISinkManager> {};

class Source : public Counted<ISource> {
public:
  explicit Source(bool sink) : mSink(sink) {}
  int32_t EnumMediaItems(int32_t kind, IEnumMediaItem** out, bool) override
  {
    // Counted before the kind is looked at, so folder listings count too.
    ++gControl.enumMediaCalls;
    if (kind == kEnumFolders) {
      *out = Folders(2);
      return kQuixOk;
    }
    std::vector<CPropMediaItem> records;
    // Even positions are pictures and odd ones videos: a mediaCount of 3 gives two pictures and
    // one video.
    for (int i = 0; i < gControl.mediaCount.load(); ++i)
      records.push_back(Item(i % 2 ? "CLIP.MOV" : "IMG.JPG", i % 2 ? kMediaItemVideo : kMediaItemImage));
    auto* e = new Enumerator<IEnumMediaItem, CPropMediaItem>(records);
    e->AddRef();
    *out = e;
    return kQuixOk;
  }
  int32_t ShowUI(void*, IEnumMediaItem**) override { return kQuixErrCancelled; }

protected:
  // A sink and a device answer different ids; asking one for the other's interface gives null and
  // false.
  bool answer(int32_t id, void** out) override
  {
    if (!mSink && id == kIdSourceMediaCount)
      return give(new MediaCount, out);
    if (mSink && id == kIdSinkInfo)
      return give(new SinkInfo, out);
    if (mSink && id == kIdSinkNamingOptions)
      return give(new SinkNaming, out);
    if (mSink && id == kIdSinkManager)
      return give(new SinkManager, out);
    *out = nullptr;
    return false;
  }

private:
  bool mSink;
};

CPropSource SourceRecord(const char* name, const char* display, int32_t type, const uint8_t* manager)
{
  CPropSource r{};
  QuixSetHeader(r);
  Put(r.name, kQuixNameUnits, name);
  Put(r.displayName, kQuixNameUnits, display);
  r.sourceType = type;
  std::memcpy(r.sourceManagerId, manager, 16);
  return r;
}

#ifdef QUIX_TEST_SINK
// The same id goes into the source records and PluginInfo::GetID, so a source can be matched to
// its plug-in. The two builds must keep different ids.
const uint8_t kId[16] = {0x51, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const char kName[] = "Test Sink";
const eSourceManagerCap kPushPull = 1;
std::vector<CPropSource> Sources()
{
  return {SourceRecord("TestSink", "Test Application", 0, kId)};
}
#else
const uint8_t kId[16] = {0x52, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const char kName[] = "Test Devices";
const eSourceManagerCap kPushPull = 2;
std::vector<CPropSource> Sources()
{
  return {SourceRecord("cam1", "Camera", kSourceCamera, kId), SourceRecord("scan1", "Scanner", kSourceScanner, kId),
          SourceRecord("phone1", "Phone", kSourceMobile, kId)};
}
#endif

class Status : public Counted<ISourceManagerStatus> {
public:
  int32_t GetPushPullStatus(eSourceManagerCap& status) override
  {
    status = kPushPull;
    return kQuixOk;
  }
};

class Manager : public Counted<ISourceManager> {
public:
  int32_t Start() override { return kQuixOk; }
  int32_t EnumSources(IEnumSource** out) override
  {
    auto* e = new Enumerator<IEnumSource, CPropSource>(Sources());
    e->AddRef();
    *out = e;
    return kQuixOk;
  }
  int32_t CreateSource(const uint16_t* name, ISource** out) override
  {
    ++gControl.createCalls;
    // Holds the calling thread until the test clears blockCreate. Once inCreate reads 1 the test
    // knows the call is under way and can act while it is held.
    while (gControl.blockCreate.load()) {
      gControl.inCreate.store(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gControl.inCreate.store(0);
    // Read after the wait, so a test can still decide the outcome while the call is held.
    if (gControl.missing.load())
      return kQuixErrFail;
    for (const CPropSource& s : Sources()) {
      if (Narrow(s.name) == Narrow(name)) {
        // Only the device build has the value 2, so the sink build makes its Source with true.
        auto* source = new Source(kPushPull != 2);
        source->AddRef();
        *out = source;
        return kQuixOk;
      }
    }
    return kQuixErrFail;
  }
  int32_t SetSupportedFileFormats(IFileFormat*) override { return kQuixOk; }
  int32_t SetApplicationName(const uint16_t*) override { return kQuixOk; }

protected:
  bool answer(int32_t id, void** out) override
  {
    if (id == kIdSourceManagerStatus)
      return give(new Status, out);
    *out = nullptr;
    return false;
  }
};

class PluginInfo : public Counted<IFxPluginInfo> {
public:
  int32_t GetName(uint16_t* buffer, int32_t maxChars) override
  {
    // Writes up to maxChars units plus the zero, so the buffer must hold maxChars + 1;
    // GetNamingText counts the zero within maxChars.
    Put(buffer, maxChars + 1, kName);
    return kQuixOk;
  }
  int32_t GetType() override { return 1; }
  int32_t GetID(uint8_t* id) override
  {
    std::memcpy(id, kId, 16);
    return kQuixOk;
  }
  int32_t Initialize() override
  {
    ++gControl.initializeCalls;
    return kQuixOk;
  }
  int32_t Terminate() override
  {
    ++gControl.terminateCalls;
    return kQuixOk;
  }
};

// Each query makes a new object, so two managers share nothing but gControl.
class Root : public Counted<IFxBase> {
protected:
  bool answer(int32_t id, void** out) override
  {
    if (id == kIdFxPluginInfo)
      return give(new PluginInfo, out);
    if (id == kIdSourceManager)
      return give(new Manager, out);
    *out = nullptr;
    return false;
  }
};

} // namespace

// C linkage and default visibility keep the plain name available for lookup at run time, even in a
// build that hides symbols by default.
extern "C" __attribute__((visibility("default"))) void FxPluginMain(IFxBase** root)
{
  auto* r = new Root;
  r->AddRef();
  *root = r;
}

extern "C" __attribute__((visibility("default"))) QuixTestControl* QuixTestControlBlock()
{
  // Points to a static of this library: it is not the caller's to free and is valid only while the
  // library stays loaded.
  return &gControl;
}
