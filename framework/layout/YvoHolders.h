//===- framework/layout/YvoHolders.h - Single-owner holders ---------------===//
//
// The holders through which the layout engine owns its objects. Each is a
// single owner: assigning one holder to another moves the object and
// leaves the source empty (null); destroying a holder deletes what it
// holds. `owning_list` is a linked list of owned objects, so moving a run
// of nodes between lists and reversing in place never copy.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_LAYOUT_YVOHOLDERS_H
#define FRAMEWORK_LAYOUT_YVOHOLDERS_H

#include <cstddef>
#include <list>
#include <memory>
#include <utility>

namespace Tarvo {

/// Deletes one object through its destructor.
struct deallocate_generic {
  template <class T> void operator()(T* object) const { delete object; }
};

/// Deletes one character array.
struct deallocate_array {
  void operator()(char* array) const { delete[] array; }
};

/// One owned object.
template <class T> using linear_ptr = std::unique_ptr<T, deallocate_generic>;

/// One owned character array.
using linear_array = std::unique_ptr<char[], deallocate_array>;

/// A list of owned objects. Appending or inserting takes the object out of
/// the given holder; erasing, clearing and destroying delete the objects;
/// splicing moves nodes, with their ownership, from another list.
template <class T> class owning_list {
public:
  using holder = linear_ptr<T>;
  using iterator = typename std::list<holder>::iterator;
  using const_iterator = typename std::list<holder>::const_iterator;

  owning_list() = default;
  owning_list(const owning_list&) = delete;
  owning_list& operator=(const owning_list&) = delete;
  owning_list(owning_list&&) noexcept = default;
  owning_list& operator=(owning_list&&) noexcept = default;

  // Iteration: each element is the holder of one object.
  iterator begin() { return fNodes.begin(); }
  iterator end() { return fNodes.end(); }
  const_iterator begin() const { return fNodes.begin(); }
  const_iterator end() const { return fNodes.end(); }
  std::size_t size() const { return fNodes.size(); }
  bool empty() const { return fNodes.empty(); }
  T* front() const { return fNodes.front().get(); }
  T* back() const { return fNodes.back().get(); }

  // Ownership moves in with the holder, out with erase and clear.
  void push_back(holder&& object) { fNodes.push_back(std::move(object)); }
  iterator insert(iterator where, holder&& object) {
    return fNodes.insert(where, std::move(object));
  }
  iterator erase(iterator where) { return fNodes.erase(where); }
  void clear() { fNodes.clear(); }

  /// Moves the nodes [first, last) of `from` before `where`.
  void splice(iterator where, owning_list& from, iterator first, iterator last) {
    fNodes.splice(where, from.fNodes, first, last);
  }
  /// Moves every node of `from` before `where`.
  void splice(iterator where, owning_list& from) { fNodes.splice(where, from.fNodes); }
  void reverse() { fNodes.reverse(); }

private:
  std::list<holder> fNodes;
};

} // namespace Tarvo

#endif
