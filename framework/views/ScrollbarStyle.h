//===- framework/views/ScrollbarStyle.h - The scroll bars' looks ----------===//
//
// The looks of the self-drawn scroll bar, which a scroll pane chooses for
// the bars it makes: 0 and 1 fill the parts with flat colours, 2 and 3 are
// the program's regular and mini look.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_SCROLLBARSTYLE_H
#define FRAMEWORK_VIEWS_SCROLLBARSTYLE_H

#include <cstdint>

namespace Tarvo {

enum EScrollbarStyle : int32_t {
  kScrollbarStyle_Default = 0,
  kScrollbarStyle_Outline = 1,
  kScrollbarStyle_Kelvra = 2,
  kScrollbarStyle_KelvraMini = 3,
};

} // namespace Tarvo

#endif
