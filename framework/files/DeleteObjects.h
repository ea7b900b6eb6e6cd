//===- framework/files/DeleteObjects.h - Deleting a file or a folder tree -===//
//
// FSDeleteObjects deletes one item; a folder goes with everything in it,
// depth first, locked items included (each is unlocked first). The first
// error anywhere stops the whole deletion: what was deleted stays deleted,
// the rest stays, and that error is answered (File Manager codes; 0 when
// the whole tree is gone, -50 for a null reference).
//
// A symbolic link inside the tree is deleted as a link: the walk never
// enters what a link leads to, so nothing outside the tree is touched.
// (The item given may itself be a link only when the caller made its
// reference without following it.) A locked folder is unlocked before its
// contents go, since on Linux a folder without write permission keeps its
// entries.
//
// Any thread may call it with its own references. Never throws.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_FILES_DELETEOBJECTS_H
#define FRAMEWORK_FILES_DELETEOBJECTS_H

#include <cstdint>

#include "platform/fs/PlatFS.h"

extern "C" {

int16_t FSDeleteObjects(const plat::fs::Ref* item);

} // extern "C"

#endif
