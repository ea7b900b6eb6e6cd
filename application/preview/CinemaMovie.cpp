//===- application/preview/CinemaMovie.cpp - The item a view shows for media ===//
#include "application/preview/CinemaMovie.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "application/preview/CinemaMovieDMP.h"
#include "application/preview/CinemaMovieVMF.h"
#include "application/preview/CinemaPixels.h"
#include "application/preview/CinemaView.h"
#include "application/shell/PPreferences.h"
#include "common/FolderUtilities.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CSystemTime.h"

namespace KelvraUI {

namespace {

// Picks a player for a media source, shows either its item or an icon in its place, and passes
// playback calls on to it. CreatePlayer sets fPlayer, fIcon and fCreatedPlayerItem, and the
// constructor then decides from them which item becomes the inner one and which is held in
// fHiddenPlayer. fPlayer is a plain pointer to an item owned elsewhere in the object, and it stays
// null when nothing could be loaded. The destructor undoes this arrangement, since an icon belongs
// to the view.
bool ReadPreference(const char* key, bool fallback) {
  bool value = fallback;
  if (PPreferences* prefs = GetPreferences())
    prefs->GetBool(Tarvo::CString(key), value);
  return value;
}

void WritePreference(const char* key, bool value) {
  if (PPreferences* prefs = GetPreferences())
    prefs->SetBool(Tarvo::CString(key), value);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried, and a short one continues from where it stopped. A result
    // of 0 counts as failure, because retrying it could loop forever.
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  return true;
}

} // namespace

CinemaMovie::CinemaMovie(CinemaView* view, std::unique_ptr<CinemaMovieSource> source) : fView(view) {
  CinemaImage* wrapped = source ? CreatePlayer(view, *source) : nullptr;
  if (wrapped != nullptr) {
    // With the icon shown, the player item would have no owner, so it is held here for ticks and
    // later deletion.
    if (wrapped == fIcon && fCreatedPlayerItem != nullptr)
      fHiddenPlayer.reset(fCreatedPlayerItem);
    SetInner(std::unique_ptr<CinemaImage>(wrapped));
  }
  if (fPlayer != nullptr) {
    PPreferences* prefs = GetPreferences();
    fPlayer->SetVolume(prefs != nullptr ? prefs->GetDynamicMediaVolumeSlider() : 100, 100);
  }
}

CinemaMovie::~CinemaMovie() {
  if (fPlayer != nullptr)
    fPlayer->Pause();
  // TakeInner has to release the icon first, or the envelope would delete an item that the view
  // deletes as well. Once the inner item is gone GetView returns null, which is why fView is used
  // here.
  if (fIcon != nullptr) {
    // The icon is the view's: it goes through the view, and the player
    // item goes back into the envelope, which deletes it.
    TakeInner().release();
    if (fView != nullptr)
      fView->DeleteImage(fIcon);
    fIcon = nullptr;
    SetInner(std::move(fHiddenPlayer));
  }
  if (!fThumbnailPath.empty())
    ::unlink(fThumbnailPath.c_str());
}

CinemaImage* CinemaMovie::GetPlayerItem() const {
  // Three cases: a player hidden behind an icon, a player shown as the inner item, or an icon
  // alone, which gives null.
  return fHiddenPlayer ? fHiddenPlayer.get() : fIcon == nullptr ? GetInner() : nullptr;
}

// Making the player -------------------------------------------------------------------------

std::string CinemaMovie::MakeDynamicThumbnailFile(CinemaMovieSource& source) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%30.10f", Tarvo::CSystemTime::Now().Seconds());
  std::string bytes;
  // An empty path stands for failure throughout this method; CreatePlayer then goes on with the
  // original source.
  if (!source.GetAnimatedThumbnail(bytes))
    return std::string();
  Tarvo::CDirectory temp;
  if (!KelvraCommon::FolderUtilities::GetKelvraTempFolder(temp, true))
    return std::string();
  const std::string path = temp.Path().UTF8String() + "/TOVK Dynamic Thumbnail" + stamp + ".gif";
  // O_EXCL makes an existing file of that name an error instead of overwriting it, and mode 0600
  // limits access to the user.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return std::string();
  const bool written = WriteAll(fd, bytes);
  // The file is closed whether or not the write succeeded, so the descriptor is not leaked. close
  // can itself report a write error, and then the incomplete file is removed too.
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    return std::string();
  }
  return path;
}

