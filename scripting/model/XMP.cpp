//===- scripting/model/XMP.cpp - The script class "Metadata" -------------===//

#include "scripting/model/XMP.h"

#include <thread>
#include <vector>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/PreviewNotices.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/dialogs/SetXMPTask.h"
#include "application/metadatapanel/FileInfoLibrary.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/ShellLibraries.h"
#include "core/metadata/Metadata.h"
#include "core/metadata/MutableMetadata.h"
#include "core/nodes/Infoset.h"
#include "core/cache/KelvraNode.h"
#include "core/services/Operator.h"
#include "framework/runtime/CApplication.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTask.h"
#include "platform/xmp/XMPTypes.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;

namespace {

// Rows reach the code below by id, not by position: GetMember, PutMember and CallMember compare
// against the same MemberID codes, so a code changed here must change there too. The row with the
// null name ends the table.
const NbCore::LivePropertyInfo kMetadataMembers[] = {
    {"namespace", MemberID("nmsp"), 0x10062, "String"},
    {"applyMetadataTemplate", MemberID("aptp"), 0x10065, "undefined"},
    {"read", MemberID("read"), 0x10065, "String,namespace:String,uri:String"},
    {"serialize", MemberID("seri"), 0x10065, "String"},
    {"toSource", MemberID("tsrc"), 0x100e5, "undefined"},
    {nullptr, 0, 0, nullptr},
};

// Null when there is no application, no current document, or a current document of another kind,
// so callers test the result before using it.
KelvraUI::BrowserDocument* CurrentBrowserDocument() {
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  return app ? dynamic_cast<KelvraUI::BrowserDocument*>(app->GetCurrentDocument()) : nullptr;
}

/// Runs the operator to its end on this thread, answering every conflict
/// "no override" for all conflicts.
void RunToCompletion(const KelvraCore::OperatorRef& op) {
  op->Start();
  // Completion is the only way out of this loop. A conflict is a state the operator can enter on
  // the way, so it is looked for on each pass and answered here, since no dialog does it.
  while (op->GetProcessingStatus() != KelvraCore::kProcessingCompleted) {
    if (op->GetOperationStatus() == KelvraCore::kOperationInConflict) {
      op->ResolveConflict(op->GetConflictInfo().conflictType, KelvraCore::kResolutionNoOverride,
                          KelvraCore::kScopeApplyToAllConflicts);
    }
    // Gives up the time slice without sleeping or running the main loop, so no main loop events
    // are handled until the operator ends.
    std::this_thread::yield();
  }
}

/// Runs f; an error of the XMP library becomes code 54 with its text on
/// the caller's error.
template <typename F>
int32_t CatchXMP(F&& f) {
  // The code f returns passes through unchanged, and exceptions of other types are not caught
  // here. The three member entry points wrap their whole body in this, so the helpers they call
  // can use the XMP library without a try of their own.
  try {
    return f();
  } catch (const XMP_Error& e) {
    throw NbCore::Error(kScriptFailed, ToNbString(std::string("XMP Exception: ") + e.GetErrMsg()));
  }
}

} // namespace

XMP::XMP() : ScriptClass("Metadata", kMetadataMembers) {}

XMP::XMP(const boost::shared_ptr<KelvraCore::KelvraNode>& node) : ScriptClass("Metadata", kMetadataMembers), fNode(node) {
  if (fNode) {
    // The wait has to come before GetMetadata, which would otherwise be asked before the infoset
    // is loaded. A null node leaves both fields empty.
    if (GetSynchronousMode()) {
      fNode->WaitForInfoset(KelvraCore::kMetadataInfoset);
    }
    fNode->GetMetadata(&fMetadata, false, KelvraCore::CallbackRef(), KelvraCore::kPriorityNormal,
                       KelvraCore::kLevelUnlimited);
  }
}

