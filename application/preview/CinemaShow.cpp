//===- application/preview/CinemaShow.cpp - The slideshow -------------------===//
#include "application/preview/CinemaShow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "application/preview/CinemaBrowser.h"
#include "application/preview/CinemaCaption.h"
#include "application/preview/CinemaImage2D.h"
#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaView2D.h"
#include "application/shell/PPreferences.h"
#include "formats/jpeg/DexJPEG.h"
#include "formats/jpeg/DexJPEGObjects.h"
#include "formats/pixels/Resize.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CWindowState.h"
#include "framework/drawing/CBrush.h"
#include "framework/windows/CDesktop.h"

namespace KelvraUI {

namespace {

// A transition is stored as its position in this table, so the order fixes what each number means.
// The lookups below pass the length as a literal 14, which has to change together with the table.
const char* const kTransitions[] = {"None",          "MoveIn",        "Push",       "Slide",
                                    "Reveal",        "Scale",         "Dissolve",   "Zoom",
                                    "FlippinFade",   "RevolvingDoor", "NewspaperSpin",
                                    "Tumbleweed",    "Crossfade",     "Random"};
const char* const kDurations[] = {"Manual", "1sec", "2sec", "5sec", "10sec"};
const char* const kZooms[] = {"1x", "2x", "4x", "8x"};
const char* const kBorders[] = {"Matted", "Fitted", "Filled"};
const char* const kCaptionModes[] = {"Off", "PageNumbers", "Compact", "Full"};

// Returns the position of the first entry equal to the name. The caller picks what an unmatched
// name becomes, so a preference text that is not in the table still gives a usable option.
int32_t IndexOf(const Tarvo::CString& name, const char* const* table, int32_t count,
                int32_t unknown) {
  for (int32_t i = 0; i < count; ++i)
    if (name == Tarvo::CString(table[i]))
      return i;
  return unknown;
}

/// The stored text of a value; fallback for a value outside the table.
Tarvo::CString NameOf(int32_t value, const char* const* table, int32_t count,
                      const char* fallback) {
  // The range test also covers negative values, so a number from elsewhere can be named without
  // reading outside the table.
  return Tarvo::CString(value >= 0 && value < count ? table[value] : fallback);
}

/// The size within (maxWidth, maxHeight) of the same aspect, never larger.
void FitSize(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, int32_t& w,
             int32_t& h) {
  // The 1.0 among the candidates is what prevents enlarging. For 4000 x 3000 within 1920 x 1080
  // the candidates are 1.0, 0.48 and 0.36; 0.36 wins and the result is 1440 x 1080. Width and
  // height must not be zero, since both are divisors.
  const double scale = std::min({1.0, static_cast<double>(maxWidth) / width,
                                 static_cast<double>(maxHeight) / height});
  // Adding 0.5 rounds to the nearest pixel, and the floor of 1 keeps very flat pictures alive:
  // 10000 x 2 within 1000 x 1000 scales by 0.1, which would round the height to 0.
  w = std::max(1, static_cast<int32_t>(width * scale + 0.5));
  h = std::max(1, static_cast<int32_t>(height * scale + 0.5));
}

} // namespace

// Options ------------------------------------------------------------------------------

int32_t TransitionFromName(const Tarvo::CString& name) { return IndexOf(name, kTransitions, 14, 3); }
Tarvo::CString TransitionName(int32_t t) { return NameOf(t, kTransitions, 14, "MoveIn"); }
// An unmatched name becomes entry 3, "5sec".
int32_t DisplayDurationFromName(const Tarvo::CString& name) {
  return IndexOf(name, kDurations, 5, 3);
}
Tarvo::CString DisplayDurationName(int32_t d) { return NameOf(d, kDurations, 5, "Unknown"); }
// Takes a position in kDurations, not a number of seconds: 3 gives 5.0. Values outside the table
// are clamped to its ends. Entry 0 is manual and gives 0, so the show tests for manual before it
// uses the result as a timer period.
double DurationSeconds(int32_t d) {
  static const double seconds[] = {0, 1, 2, 5, 10};
  return seconds[std::clamp(d, 0, 4)];
}
int32_t ZoomFromName(const Tarvo::CString& name) { return IndexOf(name, kZooms, 4, 0); }
Tarvo::CString ZoomName(int32_t zoom) { return NameOf(zoom, kZooms, 4, "Unknown"); }
// "Fitted" needs no test of its own, because it shares the result for unknown names.
int32_t BorderFromName(const Tarvo::CString& name) {
  if (name == Tarvo::CString("Matted"))
    return kBorderMatted;
  if (name == Tarvo::CString("Filled"))
    return kBorderFilled;
  return kBorderFitted;
}
Tarvo::CString BorderName(int32_t border) { return NameOf(border, kBorders, 3, "Unknown"); }
int32_t CaptionModeFromName(const Tarvo::CString& name) {
  // Digits are accepted as well as names, and they do not run in the order of the modes: "1" is
  // entry 0 (Off), but "4" is entry 1 (PageNumbers) and "2" is entry 3 (Full). The loop index is
  // the mode returned, so both tables must stay aligned.
  static const char* const older[] = {"1", "4", "3", "2"};
  for (int32_t i = 0; i < 4; ++i)
    if (name == Tarvo::CString(kCaptionModes[i]) || name == Tarvo::CString(older[i]))
      return i;
  return kCaptionFull;
}
Tarvo::CString CaptionModeName(int32_t mode) {
  return NameOf(mode, kCaptionModes, 4, "Unknown");
}

SlideshowOptions ReadSlideshowOptions(const PPreferences& prefs) {
  // Starts from the defaults of SlideshowOptions. A text or number preference that cannot be read
  // leaves its default in place, because the assignment happens only when the read succeeds.
  SlideshowOptions o;
  prefs.GetBool(Tarvo::CString("SlideShowLoop"), o.repeat);
  prefs.GetBool(Tarvo::CString("SlideShowKenBurnsEffect"), o.kenBurns);
  Tarvo::CString text;
  if (prefs.GetString(Tarvo::CString("SlideShowCaptionMode"), text))
    o.captionMode = CaptionModeFromName(text);
  if (prefs.GetString(Tarvo::CString("SlideShowZoomPercent"), text))
    o.reviewZoom = ZoomFromName(text);
  if (prefs.GetString(Tarvo::CString("SlideShowBorder"), text))
    o.border = BorderFromName(text);
  if (prefs.GetString(Tarvo::CString("SlideShowTransition"), text))
    o.transition = TransitionFromName(text);
  // The speed is kept as a whole number of tenths: 15 becomes 1.5.
  int32_t tenths = 0;
  if (prefs.GetLong(Tarvo::CString("SlideShowTransitionSpeed"), tenths))
    o.transitionSpeed = static_cast<float>(tenths) / 10.0f;
  if (prefs.GetString(Tarvo::CString("SlideShowDisplayDuration"), text))
    o.slideDuration = DisplayDurationFromName(text);
  return o;
}

// Fetching -----------------------------------------------------------------------------

bool DecodeFittedJpeg(const uint8_t* data, size_t size, int32_t maxWidth, int32_t maxHeight,
                      CinemaSlide& out) {
  // out is written only after the decoding has succeeded, so a false return leaves the caller's
  // slide as it was. The name is not set here; JpegFileShowSource::Fetch adds it.
  if (data == nullptr || size == 0 || maxWidth <= 0 || maxHeight <= 0)
    return false;
  DexJPEGLibInit(defaultDexJPEGMemoryManager, defaultDexJPEGTaskManager); // once per process
  // The header first, to choose the codec's scale.
  DexJPEGHeader header{};
  {
    // This decoder reads only the header, at full scale. It is released before the result is
    // looked at, so the failing path frees it too.
    DexJPEG::MemoryReader bytes(data, size);
    DexJPEGDecoder* probe = nullptr;
    if (DexJPEGDecoderCreate(bytes.Ref(), {1, 1}, 1, nullptr, &probe) != 0)
      return false;
    const bool ok = DexJPEGDecoderReadHeader(probe, nullptr, &header) == 0;
    DexJPEGDecoderRelease(probe);
    // A zero side must stop here, because FitSize divides by both.
    if (!ok || header.width == 0 || header.height == 0)
      return false;
  }
  // Before any pixel memory is taken: no frame its bytes cannot fill.
  if (!DexJPEG::FrameFitsItsBytes(header.width, header.height, size))
    return false;
  int32_t w = 0, h = 0;
  FitSize(header.width, header.height, maxWidth, maxHeight, w, h);
  // The largest of 1/4 and 1/2 that still covers the fitted size.
  uint8_t scale = 1;
  // Letting the codec shrink saves memory and time, but it must not go below the target, or the
  // resampling would have to enlarge. For 4000 x 3000 fitted to 1440 x 1080, a quarter is 1000 x
  // 750 and too small, while a half is 2000 x 1500 and is taken. If neither covers the target, the
  // scale stays 1.
  for (uint8_t s : {uint8_t(4), uint8_t(2)})
    if ((header.width + s - 1) / s >= w && (header.height + s - 1) / s >= h) {
      scale = s;
      break;
    }
  // The scale is given when a decoder is created, so the probe cannot be reused, and the bytes are
  // read again from the start.
  DexJPEG::MemoryReader bytes(data, size);
  DexJPEGDecoder* decoder = nullptr;
  if (DexJPEGDecoderCreate(bytes.Ref(), {scale, scale}, 1, nullptr, &decoder) != 0)
    return false;
  DexJPEGHeader scaled{};
  bool ok = DexJPEGDecoderReadHeader(decoder, nullptr, &scaled) == 0;
  // Sides round up, as in the scale test above: 4001 at scale 2 gives 2001. The buffer and the row
  // stride both follow from these two values.
  const int32_t dw = (header.width + scale - 1) / scale, dh = (header.height + scale - 1) / scale;
  std::vector<uint32_t> decoded;
  if (ok) {
    try {
      // Filling with opaque black sets the alpha bytes, which the codec is given no channel for.
      // Running out of memory becomes an ordinary failure, so that the decoder is still released
      // below.
      decoded.assign(static_cast<size_t>(dw) * static_cast<size_t>(dh), 0xFF000000u);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) {
    // Words 0xAARRGGBB in memory: B, G, R, A.
    uint8_t* base = reinterpret_cast<uint8_t*>(decoded.data());
    DexJPEGImageContent content{};
    const bool grey = header.componentCount == 1;
    // The channels are handed over as red, green, blue, each starting at its own byte of the first
    // pixel and moving on 4 bytes per pixel. This relies on little-endian words.
    content.channels[0] = base + 2;
    content.channels[1] = base + 1;
    content.channels[2] = base;
    content.pixelStride = 4;
    content.rowStride = dw * 4;
    content.channelCount = grey ? 1 : 3;
    ok = DexJPEGDecoderReadContent(decoder, grey ? DexJPEGColorSpaceGray : DexJPEGColorSpaceRGB,
                                   content) == 0;
    // A grey picture was decoded into the red byte alone. Copying that byte to the other two makes
    // it neutral: 0xFF800000 becomes 0xFF808080.
    if (ok && grey)
      for (uint32_t& word : decoded) {
        const uint32_t l = (word >> 16) & 0xFF;
        word = 0xFF000000u | l << 16 | l << 8 | l;
      }
  }
  DexJPEGDecoderRelease(decoder);
  if (!ok)
    return false;
  // When the codec already hit the fitted size the buffer is moved without a copy; otherwise it is
  // resampled from dw x dh to w x h.
  if (dw == w && dh == h) {
    out.pixels = std::move(decoded);
  } else {
    out.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u);
    const uint8_t* src = reinterpret_cast<const uint8_t*>(decoded.data());
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.pixels.data());
    Velmira::IPPResampleImage(1, Tarvo::CRectL(0, 0, dw, dh), dw * 4, 4, 4, 8, &src,
                              Tarvo::CRectL(0, 0, w, h), w * 4, 4, 4, 8, &dst);
  }
  out.width = w;
  out.height = h;
  return true;
}

