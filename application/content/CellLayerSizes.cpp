//===- application/content/CellLayerSizes.cpp - Pictures kept at their last sizes ===//
#include "application/content/CellLayerSizes.h"

#include <algorithm>

#include "application/content/Draw2DContext.h"
#include "formats/pixels/Pixels.h"

namespace KelvraUI {

namespace {

// Keeps layers in one list ordered by age, with a table from each owner to its pixels and its
// entries in that list. Made must name an owner's pixels before Keep accepts a layer for it, and
// Take hands layers back only for the same pixels. Sameness is judged by shared ownership rather
// than by address, so new pixels at a reused address don't match.
bool SamePixels(const boost::weak_ptr<Velmira::Pixels>& known,
                const boost::shared_ptr<Velmira::Pixels>& pixels) {
  return pixels && !known.expired() && !known.owner_before(pixels) && !pixels.owner_before(known);
}

} // namespace

CellLayerSizes::CellLayerSizes(int64_t byteBudget) : fBudget(byteBudget) {}

CellLayerSizes::~CellLayerSizes() = default;

// The owner's iterator is taken out before the list entry is erased, because it is invalid
// afterwards. Iterators to other list entries stay valid.
void CellLayerSizes::Erase(Order::iterator it) {
  const auto owned = fByOwner.find(it->owner);
  if (owned != fByOwner.end()) {
    std::vector<Order::iterator>& kept = owned->second.kept;
    kept.erase(std::remove(kept.begin(), kept.end(), it), kept.end());
  }
  fBytes -= it->bytes;
  fOrder.erase(it);
}

// Doesn't go through Erase, which would alter the vector being walked here.
void CellLayerSizes::DropKept(Owned& owned) {
  for (const Order::iterator it : owned.kept) {
    fBytes -= it->bytes;
    fOrder.erase(it);
  }
  owned.kept.clear();
}

void CellLayerSizes::Made(const void* owner, const boost::shared_ptr<Velmira::Pixels>& pixels) {
  Owned& owned = fByOwner[owner];
  if (!SamePixels(owned.pixels, pixels))
    DropKept(owned);
  owned.pixels = pixels;
}

void CellLayerSizes::Keep(const void* owner, const Key& key, std::unique_ptr<Draw2DLayer> layer) {
  const auto found = fByOwner.find(owner);
  if (!layer || found == fByOwner.end() || found->second.pixels.expired() || key.width <= 0 ||
      key.height <= 0)
    return;
  // A 1000 x 1000 layer counts 4,000,000 bytes, so the default budget holds four of them and a
  // fifth pushes out the oldest.
  const int64_t bytes = int64_t(key.width) * key.height * 4;
  if (bytes > fBudget)
    return;
  // Walks a copy, since Erase changes the owner's own vector.
  for (const Order::iterator it : std::vector<Order::iterator>(found->second.kept))
    if (it->key == key)
      Erase(it);
  // Ends at the latest with an empty list, as the new layer alone fits the budget.
  while (!fOrder.empty() && fBytes + bytes > fBudget)
    Erase(std::prev(fOrder.end()));
  fOrder.push_front(Entry{owner, key, std::move(layer), bytes});
  fBytes += bytes;
  found->second.kept.push_back(fOrder.begin());
}

std::unique_ptr<Draw2DLayer> CellLayerSizes::Take(const void* owner,
                                                  const boost::shared_ptr<Velmira::Pixels>& pixels,
                                                  const Key& key) {
  const auto found = fByOwner.find(owner);
  if (found == fByOwner.end())
    return nullptr;
  Owned& owned = found->second;
  if (!SamePixels(owned.pixels, pixels)) {
    DropKept(owned); // made of a picture the cell no longer shows
    return nullptr;
  }
  for (const Order::iterator it : owned.kept)
    if (it->key == key) {
      std::unique_ptr<Draw2DLayer> layer = std::move(it->layer);
      // Erase changes the vector this loop walks, so the method returns straight after it.
      Erase(it);
      return layer;
    }
  return nullptr;
}

// The owner's address serves only as a key and is never dereferenced.
void CellLayerSizes::Forget(const void* owner) {
  const auto found = fByOwner.find(owner);
  if (found == fByOwner.end())
    return;
  DropKept(found->second);
  fByOwner.erase(found);
}

} // namespace KelvraUI
