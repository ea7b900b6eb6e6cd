//===- core/fileops/RenameOperator.h - Many files, new names ------===//
//
// RenameOperator gives each node of a list its new name on a worker thread,
// in three passes so that names can be exchanged within the batch: every
// item is renamed directly; items whose new name is still taken (usually by
// another item of the batch) move aside to unique temporary names; then
// those take their new names, made unique in their folder when still taken.
// Nothing is ever replaced: a clash ends under a unique name. Companion
// files follow their item's new base name, and pending metadata is written
// into each file right after its rename.
//
// Stop ends the direct and temporary passes after the current item, but the
// final pass still runs for every item that already carries a temporary
// name, so a stopped run leaves every file under its old or its new name.
//
// The client fills the pending metadata and the result map before Start
// and reads them after the end; the result map must outlive the run.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_RENAMEOPERATOR_H
#define CORE_OPERATORS_FILES_RENAMEOPERATOR_H

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "core/services/Operator.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class MutableMetadata;

/// Which node became which: a renamed node to its new node.
using RenameResultMap = std::map<KelvraNodeRef, KelvraNodeRef>;
using RenamePendingMetadata = std::map<KelvraNodeRef, boost::shared_ptr<MutableMetadata>>;

class RenameOperator;

/// A rename operator for the nodes, not started; the type is set by the
/// caller.
boost::shared_ptr<RenameOperator> MakeRenameOperator(const NodeList& nodes, const CallbackRef& callback,
                                                     int32_t optionWord, bool noDialog,
                                                     const Tarvo::CString& progressMessage,
                                                     const std::vector<Tarvo::CString>& newNames,
                                                     RenameResultMap* resultMap);

class RenameOperator : public WorkerOperator {
public:
  ~RenameOperator() override;

  double GetPercentageComplete() const override;
  /// Invoked once (kind 2, value 0, no data) at the very end of the run.
  void SetFinishCallback(const CallbackRef& callback) { fFinish = callback; }
  void SetPendingMetadata(const RenamePendingMetadata& metadata) { fPending = metadata; }
  /// The names (as renamed) of the files whose pending metadata could not
  /// be written, in the order they were renamed; read after the end.
  std::vector<Tarvo::CString> GetMetadataFailures() const;
  /// The prefix of the temporary names of the second pass.
  static const char* TemporaryPrefix() { return "TovikKelvraBatchRenameTemp"; }

protected:
  RenameOperator(const NodeList& nodes, const CallbackRef& callback, int32_t optionWord,
                 bool noDialog, const Tarvo::CString& progressMessage,
                 const std::vector<Tarvo::CString>& newNames, RenameResultMap* resultMap);
  void Work() override;
  void AfterRun() override;

private:
  void WriteMetadataAfterRename(const KelvraNodeRef& renamed, const KelvraNodeRef& original);
  void RenameCompanions(const KelvraNodeRef& node, const Tarvo::CString& newName, bool record);
  void Item(int pass);

  NodeList fNodes;
  std::vector<Tarvo::CString> fNames;
  RenamePendingMetadata fPending;
  SidecarMapRef fCompanions;
  std::atomic<uint32_t> fTotalItems{0};
  std::atomic<uint32_t> fRenamedItems{0};
  CallbackRef fFinish;
  RenameResultMap* fResults;
  mutable std::mutex fFailuresMutex;
  std::vector<Tarvo::CString> fMetadataFailures;
  /// Called after each item when tests set it (RenameOperatorTesting).
  void (*fHook)(RenameOperator&, int) = nullptr;

  friend class RenameOperatorTesting;
  friend boost::shared_ptr<RenameOperator> MakeRenameOperator(const NodeList&, const CallbackRef&, int32_t, bool,
                                                              const Tarvo::CString&,
                                                              const std::vector<Tarvo::CString>&,
                                                              RenameResultMap*);
};

} // namespace KelvraCore

#endif
