//===- application/metadatapanel/PendingMetadataEdits.h - Queued metadata edits ===//
//
// STAND-IN for the process-wide pending metadata edits and the metadata
// write task of the dialogs and preferences subsystem (not built yet),
// which the Keywords panel and the templates will share. It keeps the
// least the Metadata panel needs: property edits and metadata templates
// collected per node, and a commit that turns them into one packet per
// node (the node's current metadata with the edits written in the
// standards' forms, and each template's properties appended or put in
// place of the old values, in the order they were added) and queues
// them as one metadata write job. The job writes the files in the
// background; a file it cannot write stays as it was and its conflict is
// passed over (the task's conflict prompts come with the real subsystem).
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_PENDINGMETADATAEDITS_H
#define APPLICATION_METADATAPANEL_PENDINGMETADATAEDITS_H

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;

class PendingMetadataEdits {
public:
  /// The process-wide edits, made on first use.
  static PendingMetadataEdits& Get();

  /// Readies the edits for new additions.
  void MakeAvailable() {}
  void Add(const boost::shared_ptr<KelvraCore::KelvraNode>& node, const char* ns,
           const char* property, const Tarvo::CString& value);
  /// A template edit: the packet's properties appended to the node's
  /// metadata (mode 3) or put in place of its values (mode 4).
  void AddTemplate(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                   const Tarvo::CString& packet, int32_t mode);
  enum : int32_t { kAppendTemplate = 3, kReplaceTemplate = 4 };
  bool HasPending() const { return !fEdits.empty(); }
  size_t Count() const { return fEdits.size(); }
  /// Queues the pending edits as a metadata write job and forgets them.
  void ScheduleCommit(BrowserWindow* window);
  void Clear() { fEdits.clear(); }

private:
  struct Edit {
    boost::shared_ptr<KelvraCore::KelvraNode> node;
    const char* ns;
    const char* property;
    Tarvo::CString value;
    /// 0 for a property edit, else the template mode (value is the packet).
    int32_t mode = 0;
  };
  std::vector<Edit> fEdits;
};

} // namespace KelvraUI

#endif
