//===- application/metadatapanel/CalculateMetadataValuesThread.h - Field values ===//
//
// The Metadata panel never reads metadata on the main thread. Its field
// list starts this worker, which reads each selected file's metadata,
// merges the values of all selected files field by field ("(Multiple
// values)" where they differ, "---" while no file has metadata yet),
// decides which fields get a row, and posts the filled copy of the field
// table back to the list as a MetadataMessage at priority -50.
//
// One thread object per list at a time, started again on the same
// selection between calculations; a new calculation cancels the running
// one and waits until it stopped, so results are superseded, never
// queued, and a cancelled run posts nothing. The result reaches the list
// only as a posted message, which the event loop drops when the list is
// gone.
//
// Threads: Start, Cancel and deletion belong to the main thread. Start
// takes the copy of the field table and the settings the body needs on
// the main thread, so the body touches only its own copies, the nodes
// (which the core guards) and the owner's mutex, which it holds while it
// reads one file. The stop flag is an atomic the body polls before every
// node and every field.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_CALCULATEMETADATAVALUESTHREAD_H
#define APPLICATION_METADATAPANEL_CALCULATEMETADATAVALUESTHREAD_H

#include <atomic>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/metadatapanel/MetadataFields.h"
#include "framework/runtime/CMessage.h"
#include "application/panels/PanelWorker.h"

namespace Tarvo {
class CMessenger;
class CMutex;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
class Metadata;
} // namespace KelvraCore

namespace KelvraUI {

using MetadataNodeList = std::vector<boost::shared_ptr<KelvraCore::KelvraNode>>;

/// The identifiers of the two MetadataMessage kinds.
Tarvo::CObjID MetadataCalculateID();
Tarvo::CObjID MetadataStartEditingID();

/// The value thread's result, or a request to edit one field.
class MetadataMessage : public Tarvo::CMessage {
public:
  MetadataMessage(Tarvo::CObjID id, const MetadataGroupList& groups, int32_t groupPosition,
                  int32_t fieldPosition)
      : Tarvo::CMessage(id), fGroups(groups), fGroupPosition(groupPosition),
        fFieldPosition(fieldPosition) {}
  Tarvo::CMessage* Clone() const override { return new MetadataMessage(*this); }

  const MetadataGroupList& Groups() const { return fGroups; }
  int32_t GroupPosition() const { return fGroupPosition; }
  int32_t FieldPosition() const { return fFieldPosition; }

private:
  MetadataGroupList fGroups;
  int32_t fGroupPosition;
  int32_t fFieldPosition;
};

/// The priority both kinds are posted at: after every waiting system event.
inline constexpr signed char kMetadataMessagePriority = -50;

class CalculateMetadataValuesThread : public PanelWorkerThread {
public:
  /// Copies the selection; at priority 2. A selection that is not of the
  /// file system has its metadata asked for at once.
  CalculateMetadataValuesThread(const MetadataNodeList& selection, Tarvo::CMessenger* target,
                                Tarvo::CMutex* mutex);
  ~CalculateMetadataValuesThread() override;

  /// The merge of one selection into a copy of the table, as the body does
  /// it (reads metadata through the nodes; no lock, no post). False when
  /// stopped.
  static bool Calculate(MetadataGroupList& groups, const MetadataNodeList& selection,
                        bool requestMissing, bool hideEmptyFields,
                        const std::atomic<bool>* stop, Tarvo::CMutex* mutex);

  const MetadataNodeList& Selection() const { return fSelection; }
  bool RequestsMissing() const { return fRequestMissing; }

private:
  /// Copies the field table (built if needed) and the settings.
  void Prepare() override;
  void Body() override;

  MetadataNodeList fSelection;
  Tarvo::CMessenger* fTarget;
  Tarvo::CMutex* fMutex;
  bool fRequestMissing = true;
  // Taken on the main thread by Start for the body.
  MetadataGroupList fGroups;
  bool fHideEmptyFields = true;
};

} // namespace KelvraUI

#endif
