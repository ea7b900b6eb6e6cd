// Fuzz target: arbitrary bytes as a file that the EPS, PDF or 3D handler
// reads, through the format registry's read calls as the program makes
// them: the file is written to a private folder and read as a draft and as
// a proof at thumbnail size. The first byte picks the handler (and for a
// model its extension) and the size; the rest is the file. The handlers'
// children (the PostScript interpreter, the page drawer, the 3D render
// server) run under the limits of one thumbnail's read, so an input's run
// stays short.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/ZFileSpec.h"
#include "formats/handlers/FBFormatReader.h"
#include "formats/handlers/eps/FBEPSFormat.h"
#include "formats/handlers/pdf/FBPDFFormat.h"
#include "formats/handlers/pdf/KobrelBinding.h"
#include "formats/handlers/threed/FB3DFormat.h"
#include "formats/handlers/threed/Render3DClient.h"
#include "fuzz/FuzzFolder.h"

using namespace Velmira;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool pdfStarted = [] {
    SetKobrelLibraryPath(KOBREL_FUZZ_LIBRARY);
    Render3DClient::SetRenderServerPath(OSTREVAN_FUZZ_SERVER);
    return FBPDFFormat::InitializePDF();
  }();
  if (size < 1)
    return 0;
  static const std::string base = fuzz::ScratchStem("fuzz-format-reader-");
  static const char* const kModels[] = {".obj", ".kmz", ".dae", ".3ds", ".u3d", ".stl", ".ply", ".gltf", ".glb"};
  const uint8_t choice = data[0];
  FBFileFormat* handler = nullptr;
  std::string path;
  switch (choice & 3) {
  case 0:
    handler = FBEPSFormat::Instance().get();
    path = base + ".eps";
    break;
  case 1:
    if (!pdfStarted)
      return 0;
    handler = FBPDFFormat::Instance().get();
    path = base + ".pdf";
    break;
  default:
    handler = FB3DFormat::Instance().get();
    path = base + kModels[((choice >> 2) & 15) % 9];
    break;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  const ZFileSpec spec(Tarvo::CString::FromUTF8(path));
  static const unsigned long kSizes[] = {64, 128, 256, 160};
  try {
    ThumbnailMetaInfo info;
    FBFormatReader::ReadDraft(handler, spec, info);
    ThumbnailMetaInfo proof;
    FBFormatReader::ReadProof(handler, spec, kSizes[choice >> 6], proof);
  } catch (...) {
    // A cancel or an out-of-memory error reaches the caller by design.
  }
  ::unlink(path.c_str());
  return 0;
}
