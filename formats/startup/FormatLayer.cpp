//===- formats/startup/FormatLayer.cpp - The format layer's start and stop -===//
#include "formats/startup/FormatLayer.h"

#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/FormatEngines.h"

namespace Velmira::startup {

void StartFormatLayer() { FBFormatReader::Initialize(); }

void StopFormatLayer(int& createSum, int& modSum) { FBFormatReader::Shutdown(createSum, modSum); }

bool FormatLayerKSQStarted() { return GetFormatEngineState().ksq; }

} // namespace Velmira::startup
