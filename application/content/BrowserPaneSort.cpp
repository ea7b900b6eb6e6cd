//===- application/content/BrowserPaneSort.cpp - Order and places of cells ===//
//
// The content pane's sort (the comparison, the insertion search, the
// hidden test, merging), the placement of cells into the two blocks with
// their stacks, re-sorting and deferred sorting while items arrive.
//
//===----------------------------------------------------------------------===//
#include "application/content/BrowserPane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/filter/FilterSet.h"
#include "application/content/ListViewHeader.h"
#include "application/content/ItemKeys.h"
#include "application/content/SortRules.h"
#include "application/content/XmlStack.h"
#include "application/shell/UILanguage.h"
#include "common/FileSystemUtilities.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/cache/CacheElement.h"
#include "core/nodes/cache/InfosetKinds.h"
#include "core/nodes/cache/KelvraNode.h"
#include "framework/runtime/CValueMessage.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// The match is exact, byte for byte and with case, so a key such as "User" does not count as
// "user" in the tests made through this.
bool Is(const CString& text, const char* ascii) { return text.UTF8String() == ascii; }

int Sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// What follows the last dot, with only the ASCII letters lowered, so the bytes of multi-byte UTF-8
// characters pass through unchanged. "Photo.JPG" gives "jpg"; a name without a dot, or one that
// ends in a dot, gives an empty text.
CString LowerExtension(const CString& fileName) {
  std::string name = fileName.UTF8String();
  const size_t dot = name.find_last_of('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return CString::FromUTF8(ext);
}

// strtol stops at the first character that cannot belong to the number: "12 MB" reads as 12. Empty
// text, or text that does not start with a number, reads as 0 and so compares equal to a real 0.
int32_t ReadInteger(const CString& text) {
  return static_cast<int32_t>(std::strtol(text.UTF8String().c_str(), nullptr, 10));
}

} // namespace

// Typed rules -------------------------------------------------------------------------------

int CompareResolutionValues(uint32_t xa, uint32_t ya, uint32_t xb, uint32_t yb) {
  // Either axis above 0 counts as having a resolution. An item without one comes first in
  // ascending order, the opposite of what CompareDimensionValues does with missing values.
  const bool hasA = xa > 0 || ya > 0, hasB = xb > 0 || yb > 0;
  if (!hasA && !hasB)
    return 0;
  if (!hasA)
    return -1;
  if (!hasB)
    return 1;
  // The two axes are compared by their mean, rounded down: 72 by 73 gives 72 and so ties with 72
  // by 72. A mean of 0 is still possible here, as 1 by 0 gives 0; such an item goes after those
  // with a mean above 0, while one with no resolution at all has already been put first.
  const auto va = static_cast<int32_t>((xa + ya) / 2), vb = static_cast<int32_t>((xb + yb) / 2);
  if (va == vb)
    return 0;
  if (va == 0)
    return 1;
  if (vb == 0)
    return -1;
  return va < vb ? -1 : 1;
}

int CompareDimensionValues(int32_t wa, int32_t ha, int32_t wb, int32_t hb) {
  // Items without dimensions go last in ascending order. One side above 0 is enough to count as
  // having them, which is why a zero area has to be dealt with again below.
  const bool hasA = wa > 0 || ha > 0, hasB = wb > 0 || hb > 0;
  if (!hasA && !hasB)
    return 0;
  if (!hasB)
    return -1;
  if (!hasA)
    return 1;
  // Shape outranks size: portrait (2) comes before square (1), and square before landscape (0). A
  // 600 by 800 item therefore precedes a 100 by 100 one, whatever their areas; only items of the
  // same shape go on to the area.
  auto shape = [](int32_t w, int32_t h) { return w < h ? 2 : w == h ? 1 : 0; };
  const int sa = shape(wa, ha), sb = shape(wb, hb);
  if (sa != sb)
    return sa > sb ? -1 : 1;
  // The product is taken in 64 bits because two 32-bit sides can exceed 32 bits: 60000 by 60000 is
  // 3,600,000,000. Within one shape the smaller area comes first, except that an area of 0 (one
  // side missing) goes last.
  const int64_t aa = static_cast<int64_t>(wa) * ha, ab = static_cast<int64_t>(wb) * hb;
  if (aa == ab)
    return 0;
  if (aa == 0)
    return 1;
  if (ab == 0)
    return -1;
  return aa < ab ? -1 : 1;
}

int CompareColorProfileValues(const CString& nameA, int32_t modeA, const CString& nameB,
                              int32_t modeB) {
  // A profile is missing only when the name is empty and the mode is -1, the values
  // ItemValues::Profile leaves after failed reads. An item with a mode but no name still takes
  // part in the comparison; items with neither go last.
  const bool noneA = nameA.IsEmpty() && modeA == -1, noneB = nameB.IsEmpty() && modeB == -1;
  if (noneA && noneB)
    return 0;
  if (noneA)
    return 1;
  if (noneB)
    return -1;
  if (const int r = CollateCompare(nameA, nameB, true); r != 0)
    return r;
  // Reached only when the names collate as equal, for instance when both are empty: the lower mode
  // number then comes first.
  return modeA == modeB ? 0 : modeA > modeB ? 1 : -1;
}

int CompareTextValues(const CString& type, const CString& a, const CString& b) {
  if (Is(type, "string")) {
    const int r = CollateCompare(a, b, true);
    // The sign is turned round when either text is empty, so empty texts gather at the opposite
    // end from where the collation puts them. Since Compare negates the whole result for a
    // descending sort, they change ends with the direction.
    return a.IsEmpty() || b.IsEmpty() ? -r : r;
  }
  // Both numbers are widened to 64 bits before the subtraction, so that values at the two ends of
  // the 32-bit range cannot overflow it. A type not handled in this function yields 0, which
  // leaves the decision to the names.
  if (Is(type, "rating") || Is(type, "number"))
    return Sign(static_cast<int64_t>(ReadInteger(a)) - ReadInteger(b));
  return 0;
}

// The comparison ------------------------------------------------------------------------------

namespace {

// The name order: the sort names' collation keys byte by byte, or the
// names collated when either has none, then the URIs.
int CompareNodeNames(const BrowserNodeRef& na, std::string_view ka, const BrowserNodeRef& nb,
                     std::string_view kb) {
  int r = 0;
  // The stored keys are used only when both cells have one: a key's bytes cannot be compared with
  // a plain name, so one missing key sends both cells to the slower collation.
  if (!ka.empty() && !kb.empty())
    r = Sign(ka.compare(kb));
  else if (na && nb)
    r = CollateCompare(na->GetSortName(), nb->GetSortName(), true);
  // Two items can share a name, for example in different folders; the URI then gives them a fixed
  // order. A 0 that remains means equal URIs, or a missing node with no keys to compare.
  if (r == 0 && na && nb)
    r = na->GetURI().Compare(nb->GetURI(), true, true, false);
  return r;
}

} // namespace

int BrowserPane::TieBreak(BrowserCell* a, BrowserCell* b) {
  return CompareNodeNames(a->GetNode(), a->GetSortKey(), b->GetNode(), b->GetSortKey());
}

int BrowserPane::CompareManual(BrowserCell* a, BrowserCell* b, const UserSortOrderMap* map,
                               bool& decided) {
  // decided ends up true exactly when the result is not 0. It stays false without a map, when
  // either cell has no key, when neither key is listed, and when both have the same position, so
  // that the caller can fall back to the names.
  decided = false;
  CString ka, kb;
  if (map == nullptr || !GetItemKey(*a, ka, true) || !GetItemKey(*b, kb, true))
    return 0;
  int32_t pa = 0, pb = 0;
  const bool foundA = map->Lookup(ka, pa), foundB = map->Lookup(kb, pb);
  if (foundA && foundB) {
    decided = pa != pb;
    return Sign(static_cast<int64_t>(pa) - pb);
  }
  // An item the user has placed precedes one that the map does not know. With a at position 3 and
  // b unlisted the result is -1; items that are both unlisted are left to the name order.
  if (foundA || foundB) {
    decided = true;
    return foundA ? -1 : 1;
  }
  return 0;
}

