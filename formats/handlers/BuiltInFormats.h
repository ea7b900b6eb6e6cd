//===- formats/handlers/BuiltInFormats.h - The built-in handlers ----------===//
//
// The built-in handlers that the registry names and that start-up
// registers, in one list for their callers, and a handler that reads
// nothing, named for its kind (a base for handlers in tests).
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_BUILTINFORMATS_H
#define FORMATS_HANDLERS_BUILTINFORMATS_H

#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/FBJPEGFormat.h"
#include "formats/handlers/FBScitexFormat.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/handlers/TessalineLibFormat.h"
#include "formats/handlers/eps/FBEPSFormat.h"
#include "formats/handlers/pdf/FBPDFFormat.h"
#include "formats/handlers/threed/FB3DFormat.h"

namespace Velmira {

/// A handler that reads nothing, named for its kind.
class FBEmptyFormat : public FBFileFormat {
public:
  explicit FBEmptyFormat(const char* name) : fName(name) {}
  Tarvo::CString GetName() const override { return fName; }
  bool CanGenerateDraftThumbnail() override { return false; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override {
    return PixelsPtr();
  }
  PixelsPtr ReadFile(const ZFileSpec&, long, ThumbnailMetaInfo&) override { return PixelsPtr(); }

private:
  Tarvo::CString fName;
};

} // namespace Velmira

#endif
