//===- messaging/runtime/XmlNode.h - A small XML node tree -----------------===//
//
// The least XML node the messaging layer hands to a script debugger: an
// element (kind 2) owns its children in order; a text node (kind 3) holds
// its text and a name, "CDATA" for a text written as a CDATA section.
// Writing a node gives its XML: an element with a name as <name>...</name>
// (an empty name writes the children alone), a CDATA text as
// <![CDATA[...]]>, any other text escaped.
//
// Not locked: a tree belongs to the thread that builds it.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_RUNTIME_XMLNODE_H
#define MESSAGING_RUNTIME_XMLNODE_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace NbObjects {

/// Appends text with "&", "<", ">" and '"' written as entities.
void appendEscapedXml(std::string& out, const char* text, std::size_t length);

class XmlNode {
public:
  enum Kind { kElement = 2, kText = 3 };

  XmlNode(Kind kind, std::string name, std::string text = {});

  Kind kind() const { return mKind; }
  const std::string& name() const { return mName; }
  const std::string& text() const { return mText; }
  const std::vector<std::unique_ptr<XmlNode>>& children() const { return mChildren; }

  /// Appends child (elements only; a text node keeps no children) and
  /// answers it.
  XmlNode* append(std::unique_ptr<XmlNode> child);
  /// The node's XML.
  std::string write() const;

private:
  Kind mKind;
  std::string mName;
  std::string mText;
  std::vector<std::unique_ptr<XmlNode>> mChildren;
};

} // namespace NbObjects

#endif
