//===- scripting/host/Navbar.h - The script class "Navbar" ----------------===//
//
// A Navbar stands for one of the two navigation bars of a browser window,
// the strips above ("topFilesystemNavbar", position 1) and below
// ("bottomFilesystemNavbar", position 2) its content that scripts fill with
// their own controls. Scripts show and hide a bar ("visible"), set its
// "height" and its "type" ("wendlin" for script UI, "html" for a page; any
// other word answers 19) and reach the bar's script-UI window through the
// bar itself: every member of that window is a member of the bar. The
// document makes its two bars when a script first asks for them; scripts
// cannot construct one.
//
// A bar remembers "height", "type" and "visible" only while its document
// has a window, and the window shows them only in its browser presentation
// mode. The bar holds its document weakly and finds its pane through the
// open window each time: a bar a script kept after its window closed takes
// the no-document branches (it remembers nothing and shows nothing).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_NAVBAR_H
#define SCRIPTING_HOST_NAVBAR_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraUI {
class BrowserDocument;
class PNavbarPane;
} // namespace KelvraUI

namespace KelvraScripting {

class Navbar : public NbCore::LiveObject {
public:
  enum Kind : int32_t { kScriptUI = 1, kWeb = 2 };

  /// A bar of the document at position 1 or 2, of kind 1; its content is
  /// made at once when the script UI runs.
  Navbar(KelvraUI::BrowserDocument* document, int32_t position);

  /// The document's maker of its bars (installed while scripting runs).
  static NbCore::LiveObject* Make(KelvraUI::BrowserDocument& document, int32_t position);

  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;

  /// The document while it is open; null after its window closed.
  KelvraUI::BrowserDocument* GetDocument() const;
  /// The bar's pane in the open window; null without one.
  KelvraUI::PNavbarPane* GetPane() const;
  int32_t GetHeight() const { return fHeight; }
  int32_t GetKind() const { return fKind; }
  bool IsVisible() const { return fVisible; }

private:
  ~Navbar() override;
  void CreateContent();
  void SetBarState(int32_t position, int32_t kind, bool visible, int32_t height);
  NbCore::LiveObject* Content() const { return fContent.getLiveObject(); }
  int32_t Get(uint32_t id, NbCore::Variant& result);
  int32_t Put(uint32_t id, const NbCore::Variant& value);
  int32_t Call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result);

  NbCore::Variant fContent;
  NbCore::String fName;
  int32_t fHeight = 40;
  int32_t fPosition;
  int32_t fKind = kScriptUI;
  KelvraUI::BrowserDocument* fDocument;
  int32_t fDocumentID;
  bool fVisible = false;
  NbCore::String fFile;
  NbCore::String fID;
};

} // namespace KelvraScripting

#endif
