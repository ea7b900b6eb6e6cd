//===- scripting/host/KelvraDomApp.h - The script object "app" ------------===//
//
// KelvraDomApp is the one application object of scripts, the global "app"
// (class "App"): the running application's documents, favourites,
// workspaces, preferences, locale, timing data and diagnostic switches as
// properties, and its commands as methods. Its member table has the 35
// properties and then the 61 methods, in that order, and a closing zero
// row; the diagnostic and timing members are internal (kind bit 0x80, out
// of enumeration).
//
// Every operation answers the code it records with setError: a thrown
// NbCore::Error gives its own number, anything else 54. Without a script
// engine get records 1. Properties that read the core's performance
// tracking answer undefined while tracking is off. Members outside the
// table reach the library's base (properties scripts added to "app").
//
// The globals component (KelvraDomGlobals.h) makes the one instance;
// Current() reaches it from outside the engine. Main thread only.
//
// The preferences object is the object model's (made with the app object
// through the maker it installs; none without it); the three favourites
// roots are made on first read and kept.
//
// getLastDirExtractTime answers 0: nothing in the program times a
// folder's extraction.
//
// The methods that need the object model's classes (extensions, infosets,
// operators, search specifications) are served by the method hook the
// object model installs; without it they answer 19.
//
// The application object owns the browse-scheme handler (registered for
// "kelvra:script:" while the object lives), the link handlers and the list
// of script extensions it registered.
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_KELVRADOMAPP_H
#define SCRIPTING_HOST_KELVRADOMAPP_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraCore {
class ExtensionHandler;
class KelvraNode;
} // namespace KelvraCore

namespace KelvraScripting {

class BrowseSchemeExtensionHandler;
class KelvraDomDocuments;

class KelvraDomApp : public ScriptClass {
public:
  KelvraDomApp();
  ~KelvraDomApp() override;

  /// The live application object; null when there is none.
  static KelvraDomApp* Current();

  /// The member table (96 rows and the zero row).
  static const NbCore::LivePropertyInfo* MemberTable();
  static std::size_t MemberCount();

  const NbCore::String& GetLastSender() const { return fLastSender; }
  void SetLastSenderText(const NbCore::String& sender) { fLastSender = sender; }
  bool PermitsSlowStartup() const { return fPermitSlowStartup; }
  /// The root over the whole favourites model once a script has read it;
  /// null before.
  NbCore::LiveObject* FavoritesRoot() const { return fFavorites; }

  /// The link handler's node URI for a "tovikkelvra:" URL (an empty text
  /// when its callback answers nothing); any other URL unchanged.
  Tarvo::CString ResolveLinkUrl(const Tarvo::CString& url);
  const boost::shared_ptr<BrowseSchemeExtensionHandler>& GetBrowseSchemeHandler() const { return fBrowseSchemes; }
  /// The script extensions registered through registerExtension, in order.
  std::vector<boost::shared_ptr<KelvraCore::ExtensionHandler>>& ScriptExtensions() { return fExtensions; }

  /// The object model's methods: answers kNotServed (INT32_MIN) for an id
  /// it does not serve.
  using MethodHook = int32_t (*)(KelvraDomApp& app, uint32_t id, const NbCore::Array& arguments,
                                 NbCore::Variant& result);
  static void SetMethodHook(MethodHook hook);
  /// The object model's reading of "extensions" (a new array); null: [].
  using ExtensionsReader = void (*)(KelvraDomApp& app, NbCore::Variant& result);
  static void SetExtensionsReader(ExtensionsReader reader);
  /// The object model's reading of "defaultSortCriteria" (sort true) and
  /// "defaultFilterCriteria" (a new array of criterion objects); null: [].
  using CriteriaReader = void (*)(bool sort, NbCore::Variant& result);
  static void SetCriteriaReader(CriteriaReader reader);

  /// The object model's maker of the preferences object; null: none.
  using PreferencesMaker = NbCore::LiveObject* (*)();
  static void SetPreferencesMaker(PreferencesMaker maker);

  /// The default of zStringPathSpecifier.
  static const char* DefaultPathSpecifier();

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  /// One of the three favourites roots, made on first read (section 0 or
  /// 2 fixed, -1 changeable).
  int32_t GetRoot(NbCore::LiveObject*& root, int32_t section, NbCore::Variant& result);
  int32_t PutPathSpecifier(const NbCore::Variant& value);

  // Methods (KelvraDomAppMethods.cpp)
  int32_t CallCollection(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result);
  int32_t CallFiles(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result);
  int32_t CallRegistration(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result);
  int32_t CallApplication(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result);
  int32_t CallTiming(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result);
  /// The collections root, resolved on first use; null when there is none.
  boost::shared_ptr<KelvraCore::KelvraNode> CollectionsRoot();
  void RefreshCollectionsRoot();

  NbCore::String fLastSender;
  NbCore::String fPathSpecifier;
  KelvraDomDocuments* fDocuments = nullptr;
  bool fPermitSlowStartup = false;
  NbCore::LiveObject* fPreferences = nullptr;
  NbCore::LiveObject* fFavorites = nullptr;
  NbCore::LiveObject* fStandardFavorites = nullptr;
  NbCore::LiveObject* fUserFavorites = nullptr;
  boost::shared_ptr<BrowseSchemeExtensionHandler> fBrowseSchemes;
  std::map<NbCore::String, NbCore::Variant> fLinkHandlers;
  std::vector<boost::shared_ptr<KelvraCore::ExtensionHandler>> fExtensions;
  boost::shared_ptr<KelvraCore::KelvraNode> fCollectionsRoot;
};

} // namespace KelvraScripting

#endif
