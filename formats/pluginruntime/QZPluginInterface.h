/*===- formats/pluginruntime/QZPluginInterface.h - Plug-in runtime interface ===*
 *
 * The C interface between the plug-in runtime and its plug-ins and host:
 * error codes, the host procedure table, property records (PiPL), message
 * records and the procedure tables of the runtime's fourteen suites.
 * Plug-ins are shared objects compiled against this header alone.
 *
 * Records keep the field order of the architecture. Byte-exact records
 * (PiPL properties, the 70-byte file specification, the file information)
 * keep their widths; records that only live in memory widen every pointer,
 * and every word a plug-in may fill with an address (hostData, globals,
 * plug-in, adapter and access data, refCon) to pointer size.
 *
 * Every procedure answers a QZErr (0 for success) and clears its out values
 * first, unless it is marked as answering yes/no. Names of callers,
 * selectors, suites, adapters and plug-ins are words of a string pool: two
 * equal names are the same address.
 *
 *===------------------------------------------------------------------------===*/
#ifndef FORMATS_PLUGINRUNTIME_QZPLUGININTERFACE_H
#define FORMATS_PLUGINRUNTIME_QZPLUGININTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Basic types ---------------------------------------------------------------*/

typedef int32_t QZErr;
typedef uint8_t QZBool;
/** A word of a string pool: compare by address. */
typedef const char* QZWord;

#define QZ_FOURCC(a, b, c, d)                                                          \
  ((int32_t)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) |         \
             ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

/* Error codes ---------------------------------------------------------------*/

enum {
  kQZNoErr = 0,
  kQZOutOfMemory = -148,
  kQZBadParameter = QZ_FOURCC('P', 'a', 'r', 'm'),
  kQZCantAcquirePlugin = QZ_FOURCC('!', 'A', 'c', 'q'),
  kQZAlreadyReleased = QZ_FOURCC('A', 'l', 'R', 'l'),
  kQZNotAQZPlugin = QZ_FOURCC('N', 'Q', 'Z', 'P'),
  kQZPluginBusy = QZ_FOURCC('A', 'I', 'S', 'C'),
  kQZSuiteNotFound = QZ_FOURCC('S', '!', 'F', 'd'),
  kQZSuiteAlreadyReleased = QZ_FOURCC('S', 'R', 'e', 'l'),
  kQZSuiteAlreadyExists = QZ_FOURCC('S', 'E', 'x', 'i'),
  kQZBadSuiteInternalVersion = QZ_FOURCC('S', 'I', 'V', 's'),
  kQZSuiteNotSupplied = QZ_FOURCC('P', 'i', 'H', '0'),
  kQZPluginNotFound = QZ_FOURCC('P', '!', 'F', 'd'),
  kQZAdapterNotFound = QZ_FOURCC('?', 'A', 'd', 'p'),
  kQZAdapterAlreadyExists = QZ_FOURCC('A', 'd', 'E', 'x'),
  kQZBadAdapterListIterator = QZ_FOURCC('B', 'd', 'A', 'L'),
  kQZBadFileListIterator = QZ_FOURCC('B', 'F', 'I', 't'),
  kQZBadPluginListIterator = QZ_FOURCC('P', 'i', 'L', 'I'),
  kQZBadPropertyListIterator = QZ_FOURCC('B', 'P', 'r', 'I'),
  kQZBadSuiteListIterator = QZ_FOURCC('S', 'L', 'I', 't'),
  kQZCantChangeBlockDebugNow = QZ_FOURCC('!', 'N', 'o', 'w'),
  kQZBlockDebugNotEnabled = QZ_FOURCC('!', 'N', 'b', 'l'),
  kQZCantAddFile = QZ_FOURCC('T', 'A', 'd', 'd'),
  kQZCantFindHostFile = QZ_FOURCC('A', 'd', 'H', 'o'),
  kQZHaltStartup = QZ_FOURCC('H', '!', 'S', 't'),
  kQZPluginFlushedMemory = QZ_FOURCC('p', 'F', 'l', 's'),
  kQZResBadParameter = -50,
  kQZResBundleNotOpened = -36,
  kQZResFileNotFound = -193
};

