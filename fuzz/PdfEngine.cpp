// Fuzz target: arbitrary bytes as a PDF document through the PDF engine's
// in-process calls: opening, page count, page boxes and matrices, the XMP
// packet and its permission, and writing a packet back into a copy.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "common/ZFileSpec.h"
#include "formats/handlers/pdf/FBPDFFormat.h"
#include "formats/handlers/pdf/KobrelBinding.h"
#include "platform/xmp/XMPTypes.h"
#include "fuzz/FuzzFolder.h"

using namespace Velmira;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once per process, with the library path set before the engine starts. A failed start is
  // remembered too, and every later input then returns at once.
  static const bool started = [] {
    SetKobrelLibraryPath(KOBREL_FUZZ_LIBRARY);
    return FBPDFFormat::InitializePDF();
  }();
  if (!started)
    return 0;
  // One path serves all inputs; opening it with "wb" empties it, so no bytes of the previous
  // document remain.
  static const std::string path = fuzz::ScratchStem("fuzz-pdf-engine-") + ".pdf";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  ZFileSpec spec(Tarvo::CString::FromUTF8(path));
  FBFileFormat& handler = *FBPDFFormat::Instance();
  handler.PageCount(spec);
  if (void* document = MyPDOpenDocument(spec)) {
    try {
      KobrelSequence sequence;
      const int32_t pages = KobrelCall<int32_t>(kPDModelHFT, 83, document);
      // Visits at most pages 0 to 3, which bounds the time per input: a count of 10 gives four
      // rounds, a count of zero or less gives none.
      for (int32_t i = 0; i < pages && i < 4; ++i) {
        void* page = KobrelCall<void*>(kPDModelHFT, 84, document, i);
        kobrel::FixedMatrix matrix{};
        kobrel::FixedRect box{}, device{};
        KobrelCall<void>(kPDModelHFT, 150, page, &matrix);
        KobrelCall<void>(kPDModelHFT, 146, page, &box);
        // Needs the matrix and box filled by the two calls before it. The result in device is not
        // examined; making the call is the test.
        KobrelCall<void>(kOmbrelSupportHFT, 19, &device, &matrix, &box);
        KobrelCall<void>(kPDModelHFT, 138, page);
      }
      sequence.Complete();
    } catch (const _miExceptionInfo&) {
    }
    // Stands after the try block so that it runs on normal completion and after a caught
    // _miExceptionInfo alike.
    KobrelCall<void>(kPDModelHFT, 71, document);
  }
  TXMPMeta<std::string> xmp;
  bool writable = false;
  try {
    // Runs even when the document did not open above. The write needs both a zero result and
    // writable set, which starts out false.
    if (handler.DoDirectXMPRead(spec, xmp, writable) == 0 && writable) {
      xmp.SetProperty(kXMP_NS_XMP, "Label", "fuzz");
      handler.DoDirectXMPWrite(spec, xmp, false);
    }
  } catch (...) {
  }
  return 0;
}
