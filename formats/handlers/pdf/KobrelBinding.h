//===- formats/handlers/pdf/KobrelBinding.h - Reaching the PDF engine -----===//
//
// The program's side of the PDF engine: loading libkobrel.so from the
// frameworks folder (dlopen), starting it on a thread, fetching its
// host-function tables into the thread's record, mapping its errors onto
// the exception _miExceptionInfo, and stopping it.
//
// A thread's record holds 16 (table, version) pairs in this order: Core,
// OmbrelSupport, KobrelLibrary, Cos, PDModel, PDFEditRead, PDFEditWrite,
// PDSysFont, PagePDEContent, PDSWrite, PDSRead, ZQExtra, PDMetadata,
// reserved, KobrelPriv, PDFEditPrivate.
//
// The library stays loaded while any thread has it started: every start
// that succeeds counts, every stop uncounts, and only the last stop
// unloads it. Start and stop are serialised by the caller (the PDF
// handler's mutex).
//
// Calling entries: KobrelCall<R>(table, entry, arguments...) calls entry n
// of a table of the calling thread's record. An entry the library left
// empty throws _miExceptionInfo.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_PDF_KOBRELBINDING_H
#define FORMATS_HANDLERS_PDF_KOBRELBINDING_H

#include <cstdint>
#include <string>

#include "formats/handlers/pdf/KobrelTypes.h"

/// What a library error throws through the library's frames.
struct _miExceptionInfo {
  int32_t value;
};

namespace Velmira {

/// The tables of a thread's record, by their pair index.
enum KobrelTable : int {
  kCoreHFT = 0,
  kOmbrelSupportHFT = 1,
  kKobrelLibraryHFT = 2,
  kCosHFT = 3,
  kPDModelHFT = 4,
  kPDFEditReadHFT = 5,
  kPDFEditWriteHFT = 6,
  kPDSysFontHFT = 7,
  kPagePDEContentHFT = 8,
  kPDSWriteHFT = 9,
  kPDSReadHFT = 10,
  kZQExtraHFT = 11,
  kPDMetadataHFT = 12,
  kKobrelPrivHFT = 14,
  kPDFEditPrivateHFT = 15,
};

/// Start operations of KobrelInitCommon, in order.
struct KobrelInitOps {
  int32_t (*start)(void* arguments);
  kobrel::HFT (*getCoreTable)();
  int32_t (*makeThreadData)(kobrel::TaskStorageIndex* index, size_t size);
};

/// The process-wide thread-storage index the library fills.
extern kobrel::TaskStorageIndex gHFTAddrs;

/// Loads (when needed) and starts the library on the calling thread; 0 when
/// ready, 0x40000001 when it or one of its private tables is missing, 1
/// when a table is missing, else the library's own start error.
int32_t KobrelInitAndLoadFriendsHFT(void* startRecord, void* startData);
/// Stops the library on the calling thread; unloads it after the last.
void KobrelTermAndUnloadFriendsHFT();

int32_t KobrelInitCommon(void* startArguments, const KobrelInitOps* ops, long threadDataSize);
void KobrelTermCommon(void* record);
/// 1 when found (table and its version out), else 0 with both cleared.
int16_t GetRequestedHFT(const char* name, unsigned long version, unsigned long* gotVersion, kobrel::HFT* table);
/// The calling thread's record; null before the library made it.
kobrel::HFTRecord* GetHFTLocations();
[[noreturn]] void miThrowExceptionToHandler();

/// Where the library is loaded from: the frameworks folder's libkobrel.so
/// unless set (tests).
void SetKobrelLibraryPath(const std::string& path);
std::string KobrelLibraryPath();
/// Threads that have the library started.
int KobrelStartedThreads();

/// Entry n of a table as a function of the given type; throws
/// _miExceptionInfo when the table or entry is missing.
void* KobrelEntry(int table, int entry);

template <typename R, typename... Args> R KobrelCall(int table, int entry, Args... args) {
  return reinterpret_cast<R (*)(Args...)>(KobrelEntry(table, entry))(args...);
}

/// Registers the error handler for a sequence of library calls and ends it:
/// Core entry 3 when the sequence completes, Core entry 4 when it fails.
class KobrelSequence {
public:
  KobrelSequence();
  ~KobrelSequence();
  KobrelSequence(const KobrelSequence&) = delete;
  KobrelSequence& operator=(const KobrelSequence&) = delete;
  void Complete();
  void Fail();

private:
  bool fOpen = true;
};

} // namespace Velmira

#endif
