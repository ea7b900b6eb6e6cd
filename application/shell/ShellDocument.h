//===- application/shell/ShellDocument.h - A document the shell holds -----===//
//
// ShellDocument is what the shell knows of a document it opens, closes
// and hands to its hosts: the browser's documents and the full-screen
// presentations (the slideshow and review mode) implement it. A host asks
// the kind before it treats a document as one of its own, so a
// presentation handed to a browser call is refused instead of misread.
//
// The shell does not own a document through this interface; whoever made
// it deletes it.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SHELLDOCUMENT_H
#define APPLICATION_SHELL_SHELLDOCUMENT_H

namespace KelvraUI {

enum class ShellDocumentKind {
  kBrowser,   ///< a browser window's document
  kSlideshow, ///< the full-screen slideshow
  kReview,    ///< review mode
};

class ShellDocument {
public:
  virtual ShellDocumentKind GetShellKind() const = 0;
  bool IsBrowser() const { return GetShellKind() == ShellDocumentKind::kBrowser; }

protected:
  ShellDocument() = default;
  ShellDocument(const ShellDocument&) = default;
  ShellDocument& operator=(const ShellDocument&) = default;
  ~ShellDocument() = default;
};

} // namespace KelvraUI

#endif
