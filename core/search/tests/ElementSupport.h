//===- core/search/tests/ElementSupport.h ---------------------------------===//
//
// Cache elements for the models under test (an element takes status
// records only while someone is interested in it), a model's interest in
// one for the length of a scope, and whole files read.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_TESTS_ELEMENTSUPPORT_H
#define CORE_SEARCH_TESTS_ELEMENTSUPPORT_H

#include <fstream>
#include <sstream>
#include <string>

#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/cache/CacheElement.h"

namespace KelvraCore::testing {

inline CacheElementRef InterestedElement(const ExtensionHandlerRef& handler, const Tarvo::CString& uri,
                                         const ExtensionModelRef& model) {
  CacheElementRef element = CacheElement::Create(handler, uri, model);
  element->SetInterest(true);
  return element;
}

/// The model told of the element, as the element tells it, and told to let
/// go when the scope ends, as a node going away makes the element do: a
/// model keeps the element it serves, so the two would otherwise keep each
/// other.
class ModelInterest {
public:
  ModelInterest(ExtensionModelRef model, CacheElementRef element)
      : fModel(std::move(model)), fElement(std::move(element)) {
    fModel->RegisterInterest(fElement);
  }
  ~ModelInterest() { fModel->UnregisterInterest(fElement); }
  ModelInterest(const ModelInterest&) = delete;
  ModelInterest& operator=(const ModelInterest&) = delete;

private:
  ExtensionModelRef fModel;
  CacheElementRef fElement;
};

/// The whole file's bytes; empty when it cannot be read.
inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace KelvraCore::testing

#endif
