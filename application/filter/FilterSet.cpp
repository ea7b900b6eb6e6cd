//===- application/filter/FilterSet.cpp - The content's filter categories -===//

#include "application/filter/FilterSet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_set>

#include "application/shell/UILanguage.h"
#include "common/FileSystemUtilities.h"
#include "core/extensions/CorePreferences.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/DateFormatting.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/KelvraNode.h"

namespace KelvraUI {

using Tarvo::CString;
using KelvraCore::FilterDescription;

namespace {

// Turns nodes into filter categories with values that can be counted and checked, and answers
// whether the checks hide a node. ReadValues gives raw keys, which Resolve turns into shown texts
// and AddValue into pairs of category and value index. The pairs are packed per node as records,
// so that counts can be taken back when a node is read again or removed. Values for many nodes can
// be found ahead by FoundFilterValues and recorded later through TestAndRecordFound. Two numbers
// guard what is kept: fCategoriesGeneration ties found values to their categories, and fValueOrder
// tells when remembered indexes have gone stale.
CString Localised(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

// The text is converted before the parameter goes in, so it is the ^0 of the localised text that
// is replaced: a rating of 3 gives "3 stars".
CString Localised(const char* key, const CString& param) {
  CString text = Localised(key);
  text.ReplaceHatParam(0, param);
  return text;
}

// SetDescriptions gives this name to the category it appends itself, and ReadingOf recognises the
// category by it. If the two differed, the category would find no values.
constexpr const char kParentFolder[] = "parent-folder";

/// The text a rating's value shows.
CString RatingDisplay(int32_t rating) {
  // ReadValues limits ratings to -1..5, so a rejected picture arrives here as -1.
  if (rating < 0)
    return Localised("$$$/Kelvra/FilterTab/Rating/Rejected=Rejected");
  if (rating == 0)
    return Localised("$$$/Kelvra/FilterTab/Rating/None=No Rating");
  if (rating == 1)
    return Localised("$$$/Kelvra/FilterTab/Rating/OneStar=1 star");
  return Localised("$$$/Kelvra/FilterTab/Rating/Stars=^0 stars",
                   CString::FromUTF8(std::to_string(rating)));
}

/// The text of a value key as the category shows it.
CString DisplayOf(const FilterCategory& category, const CString& text) {
  // An empty result means that there is no special text for the value. Labels and lists have one
  // for the empty key alone, which stands for no label or no keywords; dates get theirs later, in
  // Resolve.
  switch (category.filterType) {
  case kFilterRating:
    // A text without a number gives 0 and so shows as No Rating.
    return RatingDisplay(std::atoi(text.UTF8String().c_str()));
  case kFilterLabel:
    return text.IsEmpty() ? Localised("$$$/Kelvra/FilterTab/Label/None=No Label") : CString();
  case kFilterStringList:
    return text.IsEmpty() ? Localised("$$$/Kelvra/FilterTab/Keywords/None=No Keywords") : CString();
  case kFilterOrientation:
    if (text.UTF8String() == "landscape")
      return Localised("$$$/Kelvra/FilterTab/Orientation/Landscape=Landscape");
    if (text.UTF8String() == "portrait")
      return Localised("$$$/Kelvra/FilterTab/Orientation/Portrait=Portrait");
    if (text.UTF8String() == "square")
      return Localised("$$$/Kelvra/FilterTab/Orientation/Square=Square");
    return CString();
  default:
    return CString();
  }
}

/// The day of a date as a value key ("2024-05-02") with its date.
std::string DayKey(const XMP_DateTime& date) {
  // Written by hand where the fields fit their widths: every item of a
  // folder makes its day's key, and the formatted print costs far more.
  if (date.year >= 0 && date.year <= 9999 && date.month >= 0 && date.month <= 99 && date.day >= 0 &&
      date.day <= 99) {
    // Gives the last decimal digit of n, so the divisions pick the places: for 2024 the calls see
    // 2, 20, 202 and 2024 and give 2, 0, 2 and 4. The range test above keeps negative numbers out,
    // whose remainder would be negative.
    const auto digit = [](int32_t n) { return static_cast<char>('0' + n % 10); };
    const char key[10] = {digit(date.year / 1000), digit(date.year / 100), digit(date.year / 10), digit(date.year),
                          '-', digit(date.month / 10), digit(date.month), '-', digit(date.day / 10), digit(date.day)};
    return std::string(key, sizeof key);
  }
  // Fields outside those ranges land here, where the widths are minimums: the year 12024 gives
  // "12024-05-02".
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", static_cast<int>(date.year),
                static_cast<int>(date.month), static_cast<int>(date.day));
  return buffer;
}

/// The day's text, made once per day: formatting dates is slow.
const CString& DayDisplay(const std::string& key, const XMP_DateTime& day) {
  // References into a std::map stay valid while it grows, which is why one can be handed out here.
  static std::map<std::string, CString> cache;
  auto found = cache.find(key);
  if (found == cache.end())
    found = cache.emplace(key, KelvraCore::FormatDateTime(day, KelvraCore::DateOnly)).first;
  return found->second;
}

/// The aspect ratio of a picture as "w:h", snapped to the common ratios.
std::string AspectRatioText(int32_t width, int32_t height) {
  // Both sides are positive past this point, which the divisions and the common divisor below
  // need.
  if (width <= 0 || height <= 0)
    return std::string();
  // With the 1% tolerance the ranges of neighbouring ratios do not overlap, so the order of the
  // table does not decide a match. A ratio added close to another would change that.
  static const int kRatios[][2] = {{1, 1}, {5, 4}, {4, 3}, {7, 5}, {3, 2}, {16, 10}, {5, 3}, {16, 9}, {2, 1}, {3, 1}};
  const bool portrait = height > width;
  // Long side over short side, so one table serves both orientations and the pair is swapped on
  // the way out: 6000 x 4000 is 1.5 and gives "3:2", 4000 x 6000 gives "2:3".
  const double r = portrait ? static_cast<double>(height) / width : static_cast<double>(width) / height;
  for (const auto& ratio : kRatios) {
    const double want = static_cast<double>(ratio[0]) / ratio[1];
    if (std::fabs(r - want) <= want * 0.01)
      return portrait ? std::to_string(ratio[1]) + ":" + std::to_string(ratio[0])
                      : std::to_string(ratio[0]) + ":" + std::to_string(ratio[1]);
  }
  // No common ratio fits, so the size is reduced: 1000 x 700 is about 1.429, more than 1% away
  // from 7:5, and gives "10:7".
  const int32_t g = std::gcd(width, height);
  return std::to_string(width / g) + ":" + std::to_string(height / g);
}

// Lists take their values from the metadata whatever property they name. Strings and numbers do so
// when they name an XMP property and are not the document kind, which comes from the MIME type or
// the folder label. sDocumentKindKey is dereferenced, so InitFilterTabStrings must have run.
bool NeedsMetadata(const FilterCategory& category) {
  return category.filterType == kFilterStringList ||
         ((category.filterType == kFilterString || category.filterType == kFilterNumber) &&
          !category.xmpProperty.IsEmpty() && category.propertyKey != *sDocumentKindKey);
}

} // namespace

// Shared strings and orders --------------------------------------------------------------------

CString* sDocumentKindKey = nullptr;
// Null until InitFilterTabStrings has run, which the FilterSet constructor sees to; ReadValues
// relies on it being set.
CString* sFolderLabel = nullptr;

// Later calls keep the strings made first, so the folder label is not localised a second time and
// stays the same key throughout.
void InitFilterTabStrings() {
  if (sDocumentKindKey && sFolderLabel)
    return;
  if (!sDocumentKindKey)
    sDocumentKindKey = new CString("document-kind");
  if (!sFolderLabel) {
    // Held here until it is converted, so sFolderLabel receives a finished text, and an exception
    // on the way leaks nothing.
    auto label = std::make_unique<CString>("$$$/Kelvra/FilterTab/Folder=Folder");
    label->ConvertZString();
    sFolderLabel = label.release();
  }
}

bool IsUnfixedFilterValue(const FilterValue& value) { return !value.fixed; }

bool FilterValueTextLess(const FilterValue& a, const FilterValue& b) {
  return CollateCompare(a.text, b.text, true) < 0;
}

bool FilterValueDateLater(const FilterValue& a, const FilterValue& b) {
  return KelvraCore::CompareXMPDateTime(a.date, b.date) < 0;
}

// Fixed values keep the order they were given in and have to stand before the others, as
// SetDescriptions adds them: sorting starts at the first value that is not fixed and runs to the
// end. Date categories are sorted whole.
void SortFilterValues(int32_t kind, std::vector<FilterValue>& values) {
  if (values.empty())
    return;
  if (kind == kDateFilterCategory) {
    std::sort(values.begin(), values.end(), FilterValueDateLater);
    return;
  }
  const auto found = std::find_if(values.begin(), values.end(), IsUnfixedFilterValue);
  std::sort(found, values.end(), FilterValueTextLess);
}

namespace {

/// The order SortFilterValues gives the values, as the index each place
/// takes its value from; empty when they are in that order already.
std::vector<uint32_t> SortedValueOrder(int32_t kind, const std::vector<FilterValue>& values) {
  const bool dates = kind == kDateFilterCategory;
  // The same start and comparison as in SortFilterValues; a change to one belongs in the other
  // too, or the two sorts would disagree.
  const auto first = dates ? values.begin() : std::find_if(values.begin(), values.end(), IsUnfixedFilterValue);
  const auto less = [dates](const FilterValue& a, const FilterValue& b) {
    return dates ? FilterValueDateLater(a, b) : FilterValueTextLess(a, b);
  };
  // Neighbours of equal rank count as sorted, so they do not cause the records to be renumbered.
  if (std::is_sorted(first, values.end(), less))
    return {};
  std::vector<uint32_t> order(values.size());
  std::iota(order.begin(), order.end(), 0u);
  // The fixed values in front keep their own index and the rest is permuted. Three unfixed values
  // C, A, B give 1, 2, 0: the first place takes the value from index 1.
  std::sort(order.begin() + (first - values.begin()), order.end(),
            [&](uint32_t a, uint32_t b) { return less(values[a], values[b]); });
  return order;
}

} // namespace

// Categories ----------------------------------------------------------------------------------

void FilterCategory::Reindex() {
  // Has to follow a move of values, since FindValue and FindOrAddValue notice a different size but
  // not a different order.
  fIndex.clear();
  for (uint32_t i = 0; i < values.size(); ++i)
    fIndex.emplace(values[i].text.UTF8String(), i);
}

// Moves the values of this category alone. Records of a FilterSet hold indexes into values and are
// not renumbered here; FilterSet::SortValues does both.
void FilterCategory::SortValues() {
  SortFilterValues(kind, values);
  Reindex();
}

bool FilterCategory::HasCheckedValue() const {
  return std::any_of(values.begin(), values.end(), [](const FilterValue& v) { return v.checked; });
}

// The pointer goes into values, so adding a value or sorting them makes it stale. It is null when
// the text is not there.
FilterValue* FilterCategory::FindValue(const CString& text) {
  if (fIndex.size() != values.size())
    Reindex();
  auto found = fIndex.find(text.UTF8String());
  return found != fIndex.end() ? &values[found->second] : nullptr;
}

// Gives an index and not a pointer, since the push may move the values in memory. New values go to
// the end, so indexes already recorded stay right; they find their sorted place at the next sort.
uint32_t FilterCategory::FindOrAddValue(const CString& text) {
  if (fIndex.size() != values.size())
    Reindex();
  const std::string key = text.UTF8String();
  auto found = fIndex.find(key);
  if (found != fIndex.end())
    return found->second;
  FilterValue value;
  value.text = text;
  value.display = DisplayOf(*this, text);
  values.push_back(std::move(value));
  const auto index = static_cast<uint32_t>(values.size() - 1);
  fIndex.emplace(key, index);
  return index;
}

// The result tells whether there was a check to clear.
bool FilterCategory::ClearChecks() {
  bool changed = false;
  for (FilterValue& value : values) {
    changed = changed || value.checked;
    value.checked = false;
  }
  return changed;
}

// The set -------------------------------------------------------------------------------------

FilterSet::FilterSet() { InitFilterTabStrings(); }

FilterSet::~FilterSet() = default;

// A null node leaves the set without categories. A container gets the parent folder category in
// addition to its own criteria.
void FilterSet::SetNode(const FilterNodeRef& node) {
  fNode = node;
  std::vector<FilterDescription> descriptions;
  if (node)
    descriptions = node->GetFilterCriteria();
  // Searches, collections and flat views gather files of folders whose
  // categories they do not name themselves: the folders' own list.
  if (node && descriptions.empty() && node->IsAssortment())
    descriptions = KelvraCore::GetFilterCriteria();
  SetDescriptions(descriptions, node && node->IsContainer());
}

// Replaces the categories and drops the records, whose indexes belong to the old ones. Counts
// start from zero, so the nodes have to be recorded again; checks survive where a category of the
// same name is offered again.
void FilterSet::SetDescriptions(const std::vector<FilterDescription>& descriptions,
                                bool withParentFolder) {
  std::vector<FilterCategory> old;
  old.swap(fCategories);
  ClearRecords();
  std::vector<FilterDescription> all = descriptions;
  if (withParentFolder) {
    FilterDescription parent;
    parent.name = CString(kParentFolder);
    parent.displayName = CString("$$$/Kelvra/FilterTab/ParentFolder=Parent Folder");
    parent.filterType = kFilterString;
    all.push_back(parent);
  }
  for (const FilterDescription& description : all) {
    if (description.name.IsEmpty())
      continue;
    FilterCategory category;
    category.name = description.name;
    category.label = description.displayName;
    category.label.ConvertZString();
    if (category.label.IsEmpty())
      category.label = description.name;
    category.filterType = description.filterType;
    category.kind = description.filterType == kFilterDate ? kDateFilterCategory : 0;
    category.exclusive = description.isExclusive;
    category.xmpNamespace = description.xmpNamespace;
    category.xmpProperty = description.xmpProperty;
    // The file type is known by its category name, ahead of whatever property it brings. ReadingOf
    // recognises the key set here, and ReadValues then goes by the MIME type.
    if (description.name.UTF8String() == "filetype")
      category.propertyKey = *sDocumentKindKey;
    else if (!description.xmpProperty.IsEmpty())
      category.propertyKey = description.xmpProperty;
    else
      category.propertyKey = description.infosetMember;
    // Added before the checks carried over and before values found on nodes, which keeps the fixed
    // values in front as the sorting needs.
    for (const CString& text : description.closedValueList) {
      const uint32_t i = category.FindOrAddValue(text);
      category.values[i].fixed = true;
    }
    // Checks of a category offered again stay.
    for (const FilterCategory& before : old)
      if (before.name == category.name)
        for (const FilterValue& value : before.values)
          if (value.checked)
            category.values[category.FindOrAddValue(value.text)].checked = true;
    fCategories.push_back(std::move(category));
  }
  // Numbered across every set, so that no other set's values pass for these.
  static std::atomic<uint32_t> generations{0};
  // Values found for the earlier categories no longer match this number, so TestAndRecordFound
  // reads the node itself and CollectReading makes a new reading.
  fCategoriesGeneration = ++generations;
  ++fValueOrder;
  ++fChanges;
  // Comes last because it looks through the new categories: held indexes from the old ones could
  // lie past the end.
  ChecksChanged();
}

// While checks are held, the list of categories with a check is up to date and spares a scan of
// the values for each node.
bool FilterSet::HasNoActiveFilter() const {
  if (fHeld > 0)
    return fHeldChecked.empty();
  return std::none_of(fCategories.begin(), fCategories.end(),
                      [](const FilterCategory& c) { return c.HasCheckedValue(); });
}

namespace {

/// What the categories of a reading read of a node (KelvraNode::ReadParts).
uint32_t PartsOf(const FilterReading& reading) {
  using Node = KelvraCore::KelvraNode;
  // The union over the categories, so that one read of the node serves them together. The cases
  // follow those of ReadValues: a value used there without its part asked for here would be
  // missing.
  uint32_t parts = 0;
  for (const FilterReading::Category& category : reading.categories) {
    if (category.parentFolder) {
      parts |= Node::kReadURI;
    } else if (category.documentKind) {
      parts |= Node::kReadContainer | Node::kReadMimeType;
    } else {
      switch (category.filterType) {
      case kFilterRating:
      case kFilterLabel:
      case kFilterOrientation:
      case kFilterDimensions:
        parts |= Node::kReadContainer | Node::kReadQuickValues;
        break;
      case kFilterDate:
        // The modification date is a part of its own, while other dates come from the quick
        // values.
        parts |= category.name == "date-modified" ? Node::kReadModificationDate : Node::kReadQuickValues;
        break;
      default:
        if (category.needsMetadata)
          parts |= Node::kReadContainer | Node::kReadMetadata | Node::kReadMetadataTree;
        break;
      }
    }
  }
  return parts;
}

/// What the categories of one node read of it, read together once (the
/// parts of the reading): whether it is a container, its quick values, MIME
/// type, dates, URI and metadata. With requestMetadata a metadata read
/// asks for the metadata when it is not good; with storedProperties the
/// metadata's values are read from them, not from the node's tree.
class NodeReads {
public:
  NodeReads(const FilterNodeRef& node, uint32_t parts, bool requestMetadata,
            const KelvraCore::PacketProperties* storedProperties = nullptr)
      : fRequest(requestMetadata) {
    Read(node, parts, storedProperties);
  }
  /// Reads of no node yet (Read reads one).
  explicit NodeReads(bool requestMetadata) : fRequest(requestMetadata) {}
  /// Reads another node in place of the one read: the texts' buffers are
  /// kept, not allocated again for each node.
  void Read(const FilterNodeRef& node, uint32_t parts, const KelvraCore::PacketProperties* storedProperties) {
    // Kept as pointers, so the node reference and the stored properties must live as long as they
    // are read through this object.
    fNode = &node;
    fStored = storedProperties;
    fFetched = false;
    fValues.Clear();
    // Read from stored properties, the tree is not wanted.
    if (fStored != nullptr)
      parts &= ~KelvraCore::KelvraNode::kReadMetadataTree;
    node->Read(parts, fValues);
  }
  const FilterNodeRef& Node() const { return *fNode; }
  bool IsContainer() const { return fValues.container; }
  const KelvraCore::PacketProperties* Stored() const { return fStored; }
  /// Whether the node's metadata answers (good, bad or in progress),
  /// asked for as requestMetadata says.
  bool MetadataValid() {
    Fetch();
    return fValues.metadataValid;
  }
  /// Whether the node's metadata is good now: nothing is to be asked for.
  bool MetadataGood() const { return fValues.metadataRead && fValues.metadataStatus == KelvraCore::kStatusGood; }
  /// The node's tree; null when it has none (or it does not answer).
  const KelvraCore::Metadata* Metadata() {
    Fetch();
    return fValues.metadataValid ? fValues.metadata.get() : nullptr;
  }
  /// The node's quick metadata values; null when they do not answer.
  const KelvraCore::KelvraNode::QuickValues* Quick() const {
    return fValues.quickValid ? &fValues.quick : nullptr;
  }
  /// The label's UTF-8 bytes (with Quick).
  const std::string& Label() const { return fValues.label; }
  /// The MIME type's UTF-8 bytes, when the node's item content answers.
  const std::string* MimeType() const { return fValues.mimeTypeValid ? &fValues.mimeType : nullptr; }
  const XMP_DateTime* ModificationDate() const {
    return fValues.modificationDateKnown ? &fValues.modificationDate : nullptr;
  }
  /// The URI's UTF-8 bytes.
  const std::string& URI() const { return fValues.uri; }
  /// Starts fetching the node's tree, when read, for the reads to come:
  /// the object, then (once that is here) what its reads touch.
  void PrefetchMetadata() const {
    // Goes through the object in strides of 64 bytes. A prefetch is a hint and does not change
    // what is read.
    if (const KelvraCore::Metadata* metadata = fValues.metadata.get())
      for (size_t offset = 0; offset < sizeof(KelvraCore::Metadata); offset += 64)
        __builtin_prefetch(reinterpret_cast<const char*>(metadata) + offset);
  }
  void PrefetchMetadataReads() const {
    if (const KelvraCore::Metadata* metadata = fValues.metadata.get())
      metadata->PrefetchForReading();
  }

private:
  // Acts once per node, however many categories use the metadata. fValues stays as it was read, so
  // a request made here serves later reads of the node.
  void Fetch() {
    if (fFetched)
      return;
    fFetched = true;
    if (fRequest && fValues.metadataRead && fValues.metadataStatus != KelvraCore::kStatusGood)
      (*fNode)->RequestInfoset(KelvraCore::kMetadataInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
  }
  const FilterNodeRef* fNode = nullptr;
  const bool fRequest;
  const KelvraCore::PacketProperties* fStored = nullptr;
  bool fFetched = false;
  KelvraCore::KelvraNode::ReadValues fValues;
};

// What a node holds in a category, as read (any thread), into out;
// metadataRead tells that its metadata was read.
void ReadValues(const FilterReading::Category& category, uint16_t c, NodeReads& reads, FoundValueList& out,
                bool& metadataRead) {
  // Copies the bytes into the list's own string, so the value does not depend on the buffers of
  // the reads, which the next node overwrites.
  const auto add = [&](FoundFilterValue::Source source, std::string_view key) {
    out.Add(c, source).key.assign(key.data(), key.size());
  };
  if (category.parentFolder) {
    // Finding a parent node costs a lookup by URI: the items of one folder
    // share their URI's head, which keys the parent's name.
    const std::string& uri = reads.URI();
    // "/a/b/c.jpg" gives the key "/a/b". A URI without a slash, or ending in one, gives an empty
    // key: Resolve then asks the node for its parent, and IsPerNode keeps that answer from being
    // shared.
    const size_t slash = uri.rfind('/');
    add(FoundFilterValue::kParent,
        slash != std::string::npos && slash + 1 < uri.size() ? std::string_view(uri).substr(0, slash)
                                                             : std::string_view());
    return;
  }
  if (category.documentKind) {
    if (reads.IsContainer()) {
      // The localised label serves as the key, so folders form one value beside the file types.
      add(FoundFilterValue::kKey, sFolderLabel->UTF8View());
    } else {
      if (const std::string* mime = reads.MimeType(); mime != nullptr && !mime->empty())
        add(FoundFilterValue::kMimeType, *mime);
    }
    return;
  }
  switch (category.filterType) {
  case kFilterRating: {
    if (!reads.IsContainer())
      if (const auto* quick = reads.Quick()) {
        // A rating is one or two characters: written in place.
        char digits[4];
        // Ratings outside -1..5 take the nearer end: 7 is written as "5", and "-1" is the longest
        // text there is.
        const auto written = std::to_chars(digits, digits + sizeof digits, std::clamp(quick->rating, -1, 5));
        add(FoundFilterValue::kKey, std::string_view(digits, written.ptr - digits));
      }
    return;
  }
  case kFilterLabel: {
    // An empty label is added as well, being the value shown as No Label. Without an answer from
    // the quick values the node holds no label value, not the empty one.
    if (!reads.IsContainer())
      if (reads.Quick() != nullptr)
        add(FoundFilterValue::kKey, reads.Label());
    return;
  }
  case kFilterDate: {
    XMP_DateTime date;
    bool have = false;
    if (category.name == "date-modified") {
      if (const XMP_DateTime* modified = reads.ModificationDate()) {
        date = *modified;
        have = true;
      }
    } else if (const auto* quick = reads.Quick()) {
      date = quick->bestCreationDate;
      have = true;
    }
    // A year of 0 counts as no date, so the node holds no value in this category.
    if (!have || date.year == 0)
      return;
    FoundFilterValue& v = out.Add(c, FoundFilterValue::kDay);
    // The time of day is left behind, so two pictures of one day share a key and a value.
    v.day.year = date.year;
    v.day.month = date.month;
    v.day.day = date.day;
    v.day.hasDate = true;
    v.key = DayKey(v.day);
    return;
  }
  case kFilterOrientation:
  case kFilterDimensions: {
    // Without a positive width and height there is no shape to tell, and the node holds no value
    // here.
    const auto* quick = reads.IsContainer() ? nullptr : reads.Quick();
    if (quick == nullptr || quick->width <= 0 || quick->height <= 0)
      return;
    const int32_t width = quick->width, height = quick->height;
    if (category.filterType == kFilterOrientation)
      add(FoundFilterValue::kKey, width > height ? "landscape" : width < height ? "portrait" : "square");
    else
      add(FoundFilterValue::kKey, AspectRatioText(width, height));
    return;
  }
  default:
    break;
  }
  if (!category.needsMetadata || reads.IsContainer())
    return;
  // Set even when no value is found: Find passes it on as metadataWanted, so that metadata which
  // was not good yet can be asked for afterwards.
  metadataRead = true;
  const std::string& ns = category.xmpNamespace;
  const std::string& property = category.xmpProperty;
  // Written once for both sources, the node's tree and the properties of a stored packet, so that
  // the same rules for empty and joined values hold for either.
  const auto readFrom = [&](const auto& metadata) {
    const size_t before = out.size();
    try {
      if (category.filterType == kFilterStringList) {
        const auto addItem = [&](std::string_view item) {
          if (!item.empty())
            add(FoundFilterValue::kKey, item);
        };
        // Keywords have a reading call of their own. ReadStoredAndFind tests for the same
        // namespace and property when it decides what to take from the packets, so the two tests
        // belong together.
        if (ns == kXMP_NS_DC && property == "subject")
          metadata.ForEachKeywordText(addItem);
        else
          for (const CString& item : metadata.GetPropertyValues(ns.c_str(), property.c_str()))
            addItem(item.UTF8View());
        // A list without items is a value too, the one shown as No Keywords. The size is compared
        // with that at the start because Collect gathers the categories into one list, which may
        // already hold values.
        if (out.size() == before)
          add(FoundFilterValue::kKey, std::string_view());
        return;
      }
      // The stored value (an array's items joined) keys its shown text.
      bool composite = false;
      // An array may give no text of its own and set composite instead. Its items are then joined
      // with a line break after each, so the order of the items is part of the key.
      std::string stored = metadata.GetProperty(ns.c_str(), property.c_str(), &composite).UTF8String();
      if (stored.empty() && composite)
        for (const CString& item : metadata.GetPropertyValues(ns.c_str(), property.c_str()))
          stored += item.UTF8String() + '\n';
      if (!stored.empty())
        out.Add(c, FoundFilterValue::kStored).key = std::move(stored);
    } catch (...) {
      // A value that cannot be read is no value.
    }
  };
  if (reads.Stored() != nullptr) {
    // The stored packet's properties, read without its tree: the metadata
    // is asked for, when not good, as it would be for a read of the tree.
    if (reads.MetadataValid())
      readFrom(*reads.Stored());
    return;
  }
  if (const KelvraCore::Metadata* metadata = reads.Metadata())
    readFrom(*metadata);
}

/// Values whose shown text is made for each node (a parent found without
/// a URI head): they are not resolved once for many nodes.
bool IsPerNode(const FoundFilterValue& value) {
  return value.source == FoundFilterValue::kParent && value.key.empty();
}

/// What tells a value read from the others: its category, source and key.
void ValueId(const FoundFilterValue& value, std::string& id) {
  // Category and source take a fixed number of bytes and stand in front, so two different values
  // cannot give the same id, whatever bytes their keys hold.
  id.assign(reinterpret_cast<const char*>(&value.category), sizeof value.category);
  id += static_cast<char>(value.source);
  id += value.key;
}

} // namespace

// Turns a raw key into the text shown for it. kNotShown holds for the key, so callers may remember
// it; kNotShownForThisNode means that this node could not answer, and the next node with the same
// key is asked again. Texts that cost a lookup stay in the category's fDisplayCache under their
// key.
FilterSet::Shown FilterSet::Resolve(const FilterCategory& category, const FoundFilterValue& found,
                                    const FilterNodeRef& node, NodeValue& v) {
  switch (found.source) {
  case FoundFilterValue::kKey:
    v.text = CString::FromUTF8(found.key);
    return kShown;
  case FoundFilterValue::kDay:
    v.text = CString::FromUTF8(found.key);
    v.display = DayDisplay(found.key, found.day);
    v.date = found.day;
    v.hasDate = true;
    return kShown;
  case FoundFilterValue::kMimeType: {
    // Two MIME types with the same description end as one value, since AddValue looks values up by
    // the text shown.
    auto cached = category.fDisplayCache.find(found.key);
    if (cached == category.fDisplayCache.end())
      cached = category.fDisplayCache
                   .emplace(found.key, KelvraCommon::FileSystemUtilities::ConvertMIMETypeToString(
                                           CString::FromUTF8(found.key)))
                   .first;
    v.text = CString::FromUTF8(cached->second.UTF8String());
    return kShown;
  }
  case FoundFilterValue::kStored: {
    auto cached = category.fDisplayCache.find(found.key);
    if (cached == category.fDisplayCache.end()) {
      // The stored text alone does not tell how the value is shown; that takes the metadata tree.
      // The first node whose tree answers supplies the text for the others with the same stored
      // value.
      boost::shared_ptr<KelvraCore::Metadata> metadata;
      node->GetMetadata(&metadata, false, KelvraCore::CallbackRef(), KelvraCore::kPriorityLow,
                        KelvraCore::kLevelUnlimited);
      if (!metadata)
        return kNotShownForThisNode;
      try {
        const CString shown =
            metadata->GetDisplayString(category.xmpNamespace.UTF8String().c_str(), category.xmpProperty.UTF8String().c_str());
        cached = category.fDisplayCache.emplace(found.key, shown).first;
      } catch (...) {
        // Nothing is cached on a failure, so one node that cannot be read does not hide the value
        // for the rest.
        return kNotShownForThisNode;
      }
    }
    // An empty text has been cached as well, so it is not worked out again for this key.
    if (cached->second.IsEmpty())
      return kNotShown;
    v.text = CString::FromUTF8(cached->second.UTF8String());
    return kShown;
  }
  case FoundFilterValue::kParent: {
    const std::string& head = found.key;
    auto cached = head.empty() ? category.fDisplayCache.end() : category.fDisplayCache.find(head);
    if (cached == category.fDisplayCache.end()) {
      const FilterNodeRef parent = node->GetParent();
      const CString parentName = parent ? parent->GetName() : CString();
      if (head.empty()) {
        if (parentName.IsEmpty())
          return kNotShownForThisNode;
        v.text = CString::FromUTF8(parentName.UTF8String());
        return kShown;
      }
      // Reached with a URI head. An empty name is cached too, so a parent that gives none is
      // looked up once and its items hold no value here.
      cached = category.fDisplayCache.emplace(head, parentName).first;
    }
    if (cached->second.IsEmpty())
      return kNotShown;
    v.text = CString::FromUTF8(cached->second.UTF8String());
    return kShown;
  }
  }
  return kNotShown;
}

// Copies what reading needs into strings and flags of its own, so a reading can still be used
// after the categories have changed; its generation then tells that it is out of date.
FilterReading::Category FilterSet::ReadingOf(const FilterCategory& category) {
  FilterReading::Category r;
  r.name = category.name.UTF8String();
  r.filterType = category.filterType;
  r.parentFolder = r.name == kParentFolder;
  r.documentKind = sDocumentKindKey != nullptr && category.propertyKey == *sDocumentKindKey;
  r.needsMetadata = NeedsMetadata(category);
  if (r.needsMetadata) {
    r.xmpNamespace = category.xmpNamespace.UTF8String();
    r.xmpProperty = category.xmpProperty.UTF8String();
  }
  return r;
}

FilterReading FilterSet::Reading() const {
  FilterReading reading;
  reading.generation = fCategoriesGeneration;
  reading.categories.reserve(fCategories.size());
  for (const FilterCategory& category : fCategories)
    reading.categories.push_back(ReadingOf(category));
  return reading;
}

// Values found on other threads ------------------------------------------------------------------

std::unique_ptr<FoundFilterValues> FoundFilterValues::Find(const FilterReading& reading,
                                                           const std::vector<FilterNodeRef>& nodes) {
  return Find(reading, nodes, nullptr);
}

// Takes the metadata values from the stored packets, so that Find can do without the trees. If no
// category needs metadata there is nothing to pick from the packets: the stored metadata is loaded
// and the nodes are read as they are.
std::unique_ptr<FoundFilterValues> FoundFilterValues::ReadStoredAndFind(const FilterReading& reading,
                                                                        const std::vector<FilterNodeRef>& nodes) {
  std::vector<std::pair<std::string, std::string>> properties;
  bool keywords = false;
  for (const FilterReading::Category& category : reading.categories) {
    if (!category.needsMetadata)
      continue;
    // Keywords are asked for by a flag and not as a property, matching the separate call
    // ReadValues makes for them.
    if (category.filterType == kFilterStringList && category.xmpNamespace == kXMP_NS_DC &&
        category.xmpProperty == "subject")
      keywords = true;
    else
      properties.emplace_back(category.xmpNamespace, category.xmpProperty);
  }
  if (properties.empty() && !keywords) {
    KelvraCore::KelvraNode::LoadStoredMetadata(nodes);
    return Find(reading, nodes, nullptr);
  }
  const KelvraCore::PacketReading packets(properties, keywords);
  const std::vector<std::unique_ptr<KelvraCore::PacketProperties>> stored =
      KelvraCore::KelvraNode::ReadStoredProperties(nodes, packets);
  // stored runs parallel to nodes: Find takes a node's properties by its place in the list.
  return Find(reading, nodes, &stored);
}

namespace {

/// The infosets a read of the parts takes (KelvraNode::Read's).
uint32_t InfosetKindsOf(uint32_t parts) {
  using Node = KelvraCore::KelvraNode;
  uint32_t kinds = 0;
  // A part may need more than one infoset: metadata sets the immediate kind here and its own kind
  // below.
  if (parts & (Node::kReadContainer | Node::kReadMetadata | Node::kReadMetadataTree | Node::kReadModificationDate))
    kinds |= 1u << KelvraCore::kImmediateInfoset;
  if (parts & Node::kReadQuickValues)
    kinds |= 1u << KelvraCore::kQuickMetadataInfoset;
  if (parts & Node::kReadMimeType)
    kinds |= 1u << KelvraCore::kItemContentInfoset;
  if (parts & (Node::kReadMetadata | Node::kReadMetadataTree))
    kinds |= 1u << KelvraCore::kMetadataInfoset;
  return kinds;
}

/// Starts fetching the node's infosets of the kinds, for a read to come:
/// each item's lie apart in memory, and a batch read one after the other
/// would wait for each in turn.
/// Answers where the element and its immediate and metadata infosets lie.
std::array<const void*, 3> PrefetchInfosets(const FilterNodeRef& node, uint32_t kinds) {
  // A null node, or one without a cache element, leaves null addresses, which PrefetchAhead passes
  // over.
  std::array<const void*, 3> records{};
  if (!node)
    return records;
  const boost::shared_ptr<KelvraCore::CacheElement> element = node->GetCacheElement();
  if (!element)
    return records;
  records[0] = element.get();
  element->ReadInfosets(kinds, [&](const KelvraCore::CacheElement::InfosetsRead& read) {
    for (const void* infoset : {static_cast<const void*>(read.immediate), static_cast<const void*>(read.itemContent),
                                static_cast<const void*>(read.quickMetadata), static_cast<const void*>(read.metadata)})
      if (infoset != nullptr) {
        __builtin_prefetch(infoset);
        __builtin_prefetch(static_cast<const char*>(infoset) + 64);
      }
    // The addresses leave this function without keeping the infosets alive. They serve later
    // prefetches alone and must not be read through.
    records[1] = read.immediate;
    records[2] = read.metadata;
  });
  return records;
}

/// Once its infosets are here: starts fetching the texts a read of the
/// parts copies (the label, the URI), which lie apart from them.
void PrefetchTexts(const FilterNodeRef& node, uint32_t parts) {
  using Node = KelvraCore::KelvraNode;
  if (!node || (parts & (Node::kReadQuickValues | Node::kReadURI)) == 0)
    return;
  const boost::shared_ptr<KelvraCore::CacheElement> element = node->GetCacheElement();
  if (!element)
    return;
  const KelvraCore::CacheElement& e = *element;
  // The mask leaves the quick metadata infoset or no kind: the URI belongs to the element itself
  // and needs none.
  e.ReadInfosets(InfosetKindsOf(parts & Node::kReadQuickValues),
                 [&](const KelvraCore::CacheElement::InfosetsRead& read) {
                   if (read.quickMetadata != nullptr)
                     __builtin_prefetch(read.quickMetadata->LabelView().data());
                   if (parts & Node::kReadURI)
                     __builtin_prefetch(e.GetIdentity().path.UTF8Bytes());
                 });
}

/// True when a node is in the list twice.
bool HoldsNodeTwice(const std::vector<FilterNodeRef>& nodes) {
  // Sorted addresses put a repeated node next to itself. Null nodes are left out, so several of
  // them do not count as a repeat.
  std::vector<const KelvraCore::KelvraNode*> sorted;
  sorted.reserve(nodes.size());
  for (const FilterNodeRef& node : nodes)
    if (node)
      sorted.push_back(node.get());
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

} // namespace

// Keeps shared values once: fValues holds the values, fLists the value indexes of the nodes one
// after another, and an entry the stretch of fLists that belongs to its node. Node A with values 0
// and 1 and node B with 1 and 2 give 0, 1, 1, 2, with B at offset 2 and a count of 2. Null nodes
// get no entry.
std::unique_ptr<FoundFilterValues> FoundFilterValues::Find(
    const FilterReading& reading, const std::vector<FilterNodeRef>& nodes,
    const std::vector<std::unique_ptr<KelvraCore::PacketProperties>>* stored) {
  auto found = std::make_unique<FoundFilterValues>();
  found->fGeneration = reading.generation;
  found->fNodes.reserve(nodes.size());
  found->fHeld.reserve(nodes.size());
  // A node listed again keeps its first entry; the addresses are kept
  // only when some node is.
  std::unordered_set<const KelvraCore::KelvraNode*> taken;
  const bool twice = HoldsNodeTwice(nodes);
  std::unordered_map<std::string, uint32_t> distinct;
  struct Recent {
    FoundFilterValue::Source source;
    std::string key;
    uint32_t index;
  };
  constexpr size_t kRecentValues = 8;
  // Per category, a short list searched before the map. Values past its limit are still found,
  // through distinct.
  std::vector<std::vector<Recent>> recent(reading.categories.size());
  FoundValueList scratch;
  const uint32_t parts = PartsOf(reading);
  const uint32_t kinds = InfosetKindsOf(parts);
  // How many nodes ahead of the one read their infosets, and then the
  // texts those point at, are fetched.
  constexpr size_t kPrefetchAhead = 6;
  constexpr size_t kTextsAhead = 4;
  std::vector<std::array<const void*, 3>> records(nodes.size());
  for (size_t n = 0; n < std::min(kPrefetchAhead, nodes.size()); ++n)
    records[n] = PrefetchInfosets(nodes[n], kinds);
  // The nodes read, each a few before its values are found: what those are
  // read from is fetched meanwhile.
  std::vector<size_t> order;
  order.reserve(nodes.size());
  for (size_t n = 0; n < nodes.size(); ++n)
    if (nodes[n] && (!twice || taken.insert(nodes[n].get()).second))
      order.push_back(n);
  // A larger number needs as many more initialisers in the ring below, since NodeReads has no
  // default constructor.
  constexpr size_t kReadAhead = 2;
  // Each read in the ring takes the place of the one read ring.size()
  // before it, whose values are found.
  std::array<NodeReads, kReadAhead + 1> ring{NodeReads(false), NodeReads(false), NodeReads(false)};
  // k counts the nodes that are read, n is the node's place in nodes, records and stored. The slot
  // goes round: at k = 4 the read ahead for 6 takes slot 0, last used by 3, while 4 and 5 stay in
  // slots 1 and 2. With fewer slots a read ahead would overwrite the one in use.
  const auto readAt = [&](size_t k) -> NodeReads& {
    const size_t n = order[k];
    const KelvraCore::PacketProperties* properties = stored != nullptr ? (*stored)[n].get() : nullptr;
    NodeReads& reads = ring[k % ring.size()];
    reads.Read(nodes[n], parts, properties);
    return reads;
  };
  // The reads the first step needs are made before the loop; inside it, step k reads the node for
  // k + 2.
  for (size_t k = 0; k < std::min(kReadAhead, order.size()); ++k)
    readAt(k).PrefetchMetadata();
  std::string id;
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t n = order[k];
    // Infosets are fetched further ahead than texts, because PrefetchTexts has to look into the
    // quick metadata to learn where the label lies.
    if (n + kPrefetchAhead < nodes.size())
      records[n + kPrefetchAhead] = PrefetchInfosets(nodes[n + kPrefetchAhead], kinds);
    if (n + kTextsAhead < nodes.size())
      PrefetchTexts(nodes[n + kTextsAhead], parts);
    if (k + kReadAhead < order.size())
      readAt(k + kReadAhead).PrefetchMetadata();
    // The metadata object of the next node was prefetched a step earlier, so what it points at can
    // be fetched now.
    if (k + 1 < order.size())
      ring[(k + 1) % ring.size()].PrefetchMetadataReads();
    const FilterNodeRef& node = nodes[n];
    NodeEntry entry;
    entry.offset = static_cast<uint32_t>(found->fLists.size());
    bool metadataRead = false;
    NodeReads& reads = ring[k % ring.size()];
    for (uint16_t c = 0; c < reading.categories.size(); ++c) {
      scratch.Clear();
      ReadValues(reading.categories[c], c, reads, scratch, metadataRead);
      for (FoundFilterValue& value : scratch) {
        const bool perNode = IsPerNode(value);
        // The place the value gets if it turns out to be new, so it has to be taken before the
        // value is pushed.
        uint32_t index = static_cast<uint32_t>(found->fValues.size());
        // A per-node value skips the lookups: its key is empty and would match that of nodes with
        // other parents.
        if (!perNode) {
          // A category's first few values are compared where they are
          // kept, the others looked up by their hash: most categories hold
          // few values, which most items share.
          std::vector<Recent>& seen = recent[value.category];
          const auto hit = std::find_if(seen.begin(), seen.end(), [&](const Recent& r) {
            return r.source == value.source && r.key == value.key;
          });
          if (hit != seen.end()) {
            found->fLists.push_back(hit->index);
            continue;
          }
          // Looked up before it is added: an entry made only to be dropped
          // costs an allocation.
          ValueId(value, id);
          if (const auto at = distinct.find(id); at != distinct.end()) {
            found->fLists.push_back(at->second);
            continue;
          }
          distinct.emplace(id, index);
          if (seen.size() < kRecentValues)
            seen.push_back(Recent{value.source, value.key, index});
        }
        // Moved out last, as the id and the copy for the recent list still need the key. fPerNode
        // is pushed along with it to stay parallel to fValues.
        found->fValues.push_back(std::move(value));
        found->fPerNode.push_back(perNode);
        found->fLists.push_back(index);
      }
    }
    entry.count = static_cast<uint32_t>(found->fLists.size()) - entry.offset;
    // The ring reads without requesting, so metadata that was used but not good is noted here and
    // requested by TestAndRecordFound.
    entry.metadataWanted = metadataRead && !reads.MetadataGood();
    entry.records = records[n];
    found->fNodes.push_back(entry);
    // Runs parallel to fNodes and holds on to the nodes, whose addresses FindNode compares.
    found->fHeld.push_back(node);
  }
  // One slot per distinct value, filled when TestAndRecordFound first resolves it.
  found->fResolved.assign(found->fValues.size(), kUnresolved);
  return found;
}

// Counts from the node that FindNode expects next, so it helps when nodes are asked for in the
// order they were found.
void FoundFilterValues::PrefetchAhead(size_t ahead) const {
  if (fNextNode + ahead >= fNodes.size())
    return;
  const std::array<const void*, 3>& records = fNodes[fNextNode + ahead].records;
  // At most the first 512 bytes of the element. A prefetch does not fault, even where the address
  // no longer holds anything.
  if (const auto* element = static_cast<const char*>(records[0]))
    for (size_t offset = 0; offset < std::min<size_t>(sizeof(KelvraCore::CacheElement), 512); offset += 64)
      __builtin_prefetch(element + offset);
  for (size_t k = 1; k < records.size(); ++k)
    if (records[k] != nullptr) {
      __builtin_prefetch(records[k]);
      __builtin_prefetch(static_cast<const char*>(records[k]) + 64);
    }
}

// A node asked for in the order found is met at fNextNode with one comparison. The first miss
// builds the index, and a hit there moves the cursor behind that node, so a run in order goes on
// cheaply from it. An unknown node leaves the cursor where it was.
const FoundFilterValues::NodeEntry* FoundFilterValues::FindNode(const KelvraCore::KelvraNode* node) const {
  if (node == nullptr)
    return nullptr;
  if (fNextNode < fHeld.size() && fHeld[fNextNode].get() == node)
    return &fNodes[fNextNode++];
  if (fNodeIndex.empty())
    for (size_t k = 0; k < fHeld.size(); ++k)
      fNodeIndex.emplace(fHeld[k].get(), static_cast<uint32_t>(k));
  const auto at = fNodeIndex.find(node);
  if (at == fNodeIndex.end())
    return nullptr;
  fNextNode = at->second + 1;
  return &fNodes[at->second];
}

// Files a resolved value in its category and appends the index pair. A date or display text that
// comes with it replaces the one there; without one, the text made by DisplayOf stays.
void FilterSet::AddValue(uint16_t c, NodeValue&& value, ValueList& out) {
  FilterCategory& category = fCategories[c];
  const uint32_t i = category.FindOrAddValue(value.text);
  FilterValue& stored = category.values[i];
  if (value.hasDate)
    stored.date = value.date;
  if (!value.display.IsEmpty())
    stored.display = value.display;
  out.emplace_back(c, i);
}

// The reading is reused until the categories change. The memo goes with it, as its ids start with
// category numbers that may now mean other categories.
const FilterReading& FilterSet::CollectReading() {
  if (fReadingStale || fReading.generation != fCategoriesGeneration ||
      fReading.categories.size() != fCategories.size()) {
    fReading = Reading();
    fReadingStale = false;
    fMemo.clear();
  }
  return fReading;
}

// Values new to a category are added but not counted; counting is left to RecordCollected, so that
// TestNode can use this without recording. Metadata that is not good is requested on the way.
void FilterSet::Collect(const FilterNodeRef& node, ValueList& out) {
  out.clear();
  const FilterReading& reading = CollectReading();
  // The memo holds value indexes, which point at other values once a sort has moved them.
  if (fMemoOrder != fValueOrder) {
    fMemo.clear();
    fMemoOrder = fValueOrder;
  }
  fFound.Clear();
  bool metadataRead = false;
  NodeReads reads(node, PartsOf(reading), true);
  for (uint16_t c = 0; c < reading.categories.size(); ++c)
    ReadValues(reading.categories[c], c, reads, fFound, metadataRead);
  // Most items share their values: each one read is resolved into the
  // category's value once, not again for every item that holds it.
  for (const FoundFilterValue& value : fFound) {
    // Stays null for a per-node value, which must not be remembered for other nodes.
    int64_t* resolved = nullptr;
    if (!IsPerNode(value)) {
      ValueId(value, fMemoKey);
      resolved = &fMemo.try_emplace(fMemoKey, FoundFilterValues::kUnresolved).first->second;
      if (*resolved != FoundFilterValues::kUnresolved) {
        if (*resolved >= 0)
          out.emplace_back(value.category, static_cast<uint32_t>(*resolved));
        continue;
      }
    }
    NodeValue shown;
    const Shown r = Resolve(fCategories[value.category], value, node, shown);
    if (r != kShown) {
      if (r == kNotShown && resolved != nullptr)
        *resolved = FoundFilterValues::kNoValue;
      continue;
    }
    AddValue(value.category, std::move(shown), out);
    // AddValue has just appended the pair, so its index is the last one in out.
    if (resolved != nullptr)
      *resolved = out.back().second;
  }
}

void FilterSet::FindCheckedCategories(std::vector<uint16_t>& out) const {
  out.clear();
  for (uint16_t c = 0; c < fCategories.size(); ++c)
    if (fCategories[c].HasCheckedValue())
      out.push_back(c);
}

// Has to follow a change of checks or categories: while checks are held, Passes goes by this list
// and would overlook a category checked since.
void FilterSet::ChecksChanged() {
  if (fHeld > 0)
    FindCheckedCategories(fHeldChecked);
}

// Holds may nest. The outermost one builds the list, ChecksChanged keeps it right, and the set
// must outlive the hold.
FilterSet::HeldChecks::HeldChecks(FilterSet& set) : fSet(set) {
  if (fSet.fHeld++ == 0)
    fSet.FindCheckedCategories(fSet.fHeldChecked);
}

FilterSet::HeldChecks::~HeldChecks() { --fSet.fHeld; }

// A node passes when it holds a checked value in each category that has a check. With the labels
// Red and Blue and the rating 5 checked, a red picture rated 5 passes and a red one rated 4 does
// not. A node without a value in a checked category fails, and without checks every node passes.
bool FilterSet::Passes(const ValueList& values) const {
  if (fHeld > 0) {
    for (const uint16_t c : fHeldChecked) {
      const std::vector<FilterValue>& checks = fCategories[c].values;
      if (std::none_of(values.begin(), values.end(), [&](const std::pair<uint16_t, uint32_t>& v) {
            return v.first == c && checks[v.second].checked;
          }))
        return false;
    }
    return true;
  }
  for (uint16_t c = 0; c < fCategories.size(); ++c) {
    const FilterCategory& category = fCategories[c];
    if (!category.HasCheckedValue())
      continue;
    bool holds = false;
    for (const auto& [vc, vi] : values)
      if (vc == c && category.values[vi].checked) {
        holds = true;
        break;
      }
    if (!holds)
      return false;
  }
  return true;
}

// Recorded values -------------------------------------------------------------------------------

namespace {

// Seven bits to a byte, the low ones first, with the top bit set where more follow: 5 takes one
// byte, 300 becomes 0xAC 0x02. The cast drops the higher bits, which the shift keeps for the next
// byte.
void PutNumber(std::vector<uint8_t>& out, uint32_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<uint8_t>(n));
}

// Leaves at behind the number read: 0xAC 0x02 gives 44 + (2 << 7) = 300. The end of the buffer is
// not tested, so at must stand at the start of a complete number.
uint32_t GetNumber(const uint8_t*& at) {
  uint32_t n = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = *at++;
    n |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0)
      return n;
  }
}

} // namespace