// Null means the slide is a still picture, and MakeSlideItem then goes on to Fetch. A source with
// movies overrides this.
std::unique_ptr<CinemaMovieSource> CinemaShowSource::MovieAt(int32_t) { return nullptr; }

bool JpegFileShowSource::Fetch(int32_t index, int32_t maxWidth, int32_t maxHeight,
                               CinemaSlide& out) {
  if (index < 0 || index >= Count())
    return false;
  // The whole file is read into memory before decoding. A file that cannot be opened or decoded
  // gives false, which the show turns into an empty slide rather than a stop.
  const std::string path = fPaths[static_cast<size_t>(index)].UTF8String();
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return false;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
  if (!DecodeFittedJpeg(bytes.data(), bytes.size(), maxWidth, maxHeight, out))
    return false;
  // The name is the last part of the path, "b.jpg" for "/a/b.jpg", or the whole path when it has
  // no slash. ShowItem uses it as the caption.
  const size_t slash = path.find_last_of('/');
  out.name = Tarvo::CString(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
  return true;
}

// The show -----------------------------------------------------------------------------

CinemaShow::CinemaShow(const ApplicationServices& services, Tarvo::CView& parent,
                       const Tarvo::CRectL& frame, uint32_t options, uint32_t binding,
                       Tarvo::CObjID id)
    : CinemaViewEnvelope(services, parent, frame, options, binding, 0, 0, id),
      fSlideTimer(Tarvo::CSystemTime(DurationSeconds(kDuration5)), &SlideTick, this),
      fPrefetchTimer(Tarvo::CSystemTime(0.001), &PrefetchTick, this) {}

// Both timers carry a plain pointer to this show, so they are stopped before anything of it goes
// away.
CinemaShow::~CinemaShow() {
  fSlideTimer.StopTicking();
  fPrefetchTimer.StopTicking();
}

int32_t CinemaShow::SlideCount() const { return fSource ? fSource->Count() : 0; }

// The second remainder is for negative indexes, as % keeps the sign: with 5 slides, -1 gives -1,
// then 4, and 5 gives 0. An empty show gives 0 instead of dividing by zero.
int32_t CinemaShow::Wrap(int32_t index) const {
  const int32_t n = SlideCount();
  return n == 0 ? 0 : ((index % n) + n) % n;
}

// One message exists at a time: the earlier one is deleted first, and Start removes the last one.
void CinemaShow::ShowMessage(const Tarvo::CString& text) {
  if (fMessage != nullptr)
    DeleteImage(fMessage);
  fMessage = NewMessageItem(*this, text);
  InvalidateAll();
}

void CinemaShow::Start(std::shared_ptr<CinemaShowSource> source, int32_t index, bool play) {
  fSource = std::move(source);
  if (fMessage != nullptr) {
    DeleteImage(fMessage);
    fMessage = nullptr;
  }
  // The slides and the caption live in this layer, so the pointers to them are dropped along with
  // its contents, before StepTo could compare against or delete an old item.
  ClearLayer(kCinemaSceneLayer);
  fCurrent = fAhead = nullptr;
  fCaption = nullptr;
  fAheadIndex = -1;
  // The caption must exist before StepTo, because ShowItem fills and places it for the first
  // slide.
  fCaption = NewCaption(kCinemaSceneLayer);
  // The inner max keeps the upper bound at 0 for an empty show, since std::clamp needs bounds in
  // order. StepTo then returns without doing anything. With 5 slides, index 9 starts at 4.
  StepTo(std::clamp(index, 0, std::max(0, SlideCount() - 1)));
  fPlaying = false;
  if (play)
    Play();
}

// Makes the image for one slide in the scene layer, fitted but hidden, since it may be fetched
// ahead; ShowItem reveals it. Returns null for an index out of range or a slide that cannot be
// loaded. The index must already be wrapped.
CinemaImage* CinemaShow::MakeSlideItem(int32_t index) {
  if (!fSource || index < 0 || index >= SlideCount())
    return nullptr;
  const CinemaPixelSize view = GetViewSizeInPixels();
  // Counts attempts, so movies and slides that fail to load are included.
  ++fFetches;
  if (std::unique_ptr<CinemaMovieSource> media = fSource->MovieAt(index)) {
    // The path is copied first, because the source is moved into the movie on the next line.
    const std::string path = media->GetPath();
    CinemaMovie* movie = NewMovieFromSource(std::move(media), kCinemaSceneLayer);
    if (movie == nullptr)
      return nullptr;
    const size_t slash = path.find_last_of('/');
    movie->SetName(Tarvo::CString::FromUTF8(path.substr(slash == std::string::npos ? 0 : slash + 1)));
    movie->SetVisible(false);
    Fit(*movie);
    return movie;
  }
  CinemaSlide slide;
  // DecodeFittedJpeg refuses a size of zero, so a view not yet laid out asks for at least one
  // pixel.
  if (!fSource->Fetch(index, std::max(1, view.width), std::max(1, view.height), slide))
    return nullptr;
  CinemaImage* item = NewPixelImage(slide.width, slide.height, kCinemaSceneLayer);
  // The software picture takes the fetched block as it is.
  CinemaImage2D* picture = CinemaView2D::SoftwareImageOf(item);
  const bool set = picture != nullptr
                       ? picture->AdoptPixels(slide.pixels, slide.width, slide.height, false)
                       : item->SetPixels(reinterpret_cast<const uint8_t*>(slide.pixels.data()), slide.width,
                                         slide.height, false);
  // The image is already in the layer by now, so a failure has to take it out again.
  if (!set) {
    DeleteImage(item);
    return nullptr;
  }
  item->SetName(slide.name);
  item->SetVisible(false);
  Fit(*item);
  return item;
}

void CinemaShow::Fit(CinemaImage& item) const {
  // Scene size in units at depth 0 for the picture's pixels on screen; a
  // movie without a frame yet by its natural size.
  CinemaPixelSize pixels = item.GetPixelSize();
  if (pixels.width <= 0 || pixels.height <= 0)
    pixels = item.GetTextureSize();
  const CinemaPixelSize view = GetViewSizeInPixels();
  // Without a known size there is nothing to scale by, and the item stays as it is. MovieReady
  // fits it again later.
  if (pixels.width <= 0 || pixels.height <= 0 || view.width <= 0 || view.height <= 0)
    return;
  const double margin = fOptions.border == kBorderMatted ? 0.9 : 1.0;
  const double sx = static_cast<double>(view.width) / pixels.width;
  const double sy = static_cast<double>(view.height) / pixels.height;
  // The smaller ratio shows the whole picture, the larger covers the view and lets the rest run
  // over the edges. For 1000 x 1000 in a 1920 x 1080 view the ratios are 1.92 and 1.08: fitted
  // gives 1080 pixels square, filled 1920, matted 972. Unlike FitSize, this also enlarges small
  // pictures.
  const double s = (fOptions.border == kBorderFilled ? std::max(sx, sy) : std::min(sx, sy)) * margin;
  const float ppu = GetPixelsPerUnitAtDepth(0);
  item.SetSize({static_cast<float>(pixels.width * s / ppu), static_cast<float>(pixels.height * s / ppu)});
  // Centred on the camera, so the slide is in the middle of the view wherever the camera stands.
  const CinemaVector camera = GetCameraPosition();
  item.SetPosition({camera.x, camera.y, 0});
}

// Makes item the current slide and deletes the one before. Passing the current item again is
// allowed and only refreshes the display, which SetCaptionMode relies on. A null item leaves the
// screen empty, yet the index still moves, so stepping gets past a slide that cannot be loaded.
void CinemaShow::ShowItem(CinemaImage* item, int32_t index) {
  if (fCurrent != nullptr && fCurrent != item)
    DeleteImage(fCurrent);
  fCurrent = item;
  fIndex = index;
  if (fCurrent != nullptr)
    fCurrent->SetVisible(true);
  if (CinemaMovie* movie = CurrentMovie()) {
    if (movie->GetAutoPlay())
      movie->Play();
    // Its frames come on the view's ticks.
    StartAnimationTimer();
  }
  if (fCaption != nullptr) {
    const bool shown = fOptions.captionMode != kCaptionOff && fCurrent != nullptr;
    fCaption->SetText(fCurrent != nullptr ? fCurrent->GetName() : Tarvo::CString());
    fCaption->SetVisible(shown);
    fCaption->SetOpacity(shown ? 1.0f : 0.0f);
    // The visible height is in scene units while the distance from the lower edge is 40 screen
    // pixels, hence the conversion.
    const CinemaSize visible = GetVisibleSizeAtDepth(0);
    const CinemaVector camera = GetCameraPosition();
    // Just in front of the pictures, which lie at depth 0.
    fCaption->SetPosition({camera.x, camera.y - visible.height / 2 + PixelsToUnits(40, 0),
                           kCaptionDepth});
    fCaption->SetSize({visible.width, 1});
    if (shown)
      fCaption->RenderNow();
  }
  SortImages();
  InvalidateAll();
}

void CinemaShow::StepTo(int32_t index) {
  if (SlideCount() == 0)
    return;
  CinemaImage* item = nullptr;
  // The slide fetched ahead is used if it is the one wanted. fAhead is cleared before the item is
  // shown, so that the same image is never owned as both current and ahead; otherwise
  // PrefetchAhead would delete the slide on screen. A slide ahead for another index stays until
  // PrefetchAhead replaces it.
  if (fAhead != nullptr && fAheadIndex == index) {
    item = fAhead;
    fAhead = nullptr;
    fAheadIndex = -1;
  } else {
    item = MakeSlideItem(index);
  }
  ShowItem(item, index);
  ArmTimers();
}

void CinemaShow::ArmTimers() {
  // The slide after this one is fetched when the loop is next idle.
  fPrefetchTimer.StartTicking();
  if (fPlaying && fOptions.slideDuration != kDurationManual) {
    // Restarting gives every slide its full time, also after a step by key: with 5 seconds set,
    // stepping after 4 still leaves the new slide 5.
    fSlideTimer.StopTicking();
    fSlideTimer.SetPeriod(Tarvo::CSystemTime(DurationSeconds(fOptions.slideDuration)));
    fSlideTimer.StartTicking();
  }
}

void CinemaShow::PrefetchAhead() {
  // The timer would repeat, so it is stopped on its first tick. StepTo arms it again for each
  // slide.
  fPrefetchTimer.StopTicking();
  // Wrapping means the first slide is made ready while the last one shows. With a single slide the
  // next would be the same one, so nothing is fetched.
  const int32_t next = Wrap(fIndex + 1);
  if (SlideCount() < 2 || (fAhead != nullptr && fAheadIndex == next))
    return;
  if (fAhead != nullptr)
    DeleteImage(fAhead);
  fAhead = MakeSlideItem(next);
  // A failed fetch is marked by -1, and StepTo then tries that slide once more when it is reached.
  fAheadIndex = fAhead != nullptr ? next : -1;
}

void CinemaShow::SelectNext() {
  if (SlideCount() == 0)
    return;
  // Only a playing show without repeat ends at the last slide, which stays on screen. When paused,
  // stepping forward from the last slide goes round to the first.
  if (fIndex + 1 >= SlideCount() && fPlaying && !fOptions.repeat) {
    Pause();
    return;
  }
  StepTo(Wrap(fIndex + 1));
}

void CinemaShow::SelectPrevious() {
  if (SlideCount() == 0)
    return;
  StepTo(Wrap(fIndex - 1));
}

CinemaMovie* CinemaShow::CurrentMovie() const { return dynamic_cast<CinemaMovie*>(fCurrent); }

// Also called while already playing: SetSlideDuration uses it to put a new period into effect.
void CinemaShow::Play() {
  fPlaying = true;
  if (CinemaMovie* movie = CurrentMovie()) {
    movie->Play();
    StartAnimationTimer();
  }
  if (fOptions.slideDuration != kDurationManual) {
    fSlideTimer.SetPeriod(Tarvo::CSystemTime(DurationSeconds(fOptions.slideDuration)));
    fSlideTimer.StartTicking();
  }
}

// The prefetch timer is left alone, so the next slide still gets ready while paused.
void CinemaShow::Pause() {
  fPlaying = false;
  fSlideTimer.StopTicking();
  if (CinemaMovie* movie = CurrentMovie())
    movie->Pause();
}

void CinemaShow::Draw(const Tarvo::CRegion& region) {
  // The movie takes its new frame before the base class draws, so that this same pass shows it.
  if (fPlaying)
    if (CinemaMovie* movie = CurrentMovie())
      if (movie->NeedsUpdate())
        movie->Update();
  CinemaViewEnvelope::Draw(region);
}

// A movie created before its size was known could not be fitted then. The slide ahead may be such
// a movie too, so both are done.
void CinemaShow::MovieReady() {
  if (fCurrent != nullptr)
    Fit(*fCurrent);
  if (fAhead != nullptr)
    Fit(*fAhead);
  InvalidateAll();
}

void CinemaShow::SetCaptionMode(int32_t mode) {
  fOptions.captionMode = mode;
  ShowItem(fCurrent, fIndex);
}

// The slide ahead was fitted with the old border, so it is refitted along with the current one.
void CinemaShow::SetBorder(int32_t border) {
  fOptions.border = border;
  if (fCurrent != nullptr)
    Fit(*fCurrent);
  if (fAhead != nullptr)
    Fit(*fAhead);
  InvalidateAll();
}

void CinemaShow::SetSlideDuration(int32_t duration) {
  fOptions.slideDuration = duration;
  if (duration == kDurationManual)
    fSlideTimer.StopTicking();
  else if (fPlaying)
    Play();
}

// The options are stored as a whole first, then the setters bring the screen and the timer in
// line. They accept having no slide yet, which lets the window call this before Start.
void CinemaShow::SetOptions(const SlideshowOptions& options) {
  fOptions = options;
  SetBorder(options.border);
  SetCaptionMode(options.captionMode);
  SetSlideDuration(options.slideDuration);
}

bool CinemaShow::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  // Everything but a key press goes to the base class, as do keys not listed below.
  if (message.ID() != Tarvo::kMsg_KeyDown.ID())
    return CinemaViewEnvelope::HandleKeyboard(message);
  switch (message.Key().KeyCode()) {
  case 124: // right
  case 125: // down
    SelectNext();
    return true;
  case 123: // left
  case 126: // up
    SelectPrevious();
    return true;
  case 49: // space
    fPlaying ? Pause() : Play();
    return true;
  case 53: // escape
    // Paused first, so that no slide change follows while the show is being left. Nothing of the
    // show is touched after the callback.
    Pause();
    if (fLeave != nullptr)
      fLeave(*this);
    return true;
  default: break;
  }
  return CinemaViewEnvelope::HandleKeyboard(message);
}

