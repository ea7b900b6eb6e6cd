//===- application/preview/CinemaViewEnvelope.cpp - The view every surface holds
#include "application/preview/CinemaViewEnvelope.h"

#include "application/preview/CinemaMovie.h"
#include "application/preview/CinemaView2D.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PPreferences.h"
#include "application/shell/PreviewViewChoice.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraUI {

namespace {
// Wraps one inner view, accelerated or software, and replaces it with software if it fails to
// initialize. The choice is kept in two globals shared by all envelopes: made once, it holds until
// it is reset or a failed start forces software. The inner view is a child of the envelope, and
// its timer is routed back through the envelope.
bool gSoftware = false;
// Kept apart from gSoftware because false there is also a valid decision.
bool gDecided = false;

// The preference is consulted only when the graphics check passes; a failed check forces software.
// Without a preferences object the accelerated view is chosen.
void Decide(PreviewViewChoice& choice) {
  if (gDecided)
    return;
  if (choice.PassesGraphicsCheck()) {
    bool software = false;
    if (PPreferences* prefs = GetPreferences())
      prefs->GetBool(Tarvo::CString("UseSoftwareRendering"), software);
    gSoftware = software;
  } else {
    gSoftware = true;
  }
  gDecided = true;
}

void EnvelopeTick(Tarvo::CTimer&, const Tarvo::CSystemTime& now, const Tarvo::CSystemTime&,
                  void* data) {
  static_cast<CinemaViewEnvelope*>(data)->AnimateStep(now);
}
} // namespace

bool CheckVideoMemory(uint64_t videoMemoryBytes, uint32_t monitors) {
  // Whole megabytes, rounded down at each division: 127 MB on two monitors gives 63 and fails, 128
  // MB gives 64 and passes. Zero monitors count as one.
  const uint64_t perMonitor = videoMemoryBytes / 1048576 / (monitors == 0 ? 1 : monitors);
  if (perMonitor <= 63) {
    KelvraCommon::LogString("OpenGL detected less than 64 MB of VRAM per monitor, forcing software rendering");
    return false;
  }
  return true;
}

// May run the graphics check on its first call, since the constructor skips it when there is no
// accelerated view.
bool IsSoftwareRendering(PreviewViewChoice& choice) {
  Decide(choice);
  return gSoftware;
}

// Envelopes that already exist keep the inner view they have.
void ResetCinemaViewChoice() {
  gSoftware = false;
  gDecided = false;
}

CinemaViewEnvelope::CinemaViewEnvelope(const ApplicationServices& services, Tarvo::CView& parent,
                                       const Tarvo::CRectL& frame, uint32_t options,
                                       uint32_t binding, int32_t boundsWidth, int32_t boundsHeight,
                                       Tarvo::CObjID id)
    : CinemaView(parent, frame, options, binding, boundsWidth, boundsHeight, id),
      fServices(services), fFrame(frame), fOptions(options), fBinding(binding),
      fBoundsWidth(boundsWidth), fBoundsHeight(boundsHeight), fID(id) {
  // The check chooses between an accelerated view and software: where
  // there is no accelerated view it waits until the decision is read, as
  // measuring the renderer loads and starts the graphics driver.
  if (fServices.PreviewViews().HasAcceleratedView()) {
    Decide(fServices.PreviewViews());
    fInner = MakeInner(gSoftware);
  } else {
    fInner = MakeInner(true);
  }
  RouteTicks();
}

CinemaViewEnvelope::~CinemaViewEnvelope() = default;

Tarvo::CRectL CinemaViewEnvelope::InnerFrame() const {
  return Tarvo::CRectL(0, 0, fFrame.Width(), fFrame.Height());
}

// A null accelerated view falls through to software.
CinemaView* CinemaViewEnvelope::MakeInner(bool software) {
  const Tarvo::CRectL frame = InnerFrame();
  if (!software)
    if (CinemaView* view = fServices.PreviewViews().MakeAcceleratedView(
            *this, frame, fOptions, fBinding, fBoundsWidth, fBoundsHeight, fID))
      return view;
  return new CinemaView2D(*this, frame, fOptions, fBinding, fBoundsWidth, fBoundsHeight, fID);
}

// The timer belongs to the inner view, so this must be repeated whenever fInner is replaced.
void CinemaViewEnvelope::RouteTicks() {
  if (auto* base = dynamic_cast<CinemaViewBase*>(fInner))
    base->MakeAnimationTimer().SetCallback(&EnvelopeTick, this);
}

void CinemaViewEnvelope::InitializeHierarchy() {
  fInner->InitializeHierarchy();
  // Deleting the children destroys the failed view, leaving fInner dangling until MakeInner
  // assigns it again. The constructor arguments were stored for this second construction.
  if (!fInner->IsInitialized()) {
    // The accelerated view could not start: software from now on.
    while (ChildCount() > 0)
      delete GetChild(ChildCount() - 1);
    gSoftware = true;
    fInner = MakeInner(true);
    RouteTicks();
    fInner->InitializeHierarchy();
  }
  if (!Tarvo::CView::IsInitialized())
    InitializeView();
}

CinemaMovie* CinemaViewEnvelope::NewMovie(const boost::shared_ptr<KelvraCore::KelvraNode>& node, int32_t layer) {
  return fInner->NewMovie(node, layer);
}

// The source is move-only, so ownership passes on to the inner view.
CinemaMovie* CinemaViewEnvelope::NewMovieFromSource(std::unique_ptr<CinemaMovieSource> source, int32_t layer) {
  return fInner->NewMovieFromSource(std::move(source), layer);
}

} // namespace KelvraUI
