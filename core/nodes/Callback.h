//===- core/nodes/Callback.h - Client functions the core calls back -------===//
//
// The core never calls its clients through interfaces of theirs. A client
// wraps a plain function and shared user data into a callback and hands it
// to whatever reports back (listener lists, enumerations, operators); the
// reporter calls it with a notice class, a value and a notice record.
//
//   Callback      the general one. The strong form keeps its user data
//                 alive; the weak form (for core objects that would
//                 otherwise keep each other alive) holds it weakly and is
//                 skipped once the data has gone.
//   CoreCallback  the file-system model's completion callback of its
//                 folder listings; it also passes a fixed tag.
//
// A callback runs synchronously on the reporter's thread, often a worker;
// reaching the main thread is the client function's job. Fields are fixed
// at construction, so Invoke takes no lock and may run on several threads
// at once. A callback is identified by its address; two callbacks made
// from the same function and data are two listeners. An exception thrown
// by the function passes through Invoke unchanged.
//
// Also known as: the "event" argument is the notice class; Invoke returns
// nothing (not 0).
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CALLBACK_H
#define CORE_NODES_CALLBACK_H

#include <cstdint>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

namespace KelvraCore {

class MessageData;

using NoticeRef = boost::shared_ptr<MessageData>;
using UserDataRef = boost::shared_ptr<void>;

/// (notice class, value, notice, user data)
using CallbackFunction = void (*)(int32_t, int32_t, const NoticeRef&, const UserDataRef&);
/// (notice class, value, notice, tag, user data)
using CoreCallbackFunction = void (*)(int32_t, int32_t, const NoticeRef&, int32_t,
                                      const UserDataRef&);

class Callback {
public:
  /// No function and no data: Invoke does nothing.
  Callback() = default;
  Callback(const Callback&) = delete;
  Callback& operator=(const Callback&) = delete;

  virtual ~Callback();
  /// Calls the function with copies of the notice and user data pointers;
  /// the weak form first locks its data and skips the call when the data
  /// has gone (or was never set).
  virtual void Invoke(int32_t noticeClass, int32_t value, const NoticeRef& notice);

  bool HoldsWeakly() const { return fHoldsWeakly; }

private:
  friend boost::shared_ptr<Callback> MakeCallback(CallbackFunction, const UserDataRef&);
  friend boost::shared_ptr<Callback> MakeWeakCallback(CallbackFunction,
                                                      const boost::weak_ptr<void>&);
  /// The weak form: a subclass that holds its data weakly, so that the
  /// strong form, which every listener of a node is, carries no weak
  /// pointer.
  friend class WeakCallback;

  CallbackFunction fFunction = nullptr;
  UserDataRef fUserData;
  bool fHoldsWeakly = false;
};

using CallbackRef = boost::shared_ptr<Callback>;

/// Strong form: the callback keeps the user data alive.
CallbackRef MakeCallback(CallbackFunction function, const UserDataRef& userData);
/// Weak form: the data may die before the callback.
CallbackRef MakeWeakCallback(CallbackFunction function, const boost::weak_ptr<void>& userData);

class CoreCallback {
public:
  CoreCallback(CoreCallbackFunction function, int32_t tag, const UserDataRef& userData)
      : fFunction(function), fTag(tag), fUserData(userData) {}
  CoreCallback(const CoreCallback&) = delete;
  CoreCallback& operator=(const CoreCallback&) = delete;

  // In slot order
  virtual void Invoke(int32_t noticeClass, int32_t value, const NoticeRef& notice);
  virtual ~CoreCallback();

  int32_t GetTag() const { return fTag; }

private:
  CoreCallbackFunction fFunction;
  int32_t fTag;
  UserDataRef fUserData;
};

using CoreCallbackRef = boost::shared_ptr<CoreCallback>;

CoreCallbackRef MakeCoreCallback(CoreCallbackFunction function, int32_t tag,
                                 const UserDataRef& userData);

} // namespace KelvraCore

#endif
