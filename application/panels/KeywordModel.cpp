//===- application/panels/KeywordModel.cpp - The process-wide keyword tree -===//
#include "application/panels/KeywordModel.h"

#include <algorithm>
#include <string>

#include "application/panels/KeywordFiles.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/UILanguage.h"
#include "framework/runtime/CMessenger.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

/// The tree's one owner, which takes it apart when the program ends.
struct KeywordTree {
  // Parent and child nodes count references to each other, so letting go of the root alone would
  // free nothing; the destructor has to break those cycles first.
  KeywordNodeRef root;
  ~KeywordTree() { TakeApartKeywordTree(root); }
};
KeywordTree gTree;
// An alias of gTree.root: whatever is assigned through this name is what the destructor of gTree
// takes apart at exit.
KeywordNodeRef& gRoot = gTree.root;
bool gChanged = false;
std::vector<Tarvo::CMessenger*> gListeners;

// Lets Children() return a reference for a node without a list. It is destroyed before gTree at
// exit, which does no harm because TakeApartKeywordTree calls Children() only after HasChildren()
// has said yes.
const KeywordNodeList kNoChildren;

// The keyword tree is saved by the preference store's flush, so a changed tree marks the store
// dirty too. Does nothing while there is no preference store.
void MarkPreferencesDirty() {
  if (PPreferences* preferences = GetPreferences())
    preferences->MarkDirty();
}

// True for empty text as well, which is how AddKeywordPath drops empty path segments. Only spaces
// count as blank; a tab does not.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

} // namespace

// Nodes ---------------------------------------------------------------------------------------

BaseKeywordNode::BaseKeywordNode(const CString& nodeName, bool isPersistent,
                                 const KeywordNodeRef& nodeParent, bool isDisclosed,
                                 bool isExcluded)
    : name(nodeName), persistent(isPersistent), disclosed(isDisclosed), excluded(isExcluded),
      parent(nodeParent) {}

// Freeing a node may free a long chain of others (a subtree, or the
// ancestors that its parent link kept). They are freed here one at a time
// from a work list: a node that only the list still holds gives up its
// children and parent to the list before it goes, so no destructor runs
// inside another.
BaseKeywordNode::~BaseKeywordNode() {
  // Swapping leaves this node's own list empty, so the member's destructor that runs afterwards
  // has no nodes left to release.
  KeywordNodeList doomed;
  if (children)
    doomed.swap(*children);
  if (parent) {
    doomed.push_back(parent);
    parent = KeywordNodeRef();
  }
  while (!doomed.empty()) {
    KeywordNodeRef node = doomed.back();
    doomed.pop_back();
    // After the pop, the local reference is one count. A higher count means that someone else
    // holds the node or that it is in the list again: a parent pushed by two children is skipped
    // at the first pop and handled at the second, when its count is down to 1.
    if (node->RefCount() != 1)
      continue;
    if (node->children) {
      doomed.insert(doomed.end(), node->children->begin(), node->children->end());
      node->children->clear();
    }
    if (node->parent) {
      doomed.push_back(node->parent);
      node->parent = KeywordNodeRef();
    }
  }
}

KeywordNodeRef CreateKeywordNode(const CString& name, bool persistent, const KeywordNodeRef& parent,
                                 bool disclosed, bool excluded) {
  return KeywordNodeRef(new BaseKeywordNode(name, persistent, parent, disclosed, excluded));
}

void BaseKeywordNode::AddChild(const KeywordNodeRef& child) {
  if (!child)
    return;
  if (!children)
    children = std::make_unique<KeywordNodeList>();
  children->push_back(child);
  // From here parent and child keep each other alive until RemoveChild, RemoveDuplicateChildren or
  // TakeApartKeywordTree empties the list. There is no check for an entry that is already present,
  // so adding a child twice lists it twice.
  child->parent = KeywordNodeRef(this);
}

