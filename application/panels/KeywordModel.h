//===- application/panels/KeywordModel.h - The process-wide keyword tree ---===//
//
// One tree of keywords serves every Keywords panel of the process. A node
// with children is what the keyword files call a set; every node can be
// checked on files. The root ("Root", never shown or written) is made on
// the first GetKeywordRoot, from the keyword set file or the default sets,
// and lives until the process ends.
//
// Parents hold their children and children their parent, both counted;
// RemoveChild takes a subtree apart level by level so that its nodes are
// freed.
//
// Siblings are ordered by the interface language's collation (case counts,
// digit runs by value) with the Other Keywords set last; names are the
// same for de-duplication when they match byte for byte with ASCII letters
// folded.
//
// Listeners are the open Keywords lists and panes; a broadcast calls each
// one's HandleOther synchronously, in registration order.
//
// Main thread only, without locks.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_KEYWORDMODEL_H
#define APPLICATION_PANELS_KEYWORDMODEL_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/runtime/CMessage.h"
#include "framework/runtime/RCObject.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CMessenger;
} // namespace Tarvo

namespace KelvraUI {

class BaseKeywordNode;
using KeywordNodeRef = RCPtr<BaseKeywordNode>;
using KeywordNodeList = std::vector<KeywordNodeRef>;

class BaseKeywordNode : public RCObject {
public:
  BaseKeywordNode(const Tarvo::CString& name, bool persistent, const KeywordNodeRef& parent,
                  bool disclosed, bool excluded);
  ~BaseKeywordNode() override;

  // Structure -------------------------------------------------------------------------------
  /// Appends child and makes this its parent; no sorting, and a former
  /// parent keeps its entry.
  void AddChild(const KeywordNodeRef& child);
  /// Takes child's subtree apart, then removes every entry pointing to it.
  void RemoveChild(const KeywordNodeRef& child);
  /// Sorts the children and each child's children; deeper levels keep
  /// their order.
  void SortChildren();
  /// Sorts this node's children only.
  void SortOwnChildren();
  /// Removes every child named like the one before it (sorted children).
  void RemoveDuplicateChildren();
  void SetDisclosed(bool value, bool recursive);

  bool HasChildren() const { return children && !children->empty(); }
  /// Empty when there are none.
  const KeywordNodeList& Children() const;
  /// The first child named the same (ASCII letters without case); null.
  KeywordNodeRef FindChild(const Tarvo::CString& name) const;

  // Files (KeywordFiles.cpp) ------------------------------------------------------------------
  /// The keyword set document of this node as the root.
  Tarvo::CString AsXml() const;
  /// Appends this node and its persistent descendants at depth (0: the
  /// document frame around the children).
  void WriteXml(std::string& text, int depth) const;
  /// The keyword text of this node as the root.
  Tarvo::CString AsText() const;
  void WriteText(std::string& text, int depth) const;
  /// Merges tab-indented keyword text into this node.
  void ReadText(const Tarvo::CString& text);