namespace {

// Reads the values of one node for the typed comparisons. When a read fails, the output is set
// back to its "missing" value, since the call may have written part of it before failing; the
// typed rules rely on those values to recognise an item without data.
struct ItemValues {
  static XMP_DateTime SortDate(const BrowserNodeRef& node) {
    XMP_DateTime date;
    // The best creation date is tried first and the plain creation date only when that fails. With
    // neither, a default-constructed date is compared, so undated items tie with each other and
    // are ordered by name.
    if (!node->GetBestCreationDate(&date, KelvraCore::CallbackRef())) {
      date = XMP_DateTime();
      if (!node->GetCreationDate(&date, KelvraCore::CallbackRef()))
        date = XMP_DateTime();
    }
    return date;
  }
  static void Dimensions(const BrowserNodeRef& node, int32_t& w, int32_t& h) {
    w = h = 0;
    if (!node->GetDimensions(&w, &h, KelvraCore::CallbackRef()))
      w = h = 0;
  }
  static void Resolution(const BrowserNodeRef& node, uint32_t& x, uint32_t& y) {
    x = y = 0;
    if (!node->GetResolution(&x, &y, KelvraCore::CallbackRef()))
      x = y = 0;
  }
  static void Profile(const BrowserNodeRef& node, CString& name, int32_t& mode) {
    name.Clear();
    mode = -1;
    // Name and mode are read independently: a failure of one keeps the other, and only an empty
    // name together with a mode of -1 counts as no profile.
    if (!node->GetColorProfile(&name, KelvraCore::CallbackRef()))
      name.Clear();
    if (!node->GetColorMode(&mode, KelvraCore::CallbackRef()))
      mode = -1;
  }
};

// Handles only the three types that need several values of a node at once. Another type gives 0,
// and CompareByCriterion then orders by name.
int CompareTyped(const CString& type, const BrowserNodeRef& a, const BrowserNodeRef& b) {
  if (Is(type, "resolution")) {
    uint32_t xa, ya, xb, yb;
    ItemValues::Resolution(a, xa, ya);
    ItemValues::Resolution(b, xb, yb);
    return CompareResolutionValues(xa, ya, xb, yb);
  }
  if (Is(type, "dimensions")) {
    int32_t wa, ha, wb, hb;
    ItemValues::Dimensions(a, wa, ha);
    ItemValues::Dimensions(b, wb, hb);
    return CompareDimensionValues(wa, ha, wb, hb);
  }
  if (Is(type, "colorProfile")) {
    CString na, nb;
    int32_t ma, mb;
    ItemValues::Profile(a, na, ma);
    ItemValues::Profile(b, nb, mb);
    return CompareColorProfileValues(na, ma, nb, mb);
  }
  return 0;
}

// The member's value and declared type in the node's infoset of the kind
// (kind 0: the script-defined infoset "extension.infoset.property").
bool ReadInfosetMember(const BrowserNodeRef& node, int32_t kind, const CString& member,
                       KelvraCore::InfosetValue& value, CString& declared) {
  boost::shared_ptr<KelvraCore::Infoset> infoset;
  CString property = member;
  if (kind == 0) {
    // The member must hold exactly two dots. "ext.info.size" has them at 3 and 8, so the infoset
    // asked for is "ext" and "info" and the property looked up is "size"; with fewer or more dots
    // the read fails and the items compare as equal.
    const std::string text = member.UTF8String();
    const size_t first = text.find('.');
    const size_t second = first == std::string::npos ? first : text.find('.', first + 1);
    if (second == std::string::npos || text.find('.', second + 1) != std::string::npos)
      return false;
    infoset = node->GetInfoset(0, CString::FromUTF8(text.substr(0, first)),
                               CString::FromUTF8(text.substr(first + 1, second - first - 1)));
    property = CString::FromUTF8(text.substr(second + 1));
  } else {
    infoset = node->GetInfoset(kind);
  }
  if (!infoset || !infoset->GetMemberTypes())
    return false;
  // The table of declared types is also the test of existence: a property that is not declared
  // there is refused before its value is asked for, so declared and value are only set together.
  const auto type = infoset->GetMemberTypes()->find(property);
  if (type == infoset->GetMemberTypes()->end())
    return false;
  declared = type->second;
  value = infoset->GetPropertyValue(property);
  return true;
}

int CompareInfosetMembers(const SortCriterion& criterion, const BrowserNodeRef& a,
                          const BrowserNodeRef& b) {
  KelvraCore::InfosetValue va, vb;
  CString ta, tb;
  // A failed read of either node, or two different declared types, makes the items equal rather
  // than putting one of them at an end. The name order then decides between them.
  if (!ReadInfosetMember(a, criterion.infosetKind, criterion.scriptProperty, va, ta) ||
      !ReadInfosetMember(b, criterion.infosetKind, criterion.scriptProperty, vb, tb) || ta != tb)
    return 0;
  const CString& type = criterion.valueType;
  const auto* sa = boost::get<CString>(&va);
  const auto* sb = boost::get<CString>(&vb);
  const auto* ia = boost::get<int64_t>(&va);
  const auto* ib = boost::get<int64_t>(&vb);
  // A comparison needs three things to agree: the declared type, the criterion's value type and
  // the kind of value actually held. The pointers are null when the held value is of another kind,
  // and such a pair compares as equal.
  if (Is(ta, "String") && Is(type, "string") && sa != nullptr && sb != nullptr)
    return CollateCompare(*sa, *sb, true);
  if (ia == nullptr || ib == nullptr)
    return 0;
  // The 64-bit values are compared directly, because their difference could overflow. Those
  // declared Integer are first narrowed to 32 bits below, after which a 64-bit subtraction is
  // enough.
  if ((Is(ta, "SizeInBytes") && Is(type, "number")) || (Is(ta, "Date") && Is(type, "date")))
    return *ia < *ib ? -1 : *ia > *ib ? 1 : 0;
  if (Is(ta, "Integer") && Is(type, "number"))
    return Sign(static_cast<int64_t>(static_cast<int32_t>(*ia)) - static_cast<int32_t>(*ib));
  return 0;
}

} // namespace