void FilterSet::Decode(const Record& record, ValueList& out) const {
  out.clear();
  const uint8_t* at = fValueBytes.data() + record.offset;
  const uint8_t* const end = at + record.bytes;
  while (at < end) {
    const auto category = static_cast<uint16_t>(GetNumber(at));
    // The category is read in a statement of its own, because the order in which two arguments are
    // evaluated is not fixed and the numbers would come out swapped.
    out.emplace_back(category, GetNumber(at));
  }
}

// Keeps fDeadBytes equal to the bytes no record uses, which CompactValueBytes reserves by. A
// record of 6 bytes rewritten with 4 stays in place and leaves 2 dead; rewritten with 9 it moves
// to the end and leaves 6.
void FilterSet::Encode(Record& record, const ValueList& values) {
  // Encoded at the end first: whether they fit in the record's own bytes
  // is known only then.
  const size_t start = fValueBytes.size();
  for (const auto& [c, i] : values) {
    PutNumber(fValueBytes, c);
    PutNumber(fValueBytes, i);
  }
  const auto bytes = static_cast<uint32_t>(fValueBytes.size() - start);
  if (bytes <= record.bytes) {
    std::copy(fValueBytes.begin() + static_cast<std::ptrdiff_t>(start), fValueBytes.end(),
              fValueBytes.begin() + record.offset);
    fValueBytes.resize(start);
    fDeadBytes += record.bytes - bytes;
  } else {
    fDeadBytes += record.bytes;
    record.offset = static_cast<uint32_t>(start);
  }
  // Set before the compaction below, which copies as many bytes as the record states.
  record.bytes = bytes;
  // Waits until more than half of the buffer is dead and more than 4096 bytes are, so that copying
  // the rest pays.
  if (fDeadBytes > 4096 && fDeadBytes * 2 > fValueBytes.size())
    CompactValueBytes();
}

