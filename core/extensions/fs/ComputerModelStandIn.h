//===- core/extensions/fs/ComputerModelStandIn.h - The computer's node -----===//
//
// STAND-IN until the computer model lands: the model of
// "kelvra:special:computer", a container without a folder of its own. It
// lists nothing yet.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_COMPUTERMODELSTANDIN_H
#define CORE_EXTENSIONS_FS_COMPUTERMODELSTANDIN_H

#include "core/extensions/fs/FileSystemModel.h"

namespace KelvraCore {

class ComputerModel : public FileSystemModel {
public:
  ComputerModel() = default;
  ~ComputerModel() override;
  bool Exists() override { return true; }
  Tarvo::CString GetParent() override { return Tarvo::CString(); }
  bool IsContainer() override { return true; }
};

} // namespace KelvraCore

#endif
