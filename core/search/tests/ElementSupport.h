//===- core/search/tests/ElementSupport.h ---------------------------------===//
//
// Cache elements for the models under test (an element takes status
// records only while someone is interested in it), and whole files read.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_TESTS_ELEMENTSUPPORT_H
#define CORE_SEARCH_TESTS_ELEMENTSUPPORT_H

#include <fstream>
#include <sstream>
#include <string>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/cache/CacheElement.h"

namespace KelvraCore::testing {

inline CacheElementRef InterestedElement(const ExtensionHandlerRef& handler, const Tarvo::CString& uri,
                                         const ExtensionModelRef& model) {
  CacheElementRef element = CacheElement::Create(handler, uri, model);
  element->SetInterest(true);
  return element;
}

/// The whole file's bytes; empty when it cannot be read.
inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace KelvraCore::testing

#endif