// Copies the live bytes in the order of the records and gives each its new offset. An offset or a
// pointer into the buffer taken earlier is stale afterwards.
void FilterSet::CompactValueBytes() {
  std::vector<uint8_t> live;
  live.reserve(fValueBytes.size() - fDeadBytes);
  for (Record& record : fRecords) {
    const auto from = fValueBytes.begin() + record.offset;
    record.offset = static_cast<uint32_t>(live.size());
    live.insert(live.end(), from, from + record.bytes);
  }
  fValueBytes.swap(live);
  fDeadBytes = 0;
}

// Swapping with empty containers gives their memory back, which clear() need not do. The counts in
// the values are not touched; the caller sees to those.
void FilterSet::ClearRecords() {
  std::deque<Record>().swap(fRecords);
  fRecordIndex.Clear();
  std::vector<uint8_t>().swap(fValueBytes);
  fDeadBytes = 0;
}

// Takes back what the record added to the counts, so it has to run before the record's bytes are
// overwritten or released.
void FilterSet::Forget(const Record& record) {
  Decode(record, fDecoded);
  for (const auto& [c, i] : fDecoded)
    if (c < fCategories.size() && i < fCategories[c].values.size())
      --fCategories[c].values[i].count;
}

// The record index ---------------------------------------------------------------------------

