//===- core/nodes/InfosetValue.h - The typed value of one infoset member --===//
//
// InfosetValue is what reading an infoset member by name gives: a variant
// of thirteen alternatives whose index (which()) tells the type. Copying a
// value copies the held alternative (shared pointers share, lists and
// vectors copy their elements). A name that is no member answers the bool
// alternative with false, never an error.
//
//   0 bool                        "Boolean" members; false for unknown names
//   1 int64_t                     "Integer", "Unsigned Integer" (widened),
//                                 "SizeInBytes", "Date" (seconds since
//                                 1 January 1904 UTC, 0 when none)
//   2 Tarvo::CString              "String"
//   3 shared_ptr<Velmira::Pixels> "BitmapData" of bitmap and renditions
//   4 shared_ptr<void>            no standard member
//   5 list<CString>               script-defined members
//   6 shared_ptr<Metadata>        "Metadata"
//   7 list<shared_ptr<KelvraNode>> "Array of Thumbnail" (the children)
//   8 list<bool>                  script-defined members
//   9 list<int32_t>               script-defined members
//  10 shared_ptr<Tarvo::CMaskIcon> "icon" (declared "BitmapData")
//  11 list<shared_ptr<void>>      script-defined members
//  12 vector<Badge>               "Array of Badge"
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_INFOSETVALUE_H
#define CORE_NODES_INFOSETVALUE_H

#include <cstdint>
#include <list>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/variant.hpp>

#include "framework/text/CString.h"

namespace Tarvo {
class CMaskIcon;
}
namespace Velmira {
class Pixels;
}

namespace KelvraCore {

class KelvraNode;
class Metadata;

/// One badge drawn on a node's thumbnail: its image and its tool tip.
struct Badge {
  boost::shared_ptr<Velmira::Pixels> pixels;
  Tarvo::CString tooltip;
};

using NodeList = std::list<boost::shared_ptr<KelvraNode>>;

using InfosetValue = boost::variant<bool,                                // 0
                                    int64_t,                             // 1
                                    Tarvo::CString,                      // 2
                                    boost::shared_ptr<Velmira::Pixels>,  // 3
                                    boost::shared_ptr<void>,             // 4
                                    std::list<Tarvo::CString>,           // 5
                                    boost::shared_ptr<Metadata>,         // 6
                                    NodeList,                            // 7
                                    std::list<bool>,                     // 8
                                    std::list<int32_t>,                  // 9
                                    boost::shared_ptr<Tarvo::CMaskIcon>, // 10
                                    std::list<boost::shared_ptr<void>>,  // 11
                                    std::vector<Badge>>;                 // 12

/// Indexes of the alternatives, as which() reports them.
enum InfosetValueType : int {
  kValueBool = 0,
  kValueInteger = 1,
  kValueString = 2,
  kValuePixels = 3,
  kValuePointer = 4,
  kValueStringList = 5,
  kValueMetadata = 6,
  kValueNodeList = 7,
  kValueBoolList = 8,
  kValueIntegerList = 9,
  kValueIcon = 10,
  kValuePointerList = 11,
  kValueBadges = 12,
};

} // namespace KelvraCore

#endif
