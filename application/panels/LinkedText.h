//===- application/panels/LinkedText.h - Clickable text of a panelette ---===//
//
// LinkedText is an underlined static text that carries a link: a script
// link ("javascript://" and the script, the prefix matched case for case)
// or a node URI. A click on a script link runs the script for the node its
// panelette inspects; a click on any other link takes the owner document's
// window to the node the URI names (a "kBrowser_SetTarget" message posted
// to the document's controller). A URI that names no node, a script link
// outside a panelette and an empty link do nothing.
//
// A script link runs only when its prefix came from the panel's own
// template text (scriptAllowed), never from a value a file supplied: such
// a link is taken as a node URI, so no file can make the inspector run a
// script.
//
// The text starts in its normal colour; entering turns it black and
// leaving blue. It draws inset by a pixel at either side, each colour
// channel full or nothing.
//
// Scripts run through the content pane's RunInspectorScript.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_LINKEDTEXT_H
#define APPLICATION_PANELS_LINKEDTEXT_H

#include <boost/shared_ptr.hpp>

#include "framework/controls/CStaticText.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserDocument;

/// What a linked text asks of the view it lies in: the node it inspects.
class InspectedNodeSource {
public:
  virtual ~InspectedNodeSource() = default;
  virtual boost::shared_ptr<KelvraCore::KelvraNode> GetInspectedNode() const = 0;
};

class LinkedText : public Tarvo::CStaticText {
public:
  static constexpr const char* kScriptPrefix = "javascript://";

  LinkedText(Tarvo::CView& parent, const Tarvo::CRectL& frame, const Tarvo::CFont& font,
             Tarvo::CColor normalColour, BrowserDocument* owner, const Tarvo::CString& link,
             const Tarvo::CString& text, bool scriptAllowed);

  void MouseEnter(const Tarvo::CMouseState& state) override;
  void MouseLeave() override;
  void Draw(const Tarvo::CRegion& region) override;
  void Click(const Tarvo::CMouseClick& click) override;

  const Tarvo::CString& Link() const { return fLink; }
  /// The colour the text is drawn in now.
  Tarvo::CColor TextColour() const;
  /// Whether a click runs the link as a script.
  bool IsScriptLink() const;

private:
  BrowserDocument* fOwner;
  Tarvo::CString fLink;
  Tarvo::CColor fNormalColour;
  bool fScriptAllowed;
};

} // namespace KelvraUI

#endif // APPLICATION_PANELS_LINKEDTEXT_H
