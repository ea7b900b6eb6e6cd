//===- wendlin/widgets/UIEvent.h - A native event on its way to widgets ---===//
//
// The platform-neutral wrapper of one native event while the widgets see it:
// whether it came through the widgets' own handler or from the host, and
// whether the host may still be offered it when no widget handles it.
//
//===----------------------------------------------------------------------===//
#pragma once

namespace Wendlin {

class UIEvent {
public:
  explicit UIEvent(bool fromHandler) : fFromHandler(fromHandler) {}
  UIEvent(const UIEvent&) = delete;
  UIEvent& operator=(const UIEvent&) = delete;
  virtual ~UIEvent() = default;
  virtual bool isFromHandler() const { return fFromHandler; }
  virtual bool isHostFallbackAllowed() const { return fHostFallbackAllowed; }
  virtual void disallowHostFallback() { fHostFallbackAllowed = false; }

private:
  bool fFromHandler;
  bool fHostFallbackAllowed = true;
};

} // namespace Wendlin
