//===- framework/controls/CStaticText.h - Labels and hyperlinks -----------===//
//
// CStaticText is the framework's label: one string (localised when set) in
// a font, aligned horizontally and vertically, trimmed with an ellipsis to
// fit or wrapped over several lines. A label can serve a control beside it:
// its keyboard shortcut puts the focus into the hot-key partner, and
// dragging the label sideways scrubs the value of the scrub partner (a pane
// whose CanScrub answers true, such as a number field), one Scrub call of
// kind 5 at the press, 6 for each horizontal move or modifier change and 7
// at the release. Partners are found by identifier at each use, so one
// created after the label, or replaced, is found; a missing one makes the
// shortcut, the scrub cursor and the drag inert.
//
// The minimum size is measured once and cached until the text, font,
// alignments, wrap or hot-key partner change.
//
// CHyperLinkText is a label whose text is a web address; a click opens it
// with the desktop's opener (http, https and mailto only).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CSTATICTEXT_H
#define FRAMEWORK_CONTROLS_CSTATICTEXT_H

#include "framework/drawing/CFont.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CFlags.h"
#include "framework/text/CString.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CViewTracker;

// Static options (layout "static_options", "static_wrap", "static_group_title").
enum : unsigned long {
  kStatic_NoOptions = 0,
  kStatic_Wrap = 1,
  kStatic_GroupTitle = 2,
};

class CStaticText : public CPane {
public:
  CStaticText(CView& parent, const CRectL& frame, CFlags<unsigned long> viewOptions,
              CFlags<unsigned long> binding, CObjID id, const CString& text, const CFont& font,
              ETextAlign xAlign, ETextAlign yAlign, bool wrap, bool groupTitle);
  /// From a layout: the pane's properties with its bounds size, "text",
  /// "text_font" (a font kind, default the UI font), "text_align_x" (or
  /// "text_align"), "text_align_y", "text_trim", "hotkey_id", "scrub_id"
  /// and the static options.
  CStaticText(CView& parent, CExpressView& layout);
  ~CStaticText() override;

  /// The builder registered under "CStaticText"; it measures the text.
  static CViewBuilderBase* GetBuilder();

  /// Text flags of a label: 1, or 0x21 with a hot-key partner (whose
  /// accelerator marks are then not drawn).
  static CTextFlags LabelFlags(bool hotKeyPartner) {
    return CTextFlags(hotKeyPartner ? 0x21ul : 0x01ul);
  }

  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override { return GetMinSize(); }
  void Draw(const CRegion& region) override;
  void SetCursor(const CMouseState& state) override;
  void Click(const CMouseClick& click) override;
  bool TrackBegin(CViewTracker& tracker) override;
  bool TrackChange(CViewTracker& tracker, bool moved, bool modifiersChanged) override;
  void TrackEnd(CViewTracker& tracker, bool cancelled) override;
  /// The hot-key partner's answer; false without one.
  bool HandleHotKey(const CKeyboardMessage& message) override;

  virtual void SetText(const CString& text, bool redrawNow);
  virtual void SetFont(const CFont& font, bool redrawNow);
  virtual void SetXAlign(ETextAlign align, bool redrawNow);
  virtual void SetYAlign(ETextAlign align, bool redrawNow);
  virtual void SetTrim(ETextTrim trim, bool redrawNow);
  virtual void SetHotKeyID(CObjID id, bool redrawNow);
  virtual void SetScrubID(CObjID id, bool redrawNow);
  virtual void SetWrap(bool wrap, bool redrawNow);
  virtual void SetGroupTitle(bool groupTitle, bool redrawNow);
  /// A parent with the identifier, else a pane with it anywhere below the
  /// parent; null for a null identifier or without a parent.
  virtual CPane* GetHotKeyPane() const;
  virtual CPane* GetScrubPane() const;
  /// The scrub partner exists, is visible, active and able, and can scrub.
  virtual bool CanScrubPane() const;

  const CString& Text() const { return fText; }
  const CFont& Font() const { return fFont; }
  ETextAlign XAlign() const { return fXAlign; }
  ETextAlign YAlign() const { return fYAlign; }
  ETextTrim Trim() const { return fTrim; }
  CObjID HotKeyID() const { return fHotKeyID; }
  CObjID ScrubID() const { return fScrubID; }
  bool Wrap() const { return fWrap; }
  bool GroupTitle() const { return fGroupTitle; }

private:
  CPane* FindPartner(CObjID id) const;
  void DropSize() { fSizeCached = false; }

  CString fText;
  CFont fFont;
  ETextAlign fXAlign;
  ETextAlign fYAlign;
  ETextTrim fTrim = kTrim_None;
  CObjID fHotKeyID;
  CObjID fScrubID;
  bool fWrap;
  bool fGroupTitle;
  mutable int32_t fMinWidth = 0;
  mutable int32_t fMinHeight = 0;
  mutable bool fSizeCached = false;
};

class CHyperLinkText : public CStaticText {
public:
  CHyperLinkText(CView& parent, const CRectL& frame, CFlags<unsigned long> viewOptions,
                 CFlags<unsigned long> binding, CObjID id, const CString& text, const CFont& font,
                 ETextAlign xAlign, ETextAlign yAlign, bool wrap, bool groupTitle);
  ~CHyperLinkText() override;

  /// The pointing hand, in every state.
  void SetCursor(const CMouseState& state) override;
  /// Opens the text when it is a well-formed URL; nothing otherwise.
  void Click(const CMouseClick& click) override;

  /// Whether text is a well-formed URL: a scheme, a colon, and only the
  /// characters a URL may hold, with every '%' starting an escape.
  static bool IsURLText(const CString& text);
};

} // namespace Tarvo

#endif
