//===- application/rename/BatchRenameTool.cpp - Element lists and naming --===//

#include "application/rename/BatchRenameTool.h"

#include <algorithm>

#include "application/shell/KelvraNodeMessage.h"
#include "application/panels/LivenessToken.h"
#include "application/panels/NodeTests.h"
#include "core/metadata/MutableMetadata.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using Tarvo::CString;

// One link serves the whole life of the tool: its handle is what runs register with nodes and
// later remove from them.
BatchRenameTool::BatchRenameTool() : fNodeCallback(std::make_unique<NodeNoticeLink>(this)) {}

// The run is reset first so that its nodes drop the link's handle while the link still exists.
BatchRenameTool::~BatchRenameTool() {
  ResetRun();
  DeleteAllElements();
}

// A priority outside 0 to 2 gives null, which callers treat as an empty list: GetElementCount(3)
// is 0.
BatchRenameElementList* BatchRenameTool::List(int32_t priority) {
  return priority >= 0 && priority <= 2 ? &fLists[priority] : nullptr;
}

const BatchRenameElementList* BatchRenameTool::List(int32_t priority) const {
  return priority >= 0 && priority <= 2 ? &fLists[priority] : nullptr;
}

// Element lists -----------------------------------------------------------------------

BatchRenameElement* BatchRenameTool::AddElement(int32_t type, int32_t priority) {
  BatchRenameElementList* list = List(priority);
  // The priority is checked before the element is created, so a bad one leaves no object without
  // an owner.
  if (!list)
    return nullptr;
  BatchRenameElement* element = CreateBatchRenameElement(this, static_cast<uint32_t>(type));
  list->push_back(element);
  return element;
}

BatchRenameElement* BatchRenameTool::InsertElementAfter(int32_t type, BatchRenameElement* after,
                                                        int32_t priority) {
  BatchRenameElementList* list = List(priority);
  if (!list)
    return nullptr;
  BatchRenameElement* element = CreateBatchRenameElement(this, static_cast<uint32_t>(type));
  // A null or unknown `after` is not found, and the new element then goes to the front.
  auto it = std::find(list->begin(), list->end(), after);
  if (it == list->end())
    list->push_front(element);
  else
    list->insert(std::next(it), element);
  return element;
}

BatchRenameElement* BatchRenameTool::ReplaceElement(BatchRenameElement* element, int32_t type) {
  for (BatchRenameElementList& list : fLists) {
    auto it = std::find(list.begin(), list.end(), element);
    if (it == list.end())
      continue;
    // The replacement is created before the old element is deleted, so the slot still holds a
    // valid element if creation throws. Pointers to the old element are dangling afterwards.
    BatchRenameElement* replacement = CreateBatchRenameElement(this, static_cast<uint32_t>(type));
    delete *it;
    *it = replacement;
    return replacement;
  }
  return nullptr;
}

// Deletes the element only when one of the lists holds it; otherwise nothing happens and the
// object stays with the caller.
void BatchRenameTool::RemoveElement(BatchRenameElement* element) {
  for (BatchRenameElementList& list : fLists) {
    auto it = std::find(list.begin(), list.end(), element);
    if (it != list.end()) {
      list.erase(it);
      delete element;
      return;
    }
  }
}

// Only pointers are copied and no element is deleted. An old element left out of the new list is
// no longer owned by the tool, so the caller must pass the same objects or take care of those it
// drops.
void BatchRenameTool::SetNormalElements(const BatchRenameElementList& elements) {
  fLists[kBatchRenameNormal] = elements;
  fNames.clear();
}

// The returned list is a copy, but its pointers still refer to elements the tool owns and may
// delete.
BatchRenameElementList BatchRenameTool::GetElements(int32_t priority) const {
  const BatchRenameElementList* list = List(priority);
  return list ? *list : BatchRenameElementList();
}

int32_t BatchRenameTool::GetElementCount(int32_t priority) const {
  const BatchRenameElementList* list = List(priority);
  return list ? static_cast<int32_t>(list->size()) : 0;
}

