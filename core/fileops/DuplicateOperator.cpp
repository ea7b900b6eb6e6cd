//===- core/fileops/DuplicateOperator.cpp - Copies beside the originals ===//

#include "core/fileops/DuplicateOperator.h"

#include <stdexcept>
#include <vector>

#include "core/cache/KelvraNode.h"
#include "core/fileops/MoveCopyOperator.h"

namespace KelvraCore {

using Tarvo::CString;

// Builds a copy operator that duplicates nodes inside their own folder. Create checks that the
// nodes share one parent, collects a CopyName for each and passes parent, nodes and names to
// MoveCopyOperator::Create, which returns the operator unstarted.
CString DuplicateOperator::CopyName(const CString& name, bool container) {
  CString suffix("$$$/Kelvra/Duplicate/Copy= copy");
  suffix.ConvertZString();
  CString base = name, extension;
  if (!container)
    name.FileNameExtension(base, extension, false);
  CString out = base;
  out.Append(suffix);
  if (!extension.IsEmpty()) {
    out.Append('.');
    out.Append(extension);
  }
  return out;
}

boost::shared_ptr<MoveCopyOperator> DuplicateOperator::Create(const NodeList& sources,
                                                              const CallbackRef& callback,
                                                              int32_t option, bool uiSuppressed,
                                                              const CString& progressMessage) {
  try {
    if (sources.empty() || !sources.front())
      return boost::shared_ptr<MoveCopyOperator>();
    const KelvraNodeRef folder = sources.front()->GetParent();
    if (!folder)
      return boost::shared_ptr<MoveCopyOperator>();
    std::vector<CString> names;
    for (const KelvraNodeRef& source : sources) {
      // The throw ends in the catch below, so one null or foreign node refuses the whole list with
      // an empty pointer.
      if (!source || source->GetParent() != folder)
        throw std::runtime_error("Invalid source list");
      names.push_back(CopyName(source->GetPhysicalFileName(), source->IsContainer()));
    }
    // Passing names matters beyond naming: with an empty list, CheckItems would drop every source
    // as already lying in the target folder.
    return MoveCopyOperator::Create(folder->GetFileSpec(), sources, callback, option,
                                    uiSuppressed, progressMessage, names, kPurposeCopy);
  } catch (...) {
    return boost::shared_ptr<MoveCopyOperator>();
  }
}

} // namespace KelvraCore
