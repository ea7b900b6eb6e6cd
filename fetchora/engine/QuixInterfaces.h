// QuixInterfaces.h - the contract between the download engine and its source and sink plug-ins.
//
// A plug-in is a shared object that exports the C function "FxPluginMain",
// which stores a root object with one reference in its argument. Every
// object crossing the boundary is an abstract class whose operations are
// called only through their virtual slots, in the order declared here;
// QueryInterface takes a small integer id. Data cross in CProp records that
// begin with a version and a size, which the receiver checks before it reads
// anything else.
//
// Integers are fixed 32-bit ("long" of the contract is int32_t); texts are
// zero-terminated host-order UTF-16 in fixed arrays. Records that only live
// in memory and carry a pointer use the natural 64-bit layout, so their sizes
// differ from the 32-bit ones: CPropMediaItem is 1072 bytes,
// CPropSinkMediaItem2 2112 and the arbitrary-data record 24. Engine and
// plug-ins are built together, so both sides use these sizes.
//
// Slots the engine never calls have a default body answering kQuixErrFail,
// so a plug-in overrides only what it offers.
//
// This header is shared with the plug-ins: it uses nothing but the standard
// library.
#ifndef FETCHORA_ENGINE_QUIXINTERFACES_H
#define FETCHORA_ENGINE_QUIXINTERFACES_H

#include <cstddef>
#include <cstdint>

//===-- Result codes ------------------------------------------------------===//

// 0 and kQuixNotFound are successes; values with the top bit set are failures.
constexpr int32_t QuixCode(uint32_t v) { return static_cast<int32_t>(v); }
constexpr int32_t kQuixOk = 0;
constexpr int32_t kQuixNotFound = QuixCode(0x40000001u);
constexpr int32_t kQuixErrFail = QuixCode(0xC0000002u);
constexpr int32_t kQuixErrCountUnknown = QuixCode(0xC0000003u);
constexpr int32_t kQuixErrException = QuixCode(0xC0000005u);
constexpr int32_t kQuixErrNoMemory = QuixCode(0xC0000006u);
constexpr int32_t kQuixErrCancelled = QuixCode(0xC0000008u);
constexpr int32_t kQuixErrInvalidArg = QuixCode(0xC000000Au);
constexpr int32_t kQuixErrNoSourceManager = QuixCode(0xC000000Bu);
constexpr int32_t kQuixErrNotStarted = QuixCode(0xC000000Cu);
constexpr int32_t kQuixErrVideoTolerated = QuixCode(0xC000000Du);
constexpr int32_t kQuixErrDeviceFailed = QuixCode(0xC000000Eu);
constexpr int32_t kQuixErrSinkBusy = QuixCode(0xC000000Fu);
constexpr int32_t kQuixErrNotDeleted = QuixCode(0xC0000010u);
constexpr int32_t kQuixErrDiskFull = QuixCode(0xC0000011u);
constexpr int32_t kQuixErrSinkLaunch = QuixCode(0xC3000001u);
constexpr int32_t kQuixErrPaperJam = QuixCode(0xC3000003u);
constexpr int32_t kQuixErrTrayEmpty = QuixCode(0xC3000004u);
constexpr int32_t kQuixErrInvalidFile = QuixCode(0xC4000002u);
constexpr int32_t kQuixErrFileTooLarge = QuixCode(0xC4000003u);
constexpr int32_t kQuixErrSinkRefused = QuixCode(0xC4000004u);
constexpr int32_t kQuixErrSinkStopped = QuixCode(0xC4000005u);
constexpr int32_t kQuixEnumEnd = QuixCode(0xD0000001u);

//===-- Interface ids -----------------------------------------------------===//

