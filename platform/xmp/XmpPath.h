//===- platform/xmp/XmpPath.h ---------------------------------------------===//
//
// The property path grammar: parsing a path into steps, finding (and making)
// the node it names, and composing paths.
//
// A path starts with a top-level property name ("prefix:local", or "local"
// in the schema given) and goes on with steps:
//   /ns:field          a struct field         /?ns:qual        a qualifier
//   [n]                array item n (from 1)  [last()]         the last item
//   [ns:field="value"] the first struct item whose field has that value
//   [?ns:qual="value"] the first item with that qualifier value
// ([?xml:lang="..."] compares languages without case). Inside quotes a
// doubled quote stands for one.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPPATH_H
#define PLATFORM_XMP_XMPPATH_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xmp/XmpTree.h"

namespace plat::xmp {

enum class StepKind { Schema, Root, Field, Qualifier, Index, Last, FieldSelector, QualSelector };

struct PathStep {
  StepKind kind;
  std::string name;            // URI, qualified name, or the selector's qualified name
  std::string value;           // selector value
  std::int64_t index = 0;      // for Index
  std::uint32_t aliasForm = 0; // for Root: the array form its alias reaches through
};

using ExpandedPath = std::vector<PathStep>;

// Parses `path` within schema `schemaNS`, resolving a top-level alias to the
// property it stands for. Throws kXMPErr_BadXPath or kXMPErr_BadSchema.
ExpandedPath ExpandPath(std::string_view schemaNS, std::string_view path);
// The same steps, for a path expanded before from those kept: an expansion
// that succeeded never changes (the registry only grows, the aliases are
// fixed), and each thread keeps its latest few hundred. Throws as
// ExpandPath does.
std::shared_ptr<const ExpandedPath> KeptPath(std::string_view schemaNS, std::string_view path);

// The node the path names, or null. With `create`, missing nodes on the way
// are made (struct fields, qualifiers, the next array item, language items)
// and `leafOptions` form bits are given to a newly made leaf. When making
// fails, nodes made by this call are removed again before the throw.
Node* FindNode(Node& root, const ExpandedPath& path, bool create, std::uint32_t leafOptions = 0);

// Removes `node` from its parent (children or qualifiers) and then every
// schema node left empty. `node` is destroyed.
void DeleteNode(Node* node);

// The text form of a node's path below its schema, e.g. "dc:title[1]/?xml:lang".
std::string NodePath(const Node& node);

// Quotes `value` for a selector: wraps it in double quotes, doubling inner ones.
std::string QuoteSelectorValue(std::string_view value);

// Splits "prefix:local" into its prefix's URI and checks it; throws when the
// prefix is not registered or the name is not an XML name.
std::string UriOfQualifiedName(std::string_view qualifiedName);

// The qualified name for field `name` (with or without prefix) of namespace
// `ns`; throws for an unregistered namespace or a bad name.
std::string QualifyName(std::string_view ns, std::string_view name);

// The alt-text item for `lang` (already normalised), or null.
Node* FindLangItem(const Node& altArray, std::string_view lang);
// Adds an alt-text item; "x-default" goes first.
Node* AddLangItem(Node& altArray, std::string_view lang, std::string_view value);

} // namespace plat::xmp

#endif // PLATFORM_XMP_XMPPATH_H
