//===- framework/runtime/CService.h - Process-wide services ---------------===//
//
// A service is a process-wide object made on first use. Every service that
// was made is pushed on one stack; DisposeAll (at framework shutdown)
// disposes them newest first, so a service may use any older one while it
// is disposed. After DisposeAll a service can be made again.
//
// A service class T keeps a static holder CServiceT<T> and offers
//     static T* Get(bool create) { static CServiceT<T> holder; return holder.Get(create); }
//
// Not synchronised: services are first asked for on the main thread.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CSERVICE_H
#define FRAMEWORK_RUNTIME_CSERVICE_H

namespace Tarvo {

class CService {
public:
  CService();
  virtual ~CService();
  CService(const CService&) = delete;
  CService& operator=(const CService&) = delete;

  virtual void Dispose() = 0;

  /// Disposes every registered service, newest first; leaves the stack empty.
  static void DisposeAll();
  /// The most recently registered service, null when none.
  static CService* Top() { return gStack; }

protected:
  /// Puts this service on top of the stack.
  void Register();

private:
  CService* fNext = nullptr;
  bool fRegistered = false;
  static CService* gStack;
};

template <class T> class CServiceT : public CService {
public:
  CServiceT() = default;
  ~CServiceT() override {
    delete fInstance;
    fInstance = nullptr;
  }

  /// Deletes the instance; the service leaves the stack only through DisposeAll.
  void Dispose() override {
    delete fInstance;
    fInstance = nullptr;
  }
  virtual T* Create() { return new T(); }

  /// The instance; made and registered when create is set and none exists.
  /// A failing Create propagates and registers nothing.
  T* Get(bool create) {
    if (fInstance != nullptr || !create)
      return fInstance;
    fInstance = Create();
    if (fInstance != nullptr)
      Register();
    return fInstance;
  }

  /// Replaces an existing instance by a new one, keeping the stack place.
  void Reset() {
    if (fInstance == nullptr)
      return;
    delete fInstance;
    fInstance = nullptr;
    fInstance = Create();
  }

  T* Instance() const { return fInstance; }

private:
  T* fInstance = nullptr;
};

/// Deletes the object and nulls the pointer; nothing for null.
template <class T> void deleteNULL(T*& p) {
  delete p;
  p = nullptr;
}

} // namespace Tarvo

#endif