// Takes the metadata as given: nothing is waited for or fetched from the node, even in synchronous
// mode.
XMP::XMP(const boost::shared_ptr<KelvraCore::Metadata>& metadata, const boost::shared_ptr<KelvraCore::KelvraNode>& node)
    : ScriptClass("Metadata", kMetadataMembers), fMetadata(metadata), fNode(node) {}

XMP::~XMP() = default;

int32_t XMP::initialize(const Array& args, NbCore::Error*) {
  // Without arguments the metadata stays as it was. No node is set here, so later writes to such
  // an object stop at its own packet.
  if (args.length() >= 1) {
    const std::string packet = ToStdString(args[0].toString());
    fMetadata = boost::shared_ptr<KelvraCore::Metadata>(new KelvraCore::Metadata(packet.data(), packet.size()));
  }
  return 0;
}

int32_t XMP::getIDForName(const NbCore::String& name, uint32_t& id, int32_t& kind, uint32_t flags) const {
  // The class object shares its empty member table with every other
  // class's: names become members of instances only.
  const int32_t found = NbCore::LiveObject::getIDForName(name, id, kind, flags);
  // The lookup in the existing members goes first, so their names win over metadata properties. A
  // property called "read", for example, is not reachable as obj.read, but read(ns, "read") still
  // asks for it.
  if (found == 0 || IsFactory()) {
    return found;
  }
  // The name gets an id even if the metadata has no such property. GetMember and PutMember later
  // turn that id back into the name.
  return fRowNames.AddReadWrite(*fProperties, name, id, kind);
}

int32_t XMP::GetMember(uint32_t id, Variant& result) {
  return CatchXMP([&]() -> int32_t {
    // Must stay ahead of the row lookup: "namespace" has a row too, and would otherwise be looked
    // up as a metadata property of that name.
    if (id == MemberID("nmsp")) {
      result.setString(ToNbString(fNamespace));
      return 0;
    }
    // The row keeps its name's bytes: read them in place.
    if (const NbCore::LivePropertyInfo* row = fProperties ? fProperties->findByID(id) : nullptr; row && row->name) {
      result = GetMetadataValue(fNode, fMetadata, fNamespace, row->name);
      return 0;
    }
    NbCore::String name;
    if (getNameForID(id, name, 0x10000) != 0) {
      // An unknown id leaves result untouched and still counts as success, while PutMember answers
      // kNotServed for it.
      return 0;
    }
    result = GetMetadataValue(fNode, fMetadata, fNamespace, ToStdString(name));
    return 0;
  });
}

int32_t XMP::PutMember(uint32_t id, const Variant& value) {
  return CatchXMP([&]() -> int32_t {
    if (id == MemberID("nmsp")) {
      // Only selects where later reads and writes by name go; neither the packet nor the file
      // changes.
      fNamespace = ToStdString(value.toString());
      return 0;
    }
    NbCore::String name;
    if (getNameForID(id, name, 0x10000) != 0) {
      return kNotServed;
    }
    return WriteProperty(name, value);
  });
}

int32_t XMP::CallMember(uint32_t id, const Array& args, Variant& result) {
  return CatchXMP([&]() -> int32_t {
    switch (id) {
    case MemberID("read"):
      if (args.length() != 2) {
        return kScriptBadArguments;
      }
      // The path is the two arguments joined by "#", so read("urn:a", "Title") asks for
      // "urn:a#Title". fNamespace plays no part.
      result = GetMetadataValue(fNode, fMetadata,
                                Tarvo::CString::FromUTF8(ToStdString(args[0].toString()) + "#" +
                                                         ToStdString(args[1].toString())));
      return 0;
    case MemberID("seri"):
      // With no metadata the call succeeds and leaves result as it came in.
      if (fMetadata) {
        result.setString(ToNbString(fMetadata->SerializeToString()));
      }
      return 0;
    case MemberID("aptp"): return ApplyTemplate(args);
    default: return kNotServed;
    }
  });
}