void CinemaShow::SlideTick(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                           void* data) {
  auto* show = static_cast<CinemaShow*>(data);
  // A tick that arrives after a pause is ignored here.
  if (show->fPlaying)
    show->SelectNext();
}

void CinemaShow::PrefetchTick(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&,
                              void* data) {
  static_cast<CinemaShow*>(data)->PrefetchAhead();
}

// The window ---------------------------------------------------------------------------

namespace {
void LeaveShow(CinemaShow& show) {
  if (Tarvo::CWindow* window = show.GetWindow())
    if (auto* full = dynamic_cast<FullscreenWindow*>(window)) {
      // The document closes with its window; without one the window does.
      if (Tarvo::CExecutable* owner = full->GetOwnerDocument())
        owner->SetClosing(true);
      else
        full->SetClosing(true);
    }
}
} // namespace

CinemaShowWindow::CinemaShowWindow(FullscreenDocument& owner,
                                                       std::shared_ptr<CinemaShowSource> source,
                                                       const SlideshowOptions& options,
                                                       int32_t index, bool play)
    : FullscreenWindow(&owner, owner.GetSourceDocument(), 14,
                       Tarvo::CFlags<unsigned long>(Tarvo::kWin_CanTarget | Tarvo::kWin_CanBullseye),
                       Tarvo::CWindowState(), Tarvo::CObjID(Tarvo::CItemID("Kelvra/Window/CinemaShow")),
                       false, {0, 0, 0, 0}),
      fSource(std::move(source)), fOptions(options), fIndex(index), fPlay(play) {
  owner.SetWindow(this);
}