// Takes the first source that fits the criterion: the manual order, an XMP property, a typed
// value, or an infoset member. The result is for ascending order, and a 0 from any source is
// replaced by the name order, so that a criterion which cannot tell two items apart still leaves
// them in a definite sequence.
int BrowserPane::CompareByCriterion(BrowserCell* a, BrowserCell* b) {
  const SortCriterion& c = fSortCriterion;
  const BrowserNodeRef& na = a->GetNode();
  const BrowserNodeRef& nb = b->GetNode();
  int r = 0;
  if (Is(c.key, "user")) {
    // The flag can be ignored here: a decided manual comparison is not 0, and an undecided one is
    // 0 and goes to TieBreak below.
    bool decided = false;
    r = CompareManual(a, b, fUserOrder.get(), decided);
  } else if (c.valueType.IsEmpty() || !na || !nb) {
    // A criterion without a value type compares nothing, and a cell without a node has no values
    // to read. BeginFirstScreen counts on the first case being pure name order.
    r = 0;
  } else if (!c.xmpProperty.IsEmpty()) {
    const CString& property = c.xmpProperty;
    if (Is(property, "BestDateCreated")) {
      // The operands are given in reverse, b before a, unlike in the other comparisons here, so
      // the dates run against the order of the function itself. Swapping them back would turn
      // round the date sort in both directions.
      r = KelvraCore::CompareXMPDateTime(ItemValues::SortDate(nb), ItemValues::SortDate(na));
    } else if (Is(property, "DocumentKind")) {
      CString ma, mb;
      if (!na->GetMimeType(&ma, KelvraCore::CallbackRef()))
        ma.Clear();
      if (!nb->GetMimeType(&mb, KelvraCore::CallbackRef()))
        mb.Clear();
      // Items of one MIME type are told apart by extension. For different types it is the readable
      // descriptions that are collated, not the MIME strings, so two types with the same
      // description tie and fall to the names. An empty type is not converted but compared as
      // empty text.
      if (ma == mb)
        r = CollateCompare(LowerExtension(na->GetPhysicalFileName()),
                           LowerExtension(nb->GetPhysicalFileName()), true);
      else
        r = CollateCompare(
            ma.IsEmpty() ? CString() : KelvraCommon::FileSystemUtilities::ConvertMIMETypeToString(ma),
            mb.IsEmpty() ? CString() : KelvraCommon::FileSystemUtilities::ConvertMIMETypeToString(mb),
            true);
    } else if (Is(property, "FileResolution") || Is(property, "FileDimensions") ||
               Is(property, "FileColorProfile")) {
      r = CompareTyped(c.valueType, na, nb);
    } else {
      auto text = [&](const BrowserNodeRef& node) {
        // Without a namespace the property is a display field that the node resolves; with one it
        // is looked up in the node's metadata. Metadata that cannot be had gives empty text, which
        // CompareTextValues treats as a missing value.
        if (c.xmpNamespace.IsEmpty())
          return KelvraCore::GetFieldDisplayString(node, boost::shared_ptr<KelvraCore::Metadata>(),
                                                   property, KelvraCore::FieldDisplayMode::ValueOnly);
        boost::shared_ptr<KelvraCore::Metadata> metadata;
        if (!node->GetMetadata(&metadata, false, KelvraCore::CallbackRef(), 0, 0) || !metadata)
          return CString();
        const std::string ns = c.xmpNamespace.UTF8String(), name = property.UTF8String();
        return KelvraCore::GetMetadataDisplayString(node, metadata, ns.c_str(), name.c_str(), 0);
      };
      r = CompareTextValues(c.valueType, text(na), text(nb));
    }
  } else if (c.infosetKind == 0 && c.scriptProperty.IsEmpty()) {
    // With neither a property nor an infoset member to name the source, the value type itself says
    // what to compare. "user" is accepted here as well as in the key tested at the top.
    if (Is(c.valueType, "user")) {
      bool decided = false;
      r = CompareManual(a, b, fUserOrder.get(), decided);
    } else {
      r = CompareTyped(c.valueType, na, nb);
    }
  } else {
    r = CompareInfosetMembers(c, na, nb);
  }
  return r != 0 ? r : TieBreak(a, b);
}

// Orders two cells of a block. The hidden block looks only at stack positions. In the shown block,
// members of one stack are compared with each other, and cells of different stacks through their
// tops, which keeps a stack together as one run. A null cell comes before a real one, and two
// nulls are equal.
int BrowserPane::Compare(BrowserCell* a, BrowserCell* b, bool hidden) {
  if (hidden)
    return CompareStackPosition(a, b);
  if (a == nullptr || b == nullptr)
    return a == nullptr && b == nullptr ? 0 : a == nullptr ? -1 : 1;
  const int32_t sa = a->GetStackNumber(), sb = b->GetStackNumber();
  // A stack number of 0 or less means no stack, so two cells that both have 0 are not taken for
  // members of the same one.
  const bool oneStack = (sa > 0 || sb > 0) && sa == sb;
  if (oneStack) {
    CString ka, kb;
    const bool hasA = GetItemKey(*a, ka, true), hasB = GetItemKey(*b, kb, true);
    // Inside a stack the members keep their own order, whatever the pane sorts by: keyed members
    // first, then the positions in the stacks' map, then names. These returns come before the sign
    // change for descending, so turning the sort round moves stacks as a whole without reversing
    // their members.
    if (hasA != hasB)
      return hasA ? -1 : 1;
    if (hasA && fStacks->GetStack(sa) != nullptr) {
      bool decided = false;
      const int r = CompareManual(a, b, fStacks->GetMembersMap(), decided);
      return decided ? r : TieBreak(a, b);
    }
    return CompareByCriterion(a, b);
  }
  // Each member is stood in for by its stack's top. If members of stacks 3 and 5 were compared by
  // their own values, the two stacks could interleave; compared by their tops, the members of 3
  // all fall on the same side of those of 5.
  if (sa > 0)
    if (KelvraStack* stack = fStacks->GetStack(sa); stack != nullptr && stack->topCell != nullptr)
      a = stack->topCell;
  if (sb > 0)
    if (KelvraStack* stack = fStacks->GetStack(sb); stack != nullptr && stack->topCell != nullptr)
      b = stack->topCell;
  // While sorting is deferred, cells keep the order of their numbers. A new cell has the highest
  // number so far and so goes to the end at the cost of one integer comparison, without reading
  // any values.
  if (fDeferredSortActive)
    return a->GetCellNumber() - b->GetCellNumber();
  // This criterion means the name order, so the names are compared at once and the infoset member
  // is not read for each pair.
  const bool byName = fSortCriterion.infosetKind == 1 && Is(fSortCriterion.scriptProperty, "sortIndex");
  const int r = byName ? TieBreak(a, b) : CompareByCriterion(a, b);
  // The name order used for ties is negated along with the criterion, so items of equal value also
  // run backwards in a descending sort.
  return fSortDescending ? -r : r;
}

