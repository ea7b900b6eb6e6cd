//===- wendlin/support/FlatIdMap.h - A small map from member ids ----------===//
//
// The values an element keeps per member id, in one block sorted by id: an
// element holds a few of them, so a look-up is a short binary search and a
// new entry moves a few others rather than allocating a node of its own.
// The operations are those of NbCore::SparseArray.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_SUPPORT_FLATIDMAP_H
#define WENDLIN_SUPPORT_FLATIDMAP_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Wendlin {

template <typename T>
class FlatIdMap {
public:
  /// The value under key; T() when absent.
  T find(uint32_t key) const {
    const T* v = lookup(key);
    return v ? *v : T();
  }
  /// The value under key in place; null when absent.
  const T* lookup(uint32_t key) const {
    auto it = lowerBound(key);
    return it != fItems.end() && it->first == key ? &it->second : nullptr;
  }
  bool hasKey(uint32_t key) const { return lookup(key) != nullptr; }
  void set(uint32_t key, const T& value) {
    auto it = lowerBound(key);
    if (it != fItems.end() && it->first == key) {
      it->second = value;
    } else {
      fItems.emplace(it, key, value);
    }
  }
  void remove(uint32_t key) {
    auto it = lowerBound(key);
    if (it != fItems.end() && it->first == key) {
      fItems.erase(it);
    }
  }
  void erase() { fItems.clear(); }
  bool empty() const { return fItems.empty(); }
  std::size_t size() const { return fItems.size(); }
  /// In key order.
  template <typename Fn>
  void forEach(Fn&& fn) const {
    for (const auto& [k, v] : fItems) {
      fn(k, v);
    }
  }

private:
  using Items = std::vector<std::pair<uint32_t, T>>;
  typename Items::iterator lowerBound(uint32_t key) {
    return std::lower_bound(fItems.begin(), fItems.end(), key,
                            [](const std::pair<uint32_t, T>& e, uint32_t k) { return e.first < k; });
  }
  typename Items::const_iterator lowerBound(uint32_t key) const {
    return std::lower_bound(fItems.begin(), fItems.end(), key,
                            [](const std::pair<uint32_t, T>& e, uint32_t k) { return e.first < k; });
  }
  Items fItems;
};

} // namespace Wendlin

#endif