enum eQuixInterfaceId : int32_t {
  kIdFxBase = 0,
  kIdFxPluginInfo = 1,
  kIdSourceManager = 2,
  kIdSourceMediaCount = 5,
  kIdMediaItemDetails = 7,
  kIdEnum = 8,
  kIdEnumSourceManager = 9,
  kIdSourceManagerStatus = 13,
  kIdSinkImport = 14,
  kIdSinkInfo = 17,
  kIdSinkEnumMediaItem = 20,
  kIdSinkUICapabilities = 25,
  kIdSinkAdvancedCapabilities = 27,
  kIdQXFLogCallbacks = 32,
  kIdSinkPreferences = 33,
  kIdSinkDuplicateInfo = 34,
  kIdSinkImportWindow = 35,
  kIdSinkManager = 36,
  kIdSinkImportMessages = 37,
  kIdDisplayMsgHandler2 = 38,
  kIdQXFPostProcessing = 48,
  kIdSinkNamingOptions = 49,
  kIdSinkProgressSupport = 64,
  kIdQXFPostProcessingExtra = 66,
  kIdSinkMessageSupport = 82,
  kIdTagSupport = 83,
  // Our own: a source manager that also lists folders the program was
  // started with (the volume source).
  kIdSourceLaunchFolders = 96,
};

//===-- Values ------------------------------------------------------------===//

// Push/pull status of a source manager: 1 or 4 the sink's, bit 2 devices to
// download from; 2 is assumed when a manager cannot be asked.
typedef int32_t eSourceManagerCap;

// Flags of IMediaItem::Download. Our own: the caller flushes the copy
// before it relies on it and moves it on into a folder it flushes, so the
// source only starts the copy's write-back.
enum : int32_t { kDownloadCallerFlushes = 0x1 };

// Kinds of EnumMediaItems.
enum : int32_t { kEnumTopLevelMedia = 7, kEnumAllMedia = 15, kEnumFolders = 16 };

// itemType of CPropMediaItem.
enum eMediaItemType : int32_t { kMediaItemImage = 1, kMediaItemAudio = 2, kMediaItemVideo = 4 };

// sourceType of CPropSource.
enum : int32_t {
  kSourceCamera = 1,
  kSourceMobile = 2,
  kSourceScanner = 3,
  kSourceVolume = 6,
  kSourceOwnWindow = 8,
};
// sourceClass 2: the source always counts as present.
enum : int32_t { kSourceClassAlwaysPresent = 2 };

//===-- Records -----------------------------------------------------------===//

constexpr int kQuixNameUnits = 260;
constexpr int kQuixDescriptionUnits = 1024;

struct CProp {
  int32_t version;
  int32_t size;
};

class IMediaItem;
class ISinkMediaInfo;

struct CPropSourceManager {
  enum { kVersion = 1, kSize = 548 };
  CProp hdr;
  uint16_t name[kQuixNameUnits];
  int32_t type;
  uint8_t id[16];
};

struct CPropSource {
  enum { kVersion = 2, kSize = 3640 };
  CProp hdr;
  uint16_t name[kQuixNameUnits];        // identifier, passed to CreateSource
  uint16_t displayName[kQuixNameUnits]; // shown in the device list
  uint16_t managerDescription[kQuixDescriptionUnits];
  uint16_t fourthText[kQuixNameUnits]; // carried
  int32_t sourceType;
  int32_t sourceClass;
  uint8_t sourceManagerId[16];
};

struct CPropMediaItem {
  enum { kVersion = 3, kSize = 1072 };
  CProp hdr;
  int32_t reserved; // carried
  int32_t itemType;
  uint16_t itemName[kQuixNameUnits];
  uint16_t secondText[kQuixNameUnits]; // carried
  int64_t fileDateTime;                // seconds since 1970; 0 = not known
  IMediaItem* mediaItem;               // one reference, released by the receiver
};

struct CPropSinkMediaItem {
  enum { kVersion = 3, kSize = 2100 };
  CProp hdr;
  uint32_t mediaId;
  int32_t reserved;
  int32_t orientation; // 0 none, 1 a quarter turn, 2 three quarters, 3 half
  uint16_t nameOnDevice[kQuixNameUnits];
  uint16_t fileName[kQuixNameUnits];
  uint16_t folder[kQuixNameUnits];
  uint16_t fifthText[kQuixNameUnits];
};

struct CPropSinkMediaItem2 {
  enum { kVersion = 3, kSize = 2112 };
  CProp hdr;
  uint32_t mediaId;
  int32_t reserved;
  int32_t orientation;
  uint16_t nameOnDevice[kQuixNameUnits];
  uint16_t fileName[kQuixNameUnits];
  uint16_t folder[kQuixNameUnits];
  uint16_t fifthText[kQuixNameUnits];
  ISinkMediaInfo* mediaInfo; // owned by the engine's list
};