/* Property vendors, keys and values ------------------------------------------*/

enum {
  kQZVendorTovik = QZ_FOURCC('T', 'O', 'V', 'K'),
  kQZResourcePiPL = QZ_FOURCC('P', 'i', 'P', 'L'),
  kQZPropKind = QZ_FOURCC('k', 'i', 'n', 'd'),
  kQZPropInterfaceVersion = QZ_FOURCC('i', 'v', 'r', 's'),
  kQZPropPluginName = QZ_FOURCC('p', 'i', 'n', 'm'),
  kQZPropAdapterVersion = QZ_FOURCC('a', 'd', 'p', 't'),
  kQZPropAcceptsMessages = QZ_FOURCC('A', 'c', 'p', 'M'),
  kQZPropStartsEarly = QZ_FOURCC('S', 't', 's', 'P'),
  kQZPropExports = QZ_FOURCC('e', 'x', 'p', 't'),
  kQZPropEntryName = QZ_FOURCC('m', 'i', '3', '2'),
  kQZPropReleaseAfterStartup = QZ_FOURCC('R', 'e', 'l', 'P'),
  kQZPropVersion = QZ_FOURCC('v', 'e', 'r', 's'),
  kQZPropBuildVersion = QZ_FOURCC('b', 'v', 'r', 's'),
  kQZKindQZEA = QZ_FOURCC('Q', 'Z', 'E', 'A'),
  kQZMessageCheck = QZ_FOURCC('Q', 'Z', 'C', 'k')
};

/* Bits of the first data byte of 'AcpM'. */
enum {
  kQZAcceptsPropertyMessages = 1,
  kQZAcceptsNoShutdown = 2,
  kQZAcceptsPurge = 4
};

/* Notification kinds of the host's notify procedure. */
enum {
  kQZNotifyPluginAdded = 0,        /* data: the QZPlugin */
  kQZNotifyStartupFailed = 4,      /* data: a QZStartupFailure */
  kQZNotifyStartingPlugin = 5,     /* data: the QZPlugin */
  kQZNotifyCallingPlugin = 6,      /* data: a QZCallNotice (result 0) */
  kQZNotifyPluginCallReturned = 7  /* data: the same QZCallNotice with the result */
};

/* Kinds of the host's filterItem procedure. */
enum {
  kQZFilterAddFile = 0,     /* item: a QZPlatformFileSpecification */
  kQZFilterFindPlugin = 1,  /* item: a QZFile */
  kQZFilterPlainStartup = 3 /* item: null */
};

/* Opaque runtime records -----------------------------------------------------*/

typedef struct QZStringPool QZStringPool;
typedef struct QZSuiteList QZSuiteList;
typedef struct QZSuite QZSuite;
typedef struct QZSuiteListIterator QZSuiteListIterator;
typedef struct QZPropertyList QZPropertyList;
typedef struct QZProperty QZProperty;
typedef struct QZPropertyListIterator QZPropertyListIterator;
typedef struct QZFileList QZFileList;
typedef struct QZFile QZFile;
typedef struct QZFileListIterator QZFileListIterator;
typedef struct QZPluginList QZPluginList;
typedef struct QZPlugin QZPlugin;
typedef struct QZPluginListIterator QZPluginListIterator;
typedef struct QZAccess QZAccess;
typedef struct QZAdapterList QZAdapterList;
typedef struct QZAdapter QZAdapter;
typedef struct QZAdapterListIterator QZAdapterListIterator;
/** A plug-in's bundle: a counted handle on a checked shared object. */
typedef struct QZBundle* QZBundleRef;

/* Byte-exact records ---------------------------------------------------------*/

/* QZPlatformFileSpecification: volume reference, parent folder id and a
 * length-prefixed name of at most 63 bytes, 70 bytes in all. */
#include "common/QZPlatformFileSpec.h"

