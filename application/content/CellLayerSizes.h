//===- application/content/CellLayerSizes.h - Pictures kept at their last sizes ===//
//
// CellLayerSizes keeps the picture layers that cells drew at sizes they no
// longer have, so that a cell laid out again at one of them (the window
// resized back and forth, the cells stretched to the row's width) draws
// the layer it made then instead of resizing and converting the pixels
// again. It knows which pixels each cell's current layer was made of; a
// kept layer is held under its cell, those pixels and its key (size,
// orientation, quality, source and dimming), and is never handed out for
// other pixels. The layers stay within a byte budget at 4 bytes a pixel;
// the longest kept go first.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_CELLLAYERSIZES_H
#define APPLICATION_CONTENT_CELLLAYERSIZES_H

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraUI {

class Draw2DLayer;

class CellLayerSizes {
public:
  /// The bytes the kept layers may take at 4 bytes a pixel.
  static constexpr int64_t kByteBudget = 16000000;

  struct Key {
    int32_t width = 0;
    int32_t height = 0;
    int32_t orientation = 1;
    bool draft = false;
    bool fromThumbnail = true;
    bool dimmed = false;
    bool operator==(const Key&) const = default;
  };

  explicit CellLayerSizes(int64_t byteBudget = kByteBudget);
  ~CellLayerSizes();
  CellLayerSizes(const CellLayerSizes&) = delete;
  CellLayerSizes& operator=(const CellLayerSizes&) = delete;

  /// Owner's current layer is made of pixels: its kept layers of others go.
  void Made(const void* owner, const boost::shared_ptr<Velmira::Pixels>& pixels);
  /// Keeps owner's current layer, which is at key, in place of one kept at
  /// the same key; the longest kept layers go while the budget is exceeded.
  /// A layer of pixels not known (Made), no longer there, or larger than
  /// the budget is freed.
  void Keep(const void* owner, const Key& key, std::unique_ptr<Draw2DLayer> layer);
  /// Hands out and forgets owner's layer at key made of these very pixels,
  /// which its current layer is then made of; null when there is none.
  /// Owner's layers of other pixels are dropped.
  std::unique_ptr<Draw2DLayer> Take(const void* owner,
                                    const boost::shared_ptr<Velmira::Pixels>& pixels,
                                    const Key& key);
  /// Drops every layer of owner and what its current one is made of.
  void Forget(const void* owner);

  int32_t GetEntryCount() const { return static_cast<int32_t>(fOrder.size()); }
  int64_t GetBytes() const { return fBytes; }

private:
  struct Entry {
    const void* owner = nullptr;
    Key key;
    std::unique_ptr<Draw2DLayer> layer;
    int64_t bytes = 0;
  };
  using Order = std::list<Entry>;
  struct Owned {
    /// What the owner's current and kept layers are made of.
    boost::weak_ptr<Velmira::Pixels> pixels;
    std::vector<Order::iterator> kept;
  };

  void Erase(Order::iterator it);
  void DropKept(Owned& owned);

  const int64_t fBudget;
  int64_t fBytes = 0;
  /// The newest first.
  Order fOrder;
  std::unordered_map<const void*, Owned> fByOwner;
};

} // namespace KelvraUI

#endif
