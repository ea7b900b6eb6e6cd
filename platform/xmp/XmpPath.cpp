//===- platform/xmp/XmpPath.cpp -------------------------------------------===//
//
// Path parsing, node lookup and node creation.
//
//===----------------------------------------------------------------------===//
#include "platform/xmp/XmpPath.h"

#include "platform/xmp/XmpNamespaces.h"

#include <functional>
#include <memory>
#include <vector>

namespace plat::xmp {

namespace {

// Indexes are built up in 64 bits and checked against this limit after each digit, so the
// accumulation itself cannot overflow.
constexpr std::int64_t kMaxIndex = 0x7FFFFFFF;
// The form an implicit parent takes when a path selects by xml:lang. The ordered and alternate
// bits are set along with the alt-text bit, so code that tests only one of them still sees it.
constexpr std::uint32_t kPathAltTextForm = kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered |
                                       kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText;

// Folds only ASCII letters and does not depend on the locale. Lengths must match, so "en" equals
// "EN" but not "en-US".
bool LangEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

// Reads a name up to one of `stops` (or the end).
std::string_view ReadName(std::string_view path, size_t& pos, std::string_view stops) {
  // The stop character is not consumed, so the caller can look at it. The result may be empty;
  // QualifyName and UriOfQualifiedName reject that. It is a view into `path` and lives only as
  // long as that text.
  size_t start = pos;
  while (pos < path.size() && stops.find(path[pos]) == std::string_view::npos)
    ++pos;
  return path.substr(start, pos - start);
}

// Reads a quoted selector value starting at the quote; leaves pos after it.
std::string ReadQuoted(std::string_view path, size_t& pos) {
  if (pos >= path.size() || (path[pos] != '"' && path[pos] != '\''))
    Fail(kXMPErr_BadXPath, "Selector value must be quoted");
  // The opening quote decides which character closes the value; the other kind is then ordinary
  // text.
  char quote = path[pos++];
  std::string value;
  for (;;) {
    if (pos >= path.size())
      Fail(kXMPErr_BadXPath, "No terminating quote for selector value");
    char c = path[pos++];
    if (c == quote) {
      // A quote directly followed by the same quote is content. For "a""b" the second quote meets
      // the third, one quote is stored and both are passed, giving a"b.
      if (pos < path.size() && path[pos] == quote) {
        value.push_back(quote);
        ++pos;
        continue;
      }
      return value;
    }
    value.push_back(c);
  }
}

// The flag marks nodes made by the running FindNode call whose form is still open. FindNode clears
// it before returning, so nodes from earlier calls never change form here.
bool IsImplicit(const Node* n) { return (n->options & kNewImplicitNode) != 0; }

// Makes `parent` an array when it was made implicitly on the way; answers
// whether it is an array.
bool EnsureArray(Node* parent, bool create, std::uint32_t form) {
  if (parent->isArray())
    return true;
  if (create && IsImplicit(parent)) {
    parent->options |= form;
    return true;
  }
  if (create)
    Fail(kXMPErr_BadXPath, "Indexes and selectors are allowed for arrays only");
  return false;
}

// Takes one step down from `parent`. Null means no match; with `create`, a step that contradicts
// the form of an existing node throws instead. `made` is true only when this step added the
// returned node, which FindNode needs for its rollback.
Node* FollowStep(Node* parent, const PathStep& step, bool create, bool& made) {
  made = false;
  switch (step.kind) {
  case StepKind::Schema: return nullptr;
  case StepKind::Root:
  case StepKind::Field: {
    if (step.kind == StepKind::Field && !parent->isStruct()) {
      // A parent made earlier in the same call has no form yet, so the first named child turns it
      // into a struct.
      if (create && IsImplicit(parent)) {
        parent->options |= kXMP_PropValueIsStruct;
      } else {
        if (create)
          Fail(kXMPErr_BadXPath, "Named children are allowed for structs only");
        return nullptr;
      }
    }
    Node* child = parent->findChild(step.name);
    if (!child && create) {
      // The root of an aliased property is made with the alias's array form at once, so the item
      // step that ExpandPath puts after it finds an array.
      std::uint32_t form = step.kind == StepKind::Root ? step.aliasForm : 0;
      child = parent->addChild(
          std::make_unique<Node>(parent, step.name, std::string(), form | kNewImplicitNode));
      made = true;
    }
    return child;
  }
  case StepKind::Qualifier: {
    Node* qual = parent->findQualifier(step.name);
    if (!qual && create) {
      if (parent->isSchema())
        Fail(kXMPErr_BadXPath, "Schemas cannot have qualifiers");
      qual = parent->addQualifier(
          std::make_unique<Node>(parent, step.name, std::string(), kNewImplicitNode));
      made = true;
    }
    return qual;
  }
  case StepKind::Index: {
    if (!EnsureArray(parent, create, kXMP_PropValueIsArray))
      return nullptr;
    auto count = static_cast<std::int64_t>(parent->children.size());
    // Indexes count from 1, and ExpandPath rejects 0. With two items, index 3 can append a new one
    // when creating, while index 4 gives null because gaps are never filled.
    if (step.index <= count)
      return parent->children[step.index - 1].get();
    if (create && step.index == count + 1) {
      made = true;
      return parent->addChild(
          std::make_unique<Node>(parent, "[]", std::string(), kNewImplicitNode));
    }
    return nullptr;
  }
  case StepKind::Last:
    if (!EnsureArray(parent, create, kXMP_PropValueIsArray))
      return nullptr;
    // Never makes an item: an empty array gives null even with `create`.
    return parent->children.empty() ? nullptr : parent->children.back().get();
  case StepKind::FieldSelector: {
    if (!EnsureArray(parent, create, kXMP_PropValueIsArray))
      return nullptr;
    // Items that are not structs are passed over, and a composite field never matches. No item is
    // made when the search fails, since a selector only finds existing ones.
    for (const auto& item : parent->children) {
      if (!item->isStruct())
        continue;
      Node* field = item->findChild(step.name);
      if (field && !field->isComposite() && field->value == step.value)
        return item.get();
    }
    return nullptr;
  }
  case StepKind::QualSelector: {
    bool isLang = step.name == "xml:lang";
    // A language selector turns an implicit parent into an alt-text array; other qualifier
    // selectors make it a plain one. An array that already exists keeps its form.
    if (!EnsureArray(parent, create, isLang ? kPathAltTextForm : kXMP_PropValueIsArray))
      return nullptr;
    for (const auto& item : parent->children) {
      Node* q = item->findQualifier(step.name);
      if (q && (isLang ? LangEquals(q->value, step.value) : q->value == step.value))
        return item.get();
    }
    // Only alt-text arrays gain a missing language item. In another kind of array the selector
    // gives null.
    if (create && isLang && parent->isAltText()) {
      made = true;
      Node* item = AddLangItem(*parent, step.value, "");
      // AddLangItem makes the item with no options. The flag lets later steps, or the leaf options
      // in FindNode, still give it a form.
      item->options |= kNewImplicitNode;
      return item;
    }
    return nullptr;
  }
  }
  return nullptr;
}

} // namespace

// ExpandPath calls this only for its checks and drops the URI. An empty name fails here too, as it
// has no colon.
std::string UriOfQualifiedName(std::string_view qualifiedName) {
  size_t colon = qualifiedName.find(':');
  if (colon == std::string_view::npos)
    Fail(kXMPErr_BadXPath, "Property name must have a prefix");
  std::string_view prefix = qualifiedName.substr(0, colon);
  std::string_view local = qualifiedName.substr(colon + 1);
  if (!Namespaces::IsValidNCName(prefix) || !Namespaces::IsValidNCName(local))
    Fail(kXMPErr_BadXPath, "Property name is not a valid XML name");
  std::string uri = Namespaces::UriOf(prefix);
  if (uri.empty())
    Fail(kXMPErr_BadSchema, "Unknown namespace prefix");
  return uri;
}

std::string QualifyName(std::string_view ns, std::string_view name) {
  if (ns.empty())
    Fail(kXMPErr_BadSchema, "Schema namespace URI is required");
  if (name.empty())
    Fail(kXMPErr_BadXPath, "Empty property name");
  std::string prefix = Namespaces::PrefixOf(ns);
  if (prefix.empty())
    Fail(kXMPErr_BadSchema, "Unregistered schema namespace URI");
  size_t colon = name.find(':');
  if (colon != std::string_view::npos) {
    // A prefix written by the caller must be the one registered for `ns`; it is not resolved by
    // itself. The result is always built with the registered prefix.
    if (name.substr(0, colon) != prefix)
      Fail(kXMPErr_BadSchema, "Schema namespace URI and prefix mismatch");
    name = name.substr(colon + 1);
  }
  if (!Namespaces::IsValidNCName(name))
    Fail(kXMPErr_BadXPath, "Property name is not a valid XML name");
  return prefix + ":" + std::string(name);
}

ExpandedPath ExpandPath(std::string_view schemaNS, std::string_view path) {
  if (schemaNS.empty())
    Fail(kXMPErr_BadSchema, "Schema namespace URI is required");
  if (path.empty())
    Fail(kXMPErr_BadXPath, "Empty property path");
  ExpandedPath steps;
  size_t pos = 0;
  std::string_view rootName = ReadName(path, pos, "/[");
  if (!rootName.empty() && rootName[0] == '?')
    Fail(kXMPErr_BadXPath, "Top level name must not be a qualifier");
  std::string root = QualifyName(schemaNS, rootName);
  if (schemaNS == kXMP_NS_RDF || schemaNS == kXMP_NS_XML)
    Fail(kXMPErr_BadSchema, "Properties cannot be in the rdf or xml namespace");
  // Every expanded path begins with the schema URI and then the root name; FindNode relies on that
  // order.
  steps.push_back({StepKind::Schema, std::string(schemaNS), {}, 0, 0});
  steps.push_back({StepKind::Root, root, {}, 0, 0});
  if (const Alias* alias = Namespaces::FindAlias(root)) {
    steps[0].name = alias->actualNS;
    steps[1].name = alias->actualName;
    steps[1].aliasForm = alias->arrayForm;
    // An alias to an array stands for one item of it. An alt-text alias becomes schema, root,
    // [?xml:lang="x-default"], and another array form ends in [1]. Steps written after the alias
    // then apply to that item, not to the array.
    if (alias->arrayForm & kXMP_PropArrayIsAltText)
      steps.push_back({StepKind::QualSelector, "xml:lang", "x-default", 0, 0});
    else if (alias->arrayForm != 0)
      steps.push_back({StepKind::Index, {}, {}, 1, 0});
  }

  while (pos < path.size()) {
    char c = path[pos++];
    if (c == '/') {
      bool qualifier = pos < path.size() && path[pos] == '?';
      if (qualifier)
        ++pos;
      // A trailing slash yields an empty name, which the next call rejects.
      std::string_view name = ReadName(path, pos, "/[");
      UriOfQualifiedName(name);
      steps.push_back(
          {qualifier ? StepKind::Qualifier : StepKind::Field, std::string(name), {}, 0, 0});
    } else if (c == '[') {
      if (pos < path.size() && path[pos] >= '0' && path[pos] <= '9') {
        std::int64_t index = 0;
        while (pos < path.size() && path[pos] >= '0' && path[pos] <= '9') {
          index = index * 10 + (path[pos++] - '0');
          // Checked inside the loop: the index is at most 0x7FFFFFFF before it is multiplied by
          // ten, so a long run of digits fails here before it could overflow.
          if (index > kMaxIndex)
            Fail(kXMPErr_BadXPath, "Array index too large");
        }
        if (pos >= path.size() || path[pos] != ']')
          Fail(kXMPErr_BadXPath, "Missing ']' after array index");
        ++pos;
        if (index < 1)
          Fail(kXMPErr_BadXPath, "Array index must be larger than zero");
        steps.push_back({StepKind::Index, {}, {}, index, 0});
      } else if (path.substr(pos, 7) == "last()]") {
        // The seven characters include the closing bracket, so nothing is left to check.
        pos += 7;
        steps.push_back({StepKind::Last, {}, {}, 0, 0});
      } else {
        // Whatever is neither a digit nor last() must be a selector. An index such as [-1] lands
        // here and fails because its name has no prefix.
        bool qualifier = pos < path.size() && path[pos] == '?';
        if (qualifier)
          ++pos;
        std::string_view name = ReadName(path, pos, "=]/[");
        UriOfQualifiedName(name);
        if (pos >= path.size() || path[pos] != '=')
          Fail(kXMPErr_BadXPath, "Missing '=' in selector");
        ++pos;
        std::string value = ReadQuoted(path, pos);
        if (pos >= path.size() || path[pos] != ']')
          Fail(kXMPErr_BadXPath, "Missing ']' after selector");
        ++pos;
        steps.push_back({qualifier ? StepKind::QualSelector : StepKind::FieldSelector,
                         std::string(name), std::move(value), 0, 0});
      }
    } else {
      // Reached when text follows a closing bracket directly, as in a:b[1]c.
      Fail(kXMPErr_BadXPath, "Unexpected character in property path");
    }
  }
  return steps;
}

std::shared_ptr<const ExpandedPath> KeptPath(std::string_view schemaNS, std::string_view path) {
  struct Kept {
    std::string ns, path;
    std::shared_ptr<const ExpandedPath> steps;
  };
  // Each path has exactly one slot, picked by its hash. Two paths that share a slot push each
  // other out, which costs a new expansion but never gives a wrong answer, as both strings are
  // compared.
  constexpr std::size_t kKept = 256;
  thread_local std::vector<Kept> kept(kKept);
  const std::size_t hash =
      std::hash<std::string_view>{}(path) * 31 + std::hash<std::string_view>{}(schemaNS);
  Kept& slot = kept[hash % kKept];
  // The null test matters for unused slots, whose empty strings would match an empty path and
  // schema.
  if (slot.steps && slot.path == path && slot.ns == schemaNS)
    return slot.steps;
  // A path that fails throws here, before the slot is touched, so failures are not kept. The
  // shared pointer keeps the steps alive for a caller even after another path takes the slot.
  auto steps = std::make_shared<const ExpandedPath>(ExpandPath(schemaNS, path));
  slot.ns.assign(schemaNS);
  slot.path.assign(path);
  slot.steps = steps;
  return steps;
}

Node* FindNode(Node& root, const ExpandedPath& path, bool create, std::uint32_t leafOptions) {
  Node* schema = FindSchema(root, path[0].name, false);
  // The topmost node made by this call. Everything made later hangs below it, so deleting this one
  // node undoes the whole call.
  Node* firstMade = nullptr;
  if (!schema) {
    if (!create)
      return nullptr;
    schema = FindSchema(root, path[0].name, true);
    firstMade = schema;
  }
  Node* current = schema;
  try {
    // Starts at 1 because step 0, the schema, was handled above.
    for (size_t i = 1; i < path.size() && current; ++i) {
      bool made = false;
      current = FollowStep(current, path[i], create, made);
      if (made && !firstMade)
        firstMade = current;
    }
  } catch (...) {
    if (firstMade)
      DeleteNode(firstMade);
    throw;
  }
  // Creation can end without a node and without a throw, for example with last() on an array just
  // made. The partial branch must go then as well.
  if (!current) {
    if (firstMade)
      DeleteNode(firstMade);
    return nullptr;
  }
  if (firstMade) {
    // Only composite form bits are taken from `leafOptions`, and a leaf that existed before keeps
    // its form.
    if (current->options & kNewImplicitNode)
      current->options |= leafOptions & kXMP_PropCompositeMask;
    // All nodes made here lie on the way from the leaf to the root, so this walk clears every
    // flag. One left behind would let a later call change that node's form.
    for (Node* n = current; n; n = n->parent)
      n->options &= ~kNewImplicitNode;
  }
  return current;
}

void DeleteNode(Node* node) {
  // Read before the removal, because `node` no longer exists afterwards. A node without a parent
  // is left alone.
  Node* parent = node->parent;
  if (!parent)
    return;
  if (node->isQualifier())
    parent->removeQualifier(node);
  else
    parent->removeChild(node);
  // Only a schema that directly held the node is dropped when empty; an emptied array or struct
  // stays.
  if (parent->isSchema() && parent->children.empty() && parent->parent)
    parent->parent->removeChild(parent);
}

std::string NodePath(const Node& node) {
  std::string path;
  // Walks from the node upwards and puts each step in front. The schema adds nothing, so a schema
  // node gives an empty string.
  for (const Node* n = &node; n && n->parent && !n->isSchema(); n = n->parent) {
    std::string step;
    // Tested before the array case: a qualifier of an array has an array as its parent but is not
    // among its children, so no index could be found for it.
    if (n->isQualifier()) {
      step = "/?" + n->name;
    } else if (n->parent->isArray()) {
      size_t i = 0;
      while (i < n->parent->children.size() && n->parent->children[i].get() != n)
        ++i;
      step = "[" + std::to_string(i + 1) + "]";
    } else if (n->parent->isSchema()) {
      step = n->name;
    } else {
      step = "/" + n->name;
    }
    path.insert(0, step);
  }
  return path;
}

std::string QuoteSelectorValue(std::string_view value) {
  // The result reads back through ReadQuoted unchanged: a"b becomes "a""b".
  std::string out = "\"";
  for (char c : value) {
    if (c == '"')
      out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

Node* FindLangItem(const Node& altArray, std::string_view lang) {
  for (const auto& item : altArray.children) {
    const std::string* l = item->lang();
    if (l && LangEquals(*l, lang))
      return item.get();
  }
  return nullptr;
}

// Does not look for an existing item of that language; callers search first. The node lives on the
// heap, so the parent pointer given to its qualifier stays right when the owner moves.
Node* AddLangItem(Node& altArray, std::string_view lang, std::string_view value) {
  auto item = std::make_unique<Node>(&altArray, "[]", std::string(value), 0);
  item->addQualifier(std::make_unique<Node>(item.get(), "xml:lang", std::string(lang), 0));
  if (LangEquals(lang, "x-default")) {
    // Inserting shifts only the owning pointers, so Node pointers held elsewhere stay valid.
    altArray.children.insert(altArray.children.begin(), std::move(item));
    return altArray.children.front().get();
  }
  return altArray.addChild(std::move(item));
}

} // namespace plat::xmp
