//===- application/content/RatingTasks.h - Undoable ratings and labels ----===//
//
// The undoable rating and label changes of the browser. Each task records
// every item's own rating or label when it is made, writes the change
// through the core's set-ratings or set-labels operator (the system
// services of the application services the task is made with make them,
// ApplicationServices.h), and undoes it by writing the recorded values
// back, item by item. The same services' Preview panels let go of the
// items they play first, and their runners start a background operator.
//
//   SetRatingTask     one rating (-1 reject, 0 none, 1 to 5) for all items
//   ToggleRatingTask  one star, or no rating when every item had one star
//   AdjustRatingTask  the current rating plus a step, kept within -1 ... 5
//   SetLabelTask      a label by number (0 removes) or by text; a label
//                     that every item carries already is taken off
//
// The operators only write what changes: an item whose rating or label
// would stay the same is left alone. An operator runs in the background
// (StartOperator) unless the task is synchronous, when it is run to its
// end inside the task call, letting the loop run meanwhile. While a
// background operator is still running the task does not count as done.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_RATINGTASKS_H
#define APPLICATION_CONTENT_RATINGTASKS_H

#include <cstdint>
#include <vector>

#include "core/extensions/ExtensionTypes.h"
#include "framework/runtime/CTask.h"
#include "framework/text/CString.h"

namespace KelvraCore {
struct LabelEntry;
struct RatingEntry;
} // namespace KelvraCore

namespace KelvraUI {

class ApplicationServices;

/// A task that wraps the core operator it started last.
class MetadataOperatorTask : public Tarvo::CTask {
public:
  /// services (not owned) must outlive the task.
  explicit MetadataOperatorTask(const ApplicationServices& services)
      : Tarvo::CTask(false), fServices(services) {}

  /// Done, and the operator (when there is one) has completed or is
  /// invalid.
  bool IsDone() const override;
  bool NotDone() const override { return !IsDone(); }
  /// A conflict the operator waits on; the browser's dialogs answer it,
  /// so a task only lets the loop run.
  virtual void HandleConflict() {}

  const KelvraCore::OperatorRef& GetOperator() const { return fOperator; }

protected:
  /// Keeps op and runs it: to its end when synchronous, else in the
  /// background. False without an operator.
  bool RunOperator(const KelvraCore::OperatorRef& op, bool synchronous);

  const ApplicationServices& fServices;
  KelvraCore::OperatorRef fOperator;
};

/// One item's rating when a task was made: -1 reject, 0 none, 1 to 5.
struct RecordedRating {
  KelvraCore::KelvraNodeRef node;
  int16_t rating = 0;
};

class RatingTask : public MetadataOperatorTask {
public:
  bool TaskString(Tarvo::CString& name) const override;
  /// Writes every recorded rating back.
  void DoUndo() override;

  const std::vector<RecordedRating>& GetRecorded() const { return fRecorded; }
  /// The requests DoRedo writes, one per recorded item, with the
  /// operator's mode (0 absolute, 1 relative).
  virtual void MakeRequests(std::vector<KelvraCore::RatingEntry>& out, int32_t& mode) const = 0;

protected:
  /// Records each item's rating (0 while its metadata is not loaded).
  RatingTask(const ApplicationServices& services, const KelvraCore::NodeList& items,
             bool synchronous);
  RatingTask(const ApplicationServices& services, std::vector<RecordedRating> recorded,
             bool synchronous);
  /// Writes the requests; background unless synchronous is honoured.
  void WriteRequests(bool honourSynchronous, const Tarvo::CString& progressMessage);

  std::vector<RecordedRating> fRecorded;
  /// The items the Preview panel may be playing (movies and sounds).
  KelvraCore::NodeList fMediaNodes;
  bool fSynchronous;
};

class SetRatingTask : public RatingTask {
public:
  SetRatingTask(const ApplicationServices& services, const KelvraCore::NodeList& items,
                int16_t rating, bool synchronous);
  SetRatingTask(const ApplicationServices& services, std::vector<RecordedRating> recorded,
                int16_t rating, bool synchronous);
  void DoRedo() override;
  void MakeRequests(std::vector<KelvraCore::RatingEntry>& out, int32_t& mode) const override;

private:
  int16_t fRating;
};

class ToggleRatingTask : public RatingTask {
public:
  ToggleRatingTask(const ApplicationServices& services, const KelvraCore::NodeList& items,
                   bool synchronous);
  ToggleRatingTask(const ApplicationServices& services, std::vector<RecordedRating> recorded,
                   bool synchronous);
  void DoRedo() override;
  /// One star each, or no rating each when every item had exactly one.
  void MakeRequests(std::vector<KelvraCore::RatingEntry>& out, int32_t& mode) const override;
};

class AdjustRatingTask : public RatingTask {
public:
  AdjustRatingTask(const ApplicationServices& services, const KelvraCore::NodeList& items,
                   int16_t step, bool synchronous);
  AdjustRatingTask(const ApplicationServices& services, std::vector<RecordedRating> recorded,
                   int16_t step, bool synchronous);
  /// Always in the background.
  void DoRedo() override;
  void MakeRequests(std::vector<KelvraCore::RatingEntry>& out, int32_t& mode) const override;

private:
  int16_t fStep;
};

/// One item's label when a task was made; remove with an empty text takes
/// the label off.
struct RecordedLabel {
  KelvraCore::KelvraNodeRef node;
  bool remove = false;
  Tarvo::CString text;
};

class SetLabelTask : public MetadataOperatorTask {
public:
  SetLabelTask(const ApplicationServices& services, const KelvraCore::NodeList& items,
               const Tarvo::CString& label, bool synchronous);
  SetLabelTask(const ApplicationServices& services, const KelvraCore::NodeList& items,
               int32_t labelNumber, bool synchronous);
  SetLabelTask(const ApplicationServices& services, std::vector<RecordedLabel> recorded,
               int32_t labelNumber, bool synchronous);

  bool TaskString(Tarvo::CString& name) const override;
  void DoRedo() override;
  void DoUndo() override;

  const std::vector<RecordedLabel>& GetRecorded() const { return fRecorded; }
  /// The requests DoRedo writes; empty when nothing changes.
  void MakeRequests(std::vector<KelvraCore::LabelEntry>& out) const;

private:
  void Record(const KelvraCore::NodeList& items);

  std::vector<RecordedLabel> fRecorded;
  int32_t fLabelNumber = 0;
  Tarvo::CString fLabelText;
  bool fByNumber;
  bool fSynchronous;
  KelvraCore::NodeList fMediaNodes;
};

} // namespace KelvraUI

#endif
