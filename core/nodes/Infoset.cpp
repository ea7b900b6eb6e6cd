//===- core/nodes/Infoset.cpp - Groups of node properties -----------------===//

#include "core/nodes/Infoset.h"

#include "core/nodes/InfosetDescriptions.h"

namespace KelvraCore {

using Tarvo::CString;

const Infoset::ExtraFields& Infoset::NoExtras() {
  static const ExtraFields none;
  return none;
}

Infoset::Infoset(uint32_t kind, const MemberTypeTableRef& memberTypes) : fKind(kind) {
  SetMemberTypes(memberTypes);
}

Infoset::Infoset(const CString& extensionName, const CString& infosetName,
                 const MemberTypeTableRef& memberTypes)
    : fKind(kCustomInfoset) {
  SetMemberTypes(memberTypes);
  if (!extensionName.IsEmpty() || !infosetName.IsEmpty()) {
    Extras().extensionName = extensionName;
    fExtras->infosetName = infosetName;
  }
}

Infoset::Infoset(const Infoset& other)
    : boost::enable_shared_from_this<Infoset>(), fCookie(other.fCookie), fKind(other.fKind), fStatus(other.GetStatus()),
      fStatusCode(other.GetStatusCode()), fRequestedLevel(other.GetRequestedLevel()),
      fRequestedPriority(other.GetRequestedPriority()), fPersistent(other.IsPersistent()),
      fRequestPending(other.IsRequestPending()),
      fLoadPixelsWhenGood(other.GetLoadPixelsWhenGood()),
      fExtras(other.fExtras ? std::make_unique<ExtraFields>(*other.fExtras) : nullptr) {}

Infoset& Infoset::operator=(const Infoset& other) {
  if (this == &other)
    return *this;
  fKind = other.fKind;
  if (other.fExtras)
    Extras() = *other.fExtras;
  else
    fExtras.reset();
  fCookie = other.fCookie;
  SetStatus(other.GetStatus());
  SetStatusCode(other.GetStatusCode());
  SetPersistent(other.IsPersistent());
  __atomic_store_n(&fRequestPending, other.IsRequestPending(), __ATOMIC_RELEASE);
  Store(fRequestedLevel, other.GetRequestedLevel());
  Store(fRequestedPriority, other.GetRequestedPriority());
  SetLoadPixelsWhenGood(other.GetLoadPixelsWhenGood());
  return *this;
}

// The members' reverse order releases the attachment, an own member-type
// table, the member values and the names, then the cookie, then the self
// reference.
Infoset::~Infoset() = default;

Infoset::ExtraFields& Infoset::Extras() {
  if (!fExtras)
    fExtras = std::make_unique<ExtraFields>();
  return *fExtras;
}

const MemberTypeTableRef& Infoset::GetMemberTypes() const {
  return fExtras && fExtras->ownTypes ? fExtras->memberTypes : KindMemberTypeTable(fKind);
}

void Infoset::SetMemberTypes(const MemberTypeTableRef& memberTypes) {
  if (memberTypes == KindMemberTypeTable(fKind)) {
    if (fExtras) {
      fExtras->ownTypes = false;
      fExtras->memberTypes.reset();
    }
    return;
  }
  Extras().memberTypes = memberTypes;
  fExtras->ownTypes = true;
}

void Infoset::SetInfosetName(const CString& name) {
  if (fExtras || !name.IsEmpty())
    Extras().infosetName = name;
}

void Infoset::SetAttachment(const boost::shared_ptr<void>& attachment) {
  if (fExtras || attachment)
    Extras().attachment = attachment;
}

boost::shared_ptr<Infoset> Infoset::Create(uint32_t kind, const MemberTypeTableRef& memberTypes) {
  return boost::shared_ptr<Infoset>(new Infoset(kind, memberTypes));
}

boost::shared_ptr<Infoset> Infoset::CreateCustom(const CString& extensionName,
                                                 const CString& infosetName,
                                                 const MemberTypeTableRef& memberTypes) {
  return boost::shared_ptr<Infoset>(new Infoset(extensionName, infosetName, memberTypes));
}

InfosetValue Infoset::GetPropertyValue(const CString& name) const {
  const MemberValueMap& values = GetMemberValues();
  auto found = values.find(name);
  if (found == values.end())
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
