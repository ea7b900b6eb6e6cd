//===- formats/handlers/StandInFormats.cpp - Built-in handlers to come ----===//

#include "formats/handlers/StandInFormats.h"

#include "formats/handlers/FileFormatManager.h"
#include "formats/pixels/PixelStreams.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"

namespace Velmira {

// Each class's singleton, made on first use from any thread.
#define VELMIRA_STANDIN_SINGLETON(Class)                                                                     \
  FBFileFormatPtr Class::Instance() {                                                                        \
    static const FBFileFormatPtr sInstance(new Class);                                                       \
    return sInstance;                                                                                        \
  }                                                                                                          \
  void Class::Initialize() { FileFormatManager::Instance()->AddFormat(Instance()); }

VELMIRA_STANDIN_SINGLETON(FBJPEGFormat)
VELMIRA_STANDIN_SINGLETON(TessalineLibFormat)
VELMIRA_STANDIN_SINGLETON(FBPDFFormat)
VELMIRA_STANDIN_SINGLETON(FBEPSFormat)
VELMIRA_STANDIN_SINGLETON(FBScitexFormat)
VELMIRA_STANDIN_SINGLETON(FB3DFormat)

#undef VELMIRA_STANDIN_SINGLETON

FBJPEGFormat::FBJPEGFormat() : FBStandInFormat("JPEG") {
  AddType(FourCharCode("JPEG"));
  SetExtensionsString("jpg jpeg jpe");
}

PixelsPtr FBJPEGFormat::ReadFile(const ZFileSpec& spec, long, ThumbnailMetaInfo& info) {
  Tarvo::CFile file;
  if (MakeCFileFromZFileSpec(spec, file, false) != 0 || !file.IsValid())
    return PixelsPtr();
  Tarvo::CFileContainer container(file, Tarvo::kFileRead, Tarvo::kDataFork);
  PixelsPtr pixels = FromJPEGStream(&container, 0, nullptr);
  if (pixels) {
    info.imageWidth = int32_t(pixels->width);
    info.imageHeight = int32_t(pixels->height);
    info.bitsPerChannel = 8;
    info.colorMode = pixels->colorSpace;
  }
  return pixels;
}

RawSupportType GloamFormat::IsGloamHandledFile(const ZFileSpec&, const Tarvo::CString&) { return kRawNone; }

} // namespace Velmira