struct CPropTagInfo {
  enum { kVersion = 3, kSize = 2064 };
  CProp hdr;
  uint16_t tagName[kQuixDescriptionUnits];
  int32_t value1;
  int32_t value2;
};

struct CPropFileFormat {
  enum { kVersion = 4, kSize = 28 };
  CProp hdr;
  uint16_t extension[8];
  int32_t mediaType;
};

// A chunk of free data; only the size field is checked.
struct CPropArbitraryData {
  enum { kSize = 24 };
  int32_t unused;
  int32_t size;
  int32_t capacity;
  void* buffer;
};

static_assert(sizeof(CPropSourceManager) == CPropSourceManager::kSize);
static_assert(offsetof(CPropSourceManager, type) == 528 && offsetof(CPropSourceManager, id) == 532);
static_assert(sizeof(CPropSource) == CPropSource::kSize);
static_assert(offsetof(CPropSource, managerDescription) == 1048 && offsetof(CPropSource, sourceType) == 3616 &&
              offsetof(CPropSource, sourceManagerId) == 3624);
static_assert(sizeof(CPropMediaItem) == CPropMediaItem::kSize);
static_assert(offsetof(CPropMediaItem, itemName) == 16 && offsetof(CPropMediaItem, fileDateTime) == 1056 &&
              offsetof(CPropMediaItem, mediaItem) == 1064);
static_assert(sizeof(CPropSinkMediaItem) == CPropSinkMediaItem::kSize);
static_assert(offsetof(CPropSinkMediaItem, folder) == 1060);
static_assert(sizeof(CPropSinkMediaItem2) == CPropSinkMediaItem2::kSize);
static_assert(offsetof(CPropSinkMediaItem2, mediaInfo) == 2104);
static_assert(sizeof(CPropTagInfo) == CPropTagInfo::kSize);
static_assert(sizeof(CPropFileFormat) == CPropFileFormat::kSize);
static_assert(sizeof(CPropArbitraryData) == CPropArbitraryData::kSize);

// True when the record's header names this version and size.
template <class R> bool QuixHeaderIs(const CProp* p)
{
  return p && p->version == R::kVersion && p->size == R::kSize;
}
template <class R> void QuixSetHeader(R& r)
{
  r.hdr.version = R::kVersion;
  r.hdr.size = R::kSize;
}

//===-- Interfaces --------------------------------------------------------===//

#define QUIX_UNUSED_SLOT(n)                                                                                          \
  virtual int32_t Slot##n() { return kQuixErrFail; }

class IFxBase {
public:
  // Stores the interface with one reference and answers true, or stores null.
  virtual bool QueryInterface(int32_t id, void** out) = 0;
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

protected:
  ~IFxBase() = default;
};

class IEnum : public IFxBase {
public:
  virtual int32_t GetCount(int32_t* count) = 0;
  // kQuixOk, kQuixEnumEnd when nothing is left, kQuixErrInvalidArg for a
  // record whose header does not match.
  virtual int32_t Next(CProp* record) = 0;
  virtual int32_t Reset() = 0;

protected:
  ~IEnum() = default;
};

class IEnumSourceManager : public IEnum {
protected:
  ~IEnumSourceManager() = default;
};
class IEnumSource : public IEnum {
protected:
  ~IEnumSource() = default;
};
class IEnumMediaItem : public IEnum {
protected:
  ~IEnumMediaItem() = default;
};
class IEnumArbitraryData : public IEnum {
protected:
  ~IEnumArbitraryData() = default;
};

class IFxPluginInfo : public IFxBase {
public:
  virtual int32_t GetName(uint16_t* buffer, int32_t maxChars) = 0;
  virtual int32_t GetType() = 0;
  virtual int32_t GetID(uint8_t* id) = 0;
  virtual int32_t Initialize() = 0;
  virtual int32_t Terminate() = 0;

protected:
  ~IFxPluginInfo() = default;
};

class IFileFormat;
class ISource;

