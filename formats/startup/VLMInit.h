//===- formats/startup/VLMInit.h - Starting and stopping Velmira -----------===//
//
// The core starts Velmira once with its start-up record and stops it once
// at exit, both on the main thread. Starting keeps the record (see
// formats/pixels/VLMInitParams.h) and starts the format layer, which starts
// the imported libraries, the kernel tables and the plug-in host; stopping
// stops the format layer and hands back the plug-in cache's two date sums
// for the next start.
//
// This sits above both the image buffers and the format layer, so neither
// depends on the other to be started.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_STARTUP_VLMINIT_H
#define FORMATS_STARTUP_VLMINIT_H

#include <cstdint>

#include "formats/pixels/VLMInitParams.h"

namespace Velmira {

/// Keeps params (its four texts are taken: the caller's fields become
/// null), then starts the format layer; true. A record that cannot be made
/// and errors of the format layer's start pass on.
bool VLMInit(VLMInitParams& params);
/// Stops the format layer; createSum and modSum receive the plug-in
/// cache's sums. The record stays until program exit.
void VLMShutdown(int& createSum, int& modSum);
/// Reloads the colour settings (reload forces it); when they changed,
/// rebuilds the monitor transforms and gives the image-editor document
/// library the new working spaces. Whether they changed.
bool VLMUpdateColorSettings(bool reload);
/// Whether the image-editor document library has been started.
bool IsTovikKSQStarted();

} // namespace Velmira

#endif
