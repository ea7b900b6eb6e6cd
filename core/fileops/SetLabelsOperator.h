//===- core/fileops/SetLabelsOperator.h - Colour labels of files ---===//
//
// SetLabelsOperator gives files a colour label (xmp "Label") as one
// operation over a list of requests. A file that can take XMP gets the
// label in its packet through a metadata write job; a file that cannot but
// may still be labelled keeps it in its folder's labels-and-ratings file,
// set inside Start and saved once before the job is queued; any other
// request is dropped. There is no undo of its own: a task undoes by a new
// operator with the values it saved.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_SETLABELSOPERATOR_H
#define CORE_OPERATORS_FILES_SETLABELSOPERATOR_H

#include <cstdint>
#include <vector>

#include "core/fileops/SetXMPOperator.h"

namespace KelvraCore {

/// Where a file's label and rating go.
enum LabelTarget : int32_t {
  kLabelInXmp = 0,
  kLabelInSideFile = 1,
  kLabelNowhere = 2,
};
LabelTarget GetLabelOrRatingTarget(const KelvraNodeRef& node);

struct LabelEntry {
  KelvraNodeRef node;
  /// Delete the label instead of setting it (in XMP only; the side file
  /// takes the text as it is).
  bool clearLabel = false;
  Tarvo::CString label;
};

class SetLabelsOperator : public SetXMPOperator {
public:
  static boost::shared_ptr<SetLabelsOperator> Create(const std::vector<LabelEntry>& labels,
                                                     const CallbackRef& callback, int32_t option,
                                                     bool noDialog,
                                                     const Tarvo::CString& progressMessage);

  void Start() override;
  boost::shared_ptr<MutableMetadata> GetMetadataToWrite(const KelvraNodeRef& node) override;

protected:
  SetLabelsOperator(const std::vector<LabelEntry>& labels, const CallbackRef& callback,
                    int32_t option, bool noDialog, const Tarvo::CString& progressMessage);

private:
  std::vector<LabelEntry> fLabelEntries;
};

} // namespace KelvraCore

#endif