// Binary search that needs the list to be sorted by the same Compare. In [A, C, E] a D first meets
// C, then E, and gets position 2. An equal cell ends the search at its own index, so the new cell
// lands in front of it, though not necessarily at the start of a run of equals. A null or empty
// list gives 0.
long BrowserPane::FindInsertPosition(Tarvo::CCellList* list, BrowserCell* cell) {
  if (list == nullptr)
    return 0;
  const bool hidden = list == fHiddenCells.get();
  long low = 0, high = static_cast<long>(list->Count()) - 1;
  while (low <= high) {
    const long middle = (low + high) / 2;
    auto* other = static_cast<BrowserCell*>((*list)[static_cast<unsigned long>(middle)]);
    const int r = Compare(other, cell, hidden);
    if (r == 0)
      return middle;
    if (r < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return low;
}

// Moves the cells of source into a target that is already sorted, and returns how many there were.
// Source is emptied without deleting the cells, because target holds them from then on.
long BrowserPane::MergeSorted(Tarvo::CCellList& source, Tarvo::CCellList& target) {
  const long count = static_cast<long>(source.Count());
  for (unsigned long i = 0; i < source.Count(); ++i) {
    auto* cell = static_cast<BrowserCell*>(source[i]);
    const long p = FindInsertPosition(&target, cell);
    target.Insert(static_cast<unsigned long>(p), cell);
    KelvraStack* stack = cell != nullptr ? cell->GetStack() : nullptr;
    if (stack == nullptr || stack->topCell != cell)
      continue;
    // A stack's top takes along the members that directly follow it in source, without a search
    // for each. With [T, m1, m2, X] and T placed at p, the members go to p + 1 and p + 2, the
    // inner loop advances i past them, and X is searched for on its own.
    long at = p + 1;
    while (i + 1 < source.Count() && source[i + 1] != nullptr &&
           static_cast<BrowserCell*>(source[i + 1])->GetStackNumber() == cell->GetStackNumber())
      target.Insert(static_cast<unsigned long>(at++), source[++i]);
  }
  source.RemoveAll();
  return count;
}

// The hidden test -------------------------------------------------------------------------------

bool BrowserPane::IsCellExcluded(BrowserCell* cell, bool deferRefresh, FoundFilterValues* found) {
  // The filter's counts are changed only when this is true; otherwise the cell is merely tested.
  // The function is more than a query either way: it also stores the result in the cell through
  // SetFilteredOut.
  const bool counting =
      !fSuspendFilterRecording || fFilterSet->IsRecording() || fAdapter->IsFilterRecordingForced();
  if (cell == nullptr || !cell->GetNode())
    return true;
  // A member below the top of a collapsed stack is out of sight whatever the filter says. It
  // returns before the counts and the cell's filter flags are touched, so those keep their earlier
  // state.
  if (KelvraStack* stack = cell->GetStack();
      stack != nullptr && !stack->expanded && stack->topCell != nullptr && stack->topCell != cell)
    return true;
  const BrowserNodeRef& node = cell->GetNode();
  bool excluded = false;
  // The window's own rules come before the filter. A negative rating marks a reject, and the
  // rating is asked for only when the hidden-file and folder rules have let the cell through. A
  // cell they exclude is taken out of the filter's counts instead of being tested.
  if ((node->IsHidden() && !fHost->GetShowHiddenFiles()) ||
      (node->IsContainer() && !fHost->GetShowFolders()))
    excluded = true;
  else if (!fHost->GetShowRejectFiles() && cell->GetRating() < 0)
    excluded = true;
  bool result = excluded;
  if (excluded) {
    if (counting)
      fFilterSet->RemoveNode(node);
  } else if (fHost->IsFiltering()) {
    if (counting) {
      // When the caller passes values that were found ahead, they are counted here in place of
      // having the filter work them out from the node.
      result = found != nullptr ? fFilterSet->TestAndRecordFound(node, *found)
                                : fFilterSet->TestAndRecordNode(node);
      cell->SetFilterTested(true);
    } else {
      result = fFilterSet->TestNode(node);
    }
  }
  cell->SetFilteredOut(result);
  // Callers that handle many cells pass deferRefresh and refresh the panel once at the end, as
  // RebuildContent does; otherwise each cell would refresh it.
  if (counting && !deferRefresh)
    RefreshFilterPanel();
  return result;
}

// Changing the criterion -------------------------------------------------------------------------

void BrowserPane::SetSortCriterion(const SortCriterion& criterion, bool descending,
                                   bool saveManualOrder) {
  // While the manual order is in force this counts as a change even for the same key and
  // direction, so that the order is loaded again and applied.
  const bool changed = criterion.key.Compare(fSortCriterion.key, false, true, false) != 0 ||
                       descending != fSortDescending || Is(fSortCriterion.key, "user");
  if (changed) {
    fSortCriterion = criterion;
    fSortDescending = descending;
    const bool manual = Is(criterion.key, "user");
    bool save = false;
    // The user order has to be loaded before Resort, because CompareManual reads it there; a
    // change to another criterion drops it. It is saved only for an ascending manual sort when the
    // caller asks, and only after the cells have been put in their new places.
    if (manual || !fUserOrder) {
      if (manual)
        LoadUserOrder();
      save = manual && !descending && saveManualOrder;
    } else {
      fUserOrder.reset();
    }
    Resort();
    if (save)
      SaveDirinfo(false, false);
    if (!IsListView())
      RedrawView(false);
    fHost->SortChanged();
    if (fListViewHeader != nullptr)
      fListViewHeader->SyncSortColumn(fSortCriterion);
  }
  if (IsListView()) {
    RefreshCellSizes();
    RedrawView(true);
  }
}

void BrowserPane::SetSortCriterionByKey(const CString& key, bool descending,
                                        bool saveManualOrder) {
  if (Is(key, "user")) {
    SetSortCriterion(MakeManualSortCriterion(), descending, saveManualOrder);
    return;
  }
  for (const SortCriterion& c : fHost->GetSortCriteria())
    if (c.key.Compare(key, false, true, false) == 0) {
      SetSortCriterion(c, descending, saveManualOrder);
      return;
    }
  // A key that matches no criterion of the host falls back to the first of the pane's own list,
  // which therefore must not be empty.
  SetSortCriterion(GetSortCriteria(false).front(), descending, saveManualOrder);
}

// Placing cells -----------------------------------------------------------------------------------

long BrowserPane::CreateCellForNode(const BrowserNodeRef& node) {
  auto* cell = new BrowserCell(*this, node);
  // The number is given before the cell is placed, since Compare orders by it while sorting is
  // deferred.
  cell->SetCellNumber(fNextCellSerial++);
  cell->Subscribe();
  Tarvo::CCellList* block = nullptr;
  try {
    block = ChooseCellBlock(cell);
    // Null means that no stack settles where the cell goes, so the hidden test decides. The panel
    // refresh is deferred because cells are usually created in numbers.
    if (block == nullptr) {
      const bool excluded = IsCellExcluded(cell, true);
      block = excluded ? fHiddenCells.get() : Cells();
      cell->SetInShownList(!excluded);
    }
    const long index = PlaceCell(block, cell, true);
    fSelectionDirty = true;
    return block == Cells() ? index : -1;
  } catch (...) {
    // A cell that got into one of the blocks belongs to that block even if a later step threw;
    // only one that neither holds is deleted here. The exception goes on to the caller.
    if (IndexOfCell(Cells(), cell) < 0 && IndexOfCell(fHiddenCells.get(), cell) < 0)
      delete cell;
    throw;
  }
}

// Moves the additions that will fill the first screen to the front of fPendingChanges, in display
// order, and returns their number. It creates no cells. On 0 the queue is as it was, since the
// checks that give up come before the first splice.
size_t BrowserPane::BeginFirstScreen() {
  // Only where the cells' order is the name order (the name criterion, or
  // one that compares nothing and leaves it to the names), nothing is
  // there yet that a cell could join or be placed after, and the first
  // screen holds the first cells in that order: a Filter panel that only
  // counts the values, with none of them checked, hides no cell.
  const bool byName =
      (fSortCriterion.infosetKind == 1 && Is(fSortCriterion.scriptProperty, "sortIndex")) ||
      (fSortCriterion.valueType.IsEmpty() && !Is(fSortCriterion.key, "user"));
  if (fLoadPhase != kLoading || fPendingChanges.size() <= kFirstScreenMinimum || !byName ||
      Cells() == nullptr || GetShownCellCount() != 0 || GetHiddenCellCount() != 0 ||
      fDeferredSortActive || !fStacks || fStacks->CountStacks() != 0 || !fNodeTable.empty() ||
      fScrollTarget || !fScrollTargets.empty() || !fIgnoredAdds.empty() ||
      !fPendingRefreshes.empty() || IsInAssortment() ||
      (fHost->IsFiltering() && !fFilterSet->HasNoActiveFilter()))
    return 0;
  const size_t wanted = CountFirstScreenCells();
  // Picking out the first screen is done only when it is less than half of what is pending: for
  // 100 wanted cells more than 200 changes must wait.
  if (wanted == 0 || wanted * 2 >= fPendingChanges.size())
    return 0;
  // The first `wanted` in display order, in a heap whose top is the last
  // of them: one comparison for most entries.
  struct Entry {
    KelvraCore::SharedKey key;
    BrowserItemChanges::iterator change;
  };
  const auto before = [this](const Entry& a, const Entry& b) {
    // The same name comparison and the same change of sign as in Compare, so that the cells picked
    // are the ones the full sort will put first.
    const int r = CompareNodeNames(a.change->node, a.key.View(), b.change->node, b.key.View());
    return fSortDescending ? r > 0 : r < 0;
  };
  const bool showHidden = fHost->GetShowHiddenFiles(), showFolders = fHost->GetShowFolders();
  // The keys the nodes keep, each node's memory asked for a few entries
  // ahead: the nodes lie apart in memory, and the reads would wait in turn.
  constexpr size_t kAhead = 8;
  std::vector<Entry> entries;
  entries.reserve(fPendingChanges.size());
  auto ahead = fPendingChanges.begin();
  for (size_t i = 0; i < kAhead && ahead != fPendingChanges.end(); ++i, ++ahead)
    if (ahead->node)
      __builtin_prefetch(ahead->node.get());
  for (auto it = fPendingChanges.begin(); it != fPendingChanges.end(); ++it) {
    // One change other than an addition, or one without a node, gives the whole selection up,
    // since moving additions ahead of it would change the order in which the changes take effect.
    if (it->kind != BrowserItemChange::kAdd || !it->node)
      return 0;
    if (ahead != fPendingChanges.end()) {
      if (ahead->node)
        __builtin_prefetch(ahead->node.get());
      ++ahead;
    }
    entries.push_back(Entry{SortKeyOfNode(*it->node), it});
  }
  std::vector<Entry> heap;
  heap.reserve(wanted + 1);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i + kAhead < entries.size())
      __builtin_prefetch(entries[i + kAhead].key.data());
    Entry& entry = entries[i];
    // The key decides most entries; only one that would join the first
    // screen is looked at further.
    if (heap.size() == wanted && !before(entry, heap.front()))
      continue;
    // Only what the node's cache element holds already is looked at here. An entry without that
    // information stays a candidate; the hidden test decides about its cell later.
    const auto element = entry.change->node->GetCacheElement();
    const auto immediate = element ? element->GetImmediateInfoset() : nullptr;
    if (immediate && ((!showHidden && immediate->IsHidden()) ||
                      (!showFolders && immediate->IsContainer())))
      continue; // its cell goes to the hidden block
    if (heap.size() < wanted) {
      heap.push_back(std::move(entry));
      std::push_heap(heap.begin(), heap.end(), before);
    } else {
      // The heap keeps the best entries seen so far. Holding A, C and F with three wanted, a B
      // makes pop_heap move F to the back, where B overwrites it before push_heap restores the
      // heap.
      std::pop_heap(heap.begin(), heap.end(), before);
      heap.back() = std::move(entry);
      std::push_heap(heap.begin(), heap.end(), before);
    }
  }
  std::sort_heap(heap.begin(), heap.end(), before);
  BrowserItemChanges firstScreen;
  // splice relinks the list nodes, so the iterators kept in the entries stay valid, nothing is
  // copied, and the changes left behind keep their order.
  for (const Entry& entry : heap)
    firstScreen.splice(firstScreen.end(), fPendingChanges, entry.change);
  fPendingChanges.splice(fPendingChanges.begin(), firstScreen);
  return heap.size();
}