  Tarvo::CString name;
  std::unique_ptr<KeywordNodeList> children;
  bool persistent = true;
  bool editing = false;
  bool disclosed = false;
  bool excluded = false;
  KeywordNodeRef parent;
};

/// A new node that is not yet its parent's child.
KeywordNodeRef CreateKeywordNode(const Tarvo::CString& name, bool persistent,
                                 const KeywordNodeRef& parent, bool disclosed, bool excluded);

/// The sibling order: Other Keywords last, else the collation.
bool KeywordNodeLess(const KeywordNodeRef& a, const KeywordNodeRef& b);
/// Byte for byte with A to Z folded to lower case.
bool KeywordNodeSameName(const Tarvo::CString& a, const Tarvo::CString& b);
/// Frees a tree whose nodes hold each other: every top-level subtree is
/// taken apart.
void TakeApartKeywordTree(const KeywordNodeRef& root);
/// The localised name of the set that holds keywords found in files.
Tarvo::CString OtherKeywordsName();
bool IsOtherKeywordsName(const Tarvo::CString& name);

// The process-wide tree -----------------------------------------------------------------------
/// Loads the keyword set file (or builds the defaults) on first use.
KeywordNodeRef GetKeywordRoot();
/// Puts root in place of the tree (import with replace; tests).
void SetKeywordRoot(const KeywordNodeRef& root);
/// Whether a root exists yet.
bool HasKeywordRoot();
bool HasUnsavedKeywords();
void SetKeywordsNeedSaving(bool changed);
/// Forgets the tree and the changed flag, so that the next GetKeywordRoot
/// loads again (tests).
void ForgetKeywordRoot();

// Operations ----------------------------------------------------------------------------------
class PKeywordsList;
/// Moves node under newParent, sorted, both persistent; false when either
/// is null. Marks the tree changed in every case.
bool MoveKeywordNode(PKeywordsList* list, const KeywordNodeRef& node,
                     const KeywordNodeRef& newParent);
/// Makes node and its ancestors below the root persistent.
void MakeKeywordPersistent(PKeywordsList* list, const KeywordNodeRef& node);
/// Renames node from typed text; brackets around it exclude the node.
void RenameKeywordNode(PKeywordsList* list, const KeywordNodeRef& node,
                       const Tarvo::CString& typed);
/// Adds the "|"-separated path under the root, re-using nodes of the same
/// name; true when a node was made.
bool AddKeywordPath(PKeywordsList* list, const Tarvo::CString& path, bool persistent,
                    bool disclosed, bool excluded);
/// The names below the root joined with "|".
Tarvo::CString GetKeywordPath(const KeywordNodeRef& node);

// Notices -------------------------------------------------------------------------------------

/// How many selected nodes carry one key: a plain keyword ("Paris") or a
/// keyword path with "|" before, between and after its names
/// ("|Places|Paris|").
struct KeywordCount {
  Tarvo::CString key;
  int32_t count = 0;
  /// Set while a result is applied, once a row took the entry.
  uint8_t used = 0;
};

/// Calculated check states of the keywords for a selection: counts sorted
/// by key with the case-insensitive collation; the summary is the
/// selection's flat keywords, sorted and joined.
struct KeywordValues {
  /// The nodes covered, those without readable metadata included; -1 in
  /// plain notices.
  int32_t nodeCount = -1;
  std::vector<KeywordCount> counts;
  Tarvo::CString summary;
};

class KeywordMessage : public Tarvo::CMessage {
public:
  /// A notice: node count -1.
  explicit KeywordMessage(Tarvo::CObjID id) : Tarvo::CMessage(id) {}
  /// A result; run names the calculation that made it.
  KeywordMessage(Tarvo::CObjID id, const KeywordValues& values, uint64_t run = 0)
      : Tarvo::CMessage(id), fValues(values), fRun(run) {}
  KeywordMessage(const KeywordMessage& other) = default;
  ~KeywordMessage() override;
  Tarvo::CMessage* Clone() const override { return new KeywordMessage(*this); }

  const KeywordValues& Values() const { return fValues; }
  uint64_t Run() const { return fRun; }

private:
  KeywordValues fValues;
  uint64_t fRun = 0;
};

namespace KeywordNotes {
Tarvo::CObjID ListRebuild();
Tarvo::CObjID ListRefresh();
Tarvo::CObjID UpdateDisclosure();
Tarvo::CObjID ListRedraw();
Tarvo::CObjID ListRetrievedMetadata();
} // namespace KeywordNotes

void AddKeywordListener(Tarvo::CMessenger* listener);
/// Removes the first entry equal to listener.
void RemoveKeywordListener(Tarvo::CMessenger* listener);
/// Not to be called from a listener's HandleOther to add or remove one.
void BroadcastKeywordMessage(const Tarvo::CMessage& message);

} // namespace KelvraUI

#endif
