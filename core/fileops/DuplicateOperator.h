//===- core/fileops/DuplicateOperator.h - Copies beside the originals ===//
//
// Duplicating copies each selected node into the folder that holds it,
// under its name with " copy" before the extension ("IMG_0001 copy.JPG";
// a folder, or a name without a full stop, takes it at the end:
// "Shoot.2008 copy", "README copy"). DuplicateOperator only builds: it
// works out the names and the common folder and answers a copy operator
// (MoveCopyOperator, purpose copy, one new name per node), not started.
// Companions take the new base name with their own extension, and a name
// that is taken is resolved as every copy resolves it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_DUPLICATEOPERATOR_H
#define CORE_OPERATORS_FILES_DUPLICATEOPERATOR_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class MoveCopyOperator;

class DuplicateOperator {
public:
  /// The copy operator of the duplication; empty for no nodes, for nodes
  /// of more than one folder, or when the names cannot be found.
  static boost::shared_ptr<MoveCopyOperator> Create(const NodeList& sources,
                                                    const CallbackRef& callback, int32_t option,
                                                    bool uiSuppressed,
                                                    const Tarvo::CString& progressMessage);

  /// The name of the copy of an item named name.
  static Tarvo::CString CopyName(const Tarvo::CString& name, bool container);
};

} // namespace KelvraCore

#endif
