//===- wendlin/element/TextMeasure.h - Measuring text elements -----------===//
//
// The preferred sizes of text elements and titles, measured through the
// element's graphics object ('gfx '), and the search of a child by its text.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_ELEMENT_TEXTMEASURE_H
#define WENDLIN_ELEMENT_TEXTMEASURE_H

#include <cstdint>

#include "scriptruntime/nbcore/String.h"

namespace Wendlin {

class ElementBase;

/// Member id of the graphics object's "measureString" method.
constexpr uint32_t kMeasureStringID = 17;

/// The first child of parent whose "text" reads as text (null when none);
/// the code of a read that fails ends the search.
int32_t findChildByText(ElementBase& parent, const NbCore::String& text, ElementBase*& found);

/// The preferred size of a text element's content, measured through its
/// 'gfx ' object: "characters" times the width of "X" when set, else the
/// "text" (the first line only unless multiLine; defaultText when empty).
/// Passes on what the measuring throws.
void measureTextElement(ElementBase& element, const NbCore::String& defaultText, bool multiLine, int32_t& width,
                        int32_t& height);

/// The same for a title of characters and text; third is set to 0 after a
/// measurement of the text.
void measureTitleText(ElementBase& element, int32_t characters, const NbCore::String& text, bool multiLine,
                      double& width, double& height, double& third);

} // namespace Wendlin

#endif // WENDLIN_ELEMENT_TEXTMEASURE_H