/** One property of a PiPL: a 16-byte header, then the data padded to a
 *  multiple of 4 bytes. */
typedef struct PIProperty {
  uint32_t vendorID;
  uint32_t propertyKey;
  uint32_t propertyID;
  uint32_t propertyLength;
  /* propertyLength data bytes follow */
} PIProperty;

#define QZ_PROPERTY_DATA(p) ((unsigned char*)(p) + sizeof(PIProperty))
/** Bytes a property takes: header plus data rounded up to 4. */
#define QZ_PROPERTY_SIZE(len) (16u + (((uint32_t)(len) + 3u) & ~3u))

/** A PiPL resource: version, number of properties, the properties. */
typedef struct PIPropertyList {
  int32_t version;
  int32_t count;
  /* properties follow */
} PIPropertyList;

typedef struct QZFileInfo {
  int32_t reserved; /* always 0 */
  uint32_t creationDate;
  uint32_t modificationDate;
  uint32_t fileType;
  uint32_t creator;
  uint16_t finderFlags;
  uint16_t padding;
} QZFileInfo;

typedef struct QZStartupFailure {
  QZPlatformFileSpecification spec;
  uint16_t padding;
  QZErr error;
} QZStartupFailure;

/* Plug-in entry and messages -------------------------------------------------*/

typedef QZErr (*QZEntryProc)(QZWord caller, QZWord selector, void* message);

struct QZBasicSuite;

/** The header of every message record. */
typedef struct QZMessageData {
  uint32_t checkWord; /* 'QZCk' */
  QZPlugin* self;
  void* globals;
  const struct QZBasicSuite* basic;
} QZMessageData;

typedef struct QZPropertiesMessage {
  QZMessageData d;
  uint32_t vendorID;
  uint32_t propertyKey;
  uint32_t propertyID;
  PIProperty* property;
  void* refCon;
  int32_t cacheable;
} QZPropertiesMessage;

/** A filter asked before unloading: a non-zero flag allows it. */
typedef QZErr (*QZUnloadFilterProc)(QZWord caller, QZAccess* access, int32_t* allow);

typedef struct QZAdapterMessage {
  QZMessageData d;
  QZAdapter* adapter;
  QZPlugin* plugin;
  QZErr result;
  uint32_t vendorID;
  uint32_t propertyKey;
  uint32_t propertyID;
  PIProperty* property;
  QZUnloadFilterProc filter;
  int32_t count;
  QZSuiteList* suiteList;
  QZSuite* suite;
  QZPlugin* suiteHost;
  const void* suiteProcs;
  int32_t acquired;
  QZWord caller;
  QZWord selector;
  void* message;
} QZAdapterMessage;

/** State: 1 when the plug-in is started, else the runtime's state when it is
 *  2 (shutting down) or 3 (disposing), else 0. */
typedef struct QZAccessMessage {
  QZMessageData d;
  int32_t state;
} QZAccessMessage;

/** Data of notifications 6 and 7. selector is null while code loads. */
typedef struct QZCallNotice {
  QZPlugin* plugin;
  QZWord selector;
  QZErr result;
} QZCallNotice;

/** A resource file: its reference number (-1 for none) and its bundle. */
typedef struct QZResourceFileRecord {
  int16_t refNum;
  QZBundleRef bundle;
} QZResourceFileRecord;

typedef struct QZAccessInfo {
  QZResourceFileRecord* resourceFile;
  void* accessData;
  uint32_t lastUse;
} QZAccessInfo;

/* Host procedure table -------------------------------------------------------*/

