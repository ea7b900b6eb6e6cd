//===- wendlin/element/Factory.h - The toolkit's way to the platform ------===//
//
// Factory is the one process-wide object through which the toolkit reaches
// the platform: it makes fonts, images, brushes and pens, shows the script
// alert, confirmation and prompt (the script library's dialogs), hands out
// the resource-name service and the framework information, defines the
// toolkit's error texts (501 to 516) and registers the script classes
// "Event" and "UIEvent". The platform's subclass completes it and builds
// the element class prototypes. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_FACTORY_H
#define WENDLIN_ELEMENT_FACTORY_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

class ElementBase;
class FrameworkInfo;
class ResourceNameService;
class WnEventObject;

class Factory {
public:
  /// Neither argument is owned; flags are kept for the platform.
  Factory(ResourceNameService* resourceNames, const FrameworkInfo* frameworkInfo, uint32_t flags);
  virtual ~Factory();
  Factory(const Factory&) = delete;
  Factory& operator=(const Factory&) = delete;

  /// Major in bits 16 to 30, minor in 8 to 15, patch in 0 to 7.
  virtual int32_t getVersion(bool unused) = 0;
  virtual ElementBase* findElementForHostObject(const NbCore::Variant& host, const NbCore::Variant& data) {
    return findHostElement(host, data);
  }
  /// An empty title shows "Script Alert".
  virtual void alert(const NbCore::String& message, const NbCore::String& title, bool errorIcon);
  virtual bool confirm(const NbCore::String& message, const NbCore::String& title, bool noAsDefault);
  /// An empty title shows "Script Prompt"; text is the default and, unless
  /// cancelled (false), becomes the answer.
  virtual bool prompt(const NbCore::String& message, NbCore::String& text, const NbCore::String& title);
  virtual ResourceNameService* getResourceNameService() { return fPlatformRecord->resourceNames; }
  virtual const FrameworkInfo* getFrameworkInfo() { return fPlatformRecord->frameworkInfo; }
  /// New platform objects from script arguments (one reference for the
  /// caller).
  virtual NbCore::LiveObject* createFont(const NbCore::Array& arguments) = 0;
  virtual NbCore::LiveObject* newImage(const NbCore::Array& arguments) = 0;
  virtual NbCore::LiveObject* newBrush(const NbCore::Array& arguments) = 0;
  /// From a platform theme number; none here.
  virtual NbCore::LiveObject* newBrush(int32_t theme) {
    (void)theme;
    return nullptr;
  }
  virtual NbCore::LiveObject* newPen(const NbCore::Array& arguments) = 0;
  virtual NbCore::LiveObject* newPen(int32_t theme, double lineWidth) {
    (void)theme;
    (void)lineWidth;
    return nullptr;
  }
  /// The element the host application associates with a native object.
  virtual ElementBase* findHostElement(const NbCore::Variant& host, const NbCore::Variant& data) = 0;

  uint32_t flags() const { return fPlatformRecord->flags; }

  /// The factory while one exists; null otherwise.
  static Factory* get();

private:
  struct PlatformRecord {
    ResourceNameService* resourceNames;
    const FrameworkInfo* frameworkInfo;
    uint32_t flags;
  };
  PlatformRecord* fPlatformRecord = nullptr;
  WnEventObject* fEventClass = nullptr;
  WnEventObject* fUiEventClass = nullptr;
};

} // namespace Wendlin

#endif
