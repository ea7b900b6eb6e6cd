//===- formats/handlers/StandInFormats.h - Built-in handlers to come ------===//
//
// STAND-IN: the built-in handlers that the registry names and that start-up
// registers, reduced to what those callers need until each handler lands:
// its singleton, its Initialize (make and register) and its shutdown step.
// None of them reads a file. The real handlers that have landed are
// included here for the callers of this list.
//
//   FB3DFormat          the 3D handler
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

namespace Velmira {

/// A handler that reads nothing, named for its kind.
class FBStandInFormat : public FBFileFormat {
public:
  explicit FBStandInFormat(const char* name) : fName(name) {}
  Tarvo::CString GetName() const override { return fName; }
  bool CanGenerateDraftThumbnail() override { return false; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  PixelsPtr ReadFile(const ZFileSpec&, long, ThumbnailMetaInfo&) override { return PixelsPtr(); }

private:
  Tarvo::CString fName;
};

class FB3DFormat : public FBStandInFormat {
public:
  static FBFileFormatPtr Instance();
  static void Initialize();
  void Shutdown() {}

private:
  FB3DFormat() : FBStandInFormat("3D") {}
};

} // namespace Velmira

#endif