typedef struct QZHostProcs {
  void* hostData;
  void* (*allocateBlock)(int32_t size, void* hostData);
  void (*freeBlock)(void* block, void* hostData);
  void* (*reallocateBlock)(void* block, int32_t size, void* hostData);
  void* (*allocateRecord)(int32_t size, void* hostData);
  void (*freeRecord)(void* block, void* hostData);
  void* (*reallocateRecord)(void* block, int32_t size, void* hostData);
  void (*notify)(int32_t kind, void* data, void* hostData);
  void (*spare1)(void);
  void (*terminate)(void);
  void (*reportError)(QZErr error, void* hostData);
  void (*spare2)(void);
  QZErr (*allocateStringPool)(QZStringPool** pool);
  QZErr (*freeStringPool)(QZStringPool* pool);
  QZErr (*makeWord)(QZStringPool* pool, const char* string, QZWord* word);
  QZStringPool* stringPool;
  QZBool (*filterItem)(int32_t kind, const void* item);
  QZErr (*findPlugins)(void);
  QZBool (*deferStartup)(QZPlugin* plugin);
  QZErr (*getPluginAccess)(QZPlugin* plugin, QZAccess** access);
} QZHostProcs;

/* Suites ---------------------------------------------------------------------*/

#define kQZAccessSuite "QZ Access Suite"
#define kQZAdaptersSuite "QZ Adapters Suite"
#define kQZBasicSuite "QZ Basic Suite"
#define kQZBlocksSuite "QZ Blocks Suite"
#define kQZBlockDebugSuite "QZ Block Debug Suite"
#define kQZCachesSuite "QZ Caches Suite"
#define kQZFilesSuite "QZ Files Suite"
#define kQZInterfaceSuite "QZ Interface Suite"
#define kQZPluginsSuite "QZ Plug-ins Suite"
#define kQZPropertiesSuite "QZ Properties Suite"
#define kQZRuntimeSuite "QZ Runtime Suite"
#define kQZStringsSuite "QZ Strings Suite"
#define kQZSuitesSuite "QZ Suites Suite"
#define kQZMacResourceChainSuite "QZ Mac Resource Chain Suite"

typedef struct QZAccessSuite { /* version 3 */
  QZErr (*AcquirePlugin)(QZPlugin* plugin, QZAccess** access);
  QZErr (*ReleasePlugin)(QZAccess* access);
  QZErr (*GetPluginAccess)(QZPlugin* plugin, QZAccess** access);
  QZErr (*GetAccessPlugin)(QZAccess* access, QZPlugin** plugin);
  QZErr (*GetAccessEntry)(QZAccess* access, QZEntryProc* entry);
  QZErr (*GetAccessCount)(QZAccess* access, int32_t* count);
  QZErr (*GetAccessInfo)(QZAccess* access, QZAccessInfo* info);
  QZErr (*GetPluginAccessData)(QZPlugin* plugin, void** data);
  QZErr (*SetPluginAccessData)(QZPlugin* plugin, void* data);
  QZErr (*CallPlugin)(QZAccess* access, QZWord caller, QZWord selector, void* message,
                      QZErr* result);
  QZErr (*GetCurrentPlugin)(QZPlugin** plugin);
  QZErr (*SetCurrentPlugin)(QZPlugin* plugin);
} QZAccessSuite;

typedef struct QZAdaptersSuite { /* version 3 */
  QZErr (*AllocateAdapterList)(QZStringPool* pool, QZAdapterList** list);
  QZErr (*FreeAdapterList)(QZAdapterList* list);
  QZErr (*AddAdapter)(QZAdapterList* list, QZPlugin* plugin, const char* name, int32_t version,
                      QZAdapter** adapter);
  QZErr (*FindAdapter)(QZAdapterList* list, const char* name, QZAdapter** adapter);
  QZErr (*NewAdapterListIterator)(QZAdapterList* list, QZAdapterListIterator** iter);
  QZErr (*NextAdapter)(QZAdapterListIterator* iter, QZAdapter** adapter);
  QZErr (*DeleteAdapterListIterator)(QZAdapterListIterator* iter);
  QZErr (*GetAdapterPlugin)(QZAdapter* adapter, QZPlugin** plugin);
  QZErr (*GetAdapterName)(QZAdapter* adapter, QZWord* name);
  QZErr (*GetAdapterVersion)(QZAdapter* adapter, int32_t* version);
} QZAdaptersSuite;

