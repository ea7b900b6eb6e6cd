//===- core/nodes/Infoset.h - Groups of node properties -------------------===//
//
// An infoset is a named group of a node's properties that is computed,
// cached, stored and announced as one unit. Each cache element owns one
// infoset of every standard kind (1 to 13) and any number of script-defined
// ones (kind 0, named by extension name and infoset name). Infoset is the
// base of every kind: it carries the kind, the cookie (validity stamp of
// the contents), the status with its code and persistent flag, the state of
// a pending request, an attachment, the values of members that are not
// fields of a kind class, and the kind's shared member-type table
// (InfosetDescriptions.h). The kind classes, with their own fields and
// per-kind GetPropertyValue, belong to the cache element's code.
//
// Memory: a cache element holds up to thirteen of them (the kinds it was
// never asked about are not made), and the standard kinds almost never
// have names, member values, an attachment or member types other than
// their kind's, so those live in a record of their own made when the first
// of them is set; until then the getters answer empty ones shared by all
// infosets and the kind's own table.
//
// Ownership: always held by boost::shared_ptr; the factories set the weak
// self reference. A kind's own member-type table is held for the process
// and only referred to; another table given to an infoset lives as long as
// the last infoset holding it.
//
// Threads: writers (the cache element, under its mutex) and readers on any
// thread. Status, code, level, priority and flags are single words read and
// written atomically (a level or priority beyond a half word's range is
// kept whole in the record of the few fields, marked in its half word); the cookie and member values are read by reference,
// so a reader on another thread copies them under the element's mutex.
//
// Also known as: "namespace" and "name" are the extension name and the
// infoset name; the "status level" is the status code and the "status
// flag" the persistent flag; a kind's "prototype" is its description.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_INFOSET_H
#define CORE_NODES_INFOSET_H

#include <cstdint>
#include <map>
#include <memory>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "core/nodes/InfosetValue.h"
#include "core/nodes/CompareASCIIStrings.h"
#include "framework/text/CString.h"

namespace KelvraCore {

/// Infoset kinds. The number also selects the infoset's slot in its element.
enum InfosetKind : uint32_t {
  kCustomInfoset = 0, // script-defined
  kImmediateInfoset = 1,
  kItemInfoset = 2,
  kItemContentInfoset = 3,
  kIconInfoset = 4,
  kBadgesInfoset = 5,
  kChildrenInfoset = 6,
  kThumbnailInfoset = 7,
  kPreviewInfoset = 8,
  kFullsizeInfoset = 9,
  kMetadataInfoset = 10,
  kLinkTargetInfoset = 11,
  kGloamInfoset = 12,
  kQuickMetadataInfoset = 13,
};
constexpr uint32_t kInfosetKindCount = 14;

/// Infoset status. Getters treat bad, in progress and good as valid.
enum InfosetStatusValue : int32_t {
  kStatusInvalid = 0, // no such infoset
  kStatusUnknown = 1, // never computed
  kStatusBad = 2,
  kStatusInProgress = 3,
  kStatusGood = 4,
};

/// Request priority; getters that request on their own use normal.
enum InfosetRequestPriority : int32_t {
  kPriorityInvalid = 0,
  kPriorityLow = 1,
  kPriorityNormal = 2,
  kPriorityHigh = 3,
};

/// Request level; getters that request on their own use unlimited.
enum InfosetRequestLevel : int32_t {
  kLevelInvalid = 0,
  kLevelGuaranteedLow = 1,
  kLevelLowEvenIfFail = 2,
  kLevelLowEvenIfLowQuality = 3,
  kLevelUnlimited = 4,
};

/// Member name to type name ("String", "Boolean", ...), one per kind.
using MemberTypeTable = std::map<Tarvo::CString, Tarvo::CString, CompareASCIIStrings>;
using MemberTypeTableRef = boost::shared_ptr<MemberTypeTable>;
using MemberValueMap = std::map<Tarvo::CString, InfosetValue, CompareASCIIStrings>;

class Infoset : public boost::enable_shared_from_this<Infoset> {
public:
  // Construction --------------------------------------------------------------
  /// A standard kind: empty names, status unknown, everything else empty.
  Infoset(uint32_t kind, const MemberTypeTableRef& memberTypes);
  /// A script-defined infoset (kind 0).
  Infoset(const Tarvo::CString& extensionName, const Tarvo::CString& infosetName,
          const MemberTypeTableRef& memberTypes);
  /// Copies every field, kind included, except the weak self reference.
  Infoset(const Infoset& other);
  Infoset& operator=(const Infoset& other);
  virtual ~Infoset();

  static boost::shared_ptr<Infoset> Create(uint32_t kind, const MemberTypeTableRef& memberTypes);
  static boost::shared_ptr<Infoset> CreateCustom(const Tarvo::CString& extensionName,
                                                 const Tarvo::CString& infosetName,
                                                 const MemberTypeTableRef& memberTypes);