CinemaShowWindow::~CinemaShowWindow() {
  if (fBackdrop)
    fBackdrop->Close();
  // The document may have been given another window since, so its pointer is cleared only if it
  // still names this one.
  if (auto* document = dynamic_cast<FullscreenDocument*>(GetOwnerDocument()))
    if (document->GetWindow() == this)
      document->SetWindow(nullptr);
}

void CinemaShowWindow::DoOpen() {
  // Opened where it will stay: the chosen monitor, whole.
  const Tarvo::CRectL bounds = ChooseMonitorBounds();
  SetWindowState(Tarvo::CWindowState(Tarvo::kWinState_Normal, bounds));
  BuildWindow();
  // Until here fShow is null, and the other methods of the window test for that. The view is
  // placed at 0, 0 because its frame is relative to the window, not the desktop.
  fShow = new CinemaShow(GetServices(), *this, Tarvo::CRectL(0, 0, bounds.Width(), bounds.Height()),
                         Tarvo::kView_NoOptions, Tarvo::kBind_Sizeable, Tarvo::CObjID());
  fShow->SetLeaveCallback(&LeaveShow);
  FullscreenWindow::DoOpen();
  PlaceOnMonitor();
  HideSystemUI();
  // The options go in before Start, so that the first slide is fitted with the right border and
  // playing begins with the right duration.
  fShow->SetOptions(fOptions);
  fShow->Start(fSource, fIndex, fPlay);
  Select();
  fShow->SetTargeting(true, true, true);
  fShow->BecomeBullseye(true);
}

