//===- application/content/RatingTasks.cpp - Undoable ratings and labels --===//

#include "application/content/RatingTasks.h"

#include <utility>

#include "application/content/PreviewNotices.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/shell/SystemServices.h"
#include "application/shell/UILanguage.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/SetRatingsOperator.h"
#include "core/services/Operator.h"
#include "framework/runtime/WaitAWhile.h"

namespace KelvraUI {

using KelvraCore::LabelEntry;
using KelvraCore::OperatorRef;
using KelvraCore::RatingEntry;
using Tarvo::CString;

namespace {

// Undoable tasks that write ratings and labels through operators. A task records each item's
// present value when it is built, or is given recorded values; DoRedo works out its requests from
// that record, and DoUndo writes the recorded values back. RunOperator then either waits for the
// operator or starts it in the background. Before that, the Preview panels are told to let go of
// the playable items, since their files are about to be written. An operator with an invalid
// status counts as finished too, so neither the waiting loop nor IsDone hangs on it.
bool OperatorFinished(const OperatorRef& op) {
  const int32_t status = op->GetProcessingStatus();
  return status == KelvraCore::kProcessingCompleted || status == KelvraCore::kProcessingInvalid;
}

/// Movies, sounds and other playable items: the Preview panel may hold
/// their files open.
bool IsPlayable(const KelvraCore::KelvraNodeRef& node) {
  uint32_t type = 0;
  if (!node || !node->GetDynamicMediaType(&type, KelvraCore::CallbackRef()))
    return false;
  return type == 2 || type == 3 || type == 5;
}

void CollectPlayable(const KelvraCore::NodeList& items, KelvraCore::NodeList& out) {
  for (const KelvraCore::KelvraNodeRef& node : items)
    if (IsPlayable(node))
      out.push_back(node);
}

const char* const kRatingName = "$$$/Kelvra/RatingTask/Rating=Rating";
const char* const kLabelName = "$$$/Kelvra/LabelTask/Label=Label";
const char* const kRatingProgress =
    "$$$/Kelvra/SetXMPProgressDialog/SetRatingsText=Applying rating to files...";
const char* const kLabelProgress =
    "$$$/Kelvra/SetXMPProgressDialog/SetLabelText=Applying label to files...";

CString RatingTaskText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

} // namespace

// Operator tasks ----------------------------------------------------------------------------

bool MetadataOperatorTask::IsDone() const {
  // A background operator outlives the call that started it, so the task is not done until the
  // operator is. A task that had nothing to write has no operator and goes by the base class
  // alone.
  return Tarvo::CTask::IsDone() && (!fOperator || OperatorFinished(fOperator));
}

// A null operator gives false and leaves fOperator as it was. Otherwise the reference is stored
// before the start, so IsDone can follow the operator from the beginning.
bool MetadataOperatorTask::RunOperator(const OperatorRef& op, bool synchronous) {
  if (!op)
    return false;
  fOperator = op;
  if (synchronous) {
    op->Start();
    while (!OperatorFinished(op)) {
      // The integer division gives 166, about a sixth of a second in milliseconds. The caller is
      // held in this loop until the operator ends, so conflicts are handled between the waits.
      KelvraCommon::WaitAWhile(10 * 1000 / 60, nullptr); // 10 ticks
      HandleConflict();
    }
  } else {
    StartOperator(fServices.Operators(), op, nullptr);
  }
  return true;
}

// Rating tasks ----------------------------------------------------------------------------

RatingTask::RatingTask(const ApplicationServices& services, const KelvraCore::NodeList& items,
                       bool synchronous)
    : MetadataOperatorTask(services), fSynchronous(synchronous) {
  for (const KelvraCore::KelvraNodeRef& node : items) {
    int32_t rating = 0;
    // A rating that cannot be read is recorded as 0, and undo will write that 0.
    if (!node || !node->GetRating(&rating, KelvraCore::CallbackRef()))
      rating = 0;
    fRecorded.push_back({node, static_cast<int16_t>(rating)});
  }
  CollectPlayable(items, fMediaNodes);
}

RatingTask::RatingTask(const ApplicationServices& services, std::vector<RecordedRating> recorded,
                       bool synchronous)
    : MetadataOperatorTask(services), fRecorded(std::move(recorded)), fSynchronous(synchronous) {
  KelvraCore::NodeList items;
  // Reads the member, not the parameter, whose contents have already been moved away.
  for (const RecordedRating& r : fRecorded)
    items.push_back(r.node);
  CollectPlayable(items, fMediaNodes);
}

bool RatingTask::TaskString(CString& name) const {
  name = kRatingName;
  return true;
}

// The common path of the rating tasks' DoRedo: the subclass supplies requests and mode, and this
// method notifies the panels and runs the operator. With honourSynchronous false the operator runs
// in the background even if the task was built as synchronous.
void RatingTask::WriteRequests(bool honourSynchronous, const CString& progressMessage) {
  std::vector<RatingEntry> requests;
  int32_t mode = KelvraCore::SetRatingsOperator::kRatingAbsolute;
  MakeRequests(requests, mode);
  if (requests.empty())
    return;
  // The media must be released before RunOperator below, as the operator may begin writing as soon
  // as it is started.
  for (const KelvraCore::KelvraNodeRef& node : fMediaNodes)
    NotifyPreviewPanelsOfNode(fServices.PreviewPanels(), node);
  const OperatorRef op = fServices.System().MakeRatingsOperator(requests, mode);
  const bool synchronous = honourSynchronous && fSynchronous;
  // The message is set only for a background run, and an empty one means that the task has none to
  // give.
  if (op && !synchronous && !progressMessage.IsEmpty())
    op->SetProgressMessage(progressMessage);
  RunOperator(op, synchronous);
}

void RatingTask::DoUndo() {
  if (fRecorded.empty())
    return;
  std::vector<RatingEntry> requests;
  for (const RecordedRating& r : fRecorded)
    requests.push_back({r.node, r.rating});
  // Absolute even when the task applied a relative step: an item recorded at 3 goes back to 3,
  // whatever the step made of it.
  const OperatorRef op = fServices.System().MakeRatingsOperator(
      requests, KelvraCore::SetRatingsOperator::kRatingAbsolute);
  if (op)
    SendNodesToPreviewPanels(fServices.PreviewPanels(), fMediaNodes);
  RunOperator(op, fSynchronous);
}

SetRatingTask::SetRatingTask(const ApplicationServices& services, const KelvraCore::NodeList& items,
                             int16_t rating, bool synchronous)
    : RatingTask(services, items, synchronous), fRating(rating) {}
SetRatingTask::SetRatingTask(const ApplicationServices& services,
                             std::vector<RecordedRating> recorded, int16_t rating, bool synchronous)
    : RatingTask(services, std::move(recorded), synchronous), fRating(rating) {}

void SetRatingTask::MakeRequests(std::vector<RatingEntry>& out, int32_t& mode) const {
  mode = KelvraCore::SetRatingsOperator::kRatingAbsolute;
  for (const RecordedRating& r : fRecorded)
    out.push_back({r.node, fRating});
}

void SetRatingTask::DoRedo() { WriteRequests(true, RatingTaskText(kRatingProgress)); }

ToggleRatingTask::ToggleRatingTask(const ApplicationServices& services,
                                   const KelvraCore::NodeList& items, bool synchronous)
    : RatingTask(services, items, synchronous) {}
ToggleRatingTask::ToggleRatingTask(const ApplicationServices& services,
                                   std::vector<RecordedRating> recorded, bool synchronous)
    : RatingTask(services, std::move(recorded), synchronous) {}

// Recorded ratings of 1 and 1 both become 0; 1, 0 and 3 all become 1, so a higher rating is
// lowered too. The choice rests on the record, not on the present ratings, so a redo after an undo
// repeats the first result.
void ToggleRatingTask::MakeRequests(std::vector<RatingEntry>& out, int32_t& mode) const {
  mode = KelvraCore::SetRatingsOperator::kRatingAbsolute;
  bool allOne = true;
  for (const RecordedRating& r : fRecorded)
    allOne = allOne && r.rating == 1;
  // No rating is written as 0: the operator takes it off, where a value
  // outside -1 ... 5 would be kept as it stands in a folder's side file.
  for (const RecordedRating& r : fRecorded)
    out.push_back({r.node, allOne ? 0 : 1});
}

void ToggleRatingTask::DoRedo() { WriteRequests(true, CString()); }

AdjustRatingTask::AdjustRatingTask(const ApplicationServices& services,
                                   const KelvraCore::NodeList& items, int16_t step,
                                   bool synchronous)
    : RatingTask(services, items, synchronous), fStep(step) {}
AdjustRatingTask::AdjustRatingTask(const ApplicationServices& services,
                                   std::vector<RecordedRating> recorded, int16_t step,
                                   bool synchronous)
    : RatingTask(services, std::move(recorded), synchronous), fStep(step) {}

void AdjustRatingTask::MakeRequests(std::vector<RatingEntry>& out, int32_t& mode) const {
  // Here the request's number is a step to add to the present rating, not a rating. The mode has
  // to go with it, or a step of 1 would be written as a rating of 1.
  mode = KelvraCore::SetRatingsOperator::kRatingRelative;
  for (const RecordedRating& r : fRecorded)
    out.push_back({r.node, fStep});
}

// Passes false, so this task's redo is always a background run; its undo still follows the
// synchronous setting.
void AdjustRatingTask::DoRedo() { WriteRequests(false, CString()); }

// Label task ------------------------------------------------------------------------------

SetLabelTask::SetLabelTask(const ApplicationServices& services, const KelvraCore::NodeList& items,
                           const CString& label, bool synchronous)
    : MetadataOperatorTask(services), fLabelText(label), fByNumber(false),
      fSynchronous(synchronous) {
  Record(items);
}

SetLabelTask::SetLabelTask(const ApplicationServices& services, const KelvraCore::NodeList& items,
                           int32_t labelNumber, bool synchronous)
    : MetadataOperatorTask(services), fLabelNumber(labelNumber), fByNumber(true),
      fSynchronous(synchronous) {
  Record(items);
}

SetLabelTask::SetLabelTask(const ApplicationServices& services, std::vector<RecordedLabel> recorded,
                           int32_t labelNumber, bool synchronous)
    : MetadataOperatorTask(services), fRecorded(std::move(recorded)), fLabelNumber(labelNumber),
      fByNumber(true), fSynchronous(synchronous) {
  KelvraCore::NodeList items;
  for (const RecordedLabel& r : fRecorded)
    items.push_back(r.node);
  CollectPlayable(items, fMediaNodes);
}

void SetLabelTask::Record(const KelvraCore::NodeList& items) {
  for (const KelvraCore::KelvraNodeRef& node : items) {
    CString label;
    if (!node || !node->GetLabel(&label, KelvraCore::CallbackRef()))
      label = CString();
    // The removal flag starts as false, so undo writes the recorded text back, which is empty when
    // the item had no label or it could not be read.
    fRecorded.push_back({node, false, label});
  }
  CollectPlayable(items, fMediaNodes);
}

bool SetLabelTask::TaskString(CString& name) const {
  name = kLabelName;
  return true;
}

// Decides between setting and removing, then makes requests only for items that would change. A
// label given as text is only ever set. A label given by number acts as a toggle: if every
// recorded item carries it already it is taken off, otherwise the items lacking it receive it.
void SetLabelTask::MakeRequests(std::vector<LabelEntry>& out) const {
  CString text = fLabelText;
  if (fByNumber) {
    PPreferences* prefs = GetPreferences();
    // The name is looked up on each run, so a redo uses the name the preferences hold at that
    // time. Without preferences the text is empty.
    text = prefs != nullptr ? prefs->GetLabelName(fLabelNumber) : CString();
  }
  const auto same = [&](const CString& label) { return CollateCompareUTF16(label, text, true) == 0; };
  bool remove = false;
  // Number 0 stands for no label and removes whatever label an item has.
  if (fByNumber && fLabelNumber == 0) {
    remove = true;
  } else if (fByNumber) {
    bool allCarry = true;
    for (const RecordedLabel& r : fRecorded)
      allCarry = allCarry && same(r.text);
    // The range test guards setting only: a number outside 1 to 5 produces no requests unless the
    // removal case was met first.
    if (allCarry)
      remove = true;
    else if (fLabelNumber < 1 || fLabelNumber > 5)
      return;
  }
  for (const RecordedLabel& r : fRecorded) {
    if (!r.node)
      continue;
    // If the chosen label is named Blue, items with Blue and Blue both lose it, while Blue and Red
    // give one request, setting Blue on the second. Unlabelled items are skipped on removal.
    if (remove && !r.text.IsEmpty())
      out.push_back({r.node, true, CString()});
    else if (!remove && !same(r.text))
      out.push_back({r.node, false, text});
  }
}

void SetLabelTask::DoRedo() {
  std::vector<LabelEntry> requests;
  MakeRequests(requests);
  if (requests.empty())
    return;
  const OperatorRef op = fServices.System().MakeLabelsOperator(requests);
  // Sent before RunOperator, so the panels let go of the files before writing starts.
  SendNodesToPreviewPanels(fServices.PreviewPanels(), fMediaNodes);
  if (op && !fSynchronous)
    op->SetProgressMessage(RatingTaskText(kLabelProgress));
  RunOperator(op, fSynchronous);
}

void SetLabelTask::DoUndo() {
  std::vector<LabelEntry> requests;
  // Covers every recorded node, including those DoRedo skipped because their label was already
  // right; these are given the label they had.
  for (const RecordedLabel& r : fRecorded)
    if (r.node)
      requests.push_back({r.node, r.remove, r.text});
  if (requests.empty())
    return;
  const OperatorRef op = fServices.System().MakeLabelsOperator(requests);
  if (op)
    SendNodesToPreviewPanels(fServices.PreviewPanels(), fMediaNodes);
  RunOperator(op, fSynchronous);
}

} // namespace KelvraUI