// The subtree is emptied before the list is searched, so pass only a node that really is a child
// here. A caller that still holds the removed node gets it back without its children.
void BaseKeywordNode::RemoveChild(const KeywordNodeRef& childRef) {
  // A copy: the argument may be an entry of the list that shrinks below.
  const KeywordNodeRef child = childRef;
  if (!HasChildren() || !child)
    return;
  // Level by level without recursion: every node of the subtree lets go of
  // its children, which breaks the parent-child cycles.
  KeywordNodeList pending{child};
  while (!pending.empty()) {
    KeywordNodeRef node = pending.back();
    pending.pop_back();
    if (!node->children)
      continue;
    // The local list keeps the grandchildren alive between leaving their parent and entering the
    // work list.
    KeywordNodeList grandchildren;
    grandchildren.swap(*node->children);
    pending.insert(pending.end(), grandchildren.begin(), grandchildren.end());
  }
  // The removed child keeps its parent link. A link that only points upwards makes no cycle, so
  // the child goes when its last reference does.
  std::erase_if(*children, [&](const KeywordNodeRef& entry) { return entry == child; });
}

void TakeApartKeywordTree(const KeywordNodeRef& root) {
  if (!root || !root->HasChildren())
    return;
  // A copy, because each RemoveChild shrinks the list that Children() refers to.
  const KeywordNodeList top = root->Children();
  for (const KeywordNodeRef& node : top)
    root->RemoveChild(node);
}

void BaseKeywordNode::SortOwnChildren() {
  if (children)
    std::stable_sort(children->begin(), children->end(), KeywordNodeLess);
}

void BaseKeywordNode::SortChildren() {
  if (!children)
    return;
  SortOwnChildren();
  for (const KeywordNodeRef& child : *children)
    child->SortOwnChildren();
}

// Only neighbours are compared, so the children must be sorted: "Paris", "paris", "Rome" becomes
// "Paris", "Rome", while "Paris", "Rome", "paris" stays as it is. The first of a run is kept, and
// the children of the others are dropped, not merged into it.
void BaseKeywordNode::RemoveDuplicateChildren() {
  if (!children)
    return;
  KeywordNodeList kept, dropped;
  for (const KeywordNodeRef& child : *children)
    if (kept.empty() || !KeywordNodeSameName(kept.back()->name, child->name))
      kept.push_back(child);
    else
      dropped.push_back(child);
  children->swap(kept);
  // A dropped set lets go of its subtree level by level, as a removed
  // child does, so that no parent and child keep each other alive.
  while (!dropped.empty()) {
    KeywordNodeRef node = dropped.back();
    dropped.pop_back();
    if (!node->children)
      continue;
    KeywordNodeList grandchildren;
    grandchildren.swap(*node->children);
    dropped.insert(dropped.end(), grandchildren.begin(), grandchildren.end());
  }
}

void BaseKeywordNode::SetDisclosed(bool value, bool recursive) {
  if (recursive) {
    // Starts from a copy of the child list, which then serves as the work list for all deeper
    // levels.
    KeywordNodeList pending(Children());
    while (!pending.empty()) {
      KeywordNodeRef node = pending.back();
      pending.pop_back();
      node->disclosed = value;
      pending.insert(pending.end(), node->Children().begin(), node->Children().end());
    }
  }
  disclosed = value;
}

const KeywordNodeList& BaseKeywordNode::Children() const {
  return children ? *children : kNoChildren;
}

KeywordNodeRef BaseKeywordNode::FindChild(const CString& childName) const {
  for (const KeywordNodeRef& child : Children())
    if (KeywordNodeSameName(child->name, childName))
      return child;
  return {};
}

// Order and names -----------------------------------------------------------------------------

CString OtherKeywordsName() {
  CString text("$$$/Kelvra/Keywords/OtherKeywordSet=Other Keywords");
  return text.ConvertZString();
}

