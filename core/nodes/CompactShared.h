//===- core/nodes/CompactShared.h - A shared object made with its count ---===//
//
// MakeCompactShared makes an object and its reference count in one block,
// as boost::make_shared does, but the block holds only the count's own
// header (its dispatch pointer and the two counts, 16 bytes) before the
// object: make_shared's block also keeps the object's address and a flag
// saying it was made, 16 bytes more, which lifts objects that every listed
// item has (its node, element and infosets) into the allocator's next
// larger size.
//
// The pointer it answers behaves as one from make_shared: copies share
// the count on any thread, enable_shared_from_this is set up, the object
// is ended with the last strong reference and its bytes freed with the
// last weak one. boost::get_deleter finds no deleter in it.
//
// MakeCompactSharedEndedBy names a class whose static End(count) is asked
// to end the object when the last strong reference goes: it ends it at
// once with count.EndObject(), or later, holding a weak reference
// (weak_add_ref) so that the block stays until it has, and then lets go of
// that with weak_release.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_COMPACTSHARED_H
#define CORE_NODES_COMPACTSHARED_H

#include <new>
#include <utility>

#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/detail/sp_counted_base.hpp>

namespace KelvraCore {

namespace detail {

/// Ends the object as soon as the last strong reference goes.
struct EndAtOnce {
  template <class Count> static void End(Count& count) noexcept { count.EndObject(); }
};

/// The count with the object in place after it.
template <class T, class Ending = EndAtOnce>
class CompactCount final : public boost::detail::sp_counted_base {
public:
  template <class... Args> explicit CompactCount(Args&&... args) {
    ::new (static_cast<void*>(fStorage)) T(std::forward<Args>(args)...);
  }
  CompactCount(const CompactCount&) = delete;
  CompactCount& operator=(const CompactCount&) = delete;

  T* Object() noexcept { return std::launder(reinterpret_cast<T*>(fStorage)); }

  void EndObject() noexcept { Object()->~T(); }

  void dispose() noexcept override { Ending::End(*this); }
  void* get_deleter(boost::detail::sp_typeinfo_ const&) noexcept override { return nullptr; }
  void* get_local_deleter(boost::detail::sp_typeinfo_ const&) noexcept override { return nullptr; }
  void* get_untyped_deleter() noexcept override { return nullptr; }

private:
  alignas(T) unsigned char fStorage[sizeof(T)];
};

} // namespace detail

/// A T made from args with its count in one block; its constructor must be
/// reachable from detail::CompactCount (a class with a private one
/// names it a friend).
template <class T, class Ending, class... Args>
boost::shared_ptr<T> MakeCompactSharedEndedBy(Args&&... args) {
  // Should T's constructor throw, the count is ended and its block freed
  // by the new-expression.
  auto* count = new detail::CompactCount<T, Ending>(std::forward<Args>(args)...);
  T* object = count->Object();
  boost::shared_ptr<T> made(boost::detail::sp_internal_constructor_tag(), object,
                            boost::detail::shared_count(
                                static_cast<boost::detail::sp_counted_base*>(count)));
  boost::detail::sp_enable_shared_from_this(&made, object, object);
  return made;
}

template <class T, class... Args> boost::shared_ptr<T> MakeCompactShared(Args&&... args) {
  return MakeCompactSharedEndedBy<T, detail::EndAtOnce>(std::forward<Args>(args)...);
}

} // namespace KelvraCore

#endif
