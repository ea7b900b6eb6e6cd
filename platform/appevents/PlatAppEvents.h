//===- platform/appevents/PlatAppEvents.h - Apple events on Linux ---------===//
//
// The Apple Event Manager as far as the program uses it: descriptors,
// lists and records, Apple events with parameters and attributes, file
// items, the handler table, and delivery through the main event queue.
//
//   AEDesc        a typed value: plain data, a list of descriptors, a
//                 record or an Apple event (keyed parameters and
//                 attributes). Copies are independent values (a change to
//                 one never shows in another).
//   handler table one handler per (event class, event identifier); a
//                 second installation for the same pair replaces the
//                 first. Lookup falls back to the wildcard '****' for the
//                 identifier, then for the class.
//   delivery      an Apple event for this process waits in the manager and
//                 is announced by the Carbon event ('eppc', 1) on the main
//                 queue (parameters 'evcl' and 'evti'); AEProcessAppleEvent
//                 with that event's classic record hands the oldest such
//                 event to its handler. A handler answering non-zero puts
//                 the code into the reply's 'errn' parameter; an event
//                 without handler answers errAEEventNotHandled (-1708).
//   required      every parameter of an Apple event is required unless its
//   parameters    keyword is in the 'optk' attribute; reading one with
//                 AEGetParamDesc or AEGetParamPtr marks it read. The
//                 attribute 'miss' answers the first required parameter
//                 not read yet, or errAEDescNotFound (-1701) when all were.
//
// Substitutes for what Linux does differently:
//
// - Files: an item is a file URL ('furl', "file://" and the percent-encoded
//   absolute path), as the desktop hands files over. It coerces to a file
//   reference ('fsrf') only while the item exists; the 'fsrf' data is the
//   reference (device and inode as two native 64-bit words, then the path).
//   The classic file specification ('fss ') does not exist here: every
//   coercion to it fails (-1700).
// - Launch: LaunchEventsFromCommandLine turns the program's arguments into
//   the event the system sent at launch: open documents ('aevt','odoc')
//   with the files named, or open application ('aevt','oapp') when none
//   was. Arguments that begin with "-" are switches and are left to the
//   program; after "--" every argument is a file. Relative paths are taken
//   from the current folder.
// - Quit: after InstallQuitSignalHandlers, SIGTERM and SIGINT each queue a
//   quit event ('aevt','quit'). The signal handler only writes a byte to a
//   pipe; the main loop reads it and queues the event.
// - Sending: AESend delivers to this process only. With kAEWaitReply the
//   handler runs at once and the reply comes back filled in; otherwise the
//   event is queued and its reply dropped.
//
// Threads: descriptors are values used by one thread at a time. Queueing an
// event (AESend without waiting) may happen on any thread; the handler
// table and dispatch belong to the main thread.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APPEVENTS_PLATAPPEVENTS_H
#define PLATFORM_APPEVENTS_PLATAPPEVENTS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/loop/PlatEvent.h"

namespace plat::fs {
struct Ref;
} // namespace plat::fs

namespace plat::appevents {

using OSErr = int32_t;
using DescType = uint32_t;
using AEKeyword = uint32_t;
using AEEventClass = uint32_t;
using AEEventID = uint32_t;
using AESendMode = int32_t;

// Result codes ---------------------------------------------------------------

constexpr OSErr noErr = 0;
constexpr OSErr paramErr = -50;
constexpr OSErr memFullErr = -108;
constexpr OSErr errAECoercionFail = -1700;
constexpr OSErr errAEDescNotFound = -1701;
constexpr OSErr errAEWrongDataType = -1703;
constexpr OSErr errAEEventNotHandled = -1708;
constexpr OSErr errAEHandlerNotFound = -1717;
constexpr OSErr errAEIllegalIndex = -1719;
constexpr OSErr errAEBufferTooSmall = -1741; // a size mismatch of a fixed-size type

// Descriptor types -----------------------------------------------------------

constexpr DescType typeWildCard = FourCharCode("****");
constexpr DescType typeNull = FourCharCode("null");
constexpr DescType typeAEList = FourCharCode("list");
constexpr DescType typeAERecord = FourCharCode("reco");
constexpr DescType typeAppleEvent = FourCharCode("aevt");
constexpr DescType typeFSRef = FourCharCode("fsrf");
constexpr DescType typeFSS = FourCharCode("fss ");
constexpr DescType typeFileURL = FourCharCode("furl");
constexpr DescType typeUTF8Text = FourCharCode("utf8");
constexpr DescType typeSInt32 = FourCharCode("long");
constexpr DescType typeType = FourCharCode("type");
constexpr DescType typeKeyword = FourCharCode("keyw");

// Keywords ------------------------------------------------------------------

constexpr AEKeyword keyDirectObject = FourCharCode("----");
constexpr AEKeyword keyErrorNumber = FourCharCode("errn");
constexpr AEKeyword keyEventClassAttr = FourCharCode("evcl");
constexpr AEKeyword keyEventIDAttr = FourCharCode("evid");
constexpr AEKeyword keyReturnIDAttr = FourCharCode("rtid");
constexpr AEKeyword keyTransactionIDAttr = FourCharCode("tran");
constexpr AEKeyword keyMissedKeywordAttr = FourCharCode("miss");
constexpr AEKeyword keyOptionalKeywordAttr = FourCharCode("optk");

// Events --------------------------------------------------------------------

constexpr AEEventClass kCoreEventClass = FourCharCode("aevt");
constexpr AEEventID kAEOpenApplication = FourCharCode("oapp");
constexpr AEEventID kAEReopenApplication = FourCharCode("rapp");
constexpr AEEventID kAEOpenDocuments = FourCharCode("odoc");
constexpr AEEventID kAEPrintDocuments = FourCharCode("pdoc");
constexpr AEEventID kAEQuitApplication = FourCharCode("quit");
constexpr AEEventID kAEAnswer = FourCharCode("ansr");

// Send modes.
constexpr AESendMode kAENoReply = 1;
constexpr AESendMode kAEQueueReply = 2;
constexpr AESendMode kAEWaitReply = 3;

struct DescData;

/// A typed value (see the banner). The default descriptor is typeNull.
struct AEDesc {
  DescType descriptorType = typeNull;
  std::shared_ptr<DescData> data;
};
using AEDescList = AEDesc;
using AERecord = AEDesc;
using AppleEvent = AEDesc;
using AEAddressDesc = AEDesc;

using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* event, AppleEvent* reply, void* refcon);

