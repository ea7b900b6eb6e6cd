//===- application/filter/FilterSet.h - The content's filter categories ---===//
//
// A FilterSet is what the Filter panel shows and what the content pane
// tests its items against: an ordered list of categories (ratings, labels,
// file types, keywords, dates ...), each with the values found among the
// items shown, how many items hold each value, and which values the user
// checked.
//
// The categories come from the filter descriptions of the content's node
// (KelvraNode::GetFilterCriteria, the process-wide list that
// InstallDefaultFilterCriteria fills at start). An item passes when, in
// every category with a checked value, it holds one of the checked values
// (AND across categories, OR within one); in a category whose description
// is exclusive, checking a value unchecks the others.
//
// The set records each item's values as it is tested (TestAndRecordNode)
// and forgets them with RemoveNode, so the counts always describe the items
// the pane holds. It does not own the nodes: it keys its records by node
// and keeps a reference to each recorded node until it forgets it.
//
// Main thread only, but for FoundFilterValues::Find: the values of a batch
// of nodes are found on another thread from a copy of the categories
// (FilterSet::Reading), and the set turns them into its values and counts
// (TestAndRecordFound) on its own.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_FILTER_FILTERSET_H
#define APPLICATION_FILTER_FILTERSET_H

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/runtime/PlaceIndex.h"
#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {
class KelvraNode;
class PacketProperties;
struct FilterDescription;
} // namespace KelvraCore

namespace KelvraUI {

using FilterNodeRef = boost::shared_ptr<KelvraCore::KelvraNode>;

extern Tarvo::CString* sDocumentKindKey;
extern Tarvo::CString* sFolderLabel;
/// Builds whichever of the two shared strings is missing.
void InitFilterTabStrings();

/// One value of a category.
struct FilterValue {
  /// The value as the category keys it ("4" for four stars, a label's name,
  /// a keyword ...).
  Tarvo::CString text;
  /// A predefined value of the category, added before the found ones.
  bool fixed = false;
  XMP_DateTime date;
  /// The text the panel shows; the key text when empty.
  Tarvo::CString display;
  bool checked = false;
  /// Recorded items that hold the value.
  int32_t count = 0;

  const Tarvo::CString& DisplayText() const { return display.IsEmpty() ? text : display; }
};

bool IsUnfixedFilterValue(const FilterValue& value);
/// a before b in the collation of the interface language (case counted).
bool FilterValueTextLess(const FilterValue& a, const FilterValue& b);
/// a's date later than b's (time zones not compared).
bool FilterValueDateLater(const FilterValue& a, const FilterValue& b);

/// Category kind of the date categories.
constexpr int32_t kDateFilterCategory = 1;
/// Sorts a category's values as the panel does after a refresh.
void SortFilterValues(int32_t kind, std::vector<FilterValue>& values);

/// The filter types of a description.
enum FilterType : int32_t {
  kFilterUnknown = 0,
  kFilterDate = 1,
  kFilterString = 2,
  kFilterStringList = 3,
  kFilterLabel = 4,
  kFilterRating = 5,
  kFilterDimensions = 6,
  kFilterNumber = 7,
  kFilterOrientation = 8,
};

class FilterCategory {
public:
  /// Localised text shown in the panel and its menus.
  Tarvo::CString label;
  /// Key text ("rating", "label", "filetype" ...).
  Tarvo::CString name;
  /// kDateFilterCategory for the date categories, else 0.
  int32_t kind = 0;
  /// The property the values come from; the "filetype" category's is
  /// *sDocumentKindKey.
  Tarvo::CString propertyKey;
  std::vector<FilterValue> values;
  int32_t filterType = kFilterUnknown;
  bool exclusive = false;
  Tarvo::CString xmpNamespace;
  Tarvo::CString xmpProperty;

