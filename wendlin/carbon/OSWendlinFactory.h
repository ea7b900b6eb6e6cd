//===- wendlin/carbon/OSWendlinFactory.h - The platform's factory ---------===//
//
// The platform's factory: when made it defines the errors 517 to 519 and
// registers an element class prototype for every element class, each with
// the creator of its widget (WidgetCreators.h); it makes the platform's
// fonts, images, brushes and pens, and the script-UI view of a host object
// through the host's callback. Destroying it removes 517 to 519 again.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>

#include "wendlin/carbon/OSFrameworkInfo.h"
#include "wendlin/element/Factory.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

struct HostCallbacks;
class MacOS_ResourceNameService;

class OS_WendlinFactory : public Factory {
public:
  /// Neither is owned; callbacks may be null.
  OS_WendlinFactory(MacOS_ResourceNameService* names, const HostCallbacks* callbacks);
  ~OS_WendlinFactory() override;

  /// 5.3.13 for the core, 5.1.41 for the toolkit.
  int32_t getVersion(bool core) override;
  NbCore::LiveObject* createFont(const NbCore::Array& arguments) override;
  NbCore::LiveObject* newImage(const NbCore::Array& arguments) override;
  NbCore::LiveObject* newBrush(const NbCore::Array& arguments) override;
  NbCore::LiveObject* newBrush(int32_t theme) override;
  NbCore::LiveObject* newPen(const NbCore::Array& arguments) override;
  NbCore::LiveObject* newPen(int32_t theme, double lineWidth) override;
  /// createHostObject's answer.
  ElementBase* findHostElement(const NbCore::Variant& host, const NbCore::Variant& data) override;
  /// Null without the host's callback (word 5); else the element view of
  /// the object it makes of second and first, or null.
  ElementBase* createHostObject(const NbCore::Variant& first, const NbCore::Variant& second);
  MacOS_ResourceNameService* resourceNames() const { return fNames; }
  const OS_FrameworkInfo& frameworkInfo() const { return fInfo; }

  /// The animation player's prototype, made with creator after "EditText"
  /// by every factory made later (the player lies above this layer); null
  /// makes none.
  using PrototypeMaker = ElementBase* (*)(WidgetCreator creator);
  static void setPlayerPrototype(PrototypeMaker make, WidgetCreator creator);

private:
  void registerPrototypes();

  OS_FrameworkInfo fInfo;
  MacOS_ResourceNameService* fNames;
  const HostCallbacks* fCallbacks;
};

} // namespace Wendlin
