//===- application/shell/SystemServices.h - System queries ----------------===//
//
// The shell's own services: whether another copy runs for this user
// (SingleCopy.h), the core's start and stop, its pending-job counts, a
// folder's cache export and its set-ratings and set-labels operators, the
// system's memory, free-disk and version queries, the attached image
// devices and where the download companion lies (CompanionLauncher.h),
// which languages' dictionaries ship (UILanguage.h), the colour settings'
// update and a folder's reveal in the file manager,
// and the message alerts' run (ShellAlerts.h). Its bodies are the program's; the tests replace
// them.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SYSTEMSERVICES_H
#define APPLICATION_SHELL_SYSTEMSERVICES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace KelvraCore {
class KelvraNode;
class Operator;
struct LabelEntry;
struct RatingEntry;
} // namespace KelvraCore

namespace Tarvo {
class CString;
} // namespace Tarvo

namespace KelvraUI {

struct CompanionLocation;
struct MessageAlertAnswer;
struct MessageAlertSpec;

class SystemServices {
public:
  virtual ~SystemServices() = default;

  /// True when another copy runs for this user (it was asked to come
  /// forward).
  virtual bool OtherCopyRuns();
  /// The core's start (false: it could not start) and stop.
  virtual bool StartCore();
  virtual void StopCore();
  /// The core's pending jobs of a kind.
  virtual int32_t PendingJobCount(int32_t kind);
  /// Exports the folder node's cache (the node's ExportCache, level 2).
  virtual void ExportFolderCache(const boost::shared_ptr<KelvraCore::KelvraNode>& folder);
  /// The core's operators that write the requested ratings (in the mode:
  /// absolute or relative) and labels; the rating and label tasks run them.
  virtual boost::shared_ptr<KelvraCore::Operator>
  MakeRatingsOperator(const std::vector<KelvraCore::RatingEntry>& requests, int32_t mode);
  virtual boost::shared_ptr<KelvraCore::Operator>
  MakeLabelsOperator(const std::vector<KelvraCore::LabelEntry>& requests);
  /// Bytes of physical memory, and free on the user's disk; 0 when the
  /// system cannot tell.
  virtual uint64_t PhysicalMemory();
  virtual uint64_t FreeDiskBytes();
  /// The system version, packed 0xMMmp; 0 when the system cannot tell.
  virtual uint32_t SystemVersion();
  /// The attached image devices (cameras, card readers).
  virtual size_t ImageDeviceCount();
  /// The download companion's hook library and program folder: the
  /// program's own.
  virtual CompanionLocation Companion();
  /// Whether the dictionary of a language code ships with the program.
  virtual bool LanguageShips(const Tarvo::CString& code);
  /// Brings the program's colour state to the suite's settings (the
  /// core's update); true when the state changed.
  virtual bool UpdateColorSettings();
  /// Opens the folder in the file manager; false when it could not.
  virtual bool RevealFolder(const std::string& folder);
  /// Runs one message alert (the framework's CMessageAlert, its box
  /// starting clear) and answers how it ended.
  virtual MessageAlertAnswer RunMessageAlert(const MessageAlertSpec& spec);
};

/// The hosting application's system services (PApplication::Hosting);
/// the program's own without an application.
SystemServices& HostingSystem();

} // namespace KelvraUI

#endif