size_t BrowserPane::CountFirstScreenCells() {
  // Cell numbers grow along the rows; a sheet that flows right in several
  // rows spreads the first screen over the whole folder, and one of
  // variable heights has no fixed pitch.
  const bool flow = HasOption(Tarvo::kCellSheet_FlowRight);
  const bool one = HasOption(Tarvo::kCellSheet_OneDimension);
  if ((flow && !one) || (one && HasOption(Tarvo::kCellSheet_SizeVariable)))
    return 0;
  Tarvo::CRectL view;
  GetView(view);
  const Tarvo::CRectL bounds = Bounds();
  // The nominal pitch: cells are at least that large.
  const int64_t pitchX = std::max<int64_t>(int64_t(CellSize().x) + CellSpacing().x, 8);
  const int64_t pitchY = std::max<int64_t>(int64_t(CellSize().y) + CellSpacing().y, 8);
  // Measured from the sheet's origin to the far edge of the view, not just across the view, so a
  // scrolled pane also counts the cells before it. The division drops a partly visible cell; the 2
  // added makes up for that with one to spare. At a distance of 1000 and a pitch of 160 this gives
  // 6 + 2 = 8.
  const int64_t across = std::max<int64_t>(int64_t(view.right) - bounds.left, 0) / pitchX + 2;
  const int64_t down = std::max<int64_t>(int64_t(view.bottom) - bounds.top, 0) / pitchY + 2;
  if (one)
    return static_cast<size_t>(flow ? across : down);
  // The sheet may already have more columns than fit the view, and its rows fill them all. The cap
  // of 1,048,576 bounds the result for extreme sizes.
  const int64_t columns = std::max<int64_t>(Matrix().x, across);
  return static_cast<size_t>(std::min<int64_t>(columns * down, int64_t(1) << 20));
}

// A node has at most one cell here: an existing shown cell gives its index, and an existing hidden
// one gives -1, as does a new cell that goes to the hidden block.
long BrowserPane::AddNode(const BrowserNodeRef& node) {
  long index = -1;
  if (FindShownCell(node, &index) != nullptr)
    return index;
  if (FindHiddenCell(node) != nullptr)
    return -1;
  return CreateCellForNode(node);
}

BrowserCell* BrowserPane::EnsureCellForNode(const BrowserNodeRef& node) {
  // Ends the order by cell numbers first, so that the new cell is placed by the real sort and not
  // simply at the end. A node whose cell is hidden gives null.
  if (fDeferredSortActive)
    FlushDeferredSort(false);
  const long index = AddNode(node);
  if (index < 0)
    return nullptr;
  SetCellCount(GetShownCellCount(), index, true, false);
  return GetShownCell(index);
}

// Settles the block from the stack alone and returns null when the hidden test should decide: for
// a cell already in a stack, once loading has got past its first phase, and when no stack claims
// the cell. Even a null answer may have made the cell join a stack through JoinStackByKey.
Tarvo::CCellList* BrowserPane::ChooseCellBlock(BrowserCell* cell) {
  if (cell == nullptr || cell->GetStackNumber() > 0 || fLoadPhase >= kLoadedHeaderPending)
    return nullptr;
  if (!cell->JoinStackByKey())
    return nullptr;
  KelvraStack* stack = cell->GetStack();
  if (stack == nullptr)
    return nullptr;
  // A stack without a top took the cell as its top: the caller decides by
  // the hidden test.
  if (stack->topCell == nullptr || stack->topCell == cell)
    return nullptr;
  Tarvo::CCellList* block = nullptr;
  if (CompareStackPosition(cell, stack->topCell) > 0) {
    block = stack->expanded ? Cells() : fHiddenCells.get();
  } else if (stack->expanded) {
    // The cell goes ahead of the top of an expanded stack. The top is not changed yet; PlaceCell
    // does that, because it also has to move the members that are already shown.
    block = Cells();
  } else {
    // The cell becomes the top of a collapsed stack, so the old top moves to the hidden block, in
    // front of the other members. With P shown, Q and R hidden, and N sorting before P, N is shown
    // and the hidden run becomes P, Q, R. Without hidden members, the old top goes to the end.
    BrowserCell* old = stack->topCell;
    if (const long shown = IndexOfCell(Cells(), old); shown >= 0) {
      Cells()->Remove(static_cast<unsigned long>(shown));
      SetCellCount(GetShownCellCount(), shown, false, false);
      long at = FindFirstHiddenMember(fHiddenCells.get(), old->GetStackNumber());
      if (at < 0)
        at = static_cast<long>(fHiddenCells->Count());
      fHiddenCells->Insert(static_cast<unsigned long>(at), old);
      old->SetInShownList(false);
    }
    stack->topCell = cell;
    block = Cells();
  }
  if (block != nullptr)
    cell->SetInShownList(block == Cells());
  return block;
}

