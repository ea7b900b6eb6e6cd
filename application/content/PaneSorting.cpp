//===- application/content/PaneSorting.cpp - The order of the pane's cells ===//
//
// The content pane's sort: the typed rules, the comparison, the insertion
// search and merging, changing the criterion, and deferred sorting while
// items arrive.
//
//===----------------------------------------------------------------------===//
#include "application/content/PaneSorting.h"

#include "application/content/BrowserPane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/ItemKeys.h"
#include "application/content/ListViewHeader.h"
#include "application/content/PaneLoading.h"
#include "application/content/PaneUserOrder.h"
#include "application/content/SortRules.h"
#include "application/content/XmlStack.h"
#include "application/filter/FilterSet.h"
#include "application/shell/UILanguage.h"
#include "common/FileSystemUtilities.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/metadata/MetadataDisplayStrings.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CValueMessage.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {

using Tarvo::CString;

PaneSorting::PaneSorting(BrowserPane& pane, PaneSite& site) : fPane(pane), fSite(site) {}

PaneSorting::~PaneSorting() = default;

// The timer gets this part as its raw callback data, so it must not outlive the part. A later
// StartDeferredSort finds no timer and creates a new one.
void PaneSorting::ReleaseTimer() { fDeferredSortTimer.reset(); }

using Tarvo::CString;

