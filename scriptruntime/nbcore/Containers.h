//===- scriptruntime/nbcore/Containers.h - Small arrays and rectangles ----===//
//
// SimpleArray<T> is an array of small values (numbers, flags, pointers) that
// copies cheaply: copies share their storage until one of them is written,
// which then takes a private copy first (unique). A copy therefore never
// sees later changes of the array it came from.
//
// SparseArray<T> maps 32-bit keys to values; a missing key reads as T().
// Rect is four doubles: left, top, right, bottom.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_NBCORE_CONTAINERS_H
#define SCRIPTRUNTIME_NBCORE_CONTAINERS_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace NbCore {

template <typename T>
class SimpleArray {
public:
  SimpleArray() = default;

  // Queries
  int32_t size() const { return fItems ? static_cast<int32_t>(fItems->size()) : 0; }
  bool empty() const { return size() == 0; }
  /// The caller keeps 0 <= index < size().
  const T& operator[](int32_t index) const { return (*fItems)[static_cast<std::size_t>(index)]; }
  /// The first index holding value; -1 when absent.
  int32_t indexOf(const T& value) const {
    if (!fItems) {
      return -1;
    }
    auto it = std::find(fItems->begin(), fItems->end(), value);
    return it == fItems->end() ? -1 : static_cast<int32_t>(it - fItems->begin());
  }
  /// Whether both share one storage (a copy not yet written).
  bool sharesStorageWith(const SimpleArray& other) const { return fItems && fItems == other.fItems; }

  // Writes (each makes the storage this array's own first)
  void set(int32_t index, const T& value) { unique()[static_cast<std::size_t>(index)] = value; }
  void append(const T& value) { unique().push_back(value); }
  /// Inserts before index; an index outside 0..size() appends.
  void insertAt(int32_t index, const T& value) {
    std::vector<T>& v = unique();
    if (index < 0 || index >= static_cast<int32_t>(v.size())) {
      v.push_back(value);
    } else {
      v.insert(v.begin() + index, value);
    }
  }
  /// Removes the first entry equal to value; false when there is none.
  bool remove(const T& value) {
    const int32_t i = indexOf(value);
    if (i < 0) {
      return false;
    }
    removeAt(i);
    return true;
  }
  /// The caller keeps 0 <= index < size().
  void removeAt(int32_t index) {
    std::vector<T>& v = unique();
    v.erase(v.begin() + index);
  }
  /// New entries are T().
  void setSize(int32_t n) { unique().resize(static_cast<std::size_t>(std::max(n, 0))); }
  void clear() { fItems.reset(); }

private:
  std::vector<T>& unique() {
    if (!fItems) {
      fItems = std::make_shared<std::vector<T>>();
    } else if (fItems.use_count() > 1) {
      fItems = std::make_shared<std::vector<T>>(*fItems);
    }
    return *fItems;
  }

  std::shared_ptr<std::vector<T>> fItems;
};

template <typename T>
class SparseArray {
public:
  /// The value under key; T() when absent.
  T find(uint32_t key) const {
    auto it = fItems.find(key);
    return it == fItems.end() ? T() : it->second;
  }
  /// The first key (in key order) whose value equals value; -1 when none.
  int64_t findKey(const T& value) const {
    for (const auto& [k, v] : fItems) {
      if (v == value) {
        return k;
      }
    }
    return -1;
  }
  bool hasKey(uint32_t key) const { return fItems.count(key) != 0; }
  void set(uint32_t key, const T& value) { fItems[key] = value; }
  void remove(uint32_t key) { fItems.erase(key); }
  void erase() { fItems.clear(); }
  bool empty() const { return fItems.empty(); }
  std::size_t size() const { return fItems.size(); }
  /// In key order.
  void forEach(const std::function<void(uint32_t, const T&)>& fn) const {
    for (const auto& [k, v] : fItems) {
      fn(k, v);
    }
  }

private:
  std::map<uint32_t, T> fItems;
};

struct Rect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  double width() const { return right - left; }
  double height() const { return bottom - top; }
  void moveBy(double dx, double dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void moveTo(double x, double y) { moveBy(x - left, y - top); }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const Rect& o) const { return !(*this == o); }
};

} // namespace NbCore

#endif