// Folding A to Z never changes a length, so different byte counts settle the answer early. Letters
// outside ASCII must match exactly: "ROME" equals "rome", but "É" does not equal "é".
bool KeywordNodeSameName(const CString& a, const CString& b) {
  const std::string x = a.UTF8String(), y = b.UTF8String();
  if (x.size() != y.size())
    return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(x[i]) != fold(y[i]))
      return false;
  }
  return true;
}

bool IsOtherKeywordsName(const CString& name) { return KeywordNodeSameName(name, OtherKeywordsName()); }

bool KeywordNodeLess(const KeywordNodeRef& a, const KeywordNodeRef& b) {
  // Testing a first makes the answer false when both are Other Keywords. Answering true both ways
  // round would break the strict ordering that std::stable_sort requires.
  if (IsOtherKeywordsName(a->name))
    return false;
  if (IsOtherKeywordsName(b->name))
    return true;
  return CollateCompare(a->name, b->name, true) < 0;
}

// The tree ------------------------------------------------------------------------------------

// The preference store's flush saves the tree through this hook once it
// exists; the application's exit step goes through it as well.
static void SaveKeywordSet() {
  // Asks HasKeywordRoot rather than GetKeywordRoot, so that a flush never loads the tree just to
  // find that it has no changes.
  if (HasKeywordRoot() && HasUnsavedKeywords())
    WriteKeywordsToDisk();
}

KeywordNodeRef GetKeywordRoot() {
  if (!gRoot) {
    gRoot = LoadKeywordsFromDisk();
    SetShellSaver(ShellSave::kKeywordSet, &SaveKeywordSet);
  }
  return gRoot;
}

// Leaves the changed flag alone; a caller that wants the new tree saved sets it with
// SetKeywordsNeedSaving.
void SetKeywordRoot(const KeywordNodeRef& root) { gRoot = root; }
bool HasKeywordRoot() { return static_cast<bool>(gRoot); }
bool HasUnsavedKeywords() { return gChanged; }
void SetKeywordsNeedSaving(bool changed) { gChanged = changed; }

void ForgetKeywordRoot() {
  // Must come before the root is let go: the children's parent links hold the root, so clearing
  // gRoot first would leave the whole tree alive and out of reach.
  TakeApartKeywordTree(gRoot);
  gRoot = KeywordNodeRef();
  gChanged = false;
  ForgetKeywordFileState();
}

// Operations ----------------------------------------------------------------------------------

bool MoveKeywordNode(PKeywordsList*, const KeywordNodeRef& nodeRef,
                     const KeywordNodeRef& newParentRef) {
  // Copies: the arguments may be entries of the lists changed below.
  const KeywordNodeRef node = nodeRef, newParent = newParentRef;
  gChanged = true;
  MarkPreferencesDirty();
  if (!node || !newParent)
    return false;
  // A node cannot go inside itself: the subtree would leave the tree.
  for (KeywordNodeRef walk = newParent; walk; walk = walk->parent)
    if (walk == node)
      return false;
  // AddChild does not touch the former parent's list, so the entry is removed here, while
  // node->parent still names that parent. A move to the same parent takes the entry out and adds
  // it again.
  if (node->parent && node->parent->children)
    std::erase_if(*node->parent->children,
                  [&](const KeywordNodeRef& entry) { return entry == node; });
  node->persistent = true;
  newParent->AddChild(node);
  newParent->persistent = true;
  newParent->SortOwnChildren();
  BroadcastKeywordMessage(KeywordMessage(KeywordNotes::ListRebuild()));
  return true;
}

void MakeKeywordPersistent(PKeywordsList*, const KeywordNodeRef& node) {
  // Stops at the node without a parent, so the root's own flag is not touched. With a null node
  // nothing is marked, but the notice still goes out.
  for (KeywordNodeRef walk = node; walk && walk->parent; walk = walk->parent)
    walk->persistent = true;
  BroadcastKeywordMessage(KeywordMessage(KeywordNotes::ListRebuild()));
}