namespace {

// Exact and case-sensitive, unlike the CString::Compare calls below that match sort keys ignoring
// case.
bool Is(const CString& text, const char* ascii) { return text.UTF8String() == ascii; }

// Takes 64 bits so that callers can widen and subtract any two int32_t values without overflow.
int Sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Answers what follows the last dot: "Photo.JPG" gives "jpg", while "README" and "a." both give an
// empty string. Only ASCII letters are folded, so the bytes of multi-byte UTF-8 characters stay
// intact.
CString LowerExtension(const CString& fileName) {
  std::string name = fileName.UTF8String();
  const size_t dot = name.find_last_of('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return CString::FromUTF8(ext);
}

// strtol reads the leading integer and stops at the first other character: "12 MB" gives 12, while
// empty or non-numeric text gives 0 and so ties with a real zero.
int32_t ReadInteger(const CString& text) {
  return static_cast<int32_t>(std::strtol(text.UTF8String().c_str(), nullptr, 10));
}

} // namespace

// Typed rules -------------------------------------------------------------------------------

int CompareResolutionValues(uint32_t xa, uint32_t ya, uint32_t xb, uint32_t yb) {
  // One positive axis is enough for a resolution to count as known. Items without one go first
  // here, whereas CompareDimensionValues puts its unknown items last.
  const bool hasA = xa > 0 || ya > 0, hasB = xb > 0 || yb > 0;
  if (!hasA && !hasB)
    return 0;
  if (!hasA)
    return -1;
  if (!hasB)
    return 1;
  // The two axes are averaged in whole numbers: 300 by 200 compares as 250, and 72 by 73 equals 72
  // by 72.
  const auto va = static_cast<int32_t>((xa + ya) / 2), vb = static_cast<int32_t>((xb + yb) / 2);
  if (va == vb)
    return 0;
  // A known resolution can still average to 0, as 1 by 0 does; it goes behind those with a
  // non-zero average.
  if (va == 0)
    return 1;
  if (vb == 0)
    return -1;
  return va < vb ? -1 : 1;
}

// Orders by whether a size is known, then by shape, then by area. Items without a size go last.
int CompareDimensionValues(int32_t wa, int32_t ha, int32_t wb, int32_t hb) {
  const bool hasA = wa > 0 || ha > 0, hasB = wb > 0 || hb > 0;
  if (!hasA && !hasB)
    return 0;
  if (!hasB)
    return -1;
  if (!hasA)
    return 1;
  // Portrait ranks 2, square 1 and landscape 0, and the higher rank goes first: 200 by 300, then
  // 300 by 300, then 300 by 200, whatever their areas.
  auto shape = [](int32_t w, int32_t h) { return w < h ? 2 : w == h ? 1 : 0; };
  const int sa = shape(wa, ha), sb = shape(wb, hb);
  if (sa != sb)
    return sa > sb ? -1 : 1;
  // The product needs 64 bits: 50000 by 50000 is 2,500,000,000, beyond int32_t.
  const int64_t aa = static_cast<int64_t>(wa) * ha, ab = static_cast<int64_t>(wb) * hb;
  if (aa == ab)
    return 0;
  // The area is 0 when just one side is known, such as 100 by 0. Such an item goes behind the
  // others of its shape instead of counting as the smallest.
  if (aa == 0)
    return 1;
  if (ab == 0)
    return -1;
  return aa < ab ? -1 : 1;
}

int CompareColorProfileValues(const CString& nameA, int32_t modeA, const CString& nameB,
                              int32_t modeB) {
  // A profile is missing only when the name is empty and the mode is -1, the values
  // ItemValues::Profile leaves when both reads fail. An item with a mode but no name still takes
  // part in the comparison. Missing ones go last.
  const bool noneA = nameA.IsEmpty() && modeA == -1, noneB = nameB.IsEmpty() && modeB == -1;
  if (noneA && noneB)
    return 0;
  if (noneA)
    return 1;
  if (noneB)
    return -1;
  if (const int r = CollateCompare(nameA, nameB, true); r != 0)
    return r;
  return modeA == modeB ? 0 : modeA > modeB ? 1 : -1;
}

int CompareTextValues(const CString& type, const CString& a, const CString& b) {
  if (Is(type, "string")) {
    const int r = CollateCompare(a, b, true);
    // An empty side reverses the result, so items without a value land at the opposite end from
    // where collation alone would put them. With both empty there is no order to reverse.
    return a.IsEmpty() || b.IsEmpty() ? -r : r;
  }
  // Compared as numbers, so "9" goes before "10", which plain text order would turn round.
  if (Is(type, "rating") || Is(type, "number"))
    return Sign(static_cast<int64_t>(ReadInteger(a)) - ReadInteger(b));
  // An unknown type is a tie, which CompareByCriterion then settles by name.
  return 0;
}

// The comparison ------------------------------------------------------------------------------

int PaneSorting::CompareNodeNames(const BrowserNodeRef& na, std::string_view ka,
                                  const BrowserNodeRef& nb, std::string_view kb) {
  int r = 0;
  // Sort keys can only be compared with each other, so one missing key sends both items to the
  // slower collation of their names.
  if (!ka.empty() && !kb.empty())
    r = Sign(ka.compare(kb));
  else if (na && nb)
    r = CollateCompare(na->GetSortName(), nb->GetSortName(), true);
  // Items of the same name, for example from different folders, are told apart by URI, so their
  // order does not depend on which was inserted first. Without both nodes the result stays as it
  // is, possibly 0.
  if (r == 0 && na && nb)
    r = na->GetURI().Compare(nb->GetURI(), true, true, false);
  return r;
}

// Neither cell may be null. Compare deals with null cells before it gets here.
int PaneSorting::TieBreak(BrowserCell* a, BrowserCell* b) {
  return CompareNodeNames(a->GetNode(), a->GetSortKey(), b->GetNode(), b->GetSortKey());
}

// A result of 0 alone is ambiguous, so decided tells whether the map really ordered the pair. It
// stays false when there is no map, when a cell has no key, when neither key is listed, or when
// both hold the same position.
int PaneSorting::CompareManual(BrowserCell* a, BrowserCell* b, const UserSortOrderMap* map,
                               bool& decided) {
  decided = false;
  CString ka, kb;
  if (map == nullptr || !fPane.UserOrder().GetItemKey(*a, ka, true) ||
      !fPane.UserOrder().GetItemKey(*b, kb, true))
    return 0;
  int32_t pa = 0, pb = 0;
  const bool foundA = map->Lookup(ka, pa), foundB = map->Lookup(kb, pb);
  if (foundA && foundB) {
    decided = pa != pb;
    return Sign(static_cast<int64_t>(pa) - pb);
  }
  // A listed item goes before an unlisted one: with a at position 7 and b absent, the answer is
  // -1.
  if (foundA || foundB) {
    decided = true;
    return foundA ? -1 : 1;
  }
  return 0;
}

namespace {

// Reads values from a node and replaces the output of a failed call with a fixed "no value" that
// the typed rules recognise, so a half-filled result never reaches a comparison.
struct ItemValues {
  static XMP_DateTime SortDate(const BrowserNodeRef& node) {
    XMP_DateTime date;
    // The best creation date is preferred, the plain one is the fallback, and a default date
    // stands in when both fail.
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
    // -1 means no colour mode, as CompareColorProfileValues expects; 0 would count as a real mode.
    mode = -1;
    if (!node->GetColorProfile(&name, KelvraCore::CallbackRef()))
      name.Clear();
    if (!node->GetColorMode(&mode, KelvraCore::CallbackRef()))
      mode = -1;
  }
};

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
    const std::string text = member.UTF8String();
    const size_t first = text.find('.');
    const size_t second = first == std::string::npos ? first : text.find('.', first + 1);
    // The name must have exactly two dots. "ext.info.size" reads property "size" of infoset "info"
    // in extension "ext"; "a.b" and "a.b.c.d" are refused.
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
  // A member counts only when its infoset declares a type for it, because CompareInfosetMembers
  // picks the rule by that type.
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
  // Both nodes must declare the member with the same type. Otherwise the pair ties and falls back
  // to the name order.
  if (!ReadInfosetMember(a, criterion.infosetKind, criterion.scriptProperty, va, ta) ||
      !ReadInfosetMember(b, criterion.infosetKind, criterion.scriptProperty, vb, tb) || ta != tb)
    return 0;
  const CString& type = criterion.valueType;
  const auto* sa = boost::get<CString>(&va);
  const auto* sb = boost::get<CString>(&vb);
  const auto* ia = boost::get<int64_t>(&va);
  const auto* ib = boost::get<int64_t>(&vb);
  // The declared type, the criterion's value type and the kind of value actually held must all
  // agree before a rule applies; any mismatch is a tie.
  if (Is(ta, "String") && Is(type, "string") && sa != nullptr && sb != nullptr)
    return CollateCompare(*sa, *sb, true);
  if (ia == nullptr || ib == nullptr)
    return 0;
  // Sizes and dates use the full 64 bits and are compared directly, since the difference of two
  // such values could overflow.
  if ((Is(ta, "SizeInBytes") && Is(type, "number")) || (Is(ta, "Date") && Is(type, "date")))
    return *ia < *ib ? -1 : *ia > *ib ? 1 : 0;
  if (Is(ta, "Integer") && Is(type, "number"))
    return Sign(static_cast<int64_t>(static_cast<int32_t>(*ia)) - static_cast<int32_t>(*ib));
  return 0;
}

} // namespace