class ISourceManager : public IFxBase {
public:
  virtual int32_t Start() = 0;
  virtual int32_t EnumSources(IEnumSource** out) = 0;
  virtual int32_t CreateSource(const uint16_t* name, ISource** out) = 0;
  QUIX_UNUSED_SLOT(6)
  QUIX_UNUSED_SLOT(7)
  virtual int32_t SetSupportedFileFormats(IFileFormat* formats) = 0;
  virtual int32_t SetApplicationName(const uint16_t* name) = 0;

protected:
  ~ISourceManager() = default;
};

class ISourceManagerStatus : public IFxBase {
public:
  virtual int32_t GetPushPullStatus(eSourceManagerCap& status) = 0;

protected:
  ~ISourceManagerStatus() = default;
};

// Our own: folders named at launch that a source manager should also list.
class ISourceLaunchFolders : public IFxBase {
public:
  // kQuixOk when the folder is listed from now on.
  virtual int32_t AddLaunchFolder(const uint16_t* path) = 0;

protected:
  ~ISourceLaunchFolders() = default;
};

class ISource : public IFxBase {
public:
  virtual int32_t EnumMediaItems(int32_t kind, IEnumMediaItem** out, bool flag) = 0;
  QUIX_UNUSED_SLOT(4)
  QUIX_UNUSED_SLOT(5)
  virtual int32_t ShowUI(void* parentWindow, IEnumMediaItem** items) = 0;

protected:
  ~ISource() = default;
};

class ISourceMediaCount : public IFxBase {
public:
  virtual int32_t GetMediaCount(uint32_t& count) = 0;

protected:
  ~ISourceMediaCount() = default;
};

// Reports progress in percent; 1 to go on, 0 to stop.
typedef int32_t (*QuixProgressProc)(int32_t& percent);

class IMediaItem : public IFxBase {
public:
  virtual int32_t EnumMediaItems(int32_t kind, IEnumMediaItem** out, bool flag) = 0;
  virtual int32_t Download(const uint16_t* folder, int32_t flags, QuixProgressProc progress) = 0;
  virtual int32_t Delete() = 0;
  virtual int32_t GetThumbnailSize(int32_t* size) = 0;
  // 32-bit width, 32-bit height, pixel data from byte 12 on.
  virtual int32_t GetThumbnailData(void* buffer, int32_t size) = 0;

protected:
  ~IMediaItem() = default;
};

class IMediaItemDetails : public IFxBase {
public:
  QUIX_UNUSED_SLOT(3)
  virtual int32_t GetPath(uint16_t* buffer, int32_t maxChars) = 0;
  QUIX_UNUSED_SLOT(5)
  virtual int32_t GetFileSize(uint32_t* size) = 0;

protected:
  ~IMediaItemDetails() = default;
};

class ISinkStateInfo;
class ISinkUtilHandler;

class ISinkInfo : public IFxBase {
public:
  virtual int32_t GetFileFormats(IFileFormat** out) = 0;
  virtual int32_t GetStateInfo(ISinkStateInfo** out) = 0;
  virtual int32_t GetApplicationInterface(void** out) = 0;
  virtual int32_t GetCapabilityFlags(int32_t* flags) = 0;
  virtual int32_t GetUtilHandler(ISinkUtilHandler** out) = 0;

protected:
  ~ISinkInfo() = default;
};

class ISinkThumbnailProvider : public IFxBase {
public:
  virtual int32_t GetThumbnail(const uint16_t* path, int32_t kind, void** image, int32_t width, int32_t height,
                               int64_t* date) = 0;
  virtual int32_t ReleaseThumbnail(void** image) = 0;

protected:
  ~ISinkThumbnailProvider() = default;
};

class IFileFormat : public IFxBase {
public:
  virtual int32_t Reset() = 0;
  virtual int32_t GetCount(int32_t* count) = 0;
  QUIX_UNUSED_SLOT(5)
  QUIX_UNUSED_SLOT(6)
  virtual int32_t Next(CPropFileFormat* record) = 0;

protected:
  ~IFileFormat() = default;
};

