// CUIOrderingOptionsEnum.cpp - walking, changing and sorting the option sections.
#include "fetchora/dialog/CUIOrderingOptionsEnum.h"

#include <algorithm>

// Holds a private list of option sections with a single cursor that the calls share. Next copies
// the entry at the cursor and steps past it, so Set, which works on the entry just before the
// cursor, needs a Next first. Reset and SortByOrder put the cursor back to the start, after which
// Set fails until Next has run again.
CUIOrderingOptionsEnum::CUIOrderingOptionsEnum(std::vector<CPropUIOrderOptions> list)
    : mList(std::move(list)) {}

CUIOrderingOptionsEnum& CUIOrderingOptionsEnum::operator=(const CUIOrderingOptionsEnum& other) {
  if (this != &other) {
    CBaseImpl<IUIOrderingOptionsEnum>::operator=(other);
    mList = other.mList;
    mPosition = other.mPosition;
  }
  return *this;
}

std::vector<CPropUIOrderOptions> CUIOrderingOptionsEnum::dialogSections() {
  std::vector<CPropUIOrderOptions> list;
  for (int32_t id :
       {kOrderLocationSection, kOrderMetadataSection, kOrderCustomSection, kOrderAutoDownloadRow}) {
    CPropUIOrderOptions entry{};
    QuixSetHeader(entry);
    entry.order = id;
    entry.identifier = id;
    list.push_back(entry);
  }
  return list;
}

int32_t CUIOrderingOptionsEnum::GetCount(int32_t* count) {
  if (!count)
    return kQuixErrFail;
  *count = static_cast<int32_t>(mList.size());
  return kQuixOk;
}

int32_t CUIOrderingOptionsEnum::Next(CProp* item) {
  if (mPosition >= mList.size())
    return kQuixEnumEnd;
  if (!item)
    return kQuixErrFail;
  CPropUIOrderOptions& entry = mList[mPosition];
  auto* out = reinterpret_cast<CPropUIOrderOptions*>(item);
  // A caller may pass an entry of this very list, which needs no copy.
  if (out != &entry) {
    out->order = entry.order;
    out->identifier = entry.identifier;
  }
  ++mPosition;
  return kQuixOk;
}

int32_t CUIOrderingOptionsEnum::Reset() {
  mPosition = 0;
  return kQuixOk;
}

int32_t CUIOrderingOptionsEnum::Set(CProp* item) {
  // After the last Next the position equals the size and Set is still allowed: with four entries,
  // position 4 changes entry 3.
  if (!item || mPosition == 0 || mPosition > mList.size())
    return kQuixErrFail;
  CPropUIOrderOptions& entry = mList[mPosition - 1];
  const auto* in = reinterpret_cast<const CPropUIOrderOptions*>(item);
  if (in != &entry) {
    entry.order = in->order;
    entry.identifier = in->identifier;
  }
  return kQuixOk;
}

int32_t CUIOrderingOptionsEnum::SortByOrder() {
  std::sort(mList.begin(), mList.end(), UIOrderOptionsSortPredicate<CPropUIOrderOptions>());
  // Sorting moves the entries, so the old position could name a different one.
  mPosition = 0;
  return kQuixOk;
}
