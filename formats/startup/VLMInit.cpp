//===- formats/startup/VLMInit.cpp - Starting and stopping Velmira ---------===//
#include "formats/startup/VLMInit.h"

#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/FormatEngines.h"
#include "formats/handlers/TessalineLibFormat.h"
#include "formats/pixels/ColorProfile.h"
#include "formats/pixels/ColorTransform.h"
#include "formats/pluginhost/PluginHost.h"

namespace Velmira {

// Starts and stops the format layer and passes on colour-setting changes. VLMInit keeps the record
// before starting the layer, whose engines take their callback and process name from it.
bool VLMInit(VLMInitParams& params) {
  VLMTakeInitParams(params);
  InstallPluginHost();
  FBFormatReader::Initialize();
  return true;
}

void VLMShutdown(int& createSum, int& modSum) { FBFormatReader::Shutdown(createSum, modSum); }

bool VLMUpdateColorSettings(bool reload) {
  // Unchanged settings end here, so the existing monitor transforms and library defaults stay as
  // they are.
  if (!ColorState::Instance()->UpdateColorState(reload))
    return false;
  MonitorTransformMgr::Instance()->UpdateMonitorProfiles();
  TessalineLibFormat::UpdateKSQColorDefaults();
  return true;
}

bool IsTovikKSQStarted() { return GetFormatEngineState().ksq; }

} // namespace Velmira
