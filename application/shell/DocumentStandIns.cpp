//===- application/shell/DocumentStandIns.cpp - Documents the shell drives -===//
#include "application/shell/DocumentStandIns.h"

#include "application/shell/AboutBox.h"
#include "application/shell/UsageLogging.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CObjID.h"

namespace KelvraUI {

namespace {

void LogHandledCommand(uint32_t command, const char* caller) {
  LogCommandEvent(Tarvo::CCommandMessage(Tarvo::CObjID(command)), caller);
}

/// The shell's own about box and usage log; the other calls wait for
/// their owners.
DocumentCalls OwnDocumentCalls() {
  DocumentCalls calls;
  calls.runAboutBox = &ShowAboutBox;
  calls.logCommandEvent = &LogHandledCommand;
  return calls;
}

DocumentCalls gDocumentCalls = OwnDocumentCalls();

} // namespace

const DocumentCalls& GetDocumentCalls() { return gDocumentCalls; }

DocumentCalls SetDocumentCalls(const DocumentCalls& calls) {
  const DocumentCalls previous = gDocumentCalls;
  gDocumentCalls = calls;
  return previous;
}

} // namespace KelvraUI
