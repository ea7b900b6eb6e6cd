// PtNewFileName.h - the new file name of a media item from the Advanced Rename rules.
#ifndef FETCHORA_DIALOG_RENAME_PTNEWFILENAME_H
#define FETCHORA_DIALOG_RENAME_PTNEWFILENAME_H

#include "fetchora/dialog/rename/PtBatchRenameData.h"

#include <QString>

class PtPreviewMediaInfo;

// The name generation of the rule list's group box. These operations use no
// state of a group box; the group box itself comes with the rule list.
class PtNewFilenamesGroupBox {
public:
  // The bare file name of item from the rules; index is the item's position
  // in the batch from 0 (previews pass 0). Never fails: a rule whose data the
  // item lacks adds nothing. The result never holds '/' or NUL, never starts
  // with a dot, and fits 255 UTF-16 units and 255 bytes of UTF-8.
  static QString getNewFileName(PtBatchRenameData rules, PtPreviewMediaInfo* item, int index);
  // Rewrites name for the chosen file systems, then makes it a safe leaf
  // name of this system (see getNewFileName).
  static void getCompatibleName(const PtBatchRenameData& rules, QString& name);
};

bool IsNewTextPresent(const PtBatchRenameWidgetState& rule);
bool IsExtensionFieldPresent(const PtBatchRenameWidgetState& rule);

#endif
