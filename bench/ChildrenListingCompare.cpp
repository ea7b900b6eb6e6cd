// ChildrenListingCompare.cpp - a folder listed again with every child known.
//
// A container of 10,000 files (KELVRA_RELIST_CHILDREN sets another count)
// was listed once; each timed pass lists it again: the list turns obsolete,
// every child is reported (one removal from the last listing's set and one
// insertion into the new one, its live node kept), the children so far are
// published after every 113 and the listing completes. The reference does
// the same removals and insertions on std::unordered_map<std::string,
// std::shared_ptr<...>> under a std::mutex, swapping the maps at the end.
//
// The machine's load moves both sides' times by up to 2x within seconds,
// and the pair above runs one side after the other. ChildrenRelistingPaired
// therefore runs the two in turn, one pass each (the first of the two
// changing every pair), and prints at exit the ratio of the medians of
// all passes and the worst ratio of medians over blocks of 100 pairs.
#include "CompareMain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheRelay.h"
#include "core/services/KelvraController.h"
#include "core/cache/KelvraNode.h"

namespace {

using namespace KelvraCore;

/// 10,000 children; KELVRA_RELIST_CHILDREN sets another count.
const int kChildren = [] {
  const char* given = std::getenv("KELVRA_RELIST_CHILDREN");
  const int n = given ? std::atoi(given) : 0;
  return n > 0 ? n : 10000;
}();
constexpr int kBatch = 113;

class BenchModel : public ExtensionModel {
public:
  ExtensionHandlerRef GetHandler() override { return handler.lock(); }
  boost::weak_ptr<ExtensionHandler> handler;
};

class BenchHandler : public ExtensionHandler {
public:
  BenchHandler() { SetName(Tarvo::CString("benchList")); }
  ExtensionModelRef MakeModel(const Tarvo::CString&) override {
    auto model = boost::make_shared<BenchModel>();
    model->handler = weak_from_this();
    return model;
  }
};

struct Listing {
  boost::shared_ptr<BenchHandler> handler = boost::make_shared<BenchHandler>();
  KelvraController controller{1}; // not started: nothing is stored
  CacheElementRef folder;
  std::vector<Tarvo::CString> uris;
  ExtensionModelRef model;

  Listing() {
    MakeInfosetDescriptions();
    SetStoreUse(kStoreUseNever);
    SetKelvraController(&controller);
    RegisterExtensionHandler(handler);
    RegisterExtensionPrefix(Tarvo::CString("kelvra:benchlist:"), handler);
    folder = CacheElement::Create(handler, Tarvo::CString("kelvra:benchlist:/f"),
                                  handler->MakeModel(Tarvo::CString()));
    folder->SetInterest(true);
    model = handler->MakeModel(Tarvo::CString());
    for (int i = 0; i < kChildren; ++i)
      uris.push_back(
          Tarvo::CString::FromUTF8("kelvra:benchlist:/f/IMG_" + std::to_string(i) + ".jpg"));
    ListOnce();
  }
  void Status(InfosetStatusValue status) {
    folder->SetChildrenStatus(InfosetStatus(Tarvo::CString("c"), status, 0));
  }
  void ListOnce() {
    for (int i = 0; i < kChildren; ++i) {
      folder->AddChild(uris[static_cast<size_t>(i)], model, 2, 0);
      if ((i + 1) % kBatch == 0)
        Status(kStatusInProgress);
    }
    Status(kStatusGood);
  }
  [[gnu::noinline]] void Relist() { // a frame of its own for profilers
    folder->SetChildrenStatus(InfosetStatus(Tarvo::CString("ObsoleteChildren"), kStatusBad, 0));
    ListOnce();
  }
};

Listing& TheListing() {
  static Listing* listing = new Listing(); // lives to the end of the run
  return *listing;
}

void BM_Ours(benchmark::State& state) {
  Listing& listing = TheListing();
  for (auto _ : state)
    listing.Relist();
  benchmark::DoNotOptimize(listing.folder->GetChildrenInfoset()->GetChildCount());
}

struct Child {
  std::string uri;
  std::shared_ptr<int> node;
};

struct Reference {
  std::mutex mutex;
  using Map = std::unordered_map<std::string, std::shared_ptr<Child>>;
  Map current, incoming;
  std::vector<std::string> uris;

  Reference() {
    for (int i = 0; i < kChildren; ++i) {
      uris.push_back("kelvra:benchlist:/f/IMG_" + std::to_string(i) + ".jpg");
      current.emplace(uris.back(),
                      std::make_shared<Child>(Child{uris.back(), std::make_shared<int>(i)}));
    }
  }
  [[gnu::noinline]] void Pass() {
    for (const std::string& uri : uris) {
      std::lock_guard<std::mutex> hold(mutex);
      auto found = current.find(uri);
      std::shared_ptr<Child> child = found->second;
      current.erase(found);
      incoming.emplace(uri, std::move(child));
    }
    std::lock_guard<std::mutex> hold(mutex);
    current.swap(incoming);
    benchmark::DoNotOptimize(current.size());
  }
};

Reference& TheReference() {
  static Reference* reference = new Reference();
  return *reference;
}

void BM_Reference(benchmark::State& state) {
  Reference& reference = TheReference();
  for (auto _ : state)
    reference.Pass();
}

/// Each side's pass times, in the order they ran.
struct PairedTimes {
  std::vector<double> ours, reference;
  static double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
  }
  ~PairedTimes() {
    constexpr size_t kBlock = 100;
    if (ours.size() < kBlock || Median(reference) <= 0)
      return;
    double worst = 0;
    for (size_t at = 0; at + kBlock <= ours.size(); at += kBlock) {
      std::vector<double> o(ours.begin() + long(at), ours.begin() + long(at + kBlock));
      std::vector<double> r(reference.begin() + long(at), reference.begin() + long(at + kBlock));
      worst = std::max(worst, Median(o) / Median(r));
    }
    std::printf("\n%-50s %10s %10s\n", "case (passes taken in turn)", "ours/ref", "worst");
    std::printf("%-50s %10.3f %10.3f   (%zu pairs, medians %.3f ms against %.3f ms)\n",
                "ChildrenRelistingPaired", Median(ours) / Median(reference), worst, ours.size(),
                Median(ours) * 1e3, Median(reference) * 1e3);
  }
};
PairedTimes gPaired;

void BM_Paired(benchmark::State& state) {
  Listing& listing = TheListing();
  Reference& reference = TheReference();
  using Clock = std::chrono::steady_clock;
  const auto time = [](auto&& pass) {
    const auto start = Clock::now();
    pass();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (auto _ : state) {
    const bool oursFirst = gPaired.ours.size() % 2 == 0;
    double ours = 0, ref = 0;
    if (oursFirst)
      ours = time([&] { listing.Relist(); });
    ref = time([&] { reference.Pass(); });
    if (!oursFirst)
      ours = time([&] { listing.Relist(); });
    gPaired.ours.push_back(ours);
    gPaired.reference.push_back(ref);
  }
}

} // namespace

KELVRA_BENCH_PAIR(BM_Ours, BM_Reference, "ChildrenRelisting");
BENCHMARK(BM_Paired)->Name("ChildrenRelistingPaired")->Iterations(1000);