// Inserts the cell in its sorted place and keeps stacks in one piece on the way: the cell can take
// over as top of its stack, or be sent to the hidden block when its stack is collapsed. The block
// must already be sorted, because the place is found by comparison.
long BrowserPane::PlaceCell(Tarvo::CCellList* block, BrowserCell* cell, bool isNew) {
  std::vector<BrowserCell*> taken;
  KelvraStack* stack = nullptr;
  if (block == Cells()) {
    if (cell->GetStackNumber() <= 0 && isNew && fLoadPhase < kLoadedHeaderPending)
      cell->JoinStackByKey();
    stack = cell->GetStack();
    if (stack != nullptr && stack->topCell != cell) {
      if (stack->topCell == nullptr) {
        stack->topCell = cell;
      } else if (Compare(cell, stack->topCell, false) < 0) {
        BrowserCell* old = stack->topCell;
        if (const long at = IndexOfCell(block, old); at >= 0) {
          const int32_t number = old->GetStackNumber();
          // The stack's run is lifted out, starting at the old top and ending at the first cell of
          // another stack. The index does not advance, since each removal brings the next cell to
          // the same place.
          for (long i = at; i < static_cast<long>(block->Count());) {
            auto* c = static_cast<BrowserCell*>((*block)[static_cast<unsigned long>(i)]);
            if (c == nullptr || c->GetStackNumber() != number)
              break;
            taken.push_back(c);
            block->Remove(static_cast<unsigned long>(i));
          }
          ForgetNodeInFilter(old->GetNode(), false);
        }
        // This must come before the search for a position: Compare uses the stack's top in place
        // of its members, so the old top would otherwise decide where the stack goes.
        stack->topCell = cell;
      } else if (!stack->expanded) {
        block = fHiddenCells.get();
        cell->SetInShownList(false);
      }
    }
  }
  long position = 0;
  const bool hidden = block == fHiddenCells.get();
  // The hidden block orders only stack members: every cell outside a
  // stack compares equal there, and goes after the last one rather than
  // into the middle of the block, which would move half of it each time.
  const int last = block->Count() == 0
                       ? -1
                       : Compare(static_cast<BrowserCell*>((*block)[block->Count() - 1]), cell, hidden);
  // Cells that arrive in order are appended after a single comparison. This keeps re-sorting an
  // already sorted block cheap, as ResortShownCells and RebuildContent place the cells one after
  // the other.
  if (last < 0 || (hidden && last == 0))
    position = static_cast<long>(block->Count());
  else
    position = FindInsertPosition(block, cell);
  if (!taken.empty()) {
    if (stack->expanded) {
      // The new top first, then its members in their order.
      block->Insert(static_cast<unsigned long>(position), cell);
      long at = position + 1;
      for (BrowserCell* c : taken)
        block->Insert(static_cast<unsigned long>(at++), c);
      return position;
    }
    // In a collapsed stack only the new top stays shown. The displaced cells go to the other
    // block, so the position found above is still right when the cell is inserted below.
    for (BrowserCell* c : taken) {
      c->SetInShownList(false);
      InsertCell(fHiddenCells.get(), c);
    }
  }
  block->Insert(static_cast<unsigned long>(position), cell);
  return position;
}

// With a null block the cell is treated as new and the stack or the hidden test chooses; a block
// that is given is used without a hidden test. The index returned is for the shown block, and -1
// stands for the hidden one.
long BrowserPane::InsertCell(Tarvo::CCellList* block, BrowserCell* cell) {
  if (!cell->IsSubscribed())
    cell->Subscribe();
  bool isNew = false;
  if (block == nullptr) {
    isNew = true;
    block = ChooseCellBlock(cell);
    if (block == nullptr) {
      const bool excluded = IsCellExcluded(cell, true);
      block = excluded ? fHiddenCells.get() : Cells();
      cell->SetInShownList(!excluded);
    }
  }
  const long index = PlaceCell(block, cell, isNew);
  return block == Cells() ? index : -1;
}

void BrowserPane::ReportSelectionChange() {
  fSelectionDirty = true;
  SelectionChanged(Tarvo::kValue_Changed, false);
}

void BrowserPane::RefilterCell(BrowserCell* cell) {
  if (cell == nullptr)
    return;
  // Only a cell outside any stack, or a stack's top, is tested again. The other members follow
  // their stack, so for them there is nothing to do.
  KelvraStack* stack = cell->GetStack();
  const bool top = stack != nullptr && stack->topCell == cell;
  if (stack != nullptr && !top)
    return;
  cell->SetFilterTested(false);
  const bool excluded = IsCellExcluded(cell, true);
  const long shown = IndexOfCell(Cells(), cell);
  if (shown >= 0) {
    if (excluded) {
      // A selected cell about to be hidden hands its selection to the one after it. The last cell
      // has no follower, so its selection simply ends.
      if (BrowserCell* next = GetShownCell(shown + 1); next != nullptr && cell->IsSelected()) {
        next->SetSelected(true);
        ScrollCellIntoView(shown, true);
      }
      if (top) {
        // When a top appears, disappears or moves, its members have to go with it. Both blocks are
        // therefore rebuilt instead of moving this one cell.
        RebuildContent();
        ScheduleDeferredUpdate(true, false);
        return;
      }
      const bool wasSelected = cell->IsSelected();
      if (wasSelected)
        cell->SetSelected(false);
      Cells()->Remove(static_cast<unsigned long>(shown));
      cell->SetInShownList(false);
      PlaceCell(fHiddenCells.get(), cell, false);
      SetCellCount(GetShownCellCount(), shown, true, false);
      ReportSelectionChange();
      return;
    }
    if (top) {
      RebuildContent();
      ScheduleDeferredUpdate(true, false);
      return;
    }
    // The cell stays visible, but its sort value may have changed, so it is taken out and placed
    // again.
    Cells()->Remove(static_cast<unsigned long>(shown));
    const long now = PlaceCell(Cells(), cell, false);
    // The count stays: the sheet is told that cells changed, which redraws
    // the cells between the two places (setting the same count draws
    // nothing, and the grid went on showing the cells where they were).
    if (now != shown)
      CellsModified(GetShownCellCount(), std::min(now, shown), false);
    return;
  }
  const long hidden = IndexOfCell(fHiddenCells.get(), cell);
  if (hidden < 0 || excluded)
    return;
  if (top) {
    RebuildContent();
    ScheduleDeferredUpdate(true, false);
    return;
  }
  // A hidden cell that now passes moves to the shown block. Its flag is set before it is placed,
  // and the sheet is told of the larger count from its new index on.
  fHiddenCells->Remove(static_cast<unsigned long>(hidden));
  cell->SetInShownList(true);
  const long now = PlaceCell(Cells(), cell, false);
  SetCellCount(GetShownCellCount(), now, true, false);
}

void BrowserPane::ReplaceCellNode(BrowserCell& cell, const BrowserNodeRef& node) {
  if (cell.GetNode() == node)
    return;
  // The old place has to be looked up before anything moves; together with the new one it gives
  // the range to redraw at the end.
  const long oldShown = IndexOfCell(Cells(), &cell);
  // The old node leaves the filter's counts and the cell gives up its subscription while it still
  // holds that node. InsertCell subscribes the cell again when it is placed below.
  ForgetNodeInFilter(cell.GetNode(), false);
  cell.Unsubscribe();
  cell.SetNode(node);
  if (Is(fSortCriterion.key, "user"))
    SaveDirinfo(true, false);
  IgnoreNextAdd(node);
  fSelectionDirty = true;
  bool reported = false;
  if (cell.GetStackNumber() <= 0) {
    // A cell outside a stack is taken from whichever block holds it and inserted as if new, so
    // stack membership and visibility are decided afresh for the new node.
    if (oldShown >= 0)
      Cells()->Remove(static_cast<unsigned long>(oldShown));
    else if (const long hidden = IndexOfCell(fHiddenCells.get(), &cell); hidden >= 0)
      fHiddenCells->Remove(static_cast<unsigned long>(hidden));
    const long now = InsertCell(nullptr, &cell);
    if (now >= 0 && cell.IsSelected()) {
      ReportSelectionChange();
      reported = true;
    }
  } else {
    if (cell.IsStackTop())
      RebuildContent();
    SaveDirinfo(true, false);
    Resort();
  }
  if (!reported && cell.IsInCollapsedStack())
    if (cell.IsStackTop() || (cell.GetStack()->topCell != nullptr &&
                              cell.GetStack()->topCell->IsWholeStackSelected()))
      ReportSelectionChange();
  const long newShown = IndexOfCell(Cells(), &cell);
  // Redrawing starts at the earlier of the two places. A hidden place counts as the number of
  // shown cells, so the other one wins: from 7 to 3 starts at 3, and from hidden to 5 among 20
  // starts at 5.
  long first = std::min(oldShown < 0 ? GetShownCellCount() : oldShown,
                        newShown < 0 ? GetShownCellCount() : newShown);
  CellsModified(GetShownCellCount(), first, false);
}