typedef struct QZBasicSuite { /* version 4 */
  QZErr (*AcquireSuite)(const char* name, int32_t apiVersion, const void** procs);
  QZErr (*ReleaseSuite)(const char* name, int32_t apiVersion);
  QZBool (*StringsEqual)(const char* a, const char* b);
  QZErr (*AllocateBlock)(int32_t size, void** block);
  QZErr (*FreeBlock)(void* block);
  QZErr (*ReallocateBlock)(void* block, int32_t size, void** newBlock);
  QZErr (*DoNothing)(void);
} QZBasicSuite;

typedef struct QZBlocksSuite { /* version 2 */
  QZErr (*AllocateNamedBlock)(int32_t size, const char* debugName, void** block);
  QZErr (*FreeNamedBlock)(void* block);
  QZErr (*ReallocateNamedBlock)(void* block, int32_t size, const char* debugName, void** newBlock);
} QZBlocksSuite;

typedef struct QZBlockDebugSuite { /* version 2 */
  QZErr (*GetBlockDebugging)(int32_t* on);
  QZErr (*SetBlockDebugging)(int32_t on);
  QZErr (*GetFirstBlock)(void** block);
  QZErr (*GetNextBlock)(void* block, void** next);
  QZErr (*GetBlockName)(void* block, const char** name);
} QZBlockDebugSuite;

typedef struct QZCachesSuite { /* version 2 */
  QZErr (*FlushCaches)(QZUnloadFilterProc filter, int32_t* count);
} QZCachesSuite;

typedef struct QZFilesSuite { /* version 3 */
  QZErr (*AllocateFileList)(QZFileList** list);
  QZErr (*FreeFileList)(QZFileList* list);
  QZErr (*AddFiles)(QZFileList* list, const QZPlatformFileSpecification* spec);
  QZErr (*NewFileListIterator)(QZFileList* list, QZFileListIterator** iter);
  QZErr (*NextFile)(QZFileListIterator* iter, QZFile** file);
  QZErr (*DeleteFileListIterator)(QZFileListIterator* iter);
  QZErr (*GetFileSpecification)(QZFile* file, QZPlatformFileSpecification* spec);
  QZErr (*GetFileInfo)(QZFile* file, QZFileInfo* info);
  QZErr (*GetIsAPlugin)(QZFile* file, QZBool* isPlugin);
  QZErr (*SetIsAPlugin)(QZFile* file, int32_t isPlugin);
  QZErr (*GetFilePropertyList)(QZFile* file, QZPropertyList** chain);
  QZErr (*SetFilePropertyList)(QZFile* file, QZPropertyList* chain);
} QZFilesSuite;

typedef struct QZInterfaceSuite { /* version 2 */
  QZErr (*SendMessage)(QZPlugin* plugin, QZWord caller, QZWord selector, void* message,
                       QZErr* result);
  QZErr (*SetupMessageData)(QZPlugin* plugin, QZMessageData* data);
  QZErr (*EmptyMessageData)(QZPlugin* plugin, QZMessageData* data);
  QZErr (*StartupExport)(QZPluginList* list, const char* name, int32_t version,
                         int32_t* started);
} QZInterfaceSuite;

