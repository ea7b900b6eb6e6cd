//===- application/dialogs/DialogScripts.cpp - The dialogs' way to scripts ===//
#include "application/dialogs/DialogScripts.h"

#include "application/shell/ApplicationServices.h"

namespace KelvraUI {

DialogScripts* GetDialogScripts() { return Services().DialogScripting(); }

} // namespace KelvraUI
