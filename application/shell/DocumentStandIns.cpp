//===- application/shell/DocumentStandIns.cpp - Documents the shell drives -===//
#include "application/shell/DocumentStandIns.h"

namespace KelvraUI {

namespace {
DocumentCalls gDocumentCalls;
} // namespace

const DocumentCalls& GetDocumentCalls() { return gDocumentCalls; }

DocumentCalls SetDocumentCalls(const DocumentCalls& calls) {
  const DocumentCalls previous = gDocumentCalls;
  gDocumentCalls = calls;
  return previous;
}

} // namespace KelvraUI