CinemaImage* CinemaMovie::CreatePlayer(CinemaView* view, CinemaMovieSource& first) {
  first.AcquireFileWhenMissing();
  // Owns the substitute source until the end of the method, because source may point to it.
  std::unique_ptr<CinemaMovieSource> replaced;
  CinemaMovieSource* source = &first;
  const uint32_t type = source->GetDynamicMediaType();
  if (type == kAnimatedThumbnailType) {
    // Kept as a member because the destructor deletes the file and GetAutoPlay tests for it.
    fThumbnailPath = MakeDynamicThumbnailFile(*source);
    if (!fThumbnailPath.empty())
      replaced = source->ForPath(fThumbnailPath);
  } else if (type == k3DType) {
    const std::string rendered = source->GetRenderedMoviePath();
    if (!rendered.empty())
      replaced = source->ForPath(rendered);
  }
  // Without a substitute, whether the path was empty or ForPath gave null, the original source is
  // played.
  if (replaced) {
    source = replaced.get();
    source->AcquireFileWhenMissing();
  }

  CinemaImage* item = nullptr;
  const std::string path = source->GetPath();
  const std::string extension = cinemapixels::FileExtension(path);
  if (extension == "vmf" || extension == "vmv" || extension == "vm4") {
    auto* vmf = new CinemaMovieVMF(view);
    vmf->Load(path); // the item stays, showing nothing, when this fails
    vmf->Deactivate();
    item = vmf;
    fPlayer = vmf;
  } else {
    // Every view draws in software here.
    auto* dmp = new CinemaMovieDMP(view);
    // Unlike the branch above, a failed load leaves no item and no player, which leads to the icon
    // below.
    if (dmp->Load(path, source->GetDynamicMediaType())) {
      item = dmp;
      fPlayer = dmp;
    } else {
      delete dmp;
    }
  }
  fCreatedPlayerItem = item;

  bool audioOnly = false;
  if (item != nullptr) {
    const CinemaPixelSize texture = item->GetTextureSize();
    // Width becomes 1 and height follows the picture: 1920 x 1080 gives 1 x 0.5625. A width of 0
    // is skipped, as it would divide by zero.
    if (texture.width > 0)
      item->SetSize({1.0f, static_cast<float>(texture.height) / static_cast<float>(texture.width)});
    // fPlayer needs no check here, as both branches above set it together with item.
    audioOnly = fPlayer->IsAudioOnly();
  }
  if (item == nullptr || audioOnly) {
    std::vector<uint32_t> words;
    int32_t w = 0, h = 0;
    // The pixel count is checked in size_t, since the product of two int32_t sides could overflow,
    // and the view is about to read w x h words.
    if (view != nullptr && source->GetIconPixels(words, w, h) && w > 0 && h > 0 &&
        words.size() >= size_t(w) * size_t(h)) {
      fIcon = view->NewImageFromPixels(reinterpret_cast<const uint8_t*>(words.data()), w, h, true,
                                       kCinemaSceneLayer);
      if (fIcon != nullptr)
        fIcon->SetSmoothScaling(false);
    }
    // The player is hidden only if an icon really replaces it; otherwise an audio item remains the
    // one shown.
    if (fIcon != nullptr && item != nullptr)
      item->SetVisible(false);
  }
  if (fPlayer != nullptr)
    fPlayer->SetLooping(ReadPreference(fPlayer->IsAudioOnly() ? "AudioAutoLoop" : "VideoAutoLoop", true));
  return fIcon != nullptr ? fIcon : item;
}

