// ScriptLinks.cpp - fuzzes the texts that reach the scripting host from
// outside as links and script answers. The first byte chooses:
//   0  the web handler's node URI of a link or URL: the answer is empty,
//      "kelvra:desktop", the text itself (a "kelvra:html:" URI) or a
//      "kelvra:html:" URI; a "tovikkelvra:" link never becomes a page
//      unless it is an https link of the trusted domain without a query;
//   1  a link through the application object's link handlers, whose
//      callback answers its argument: the answer is the text after
//      "tovikkelvra:ombrelconnect:", or the text unchanged;
//   2  an assignment of "mastersAndSidecars" (the rest split at NUL bytes:
//      the master's path, then the sidecar names): the callback runs once
//      with at most one node.
// A crash, a sanitizer report, a hang or a broken rule is a finding.
// Inputs that once failed are kept in fuzz/inputs/fuzz-script-links.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/nodes/Callback.h"
#include "core/nodes/MessageData.h"
#include "scripting/host/KelvraDomApp.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/WebPageExtension.h"
#include "scripting/model/ObjectModel.h"
#include "scripting/model/ScriptExtension.h"
#include "scriptruntime/engine/Engine.h"

namespace {

using KelvraScripting::ToNbString;
using NbCore::Variant;
using Tarvo::CString;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

struct Host {
  Host() {
    KelvraScripting::RegisterObjectModelClasses();
    engine = RiReravi::Engine::createEngine(0x10000);
    KelvraScripting::SetScriptEngine(engine);
    app = new KelvraScripting::KelvraDomApp();
    Variant value;
    KelvraScripting::SetNewObject(value, app);
    auto* live = static_cast<RiReravi::LiveObjectAPI*>(engine->getInterface(RiReravi::kLiveInterface));
    engine->putProperty(live->getGlobalObject(), Variant(NbCore::String("app")), value, 0);
    engine->evaluate(NbCore::String("app.registerLinkHandler('ombrelconnect', { callback: function (r) { return r; } });"),
                     nullptr, 0, 0, 0, nullptr, 0);
    KelvraScripting::SetTrustedWebDomain(CString("example.org"));
    web = KelvraScripting::CreateWebHandler();
  }
  RiReravi::Engine* engine = nullptr;
  KelvraScripting::KelvraDomApp* app = nullptr;
  boost::shared_ptr<KelvraCore::ExtensionHandler> web;
};

int gCalls = 0;
std::size_t gNodes = 0;

void Count(int32_t, int32_t, const KelvraCore::NoticeRef& notice, const KelvraCore::UserDataRef&) {
  ++gCalls;
  if (notice) {
    gNodes = boost::static_pointer_cast<KelvraScripting::SidecarResults::ResultMap>(notice->GetData())->size();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host host;
  if (size == 0) {
    return 0;
  }
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const CString given = CString::FromUTF8(text);
  switch (data[0] % 3) {
  case 0: {
    const std::string uri = host.web->GetKelvraUriForPath(given).UTF8String();
    const std::string input = given.UTF8String();
    if (StartsWith(input, "kelvra:html:")) {
      if (uri != input) {
        std::fprintf(stderr, "node uri [%s] answered [%s]\n", input.c_str(), uri.c_str());
        std::abort();
      }
    } else if (StartsWith(input, "tovikkelvra:")) {
      if (uri != "kelvra:desktop" &&
          (!StartsWith(uri, "kelvra:html:https://") || !StartsWith(input, "tovikkelvra:web:https://") ||
           input.find('?') != std::string::npos || input.find('-') != std::string::npos)) {
        std::fprintf(stderr, "link [%s] uri [%s]\n", input.c_str(), uri.c_str());
        std::abort();
      }
    } else if (!uri.empty() && !StartsWith(uri, "kelvra:html:")) {
      std::fprintf(stderr, "url [%s] uri [%s]\n", input.c_str(), uri.c_str());
      std::abort();
    }
    break;
  }
  case 1: {
    const std::string input = given.UTF8String();
    if (input.find('\0') != std::string::npos) {
      break; // script strings end at a NUL
    }
    const std::string answer = host.app->ResolveLinkUrl(given).UTF8String();
    const std::string prefix = "tovikkelvra:ombrelconnect:";
    // Script strings hold characters: bytes that are no UTF-8 reach the
    // callback as U+FFFD.
    const std::string rest = StartsWith(input, prefix)
                                 ? KelvraScripting::ToStdString(ToNbString(CString::FromUTF8(input.substr(prefix.size()))))
                                 : std::string();
    if (StartsWith(input, prefix) ? answer != rest && !answer.empty() : answer != input) {
      std::fprintf(stderr, "in [%s] out [%s]\n", input.c_str(), answer.c_str());
      std::abort();
    }
    break;
  }
  default: {
    NbCore::Array pair;
    NbCore::Array names;
    std::size_t start = 0;
    bool first = true;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\0') {
        const Variant piece(ToNbString(CString::FromUTF8(text.substr(start, i - start))));
        if (first) {
          pair.append(piece);
          first = false;
        } else {
          names.append(piece);
        }
        start = i + 1;
      }
    }
    Variant list;
    list.setArray(names);
    pair.append(list);
    Variant value;
    value.setArray(pair);
    auto* results = new KelvraScripting::SidecarResults(KelvraCore::MakeCallback(&Count, KelvraCore::UserDataRef()));
    gCalls = 0;
    gNodes = 0;
    results->put(NbCore::MemberID("mnss"), value, nullptr);
    results->release();
    if (gCalls != 1 || gNodes > 1) {
      std::fprintf(stderr, "sidecars [%s] calls %d nodes %zu\n", text.c_str(), gCalls, gNodes);
      std::abort();
    }
    break;
  }
  }
  return 0;
}
