//===- application/browser/FlatView.h - Items of the subfolders -----------===//
//
// Flat view shows a folder's items and those of all its subfolders at once:
// the document shows the folder's flat-view search (a search node whose
// criteria the folder's model gives) and leaves it for the searched folder.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_FLATVIEW_H
#define APPLICATION_BROWSER_FLATVIEW_H

#include <boost/shared_ptr.hpp>

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserDocument;
class BrowserWindow;

/// The document shows the node flattened; false when the node offers no
/// flat view or its search cannot be made.
bool EnterFlatView(BrowserDocument& document, const boost::shared_ptr<KelvraCore::KelvraNode>& node);
/// The window's document shows the folder its flat view searches; false
/// when it shows no search.
bool LeaveFlatView(BrowserWindow& window);

} // namespace KelvraUI

#endif
