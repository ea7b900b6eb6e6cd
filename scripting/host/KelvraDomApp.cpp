//===- scripting/host/KelvraDomApp.cpp - The script object "app" ----------===//

#include "scripting/host/KelvraDomApp.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <boost/make_shared.hpp>

#include "application/panels/FoldersList.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/ApplicationTexts.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/UILanguage.h"
#include "application/shell/Workspaces.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "core/services/RenditionHelpers.h"
#include "framework/runtime/KelvraLog.h"
#include "messaging/scripting/ZStringLocalizer.h"
#include "scripting/host/BrowseSchemes.h"
#include "scripting/host/Favorites.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/PivotPanels.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scripting/host/ScriptingHost.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace KelvraScripting {

using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;
using Tarvo::CString;

namespace {

constexpr uint32_t kAppRO = 0x10061;
constexpr uint32_t kAppRW = 0x10062;
constexpr uint32_t kAppMethod = 0x10065;
constexpr uint32_t kAppInternal = 0x80;

const NbCore::LivePropertyInfo kAppMembers[] = {
    {"build", MemberID("bld "), kAppRO | kAppInternal, "String"},
    {"componentInitTimes", MemberID("ltms"), kAppRO | kAppInternal, "Array"},
    {"debugMode", MemberID("dmod"), kAppRO | kAppInternal, "Boolean"},
    {"defaultFilterCriteria", MemberID("dffc"), kAppRO, "Array"},
    {"defaultSortCriteria", MemberID("dfsc"), kAppRO, "Array"},
    {"displayDialogs", MemberID("dlog"), kAppRW, "String"},
    {"document", MemberID("doc "), kAppRW, "Document"},
    {"documents", MemberID("docs"), kAppRO, "Array"},
    {"doingThumbnailingTest", MemberID("dtt "), kAppRW | kAppInternal, "Boolean"},
    {"extensions", MemberID("xtns"), kAppRO, "Array"},
    {"favorites", MemberID("fave"), kAppRO, "Favorites"},
    {"folderRoots", MemberID("root"), kAppRO, "Array"},
    {"includePath", MemberID("incp"), kAppRW | kAppInternal, "String,path:String"},
    {"lastSender", MemberID("sndr"), kAppRW, "String"},
    {"language", MemberID("lang"), kAppRO, "String"},
    {"launchTime", MemberID("lntm"), kAppRO | kAppInternal, "Number"},
    {"locale", MemberID("lcle"), kAppRO, "String"},
    {"logging", MemberID("logg"), kAppRW | kAppInternal, "Number"},
    {"name", MemberID("name"), kAppRO, "String"},
    {"pendingJobs", MemberID("jobs"), kAppRO, "Number"},
    {"performanceData", MemberID("pdat"), kAppRO | kAppInternal, "object"},
    {"permitSlowStartup", MemberID("psls"), kAppRW | kAppInternal, "Boolean"},
    {"inspectorPanels", MemberID("ivpn"), kAppRO, "Array"},
    {"pivotPanels", MemberID("pvpn"), kAppRO | kAppInternal, "Array"},
    {"preferences", MemberID("pref"), kAppRO, "Preferences"},
    {"standardFavorites", MemberID("sfav"), kAppRO, "Array"},
    {"synchronousMode", MemberID("slow"), kAppRW, "Boolean"},
    {"timeElapsedSinceLaunch", MemberID("tesl"), kAppRO | kAppInternal, "Number"},
    {"userFavorites", MemberID("ufav"), kAppRO, "Array"},
    {"username", MemberID("unam"), kAppRO | kAppInternal, "String"},
    {"version", MemberID("vers"), kAppRO, "String"},
    {"watchDirInterval", MemberID("wdri"), kAppRW, "Number"},
    {"workspaces", MemberID("wsps"), kAppRO, "Array"},
    {"zStringPathSpecifier", MemberID("zpat"), kAppRW | kAppInternal, "String"},
    {"launchCompleteTime", MemberID("lcct"), kAppRO | kAppInternal, "Number"},
    // Methods
    {"acquirePhysicalFiles", MemberID("apfs"), kAppMethod, "undefined,thumbnails:Array"},
    {"addCollectionMember", MemberID("aclm"), kAppMethod, "undefined, member:Thumbnail"},
    {"addCredits", MemberID("+crd"), kAppMethod, "title:String,content:String"},
    {"addCustomRoot", MemberID("+crt"), kAppMethod, "Boolean, uri:String"},
    {"addLegalNotice", MemberID("+law"), kAppMethod, "title:String,content:String"},
    {"beep", MemberID("beep"), kAppMethod, "undefined"},
    {"runFetchora", MemberID("qxf "), kAppMethod | kAppInternal, "undefined"},
    {"bringToFront", MemberID("frnt"), kAppMethod, "undefined"},
    {"browseTo", MemberID("brto"), kAppMethod, "path:String"},
    {"buildFolderCache", MemberID("bfc "), kAppMethod, "Boolean,path:String,recurse:Boolean,buildFullsize:Boolean"},
    {"isProcessingJob", MemberID("prjb"), kAppMethod, "Boolean"},
    {"cancelTask", MemberID("ctsk"), kAppMethod, "id:Number"},
    {"clearPerformanceData", MemberID("cper"), kAppMethod | kAppInternal, "type:String"},
    {"console", MemberID("cons"), kAppMethod | kAppInternal, "message:String"},
    {"createBackingThumbnail", MemberID("cbtm"), kAppMethod | kAppInternal, "handlerName:String,path:String"},
    {"createCollection", MemberID("ccol"), kAppMethod, "Thumbnail, name:String"},
    {"deleteCollection", MemberID("dcol"), kAppMethod, "Boolean, collection:Thumbnail"},
    {"enqueueOperation", MemberID("enqo"), kAppMethod, "undefined"},
    {"exportKeywordsToFile", MemberID("exkf"), kAppMethod, "undefined, file:File"},
    {"hide", MemberID("hide"), kAppMethod, "undefined"},
    {"importKeywordsFromFile", MemberID("imkf"), kAppMethod, "undefined, file:File, importType:String"},
    {"initializeOpera", MemberID("iopr"), kAppMethod | kAppInternal, "undefined"},
    {"isCollectionMember", MemberID("iclm"), kAppMethod, "Boolean, collection:Thumbnail, member:Thumbnail"},
    {"getCollections", MemberID("gcol"), kAppMethod, "thumbnails:Array"},
    {"getCollectionMembers", MemberID("gclm"), kAppMethod, "thumbnails:Array, collection:Thumbnail"},
    {"getLastDirExtractTime", MemberID("gtet"), kAppMethod | kAppInternal, "undefined"},
    {"getLastDirFileListTime", MemberID("gtdt"), kAppMethod | kAppInternal, "undefined"},
    {"getDraftThumbnailingTime", MemberID("gdtt"), kAppMethod | kAppInternal, "path:String"},
    {"getProofThumbnailingTime", MemberID("gptt"), kAppMethod | kAppInternal, "path:String"},
    {"log", MemberID("log "), kAppMethod | kAppInternal, "message:String"},
    {"launchHelp", MemberID("help"), kAppMethod, "Boolean,params:object"},
    {"makeSearch", MemberID("srch"), kAppMethod, "Thumbnail, scope:Thumbnail, specification:Object"},
    {"openUrl", MemberID("ourl"), kAppMethod, "undefined,url:String"},
    {"operationChanged", MemberID("opch"), kAppMethod, "undefined, operator: Operator"},
    {"preflightFiles", MemberID("prfl"), kAppMethod, "Boolean,files:Array"},
    {"purgeAllCaches", MemberID("pacs"), kAppMethod, "undefined"},
    {"purgeFolderCache", MemberID("pfc "), kAppMethod, "path:String"},
    {"quit", MemberID("quit"), kAppMethod, "undefined"},
    {"refreshTGLPreferences", MemberID("rawp"), kAppMethod | kAppInternal, "undefined"},
    {"registerBrowseScheme", MemberID("rgbs"), kAppMethod, "Boolean,protocol:String,handler:object"},
    {"registerExtension", MemberID("rxtn"), kAppMethod, "Boolean,extension:ExtensionHandler"},
    {"registerInfoset", MemberID("rinf"), kAppMethod, "Boolean,extension:ExtensionHandler,infoset:Infoset"},
    {"registerLinkHandler", MemberID("rlkh"), kAppMethod | kAppInternal, "Boolean,prefix:String,callback:Object"},
    {"registerInspectorPanel", MemberID("rivp"), kAppMethod, "Boolean,pivotpanel:InspectorPanel"},
    {"registerPivotPanel", MemberID("rpvp"), kAppMethod | kAppInternal, "Boolean,pivotpanel:PivotPanel"},
    {"registerPrefix", MemberID("rpfx"), kAppMethod, "Boolean,prefix:String,extension:ExtensionHandler"},
    {"registerSortCriteriaForMimeType", MemberID("rsmt"), kAppMethod | kAppInternal,
     "Boolean,mimeType:String, criteria:Array"},
    {"removeCollectionMember", MemberID("rclm"), kAppMethod, "undefined, member:Thumbnail"},
    {"removeCredits", MemberID("-crd"), kAppMethod, "title:String"},
    {"removeLegalNotice", MemberID("-law"), kAppMethod, "title:String"},
    {"renameCollection", MemberID("rcol"), kAppMethod, "Boolean, Thumbnail, name:String"},
    {"runSlideshow", MemberID("slid"), kAppMethod, "undefined, sources:Array"},
    {"scheduleTask", MemberID("task"), kAppMethod, "Number,code:String,delay:Number,repeat:Boolean"},
    {"system", MemberID("syst"), kAppMethod, "command:String"},
    {"unregisterExtension", MemberID("uxtn"), kAppMethod, "undefined,extension:ExtensionHandler"},
    {"unregisterLinkHandler", MemberID("ulkh"), kAppMethod | kAppInternal, "undefined,prefix:String"},
    {"unregisterInspectorPanel", MemberID("uivp"), kAppMethod, "Boolean,pivotpanel:InspectorPanel"},
    {"unregisterPivotPanel", MemberID("upvp"), kAppMethod | kAppInternal, "Boolean,pivotpanel:PivotPanel"},
    {"unregisterInfoset", MemberID("uinf"), kAppMethod, "extension:ExtensionHandler,infoset:Infoset"},
    {"unregisterPrefix", MemberID("urpx"), kAppMethod, "Boolean,prefix:String"},
    {"unregisterSortCriteriaForMimeType", MemberID("usmt"), kAppMethod | kAppInternal,
     "Boolean,mimeType:String, criteria:Array"},
    {nullptr, 0, 0, nullptr},
};

KelvraDomApp* gCurrent = nullptr;
KelvraDomApp::ExtensionsReader sExtensionsReader = nullptr;
KelvraDomApp::CriteriaReader sCriteriaReader = nullptr;
KelvraDomApp::PreferencesMaker sPreferencesMaker = nullptr;
double gWatchInterval = 2.0;

/// The key of the built-in "compact" workspace.
constexpr int32_t kCompactWorkspace = 7;

/// A new plain script object, held by the engine for as long as it runs.
Variant NewProtectedObject(RiReravi::Engine& engine) {
  Variant object(0, String("Object"), nullptr);
  if (!engine.createObject(object, 1)) {
    throw NbCore::Error(NbCore::kErrFailed);
  }
  engine.protect(object, 1);
  return object;
}

Variant NewAppObject(RiReravi::Engine& engine) {
  Variant object(0, String("Object"), nullptr);
  if (!engine.createObject(object, 1)) {
    throw NbCore::Error(NbCore::kErrFailed);
  }
  return object;
}

void PutValue(RiReravi::Engine& engine, const Variant& object, const char* name, const Variant& value) {
  engine.putProperty(object, Variant(String(name)), value, 0);
}

Variant AppText(const CString& text) {
  return Variant(ToNbString(text));
}

} // namespace

