//===- core/cache/ForegroundAction.h - Work run on the main thread --===//
//
// The one place where the core itself moves work to the main thread: an
// element that must talk to the user (its model's authentication) posts a
// ForegroundActionMessage to the cache relay's messenger, which hands the
// action to the element on the main thread. The message keeps its element
// alive until it has been handled; an element that stopped being live
// meanwhile does nothing.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_FOREGROUNDACTION_H
#define CORE_NODES_CACHE_FOREGROUNDACTION_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMessenger.h"

namespace KelvraCore {

class CacheElement;

class ForegroundActionMessage : public Tarvo::CMessage {
public:
  ForegroundActionMessage(int32_t action, const boost::shared_ptr<CacheElement>& element,
                          int32_t argument)
      : fAction(action), fElement(element), fArgument(argument) {}
  ~ForegroundActionMessage() override;
  /// Shares the element.
  Tarvo::CMessage* Clone() const override { return new ForegroundActionMessage(*this); }

  int32_t GetAction() const { return fAction; }
  const boost::shared_ptr<CacheElement>& GetElement() const { return fElement; }
  int32_t GetArgument() const { return fArgument; }

private:
  ForegroundActionMessage(const ForegroundActionMessage&) = default;

  int32_t fAction;
  boost::shared_ptr<CacheElement> fElement;
  int32_t fArgument;
};

/// The cache relay's messenger, on the main thread.
class CacheRelayMessenger : public Tarvo::CMessenger {
public:
  CacheRelayMessenger() = default;
  ~CacheRelayMessenger() override;
  /// Runs a foreground action; swallows every message (answers true).
  bool HandleOther(const Tarvo::CMessage& message) override;
};

} // namespace KelvraCore

#endif
