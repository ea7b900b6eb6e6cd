//===- platform/xmp/XmpIterator.cpp - Collects the nodes of an iteration --===//
#include "platform/xmp/XmpIterator.h"

#include "platform/xmp/XmpMeta.h"
#include "platform/xmp/XmpNamespaces.h"
#include "platform/xmp/XmpPath.h"

namespace plat::xmp {

namespace {

// Flattens a node tree into a list of entries while the iteration is constructed. The constructor
// picks the starting node from the namespace and property name, and the collector walks from
// there, appending to the iteration's own vector through a reference. The full walk recurses and
// the children-only walk stops after one level; both append through one method that applies the
// leaf filter and the path form.
struct Collector {
  std::vector<Iteration::Entry>& out;
  bool leafOnly, leafName, omitQualifiers;

  static std::string NamespaceOf(const Node& node) {
    // The nearest prefixed name on the way up decides: an "[]" item under "dc:subject" gets the
    // URI of "dc".
    for (const Node* n = &node; n; n = n->parent) {
      if (n->isSchema())
        return n->name;
      if (n->name == "[]")
        continue;
      size_t colon = n->name.find(':');
      if (colon != std::string::npos)
        return Namespaces::UriOf(n->name.substr(0, colon));
    }
    return std::string();
  }

  static std::string LastStep(const Node& node, const std::string& path) {
    // Tested before the array case, as a qualifier whose parent is an array would otherwise be
    // taken for an item.
    if (node.isQualifier())
      return "?" + node.name;
    if (node.parent && node.parent->isArray()) {
      // The index stands only in the path: "dc:subject[2]" gives "[2]".
      size_t open = path.rfind('[');
      return open == std::string::npos ? path : path.substr(open);
    }
    return node.name;
  }

  void add(const Node& node, const std::string& path) {
    // Qualifiers do not count here: a node with qualifiers but no children is still a leaf.
    if (leafOnly && !node.children.empty())
      return;
    out.push_back({NamespaceOf(node), leafName ? LastStep(node, path) : path, node.value,
                   node.options & ~kNewImplicitNode});
  }

  void addSchema(const Node& schema) {
    if (!leafOnly)
      out.push_back({schema.name, std::string(), std::string(), kXMP_SchemaNode});
  }

  void visit(const Node& node, const std::string& path) {
    // A node the leaf filter drops is still descended into.
    add(node, path);
    if (!omitQualifiers)
      for (const auto& q : node.qualifiers)
        visit(*q, path + "/?" + q->name);
    for (size_t i = 0; i < node.children.size(); ++i)
      visit(*node.children[i], ChildPath(node, i, path));
  }

  // The node's own qualifiers and children, without going deeper.
  void visitChildren(const Node& node, const std::string& path) {
    if (!omitQualifiers)
      for (const auto& q : node.qualifiers)
        add(*q, path + "/?" + q->name);
    for (size_t i = 0; i < node.children.size(); ++i)
      add(*node.children[i], ChildPath(node, i, path));
  }

  static std::string ChildPath(const Node& node, size_t i, const std::string& path) {
    // Paths start below the schema, so the path passed in is ignored.
    if (node.isSchema())
      return node.children[i]->name;
    // Items count from 1: i = 0 gives "[1]".
    if (node.isArray())
      return path + "[" + std::to_string(i + 1) + "]";
    return path + "/" + node.children[i]->name;
  }
};

} // namespace

Iteration::Iteration(const Meta& meta, std::string_view ns, std::string_view propName,
                     std::uint32_t options) {
  if (ns.empty() && !propName.empty())
    Fail(kXMPErr_BadParam, "Property name requires schema namespace");
  bool justChildren = (options & kXMP_IterJustChildren) != 0;
  // Just-children switches the leaf filter off, so children with subtrees of their own are still
  // listed.
  Collector c{entries_, (options & kXMP_IterJustLeafNodes) != 0 && !justChildren,
              (options & kXMP_IterJustLeafName) != 0, (options & kXMP_IterOmitQualifiers) != 0};
  Node& root = const_cast<Node&>(meta.root());
  if (ns.empty()) {
    for (const auto& schema : root.children) {
      c.addSchema(*schema);
      if (justChildren)
        continue;
      for (size_t i = 0; i < schema->children.size(); ++i)
        c.visit(*schema->children[i], schema->children[i]->name);
    }
    return;
  }
  if (propName.empty()) {
    Node* schema = FindSchema(root, ns, false);
    if (!schema)
      return;
    // Here the schema itself gets no entry, only its properties.
    if (justChildren) {
      c.visitChildren(*schema, std::string());
      return;
    }
    c.addSchema(*schema);
    for (const auto& p : schema->children)
      c.visit(*p, p->name);
    return;
  }
  Node* node = FindNode(root, ExpandPath(ns, propName), false);
  // Nothing found leaves the list empty, and next() returns null at once.
  if (!node)
    return;
  std::string path = NodePath(*node);
  if (justChildren)
    c.visitChildren(*node, path);
  else
    c.visit(*node, path);
}

} // namespace plat::xmp