KelvraDomApp::KelvraDomApp() : ScriptClass("App", kAppMembers) {
  gCurrent = this;
  fDocuments = new KelvraDomDocuments();
  if (sPreferencesMaker) {
    fPreferences = sPreferencesMaker();
  }
  fBrowseSchemes = boost::make_shared<BrowseSchemeExtensionHandler>();
  if (KelvraCore::RegisterExtensionHandler(fBrowseSchemes)) {
    KelvraCore::RegisterExtensionPrefix(CString("kelvra:script:"), fBrowseSchemes);
  }
}

KelvraDomApp::~KelvraDomApp() {
  KelvraCore::UnregisterExtensionHandler(fBrowseSchemes);
  if (fDocuments) {
    fDocuments->release();
  }
  for (NbCore::LiveObject* root : {fPreferences, fFavorites, fStandardFavorites, fUserFavorites}) {
    if (root) {
      root->release();
    }
  }
  if (gCurrent == this) {
    gCurrent = nullptr;
  }
}

KelvraDomApp* KelvraDomApp::Current() {
  return gCurrent;
}

const NbCore::LivePropertyInfo* KelvraDomApp::MemberTable() {
  return kAppMembers;
}

std::size_t KelvraDomApp::MemberCount() {
  return std::size(kAppMembers) - 1;
}

