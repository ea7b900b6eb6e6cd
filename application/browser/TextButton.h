//===- application/browser/TextButton.h - Push buttons with a title -------===//
//
// A push button of the browser window whose face carries a localised
// title in its own font, centred both ways in every state. It is at least
// 80 pixels wide and 18 high; appearance, hit testing and tracking are the
// framework button's.
//
// Layout properties: "title" (a localised-string key is turned into its text
// when the button is made) and "text_font".
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_TEXTBUTTON_H
#define APPLICATION_BROWSER_TEXTBUTTON_H

#include "framework/controls/CButton.h"
#include "framework/drawing/CFont.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CSystemPort;
}

namespace KelvraUI {

class TextButton : public Tarvo::CButton {
public:
  static constexpr int32_t kMinWidth = 80;
  static constexpr int32_t kMinHeight = 18;

  TextButton(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  ~TextButton() override;

  /// The builder registered under "TextButton".
  static Tarvo::CViewBuilderBase* GetBuilder();

  /// The title's size plus 16 by 8, at least 80 by 18.
  Tarvo::CPointL GetMinSize() const override;
  Tarvo::CPointL GetDefaultSize() const override { return GetMinSize(); }
  void DrawInterior(const Tarvo::CRegion& update, const Tarvo::CRectL& interior) override;

  const Tarvo::CString& Title() const { return fTitle; }
  const Tarvo::CFont& TitleFont() const { return fFont; }

  /// A title of that size: its width plus 16 and its height plus the
  /// vertical padding, at least 80 by 18.
  static Tarvo::CPointL SizeForTitle(const Tarvo::CPointL& text, int32_t verticalPadding);

private:
  Tarvo::CString fTitle;
  Tarvo::CFont fFont;
};

} // namespace KelvraUI

#endif