  // Status and request, in slot order -------------------------------------------
  virtual int32_t GetStatus() const { return Load(fStatus); }
  virtual const Tarvo::CString& GetCookie() const { return fCookie; }
  virtual int32_t GetRequestedLevel() const {
    return LoadRequest(fRequestedLevel, &ExtraFields::wideLevel);
  }
  virtual int32_t GetRequestedPriority() const {
    return LoadRequest(fRequestedPriority, &ExtraFields::widePriority);
  }
  /// The stored value of the member (exact, case-sensitive name), or false.
  /// Kind classes answer their own fields.
  virtual InfosetValue GetPropertyValue(const Tarvo::CString& name) const;

  // Identity ----------------------------------------------------------------------
  uint32_t GetKind() const { return fKind; }
  const Tarvo::CString& GetExtensionName() const {
    return fExtras ? fExtras->extensionName : NoExtras().extensionName;
  }
  const Tarvo::CString& GetInfosetName() const {
    return fExtras ? fExtras->infosetName : NoExtras().infosetName;
  }
  const MemberTypeTableRef& GetMemberTypes() const;

  // Further state -------------------------------------------------------------------
  int32_t GetStatusCode() const { return Load(fStatusCode); }
  bool IsPersistent() const { return __atomic_load_n(&fPersistent, __ATOMIC_ACQUIRE); }
  bool IsRequestPending() const { return __atomic_load_n(&fRequestPending, __ATOMIC_ACQUIRE); }
  bool GetLoadPixelsWhenGood() const {
    return __atomic_load_n(&fLoadPixelsWhenGood, __ATOMIC_ACQUIRE);
  }
  const boost::shared_ptr<void>& GetAttachment() const {
    return fExtras ? fExtras->attachment : NoExtras().attachment;
  }
  const MemberValueMap& GetMemberValues() const {
    return fExtras ? fExtras->memberValues : NoExtras().memberValues;
  }

  // Writers: the cache element, under its mutex --------------------------------------
  void SetCookie(const Tarvo::CString& cookie) { fCookie = cookie; }
  /// Scripts name the infosets they define and declare their members.
  void SetInfosetName(const Tarvo::CString& name);
  void SetMemberTypes(const MemberTypeTableRef& memberTypes);
  void SetStatus(int32_t status) { Store(fStatus, status); }
  void SetStatusCode(int32_t code) { Store(fStatusCode, code); }
  void SetPersistent(bool persistent) {
    __atomic_store_n(&fPersistent, persistent, __ATOMIC_RELEASE);
  }
  /// Records a pending request at that level and priority.
  void SetRequest(int32_t level, int32_t priority);
  /// Forgets the pending request (level and priority back to 0).
  void ClearRequest();
  void SetLoadPixelsWhenGood(bool load) {
    __atomic_store_n(&fLoadPixelsWhenGood, load, __ATOMIC_RELEASE);
  }
  void SetAttachment(const boost::shared_ptr<void>& attachment);
  void SetMemberValue(const Tarvo::CString& name, const InfosetValue& value) {
    Extras().memberValues[name] = value;
  }
  /// Forgets every stored member value.
  void ClearMemberValues() {
    if (fExtras)
      fExtras->memberValues.clear();
  }

private:
  static int32_t Load(const int32_t& word) { return __atomic_load_n(&word, __ATOMIC_ACQUIRE); }
  static void Store(int32_t& word, int32_t value) {
    __atomic_store_n(&word, value, __ATOMIC_RELEASE);
  }

  /// What few infosets have; the attachment is released first.
  struct ExtraFields {
    Tarvo::CString extensionName;
    Tarvo::CString infosetName;
    MemberValueMap memberValues;
    // When ownTypes, the infoset's table in place of its kind's.
    MemberTypeTableRef memberTypes;
    bool ownTypes = false;
    // A requested level or priority beyond the half word's range, read
    // and written atomically.
    int32_t wideLevel = 0;
    int32_t widePriority = 0;
    boost::shared_ptr<void> attachment;
  };
  /// The half word a request's level or priority holds when the value is
  /// kept whole in the extra fields.
  static constexpr int16_t kWideRequest = INT16_MIN;
  int32_t LoadRequest(const int16_t& half, int32_t ExtraFields::*wide) const {
    const int16_t value = __atomic_load_n(&half, __ATOMIC_ACQUIRE);
    if (value != kWideRequest)
      return value;
    return __atomic_load_n(&(fExtras.get()->*wide), __ATOMIC_ACQUIRE);
  }
  /// Keeps the value in the half word, or whole in the extra fields (made
  /// first) with the half word marking it.
  void StoreRequest(int16_t& half, int32_t ExtraFields::*wide, int32_t value);
  /// The empty fields every infoset without its own answers.
  static const ExtraFields& NoExtras();
  ExtraFields& Extras();

  Tarvo::CString fCookie;
  int32_t fStatus = kStatusUnknown;
  int32_t fStatusCode = 0;
  // A request's level and priority are the small numbers of their enums;
  // another value is kept whole in the extra fields.
  int16_t fRequestedLevel = 0;
  int16_t fRequestedPriority = 0;
  // The kinds are numbered below kInfosetKindCount.
  uint8_t fKind;
  bool fPersistent = false;
  bool fRequestPending = false;
  bool fLoadPixelsWhenGood = false;
  // Null until a name, a member value, an attachment or another table than
  // the kind's is set.
  std::unique_ptr<ExtraFields> fExtras;
};

using InfosetRef = boost::shared_ptr<Infoset>;

} // namespace KelvraCore

#endif
