//===- core/search/tests/ElementSupport.h ---------------------------------===//
//
// Cache elements for the models under test: an element takes status
// records only while someone is interested in it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_TESTS_ELEMENTSUPPORT_H
#define CORE_SEARCH_TESTS_ELEMENTSUPPORT_H

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/cache/CacheElement.h"

namespace KelvraCore::testing {

inline CacheElementRef InterestedElement(const ExtensionHandlerRef& handler, const Tarvo::CString& uri,
                                         const ExtensionModelRef& model) {
  CacheElementRef element = CacheElement::Create(handler, uri, model);
  element->SetInterest(true);
  return element;
}

} // namespace KelvraCore::testing

#endif