const char* KelvraDomApp::DefaultPathSpecifier() {
  return "{FILEPATH}/{FILENAME}/{FILENAME}_{LOCALE}.dat";
}

int32_t KelvraDomApp::GetRoot(NbCore::LiveObject*& root, int32_t section, Variant& result) {
  if (!root) {
    KelvraUI::PlacesModel* model = KelvraUI::PlacesModel::Instance();
    root = section < 0 ? new DocRoot(model) : new DocRoot(model, section);
  }
  result.setLiveObject(root, 0);
  return 0;
}

int32_t KelvraDomApp::GetMember(uint32_t id, Variant& result) {
  RiReravi::Engine* engine = GetScriptEngine();
  if (!engine) {
    return NbCore::kErrGeneral;
  }
  KelvraUI::PApplication* app = AppServices().Application();
  const bool tracking = KelvraCore::IsTrackingPerformance();
  switch (id) {
  case MemberID("bld "):
    result = AppText(KelvraUI::GetBuildIdentifier());
    return 0;
  case MemberID("ltms"): {
    NbCore::Array times;
    std::map<CString, double, KelvraCommon::LogStringCompare> table;
    {
      Tarvo::CMutexLocker lock(KelvraCommon::StLogEvent::ComponentLaunchTimesLock());
      table = KelvraCommon::StLogEvent::sComponentLaunchTimes;
    }
    for (const auto& [name, seconds] : table) {
      const Variant entry = NewProtectedObject(*engine);
      PutValue(*engine, entry, "name", AppText(name));
      PutValue(*engine, entry, "duration", Variant(seconds));
      AppendVariant(times, entry);
    }
    result.setArray(times);
    return 0;
  }
  case MemberID("dmod"):
    result.setBool(false);
    return 0;
  case MemberID("xtns"):
    if (sExtensionsReader) {
      sExtensionsReader(*this, result);
    } else {
      result.setArray(NbCore::Array());
    }
    return 0;
  case MemberID("dffc"):
  case MemberID("dfsc"):
    if (sCriteriaReader) {
      sCriteriaReader(id == MemberID("dfsc"), result);
    } else {
      result.setArray(NbCore::Array());
    }
    return 0;
  case MemberID("ivpn"):
  case MemberID("pvpn"):
    result = RegisteredPanelsToArray(id == MemberID("pvpn"));
    return 0;
  case MemberID("dlog"): {
    if (!app) {
      return 0;
    }
    static const char* const kModes[] = {"all", "error", "none"};
    const int32_t mode = app->GetDisplayDialogs();
    result.setString(String(mode >= 0 && mode <= 2 ? kModes[mode] : "unknownMode"));
    return 0;
  }
  case MemberID("doc "):
    return fDocuments->GetCurrent(result);
  case MemberID("docs"):
    result.setLiveObject(fDocuments, 0);
    return 0;
  case MemberID("dtt "):
  case MemberID("unam"):
    return 0;
  case MemberID("fave"):
    return GetRoot(fFavorites, -1, result);
  case MemberID("sfav"):
    return GetRoot(fStandardFavorites, DocRoot::kStandard, result);
  case MemberID("ufav"):
    return GetRoot(fUserFavorites, DocRoot::kUser, result);
  case MemberID("root"): {
    NbCore::Array roots;
    std::vector<CString> uris;
    KelvraUI::GetFoldersRootUris(uris);
    for (const CString& uri : uris) {
      AppendString(roots, ToNbString(uri));
    }
    result.setArray(roots);
    return 0;
  }
  case MemberID("incp"): {
    auto* parser = static_cast<RiReravi::ParserAPI*>(engine->getInterface(RiReravi::kParserInterface));
    String text;
    if (parser) {
      const std::vector<String>& folders = parser->getIncludePath();
      for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i) {
          text = text + String(":");
        }
        text = text + folders[i];
      }
    }
    result.setString(text);
    return 0;
  }
  case MemberID("sndr"):
    result.setString(fLastSender);
    return 0;
  case MemberID("lang"):
    result = AppText(KelvraUI::GetUILanguageName());
    return 0;
  case MemberID("lntm"):
    if (tracking) {
      result.setDouble(app ? std::max(0.0, app->GetLaunchDuration()) : 0.0);
    }
    return 0;
  case MemberID("lcle"):
    result = AppText(KelvraUI::GetUILocale());
    return 0;
  case MemberID("logg"):
    result.setInteger(static_cast<int32_t>(KelvraCommon::GetLogLevel()));
    return 0;
  case MemberID("name"):
    result.setString(String("kelvra"));
    return 0;
  case MemberID("jobs"):
    result.setInteger(KelvraCore::GetPendingJobCount(9));
    return 0;
  case MemberID("pdat"): {
    if (!tracking) {
      return 0;
    }
    KelvraCore::PerformanceStatistics stats{};
    KelvraCore::GetPerformanceData(stats);
    const Variant data = NewProtectedObject(*engine);
    PutValue(*engine, data, "numDraftFiles", Variant(static_cast<double>(stats.draftCount)));
    PutValue(*engine, data, "numInsertRecords", Variant(static_cast<double>(stats.dbInserts)));
    PutValue(*engine, data, "numMetadataFiles", Variant(static_cast<double>(stats.metadataCount)));
    PutValue(*engine, data, "numProofFiles", Variant(static_cast<double>(stats.proofCount)));
    PutValue(*engine, data, "numUpdateRecords", Variant(static_cast<double>(stats.dbUpdates)));
    PutValue(*engine, data, "totalDbInsertTime", Variant(stats.dbInsertSeconds));
    PutValue(*engine, data, "totalDbUpdateTime", Variant(stats.dbUpdateSeconds));
    PutValue(*engine, data, "totalDraftTime", Variant(stats.draftSeconds));
    PutValue(*engine, data, "totalMetadataTime", Variant(stats.metadataSeconds));
    PutValue(*engine, data, "totalProofTime", Variant(stats.proofSeconds));
    result = data;
    return 0;
  }
  case MemberID("psls"):
    result.setBool(fPermitSlowStartup);
    return 0;
  case MemberID("pref"):
    if (fPreferences) {
      result.setLiveObject(fPreferences, 0);
    }
    return 0;
  case MemberID("slow"):
    result.setBool(GetSynchronousMode());
    return 0;
  case MemberID("tesl"):
    if (tracking) {
      result.setDouble(KelvraCommon::StLogEvent::TimeElapsedSinceLaunch() / 1000.0);
    }
    return 0;
  case MemberID("vers"):
    result = AppText(KelvraUI::GetVersionString(false));
    return 0;
  case MemberID("wdri"):
    result.setDouble(gWatchInterval);
    return 0;
  case MemberID("wsps"): {
    NbCore::Array list;
    auto add = [&](const CString& id, const CString& name) {
      const Variant entry = NewAppObject(*engine);
      PutValue(*engine, entry, "id", AppText(id));
      PutValue(*engine, entry, "name", AppText(name));
      AppendVariant(list, entry);
    };
    if (app) {
      KelvraUI::WorkspaceLists& lists = app->Workspaces();
      KelvraUI::WorkspaceServices& names = app->Services().Workspaces();
      // The standard list holds the built-in numbers in order.
      const KelvraUI::WorkspaceList standard = lists.GetStandardWorkspaces();
      for (size_t number = 0; number < standard.size(); ++number) {
        if (number >= static_cast<size_t>(kCompactWorkspace)) {
          continue; // "compact" is never listed
        }
        add(CString(kBuiltInWorkspaceWords[number]),
            KelvraUI::GetWorkspaceDisplayName(names, standard[number]));
      }
      for (KelvraUI::BrowserWorkspace* w : lists.ListUserWorkspaces(true)) {
        add(KelvraUI::GetWorkspaceDisplayName(names, w),
            KelvraUI::GetWorkspaceDisplayName(names, w));
      }
      for (KelvraUI::BrowserWorkspace* w : lists.ListExtensionWorkspaces(true)) {
        add(KelvraUI::GetWorkspaceDisplayName(names, w),
            KelvraUI::GetWorkspaceDisplayName(names, w));
      }
    }
    result.setArray(list);
    return 0;
  }
  case MemberID("zpat"):
    if (fPathSpecifier.empty()) {
      fPathSpecifier = String(DefaultPathSpecifier());
    }
    result.setString(fPathSpecifier);
    return 0;
  case MemberID("lcct"):
    result.setDouble(app ? app->GetLaunchTime() : 0.0);
    return 0;
  default:
    return kNotServed;
  }
}