// Takes the first rule that fits: the manual order, an XMP property, a bare value type, or an
// infoset member. Each rule may answer 0 for "cannot tell", and the tie break at the end settles
// that, so a rule needs no fallback of its own. The direction is not applied here; Compare does
// that.
int PaneSorting::CompareByCriterion(BrowserCell* a, BrowserCell* b) {
  const SortCriterion& c = fSortCriterion;
  const BrowserNodeRef& na = a->GetNode();
  const BrowserNodeRef& nb = b->GetNode();
  int r = 0;
  if (Is(c.key, "user")) {
    bool decided = false;
    // decided can be ignored here, since an undecided pair gives 0 and reaches the tie break
    // anyway.
    r = CompareManual(a, b, fPane.UserOrder().GetUserOrder(), decided);
  } else if (c.valueType.IsEmpty() || !na || !nb) {
    r = 0;
  } else if (!c.xmpProperty.IsEmpty()) {
    const CString& property = c.xmpProperty;
    if (Is(property, "BestDateCreated")) {
      // The nodes are passed in swapped order, so the ascending sort is the reverse of what
      // CompareXMPDateTime gives.
      r = KelvraCore::CompareXMPDateTime(ItemValues::SortDate(nb), ItemValues::SortDate(na));
    } else if (Is(property, "DocumentKind")) {
      CString ma, mb;
      if (!na->GetMimeType(&ma, KelvraCore::CallbackRef()))
        ma.Clear();
      if (!nb->GetMimeType(&mb, KelvraCore::CallbackRef()))
        mb.Clear();
      // Equal MIME types, including two unknown ones, are ordered by file extension. Different
      // types are ordered by their readable names, with an empty name for an unknown type.
      if (ma == mb)
        r = CollateCompare(LowerExtension(na->GetPhysicalFileName()),
                           LowerExtension(nb->GetPhysicalFileName()), true);
      else
        r = CollateCompare(
            ma.IsEmpty() ? CString()
                         : KelvraCommon::FileSystemUtilities::ConvertMIMETypeToString(ma),
            mb.IsEmpty() ? CString()
                         : KelvraCommon::FileSystemUtilities::ConvertMIMETypeToString(mb),
            true);
    } else if (Is(property, "FileResolution") || Is(property, "FileDimensions") ||
               Is(property, "FileColorProfile")) {
      // The rule is chosen by the criterion's value type, not by the property name, so the two
      // have to match in the criterion.
      r = CompareTyped(c.valueType, na, nb);
    } else {
      auto text = [&](const BrowserNodeRef& node) {
        // Without a namespace the property is a display field read straight from the node. With
        // one, the node's metadata is fetched first, and an item without metadata yields empty
        // text.
        if (c.xmpNamespace.IsEmpty())
          return KelvraCore::GetFieldDisplayString(node, boost::shared_ptr<KelvraCore::Metadata>(),
                                                   property,
                                                   KelvraCore::FieldDisplayMode::ValueOnly);
        boost::shared_ptr<KelvraCore::Metadata> metadata;
        if (!node->GetMetadata(&metadata, false, KelvraCore::CallbackRef(), 0, 0) || !metadata)
          return CString();
        const std::string ns = c.xmpNamespace.UTF8String(), name = property.UTF8String();
        return KelvraCore::GetMetadataDisplayString(node, metadata, ns.c_str(), name.c_str(), 0);
      };
      r = CompareTextValues(c.valueType, text(na), text(nb));
    }
  } else if (c.infosetKind == 0 && c.scriptProperty.IsEmpty()) {
    // With neither an XMP property nor a script property, the value type alone names the rule.
    if (Is(c.valueType, "user")) {
      bool decided = false;
      r = CompareManual(a, b, fPane.UserOrder().GetUserOrder(), decided);
    } else {
      r = CompareTyped(c.valueType, na, nb);
    }
  } else {
    r = CompareInfosetMembers(c, na, nb);
  }
  return r != 0 ? r : TieBreak(a, b);
}

