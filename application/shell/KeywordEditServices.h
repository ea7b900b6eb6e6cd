//===- application/shell/KeywordEditServices.h - Keyword edits ------------===//
//
// The process's queue of metadata edits and the Metadata panel's
// write check, which the Keywords panel uses
// (application/panels/KeywordEdits.h); the program's entry implements it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_KEYWORDEDITSERVICES_H
#define APPLICATION_SHELL_KEYWORDEDITSERVICES_H

#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;

/// The queue of metadata edits the Keywords panel writes through, and the
/// write check it asks before changing the window's selection; a service
/// without a write check answers kNoWriteCheck.
class KeywordEditServices {
public:
  virtual ~KeywordEditServices() = default;

  using Node = boost::shared_ptr<KelvraCore::KelvraNode>;
  static constexpr int kNoWriteCheck = -1;

  /// With reading hierarchically and a path, the path joins the
  /// hierarchical subjects; the keyword list gets the path written with the
  /// output delimiter (writing hierarchically; "" or "|" keep the path) or
  /// the plain name.
  virtual void AddKeyword(const Node& node, const Tarvo::CString& name, const Tarvo::CString& path,
                          bool writeHierarchical, const Tarvo::CString& outputDelimiter,
                          bool readHierarchical) = 0;
  /// The path from the hierarchical subjects (reading hierarchically), the
  /// name from the keyword list and, writing hierarchically, the path with
  /// "|" and written with each input delimiter.
  virtual void RemoveKeyword(const Node& node, const Tarvo::CString& name, const Tarvo::CString& path,
                             bool writeHierarchical, const std::vector<Tarvo::CString>& inputDelimiters,
                             bool readHierarchical) = 0;
  /// Sets one property from its text (items separated by ";" for an array).
  virtual void SetProperty(const Node& node, const Tarvo::CString& ns, const Tarvo::CString& property,
                           const Tarvo::CString& value) = 0;
  /// Writes the queued edits after the queue's delay.
  virtual void ScheduleCommit(BrowserWindow* window) = 0;
  /// Whether edits wait to be written.
  virtual bool HasPendingEdits() = 0;
  /// 1 allows changing the window's selection, 0 refuses (after alerts).
  virtual int WriteCheck(BrowserWindow* window) = 0;
};

} // namespace KelvraUI

#endif
