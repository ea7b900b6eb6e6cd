//===- application/panels/LinkedText.cpp ----------------------------------===//
#include "application/panels/LinkedText.h"

#include <string>
#include <utility>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserMessage.h"
#include "application/content/BrowserCell.h"
#include "application/content/Draw2DContext.h"
#include "application/shell/ApplicationServices.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {

using Tarvo::CColor;
using Tarvo::CString;

namespace {

// Builds a static text that behaves as a link, with its current colour kept in the control's font
// rather than in a separate field. The constructor and the two hover handlers replace that font
// through the helper below, and drawing reads the foreground back from it, so a colour change
// shows only after a redraw. A click takes one of two exclusive paths, chosen by the link's prefix
// and the script permission: run a script for the parent's inspected node, or post a navigation
// message to the owner's controller.
Tarvo::CFont LinkFont(Tarvo::CFont font, CColor colour) {
  font.SetForeground(colour);
  font.SetStyle(Tarvo::CFlags<unsigned long>(Tarvo::kStyle_Underline));
  return font;
}

// Searching backwards from position 0 can match only at the start, so the rest of a long link is
// never scanned.
bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

} // namespace

LinkedText::LinkedText(Tarvo::CView& parent, const Tarvo::CRectL& frame, const Tarvo::CFont& font,
                       CColor normalColour, BrowserDocument* owner, const CString& link,
                       const CString& text, bool scriptAllowed)
    : Tarvo::CStaticText(parent, frame, Tarvo::CFlags<unsigned long>(0),
                         Tarvo::CFlags<unsigned long>(3), Tarvo::CObjID(), text,
                         LinkFont(font, normalColour), Tarvo::kAlign_Default,
                         Tarvo::kAlign_Default, false, false),
      fOwner(owner), fLink(link), fNormalColour(normalColour), fScriptAllowed(scriptAllowed) {
  SetBinding(0);
}

CColor LinkedText::TextColour() const { return Font().Data().foreground; }

// Permission is tested first: without it, a link that begins with the script prefix is still
// handled as a node URI by Click.
bool LinkedText::IsScriptLink() const {
  return fScriptAllowed && StartsWith(fLink.UTF8String(), kScriptPrefix);
}

void LinkedText::MouseEnter(const Tarvo::CMouseState&) {
  SetFont(LinkFont(Font(), CColor(0xFF000000)), false);
  RedrawAll(false);
}

void LinkedText::MouseLeave() {
  SetFont(LinkFont(Font(), CColor(0xFF0000FF)), false);
  RedrawAll(false);
}

// The background has to be laid down first because the text is drawn over it; with buffered
// drawing it is erased into the port, otherwise PaintBehind supplies it.
void LinkedText::Draw(const Tarvo::CRegion& region) {
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  if (BufferedDrawing())
    port->EraseRegion(region, GetEraser(nullptr));
  else
    PaintBehind(region);
  Tarvo::CRectL rect = Bounds();
  rect.left += 1;
  rect.right -= 1;
  const uint32_t c = TextColour().Value();
  // Only a channel of exactly 0xFF counts as full. The hover-leave colour 0xFF0000FF gives 0, 0, 1
  // for red, green and blue, while a grey such as 0xFF808080 gives 0, 0, 0 and draws black.
  auto channel = [c](int shift) { return ((c >> shift) & 0xFF) == 0xFF ? 1.0f : 0.0f; };
  Draw2DContext context(*port, rect);
  context.DrawText(Text(), rect, Font(), 0, 0, channel(16), channel(8), channel(0), 1.0f, false,
                   0);
}

void LinkedText::Click(const Tarvo::CMouseClick&) {
  if (fLink.IsEmpty())
    return;
  const std::string link = fLink.UTF8String();
  if (IsScriptLink()) {
    // The parent view must implement InspectedNodeSource, since the link itself doesn't know which
    // node is inspected.
    const auto* source = dynamic_cast<const InspectedNodeSource*>(GetParent());
    if (source == nullptr)
      return;
    const CString script = CString::FromUTF8(link.substr(std::char_traits<char>::length(kScriptPrefix)));
    RunInspectorScript((fOwner != nullptr ? fOwner->GetServices() : UnsetServices()).Scripts(),
                       script, source->GetInspectedNode());
    return;
  }
  const KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(fLink, CString());
  if (!node || fOwner == nullptr)
    return;
  if (BrowserController* controller = fOwner->GetController())
    Tarvo::CMessageEvent::Post(BrowserMessage(this, BrowserIDs::SetTarget(), node), controller,
                               Tarvo::CMessageEvent::kRouteTarget, 0);
}

} // namespace KelvraUI
