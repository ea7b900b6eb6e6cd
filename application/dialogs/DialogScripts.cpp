//===- application/dialogs/DialogScripts.cpp - The dialogs' way to scripts ===//
#include "application/dialogs/DialogScripts.h"

namespace KelvraUI {

namespace {

DialogScripts* gScripts = nullptr;

} // namespace

DialogScripts* GetDialogScripts() { return gScripts; }

void SetDialogScripts(DialogScripts* scripts) { gScripts = scripts; }

} // namespace KelvraUI