class ISinkNamingOptions : public IFxBase {
public:
  QUIX_UNUSED_SLOT(3)
  QUIX_UNUSED_SLOT(4)
  QUIX_UNUSED_SLOT(5)
  QUIX_UNUSED_SLOT(6)
  QUIX_UNUSED_SLOT(7)
  virtual int32_t SetTGLExtensions(const uint16_t* list) = 0;
  virtual int32_t SetDynamicExtensions(const uint16_t* list) = 0;
  virtual int32_t GetSequenceNumbersOffered(bool* offered) = 0;
  virtual int32_t GetDateSeparator(char* separator) = 0;
  virtual int32_t GetNameSeparator(char* separator) = 0;
  virtual int32_t GetNamingText(uint16_t* buffer, int32_t maxChars) = 0;

protected:
  ~ISinkNamingOptions() = default;
};

class ISinkStateInfo : public IFxBase {
public:
  virtual int32_t IsImported(const uint16_t* itemName, int32_t dateLow, int32_t dateHigh, uint32_t size,
                             int32_t reserved) = 0;

protected:
  ~ISinkStateInfo() = default;
};

class ISinkDuplicateInfo : public IFxBase {
public:
  QUIX_UNUSED_SLOT(3)
  virtual int32_t GetImportedFolder(const uint16_t* itemName, int32_t dateLow, int32_t dateHigh, uint32_t size,
                                    int32_t reserved, uint16_t* buffer, int32_t maxChars) = 0;

protected:
  ~ISinkDuplicateInfo() = default;
};

class ISinkUtilHandler : public IFxBase {
public:
  virtual int32_t ShowHelp(void* window) = 0;
  virtual int32_t GetPreferences(CProp* record) = 0;
  virtual int32_t SavePreferences(CProp* record) = 0;
  virtual int32_t GetString(int32_t id, uint16_t* buffer, int maxChars) = 0;

protected:
  ~ISinkUtilHandler() = default;
};

class ISinkPreferences : public IFxBase {
public:
  QUIX_UNUSED_SLOT(3)
  virtual int32_t GetPreferences(CProp* record) = 0;

protected:
  ~ISinkPreferences() = default;
};

class IUIOrderingOptionsEnum : public IEnum {
public:
  virtual int32_t Set(CProp* record) = 0;

protected:
  ~IUIOrderingOptionsEnum() = default;
};

class IFxElementBase; // QXFElementInterfaces.h

// The dialog's lender of controls: GetUIElement stores the element
// interface of the control that bears the object name (UTF-8) below the
// dialog's settings column and answers kQuixOk, or stores null and answers
// kQuixErrFail.
class IClientUIHandler : public IFxBase {
public:
  virtual int32_t GetUIElement(const char* name, IFxElementBase** element) = 0;

protected:
  ~IClientUIHandler() = default;
};

class ISinkUICapabilities : public IFxBase {
public:
  virtual int32_t GetCustomOptionsFile(uint16_t* buffer, int32_t maxChars) = 0;
  virtual int32_t GetCustomOptionsTitle(uint16_t* buffer, int32_t maxChars) = 0;
  virtual int32_t SetOrderingOptions(IUIOrderingOptionsEnum* options) = 0;
  virtual int32_t SetClientUIHandler(IClientUIHandler* handler) = 0;
  virtual int32_t GetCustomOptionsSummary(uint16_t* buffer, int32_t maxChars) = 0;
  virtual int32_t LayoutChanged(void* cookie, int mode, int* labelWidth) = 0;

protected:
  ~ISinkUICapabilities() = default;
};

class IProgressHandler : public IFxBase {
protected:
  ~IProgressHandler() = default;
};

class ISinkProgressSupport : public IFxBase {
public:
  virtual int32_t SetProgressHandler(IProgressHandler* handler, int32_t count) = 0;

protected:
  ~ISinkProgressSupport() = default;
};

class IDisplayMsgHandler : public IFxBase {
public:
  virtual int32_t DisplayMessageBox(const uint16_t* caption, const uint16_t* message, int32_t& style,
                                    void* parentWindow, const uint16_t* extra) = 0;

protected:
  ~IDisplayMsgHandler() = default;
};

class IDisplayMsgHandler2 : public IDisplayMsgHandler {
public:
  virtual int32_t DisplayConfirmationBox(const uint16_t* caption, const uint16_t* message, int32_t& style,
                                         int* answer, void* parentWindow, const uint16_t* checkText,
                                         bool* checked) = 0;

protected:
  ~IDisplayMsgHandler2() = default;
};

