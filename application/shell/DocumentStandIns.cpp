//===- application/shell/DocumentStandIns.cpp - Documents the shell drives -===//
#include "application/shell/DocumentStandIns.h"

#include "application/shell/AboutBox.h"
#include "application/shell/UsageLogging.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/cache/KelvraNode.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CObjID.h"

namespace KelvraUI {

namespace {

void LogHandledCommand(uint32_t command, const char* caller) {
  LogCommandEvent(Tarvo::CCommandMessage(Tarvo::CObjID(command)), caller);
}

/// The link's target is read afresh; the requester's callback (the
/// argument) hears when it is known.
void ResolveLinkTarget(const KelvraCore::KelvraNodeRef& node, const boost::shared_ptr<void>& argument) {
  if (!node)
    return;
  node->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
  if (argument)
    node->AddInfosetCallback(boost::static_pointer_cast<KelvraCore::Callback>(argument));
  node->RequestInfoset(KelvraCore::kLinkTargetInfoset, 2, 4, 0, 0, 1);
}

/// The shell's own about box, usage log and link resolution; the other
/// calls wait for their owners.
DocumentCalls OwnDocumentCalls() {
  DocumentCalls calls;
  calls.runAboutBox = &ShowAboutBox;
  calls.logCommandEvent = &LogHandledCommand;
  calls.resolveLink = &ResolveLinkTarget;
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
