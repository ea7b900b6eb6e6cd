//===- core/cache/ListenerList.h - Callbacks in the order they came -===//
//
// ListenerList holds callbacks in the order they were added. Most lists of
// a listed item hold one (the cell that shows it, the folder it was listed
// in): the first is kept in place, those after it in a vector made with the
// second and let go of with the last of them, so that a list of one takes
// no block of its own. A null callback is never added. Not locked: its
// owner's lock guards it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_LISTENERLIST_H
#define CORE_NODES_CACHE_LISTENERLIST_H

#include <cstddef>
#include <memory>
#include <vector>

#include "core/nodes/Callback.h"

namespace KelvraCore {

class ListenerList {
public:
  ListenerList() = default;
  ListenerList(const ListenerList& other);
  ListenerList& operator=(const ListenerList& other);
  ListenerList(ListenerList&&) noexcept = default;
  ListenerList& operator=(ListenerList&&) noexcept = default;

  bool Empty() const { return !fFirst; }
  std::size_t Size() const { return fFirst ? 1 + (fMore ? fMore->size() : 0) : 0; }
  bool Contains(const CallbackRef& callback) const;
  /// At the end; a null callback is not added.
  void Add(const CallbackRef& callback);
  /// The first one equal to callback.
  void Remove(const CallbackRef& callback);
  /// Every one equal to callback.
  void RemoveAll(const CallbackRef& callback);
  /// Back to empty.
  void Clear();
  /// The callbacks in their order.
  std::vector<CallbackRef> ToVector() const;
  template <typename Function> void ForEach(Function function) const {
    if (!fFirst)
      return;
    function(fFirst);
    if (fMore)
      for (const CallbackRef& callback : *fMore)
        function(callback);
  }

private:
  /// The next one moves up into the first place, keeping the order; the
  /// vector goes once empty.
  void TakeFirst();

  CallbackRef fFirst; // empty only when the list is
  std::unique_ptr<std::vector<CallbackRef>> fMore;
};

} // namespace KelvraCore

#endif