  /// Sorts the values (dates latest first; else the found values after the
  /// predefined ones, by text). The value lookup follows.
  void SortValues();
  bool HasCheckedValue() const;
  /// The value of the key text; null when the category has none.
  FilterValue* FindValue(const Tarvo::CString& text);
  /// The index of the key text's value, adding it when missing.
  uint32_t FindOrAddValue(const Tarvo::CString& text);
  /// Unchecks every value; true when one was checked.
  bool ClearChecks();

private:
  friend class FilterSet;
  void Reindex();
  std::unordered_map<std::string, uint32_t> fIndex;
  /// The shown texts of the property's stored values: formatting a value
  /// costs far more than finding it, and a folder holds few of them.
  mutable std::unordered_map<std::string, Tarvo::CString> fDisplayCache;
};

/// What the values of nodes are read from in each category of a set: a
/// copy of its descriptions, for a thread of its own.
struct FilterReading {
  struct Category {
    std::string name;
    int32_t filterType = 0;
    std::string xmpNamespace;
    std::string xmpProperty;
    bool documentKind = false;
    bool parentFolder = false;
    bool needsMetadata = false;
  };
  std::vector<Category> categories;
  /// The set's categories when the copy was made (FilterSet::GetCategoriesGeneration).
  uint32_t generation = 0;
};

/// A value a node holds in a category as read, before it is one of the
/// category's values: its key, or what its shown text is made from.
struct FoundFilterValue {
  enum Source : uint8_t {
    kKey,      // the value's key text
    kDay,      // a day's key, with the day
    kMimeType, // a MIME type, shown as its kind
    kStored,   // a stored metadata value, shown as the property shows it
    kParent,   // the head of the item's URI, shown as the parent's name
  };
  uint16_t category = 0;
  Source source = kKey;
  std::string key;
  XMP_DateTime day;
};

/// The values read of one node: kept from node to node, their keys'
/// buffers reused, so that a value most nodes share is compared where it
/// was read and copied only when it is new.
class FoundValueList {
public:
  void Clear() { fCount = 0; }
  /// A value added at the end, of the category and source, its key empty.
  FoundFilterValue& Add(uint16_t category, FoundFilterValue::Source source) {
    if (fCount == fValues.size())
      fValues.emplace_back();
    FoundFilterValue& v = fValues[fCount++];
    v.category = category;
    v.source = source;
    v.key.clear();
    v.day = XMP_DateTime();
    return v;
  }
  size_t size() const { return fCount; }
  FoundFilterValue* begin() { return fValues.data(); }
  FoundFilterValue* end() { return fValues.data() + fCount; }

private:
  std::vector<FoundFilterValue> fValues;
  size_t fCount = 0;
};

/// The values of a batch of nodes in every category, found on a thread of
/// their own (Find): each distinct value once, and each node's list of
/// them in the order the set counts them. The set turns a value into one
/// of its own once a batch, on its own thread (FilterSet::TestAndRecordFound).
class FoundFilterValues {
public:
  /// Reads the values of the nodes (any thread): what the nodes' infosets
  /// hold now, without asking for more.
  static std::unique_ptr<FoundFilterValues> Find(const FilterReading& reading,
                                                 const std::vector<boost::shared_ptr<KelvraCore::KelvraNode>>& nodes);
  /// Find for nodes whose stored metadata is not read yet (any thread):
  /// the properties the categories need are read from the store's packets
  /// together, without building each packet's tree; a packet only the
  /// whole parse reads is loaded into its node as
  /// KelvraNode::LoadStoredMetadata loads it. The values are Find's.
  static std::unique_ptr<FoundFilterValues> ReadStoredAndFind(
      const FilterReading& reading, const std::vector<boost::shared_ptr<KelvraCore::KelvraNode>>& nodes);
  uint32_t Generation() const { return fGeneration; }
  size_t NodeCount() const { return fNodes.size(); }
  /// Main thread: starts fetching the cache records of the node `ahead`
  /// places after the one FindNode found last (the records its counting
  /// reads again), for a counting pass in the batch's order; no other
  /// effect.
  void PrefetchAhead(size_t ahead) const;
  size_t DistinctValueCount() const { return fValues.size(); }

private:
  friend class FilterSet;
  static std::unique_ptr<FoundFilterValues> Find(
      const FilterReading& reading, const std::vector<boost::shared_ptr<KelvraCore::KelvraNode>>& nodes,
      const std::vector<std::unique_ptr<KelvraCore::PacketProperties>>* stored);
  struct NodeEntry {
    uint32_t offset = 0;
    uint32_t count = 0;
    /// The metadata was not good yet: the set asks for it.
    bool metadataWanted = false;
    /// Where the node's cache element and its infosets lay when the
    /// values were found: addresses to fetch ahead, never read.
    std::array<const void*, 3> records{};
  };
  /// The entry of a node; null when the batch does not hold it. The
  /// nodes are mostly asked for in the batch's order: the one after the
  /// last found is tried first, the others looked up by address.
  const NodeEntry* FindNode(const KelvraCore::KelvraNode* node) const;

