// PtImageFileExtensions.h - STAND-IN for the two extension lists of the imaging library that the sink is told.
//
// STAND-IN until "Fetchora metadata and imaging" brings PtImageFile: both
// lists come from the image-editor plug-in support library, which this
// platform does not have, so both are empty.
#ifndef FETCHORA_ENGINE_STANDINS_PTIMAGEFILEEXTENSIONS_H
#define FETCHORA_ENGINE_STANDINS_PTIMAGEFILEEXTENSIONS_H

#include <QString>

namespace PtImageFileStandIn {
inline QString getTGLSupportedExtensions() { return QString(); }
inline QString getDynamicExtensions() { return QString(); }
} // namespace PtImageFileStandIn

#endif