int PaneSorting::Compare(BrowserCell* a, BrowserCell* b, bool hidden) {
  // The hidden block is ordered by stack position alone; criterion, direction and deferring play
  // no part.
  if (hidden)
    return fPane.CompareStackPosition(a, b);
  // Null cells go before real ones, and two nulls are equal.
  if (a == nullptr || b == nullptr)
    return a == nullptr && b == nullptr ? 0 : a == nullptr ? -1 : 1;
  const int32_t sa = a->GetStackNumber(), sb = b->GetStackNumber();
  // A stack number of 0 or less means the cell is in no stack, so two loose cells with number 0
  // are not taken for stack mates.
  const bool oneStack = (sa > 0 || sb > 0) && sa == sb;
  if (oneStack) {
    CString ka, kb;
    // Within one stack, cells that have an item key go before those that have none.
    const bool hasA = fPane.UserOrder().GetItemKey(*a, ka, true),
               hasB = fPane.UserOrder().GetItemKey(*b, kb, true);
    if (hasA != hasB)
      return hasA ? -1 : 1;
    // Members of a stack follow the stack's own order. This branch returns before the direction is
    // applied, so a descending sort does not turn a stack inside out.
    if (hasA && fPane.GetStacks().GetStack(sa) != nullptr) {
      bool decided = false;
      const int r = CompareManual(a, b, fPane.GetStacks().GetMembersMap(), decided);
      return decided ? r : TieBreak(a, b);
    }
    return CompareByCriterion(a, b);
  }
  // A stacked cell is judged by its stack's top cell when compared with cells outside the stack.
  // All members thus get the same answer, which keeps the stack together in the sort.
  if (sa > 0)
    if (KelvraStack* stack = fPane.GetStacks().GetStack(sa);
        stack != nullptr && stack->topCell != nullptr)
      a = stack->topCell;
  if (sb > 0)
    if (KelvraStack* stack = fPane.GetStacks().GetStack(sb);
        stack != nullptr && stack->topCell != nullptr)
      b = stack->topCell;
  // While deferring, arrival order replaces the criterion and the direction: cell 3 against cell 8
  // gives -5. Code that wants a real sort must clear fDeferredSortActive first.
  if (fDeferredSortActive)
    return a->GetCellNumber() - b->GetCellNumber();
  // Sorting by "sortIndex" of infoset kind 1 is the name order, so it goes straight to the tie
  // break and skips reading the infosets.
  const bool byName =
      fSortCriterion.infosetKind == 1 && Is(fSortCriterion.scriptProperty, "sortIndex");
  const int r = byName ? TieBreak(a, b) : CompareByCriterion(a, b);
  // The tie break is reversed too, so descending is the exact mirror of ascending outside stacks.
  return fSortDescending ? -r : r;
}