int32_t KelvraDomApp::PutPathSpecifier(const Variant& value) {
  const String text = value.toString();
  if (text == fPathSpecifier) {
    return 0;
  }
  NbCore::Localizer* top = NbCore::Localizer::current();
  if (!top) {
    return 0;
  }
  NbCore::Localizer::pop();
  if (auto* strings = dynamic_cast<NbObjects::ZStringLocalizer*>(top)) {
    fPathSpecifier = text;
    strings->setPathTemplate(text);
  }
  NbCore::Localizer::push(top);
  return 0;
}

int32_t KelvraDomApp::PutMember(uint32_t id, const Variant& value) {
  KelvraUI::PApplication* app = AppServices().Application();
  const NbCore::LivePropertyInfo* row = fProperties->findByID(id);
  if (row && (row->flags & 7) == NbCore::kReadOnly) {
    return NbCore::kErrReadOnly;
  }
  switch (id) {
  case MemberID("dlog"): {
    if (!app) {
      return 0;
    }
    const String text = value.toString();
    if (text == String("all")) {
      app->SetDisplayDialogs(0);
    } else if (text == String("none")) {
      app->SetDisplayDialogs(2);
    } else if (text == String("error")) {
      app->SetDisplayDialogs(1);
    } else {
      return kScriptBadValue;
    }
    return 0;
  }
  case MemberID("doc "):
    KelvraDomDocuments::MakeCurrent(value);
    return 0;
  case MemberID("dtt "):
    if (app) {
      app->SetLogThumbnails(value.getBool());
    }
    return 0;
  case MemberID("incp"): {
    if (value.getType() != Variant::kString) {
      return kScriptBadValue;
    }
    RiReravi::Engine* engine = GetScriptEngine();
    if (auto* parser = engine ? static_cast<RiReravi::ParserAPI*>(engine->getInterface(RiReravi::kParserInterface))
                              : nullptr) {
      std::vector<String> folders;
      String rest = value.getString();
      while (!rest.empty()) {
        const String part = rest.split(u':');
        if (!part.empty()) {
          folders.push_back(part);
        }
      }
      parser->setIncludePath(folders);
    }
    return 0;
  }
  case MemberID("sndr"):
    SetLastSender(VariantToCString(value));
    return 0;
  case MemberID("logg"): {
    const int32_t level = value.getInteger();
    if (level != 0) {
      KelvraCommon::CreateLog(nullptr);
      KelvraCore::SetTrackingPerformance(true);
    } else if (KelvraCore::IsTrackingPerformance()) {
      KelvraCore::SetTrackingPerformance(false);
    }
    KelvraCommon::SetLogLevel(level);
    return 0;
  }
  case MemberID("psls"):
    fPermitSlowStartup = value.getBool();
    return 0;
  case MemberID("slow"):
    SetSynchronousMode(value.getBool());
    return 0;
  case MemberID("wdri"):
    gWatchInterval = value.doGetDouble();
    return 0;
  case MemberID("zpat"):
    return PutPathSpecifier(value);
  default:
    return kNotServed;
  }
}

void KelvraDomApp::SetExtensionsReader(ExtensionsReader reader) {
  sExtensionsReader = reader;
}

void KelvraDomApp::SetCriteriaReader(CriteriaReader reader) {
  sCriteriaReader = reader;
}

void KelvraDomApp::SetPreferencesMaker(PreferencesMaker maker) {
  sPreferencesMaker = maker;
}

} // namespace KelvraScripting
