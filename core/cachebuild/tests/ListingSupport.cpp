//===- core/cachebuild/tests/ListingSupport.cpp ------------------===//

#include "ListingSupport.h"

#include <algorithm>
#include <filesystem>

#include <boost/make_shared.hpp>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CError.h"

namespace KelvraCore::test {

namespace {

Tarvo::CString C(const std::string& s) { return Tarvo::CString::FromUTF8(s); }

/// A file-system model whose folders list at once into the node layer.
class ListingModel : public FileSystemModel {
public:
  ListingModel(const std::string& path, Listings& listings)
      : FileSystemModel(ZFileSpec(C(path)), URL(), 0), fPath(path), fListings(listings) {}

  // Runs to its end on the calling thread. A bad folder ends with a bad status, a never folder
  // stays in progress, and neither has its directory read or enters listed.
  void ComputeChildrenInfoset(const CacheElementRef& element, int32_t) override {
    {
      std::lock_guard<std::mutex> hold(fListings.lock);
      if (fListings.bad.count(fPath)) {
        element->SetChildrenStatus(InfosetStatus(C("failed"), kStatusBad, 2));
        return;
      }
      element->SetChildrenStatus(InfosetStatus(C("inProgress"), kStatusInProgress, 2));
      if (fListings.never.count(fPath))
        return;
      fListings.listed.push_back(fPath);
    }
    // The lock is released by now: Exists takes the same mutex, which one thread cannot lock
    // twice.
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(fPath))
      entries.push_back(entry.path());
    // Directory iteration has no fixed order; sorting puts "Day 1" before "Day 2" on every run,
    // which the tests of build order rely on.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
      auto model = boost::make_shared<ListingModel>(entry.string(), fListings);
      const Tarvo::CString uri = model->GetURI();
      // is_directory follows links, so a link to a folder is added as a folder (1) and not as a
      // file (2).
      element->AddChild(uri, model, std::filesystem::is_directory(entry) ? 1 : 2, 0);
      if (auto node = KelvraNode::FindNode(uri))
        Describe(node);
    }
    // Set last, so that a good status means every child has been added.
    element->SetChildrenStatus(InfosetStatus(C("listed"), kStatusGood, 2));
  }

  bool Exists() override {
    {
      // Looked up on each call, so a path added after the node was made takes effect too.
      std::lock_guard<std::mutex> hold(fListings.lock);
      if (fListings.throwing.count(fPath))
        throw Tarvo::CError("The volume went away", true, false);
    }
    return FileSystemModel::Exists();
  }

  static void Describe(const boost::shared_ptr<KelvraNode>& node) {
    CacheElementRef element = node->GetCacheElement();
    // A missing element or a model of another kind gives null here, and the node is left
    // undescribed.
    if (auto* model =
            dynamic_cast<FileSystemModel*>(element ? element->GetModel().get() : nullptr)) {
      model->ComputeImmediateInfoset(element);
      model->ComputeItemInfoset(element);
    }
  }

private:
  std::string fPath;
  // Shared with the models made for the children, so one object steers and records the whole tree.
  Listings& fListings;
};

} // namespace

boost::shared_ptr<KelvraNode> MakeListedFolder(const std::string& path, Listings& listings) {
  auto model = boost::make_shared<ListingModel>(path, listings);
  boost::shared_ptr<KelvraNode> node = KelvraNode::MakeNodeForElement(
      model->GetURI(), FileSystemExtension::Instance(), 1, CacheElementRef(), model);
  if (node)
    ListingModel::Describe(node);
  return node;
}

} // namespace KelvraCore::test