int32_t BatchRenameTool::CountElementsOfType(int32_t type, int32_t priority) const {
  const BatchRenameElementList* list = List(priority);
  if (!list)
    return 0;
  return static_cast<int32_t>(std::count_if(list->begin(), list->end(), [type](auto* element) {
    return element->GetType() == type;
  }));
}

bool BatchRenameTool::HasElementOfType(int32_t type, int32_t priority) const {
  return CountElementsOfType(type, priority) != 0;
}

bool BatchRenameTool::HasElementOfType(int32_t type) const {
  return HasElementOfType(type, kBatchRenamePre) || HasElementOfType(type, kBatchRenameNormal) ||
         HasElementOfType(type, kBatchRenamePost);
}

bool BatchRenameTool::HasSequenceElement() const {
  for (const BatchRenameElementList& list : fLists)
    for (const BatchRenameElement* element : list)
      if (element->IsSequence())
        return true;
  return false;
}

void BatchRenameTool::DeleteAllElements() {
  for (BatchRenameElementList& list : fLists) {
    for (BatchRenameElement* element : list)
      delete element;
    list.clear();
  }
  fNames.clear();
}

// Computing names ---------------------------------------------------------------------

void BatchRenameTool::ResetRun() {
  for (const BatchRenameNodeRef& node : fRunNodes)
    if (node)
      node->RemoveInfosetCallback(fNodeCallback->Handle());
  fRunNodes.clear();
  fTotal = fHandled = 0;
  fPendingMetadata.clear();
}

// Needed before naming the same nodes afresh, since ComputeNameForNode does not name a node that
// is still in fNamedNodes. It leaves fRunNodes and their registrations to ResetRun.
void BatchRenameTool::ResetSequences() {
  for (BatchRenameElementList& list : fLists)
    for (BatchRenameElement* element : list)
      element->ResetSequence();
  fNames.clear();
  fNamedNodes.clear();
  fTotal = fHandled = 0;
  fPendingMetadata.clear();
}

void BatchRenameTool::FinishIfDone() {
  if (fHandled == fTotal && fCallback) {
    // The callback gets copies because it may call back into the tool, for example ResetSequences,
    // which clears the members.
    const BatchRenameNodeList nodes = fNamedNodes;
    const BatchRenameNames names = fNames;
    fCallback(nodes, names);
  }
}

// Names what can be named at once and leaves the other nodes registered for notices. With three
// nodes of which two are ready, fHandled is 2 and fTotal 3, so the callback waits for the third
// node's notice. When no node qualifies, both are 0 and the callback runs before this returns.
void BatchRenameTool::ComputeNames(const BatchRenameNodeList& nodes, BatchRenameNamesReady callback) {
  ResetRun();
  fCallback = std::move(callback);
  for (const BatchRenameNodeRef& node : nodes) {
    if (!node || !node->Exists())
      continue;
    // Registration comes before the first attempt, so a notice caused by an element's request for
    // data is not missed.
    node->AddInfosetCallback(fNodeCallback->Handle());
    if (ComputeNameForNode(node))
      node->RemoveInfosetCallback(fNodeCallback->Handle());
    fRunNodes.push_back(node);
  }
  fTotal = static_cast<int32_t>(fRunNodes.size());
  // Nodes named above counted themselves before the total was known.
  FinishIfDone();
}

void BatchRenameTool::PreviewName(const BatchRenameNodeRef& node, BatchRenameNamesReady callback) {
  // ResetSequences would wipe the names and counts of a run that is still waiting.
  if (IsBusy())
    return;
  ResetSequences();
  fPreview = true;
  ComputeNames(BatchRenameNodeList{node}, std::move(callback));
}

