//===- core/nodes/Infoset.cpp - Groups of node properties -----------------===//

#include "core/nodes/Infoset.h"

#include "core/nodes/InfosetDescriptions.h"

namespace KelvraCore {

using Tarvo::CString;

// Every infoset without a record of its own answers from this one object, so the references the
// getters return point into shared storage. It is const because a change here would show up in all
// of those infosets at once.
const Infoset::ExtraFields& Infoset::NoExtras() {
  static const ExtraFields none;
  return none;
}

Infoset::Infoset(uint32_t kind, const MemberTypeTableRef& memberTypes)
    : fKind(static_cast<uint8_t>(kind)) {
  // The kind must already be set, because SetMemberTypes compares the given table with the table
  // of fKind.
  SetMemberTypes(memberTypes);
}

Infoset::Infoset(const CString& extensionName, const CString& infosetName,
                 const MemberTypeTableRef& memberTypes)
    : fKind(kCustomInfoset) {
  // Kind 0 has a null table of its own, so a null memberTypes here leaves the infoset without a
  // record.
  SetMemberTypes(memberTypes);
  if (!extensionName.IsEmpty() || !infosetName.IsEmpty()) {
    Extras().extensionName = extensionName;
    fExtras->infosetName = infosetName;
  }
}

// The self reference starts empty, so the copy never hands out pointers to its source. The request
// half words are copied raw: one holding kWideRequest stays valid because the record with the
// whole number is copied too. The new record still shares the attachment and any member-type table
// with the old one.
Infoset::Infoset(const Infoset& other)
    : boost::enable_shared_from_this<Infoset>(), fCookie(other.fCookie), fStatus(other.GetStatus()),
      fStatusCode(other.GetStatusCode()), fRequestedLevel(__atomic_load_n(&other.fRequestedLevel, __ATOMIC_ACQUIRE)),
      fRequestedPriority(__atomic_load_n(&other.fRequestedPriority, __ATOMIC_ACQUIRE)), fKind(other.fKind),
      fPersistent(other.IsPersistent()), fRequestPending(other.IsRequestPending()),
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
  StoreRequest(fRequestedLevel, &ExtraFields::wideLevel, other.GetRequestedLevel());
  StoreRequest(fRequestedPriority, &ExtraFields::widePriority, other.GetRequestedPriority());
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
  // The ownTypes flag is tested rather than the pointer, since an infoset may have been given a
  // null table. Kind 1 after SetMemberTypes with null answers null, not the kind's table.
  return fExtras && fExtras->ownTypes ? fExtras->memberTypes : KindMemberTypeTable(fKind);
}

void Infoset::SetMemberTypes(const MemberTypeTableRef& memberTypes) {
  // This compares pointers, not contents: a separate table with equal entries still counts as the
  // infoset's own.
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
  // An empty name makes no record, but it does overwrite a name in a record that exists.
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
  // The result cannot tell a missing member from one stored as false.
  if (found == values.end())
    return InfosetValue(false);
  return found->second;
}

void Infoset::StoreRequest(int16_t& half, int32_t ExtraFields::*wide, int32_t value) {
  // The marker itself is excluded from the half word's range. So 4 and 32767 are stored directly,
  // while 40000 and -32768 go to the record.
  if (value > kWideRequest && value <= INT16_MAX) {
    __atomic_store_n(&half, static_cast<int16_t>(value), __ATOMIC_RELEASE);
    return;
  }
  // The whole number is written before the marker. A reader that sees the marker therefore finds
  // the record made and the number in it.
  __atomic_store_n(&(Extras().*wide), value, __ATOMIC_RELEASE);
  __atomic_store_n(&half, kWideRequest, __ATOMIC_RELEASE);
}

void Infoset::SetRequest(int32_t level, int32_t priority) {
  StoreRequest(fRequestedLevel, &ExtraFields::wideLevel, level);
  StoreRequest(fRequestedPriority, &ExtraFields::widePriority, priority);
  // The flag is raised last, so a reader that sees it set also sees the level and priority stored
  // before it.
  __atomic_store_n(&fRequestPending, true, __ATOMIC_RELEASE);
}

void Infoset::ClearRequest() {
  // The flag drops first, the reverse of SetRequest. Zero fits the half word, so clearing never
  // makes a record.
  __atomic_store_n(&fRequestPending, false, __ATOMIC_RELEASE);
  StoreRequest(fRequestedLevel, &ExtraFields::wideLevel, 0);
  StoreRequest(fRequestedPriority, &ExtraFields::widePriority, 0);
}

} // namespace KelvraCore