typedef struct QZPluginsSuite { /* versions 4 and 5 */
  QZErr (*AllocatePluginList)(QZStringPool* pool, QZPluginList** list);
  QZErr (*FreePluginList)(QZPluginList* list);
  QZErr (*AddPlugin)(QZPluginList* list, const QZPlatformFileSpecification* spec,
                     const PIPropertyList* pipl, const char* adapterName, void* adapterInfo,
                     QZPlugin** plugin);
  QZErr (*NewPluginListIterator)(QZPluginList* list, QZPluginListIterator** iter);
  QZErr (*NextPlugin)(QZPluginListIterator* iter, QZPlugin** plugin);
  QZErr (*DeletePluginListIterator)(QZPluginListIterator* iter);
  QZErr (*GetPluginListChanged)(QZPluginList* list, QZBool* changed);
  QZErr (*GetPluginHostEntry)(QZPlugin* plugin, QZEntryProc* entry);
  QZErr (*GetPluginFileSpecification)(QZPlugin* plugin, QZPlatformFileSpecification* spec);
  QZErr (*GetPluginPropertyList)(QZPlugin* plugin, QZPropertyList** chain);
  QZErr (*GetPluginGlobals)(QZPlugin* plugin, void** globals);
  QZErr (*SetPluginGlobals)(QZPlugin* plugin, void* globals);
  QZErr (*GetPluginStarted)(QZPlugin* plugin, int32_t* started);
  QZErr (*SetPluginStarted)(QZPlugin* plugin, int32_t started);
  QZErr (*GetPluginSkipShutdown)(QZPlugin* plugin, int32_t* skip);
  QZErr (*SetPluginSkipShutdown)(QZPlugin* plugin, int32_t skip);
  QZErr (*GetPluginBroken)(QZPlugin* plugin, int32_t* broken);
  QZErr (*SetPluginBroken)(QZPlugin* plugin, int32_t broken);
  QZErr (*GetPluginAdapter)(QZPlugin* plugin, QZAdapter** adapter);
  QZErr (*GetPluginAdapterInfo)(QZPlugin* plugin, void** info);
  QZErr (*SetPluginAdapterInfo)(QZPlugin* plugin, void* info);
  QZErr (*FindPluginProperty)(QZPlugin* plugin, uint32_t vendor, uint32_t key, uint32_t id,
                              const PIProperty** property);
  QZErr (*GetPluginName)(QZPlugin* plugin, QZWord* name);
  QZErr (*SetPluginName)(QZPlugin* plugin, const char* name);
  QZErr (*GetNamedPlugin)(const char* name, QZPlugin** plugin);
  QZErr (*SetPluginPropertyList)(QZPlugin* plugin, QZFile* file);
  QZErr (*GetPluginData)(QZPlugin* plugin, void** data);
  QZErr (*SetPluginData)(QZPlugin* plugin, void* data);
} QZPluginsSuite;

typedef struct QZPropertiesSuite { /* versions 2 and 3 */
  QZErr (*AllocatePropertyList)(QZPropertyList** list);
  QZErr (*FreePropertyList)(QZPropertyList* list);
  QZErr (*AddPiPLProperties)(QZPropertyList* list, const PIPropertyList* pipl, void* refCon,
                             int32_t cacheable);
  QZErr (*AddProperty)(QZPropertyList* list, uint32_t vendor, uint32_t key, uint32_t id,
                       const PIProperty* source, void* refCon, int32_t cacheable,
                       QZProperty** property);
  QZErr (*FindProperty)(QZPropertyList* list, uint32_t vendor, uint32_t key, uint32_t id,
                        QZProperty** property);
  QZErr (*NewPropertyListIterator)(QZPropertyList* list, QZPropertyListIterator** iter);
  QZErr (*NextProperty)(QZPropertyListIterator* iter, QZProperty** property);
  QZErr (*DeletePropertyListIterator)(QZPropertyListIterator* iter);
  QZErr (*GetPropertyData)(QZProperty* property, const PIProperty** data);
  QZErr (*GetPropertyRefCon)(QZProperty* property, void** refCon);
  QZErr (*GetPropertyCacheable)(QZProperty* property, int32_t* cacheable);
  QZErr (*GetPropertyIsBorrowed)(QZProperty* property, int32_t* borrowed);
  QZBool (*HasNextPropertyList)(QZPropertyList* list);
  QZErr (*GetNextPropertyList)(QZPropertyList* list, QZPropertyList** next);
  QZErr (*FindPropertyInList)(QZPropertyList* list, uint32_t vendor, uint32_t key, uint32_t id,
                              QZProperty** property);
} QZPropertiesSuite;