// Returns true when the node is finished with, false when it is not named by this call. The name
// is built in a local, so an attempt that stops halfway stores nothing and the next one starts at
// the first element.
bool BatchRenameTool::ComputeNameForNode(const BatchRenameNodeRef& node) {
  if (!node || !node->Exists()) {
    // A node that vanished while the run waited counts as handled but gets no name, so the
    // callback may receive fewer names than the run had nodes.
    ++fHandled;
    return true;
  }
  // A notice posted before the registration was removed can still arrive after naming. Answering
  // false keeps such a node from being named or counted twice; for the same reason a run's list
  // should hold each node once.
  if (std::find(fNamedNodes.begin(), fNamedNodes.end(), node) != fNamedNodes.end())
    return false;
  // The elements ask for the data they need themselves and answer false
  // until it is there; nothing here blocks the main thread waiting for it.
  const CString current = node->GetPhysicalFileName();
  CString name;
  for (BatchRenameElementList& list : fLists) {
    for (BatchRenameElement* element : list) {
      if (fPreview && !element->ContributesText())
        continue;
      CString out;
      // Such an element gets the name built so far and its result replaces it; the others get the
      // current file name and their result is appended. After "IMG" and "_01", a whole-name
      // element is given "IMG_01".
      if (element->TransformsWholeName()) {
        if (!element->Evaluate(name, node, out))
          return false;
        name = out;
      } else {
        if (!element->Evaluate(current, node, out))
          return false;
        name.Append(out);
      }
    }
  }
  // Name and node are added together, so entry i of one list belongs to entry i of the other.
  fNames.push_back(name);
  fNamedNodes.push_back(node);
  ++fHandled;
  // Preview mode covers a single name; later names use all elements again.
  fPreview = false;
  return true;
}

// False means the message is of another type. Node messages are answered with true even when they
// are of another kind or concern a node outside the run.
bool BatchRenameTool::HandleOther(const Tarvo::CMessage& message) {
  const auto* notice = dynamic_cast<const KelvraNodeMessage*>(&message);
  if (!notice)
    return false;
  if (notice->Kind() != KelvraNodeMessage::kInfosetNotice)
    return true;
  const KelvraCore::NoticeRef& data = notice->Notice();
  const BatchRenameNodeRef node = data ? data->GetSourceNode() : BatchRenameNodeRef();
  if (!node || std::find(fRunNodes.begin(), fRunNodes.end(), node) == fRunNodes.end())
    return true;
  if (ComputeNameForNode(node)) {
    // The registration is removed before the callback can run, because the callback may start a
    // new run that registers this node again.
    node->RemoveInfosetCallback(fNodeCallback->Handle());
    FinishIfDone();
  }
  return true;
}

void BatchRenameTool::SetPendingMetadata(
    const BatchRenameNodeRef& node, const boost::shared_ptr<KelvraCore::MutableMetadata>& metadata) {
  fPendingMetadata[node] = metadata;
}

void BatchRenameTool::RemoveCompanionNodes(BatchRenameNodeList& nodes) {
  // The loops walk this separate map, so removing entries from nodes does not disturb them.
  KelvraCore::SidecarMapRef companions = KelvraNode::GetSidecars(nodes);
  if (!companions)
    return;
  auto endsWithJpg = [](const CString& uri) { return uri.EndsWithASCII("jpg", false); };
  for (const auto& [master, uris] : *companions) {
    const bool masterIsJpeg = master && endsWithJpg(master->GetURI());
    for (const CString& uri : uris) {
      // With master a.jpg and companions a.xmp and b.jpg, a.xmp is removed and b.jpg stays. Under
      // a master that is not a JPEG, b.jpg is removed too.
      if (masterIsJpeg && endsWithJpg(uri))
        continue;
      BatchRenameNodeRef companion = KelvraNode::GetNode(uri, CString());
      if (companion)
        nodes.remove(companion);
    }
  }
}

// The two conditions may be met by different nodes. Null nodes are skipped, and an empty list
// gives false.
bool CanBatchRename(const BatchRenameNodeList& nodes) {
  bool file = false, url = false;
  for (const BatchRenameNodeRef& node : nodes) {
    if (!node)
      continue;
    file = file || !node->IsContainer();
    url = url || NodeCanGetFileUrl(node, CoreArgHandle()) == 1;
  }
  return file && url;
}

} // namespace KelvraUI