// Descriptors ---------------------------------------------------------------

OSErr AECreateDesc(DescType type, const void* data, size_t size, AEDesc* result);
/// An empty list, or an empty record when isRecord is set.
OSErr AECreateList(const void* factoring, size_t factoredSize, bool isRecord, AEDescList* result);
/// Leaves a null descriptor.
OSErr AEDisposeDesc(AEDesc* desc);
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);
/// Same type or the wildcard: a copy. Otherwise a list of one item for
/// typeAEList, the file conversions of the banner, and errAECoercionFail
/// for everything else.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);
/// The data bytes of a plain descriptor.
size_t AEGetDescDataSize(const AEDesc* desc);
OSErr AEGetDescData(const AEDesc* desc, void* data, size_t maxSize);

// Lists and records (indexes from 1) -----------------------------------------

OSErr AECountItems(const AEDescList* list, long* count);
/// Index 0 or count + 1 appends; 1 .. count replaces.
OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc);
OSErr AEPutPtr(AEDescList* list, long index, DescType type, const void* data, size_t size);
OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                   AEDesc* result);
/// Copies at most maxSize bytes; actualSize tells the whole size.
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                  DescType* typeCode, void* data, size_t maxSize, size_t* actualSize);

// Apple events ---------------------------------------------------------------

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         int16_t returnID, int32_t transactionID, AppleEvent* result);
/// Parameters of an Apple event or entries of a record.
OSErr AEPutParamDesc(AppleEvent* event, AEKeyword key, const AEDesc* desc);
OSErr AEPutParamPtr(AppleEvent* event, AEKeyword key, DescType type, const void* data, size_t size);
/// errAEDescNotFound when absent; marks the parameter read.
OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword key, DescType desiredType, AEDesc* result);
OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword key, DescType desiredType,
                    DescType* typeCode, void* data, size_t maxSize, size_t* actualSize);
OSErr AEPutAttributeDesc(AppleEvent* event, AEKeyword key, const AEDesc* desc);
OSErr AEPutAttributePtr(AppleEvent* event, AEKeyword key, DescType type, const void* data,
                        size_t size);
OSErr AEGetAttributeDesc(const AppleEvent* event, AEKeyword key, DescType desiredType,
                         AEDesc* result);
OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword key, DescType desiredType,
                        DescType* typeCode, void* data, size_t maxSize, size_t* actualSize);

// Handlers and delivery (main thread) ---------------------------------------
//
// The system handler table and the application's are one table here.

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID,
                            AEEventHandlerProcPtr handler, void* refcon, bool isSysHandler);
/// Removes the entry for the pair when its procedure is handler (any
/// procedure when handler is null); errAEHandlerNotFound when none.
OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID,
                           AEEventHandlerProcPtr handler, bool isSysHandler);
OSErr AEGetEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerProcPtr* handler,
                        void** refcon, bool isSysHandler);
/// Hands the oldest waiting Apple event that the record names (a
/// high-level event record) to its handler; answers the handler's code.
OSErr AEProcessAppleEvent(const EventRecord& record);
/// See the banner: this process only.
OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode mode, int16_t priority,
             int32_t timeOutInTicks, void* idleProc, void* filterProc);
/// The number of Apple events waiting for AEProcessAppleEvent.
size_t WaitingAppleEvents();
/// Drops every waiting Apple event.
void FlushWaitingAppleEvents();

// Files ---------------------------------------------------------------------

/// A file item for a path (made absolute from the current folder).
OSErr AECreateFileItem(const std::string& path, AEDesc* result);
/// The reference held by an 'fsrf' descriptor.
OSErr AEGetFSRef(const AEDesc* desc, fs::Ref& ref);

// Launch and quit -------------------------------------------------------------

/// Queues the launch event for the arguments (see the banner).
OSErr LaunchEventsFromCommandLine(int argc, const char* const* argv);
/// Main thread; false when the loop cannot watch the pipe.
bool InstallQuitSignalHandlers();
/// Restores the previous dispositions of SIGTERM and SIGINT.
void RemoveQuitSignalHandlers();

} // namespace plat::appevents

#endif
