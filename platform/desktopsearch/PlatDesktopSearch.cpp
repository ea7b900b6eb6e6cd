//===- platform/desktopsearch/PlatDesktopSearch.cpp - The desktop's file index ===//

#include "platform/desktopsearch/PlatDesktopSearch.h"

#include <libtracker-sparql/tracker-sparql.h>

#include <dlfcn.h>

#include <memory>
#include <string>

namespace plat::desktopsearch {

namespace {

// The index's client library is not linked: the first search opens it
// (by the major version of its headers), so that a start that searches
// nothing loads none of it nor the libraries it pulls in. The GLib and
// GIO calls are found through it, in what it links.
#define PLAT_SEARCH_CALLS(X)                                                                             \
  X(g_dbus_error_quark) X(g_error_free) X(g_error_matches) X(g_filename_from_uri) X(g_free)              \
  X(g_object_unref) X(tracker_sparql_connection_bus_new) X(tracker_sparql_connection_query_statement)    \
  X(tracker_sparql_cursor_get_string) X(tracker_sparql_cursor_next) X(tracker_sparql_statement_bind_string) \
  X(tracker_sparql_statement_execute)

struct TrackerCalls {
#define PLAT_SEARCH_SLOT(name) decltype(&::name) name = nullptr;
  PLAT_SEARCH_CALLS(PLAT_SEARCH_SLOT)
#undef PLAT_SEARCH_SLOT
};

constexpr const char kLibrary[] = "libtracker-sparql-3.0.so.0";

/// Why the library could not be used, once Tracker() answered null.
std::string gMissing;

/// The calls, loaded on the first call; null when the library or one of
/// them is missing.
const TrackerCalls* Tracker() {
  static bool found = true;
  static const TrackerCalls calls = [] {
    TrackerCalls loaded;
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = ::dlerror();
      gMissing = std::string("the desktop index's client library could not be loaded (") +
                 (error != nullptr ? error : kLibrary) + ")";
    }
#define PLAT_SEARCH_FIND(name)                                                                           \
  loaded.name = library ? reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)) : nullptr;      \
  if (library != nullptr && loaded.name == nullptr && found)                                             \
    gMissing = std::string("the desktop index's client library lacks ") + #name;                         \
  found = found && loaded.name != nullptr;
    PLAT_SEARCH_CALLS(PLAT_SEARCH_FIND)
#undef PLAT_SEARCH_FIND
    return loaded;
  }();
  return found ? &calls : nullptr;
}

constexpr const char kMinerService[] = "org.freedesktop.Tracker3.Miner.Files";

// ~text is the search text, ~scope a URL prefix ("" for everything); both
// sides of each comparison are lower-cased and unaccented. A file matches
// by its own name or by a property of what is stored in it. Mail
// messages, and calendar events and to-dos (one type, iCalendar), are
// told by their content type: the index has no classes of their own.
constexpr const char kQuery[] =
    "SELECT DISTINCT ?url WHERE {"
    "  ?file a nfo:FileDataObject ; nie:url ?url ."
    "  FILTER (STRSTARTS(?url, ~scope))"
    "  BIND (tracker:unaccent(lcase(~text)) AS ?folded)"
    "  OPTIONAL { ?file nfo:fileName ?name }"
    "  OPTIONAL { ?element nie:isStoredAs ?file }"
    "  OPTIONAL { ?element nie:keyword ?keyword }"
    "  OPTIONAL { ?element nie:copyright ?copyright }"
    "  OPTIONAL { ?element nie:comment ?comment }"
    "  FILTER (CONTAINS(tracker:unaccent(lcase(COALESCE(?name, ''))), ?folded) ||"
    "          CONTAINS(tracker:unaccent(lcase(COALESCE(?keyword, ''))), ?folded) ||"
    "          CONTAINS(tracker:unaccent(lcase(COALESCE(?copyright, ''))), ?folded) ||"
    "          CONTAINS(tracker:unaccent(lcase(COALESCE(?comment, ''))), ?folded))"
    "  FILTER NOT EXISTS { ?stored nie:isStoredAs ?file ; nie:mimeType ?type ."
    "                      FILTER (?type IN ('message/rfc822', 'text/calendar', 'text/x-vcalendar')) }"
    "}";

struct Unref {
  void operator()(gpointer object) const {
    if (object)
      Tracker()->g_object_unref(object);
  }
};
template <typename T> using Ref = std::unique_ptr<T, Unref>;

std::string Message(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error)
    Tracker()->g_error_free(error);
  return text;
}

} // namespace

Result Search(const std::string& scopeUrl, const std::string& text, std::size_t batchSize,
              const std::function<bool(const std::vector<std::string>& paths)>& batch,
              const std::atomic<bool>* stop, std::string* why) {
  const TrackerCalls* calls = Tracker();
  if (calls == nullptr) {
    if (why)
      *why = gMissing;
    return kUnavailable;
  }
  const TrackerCalls& t = *calls;
  GError* error = nullptr;
  Ref<TrackerSparqlConnection> connection(
      t.tracker_sparql_connection_bus_new(kMinerService, nullptr, nullptr, &error));
  if (!connection) {
    if (why)
      *why = Message(error);
    return kUnavailable;
  }
  Ref<TrackerSparqlStatement> statement(
      t.tracker_sparql_connection_query_statement(connection.get(), kQuery, nullptr, &error));
  if (!statement) {
    if (why)
      *why = Message(error);
    return kFailed;
  }
  t.tracker_sparql_statement_bind_string(statement.get(), "text", text.c_str());
  t.tracker_sparql_statement_bind_string(statement.get(), "scope", scopeUrl.c_str());
  Ref<TrackerSparqlCursor> cursor(t.tracker_sparql_statement_execute(statement.get(), nullptr, &error));
  if (!cursor) {
    // A bus without the miner answers here, when the query is sent.
    const GQuark bus = t.g_dbus_error_quark();
    const bool missing = error && (t.g_error_matches(error, bus, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                                   t.g_error_matches(error, bus, G_DBUS_ERROR_NAME_HAS_NO_OWNER));
    if (why)
      *why = Message(error);
    else if (error)
      t.g_error_free(error);
    return missing ? kUnavailable : kFailed;
  }
  std::vector<std::string> paths;
  const std::size_t size = batchSize == 0 ? 1 : batchSize;
  while (t.tracker_sparql_cursor_next(cursor.get(), nullptr, &error)) {
    if (stop && stop->load())
      return kStopped;
    const gchar* url = t.tracker_sparql_cursor_get_string(cursor.get(), 0, nullptr);
    gchar* path = url ? t.g_filename_from_uri(url, nullptr, nullptr) : nullptr;
    if (path) {
      paths.emplace_back(path);
      t.g_free(path);
    }
    if (paths.size() == size) {
      if (!batch(paths))
        return kStopped;
      paths.clear();
    }
  }
  if (error) {
    if (why)
      *why = Message(error);
    else
      t.g_error_free(error);
    return kFailed;
  }
  if (!paths.empty() && !batch(paths))
    return kStopped;
  return kFinished;
}

} // namespace plat::desktopsearch
