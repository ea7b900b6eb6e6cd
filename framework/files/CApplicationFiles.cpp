//===- framework/files/CApplicationFiles.cpp ------------------------------===//
//
// The files the system asks the application to open or print.
//
//===----------------------------------------------------------------------===//
#include "framework/runtime/CApplication.h"

#include "framework/files/CVolEntry.h"
#include "framework/runtime/CAppleEvent.h"
#include "platform/fs/PlatFS.h"

namespace Tarvo {

namespace ae = plat::appevents;

bool CApplication::HandleFiles(const CAppleEventMessage& msg, bool print) {
  AEDesc list;
  if (ae::AEGetParamDesc(msg.Event().Desc(), ae::keyDirectObject, ae::typeAEList, &list) !=
      ae::noErr)
    return true;
  long count = 0;
  if (msg.Event().GotRequiredParams() && ae::AECountItems(&list, &count) == ae::noErr) {
    for (long i = 0; i < count; ++i) {
      FSRef ref;
      if (!FSRefFromAEDescList(list, i, ref))
        continue;
      CFile file = FileFromFSRef(ref);
      print ? HandlePrintFile(file) : HandleOpenFile(file);
    }
  }
  ae::AEDisposeDesc(&list);
  return true;
}

} // namespace Tarvo