uint32_t FilterSet::HashOf(const KelvraCore::KelvraNode* node) {
  // Node addresses differ mainly in their lower bits; the upper half of the product depends on
  // those, so neighbouring nodes spread out.
  return static_cast<uint32_t>(
      (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)) * UINT64_C(0x9E3779B97F4A7C15)) >> 32);
}

// Different nodes can share a hash, so the address in the record decides. That is why a position
// in the index must belong to an existing record.
uint32_t FilterSet::FindRecord(const KelvraCore::KelvraNode* node) const {
  return fRecordIndex.Find(HashOf(node), [&](uint32_t p) { return fRecords[p].node.get() == node; });
}

// Recording -----------------------------------------------------------------------------------

bool FilterSet::TestAndRecordNode(const FilterNodeRef& node) {
  // True means filtered out, here as in the other Test methods. A null node counts as that and is
  // not recorded.
  if (!node)
    return true;
  Collect(node, fCollected);
  return RecordCollected(node);
}

// Records a node from values found earlier, without reading it again. If the categories have
// changed since, or the node was not among those found, it is read now instead.
bool FilterSet::TestAndRecordFound(const FilterNodeRef& node, FoundFilterValues& found) {
  if (!node)
    return true;
  const FoundFilterValues::NodeEntry* entry =
      found.fGeneration == fCategoriesGeneration ? found.FindNode(node.get()) : nullptr;
  if (entry == nullptr)
    return TestAndRecordNode(node);
  // The indexes were taken for another order of the values and are worked out again; the raw keys
  // found stay good.
  if (found.fResolvedOrder != fValueOrder) {
    std::fill(found.fResolved.begin(), found.fResolved.end(), FoundFilterValues::kUnresolved);
    found.fResolvedOrder = fValueOrder;
  }
  // Read without asking: the metadata that was not good is asked for here.
  if (entry->metadataWanted)
    node->GetMetadata(nullptr, true, KelvraCore::CallbackRef(), KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
  fCollected.clear();
  for (uint32_t k = entry->offset; k < entry->offset + entry->count; ++k) {
    const uint32_t v = found.fLists[k];
    const FoundFilterValue& value = found.fValues[v];
    // Shared by the nodes that hold this value: the first one to resolve it leaves the index here,
    // and the others skip Resolve.
    int64_t& resolved = found.fResolved[v];
    const bool perNode = found.fPerNode[v];
    if (!perNode && resolved != FoundFilterValues::kUnresolved) {
      if (resolved >= 0)
        fCollected.emplace_back(value.category, static_cast<uint32_t>(resolved));
      continue;
    }
    NodeValue shown;
    const Shown r = Resolve(fCategories[value.category], value, node, shown);
    if (r != kShown) {
      if (r == kNotShown && !perNode)
        resolved = FoundFilterValues::kNoValue;
      continue;
    }
    AddValue(value.category, std::move(shown), fCollected);
    if (!perNode)
      resolved = fCollected.back().second;
  }
  return RecordCollected(node);
}

// Stores the pairs in fCollected and counts them. A node recorded before gives its old counts back
// first, so recording it again does not count it twice.
bool FilterSet::RecordCollected(const FilterNodeRef& node) {
  uint32_t position = FindRecord(node.get());
  if (position == kNoRecord) {
    position = static_cast<uint32_t>(fRecords.size());
    // Starts without bytes, so Encode appends its pairs and finds nothing to count as dead.
    fRecords.push_back(Record{node, 0, 0});
    fRecordIndex.Add(HashOf(node.get()), position, fRecords.size());
  } else {
    Forget(fRecords[position]);
    fRecords[position].node = node;
  }
  Encode(fRecords[position], fCollected);
  for (const auto& [c, i] : fCollected)
    ++fCategories[c].values[i].count;
  ++fChanges;
  return !Passes(fCollected);
}

bool FilterSet::TestNode(const FilterNodeRef& node) {
  if (!node)
    return true;
  // Without a check nothing can be hidden, so the node is not read.
  if (HasNoActiveFilter())
    return false;
  const uint32_t position = FindRecord(node.get());
  if (position != kNoRecord) {
    // Answers from the values as they were when recorded; a change to the node shows after it has
    // been recorded again.
    Decode(fRecords[position], fDecoded);
    return !Passes(fDecoded);
  }
  // Not recorded: the values are looked up without being counted. Values
  // found only here stay with no count.
  ValueList values;
  Collect(node, values);
  return !Passes(values);
}

// The last record fills the gap, so the positions stay without holes and one other index entry has
// to change.
void FilterSet::RemoveNode(const FilterNodeRef& node) {
  if (!node)
    return;
  const uint32_t position = FindRecord(node.get());
  if (position == kNoRecord)
    return;
  // Comes first, as the counts are worked out from the record's bytes.
  Forget(fRecords[position]);
  fDeadBytes += fRecords[position].bytes;
  const auto last = static_cast<uint32_t>(fRecords.size() - 1);
  fRecordIndex.Remove(HashOf(node.get()), position, last);
  if (position != last) {
    // Done before the record is moved: its hash is made from the node, which the move takes out of
    // the old place.
    fRecordIndex.Move(HashOf(fRecords[last].node.get()), last, position);
    fRecords[position] = std::move(fRecords[last]);
  }
  fRecords.pop_back();
  // Without records the buffers are released. The counts need no reset, having come down with each
  // record removed.
  if (fRecords.empty())
    ClearRecords();
  else if (fDeadBytes > 4096 && fDeadBytes * 2 > fValueBytes.size())
    CompactValueBytes();
  ++fChanges;
}

// Sets the counts to zero directly instead of decoding the records. Values and checks stay, so the
// filter applies to the nodes recorded next.
void FilterSet::ForgetAllNodes() {
  ClearRecords();
  for (FilterCategory& category : fCategories)
    for (FilterValue& value : category.values)
      value.count = 0;
  ++fChanges;
}

bool FilterSet::ClearAll() {
  bool changed = false;
  // ClearChecks stands first in the expression, so it runs for each category even after a change
  // was found.
  for (FilterCategory& category : fCategories)
    changed = category.ClearChecks() || changed;
  if (changed) {
    ++fChanges;
    ChecksChanged();
  }
  return changed;
}

// Finds the value by its key text, not by the text displayed: a rating is "3", not "3 stars".
// False means that nothing changed, which includes an unknown category or value.
bool FilterSet::SetChecked(const CString& categoryName, const CString& text, bool checked) {
  FilterCategory* category = FindCategory(categoryName.UTF8String().c_str());
  if (category == nullptr)
    return false;
  FilterValue* value = category->FindValue(text);
  if (value == nullptr)
    return false;
  bool changed = value->checked != checked;
  // Setting a check in an exclusive category clears the others, and that counts as a change even
  // if the value was checked already. Clearing a check leaves the others alone.
  if (checked && category->exclusive)
    for (FilterValue& other : category->values)
      if (&other != value && other.checked) {
        other.checked = false;
        changed = true;
      }
  value->checked = checked;
  if (changed) {
    ++fChanges;
    ChecksChanged();
  }
  return changed;
}

// Checks the ratings from n up and clears those below. Asked again for the same n, it finds
// nothing to change and clears the checks instead: with 0 to 5 listed, 3 checks 3, 4 and 5, and a
// second 3 leaves none.
bool FilterSet::SetRatingAtLeast(int32_t n) {
  FilterCategory* rating = FindCategory("rating");
  if (rating == nullptr)
    return false;
  bool changed = false;
  for (FilterValue& value : rating->values) {
    const bool want = std::atoi(value.text.UTF8String().c_str()) >= n;
    changed = changed || value.checked != want;
    value.checked = want;
  }
  if (!changed)
    changed = rating->ClearChecks();
  if (changed) {
    ++fChanges;
    ChecksChanged();
  }
  return changed;
}

// The rating has to be among the values; one that is not listed changes nothing and gives false.
// The other ratings keep their checks.
bool FilterSet::ToggleRating(int32_t n) {
  FilterCategory* rating = FindCategory("rating");
  FilterValue* value = rating != nullptr ? rating->FindValue(CString::FromUTF8(std::to_string(n))) : nullptr;
  if (value == nullptr)
    return false;
  value->checked = !value->checked;
  ++fChanges;
  ChecksChanged();
  return true;
}

bool FilterSet::ToggleLabel(const CString& name) {
  FilterCategory* labels = FindCategory("label");
  // The empty text belongs to the value for no label, which cannot be toggled by name here.
  if (labels == nullptr || name.IsEmpty())
    return false;
  for (FilterValue& value : labels->values)
    if (CollateCompare(value.text, name, false) == 0) {
      value.checked = !value.checked;
      ++fChanges;
      ChecksChanged();
      return true;
    }
  return false;
}

// The pointer goes into fCategories and is stale once SetDescriptions has replaced them.
FilterCategory* FilterSet::FindCategory(const char* name) {
  for (FilterCategory& category : fCategories)
    if (category.name.UTF8String() == name)
      return &category;
  return nullptr;
}

void FilterSet::SortValues() {
  // The records hold value indexes: each category's values are sorted
  // through a permutation, and the records are renumbered only when a
  // value moved (the panel sorts at every rebuild; a folder's values are
  // mostly in order by then).
  bool moved = false;
  // Gives, by category, the new index for each old one. It stays empty for a category already in
  // order, whose recorded indexes are then kept as they are.
  std::vector<std::vector<uint32_t>> newIndex(fCategories.size());
  for (size_t c = 0; c < fCategories.size(); ++c) {
    FilterCategory& category = fCategories[c];
    const std::vector<uint32_t> order = SortedValueOrder(category.kind, category.values);
    if (order.empty()) {
      if (category.fIndex.size() != category.values.size())
        category.Reindex();
      continue;
    }
    moved = true;
    std::vector<FilterValue> sorted;
    sorted.reserve(category.values.size());
    newIndex[c].assign(order.size(), 0);
    for (uint32_t i = 0; i < order.size(); ++i) {
      // order tells which old index a place takes its value from, newIndex is the reverse: the
      // order 1, 2, 0 gives 2, 0, 1.
      newIndex[c][order[i]] = i;
      sorted.push_back(std::move(category.values[order[i]]));
    }
    category.values.swap(sorted);
    category.Reindex();
  }
  if (!moved) {
    ++fChanges;
    return;
  }
  ++fValueOrder;
  // Every record is encoded afresh, into bytes of its own size.
  std::vector<uint8_t> old;
  // A new index may need another number of bytes, as 100 takes one and 200 takes two, so the old
  // bytes are set aside and read from there.
  old.swap(fValueBytes);
  fDeadBytes = 0;
  for (Record& record : fRecords) {
    ValueList& values = fDecoded;
    values.clear();
    const uint8_t* at = old.data() + record.offset;
    const uint8_t* const end = at + record.bytes;
    while (at < end) {
      const auto c = static_cast<uint16_t>(GetNumber(at));
      uint32_t i = GetNumber(at);
      if (c < newIndex.size() && i < newIndex[c].size())
        i = newIndex[c][i];
      values.emplace_back(c, i);
    }
    // With no bytes of its own the record is appended to the new buffer and adds nothing to
    // fDeadBytes. So Encode cannot start a compaction while later records still have offsets into
    // the old bytes.
    record.offset = 0;
    record.bytes = 0;
    Encode(record, values);
  }
  ++fChanges;
}

// The default descriptions ----------------------------------------------------------------------

std::vector<FilterDescription> DefaultFilterDescriptions() {
  // The names do more than label: "filetype" and "date-modified" decide how a value is read, and
  // "rating" and "label" are what the rating and label methods look for.
  const auto make = [](const char* name, const char* display, int32_t type, const char* ns,
                       const char* property) {
    FilterDescription d;
    d.name = CString(name);
    d.displayName = CString(display);
    d.filterType = type;
    d.xmpNamespace = CString(ns);
    d.xmpProperty = CString(property);
    return d;
  };
  std::vector<FilterDescription> out;
  out.push_back(make("label", "$$$/Kelvra/FilterTab/Category/Labels=Labels", kFilterLabel, kXMP_NS_XMP, "Label"));
  FilterDescription rating =
      make("rating", "$$$/Kelvra/FilterTab/Category/Ratings=Ratings", kFilterRating, kXMP_NS_XMP, "Rating");
  // As a closed list, these are offered in this order even when no node has them. A rating of -1
  // joins when a node holds it and sorts behind them.
  for (const char* value : {"0", "1", "2", "3", "4", "5"})
    rating.closedValueList.emplace_back(value);
  out.push_back(rating);
  // Needs no XMP property: SetDescriptions gives it the document kind key because of its name.
  out.push_back(make("filetype", "$$$/Kelvra/FilterTab/Category/FileType=File Type", kFilterString, "", ""));
  out.push_back(make("keywords", "$$$/Kelvra/FilterTab/Category/Keywords=Keywords", kFilterStringList, kXMP_NS_DC,
                     "subject"));
  out.push_back(make("date-created", "$$$/Kelvra/FilterTab/Category/DateCreated=Date Created", kFilterDate,
                     kXMP_NS_XMP, "CreateDate"));
  out.push_back(make("date-modified", "$$$/Kelvra/FilterTab/Category/DateModified=Date Modified", kFilterDate,
                     kXMP_NS_XMP, "ModifyDate"));
  // The property named does not decide the value here or for the aspect ratio: ReadValues derives
  // both from the width and height among the quick values.
  out.push_back(make("orientation", "$$$/Kelvra/FilterTab/Category/Orientation=Orientation", kFilterOrientation,
                     kXMP_NS_TIFF, "Orientation"));
  out.push_back(make("aspect-ratio", "$$$/Kelvra/FilterTab/Category/AspectRatio=Aspect Ratio", kFilterDimensions,
                     kXMP_NS_EXIF, "PixelXDimension"));
  // From here on the values come from the metadata through the property named, since these are
  // strings and numbers that name one.
  out.push_back(make("iso", "$$$/Kelvra/FilterTab/Category/ISO=ISO Speed Ratings", kFilterNumber, kXMP_NS_EXIF,
                     "ISOSpeedRatings"));
  out.push_back(make("exposure-time", "$$$/Kelvra/FilterTab/Category/ExposureTime=Exposure Time", kFilterNumber,
                     kXMP_NS_EXIF, "ExposureTime"));
  out.push_back(make("aperture", "$$$/Kelvra/FilterTab/Category/Aperture=Aperture Value", kFilterNumber,
                     kXMP_NS_EXIF, "FNumber"));
  out.push_back(make("focal-length", "$$$/Kelvra/FilterTab/Category/FocalLength=Focal Length", kFilterNumber,
                     kXMP_NS_EXIF, "FocalLength"));
  out.push_back(make("model", "$$$/Kelvra/FilterTab/Category/Model=Model", kFilterString, kXMP_NS_TIFF, "Model"));
  return out;
}

// Criteria set by others before this call are kept.
void InstallDefaultFilterCriteria() {
  if (KelvraCore::GetFilterCriteria().empty())
    KelvraCore::SetFilterCriteria(DefaultFilterDescriptions());
}

} // namespace KelvraUI