// The list must already be in the order Compare gives, leaving aside the cell at skip; otherwise
// the search can end anywhere.
long PaneSorting::FindInsertPosition(Tarvo::CCellList* list, BrowserCell* cell, long skip) {
  if (list == nullptr)
    return 0;
  const bool hidden = list == fPane.GetHiddenBlock();
  // An index past the end skips nothing; any negative value means the same.
  if (skip >= static_cast<long>(list->Count()))
    skip = -1;
  long low = 0, high = static_cast<long>(list->Count()) - (skip >= 0 ? 2 : 1);
  while (low <= high) {
    const long middle = (low + high) / 2;
    // Maps a position in the shortened list to the real one. With 5 cells and skip 2, positions 0
    // to 3 stand for cells 0, 1, 3 and 4. The result is also a position in the shortened list, so
    // it fits once the skipped cell has been taken out.
    const long place = skip >= 0 && middle >= skip ? middle + 1 : middle;
    auto* other = static_cast<BrowserCell*>((*list)[static_cast<unsigned long>(place)]);
    const int r = Compare(other, cell, hidden);
    // Stops at whichever equal cell the search meets first, which need not be the first of
    // several.
    if (r == 0)
      return middle;
    if (r < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return low;
}

long PaneSorting::MergeSorted(Tarvo::CCellList& source, Tarvo::CCellList& target) {
  const long count = static_cast<long>(source.Count());
  for (unsigned long i = 0; i < source.Count(); ++i) {
    auto* cell = static_cast<BrowserCell*>(source[i]);
    const long p = FindInsertPosition(&target, cell);
    target.Insert(static_cast<unsigned long>(p), cell);
    KelvraStack* stack = cell != nullptr ? cell->GetStack() : nullptr;
    // Only a stack's top cell brings others along. Loose cells, and members that do not follow
    // their top, are placed by their own search.
    if (stack == nullptr || stack->topCell != cell)
      continue;
    long at = p + 1;
    // Takes the run of source cells that directly follow the top and share its stack number, and
    // inserts them behind it unsearched and in source order. Advancing i here keeps the outer loop
    // from inserting them again.
    while (i + 1 < source.Count() && source[i + 1] != nullptr &&
           static_cast<BrowserCell*>(source[i + 1])->GetStackNumber() == cell->GetStackNumber())
      target.Insert(static_cast<unsigned long>(at++), source[++i]);
  }
  source.RemoveAll();
  return count;
}

// Changing the criterion -------------------------------------------------------------------------

void PaneSorting::SetSortCriterion(const SortCriterion& criterion, bool descending,
                                   bool saveManualOrder) {
  // A current key of "user" always counts as a change, so choosing the manual order again reloads
  // it and sorts anew.
  const bool changed = criterion.key.Compare(fSortCriterion.key, false, true, false) != 0 ||
                       descending != fSortDescending || Is(fSortCriterion.key, "user");
  if (changed) {
    fSortCriterion = criterion;
    fSortDescending = descending;
    const bool manual = Is(criterion.key, "user");
    bool save = false;
    // Entering the manual order loads it before the re-sort, because CompareManual reads it.
    // Leaving it discards the loaded map.
    if (manual || !fPane.UserOrder().GetUserOrder()) {
      if (manual)
        fPane.UserOrder().LoadUserOrder();
      save = manual && !descending && saveManualOrder;
    } else {
      fPane.UserOrder().DiscardUserOrder();
    }
    Resort();
    // Saving has to wait until Resort has put the cells in their new order.
    if (save)
      fPane.SaveDirinfo(false, false);
    if (!fPane.IsListView())
      fPane.RedrawView(false);
    fPane.GetHost().SortChanged();
    if (ListViewHeader* header = fPane.GetListViewHeader())
      header->SyncSortColumn(fSortCriterion);
  }
  // A list view is measured and redrawn even when the sort did not change; the other views were
  // redrawn above, and only after a change.
  if (fPane.IsListView()) {
    fPane.RefreshCellSizes();
    fPane.RedrawView(true);
  }
}

void PaneSorting::SetSortCriterionByKey(const CString& key, bool descending, bool saveManualOrder) {
  if (Is(key, "user")) {
    SetSortCriterion(MakeManualSortCriterion(), descending, saveManualOrder);
    return;
  }
  // Criteria offered by the host are matched ignoring case, while "user" above must match exactly.
  for (const SortCriterion& c : fPane.GetHost().GetSortCriteria())
    if (c.key.Compare(key, false, true, false) == 0) {
      SetSortCriterion(c, descending, saveManualOrder);
      return;
    }
  // front() needs a non-empty list, so GetSortCriteria(false) must supply at least one criterion.
  SetSortCriterion(GetSortCriteria(false).front(), descending, saveManualOrder);
}

// ResortShownCells asks this to decide whether loading stored metadata for all cells in one go is
// worthwhile.
bool PaneSorting::SortReadsMetadata() const {
  return !fSortCriterion.xmpNamespace.IsEmpty() ||
         fSortCriterion.infosetKind == KelvraCore::kMetadataInfoset;
}

// Deferred sorting
// -----------------------------------------------------------------------------------

void PaneSorting::StartDeferredSort() {
  if (!fDeferredSortTimer)
    fDeferredSortTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kDeferredSortPeriod),
                                                         &PaneSorting::OnDeferredSortTimer, this);
  // A running period starts over, so a steady stream of requests puts the sort off until they
  // pause: requests at 0 s and 3 s lead to one sort at about 7 s.
  if (fDeferredSortTimer->IsTicking())
    fDeferredSortTimer->ResetTime();
  else
    fDeferredSortTimer->StartTicking();
}

