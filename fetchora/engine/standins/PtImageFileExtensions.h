// PtImageFileExtensions.h - STAND-IN for the two extension lists of the imaging library that the sink is told.
//
// STAND-IN until "Fetchora metadata and imaging" brings PtImageFile: both
// lists come from the image-editor plug-in support library, which this
// platform does not have, so both are empty; the copy's raw test takes the
// common camera raw extensions in their place.
#ifndef FETCHORA_ENGINE_STANDINS_PTIMAGEFILEEXTENSIONS_H
#define FETCHORA_ENGINE_STANDINS_PTIMAGEFILEEXTENSIONS_H

#include <QString>
#include <QStringList>

namespace PtImageFileStandIn {
inline QString getTGLSupportedExtensions() { return QString(); }
inline QString getDynamicExtensions() { return QString(); }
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
