//===- formats/startup/FormatLayer.h - The format layer's start and stop ---===//
//
// The three calls Velmira's start-up makes into the format layer, behind
// plain functions: the format layer's headers still carry a stand-in of
// the start-up record and cannot share a source file with the real one.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_STARTUP_FORMATLAYER_H
#define FORMATS_STARTUP_FORMATLAYER_H

namespace Velmira::startup {

/// FBFormatReader::Initialize.
void StartFormatLayer();
/// FBFormatReader::Shutdown.
void StopFormatLayer(int& createSum, int& modSum);
/// Whether the image-editor document library's start ran.
bool FormatLayerKSQStarted();

} // namespace Velmira::startup

#endif