// Starts a new numbering and restores the full allowance of deferred sorts. Hidden cells are
// numbered before shown ones: 2 hidden and 3 shown cells get 0 to 1 and 2 to 4, and the next
// arrival gets 5.
void PaneSorting::NumberAllCells() {
  fDeferredSortCount = 0;
  fNextCellSerial = 0;
  for (int32_t i = 0; i < fPane.GetHiddenCellCount(); ++i)
    fPane.GetHiddenCell(i)->SetCellNumber(fNextCellSerial++);
  for (int32_t i = 0; i < fPane.GetShownCellCount(); ++i)
    fPane.GetShownCell(i)->SetCellNumber(fNextCellSerial++);
  if (fPane.GetShownCellCount() > 0) {
    fDeferredSortActive = true;
    StartDeferredSort();
  }
}

// Continues the running serial instead of restarting it. The shown cells keep their present order
// while deferring, and later arrivals get higher numbers and line up behind them.
void PaneSorting::NumberShownCells() {
  for (int32_t i = 0; i < fPane.GetShownCellCount(); ++i)
    fPane.GetShownCell(i)->SetCellNumber(fNextCellSerial++);
}

void PaneSorting::OnDeferredSortTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                      const Tarvo::CSystemTime&, void* data) {
  auto* sorting = static_cast<PaneSorting*>(data);
  BrowserPane* pane = &sorting->fPane;
  // Each branch below decides whether another period is wanted; without a restart the timer stays
  // still.
  timer.StopTicking();
  if (sorting->fResortPending) {
    ++sorting->fDeferredSortCount;
    const bool wasActive = sorting->fDeferredSortActive;
    // The flags must be cleared before the re-sort: with deferring on, Compare would use the cell
    // numbers and just reproduce the arrival order.
    sorting->fDeferredSortActive = sorting->fResortPending = false;
    if (pane->IsListView())
      pane->RefreshCellSizes();
    sorting->ResortShownCells();
    if (wasActive) {
      sorting->NumberShownCells();
      // The first three sorts turn deferring on again. The fourth leaves it off, and from then on
      // Compare follows the criterion directly.
      if (sorting->fDeferredSortCount <= 3) {
        sorting->fDeferredSortActive = true;
        timer.StartTicking();
      }
    }
  } else if (pane->Loading().IsQueueEmpty()) {
    // Nothing waits to be sorted and no items are queued, so deferring ends and the timer rests.
    sorting->fDeferredSortActive = false;
  } else {
    // Items are still queued, so the pane keeps deferring and looks again after another period.
    timer.StartTicking();
  }
}