  uint32_t fGeneration = 0;
  std::vector<FoundFilterValue> fValues;
  /// Values whose shown text is made for each node (a parent found without
  /// a URI head): they are not resolved once for the batch.
  std::vector<bool> fPerNode;
  /// Each node's values, as indexes into fValues.
  std::vector<uint32_t> fLists;
  /// The entries, in the order of fHeld.
  std::vector<NodeEntry> fNodes;
  /// The nodes, held so that no other node takes one's address meanwhile.
  std::vector<boost::shared_ptr<KelvraCore::KelvraNode>> fHeld;
  // Main thread (FindNode): the place to try first, and the entries by
  // address, made at the first node not found there.
  mutable size_t fNextNode = 0;
  mutable std::unordered_map<const KelvraCore::KelvraNode*, uint32_t> fNodeIndex;
  // Main thread: each value as a category's value index (kUnresolved, or
  // kNoValue when it shows nothing), valid while the set's value order is
  // fResolvedOrder.
  static constexpr int64_t kUnresolved = -1;
  static constexpr int64_t kNoValue = -2;
  std::vector<int64_t> fResolved;
  uint32_t fResolvedOrder = 0;
};

class FilterSet {
public:
  /// An empty set: no categories, every node passes.
  FilterSet();
  virtual ~FilterSet();
  FilterSet(const FilterSet&) = delete;
  FilterSet& operator=(const FilterSet&) = delete;

  // Content ------------------------------------------------------------------------------

  /// Builds the categories for the content of the node from its filter
  /// descriptions; a container node's content also gets the "parent-folder"
  /// category. Checks of a category the node offers again are kept; the
  /// recorded counts are forgotten.
  void SetNode(const FilterNodeRef& node);
  /// Builds the categories from the descriptions, as SetNode does.
  void SetDescriptions(const std::vector<KelvraCore::FilterDescription>& descriptions,
                       bool withParentFolder);
  const FilterNodeRef& GetNode() const { return fNode; }

  // Testing ------------------------------------------------------------------------------

  /// True when no category has a checked value.
  bool HasNoActiveFilter() const;
  /// Records the node's values (replacing what was recorded for it) and
  /// answers true when the node is filtered out.
  bool TestAndRecordNode(const FilterNodeRef& node);
  /// As TestAndRecordNode, with the node's values as a batch found them;
  /// a node the batch does not hold, or a batch of other categories, is
  /// read here.
  bool TestAndRecordFound(const FilterNodeRef& node, FoundFilterValues& found);
  /// Starts fetching what recording the node looks up first, for a
  /// TestAndRecord call to come; no other effect.
  void PrefetchRecord(const KelvraCore::KelvraNode* node) const { fRecordIndex.Prefetch(HashOf(node)); }
  /// What the values of nodes are read from now.
  FilterReading Reading() const;
  /// Changes when the categories are built anew: a number no other set had.
  uint32_t GetCategoriesGeneration() const { return fCategoriesGeneration; }
  /// True when the node is filtered out; records nothing.
  bool TestNode(const FilterNodeRef& node);
  /// While one lives, the set finds which categories have checks once (and
  /// again at each change of checks through the set), not for every node
  /// it tests: a pane holds one over the tests of all its items. Checks
  /// written into the categories directly meanwhile are not seen.
  class HeldChecks {
  public:
    explicit HeldChecks(FilterSet& set);
    ~HeldChecks();
    HeldChecks(const HeldChecks&) = delete;
    HeldChecks& operator=(const HeldChecks&) = delete;

  private:
    FilterSet& fSet;
  };
  /// The node leaves every value of every category.
  void RemoveNode(const FilterNodeRef& node);
  /// Forgets every recorded node; the checks stay.
  void ForgetAllNodes();
  int32_t RecordedNodeCount() const { return static_cast<int32_t>(fRecords.size()); }

  // Choosing ---------------------------------------------------------------------------

  /// Unchecks every value of every category; true when one was checked.
  bool ClearAll();
  /// Checks or unchecks the value of a category; in an exclusive category
  /// checking it unchecks the others. False when there is no such value or
  /// nothing changed.
  bool SetChecked(const Tarvo::CString& category, const Tarvo::CString& value, bool checked);
  /// In "rating", checks every value of n or more and unchecks the rest;
  /// when that changed nothing, unchecks every value instead. True when a
  /// check changed.
  bool SetRatingAtLeast(int32_t n);
  /// Inverts the check of rating n; true when there is such a value.
  bool ToggleRating(int32_t n);
  /// Inverts the check of the label of that name (locale-aware comparison);
  /// true when there is such a value.
  bool ToggleLabel(const Tarvo::CString& name);

  // Categories --------------------------------------------------------------------------

  /// The categories to change: what Collect reads of them is made again.
  std::vector<FilterCategory>& Categories() {
    fReadingStale = true;
    return fCategories;
  }
  const std::vector<FilterCategory>& Categories() const { return fCategories; }
  /// The category of the name; null when there is none.
  FilterCategory* FindCategory(const char* name);
  /// Sorts every category's values.
  void SortValues();

  // State ------------------------------------------------------------------------------

