//===- application/rename/BatchRenameTool.h - Names for a list of files ---===//
//
// BatchRenameTool holds the naming elements of one batch rename in three
// ordered lists (priority 0 pre, 1 normal, 2 post) and computes every
// file's new name from them, pre then normal then post. An element that
// lacks a node's data makes the tool listen to that node and go on with
// the others; the file is named (from its first element again) when the
// node's notice arrives. When the last file is done the names-ready
// callback gets the nodes in the order they were completed and their
// names. The tool also reads and writes preset files.
//
// It owns its elements. Everything runs on the main thread: node notices
// arrive as posted KelvraNodeMessages, handled in HandleOther.
//
// The names are not checked against each other or against existing files:
// clashes and names a file system refuses are the rename operator's.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_RENAME_BATCHRENAMETOOL_H
#define APPLICATION_RENAME_BATCHRENAMETOOL_H

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/rename/BatchRenameElement.h"
#include "core/nodes/InfosetValue.h"
#include "framework/runtime/CMessenger.h"


namespace KelvraCore {
class MutableMetadata;
}

namespace KelvraUI {

class NodeNoticeLink;

enum BatchRenamePriority : int32_t {
  kBatchRenamePre = 0,
  kBatchRenameNormal = 1,
  kBatchRenamePost = 2,
};

using BatchRenameElementList = std::list<BatchRenameElement*>;
using BatchRenameNodeList = KelvraCore::NodeList;
using BatchRenameNames = std::vector<Tarvo::CString>;
using BatchRenamePendingMetadata =
    std::map<BatchRenameNodeRef, boost::shared_ptr<KelvraCore::MutableMetadata>>;
/// (named nodes, names), when every node of a run is done.
using BatchRenameNamesReady = std::function<void(const BatchRenameNodeList&, const BatchRenameNames&)>;

class BatchRenameTool : public Tarvo::CMessenger {
public:
  BatchRenameTool();
  ~BatchRenameTool() override;

  // Element lists -------------------------------------------------------------------
  BatchRenameElement* AddElement(int32_t type, int32_t priority = kBatchRenameNormal);
  /// Right after `after` in that list; at the front when it is not there.
  BatchRenameElement* InsertElementAfter(int32_t type, BatchRenameElement* after,
                                         int32_t priority = kBatchRenameNormal);
  /// A new element of the type in the old one's place (which is deleted);
  /// null when the element is in no list.
  BatchRenameElement* ReplaceElement(BatchRenameElement* element, int32_t type);
  void RemoveElement(BatchRenameElement* element);
  /// The normal list becomes a copy of elements (the same objects reordered).
  void SetNormalElements(const BatchRenameElementList& elements);
  BatchRenameElementList GetElements(int32_t priority) const;
  int32_t GetElementCount(int32_t priority) const;
  int32_t CountElementsOfType(int32_t type, int32_t priority) const;
  bool HasElementOfType(int32_t type, int32_t priority) const;
  bool HasElementOfType(int32_t type) const;
  bool HasSequenceElement() const;
  void DeleteAllElements();

  // Computing names -----------------------------------------------------------------
  void ComputeNames(const BatchRenameNodeList& nodes, BatchRenameNamesReady callback);
  /// One node's name for a preview of the first file; nothing while busy.
  void PreviewName(const BatchRenameNodeRef& node, BatchRenameNamesReady callback);
  bool ComputeNameForNode(const BatchRenameNodeRef& node);
  void ResetRun();
  void ResetSequences();
  /// True while a run waits for node data.
  bool IsBusy() const { return fTotal != fHandled; }
  bool HandleOther(const Tarvo::CMessage& message) override;
  virtual void SetPendingMetadata(const BatchRenameNodeRef& node,
                                  const boost::shared_ptr<KelvraCore::MutableMetadata>& metadata);
  const BatchRenamePendingMetadata& GetPendingMetadata() const { return fPendingMetadata; }
  /// Takes companion files out of the list (a JPEG beside a JPEG stays).
  static void RemoveCompanionNodes(BatchRenameNodeList& nodes);

  // Presets -------------------------------------------------------------------------
  bool LoadPresetFromString(const Tarvo::CString& text);
  /// Files are named by their path: a preset file need not exist yet.
  bool LoadPresetFromFile(const Tarvo::CString& path);
  bool LoadLastUsedPreset();
  Tarvo::CString WritePresetXml() const;
  /// Written to a temporary file in the same folder and renamed over the
  /// old one: a failure leaves the old file and answers false.
  bool SavePresetToFile(const Tarvo::CString& path) const;
  bool SaveLastUsedPreset() const;
  int32_t GetElementsRead() const { return fElementsRead; }

  /// Called by the preset reader for each record.
  void ReadElementRecord(const char** attributes);

private:
  BatchRenameElementList* List(int32_t priority);
  const BatchRenameElementList* List(int32_t priority) const;
  void FinishIfDone();

  int32_t fElementsRead = 0;
  BatchRenameNamesReady fCallback;
  bool fPreview = false;
  BatchRenamePendingMetadata fPendingMetadata;
  BatchRenameElementList fLists[3];
  BatchRenameNames fNames;
  BatchRenameNodeList fRunNodes;
  BatchRenameNodeList fNamedNodes;
  BatchRenameElementList fSavedLists[3];
  int32_t fTotal = 0;
  int32_t fHandled = 0;
  std::unique_ptr<NodeNoticeLink> fNodeCallback;
};

/// True when the list holds a file (not a container) and a node that can
/// give a file URL.
bool CanBatchRename(const BatchRenameNodeList& nodes);

} // namespace KelvraUI

#endif