// Before the window is opened the wish is kept in fPlay, which DoOpen hands to Start. From then on
// the show itself holds the state, and IsPlaying asks it.
void CinemaShowWindow::Play() {
  if (fShow != nullptr)
    fShow->Play();
  else
    fPlay = true;
}

void CinemaShowWindow::Pause() {
  if (fShow != nullptr)
    fShow->Pause();
  else
    fPlay = false;
}

bool CinemaShowWindow::IsPlaying() const { return fShow != nullptr ? fShow->IsPlaying() : fPlay; }

// Text given before the window is opened is dropped. An explanation follows the text after one
// blank line.
void CinemaShowWindow::ShowText(const Tarvo::CString& text, const Tarvo::CString& explanation) {
  if (fShow == nullptr)
    return;
  Tarvo::CString shown = text;
  if (explanation.NotEmpty()) {
    shown.Append(Tarvo::CString("\n\n"));
    shown.Append(explanation);
  }
  fShow->ShowMessage(shown);
}

void CinemaShowWindow::ShowBackdrop() {
  Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true);
  // With a single monitor the show already covers everything, so no backdrop is made.
  if (desktop == nullptr || desktop->MonitorCount() < 2)
    return;
  if (!fBackdrop)
    fBackdrop = std::make_unique<BackdropWindow>(GetOwnerDocument());
  fBackdrop->Open();
  // Opening the backdrop may bring it to the front, so the show's window is selected again.
  Select();
}

