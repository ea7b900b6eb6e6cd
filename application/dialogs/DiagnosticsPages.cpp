//===- application/dialogs/DiagnosticsPages.cpp ---------------------------===//
#include "application/dialogs/DiagnosticsPages.h"

#include <new>

#include "application/shell/PPreferences.h"
#include "core/extensions/CorePreferences.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "formats/pixels/PixelsCache.h"
#include "framework/support/Memory.h"
#include "framework/text/NumberConversion.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Supplies the pages of the diagnostics list, each turning live figures of the program into label
// and value rows when GetRows is called. One page probes for the largest free memory block, one
// counts pending jobs, one reports node and image caches. GetDebugPages owns the single instance
// of each page and hands out pointers to them.
constexpr unsigned long kMegabyte = 1048576;
constexpr unsigned long kLargestProbe = 500 * kMegabyte;
constexpr unsigned long kProbeStep = 5 * kMegabyte;

void* SystemAllocate(unsigned long size) { return Tarvo::OSMemAlloc(size, false); }
void SystemRelease(void* block) { Tarvo::OSMemFree(block); }

} // namespace

DebugPage::~DebugPage() = default;

// Kilobytes are cut, not rounded: 1023 gives "1023 bytes" and 2047 gives "1 KB". There is no
// larger unit, so 5 MB reads "5120 KB".
CString DebugPage::FormatByteCount(int64_t bytes) const {
  if (bytes == 0)
    return CString("0");
  if (bytes == 1)
    return CString("1 byte");
  const int64_t kilobytes = bytes / 1024;
  CString text(kilobytes == 0 ? "^0 bytes" : "^0 KB");
  text.ReplaceHatParam(0, Tarvo::Int64ToString(kilobytes == 0 ? bytes : kilobytes));
  return text;
}

// Fragmentation -------------------------------------------------------------------------------

MemoryBlockDebugPage::MemoryBlockDebugPage() : MemoryBlockDebugPage(&SystemAllocate, &SystemRelease) {}

// The two functions have to belong together, as each block got from one is given back through the
// other.
MemoryBlockDebugPage::MemoryBlockDebugPage(Allocate allocate, Release release)
    : fAllocate(allocate), fRelease(release) {}

CString MemoryBlockDebugPage::GetName() const { return CString("Fragmentation"); }

void MemoryBlockDebugPage::GetRows(DebugRows& rows) {
  bool opened = false;
  PPreferences* prefs = GetPreferences();
  CString key = GetName();
  key.Append(CString("Disclosure"));
  if (prefs == nullptr || !prefs->GetBool(key, opened))
    opened = false;
  // The probe asks for hundreds of megabytes, so it runs only while the preference
  // "FragmentationDisclosure" is true. Missing preferences or a missing key count as closed and
  // give a row of dashes.
  if (!opened) {
    rows.emplace_back(CString("-"), CString("-"));
    return;
  }
  rows.clear();
  // Stays as the value when even the smallest probe fails.
  CString value("!!!!");
  // Tries 500, 495 and so on down to 5 MB, at most 100 requests. The unsigned size ends at 0,
  // which is below the step, so it can't wrap. If 500 fails and 495 succeeds, the row reads "495
  // MB".
  for (unsigned long size = kLargestProbe; size >= kProbeStep; size -= kProbeStep) {
    void* block = nullptr;
    try {
      block = fAllocate(size);
    } catch (const std::bad_alloc&) {
      block = nullptr;
    }
    if (block == nullptr)
      continue;
    // Given back at once, since only the size matters and a held block would distort the next
    // reading.
    fRelease(block);
    value = Tarvo::UInt32ToString(static_cast<uint32_t>(size / kMegabyte));
    value.Append(CString(" MB"));
    break;
  }
  rows.emplace_back(CString("Large Block"), value);
}

// Job counts ----------------------------------------------------------------------------------

CString KelvraControllerDebugPage::GetName() const { return CString("Job Counts"); }

void KelvraControllerDebugPage::GetRows(DebugRows& rows) {
  // The kind is the controller's number, not the position in the table: 2 is left out, so the
  // third entry has kind 3.
  static const struct {
    const char* label;
    int32_t kind;
  } kQueues[] = {{"Metadata Write", 0},       {"Cache Export", 1},         {"Thumbnail Extraction", 3},
                 {"XMP Extraction", 4},       {"Preview Extraction", 5},   {"Full Size Extraction", 6},
                 {"Cache Write", 7},          {"Load Pix to Memory", 8}};
  // All counts are read before any text is built, which keeps the readings close together in time.
  int32_t counts[std::size(kQueues)];
  for (size_t i = 0; i < std::size(kQueues); ++i)
    counts[i] = KelvraCore::GetPendingJobCount(kQueues[i].kind);
  rows.clear();
  for (size_t i = 0; i < std::size(kQueues); ++i)
    rows.emplace_back(CString(kQueues[i].label), Tarvo::Int32ToString(counts[i]));
}

// Session -------------------------------------------------------------------------------------

CString KelvraSessionDebugPage::GetName() const { return CString("Session"); }

void KelvraSessionDebugPage::GetRows(DebugRows& rows) {
  rows.emplace_back(CString("Node Cache Threshold"),
                    Tarvo::Int64ToString(static_cast<int64_t>(KelvraCore::GetNodeCacheThreshold())));
  rows.emplace_back(CString("Nodes in Cache"),
                    Tarvo::Int64ToString(static_cast<int64_t>(KelvraCore::KelvraNode::GetNodeCount())));
  KelvraCore::CacheRelay& relay = KelvraCore::GetCacheRelay();
  // Gives the item count and the memory used: 12 items in 3500 bytes read "12, 3 KB".
  const auto cacheText = [this](Velmira::PixelsCache& cache) {
    CString text("^0, ^1");
    text.ReplaceHatParam(0, Tarvo::Int32ToString(cache.GetNumItems()));
    text.ReplaceHatParam(1, FormatByteCount(static_cast<int64_t>(cache.GetMemUsage())));
    return text;
  };
  rows.emplace_back(CString("Elements in Cache"), Tarvo::Int32ToString(relay.GetElementCount()));
  rows.emplace_back(CString("Thumbnails in Cache"), cacheText(Velmira::gThumbnailCache));
  rows.emplace_back(CString("Previews in Cache"), cacheText(Velmira::gPreviewCache));
  rows.emplace_back(CString("Fullsize in Cache"), cacheText(Velmira::gFullsizeCache));
}

// Allocations ---------------------------------------------------------------------------------

CString KelvraAllocatorDebugPage::GetName() const { return CString("Allocations"); }

CString KelvraScriptingAllocatorDebugPage::GetName() const { return CString("Scripting Allocations"); }

const std::vector<DebugPage*>& GetDebugPages() {
  // The pages live until the program ends, so the pointers stay valid and callers must not delete
  // them. The order in the vector is the one callers walk through.
  static MemoryBlockDebugPage fragmentation;
  static KelvraControllerDebugPage jobs;
  static KelvraSessionDebugPage session;
  static KelvraAllocatorDebugPage allocations;
  static KelvraScriptingAllocatorDebugPage scripting;
  static const std::vector<DebugPage*> pages{&fragmentation, &jobs, &session, &allocations, &scripting};
  return pages;
}

} // namespace KelvraUI