// Removing cells ------------------------------------------------------------------------------------

void BrowserPane::DetachFromStack(BrowserCell* cell, long index, long& newShownIndex) {
  // Stays -1 unless the cell itself is moved from the hidden block to the end of the shown one.
  // Callers use it to see which block, and which index, the cell has afterwards.
  newShownIndex = -1;
  KelvraStack* stack = cell != nullptr ? cell->GetStack() : nullptr;
  if (stack == nullptr) {
    if (cell != nullptr && cell->GetStackNumber() > 0)
      RemoveFromStack(cell, true);
    return;
  }
  const int32_t number = cell->GetStackNumber();
  bool resort = false;
  if (stack->topCell == cell && !stack->expanded) {
    stack->topCell = nullptr;
    const long first = FindFirstHiddenMember(fHiddenCells.get(), number);
    BrowserCell* next = GetHiddenCell(first);
    if (next != nullptr && next->GetStackNumber() == number && next != cell) {
      // The next member becomes the top before its hidden test, because IsCellExcluded rejects a
      // member of a collapsed stack that is not its top. If it passes, it is appended to the shown
      // block and the scheduled re-sort puts it in its place.
      stack->topCell = next;
      const bool excluded = IsCellExcluded(next, true);
      next->SetInShownList(!excluded);
      if (!excluded) {
        fHiddenCells->Remove(static_cast<unsigned long>(first));
        Cells()->Append(next);
        SetCellCount(GetShownCellCount(), GetShownCellCount() - 1, true, false);
        resort = true;
      }
    }
  } else if (stack->topCell == cell) {
    const long shown = IndexOfCell(Cells(), cell);
    // In an expanded stack the members stand directly after the top, so the next shown cell is the
    // successor if it has the same stack number. Otherwise the stack is left without a top.
    BrowserCell* next = GetShownCell(shown + 1);
    if (shown >= 0 && next != nullptr && next->GetStackNumber() == number) {
      stack->topCell = next;
      resort = true;
    } else {
      stack->topCell = nullptr;
    }
  } else if (!stack->expanded && GetHiddenCell(index) == cell) {
    // A lower member of a collapsed stack was hidden only because of the stack. On leaving it the
    // cell is shown, at the end until the re-sort; the index passed in must be its index in the
    // hidden block.
    fHiddenCells->Remove(static_cast<unsigned long>(index));
    Cells()->Append(cell);
    cell->SetInShownList(true);
    newShownIndex = GetShownCellCount() - 1;
    resort = true;
  }
  ScheduleDeferredUpdate(resort, true);
  // Comes last because the branches above still need the cell's stack and its number.
  RemoveFromStack(cell, true);
}

bool BrowserPane::RemoveCell(BrowserCell* cell) {
  if (cell == nullptr)
    return false;
  bool removed = false;
  if (long shown = IndexOfCell(Cells(), cell); shown >= 0) {
    long moved = -1;
    DetachFromStack(cell, shown, moved);
    // Looked up again, because detaching the cell can change the blocks and an index found before
    // could belong to another cell.
    shown = IndexOfCell(Cells(), cell);
    // The reference is copied because DeleteAndRemove destroys the cell, while its node is still
    // needed afterwards to take it out of the filter's counts.
    const BrowserNodeRef node = cell->GetNode();
    if (shown >= 0) {
      Cells()->DeleteAndRemove(static_cast<unsigned long>(shown));
      SetCellCount(GetShownCellCount(), shown, false, false);
      removed = true;
    }
    ForgetNodeInFilter(node, false);
  } else if (long hidden = IndexOfCell(fHiddenCells.get(), cell); hidden >= 0) {
    long moved = -1;
    const BrowserNodeRef node = cell->GetNode();
    DetachFromStack(cell, hidden, moved);
    if (moved >= 0) {
      Cells()->DeleteAndRemove(static_cast<unsigned long>(moved));
      SetCellCount(GetShownCellCount(), moved, false, false);
      // Detaching may have taken a fellow member out of the hidden block and shifted the rest, so
      // the index is searched for again before the cell is deleted.
      removed = true;
    } else if ((hidden = IndexOfCell(fHiddenCells.get(), cell)) >= 0) {
      fHiddenCells->DeleteAndRemove(static_cast<unsigned long>(hidden));
      removed = true;
    }
    ForgetNodeInFilter(node, false);
  }
  if (removed && IsListView())
    RefreshCellSizes();
  fSelectionDirty = true;
  return removed;
}

bool BrowserPane::RemoveCellAt(BrowserCell* cell, bool shown, long index) {
  Tarvo::CCellList* block = shown ? Cells() : fHiddenCells.get();
  // The index is checked against the cell itself: one that is out of range or has gone stale
  // removes nothing and returns false.
  if (block == nullptr || index < 0 || index >= static_cast<long>(block->Count()) ||
      (*block)[static_cast<unsigned long>(index)] != cell)
    return false;
  // Hidden stack members use the index directly for detaching. The other cells, and members that
  // detaching did not move to the shown block, go through the search in RemoveCell.
  if (!shown && cell->GetStack() != nullptr) {
    long moved = -1;
    const BrowserNodeRef node = cell->GetNode();
    DetachFromStack(cell, index, moved);
    if (moved >= 0) {
      Cells()->DeleteAndRemove(static_cast<unsigned long>(moved));
      SetCellCount(GetShownCellCount(), moved, false, false);
      ForgetNodeInFilter(node, false);
      fSelectionDirty = true;
      return true;
    }
  }
  return RemoveCell(cell);
}

// Re-sorting -----------------------------------------------------------------------------------------

bool BrowserPane::SortReadsMetadata() const {
  // True when comparing two cells has to read their metadata, which makes it worthwhile for
  // ResortShownCells to load it beforehand.
  return !fSortCriterion.xmpNamespace.IsEmpty() ||
         fSortCriterion.infosetKind == KelvraCore::kMetadataInfoset;
}