int32_t XMP::WriteProperty(const NbCore::String& name, const Variant& value) {
  // The property is set on a new object that then replaces fMetadata, so others sharing the
  // earlier Metadata do not see the change. From here on this object reads the new value, whatever
  // the file write below returns.
  auto copy = boost::shared_ptr<KelvraCore::MutableMetadata>(new KelvraCore::MutableMetadata(fMetadata));
  copy->SetProperty(fNamespace.c_str(), ToStdString(name).c_str(), VariantToCString(value), true);
  fMetadata = copy;
  if (!fNode) {
    return 0;
  }
  // Read once, so that the waits and the way the operator is run follow the same mode.
  const bool synchronous = GetSynchronousMode();
  if (synchronous) {
    fNode->WaitForInfoset(KelvraCore::kQuickMetadataInfoset);
    fNode->WaitForInfoset(KelvraCore::kItemInfoset);
  }
  KelvraCore::NodeList nodes{fNode};
  // One packet for the one node in nodes. It is the whole serialized metadata, not just the
  // property that changed.
  const std::vector<Tarvo::CString> packets{copy->SerializeToString()};
  KelvraCore::OperatorRef op =
      KelvraCore::KelvraNode::SetXMP(nodes, KelvraCore::CallbackRef(), packets, 0, true, Tarvo::CString());
  // Tested before either branch, so in both modes a write without a current browser document fails
  // before the operator is started.
  if (!op || !CurrentBrowserDocument()) {
    return kScriptFailed;
  }
  if (synchronous) {
    RunToCompletion(op);
    KelvraUI::ResumePreviewPanels(AppServices().PreviewPanels());
  } else {
    // One undo step with its progress dialog; conflicts are answered
    // without asking.
    KelvraUI::BrowserDocument* document = CurrentBrowserDocument();
    auto* task = new KelvraUI::SetXMPTask(document->GetWindow(), op, KelvraCore::NodeList(), true);
    KelvraUI::GetUndoStack().Do(task);
  }
  return 0;
}

int32_t XMP::ApplyTemplate(const Array& args) {
  if (args.length() != 2 ||
      (args[0].getType() != Variant::kString && args[1].getType() != Variant::kString)) {
    return kScriptBadArguments;
  }
  const Tarvo::CString name = ToCString(args[0].toString());
  if (!KelvraUI::InitializeFileInfoLibrary()) {
    return kScriptGone;
  }
  if (fNode && GetSynchronousMode()) {
    fNode->WaitForInfoset(KelvraCore::kMetadataInfoset);
  }
  Tarvo::CString packet;
  // The template is loaded before the mode is looked at, so an unknown template name answers 1
  // even when the mode is wrong as well.
  if (KelvraUI::FileInfoGetPresetXMP_Internal(name, packet) != 0) {
    return 1;
  }
  // The match is exact and case-sensitive: "append" is accepted, "Append" answers
  // kScriptBadArguments.
  const std::string mode = ToStdString(args[1].toString());
  int32_t kind = 0;
  if (mode == "append") {
    kind = KelvraUI::PendingMetadataEdits::kAppendTemplate;
  } else if (mode == "replace") {
    kind = KelvraUI::PendingMetadataEdits::kReplaceTemplate;
  } else {
    return kScriptBadArguments;
  }
  // For a container, or an object without a node, nothing is queued and the call still answers 0.
  // fMetadata is not changed in any case, so the template does not show in this object's own
  // packet.
  if (fNode && !fNode->IsContainer()) {
    KelvraUI::PendingMetadataEdits& edits = KelvraUI::PendingMetadataEdits::GetInstance();
    edits.AddEdit(fNode, Tarvo::CString(), Tarvo::CString(), packet, kind);
    KelvraUI::BrowserDocument* document = CurrentBrowserDocument();
    if (!document) {
      return kScriptGone;
    }
    if (GetSynchronousMode()) {
      edits.CommitNow(document->GetWindow());
    } else {
      edits.ScheduleCommit(document->GetWindow());
    }
  }
  return 0;
}

} // namespace KelvraScripting