  /// While set, the content pane records values even when it would not.
  bool IsRecording() const { return fRecording; }
  void SetRecording(bool on) { fRecording = on; }
  /// 2 after a change of checks that the content has not seen yet.
  int32_t GetState() const { return fState; }
  void SetState(int32_t state) { fState = state; }
  /// Goes up at every change of the values, their counts or the checks.
  uint32_t GetChangeCount() const { return fChanges; }

  /// The values a node holds in a category, as key texts with their
  /// display texts and dates (exposed for the panel's tests and tools).
  struct NodeValue {
    Tarvo::CString text;
    Tarvo::CString display;
    XMP_DateTime date;
    bool hasDate = false;
  };
  /// What a category's values are read from.
  static FilterReading::Category ReadingOf(const FilterCategory& category);

private:
  /// Pairs of category index and value index.
  using ValueList = std::vector<std::pair<uint16_t, uint32_t>>;
  /// A recorded node. Its values lie in fValueBytes from offset on, each
  /// pair as two variable-length numbers (7 bits a byte, low bits first):
  /// a folder's values are few, so most numbers take one byte.
  struct Record {
    FilterNodeRef node;
    uint32_t offset = 0;
    uint32_t bytes = 0;
  };
  static constexpr uint32_t kNoRecord = Tarvo::PlaceIndex::kNone;

  void Forget(const Record& record);
  bool Passes(const ValueList& values) const;
  /// The categories that have a checked value, in order.
  void FindCheckedCategories(std::vector<uint16_t>& out) const;
  /// A check changed through the set: the held categories follow.
  void ChecksChanged();
  void Collect(const FilterNodeRef& node, ValueList& out);
  /// Reading() for Collect, made again when the categories changed.
  const FilterReading& CollectReading();
  /// What a value read shows in the category: kShown (into v), kNotShown,
  /// or kNotShownForThisNode when another node with the same value may
  /// show it. Fills the category's caches of shown texts.
  enum Shown { kShown, kNotShown, kNotShownForThisNode };
  static Shown Resolve(const FilterCategory& category, const FoundFilterValue& found, const FilterNodeRef& node,
                       NodeValue& v);
  /// Adds the value (when it shows one) to the category's and to out.
  void AddValue(uint16_t c, NodeValue&& value, ValueList& out);
  /// Records the node with its collected values (fCollected): the answer
  /// of TestAndRecordNode.
  bool RecordCollected(const FilterNodeRef& node);
  void Decode(const Record& record, ValueList& out) const;
  /// Stores the values as the record's, in its own bytes when they fit.
  void Encode(Record& record, const ValueList& values);
  /// Moves the live records' bytes together once most are dead.
  void CompactValueBytes();
  void ClearRecords();

  /// The index's hash of a node: the top half of its mixed address (nodes
  /// lie at multiples of their size, which the low bits keep).
  static uint32_t HashOf(const KelvraCore::KelvraNode* node);
  uint32_t FindRecord(const KelvraCore::KelvraNode* node) const;

  FilterNodeRef fNode;
  std::vector<FilterCategory> fCategories;
  /// In no order; a removed record's place takes the last one.
  std::deque<Record> fRecords;
  Tarvo::PlaceIndex fRecordIndex;
  std::vector<uint8_t> fValueBytes;
  /// Bytes of fValueBytes that no record points at.
  size_t fDeadBytes = 0;
  FilterReading fReading;
  bool fReadingStale = true;
  /// Collect's values read, each (ValueId) as a category's value index, or
  /// FoundFilterValues::kNoValue when it shows nothing: valid for the
  /// categories of fReading while the value order is fMemoOrder.
  std::unordered_map<std::string, int64_t> fMemo;
  uint32_t fMemoOrder = 0;
  // Scratch lists, kept for their room.
  FoundValueList fFound;
  std::string fMemoKey;
  ValueList fCollected;
  mutable ValueList fDecoded;
  /// The HeldChecks alive, and the categories with checks they found.
  int32_t fHeld = 0;
  std::vector<uint16_t> fHeldChecked;
  bool fRecording = false;
  uint32_t fCategoriesGeneration = 0;
  /// Goes up when values may have moved (a sort, new categories).
  uint32_t fValueOrder = 0;
  int32_t fState = 0;
  uint32_t fChanges = 0;
};

/// The filter descriptions the file-system folders offer: labels, ratings,
/// file types, keywords, the creation and modification dates, orientation,
/// aspect ratio and the camera's values.
std::vector<KelvraCore::FilterDescription> DefaultFilterDescriptions();
/// Stores them as the process-wide filter list when that list is empty.
void InstallDefaultFilterCriteria();

} // namespace KelvraUI

#endif
