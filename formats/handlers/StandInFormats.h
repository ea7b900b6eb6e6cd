//===- formats/handlers/StandInFormats.h - The built-in handlers ----------===//
//
// The built-in handlers that the registry names and that start-up
// registers, in one list for their callers.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_STANDINFORMATS_H
#define FORMATS_HANDLERS_STANDINFORMATS_H

#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/FBScitexFormat.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/TessalineLibFormat.h"
#include "formats/handlers/eps/FBEPSFormat.h"
#include "formats/handlers/pdf/FBPDFFormat.h"
#include "formats/handlers/threed/FB3DFormat.h"

#endif
