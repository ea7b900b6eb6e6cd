//===- core/nodes/Infoset.cpp - Groups of node properties -----------------===//

#include "core/nodes/Infoset.h"

namespace KelvraCore {

using Tarvo::CString;

Infoset::Infoset(uint32_t kind, const MemberTypeTableRef& memberTypes)
    : fKind(kind), fMemberTypes(memberTypes) {}

Infoset::Infoset(const CString& extensionName, const CString& infosetName,
                 const MemberTypeTableRef& memberTypes)
    : fKind(kCustomInfoset), fExtensionName(extensionName), fInfosetName(infosetName),
      fMemberTypes(memberTypes) {}

Infoset::Infoset(const Infoset& other)
    : boost::enable_shared_from_this<Infoset>(), fKind(other.fKind),
      fExtensionName(other.fExtensionName), fInfosetName(other.fInfosetName),
      fMemberValues(other.fMemberValues), fMemberTypes(other.fMemberTypes), fCookie(other.fCookie),
      fStatus(other.GetStatus()), fStatusCode(other.GetStatusCode()),
      fPersistent(other.IsPersistent()), fAttachment(other.fAttachment),
      fRequestPending(other.IsRequestPending()), fRequestedLevel(other.GetRequestedLevel()),
      fRequestedPriority(other.GetRequestedPriority()),
      fLoadPixelsWhenGood(other.GetLoadPixelsWhenGood()) {}

Infoset& Infoset::operator=(const Infoset& other) {
  if (this == &other)
    return *this;
  fKind = other.fKind;
  fExtensionName = other.fExtensionName;
  fInfosetName = other.fInfosetName;
  fMemberValues = other.fMemberValues;
  fMemberTypes = other.fMemberTypes;
  fCookie = other.fCookie;
  SetStatus(other.GetStatus());
  SetStatusCode(other.GetStatusCode());
  SetPersistent(other.IsPersistent());
  fAttachment = other.fAttachment;
  __atomic_store_n(&fRequestPending, other.IsRequestPending(), __ATOMIC_RELEASE);
  Store(fRequestedLevel, other.GetRequestedLevel());
  Store(fRequestedPriority, other.GetRequestedPriority());
  SetLoadPixelsWhenGood(other.GetLoadPixelsWhenGood());
  return *this;
}

// The members' reverse order releases the attachment, the cookie, the
// member types, the member values and the names, then the self reference.
Infoset::~Infoset() = default;

boost::shared_ptr<Infoset> Infoset::Create(uint32_t kind, const MemberTypeTableRef& memberTypes) {
  return boost::shared_ptr<Infoset>(new Infoset(kind, memberTypes));
}

boost::shared_ptr<Infoset> Infoset::CreateCustom(const CString& extensionName,
                                                 const CString& infosetName,
                                                 const MemberTypeTableRef& memberTypes) {
  return boost::shared_ptr<Infoset>(new Infoset(extensionName, infosetName, memberTypes));
}

InfosetValue Infoset::GetPropertyValue(const CString& name) const {
  auto found = fMemberValues.find(name);
  if (found == fMemberValues.end())
    return InfosetValue(false);
  return found->second;
}

void Infoset::SetRequest(int32_t level, int32_t priority) {
  Store(fRequestedLevel, level);
  Store(fRequestedPriority, priority);
  __atomic_store_n(&fRequestPending, true, __ATOMIC_RELEASE);
}

void Infoset::ClearRequest() {
  __atomic_store_n(&fRequestPending, false, __ATOMIC_RELEASE);
  Store(fRequestedLevel, 0);
  Store(fRequestedPriority, 0);
}

} // namespace KelvraCore
