//===- application/content/ContentSource.h - Where the pane's items come from ===//
//
// The content pane's one way to the node model: the children of what it
// shows, their changes as they come, and the pixels of a cell's thumbnail
// or preview with what is known of them. The pane and its cells ask their
// source and nothing above it; the source reads the nodes, their cache
// elements and infosets.
//
//   listing    StartListing clears the adapter and hands it the children
//              known now as one batch; a notice about the children of the
//              folder (relayed by whoever watches it) goes to the adapter
//              through ApplyChildrenChanges
//   pixels     the thumbnail's or preview's pixels of a node's cache entry,
//              whether they are of high quality, the cookie that names
//              them, and the request to load them into memory
//
// Every operation of ContentSource is required. NodeCacheContentSource
// answers the pixels from what the node's cache holds and hands the
// children's notices on, but lists nothing itself: it is the source of a
// pane that shows nothing. CoreContentSource builds on it and lists the
// folder it was handed over the core; its watcher (the window that shows
// the folder) hears when a listing starts and what its first batch was,
// which is where the window keeps its scan's state.
//
// Main thread only. The pane does not own a source it is handed.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_CONTENTSOURCE_H
#define APPLICATION_CONTENT_CONTENTSOURCE_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "application/content/BrowserNodeAdapter.h"
#include "core/nodes/Callback.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class CacheMessageData;
}

namespace Velmira {
struct Pixels;
}

namespace KelvraUI {

struct DrawnCellFacts;

class ContentSource {
public:
  virtual ~ContentSource() = default;

  // Listing --------------------------------------------------------------------------
  /// Lists the children of what is shown into the adapter: it is cleared
  /// and takes the children known now in one batch; the rest come as
  /// notices. True when the list is complete. Nothing without a folder.
  virtual bool StartListing(BrowserNodeAdapter& adapter) = 0;
  /// The changes a notice of the folder's children carries (additions and
  /// removals) go to the adapter in one batch.
  virtual void ApplyChildrenChanges(const KelvraCore::CacheMessageData& notice,
                                    BrowserNodeAdapter& adapter) = 0;

  // Pixels -------------------------------------------------------------------------------
  /// The pixels of the node's thumbnail (thumbnail true) or preview that
  /// its cache entry holds, null when it holds none; false when the node
  /// has no cache entry.
  virtual bool GetPixels(const BrowserNodeRef& node, bool thumbnail,
                         boost::shared_ptr<Velmira::Pixels>& pixels) = 0;
  /// The same from what memory holds, reading no file: false while the
  /// cache's file that the entry promises is still to be looked at (a load
  /// of the pixels looks at it on its own thread); else true with the
  /// pixels, null when there are none (no cache entry, or none kept).
  virtual bool PeekPixels(const BrowserNodeRef& node, bool thumbnail,
                          boost::shared_ptr<Velmira::Pixels>& pixels) = 0;
  /// The node's thumbnail or preview is known to be of high quality (1),
  /// known not to be (0), or not known yet (2).
  virtual uint8_t TestHighQuality(const BrowserNodeRef& node, bool thumbnail) = 0;
  /// What names the node's thumbnail or preview as the cache keeps it; it
  /// changes with the picture. Empty without a cache entry.
  virtual Tarvo::CString GetPixelsCookie(const BrowserNodeRef& node, bool thumbnail) = 0;
  /// Asks the cache to bring the pixels of a good thumbnail or preview
  /// into memory.
  virtual void LoadPixels(const BrowserNodeRef& node, bool thumbnail, int32_t priority) = 0;
  /// What a draw's requests are planned from: whether the node can give a
  /// thumbnail, preview and quick preview, whether those it has are of
  /// high quality, and the state of its thumbnail and preview (status,
  /// pending request and its level, pixels at hand and their size).
  virtual void DescribeRenditions(const BrowserNodeRef& node, DrawnCellFacts& facts) = 0;
};

/// The pixels of what the node's cache holds; lists nothing.
class NodeCacheContentSource : public ContentSource {
public:
  /// Nothing to list: the adapter is left as it is; false.
  bool StartListing(BrowserNodeAdapter& /*adapter*/) override { return false; }
  void ApplyChildrenChanges(const KelvraCore::CacheMessageData& notice,
                            BrowserNodeAdapter& adapter) override;
  bool GetPixels(const BrowserNodeRef& node, bool thumbnail,
                 boost::shared_ptr<Velmira::Pixels>& pixels) override;
  bool PeekPixels(const BrowserNodeRef& node, bool thumbnail,
                  boost::shared_ptr<Velmira::Pixels>& pixels) override;
  uint8_t TestHighQuality(const BrowserNodeRef& node, bool thumbnail) override;
  Tarvo::CString GetPixelsCookie(const BrowserNodeRef& node, bool thumbnail) override;
  void LoadPixels(const BrowserNodeRef& node, bool thumbnail, int32_t priority) override;
  void DescribeRenditions(const BrowserNodeRef& node, DrawnCellFacts& facts) override;
};

/// The source of a window's content pane over the core.
class CoreContentSource : public NodeCacheContentSource {
public:
  /// Who watches the listed folder and keeps the scan's state.
  class Watcher {
  public:
    virtual ~Watcher() = default;
    /// A listing starts: before the adapter is cleared.
    virtual void ListingStarting() {}
    /// The first batch went to the adapter; complete when it was all.
    virtual void ListingStarted(BrowserNodeAdapter& /*adapter*/, bool /*complete*/) {}
  };

  /// The children's notices go to callback; watcher may be null.
  CoreContentSource(const KelvraCore::CallbackRef& callback, Watcher* watcher);

  /// The folder shown from now on; null for none.
  void SetFolder(const BrowserNodeRef& folder) { fFolder = folder; }
  const BrowserNodeRef& GetFolder() const { return fFolder; }

  bool StartListing(BrowserNodeAdapter& adapter) override;

private:
  KelvraCore::CallbackRef fCallback;
  Watcher* fWatcher = nullptr;
  BrowserNodeRef fFolder;
};

} // namespace KelvraUI

#endif
