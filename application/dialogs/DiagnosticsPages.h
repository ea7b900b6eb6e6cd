//===- application/dialogs/DiagnosticsPages.h - What the diagnostics show --===//
//
// The pages of the diagnostics panel: each has a fixed name and computes
// its label/value rows every time its head is built or refreshed, on the
// main thread. The registry holds them in their order: "Fragmentation"
// (the largest single block the system still gives, probed only once the
// user opened its head), "Job Counts" (the core's queues), "Session" (the
// node and pixel caches), and "Allocations" and "Scripting Allocations",
// which have no rows here.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_DIAGNOSTICSPAGES_H
#define APPLICATION_DIALOGS_DIAGNOSTICSPAGES_H

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

using DebugRows = std::vector<std::pair<Tarvo::CString, Tarvo::CString>>;

class DebugPage {
public:
  virtual ~DebugPage();
  virtual Tarvo::CString GetName() const = 0;
  /// Appends the rows in display order.
  virtual void GetRows(DebugRows& rows) = 0;
  /// What the record button asks of a page: nothing here.
  virtual void Record() {}
  /// "0", "1 byte", "<n> bytes" below 1024 (negative counts too), else
  /// "<n / 1024> KB", n / 1024 rounded toward zero.
  virtual Tarvo::CString FormatByteCount(int64_t bytes) const;
};

class MemoryBlockDebugPage : public DebugPage {
public:
  /// The probe's allocation and release; tests give their own.
  using Allocate = void* (*)(unsigned long size);
  using Release = void (*)(void* block);
  MemoryBlockDebugPage();
  MemoryBlockDebugPage(Allocate allocate, Release release);

  Tarvo::CString GetName() const override;
  /// "-" / "-" until the head was opened once ("FragmentationDisclosure"
  /// true), else "Large Block": the first of 500 MB, 495 MB ... 5 MB that
  /// can be had, freed at once, as "<n> MB", or "!!!!".
  void GetRows(DebugRows& rows) override;

private:
  Allocate fAllocate;
  Release fRelease;
};

class KelvraControllerDebugPage : public DebugPage {
public:
  Tarvo::CString GetName() const override;
  /// The pending jobs of kinds 0, 1, 3, 4, 5, 6, 7 and 8.
  void GetRows(DebugRows& rows) override;
};

class KelvraSessionDebugPage : public DebugPage {
public:
  Tarvo::CString GetName() const override;
  /// The node-cache threshold and count; with the cache relay, its
  /// elements and the three pixel caches' "<items>, <bytes>".
  void GetRows(DebugRows& rows) override;
};

class KelvraAllocatorDebugPage : public DebugPage {
public:
  Tarvo::CString GetName() const override;
  void GetRows(DebugRows&) override {}
};

class KelvraScriptingAllocatorDebugPage : public DebugPage {
public:
  Tarvo::CString GetName() const override;
  void GetRows(DebugRows&) override {}
};

/// The process-wide registry, filled on first use in the order above; the
/// pages are never removed.
const std::vector<DebugPage*>& GetDebugPages();

} // namespace KelvraUI

#endif
