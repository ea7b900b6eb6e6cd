//===- formats/startup/VLMInit.cpp - Starting and stopping Velmira ---------===//
#include "formats/startup/VLMInit.h"

#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ColorTransform.h"
#include "formats/startup/FormatLayer.h"

namespace Velmira {

bool VLMInit(VLMInitParams& params) {
  VLMTakeInitParams(params);
  startup::StartFormatLayer();
  return true;
}

void VLMShutdown(int& createSum, int& modSum) { startup::StopFormatLayer(createSum, modSum); }

bool VLMUpdateColorSettings(bool reload) {
  if (!ColorState::Instance()->UpdateColorState(reload))
    return false;
  MonitorTransformMgr::Instance()->UpdateMonitorProfiles();
  // STAND-IN: the image-editor document handler's colour defaults
  // (TessalineLibFormat::UpdateKSQColorDefaults) are refreshed here once
  // that handler has them.
  return true;
}

bool IsTovikKSQStarted() { return startup::FormatLayerKSQStarted(); }

} // namespace Velmira