void BrowserPane::ResortShownCells() {
  if (Cells() == nullptr)
    return;
  bool moved = false;
  BrowserNodeRef firstSelected;
  if (GetShownCellCount() > 0) {
    // The first selected item is remembered by its node and not by its index, since the index may
    // mean another cell after the sort.
    for (int32_t i = 0; i < GetShownCellCount() && !firstSelected; ++i)
      if (GetShownCell(i)->IsSelected())
        firstSelected = GetShownCell(i)->GetNode();
    std::vector<BrowserCell*> old;
    for (int32_t i = 0; i < GetShownCellCount(); ++i)
      old.push_back(GetShownCell(i));
    if (SortReadsMetadata()) {
      // Each comparison reads two items' metadata: what the store keeps of
      // it is read for all of them at once rather than row by row.
      std::vector<BrowserNodeRef> nodes;
      nodes.reserve(old.size());
      for (BrowserCell* cell : old)
        nodes.push_back(cell->GetNode());
      KelvraCore::KelvraNode::LoadStoredMetadata(nodes);
    }
    Cells()->RemoveAll();
    for (BrowserCell* cell : old)
      PlaceCell(Cells(), cell, false);
    // Compared place by place with the old order. When nothing moved, the view keeps its scroll
    // position and is not redrawn, unless a redraw was asked for with fForceRedrawAfterSort.
    for (size_t i = 0; i < old.size() && !moved; ++i)
      moved = GetShownCell(static_cast<long>(i)) != old[i];
  }
  if (moved) {
    SetAnchor(-1);
    if (long index = -1; firstSelected && FindShownCell(firstSelected, &index) != nullptr)
      ScrollCellIntoView(index, true);
  }
  if (moved || fForceRedrawAfterSort) {
    SetCellCount(GetShownCellCount(), 0, true, false);
    RedrawView(false);
    fForceRedrawAfterSort = false;
    ReportSelectionChange();
  }
}

// Deferred sorting -----------------------------------------------------------------------------------

void BrowserPane::StartDeferredSort() {
  // The timer is made once and then reused. If it is already running, its time starts over, so the
  // sort waits a full period from the latest call.
  if (!fDeferredSortTimer)
    fDeferredSortTimer = std::make_unique<Tarvo::CTimer>(
        Tarvo::CSystemTime(kDeferredSortPeriod), &BrowserPane::OnDeferredSortTimer, this);
  if (fDeferredSortTimer->IsTicking())
    fDeferredSortTimer->ResetTime();
  else
    fDeferredSortTimer->StartTicking();
}

// Numbers the hidden cells first and the shown ones after them. With 3 hidden and 5 shown they get
// 0 to 2 and 3 to 7, and the next new cell gets 8 and goes to the end. Deferred sorting starts
// only when there is something shown to keep in order.
void BrowserPane::NumberAllCells() {
  fDeferredSortCount = 0;
  fNextCellSerial = 0;
  for (int32_t i = 0; i < GetHiddenCellCount(); ++i)
    GetHiddenCell(i)->SetCellNumber(fNextCellSerial++);
  for (int32_t i = 0; i < GetShownCellCount(); ++i)
    GetShownCell(i)->SetCellNumber(fNextCellSerial++);
  if (GetShownCellCount() > 0) {
    fDeferredSortActive = true;
    StartDeferredSort();
  }
}

// Goes on from the serial reached instead of starting at 0, so the shown cells get rising numbers
// in their present order and cells created later still come after them.
void BrowserPane::NumberShownCells() {
  for (int32_t i = 0; i < GetShownCellCount(); ++i)
    GetShownCell(i)->SetCellNumber(fNextCellSerial++);
}

void BrowserPane::OnDeferredSortTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                      const Tarvo::CSystemTime&, void* data) {
  auto* pane = static_cast<BrowserPane*>(data);
  timer.StopTicking();
  if (pane->fResortPending) {
    ++pane->fDeferredSortCount;
    const bool wasActive = pane->fDeferredSortActive;
    // Both flags are cleared before sorting; with the first one set, Compare would go by cell
    // numbers and the sort would change nothing. Afterwards the shown cells are renumbered so that
    // the numbers agree with the new order.
    pane->fDeferredSortActive = pane->fResortPending = false;
    if (pane->IsListView())
      pane->RefreshCellSizes();
    pane->ResortShownCells();
    if (wasActive) {
      pane->NumberShownCells();
      // Deferring goes on after the first three sorts. After the fourth it stays off, and cells
      // arriving from then on are placed by the criterion directly.
      if (pane->fDeferredSortCount <= 3) {
        pane->fDeferredSortActive = true;
        timer.StartTicking();
      }
    }
  } else if (pane->fPendingChanges.empty() && pane->fPendingRefreshes.empty()) {
    // No sort was asked for and no changes are waiting, so the deferral ends; if changes are still
    // queued, the timer runs for another period.
    pane->fDeferredSortActive = false;
  } else {
    timer.StartTicking();
  }
}

void BrowserPane::Resort() {
  if (!fDeferredSortActive) {
    ResortShownCells();
    return;
  }
  if (fDeferredSortTimer)
    fDeferredSortTimer->StopTicking();
  // As in the timer's handler, deferring is switched off around the sort so that the criterion
  // counts, then the cells are renumbered and deferring starts again.
  fDeferredSortActive = fResortPending = false;
  ResortShownCells();
  NumberShownCells();
  fDeferredSortActive = true;
  StartDeferredSort();
}

void BrowserPane::FlushDeferredSort(bool resume) {
  if (!fDeferredSortActive)
    return;
  // A sort that is waiting is done now; without one, the shown cells are left as they are. The
  // value of resume then decides whether cells added next are ordered by number or by the
  // criterion.
  if (fResortPending) {
    if (fDeferredSortTimer)
      fDeferredSortTimer->StopTicking();
    fDeferredSortActive = fResortPending = false;
    ResortShownCells();
    NumberShownCells();
  }
  fDeferredSortActive = resume;
  StartDeferredSort();
}

// Rebuilding --------------------------------------------------------------------------------------

bool BrowserPane::RebuildContent() {
  // Empties both blocks and places each cell anew, testing again whether it is hidden. Returns
  // true when at least one cell changed sides.
  if (Cells() == nullptr || !fHiddenCells)
    return false;
  std::vector<BrowserCell*> all;
  for (int32_t i = 0; i < GetShownCellCount(); ++i)
    all.push_back(GetShownCell(i));
  for (int32_t i = 0; i < GetHiddenCellCount(); ++i)
    all.push_back(GetHiddenCell(i));
  // Without stacks the shown cells are in order and the hidden ones mostly
  // are too (they keep the order they were hidden in): merged into one run,
  // each cell is placed after the one before, never into the middle.
  if (std::none_of(all.begin(), all.end(), [](BrowserCell* c) { return c->GetStack() != nullptr; })) {
    auto less = [this](BrowserCell* a, BrowserCell* b) { return Compare(a, b, false) < 0; };
    const auto hidden = all.begin() + GetShownCellCount();
    // The merge needs both runs to be sorted. Shown A, D and hidden B, C become A, B, C, D, so
    // that each cell is appended after the one before. If either run is out of order, the cells
    // are placed as they stand and PlaceCell searches for their positions.
    if (std::is_sorted(all.begin(), hidden, less) && std::is_sorted(hidden, all.end(), less))
      std::inplace_merge(all.begin(), hidden, all.end(), less);
  }
  std::vector<bool> wasShown;
  // Noted beforehand, because the loop below overwrites the flag of each cell.
  for (BrowserCell* cell : all)
    wasShown.push_back(cell->IsInShownList());
  Cells()->RemoveAll();
  fHiddenCells->RemoveAll();
  // Tops first, so that their members find them in place.
  bool changed = false;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < all.size(); ++i) {
      BrowserCell* cell = all[i];
      KelvraStack* stack = cell->GetStack();
      const bool top = stack == nullptr || stack->topCell == cell;
      // The first pass takes cells without a stack and tops, the second takes the remaining
      // members.
      if ((pass == 0) != top)
        continue;
      const bool excluded = IsCellExcluded(cell, true);
      cell->SetInShownList(!excluded);
      PlaceCell(excluded ? fHiddenCells.get() : Cells(), cell, false);
      // Equality means a change here: shown before and excluded now, or hidden before and no
      // longer excluded.
      changed = changed || excluded == wasShown[i];
    }
  SetCellCount(GetShownCellCount(), 0, true, false);
  fSelectionDirty = true;
  RefreshFilterPanel();
  return changed;
}

} // namespace KelvraUI
