//===- core/search/BaseExtension.cpp - Common bases of virtual containers --===//

#include "core/search/BaseExtension.h"

#include "core/extensions/ModelLock.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "formats/pixels/Pixels.h"
#include "framework/drawing/CIcon.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {

using Tarvo::CString;

// The string is allocated on first call and not deleted, so the reference stays valid even while
// other static objects are being destroyed. BaseExtensionHandler's constructor calls this just to
// have the text made early. Both cookies of a new BaseExtensionModel start from it.
const CString& NoCookieText() {
  static const CString* text = new CString("-");
  return *text;
}

// Handler ------------------------------------------------------------------------------------

BaseExtensionHandler::BaseExtensionHandler() { (void)NoCookieText(); }

CString BaseExtensionHandler::GetKelvraUriForPath(const CString& path) { return path; }

bool BaseExtensionHandler::IsFlatViewRequest(const std::vector<SearchCondition>& conditions) {
  // The size is tested first, so conditions[0] is not read on an empty list. A flat-view condition
  // next to a second condition fails the test.
  return conditions.size() == 1 && conditions[0].searchField.UTF8String() == "flat-view";
}

// Model --------------------------------------------------------------------------------------

BaseExtensionModel::BaseExtensionModel(const CString& uri)
    : fItemCookie(NoCookieText()), fChildrenCookie(NoCookieText()) {
  SetDisplayPath(uri);
}

BaseExtensionModel::~BaseExtensionModel() = default;

// The cast does no range check, so callers must pass one of the kStatus values.
InfosetStatus BaseExtensionModel::Status(const CString& cookie, int32_t status) {
  return InfosetStatus(cookie, static_cast<InfosetStatusValue>(status), 0);
}

void BaseExtensionModel::VerifyExternalChanges() {}

// Only the cookie decides; kind, names and level are ignored. The item cookie is set once, in the
// constructor, so "-" gives kStatusGood, while a children cookie such as "3" gives kStatusBad.
int32_t BaseExtensionModel::GetCacheStatus(int32_t, const CString&, const CString&,
                                           const CString& cookie, int32_t) {
  return cookie.UTF8String() == GetItemCookie().UTF8String() ? kStatusGood : kStatusBad;
}

// The Refresh calls are virtual, so a subclass changes one kind by overriding its method and
// leaves this switch alone. The element is passed on unchecked because the base methods test it
// for null themselves. A kind without a case is ignored silently.
void BaseExtensionModel::RefreshInfoset(const CacheElementRef& element, int32_t kind,
                                        const CString& nameSpace, const CString& name,
                                        int32_t priority, int32_t level, int32_t extra,
                                        int32_t option) {
  switch (kind) {
  case kImmediateInfoset:
    RefreshImmediate(element);
    break;
  case kItemInfoset:
    RefreshItem(element);
    break;
  case kItemContentInfoset:
    RefreshItemContent(element, priority, level);
    break;
  case kIconInfoset:
    RefreshIcon(element, priority, level);
    break;
  case kBadgesInfoset:
    RefreshBadges(element, priority, level);
    break;
  case kChildrenInfoset:
    RefreshChildren(element, priority);
    break;
  case kThumbnailInfoset:
    RefreshThumbnail(element, priority, level);
    break;
  case kPreviewInfoset:
    RefreshPreview(element, priority, level, extra);
    break;
  case kFullsizeInfoset:
    RefreshFullsize(element, priority, level, extra);
    break;
  case kMetadataInfoset:
    RefreshMetadata(element, priority, level);
    break;
  case kLinkTargetInfoset:
    RefreshLinkTarget(element, priority, level);
    break;
  case kGloamInfoset:
    RefreshGloam(element, priority, level);
    break;
  case kQuickMetadataInfoset:
    RefreshQuickMetadata(element, priority, level);
    break;
  case kCustomInfoset:
    // A custom request that does not name "all" changes nothing.
    if (IsAllInfosetsRequest(nameSpace, name)) {
      // Every listed kind goes through this same switch again, and so through subclass overrides.
      // The names are passed empty, so a nested call cannot match "all" and the recursion stops
      // after one level.
      for (int32_t each : {1, 2, 6, 7, 10, 13, 9, 8, 3, 4, 5, 11, 12})
        RefreshInfoset(element, each, CString(), CString(), priority, level, extra, option);
    }
    break;
  default:
    break;
  }
}

// The mutex stays held while RefreshImmediate runs, and that method locks it again through
// GetItemCookie. This works because the mutex is re-entrant; a plain one would deadlock here.
void BaseExtensionModel::RegisterInterest(const CacheElementRef& element) {
  ModelMutexLocker hold(fMutex);
  if (fWatched.lock() != element)
    fWatched = element;
  // A null element has by now replaced the watched one, so passing null ends the watch.
  if (!element)
    return;
  // A missing Immediate infoset counts as not good and is filled as well.
  auto immediate = element->GetImmediateInfoset();
  if (!immediate || immediate->GetStatus() != kStatusGood)
    RefreshImmediate(element);
}

// The watch outlasts this call. The element stays the target of InvalidateChildren until another
// one registers or it is destroyed, which the weak pointer notices by itself.
void BaseExtensionModel::UnregisterInterest(const CacheElementRef&) {}

