//===- scripting/host/KelvraDomDocument.h - The script class "Document" ---===//
//
// KelvraDomDocument is a script's handle on one browser window (class
// "Document"); KelvraDomDocuments is "app.documents", the open browser
// documents by index.
//
// A Document holds its browser document weakly: the pointer counts only
// while the application still has that document open with the same
// document id, so after the window closes every member answers 2. Every
// read of a document-valued member makes a new Document; '==' is true for
// two that stand for the same document id.
//
// new Document(path) opens a window on the path (a File or Folder's
// fsName, a Thumbnail's spec, or the argument's text; empty: the desktop);
// any other number of arguments reports 20 through the engine.
//
// Served members: allowDrags, browserMode, contentPaneMode, context,
// groupedSelections, height, width, hwnd (undefined), id, jsFuncs,
// maximized, minimized, noItems, owner, position, presentationMode,
// presentationPath, previewLooping, root (a changeable favourites root),
// selections, selectionLength, selectionsLength, showThumbnailName, sorts,
// stacks (the stacks of the folder shown), status, thumbnail,
// thumbnailViewMode, updateMenuEnabled, visible, visibleThumbnails,
// visibleThumbnailsLength, visitUrl, workspace; the methods bringToFront,
// center, close, deselect, deselectAll, execJS and print (-36),
// flushStackProperties, getSelection, maximize, minimize, normalize,
// restore, reveal, select, selectAll, setPresentationMode and '=='. The
// other rows of the table read as undefined and answer 24 as methods.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_KELVRADOMDOCUMENT_H
#define SCRIPTING_HOST_KELVRADOMDOCUMENT_H

#include <cstdint>

#include "scripting/host/ScriptClass.h"

namespace KelvraUI {
class BrowserDocument;
class BrowserPane;
} // namespace KelvraUI

namespace KelvraScripting {

class KelvraDomDocument : public ScriptClass {
public:
  explicit KelvraDomDocument(KelvraUI::BrowserDocument* document = nullptr);
  ~KelvraDomDocument() override;

  /// The browser document while it is open; null after it closed.
  KelvraUI::BrowserDocument* GetDocument() const;
  /// Whether the document is still open with that document number (the
  /// pointer is touched only when it is).
  static bool IsOpenDocument(const KelvraUI::BrowserDocument* document, int32_t number);
  /// The document's content pane: the one it records, else the one of its
  /// window's node adapter; null without one.
  static KelvraUI::BrowserPane* ContentPane(KelvraUI::BrowserDocument* document);

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomDocument>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  bool operator==(const NbCore::LiveObject& other) const override;

protected:
  bool IsGone() const override { return GetDocument() == nullptr; }
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  void Attach(KelvraUI::BrowserDocument* document);

  KelvraUI::BrowserDocument* fDocument = nullptr;
  int32_t fDocumentID = -1;
  NbCore::Variant fVisitUrl;
};

class KelvraDomDocuments : public NbCore::LiveCollection {
public:
  KelvraDomDocuments();

  int32_t getLength(uint32_t& out) override;
  int32_t getByIndex(uint32_t index, NbCore::Variant& result) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;

  /// app.document: the current browser document, else the first one made
  /// current; undefined when none is open.
  int32_t GetCurrent(NbCore::Variant& result);
  /// A Document value becomes the current document, selected and in
  /// front; other values are ignored.
  static void MakeCurrent(const NbCore::Variant& value);

private:
  NbCore::LivePropertyManager fManager;
};

} // namespace KelvraScripting

#endif
