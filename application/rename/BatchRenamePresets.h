//===- application/rename/BatchRenamePresets.h - Preset files and folders -===//
//
// A preset is a named element list saved as a small XML file ending in
// ".setting": built-in presets come with the program ("Presets/Batch
// Rename" in its resources, only read), user presets and "!!Last.setting"
// (the settings the dialog used last, shown as Last Used) live in "Batch
// Rename Settings" in the per-user support folder, made when missing.
//
// Preset files are named by their paths. Main thread; nothing is cached.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_RENAME_BATCHRENAMEPRESETS_H
#define APPLICATION_RENAME_BATCHRENAMEPRESETS_H

#include <cstdint>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

/// Preset kinds; the dialog adds 3 for its "(Modified)" entry.
enum BatchRenamePresetKind : int32_t {
  kPresetLastUsed = 0,
  kPresetBuiltIn = 1,
  kPresetUser = 2,
  kPresetModified = 3,
};

/// Files longer than this are not read.
inline constexpr unsigned long kMaxBatchRenamePresetBytes = 4096;

struct BatchRenamePresetInfo {
  Tarvo::CString displayName;
  Tarvo::CString fileName; // without ".setting"
  int32_t kind = kPresetModified;
};

/// The user folder's path (made when missing); empty when it cannot be.
Tarvo::CString GetUserBatchRenamePresetFolder();
/// The built-in folder's path; empty when it is missing.
Tarvo::CString GetBuiltInBatchRenamePresetFolder();
/// "!!Last.setting" in the user folder; empty without the folder.
Tarvo::CString GetLastUsedBatchRenamePresetFile();
/// The path of preset name of a kind (1 built-in, 0 and 2 user); the file
/// need not exist. False for another kind or a missing folder.
bool GetBatchRenamePresetFile(Tarvo::CString& path, const Tarvo::CString& name, int32_t kind);
/// False when the file does not exist; else true once it is gone.
bool DeleteBatchRenamePresetFile(const Tarvo::CString& path);
/// Moves "!!Last.setting" to the Trash (or deletes it); false without one.
bool DeleteLastUsedBatchRenamePreset(bool moveToTrash);
/// True when name holds one of / \ : * ? " < > |.
bool HasIllegalPresetNameCharacters(const Tarvo::CString& name);
Tarvo::CString GetBatchRenamePriorityToken(int32_t priority);
/// "pre" 0, "normal" 1, "post" 2, compared exactly; anything else 0.
int32_t ParseBatchRenamePriority(const Tarvo::CString& token);
/// Last Used (when its file exists), Default, the other built-ins by
/// display name, then the user presets by name.
void ListBatchRenamePresets(std::vector<BatchRenamePresetInfo>& presets);
/// True when the folder at path is writable.
bool CanWriteToFolder(const Tarvo::CString& path);

} // namespace KelvraUI

#endif