// Playback ----------------------------------------------------------------------------------

bool CinemaMovie::AnimateStep(const Tarvo::CSystemTime& time) {
  bool done = CinemaImageEnvelope::AnimateStep(time);
  // The player item draws its frames on the view's ticks, also while the
  // icon is shown in its place.
  if (CinemaImage* player = GetPlayerItem())
    done = player->AnimateStep(time) && done;
  return done;
}

void CinemaMovie::Play() {
  if (!fPlayer)
    return;
  fPlayer->Play();
  // The frames come on the view's ticks, which stop once nothing moves.
  if (CinemaView* view = GetView())
    view->StartAnimationTimer();
}
bool CinemaMovie::IsPlaying() { return fPlayer && fPlayer->IsPlaying(); }
void CinemaMovie::Pause() {
  if (fPlayer)
    fPlayer->Pause();
}
void CinemaMovie::SetVolume(int32_t value, int32_t scale) {
  if (fPlayer)
    fPlayer->SetVolume(value, scale);
}
// Without a player both arguments keep the caller's values, so the caller should set them
// beforehand; GetPosition works the same way.
void CinemaMovie::GetVolume(int32_t& value, int32_t& scale) {
  if (fPlayer)
    fPlayer->GetVolume(value, scale);
}
void CinemaMovie::SetPosition(int32_t value, int32_t scale) {
  if (!fPlayer)
    return;
  fPlayer->SetPosition(value, scale);
  // A paused movie shows the frame it was moved to on the next ticks.
  if (CinemaView* view = GetView())
    view->StartAnimationTimer();
}
void CinemaMovie::GetPosition(int32_t& value, int32_t& scale) {
  if (fPlayer)
    fPlayer->GetPosition(value, scale);
}
void CinemaMovie::Update() {
  if (fPlayer)
    fPlayer->Update();
}
bool CinemaMovie::NeedsUpdate() { return fPlayer && fPlayer->NeedsUpdate(); }
bool CinemaMovie::IsAudioOnly() {
  // The player is asked on the first call only and that answer is kept, so a later change in the
  // player is not seen here.
  if (fAudioOnlyQueries++ == 0)
    fAudioOnly = fPlayer && fPlayer->IsAudioOnly();
  return fAudioOnly;
}
void CinemaMovie::Activate() {
  if (fPlayer)
    fPlayer->Activate();
}
void CinemaMovie::Deactivate() {
  if (fPlayer)
    fPlayer->Deactivate();
}
bool CinemaMovie::HasControls() { return fPlayer && fPlayer->HasControls(); }
bool CinemaMovie::IsMultiPage() { return fPlayer && fPlayer->IsMultiPage() && !IsAudioOnly(); }
void CinemaMovie::Unload() {
  if (fPlayer)
    fPlayer->Unload();
}

void CinemaMovie::SetLooping(bool on) {
  if (fPlayer)
    fPlayer->SetLooping(on);
  // The choice is saved even without a player, then under the video key, because IsAudioOnly is
  // false in that case.
  WritePreference(IsAudioOnly() ? "AudioAutoLoop" : "VideoAutoLoop", on);
}

// Answers from the saved preference, not from the player's present state.
bool CinemaMovie::IsLooping() { return ReadPreference(IsAudioOnly() ? "AudioAutoLoop" : "VideoAutoLoop", true); }

bool CinemaMovie::GetAutoPlay() {
  // A thumbnail file made for this item plays regardless of the preferences.
  if (!fThumbnailPath.empty())
    return true;
  const bool audio = IsAudioOnly();
  // The second argument is the default: without a preferences object, audio starts by itself and
  // video waits.
  return ReadPreference(audio ? "AudioAutoPlay" : "VideoAutoPlay", audio);
}

} // namespace KelvraUI
