//===- platform/zib/PlatTY.cpp - The image-block host's font engine -------===//
#include "platform/zib/PlatTY.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "platform/zib/PlatZIBInternal.h"

namespace plat::zib {

// TYIsFontSet compares a set's magic word with this mark, and DestroySet zeroes the word before it
// frees the set.
constexpr uint32_t kFontSetMagic = 0x54594653; // 'TYFS'

struct TYFontSetRec {
  uint32_t magic = kFontSetMagic;
  // Starts at one, the reference that belongs to whoever called NewFontSet.
  std::atomic<int32_t> refs{1};
  FcFontSet* fonts = nullptr;
  bool counted = true; // the engine's own set is not
  std::mutex lock;                                  // guards faces
  // Each entry owns one cairo reference, given back in DestroySet. A null and an empty family
  // share the key "".
  std::map<std::string, cairo_font_face_t*> faces; // by asked family
};

namespace {

std::atomic<size_t> gLiveSets{0};

struct Engine {
  std::mutex lock;
  bool started = false;
  std::string paths[6];
  TYFontSetRec* systemSet = nullptr; // for ports that draw without a set
};

Engine& TheEngine() {
  static Engine* engine = new Engine; // outlives the statics that stop it
  return *engine;
}

void DestroySet(TYFontSetRec* set) {
  for (auto& [name, face] : set->faces)
    cairo_font_face_destroy(face);
  if (set->fonts)
    FcFontSetDestroy(set->fonts);
  set->magic = 0;
  if (set->counted)
    gLiveSets.fetch_sub(1);
  delete set;
}

// The result is nulled first, so a failed call leaves null behind. On success the caller owns one
// reference and ends it with Release.
int32_t NewFontSet(TYFontSet* made, int32_t kind) {
  if (!made)
    return kTYBadParameter;
  *made = nullptr;
  if (kind != kTYSystemFonts)
    return kTYBadParameter;
  // A pattern without properties matches every font; the object set names the properties each
  // listed font carries.
  FcPattern* any = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                          FC_SPACING, FC_CHARSET, FC_LANG, FC_SCALABLE, FC_FONTFORMAT,
                                          static_cast<char*>(nullptr));
  FcFontSet* fonts = any && objects ? FcFontList(nullptr, any, objects) : nullptr;
  if (objects)
    FcObjectSetDestroy(objects);
  if (any)
    FcPatternDestroy(any);
  // An empty list counts as failure, so a set that was made holds at least one font.
  if (!fonts || fonts->nfont == 0) {
    if (fonts)
      FcFontSetDestroy(fonts);
    return kTYNoFonts;
  }
  auto* set = new (std::nothrow) TYFontSetRec;
  if (!set) {
    FcFontSetDestroy(fonts);
    return kTYOutOfMemory;
  }
  set->fonts = fonts;
  gLiveSets.fetch_add(1);
  *made = set;
  return kTYNoError;
}

int32_t FontCount(TYFontSet set) { return TYIsFontSet(set) ? set->fonts->nfont : 0; }

bool HasFamily(TYFontSet set, const char* family) {
  if (!TYIsFontSet(set) || !family)
    return false;
  for (int i = 0; i < set->fonts->nfont; ++i) {
    FcChar8* name = nullptr;
    // One font can carry several family names, so n walks them until fontconfig finds no more.
    for (int n = 0; FcPatternGetString(set->fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
      if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0)
        return true;
  }
  return false;
}

int32_t Check(TYFontSet set) { return TYIsFontSet(set) ? 1 : 0; }

void AddRef(TYFontSet set) {
  if (TYIsFontSet(set))
    set->refs.fetch_add(1);
}

void Release(TYFontSet set) {
  // fetch_sub answers the count before the subtraction: from 2 it gives 2 and the set lives on,
  // from 1 it gives 1 and the set is destroyed.
  if (TYIsFontSet(set) && set->refs.fetch_sub(1) == 1)
    DestroySet(set);
}

// Erases the signature for the table; a caller must cast back to the matching typrocs type before
// calling.
template <class F> ZIBProc TYP(F f) { return reinterpret_cast<ZIBProc>(f); }

} // namespace

bool TYIsFontSet(TYFontSet set) { return set && set->magic == kFontSetMagic && set->fonts; }

// The caller owns the returned reference and must destroy it; null means no face could be made.
cairo_font_face_t* TYFaceFor(TYFontSet set, const char* family) {
  if (!set) {
    Engine& e = TheEngine();
    std::lock_guard hold(e.lock);
    if (!e.systemSet) {
      // On failure systemSet stays null, so the next call without a set tries again.
      if (NewFontSet(&e.systemSet, kTYSystemFonts) != kTYNoError)
        return nullptr;
      e.systemSet->counted = false;
      // Takes back the one NewFontSet added; with counted false, DestroySet does not subtract it a
      // second time.
      gLiveSets.fetch_sub(1);
    }
    set = e.systemSet;
  }
  if (!TYIsFontSet(set))
    return nullptr;
  const std::string key = family ? family : "";
  // Held through matching and storing, so two threads asking for one family cannot both create its
  // face.
  std::lock_guard hold(set->lock);
  auto found = set->faces.find(key);
  if (found != set->faces.end())
    return cairo_font_face_reference(found->second);

  FcPattern* asked = key.empty() ? FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"))
                                 : FcPatternCreate();
  if (!asked)
    return nullptr;
  if (!key.empty())
    FcPatternAddString(asked, FC_FAMILY, reinterpret_cast<const FcChar8*>(key.c_str()));
  // Both substitutions must precede the match: the first applies the configuration's rules, the
  // second fills in properties still unset.
  FcConfigSubstitute(nullptr, asked, FcMatchPattern);
  FcDefaultSubstitute(asked);
  FcResult result = FcResultNoMatch;
  FcFontSet* sets[] = {set->fonts};
  // Picks the closest font, not an exact one, so an unknown family can still yield a face where
  // HasFamily answers false.
  FcPattern* match = FcFontSetMatch(nullptr, sets, 1, asked, &result);
  FcPatternDestroy(asked);
  if (!match)
    return nullptr;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match); // the face keeps its own reference
  // cairo reports failure through an error object rather than null, hence the status check.
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    return nullptr;
  }
  set->faces[key] = face;
  // The map keeps the creation reference and the caller gets a second one.
  return cairo_font_face_reference(face);
}

