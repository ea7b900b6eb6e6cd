//===- core/extensions/ExtensionModel.cpp - Base model behaviour ----------===//

#include "core/extensions/ExtensionModel.h"

#include "core/extensions/CorePreferences.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/SortCriterion.h"

namespace KelvraCore {

using Tarvo::CString;

// Gives the fallback answer for the virtual calls a subclass leaves alone: most queries answer
// false or empty, most void calls return at once, and the operator calls hand back an empty
// handle. None of these bodies takes a lock or calls another model method, so a subclass that
// overrides one call does not change what the others answer. Calls that belong together, such as a
// Supports query with its getter and setter, therefore have to be overridden together. The only
// state per model is the display path, which a subclass stores through SetDisplayPath and
// GetDisplayPath reads.
ExtensionModel::~ExtensionModel() = default;

void ExtensionModel::Initialize() {}
void ExtensionModel::Terminate() {}
bool ExtensionModel::Exists() { return true; }
void ExtensionModel::VerifyExternalChanges() {}

// Ignores all its arguments, so even an empty cookie counts as current. A subclass whose infosets
// can go stale has to override this.
int32_t ExtensionModel::GetCacheStatus(int32_t, const CString&, const CString&, const CString&,
                                       int32_t) {
  return kStatusGood;
}
// An unchanged cookie is enough here because the base GetCacheStatus accepts whatever cookie it is
// given.
CString ExtensionModel::RestampCookie(const CString& cookie) { return cookie; }
// Calls no setter on the element, so a caller gets no value and no completion from it. A subclass
// that answers anything but good from GetCacheStatus needs its own version.
void ExtensionModel::RefreshInfoset(const CacheElementRef&, int32_t, const CString&, const CString&,
                                    int32_t, int32_t, int32_t, int32_t) {}
void ExtensionModel::CancelRefresh(const CacheElementRef&, int32_t, const CString&,
                                   const CString&) {}
void ExtensionModel::RegisterInterest(const CacheElementRef&) {}
void ExtensionModel::UnregisterInterest(const CacheElementRef&) {}
void ExtensionModel::RegisterStructuralInterest(const CacheElementRef&) {}
void ExtensionModel::UnregisterStructuralInterest(const CacheElementRef&) {}

CString ExtensionModel::CreateNewContainer(const CString&) { return CString(); }
CString ExtensionModel::SetName(const CString&) { return CString(); }
CString ExtensionModel::GetParent() { return CString(); }
// Independent of Exists, which answers true: a node can exist without a file behind it. Ask this
// before using GetPhysicalFileName, whose base answer is empty.
bool ExtensionModel::PhysicalFileExists() { return false; }
CString ExtensionModel::GetPhysicalFileName() { return CString(); }
bool ExtensionModel::NeedAuthentication() { return false; }
void ExtensionModel::Authenticate() {}

bool ExtensionModel::SupportsUserSortOrder() { return false; }
bool ExtensionModel::SetUserSortOrder(const CString&) { return false; }
// On false the text passed in keeps its old value, so the result has to be tested before the text
// is read. The other getters here that fill a parameter and answer false behave the same way.
bool ExtensionModel::GetUserSortOrder(CString&) { return false; }
bool ExtensionModel::SupportsContentsXML() { return false; }
bool ExtensionModel::SetContentsXML(const CString&) { return false; }
bool ExtensionModel::GetContentsXML(CString&) { return false; }
std::vector<SortCriterion> ExtensionModel::GetSortCriteria() { return {}; }
std::vector<FilterDescription> ExtensionModel::GetFilterCriteria() { return {}; }
bool ExtensionModel::GetSearchDefinition(SearchDefinition&) { return false; }
bool ExtensionModel::GetSearchDetails(SearchSpecification&, CString&) { return false; }
bool ExtensionModel::SupportsFlatView() { return false; }
void ExtensionModel::GetFlatViewCriteria(SearchSpecification&) {}

bool ExtensionModel::Lock() { return false; }
bool ExtensionModel::Unlock() { return false; }
bool ExtensionModel::SupportsLosslessRotate(int32_t) { return false; }
bool ExtensionModel::DoLosslessRotate(int32_t) { return false; }
bool ExtensionModel::WouldAcceptDrop(Tarvo::CDrop&) { return false; }
bool ExtensionModel::AddToDrag(Tarvo::CDrag&) { return false; }
// Does not clear the list: entries the caller already had in it stay.
void ExtensionModel::GetCollectionMembers(std::vector<CString>&) {}
void ExtensionModel::GetLinkedMembers(std::vector<CString>&) {}

// The empty handle is the only sign that nothing started, since the listener is not called.
// Callers have to test the handle before using it; this holds for all the operator calls below.
OperatorRef ExtensionModel::Drop(Tarvo::CDrop&, const CallbackRef&, int32_t, bool, const CString&) {
  return OperatorRef();
}
OperatorRef ExtensionModel::CopyFrom(const NodeList&, const CallbackRef&, int32_t, bool,
                                     const CString&, const std::vector<CString>&) {
  return OperatorRef();
}
OperatorRef ExtensionModel::Eject(const CallbackRef&, int32_t, bool, const CString&) {
  return OperatorRef();
}
OperatorRef ExtensionModel::LinkFrom(const NodeList&, const CallbackRef&, int32_t, bool,
                                     const CString&, const std::vector<CString>&) {
  return OperatorRef();
}
OperatorRef ExtensionModel::MoveFrom(const NodeList&, const CallbackRef&, int32_t, bool,
                                     const CString&, const std::vector<CString>&) {
  return OperatorRef();
}
OperatorRef ExtensionModel::RenameFolder(const KelvraNodeRef&, const CallbackRef&, int32_t, bool,
                                         const CString&, const CString&) {
  return OperatorRef();
}
OperatorRef ExtensionModel::ResolveLink(const CallbackRef&, int32_t, bool, const CString&) {
  return OperatorRef();
}
OperatorRef ExtensionModel::RemoveFrom(const NodeList&, const CallbackRef&, int32_t, bool,
                                       const CString&, const std::vector<CString>&) {
  return OperatorRef();
}
OperatorRef ExtensionModel::Publish(const NodeList&, const CString&, const CallbackRef&, int32_t,
                                    bool, const CString&) {
  return OperatorRef();
}

// The result is a reference, so the text has to outlive the call; the static is built once, on
// first use, even when several threads arrive together.
const CString& ExtensionModel::GetDisplayMode() {
  static const CString mode("filesystem");
  return mode;
}

// Refers to the model's own member: valid only while the model lives, and read without a lock.
const CString& ExtensionModel::GetDisplayPath() { return fDisplayPath; }

} // namespace KelvraCore