// The latest registration wins: after elements A and then B register, InvalidateChildren reaches B
// alone. Unlike RegisterInterest, this refreshes nothing.
void BaseExtensionModel::RegisterStructuralInterest(const CacheElementRef& element) {
  ModelMutexLocker hold(fMutex);
  fWatched = element;
}

void BaseExtensionModel::UnregisterStructuralInterest(const CacheElementRef&) {}

bool BaseExtensionModel::SupportsFlatView() { return false; }

void BaseExtensionModel::GetFlatViewCriteria(SearchSpecification& search) {
  // This is the condition IsFlatViewRequest looks for. Since it is appended, the specification
  // passes that test only if its list was empty before.
  search.conditionList.push_back(
      {CString("flat-view"), SearchCondition::kEquals, CString(), CString()});
}

// This is the pattern for the refreshes below: a null element is a no-op, and otherwise just the
// status is written, without content. An override that fills content has to set the status itself
// or call the base.
void BaseExtensionModel::RefreshImmediate(const CacheElementRef& element) {
  if (element)
    element->SetImmediateStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshItem(const CacheElementRef& element) {
  if (element)
    element->SetItemStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshItemContent(const CacheElementRef& element, int32_t, int32_t) {
  if (element)
    element->SetItemContentStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshIcon(const CacheElementRef& element, int32_t, int32_t) {
  if (element)
    element->SetIconStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshBadges(const CacheElementRef& element, int32_t, int32_t) {
  if (element)
    element->SetBadgesStatus(Status(GetItemCookie(), kStatusGood));
}
// The base adds no child and counts no rebuild, so the status carries the item cookie "-" and not
// the children cookie.
void BaseExtensionModel::RefreshChildren(const CacheElementRef& element, int32_t) {
  if (element)
    element->SetChildrenStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshThumbnail(const CacheElementRef& element, int32_t, int32_t) {
  if (element)
    element->SetThumbnailStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshPreview(const CacheElementRef& element, int32_t, int32_t,
                                        int32_t) {
  if (element)
    element->SetPreviewStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshFullsize(const CacheElementRef& element, int32_t, int32_t,
                                         int32_t) {
  if (element)
    element->SetFullsizeStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshMetadata(const CacheElementRef& element, int32_t, int32_t) {
  if (element)
    element->SetMetadataStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshLinkTarget(const CacheElementRef& element, int32_t, int32_t) {
  if (element)
    element->SetLinkTargetStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshGloam(const CacheElementRef& element, int32_t, int32_t) {
  if (element)
    element->SetGloamStatus(Status(GetItemCookie(), kStatusGood));
}
void BaseExtensionModel::RefreshQuickMetadata(const CacheElementRef& element, int32_t, int32_t) {
  if (element)
    element->SetQuickMetadataStatus(Status(GetItemCookie(), kStatusGood));
}

// Counter and cookie change under one lock, so they agree: the first call turns 0 and "-" into 1
// and "1". After 4294967295 the unsigned counter wraps to 0.
void BaseExtensionModel::BumpChildrenCookie() {
  ModelMutexLocker hold(fMutex);
  ++fChangeCounter;
  fChildrenCookie = Tarvo::UInt32ToString(fChangeCounter);
}

void BaseExtensionModel::InvalidateChildren() {
  ModelMutexLocker hold(fMutex);
  // The strong reference keeps the element alive until the method returns.
  CacheElementRef element = fWatched.lock();
  if (!element)
    return;
  auto children = element->GetChildrenInfoset();
  // A list that is still being built or already bad is left alone, so a second call in a row does
  // nothing. The children cookie stays as it is until BumpChildrenCookie runs.
  if (children && children->GetStatus() == kStatusGood)
    element->SetChildrenStatus(Status(CString("verify-external-changes"), kStatusBad));
}

CString BaseExtensionModel::GetItemCookie() const {
  ModelMutexLocker hold(fMutex);
  CString copy;
  copy.MakeCopy(fItemCookie);
  return copy;
}

// The copy is made under the mutex so that BumpChildrenCookie cannot replace the string halfway.
// Cookie and counter are read under separate locks, so a rebuild may fall between the two getters.
CString BaseExtensionModel::GetChildrenCookie() const {
  ModelMutexLocker hold(fMutex);
  CString copy;
  copy.MakeCopy(fChildrenCookie);
  return copy;
}

uint32_t BaseExtensionModel::GetChangeCounter() const {
  ModelMutexLocker hold(fMutex);
  return fChangeCounter;
}

// The result is empty once the element is gone; otherwise it keeps the element alive for as long
// as the caller holds it.
CacheElementRef BaseExtensionModel::GetWatchedElement() const {
  ModelMutexLocker hold(fMutex);
  return fWatched.lock();
}

void SetResourceIcon(const CacheElementRef& element, const char* name,
                     boost::shared_ptr<Velmira::Pixels>& cache, Tarvo::CMutex& mutex) {
  Tarvo::CMutexLocker hold(mutex);
  // The mutex is held while the picture is made, so two threads cannot both build it. If the icon
  // is empty, the cache stays empty, the element keeps its bitmap and the next call tries again.
  if (!cache) {
    Tarvo::CIcon icon(name);
    if (!icon.IsEmpty())
      cache = Velmira::Pixels::FromPNGPixmap(icon.Pixmap());
  }
  if (cache)
    element->SetBitmap(cache);
}

} // namespace KelvraCore