void CinemaShowWindow::HideBackdrop() {
  if (!fBackdrop)
    return;
  fBackdrop->Close();
  fBackdrop.reset();
  if (IsOpen())
    Select();
}

// The backdrop ----------------------------------------------------------------------------

BackdropWindow::BackdropWindow(Tarvo::CExecutable* owner)
    : CWindow(owner, 14, Tarvo::CFlags<unsigned long>(0), Tarvo::CWindowState(),
              Tarvo::CObjID(Tarvo::CItemID("Kelvra/Window/Backdrop")), false) {}

void BackdropWindow::DoOpen() {
  // These bounds apply only when there is no desktop to ask for the area of its monitors.
  Tarvo::CRectL all(0, 0, 1920, 1080);
  if (Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true))
    desktop->GetMonitorsBounds(all);
  SetWindowState(Tarvo::CWindowState(Tarvo::kWinState_Normal, all));
  BuildWindow();
  CWindow::DoOpen();
  Position(all);
}

const Tarvo::CBrush& BackdropWindow::GetEraser(Tarvo::CPointL* alignment) const {
  if (alignment != nullptr)
    *alignment = Tarvo::CPointL(0, 0);
  // Static because a reference is returned, so the brush has to outlive the call.
  static const Tarvo::CBrush black(Tarvo::CColor(0u));
  return black;
}

bool CinemaShowWindow::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  // The show gets the key first; what it does not handle, or any key before the show exists, goes
  // to the full-screen window.
  if (fShow != nullptr && fShow->HandleKeyboard(message))
    return true;
  return FullscreenWindow::HandleKeyboard(message);
}

} // namespace KelvraUI
