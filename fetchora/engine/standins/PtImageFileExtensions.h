// PtImageFileExtensions.h - the two extension lists of the imaging library that the sink is told, and the copy's raw test.
//
// Both lists come from the image-file services (the plug-in support
// library's extensions). STAND-IN for the copy's raw test only: it takes
// the common camera raw extensions.
#ifndef FETCHORA_ENGINE_STANDINS_PTIMAGEFILEEXTENSIONS_H
#define FETCHORA_ENGINE_STANDINS_PTIMAGEFILEEXTENSIONS_H

#include "fetchora/imagelibrary/imaging/PtImageFile.h"

#include <QString>
#include <QStringList>

namespace PtImageFileStandIn {
inline QString getTGLSupportedExtensions() { return PtImageFile::getTGLSupportedExtensions(); }
inline QString getDynamicExtensions() { return PtImageFile::getDynamicExtensions(); }
// The copy's raw test: the camera raw formats by extension, lower case.
inline QStringList rawExtensions()
{
  return QStringList{QStringLiteral("3fr"), QStringLiteral("arw"), QStringLiteral("cr2"), QStringLiteral("cr3"),
                     QStringLiteral("crw"), QStringLiteral("dcr"), QStringLiteral("dng"), QStringLiteral("erf"),
                     QStringLiteral("kdc"), QStringLiteral("mef"), QStringLiteral("mos"), QStringLiteral("mrw"),
                     QStringLiteral("nef"), QStringLiteral("nrw"), QStringLiteral("orf"), QStringLiteral("pef"),
                     QStringLiteral("raf"), QStringLiteral("raw"), QStringLiteral("rw2"), QStringLiteral("rwl"),
                     QStringLiteral("sr2"), QStringLiteral("srf"), QStringLiteral("srw"), QStringLiteral("x3f")};
}
} // namespace PtImageFileStandIn

#endif
