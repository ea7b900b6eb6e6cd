//===- application/browser/HangerIDs.h - The browser window's hanger bars ===//
//
// The identifiers of the bars that stack over the thumbnails (the layout
// names them): the window places them, and the search, linked-files and
// list-view code fills them, all by these names.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_HANGERIDS_H
#define APPLICATION_BROWSER_HANGERIDS_H

#include "framework/runtime/CObjID.h"

namespace KelvraUI {

inline Tarvo::CObjID TopFrameHangerID() {
  return Tarvo::CObjID("Kelvra/BrowserWindow/TopThumbFrame");
}
inline Tarvo::CObjID SearchHangerID() { return Tarvo::CObjID("Kelvra/BrowserWindow/SearchHanger"); }
inline Tarvo::CObjID CollectionHangerID() {
  return Tarvo::CObjID("Kelvra/BrowserWindow/CollectionHanger");
}
inline Tarvo::CObjID LinkedFilesHangerID() {
  return Tarvo::CObjID("Kelvra/BrowserWindow/LinkedFilesHanger");
}
inline Tarvo::CObjID ListViewHangerID() {
  return Tarvo::CObjID("Kelvra/BrowserWindow/ListViewHanger");
}
inline Tarvo::CObjID BottomFrameHangerID() {
  return Tarvo::CObjID("Kelvra/BrowserWindow/BotThumbFrame");
}

} // namespace KelvraUI

#endif
