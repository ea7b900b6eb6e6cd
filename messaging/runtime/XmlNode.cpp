//===- messaging/runtime/XmlNode.cpp - A small XML node tree ---------------===//

#include "messaging/runtime/XmlNode.h"

#include <utility>

namespace NbObjects {

// Builds XML text from a tree of owned nodes: write() recurses depth first, joining its children's
// results between its own tags, and sends text not named CDATA through appendEscapedXml, which
// replaces four ASCII characters and leaves other bytes alone, so UTF-8 sequences pass unchanged.
void appendEscapedXml(std::string& out, const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    switch (text[i]) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += text[i]; break;
    }
  }
}

XmlNode::XmlNode(Kind kind, std::string name, std::string text)
    : mKind(kind), mName(std::move(name)), mText(std::move(text)) {}

XmlNode* XmlNode::append(std::unique_ptr<XmlNode> child) {
  if (mKind != kElement || !child)
    return nullptr;
  mChildren.push_back(std::move(child));
  // The raw pointer stays valid as the vector grows, since only the unique_ptr moves, not the
  // node.
  return mChildren.back().get();
}

std::string XmlNode::write() const {
  std::string out;
  if (mKind == kText) {
    if (mName == "CDATA") {
      out += "<![CDATA[";
      out += mText;
      out += "]]>";
    } else {
      appendEscapedXml(out, mText.data(), mText.size());
    }
    return out;
  }
  if (!mName.empty())
    out += "<" + mName + ">";
  for (const auto& child : mChildren)
    out += child->write();
  if (!mName.empty())
    out += "</" + mName + ">";
  return out;
}

} // namespace NbObjects
