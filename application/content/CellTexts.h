//===- application/content/CellTexts.h - Texts the cell renderers share ----===//
//
// The date and keyword texts every cell renderer draws: a date as the
// locale shows it without seconds, shortened to day and month ("12 Mar")
// in the current year or month and year ("Mar 2005") in others when it
// does not fit; keywords joined with the separator and one space, empty
// ones left out; the text of a display template (an extra metadata line
// whose key begins with "[") through the evaluator the side panels
// install, which own the template language.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_CELLTEXTS_H
#define APPLICATION_CONTENT_CELLTEXTS_H

#include <cstdint>
#include <functional>
#include <list>

#include <boost/shared_ptr.hpp>

#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {

class ApplicationServices;
class Draw2DContext;
class ScriptServices;
struct TextStyle;

/// Removes the last colon and the two characters after it when at least
/// two follow it ("10:15:30" becomes "10:15").
Tarvo::CString StripSeconds(const Tarvo::CString& text);
/// "12 Mar" when year is currentYear, else "Mar 2005" (localised).
Tarvo::CString ShortCellDate(const XMP_DateTime& date, int32_t currentYear);
/// The date's text for a cell: its date and time without seconds, or the
/// short form when that is wider than rect.
Tarvo::CString FormatCellDate(const XMP_DateTime& date, Draw2DContext& context,
                              const Tarvo::CRectL& rect, const TextStyle& style);
/// Sorted keywords joined by the separator and one space, empty ones out.
Tarvo::CString JoinKeywords(const std::list<Tarvo::CString>& sortedKeywords);

/// A display template evaluated for a node: its text and, when it makes
/// one, a link's target, with whether the template's own text (not a
/// value read from the node) made it, which alone lets it run as script.
struct DisplayTemplateText {
  Tarvo::CString text;
  Tarvo::CString link;
  bool linkFromTemplate = false;
};
/// The display template language of the extra metadata lines, which the
/// side panels implement above the content pane; the program hands it to
/// the application object with its other services (ApplicationServices.h).
class DisplayTemplateServices {
public:
  virtual ~DisplayTemplateServices() = default;
  /// The template's text for the node, its script parts run through
  /// scripts.
  virtual DisplayTemplateText
  EvaluateDisplayTemplate(ScriptServices& scripts,
                          const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                          const Tarvo::CString& templateText) = 0;
};
/// The template's text for the node through the display templates of
/// services, their script parts run through its scripts; empty without a
/// node or display templates, or when evaluating throws.
DisplayTemplateText EvaluateDisplayTemplate(const ApplicationServices& services,
                                            const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                            const Tarvo::CString& templateText);
/// Whether an extra line's key is a display template (it begins with "[").
bool IsDisplayTemplateKey(const Tarvo::CString& key);

} // namespace KelvraUI

#endif