class ISinkMessageSupport : public IFxBase {
public:
  virtual int32_t SetMessageHandler(IDisplayMsgHandler2* handler) = 0;

protected:
  ~ISinkMessageSupport() = default;
};

class ISinkAdvancedCapabilities : public IFxBase {
public:
  virtual int32_t GetFlags(uint32_t* flags) = 0;

protected:
  ~ISinkAdvancedCapabilities() = default;
};

class IQXFLogCallbacks : public IFxBase {
public:
  virtual int32_t GetLogSettings(uint16_t* path, int32_t maxChars, uint32_t* flags) = 0;
  QUIX_UNUSED_SLOT(4)
  virtual int32_t GetItemCustomData(CPropSinkMediaItem2* item, IEnumArbitraryData** out) = 0;
  virtual int32_t GetSessionCustomData(IEnumArbitraryData** out) = 0;

protected:
  ~IQXFLogCallbacks() = default;
};

// Status and copy-to callbacks of post-processing.
typedef int32_t (*QuixTextCallback)(const uint16_t* text, int32_t flag);

class IQXFPostProcessing : public IFxBase {
public:
  virtual int32_t PreProcess(CPropSinkMediaItem2* item, QuixTextCallback status, QuixTextCallback copyTo, int32_t,
                             int32_t, IDisplayMsgHandler2* handler) = 0;
  virtual int32_t Process(CPropSinkMediaItem2* item, QuixTextCallback status, int32_t, int32_t, int32_t,
                          IDisplayMsgHandler2* handler) = 0;

protected:
  ~IQXFPostProcessing() = default;
};

class IQXFPostProcessingExtra : public IFxBase {
public:
  QUIX_UNUSED_SLOT(3)
  QUIX_UNUSED_SLOT(4)
  virtual int32_t SetSidecarMoves(bool moves) = 0;

protected:
  ~IQXFPostProcessingExtra() = default;
};

// Thumbnail file formats a sink may ask for.
enum eThumbnailFormat : int32_t { kThumbnailFormatJPEG = 0 };

// The sink's questions about one item it is handed. The answers: kQuixOk,
// kQuixErrCountUnknown (not available, or not supported) or kQuixErrFail
// (the request failed).
class ISinkMediaInfo : public IFxBase {
public:
  virtual int32_t GetThumbnailInfo(int& width, int& height, int& depth, long& size) = 0;
  virtual int32_t GetThumbnailBuffer(char* buffer) = 0;
  virtual int32_t WriteThumbnailFile(const unsigned short* path, eThumbnailFormat format) = 0;
  virtual int32_t GetVideoPreviewTimeStamp(double& seconds) = 0;

protected:
  ~ISinkMediaInfo() = default;
};

class ISinkEnumMediaItem : public IEnum {
public:
  virtual int32_t GetEnumeratorDeleteStatus(bool& status) = 0;
  virtual int32_t SetEnumeratorDeleteStatus(bool status) = 0;
  virtual int32_t GetSourceInformation(CProp& record) = 0;

protected:
  ~ISinkEnumMediaItem() = default;
};

// Deletes the item whose media id is in io; receives the delete status there
// (0 deleted, 1 refused, 2 failed).
typedef int32_t (*QuixDeleteProc)(int32_t& io);

class ISinkImport : public IFxBase {
public:
  virtual int32_t Import(ISinkEnumMediaItem* items, int32_t& count, void* hostWindow, QuixDeleteProc deleteItem) = 0;

protected:
  ~ISinkImport() = default;
};

class ISinkImportWindow : public IFxBase {
public:
  QUIX_UNUSED_SLOT(3)
  QUIX_UNUSED_SLOT(4)
  QUIX_UNUSED_SLOT(5)
  virtual int32_t Import(ISinkEnumMediaItem* items, int32_t& count, void* hostWindow, int32_t dialogWindow,
                         bool flag, QuixDeleteProc deleteItem) = 0;

protected:
  ~ISinkImportWindow() = default;
};