typedef struct QZRuntimeSuite { /* version 5 */
  QZErr (*GetRuntimeStringPool)(QZStringPool** pool);
  QZErr (*GetRuntimeSuiteList)(QZSuiteList** list);
  QZErr (*GetRuntimeFileList)(QZFileList** list);
  QZErr (*GetRuntimePluginList)(QZPluginList** list);
  QZErr (*GetRuntimeAdapterList)(QZAdapterList** list);
  QZErr (*GetRuntimeHostProcs)(QZHostProcs** procs);
  QZErr (*GetRuntimePluginsFolder)(QZPlatformFileSpecification* spec);
  QZErr (*GetRuntimeHostFileSpec)(QZPlatformFileSpecification* spec);
} QZRuntimeSuite;

typedef struct QZStringsSuite { /* version 2 */
  QZErr (*AllocateStringPool)(QZStringPool** pool);
  QZErr (*FreeStringPool)(QZStringPool* pool);
  QZErr (*MakeWord)(QZStringPool* pool, const char* string, QZWord* word);
} QZStringsSuite;

typedef struct QZSuitesSuite { /* version 2 */
  QZErr (*AllocateSuiteList)(QZStringPool* pool, QZPluginList* plugins, QZSuiteList** list);
  QZErr (*FreeSuiteList)(QZSuiteList* list);
  QZErr (*AddSuite)(QZSuiteList* list, QZPlugin* host, const char* name, int32_t apiVersion,
                    int32_t internalVersion, const void* procs, QZSuite** suite);
  QZErr (*AcquireSuiteVersion)(QZSuiteList* list, const char* name, int32_t apiVersion,
                               int32_t internalVersion, const void** procs);
  QZErr (*ReleaseSuiteVersion)(QZSuiteList* list, const char* name, int32_t apiVersion,
                               int32_t internalVersion);
  QZErr (*FindSuite)(QZSuiteList* list, const char* name, int32_t apiVersion,
                     int32_t internalVersion, QZSuite** suite);
  QZErr (*NewSuiteListIterator)(QZSuiteList* list, QZSuiteListIterator** iter);
  QZErr (*NextSuite)(QZSuiteListIterator* iter, QZSuite** suite);
  QZErr (*DeleteSuiteListIterator)(QZSuiteListIterator* iter);
  QZErr (*GetSuiteHost)(QZSuite* suite, QZPlugin** host);
  QZErr (*GetSuiteName)(QZSuite* suite, QZWord* name);
  QZErr (*GetSuiteAPIVersion)(QZSuite* suite, int32_t* version);
  QZErr (*GetSuiteInternalVersion)(QZSuite* suite, int32_t* version);
  QZErr (*GetSuiteProcs)(QZSuite* suite, const void** procs);
  QZErr (*GetSuiteAcquireCount)(QZSuite* suite, int32_t* count);
} QZSuitesSuite;

typedef struct QZMacResourceChainSuite { /* version 1 */
  QZErr (*OpenPluginResourceFile)(const QZPlatformFileSpecification* spec, int32_t flag,
                                  QZResourceFileRecord* record);
  QZErr (*ClosePluginResourceFile)(QZResourceFileRecord* record);
  int32_t (*GetCurrentResourceFile)(QZResourceFileRecord* record);
  QZErr (*UseResourceFile)(QZResourceFileRecord* record);
} QZMacResourceChainSuite;

/* Host entry points ----------------------------------------------------------*/

/** Starts the runtime (or counts one more start). procs may be null (all
 *  defaults); pluginsFolder may be null; options bit 0 turns block
 *  debugging on. */
QZErr QZStartupRuntime(QZHostProcs* procs, const QZPlatformFileSpecification* pluginsFolder,
                       int32_t options);
QZErr QZShutdownRuntime(void);
QZErr QZBeginShutdown(void);
QZErr QZStartupPlugins(void);
/** Reads the PiPLs of the files of a list (null: the runtime's) that the
 *  filter admits (null: all). */
QZErr QZReadFileProperties(QZFileList* list, QZBool (*filter)(const QZFileInfo* info));
QZErr QZAddHostPlugin(QZPluginList* list, QZEntryProc entry, QZResourceFileRecord* resourceFile,
                      const char* adapterName, void* adapterInfo, QZPlugin** plugin,
                      const char* name);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