int32_t TYInit(void*, int32_t, int32_t, const TYSupportPaths* paths) {
  if (!paths)
    return kTYBadParameter;
  if (!FcInit())
    return kTYNoFonts;
  Engine& e = TheEngine();
  std::lock_guard hold(e.lock);
  // This order fixes the indexes of TYSupportPath: 0 is osFontsList, 5 is cmapsList.
  const char* given[6] = {paths->osFontsList,    paths->commonFontsList, paths->fontNamesDatabase,
                          paths->unicodeFolder,  paths->cmapsFolder,     paths->cmapsList};
  for (int i = 0; i < 6; ++i)
    e.paths[i] = given[i] ? given[i] : "";
  e.started = true;
  return kTYNoError;
}

void TYCleanup() {
  Engine& e = TheEngine();
  TYFontSetRec* system = nullptr;
  {
    std::lock_guard hold(e.lock);
    for (std::string& p : e.paths)
      p.clear();
    e.started = false;
    system = e.systemSet;
    // Detached under the lock, so a later TYFaceFor without a set builds a new one.
    e.systemSet = nullptr;
  }
  // Does nothing when no system set was ever built, since Release ignores null.
  Release(system);
}

std::string TYSupportPath(int index) {
  Engine& e = TheEngine();
  std::lock_guard hold(e.lock);
  // Returns a copy made under the lock; an index outside 0 to 5 gives an empty string.
  return index >= 0 && index < 6 ? e.paths[index] : std::string();
}

size_t LiveFontSets() { return gLiveSets.load(); } // not the engine's own

std::vector<EngineProc> FontEngineProcs() {
  return {
      {"TYFontSetInterface", "NewFontSet", "TYNewFontSetProc", TYP(&NewFontSet)},
      {"TYFontSetInterface", "FontCount", "TYFontCountProc", TYP(&FontCount)},
      {"TYFontSetInterface", "HasFamily", "TYHasFamilyProc", TYP(&HasFamily)},
      {"TYBaseInterface", "Check", "TYCheckProc", TYP(&Check)},
      {"TYBaseInterface", "Release", "TYReleaseProc", TYP(&Release)},
      {"TYBaseInterface", "AddRef", "TYAddRefProc", TYP(&AddRef)},
  };
}

} // namespace plat::zib