void PaneSorting::ResortShownCells() {
  if (fPane.Cells() == nullptr)
    return;
  bool moved = false;
  BrowserNodeRef firstSelected;
  if (fPane.GetShownCellCount() > 0) {
    // The selected item is remembered by node, because its index may change in the re-sort.
    for (int32_t i = 0; i < fPane.GetShownCellCount() && !firstSelected; ++i)
      if (fPane.GetShownCell(i)->IsSelected())
        firstSelected = fPane.GetShownCell(i)->GetNode();
    // The old order serves twice: to refill the emptied sheet and to detect whether anything
    // moved. The cells have to survive RemoveAll, as these pointers are used afterwards.
    std::vector<BrowserCell*> old;
    for (int32_t i = 0; i < fPane.GetShownCellCount(); ++i)
      old.push_back(fPane.GetShownCell(i));
    if (SortReadsMetadata()) {
      // Each comparison reads two items' metadata: what the store keeps of
      // it is read for all of them at once rather than row by row.
      std::vector<BrowserNodeRef> nodes;
      nodes.reserve(old.size());
      for (BrowserCell* cell : old)
        nodes.push_back(cell->GetNode());
      KelvraCore::KelvraNode::LoadStoredMetadata(nodes);
    }
    fPane.Cells()->RemoveAll();
    // Cells go back one at a time, each placed among those already returned, so the sheet is in
    // order after each step.
    for (BrowserCell* cell : old)
      fPane.PlaceCell(fPane.Cells(), cell, false);
    for (size_t i = 0; i < old.size() && !moved; ++i)
      moved = fPane.GetShownCell(static_cast<long>(i)) != old[i];
  }
  if (moved) {
    // The anchor is an index into the old order and would now point at another cell.
    fPane.SetAnchor(-1);
    if (long index = -1; firstSelected && fPane.FindShownCell(firstSelected, &index) != nullptr)
      fPane.ScrollCellIntoView(index, true);
  }
  if (moved || fForceRedrawAfterSort) {
    fPane.SetCellCount(fPane.GetShownCellCount(), 0, true, false);
    fPane.RedrawView(false);
    fForceRedrawAfterSort = false;
    fSite.ReportSelectionChange();
  }
}

// While deferring, the mode is switched off just for the sort, so that Compare uses the criterion.
// The cells are then renumbered in their sorted order before it is switched on again; with the old
// numbers, later insertions would search by an order the sheet no longer has.
void PaneSorting::Resort() {
  if (!fDeferredSortActive) {
    ResortShownCells();
    return;
  }
  if (fDeferredSortTimer)
    fDeferredSortTimer->StopTicking();
  fDeferredSortActive = fResortPending = false;
  ResortShownCells();
  NumberShownCells();
  fDeferredSortActive = true;
  StartDeferredSort();
}

// Has no effect unless the pane is deferring. Without a pending re-sort the cells stay where they
// are and only the mode and the timer change.
void PaneSorting::FlushDeferredSort(bool resume) {
  if (!fDeferredSortActive)
    return;
  if (fResortPending) {
    if (fDeferredSortTimer)
      fDeferredSortTimer->StopTicking();
    fDeferredSortActive = fResortPending = false;
    ResortShownCells();
    NumberShownCells();
  }
  fDeferredSortActive = resume;
  // The timer starts whatever resume says. If nothing has become pending by its next tick, that
  // tick either ends deferring or, with items still queued, waits another period.
  StartDeferredSort();
}

} // namespace KelvraUI