void RenameKeywordNode(PKeywordsList*, const KeywordNodeRef& node, const CString& typed) {
  if (!node)
    return;
  std::string text = typed.UTF8String();
  bool bracket = false;
  // Each bracket is looked at separately, so "[Rome]", "[Rome" and "Rome]" all give the name
  // "Rome" and exclude the node. Text without brackets leaves the excluded flag as it was; a
  // rename never clears it.
  if (!text.empty() && text.front() == '[') {
    text.erase(0, 1);
    bracket = true;
  }
  if (!text.empty() && text.back() == ']') {
    text.pop_back();
    bracket = true;
  }
  node->name = CString::FromUTF8(text);
  if (bracket)
    node->excluded = true;
  node->editing = false;
  // The name decides the place among the siblings, so they are sorted again. No notice is sent
  // from here.
  if (node->parent)
    node->parent->SortChildren();
}

// "Places||Paris" and "|Places|Paris|" both lead to Paris under Places, as blank segments are
// skipped. The three flags apply to newly made nodes only; nodes found on the way keep theirs.
bool AddKeywordPath(PKeywordsList*, const CString& path, bool persistent, bool disclosed,
                    bool excluded) {
  const std::string text = path.UTF8String();
  KeywordNodeRef current = GetKeywordRoot();
  bool created = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('|', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string segment = text.substr(start, end - start);
    // For the last segment this lands one past the end of the text, which ends the loop.
    start = end + 1;
    if (IsBlank(segment))
      continue;
    const CString name = CString::FromUTF8(segment);
    KeywordNodeRef next = current->FindChild(name);
    if (!next) {
      next = CreateKeywordNode(name, persistent, current, disclosed, excluded);
      current->AddChild(next);
      // Sorting moves the list entries about, but next holds its own reference and stays valid.
      current->SortChildren();
      created = true;
    }
    current = next;
  }
  return created;
}

// Collects the names from the node upwards and joins them in reverse: Paris under Places gives
// "Places|Paris". The root's name is left out, so the root itself and a null node give empty text.
CString GetKeywordPath(const KeywordNodeRef& node) {
  std::vector<std::string> names;
  for (KeywordNodeRef walk = node; walk && walk->parent; walk = walk->parent)
    names.push_back(walk->name.UTF8String());
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    // The second test keeps the bar after an empty first name: "" and "Paris" give "|Paris", where
    // testing path alone would lose a level.
    if (!path.empty() || it != names.rbegin())
      path += '|';
    path += *it;
  }
  return CString::FromUTF8(path);
}

// Notices -------------------------------------------------------------------------------------

KeywordMessage::~KeywordMessage() = default;

namespace KeywordNotes {
Tarvo::CObjID ListRebuild() { return Tarvo::CObjID("Kelvra/Keywords/KeywordListRebuild"); }
Tarvo::CObjID ListRefresh() { return Tarvo::CObjID("Kelvra/Keywords/KeywordListRefresh"); }
Tarvo::CObjID UpdateDisclosure() { return Tarvo::CObjID("Kelvra/Keywords/KeywordUpdateDisclosure"); }
Tarvo::CObjID ListRedraw() { return Tarvo::CObjID("Kelvra/Keywords/KeywordListRedraw"); }
Tarvo::CObjID ListRetrievedMetadata() {
  return Tarvo::CObjID("Kelvra/Keywords/KeywordListRetrievedMetadata");
}
} // namespace KeywordNotes

// The list holds plain pointers and owns nothing, so a listener must be removed before it is
// destroyed. One that is added twice is called twice and needs two removals.
void AddKeywordListener(Tarvo::CMessenger* listener) { gListeners.push_back(listener); }

void RemoveKeywordListener(Tarvo::CMessenger* listener) {
  auto it = std::find(gListeners.begin(), gListeners.end(), listener);
  if (it != gListeners.end())
    gListeners.erase(it);
}

void BroadcastKeywordMessage(const Tarvo::CMessage& message) {
  // Adding or removing a listener during this loop would invalidate its iterators.
  for (Tarvo::CMessenger* listener : gListeners)
    listener->HandleOther(message);
}

} // namespace KelvraUI