class ISinkImportMessages : public IFxBase {
public:
  QUIX_UNUSED_SLOT(3)
  QUIX_UNUSED_SLOT(4)
  QUIX_UNUSED_SLOT(5)
  virtual int32_t Import(ISinkEnumMediaItem* items, IDisplayMsgHandler2* handler, int32_t& count, void* hostWindow,
                         QuixDeleteProc deleteItem) = 0;

protected:
  ~ISinkImportMessages() = default;
};

// The sink's link to other applications that take devices.
class ISinkManager : public IFxBase {
public:
  // Whether another application takes the device being opened; target
  // receives what HandOffDevice needs to reach it.
  virtual int32_t GetDeviceHandler(bool* otherApplication, int32_t* target)
  {
    (void)target;
    if (otherApplication)
      *otherApplication = false;
    return kQuixErrFail;
  }
  // Hands the device described by the zero-terminated descriptor ("V|id",
  // "C|id", "M|id", "S|id" or "V|_") to the application of target.
  virtual int32_t HandOffDevice(int32_t target, int32_t reserved, const uint16_t* descriptor)
  {
    (void)target;
    (void)reserved;
    (void)descriptor;
    return kQuixErrFail;
  }

protected:
  ~ISinkManager() = default;
};

class ICollectionIterator;

// One node of a catalogue plug-in's albums: an album or an album group.
class ICollection : public IFxBase {
public:
  // Whether the group has child nodes to enumerate.
  virtual void hasChildren(bool& out) = 0;
  // A new iterator over the node's children; 0 on success.
  virtual int32_t getChildIterator(ICollectionIterator** out) = 0;
  // The node's name, zero-terminated, into buffer of bytes bytes; 0 on success.
  virtual int32_t getName(uint16_t* buffer, int32_t bytes) = 0;
  // The node's id in the catalogue; 0 on success.
  virtual int32_t getId(int32_t& out) = 0;
  // Whether the node is an album group rather than an album.
  virtual void isGroup(bool& out) = 0;
  // Asked of the root: true when the albums are sorted by name.
  virtual void getSortByName(bool& out) = 0;

protected:
  ~ICollection() = default;
};

// The enumeration of a catalogue node's children.
class ICollectionIterator : public IFxBase {
public:
  virtual void reset() = 0;
  // The next child as a new reference; 0 while a child is delivered.
  virtual int32_t next(ICollection** out) = 0;

protected:
  ~ICollectionIterator() = default;
};

class ITagSupport : public IFxBase {
public:
  virtual int32_t getNewOrExistingTag(ICollection* collection, CPropTagInfo* tag) = 0;
  virtual int32_t getUserCreations(CPropTagInfo* out, int count) = 0;

protected:
  ~ITagSupport() = default;
};

#undef QUIX_UNUSED_SLOT

// The entry point every plug-in exports under the name "FxPluginMain".
typedef void (*FxPluginMainProc)(IFxBase** root);

//===-- Text helpers shared by engine and plug-ins ------------------------===//

// Copies src into dst (capacity units), stopping at src's terminator or at
// the end of dst's array; dst is always terminated. A null src gives "".
inline void QuixCopyText(uint16_t* dst, int capacity, const uint16_t* src)
{
  if (capacity <= 0)
    return;
  int i = 0;
  if (src)
    for (; i + 1 < capacity && src[i]; ++i)
      dst[i] = src[i];
  dst[i] = 0;
}

// Terminates a fixed array a plug-in filled, so reading it never leaves it.
template <std::size_t N> inline void QuixTerminate(uint16_t (&text)[N]) { text[N - 1] = 0; }

// Units before the terminator, never past the array.
template <std::size_t N> inline int QuixTextLength(const uint16_t (&text)[N])
{
  int n = 0;
  while (n < static_cast<int>(N) && text[n])
    ++n;
  return n;
}

// True for a name that may become one component of a local path: not empty,
// not "." or "..", without '/', '\\' or NUL within its n units.
inline bool QuixIsSafeLeafName(const uint16_t* name, int n)
{
  if (!name || n <= 0)
    return false;
  if (name[0] == '.' && (n == 1 || (n == 2 && name[1] == '.')))
    return false;
  for (int i = 0; i < n; ++i)
    if (name[i] == 0 || name[i] == '/' || name[i] == '\\')
      return false;
  return true;
}

#endif
