//===- application/content/CellTexts.h - Texts the cell renderers share ----===//
//
// The date and keyword texts every cell renderer draws: a date as the
// locale shows it without seconds, shortened to day and month ("12 Mar")
// in the current year or month and year ("Mar 2005") in others when it
// does not fit; keywords joined with the separator and one space, empty
// ones left out.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_CELLTEXTS_H
#define APPLICATION_CONTENT_CELLTEXTS_H

#include <cstdint>
#include <list>

#include "framework/drawing/CRect.h"
#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {

class Draw2DContext;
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
/// Draws FormatCellDate in the style when the rectangle is wider than 48
/// pixels or force is set.
void DrawCellDate(const XMP_DateTime& date, Draw2DContext& context, const Tarvo::CRectL& rect,
                  const TextStyle& style, bool force);
/// Sorted keywords joined by the separator and one space, empty ones out.
Tarvo::CString JoinKeywords(const std::list<Tarvo::CString>& sortedKeywords);

} // namespace KelvraUI

#endif
