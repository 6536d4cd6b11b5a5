/*
 * Runs the share panel: it shows the captured picture and sends it, or a clip, to the share sheet.
 * ImageType decides what LoadImage or ClipRoutine displays and which path Share takes. A picture
 * is shared within the button press, while a clip is finished later in a callback that may outlive
 * this component. Both paths report through SetStatus and raise Shared on success.
 */
#include "screens/share_ui_controller.h"

#include <cstdlib>

#include "engine/app/log.h"
#include "engine/clip/clip_recorder.h"
#include "engine/time/time.h"
#include "services/share/screenshot_sharer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/core/service_registry.h"
#include "platform/share_sheet.h"

eng::Event<const std::string&> ShareUIController::Shared;

namespace {
// A missing scene object is skipped, so the callers need no checks of their own.
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.Get()) g->SetActive(on);
}
// "Saved as screenshot-....png\nin ~/Pictures/Stompede": the name, then its folder
// with the home folder shortened.
std::string SavedLine(const std::string& location) {
  // With HOME as /home/user, "/home/user/Pictures/a.png" gives "Saved as a.png", then "in
  // ~/Pictures" on the next line. A location with no slash has no folder to name and is shown
  // whole.
  const size_t slash = location.find_last_of('/');
  if (slash == std::string::npos) return "Saved as " + location;
  std::string folder = location.substr(0, slash);
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    const std::string h = home;
    // The home path must end at a folder boundary: /home/user2/Pictures begins with /home/user
    // too, but its next character is '2', so it is left alone.
    if (folder.compare(0, h.size(), h) == 0 && (folder.size() == h.size() || folder[h.size()] == '/'))
      folder = std::string(1, '~').append(folder, h.size());
  }
  return "Saved as " + location.substr(slash + 1) + "\nin " + folder;
}

eng::Image* ImageOf(const eng::Ref<eng::GameObject>& go) {
  return go ? go->GetComponent<eng::Image>() : nullptr;
}
}  // namespace

// The picture and the clip player start at the frame's size. LoadImage later reads the picture's
// size as the box to fit, so this has to come before the first load.
void ShareUIController::OnCreate() {
  gifImage_ = ImageOf(gifButton);
  pngImage_ = ImageOf(pngButton);
  frame_ = container ? container->GetComponent<eng::RectTransform>() : nullptr;
  if (eng::RectTransform* f = frame_.Get()) {
    const eng::vec2 size = f->Size();
    if (eng::Image* img = staticImage.Get())
      if (auto* r = img->gameObject()->GetComponent<eng::RectTransform>()) r->SetSize(size);
    if (clipPlayer)
      if (auto* r = clipPlayer->GetComponent<eng::RectTransform>()) r->SetSize(size);
  }
  // The list holds pointers to the fields, so the references themselves are not copied.
  for (auto* go : {&modal, &noImageMsg, &noClipMsg, &statusbar, &logo1, &logo2}) Show(*go, false);
  Show(toolbar, true);
}

void ShareUIController::OnEnable() {
  Korvo::ScreenshotSharer::Captured.Subscribe(this, &ShareUIController::PictureTaken);
  // A new opening shows a new picture: the line about an earlier share goes.
  Show(statusbar, false);
  // The GIF view goes through a routine because its no-clip message waits for the next frame.
  if (ImageType == ImageFormat::PNG) LoadImage();
  else StartRoutine(ClipRoutine());
}

void ShareUIController::OnDisable() {
  Korvo::ScreenshotSharer::Captured.Unsubscribe(this, &ShareUIController::PictureTaken);
}

void ShareUIController::PictureTaken(bool taken) {
  Korvo::ScreenshotSharer* sharer = Korvo::ScreenshotSharer::Instance();
  // A failed capture keeps the picture already held, and a texture already in ImgTex is not loaded
  // again.
  if (!taken || !sharer || !sharer->CapturedScreenshot || ImgTex == sharer->CapturedScreenshot) return;
  ImgTex = sharer->CapturedScreenshot;
  // In GIF mode the new texture is only stored; the next LoadImage displays it.
  if (ImageType == ImageFormat::PNG) LoadImage();
}

// Fits the picture by one side and lets the frame follow its aspect. With AutoHeight, a box and
// frame 400 wide and a picture of 800 x 1200, the ratio is 0.5 and the frame becomes 400 x 600.
// AutoWidth keeps the height and derives the width. Without a texture only the message is shown.
void ShareUIController::LoadImage() {
  if (!ImgTex) {
    Show(noImageMsg, true);
    return;
  }
  Show(noImageMsg, false);
  eng::Image* img = staticImage.Get();
  auto* rect = img ? img->gameObject()->GetComponent<eng::RectTransform>() : nullptr;
  if (img && rect) {
    auto sprite = eng::Sprite::Whole(ImgTex);
    const eng::vec2 spriteSize = sprite->PixelSize();
    // The box is read before SetNativeSize changes the size it is taken from.
    const eng::vec2 box = rect->Size();
    const float ratio = scaleMode == ScaleMode::AutoWidth ? box.y / spriteSize.y : box.x / spriteSize.x;
    img->sprite = sprite;
    img->SetNativeSize();
    img->transform().SetLocalScale(img->transform().LocalScale() * ratio);
    if (eng::RectTransform* f = frame_.Get()) {
      const float aspect = spriteSize.x / spriteSize.y;
      const eng::vec2 size = f->Size();
      if (scaleMode == ScaleMode::AutoHeight) f->SetSize(eng::vec2(size.x, size.x / aspect));
      else f->SetSize(eng::vec2(size.y * aspect, size.y));
    }
  }
  Show(clipPlayer, false);
  if (img) img->gameObject()->SetActive(true);
}

eng::Routine ShareUIController::ClipRoutine() {
  Korvo::ScreenshotSharer* sharer = Korvo::ScreenshotSharer::Instance();
  // A clip still being made counts as one, whatever ClipAvailable answers meanwhile, so reopening
  // the panel then does not report it missing.
  if (sharer && (sharer->ClipAvailable() || makingClip_)) {
    // The death's picture stands for the clip that ends on it.
    Show(noClipMsg, false);
    LoadImage();
    co_return;
  }
  if (eng::Image* img = staticImage.Get()) img->gameObject()->SetActive(false);
  Show(clipPlayer, true);
  co_await eng::NextFrame{};
  Show(noClipMsg, true);
}

// The tints are derived from ImageType each frame, so code that changes the format need not touch
// the buttons.
void ShareUIController::OnFrame() {
  const bool png = ImageType == ImageFormat::PNG;
  if (eng::Image* i = pngImage_.Get()) i->color = png ? buttonEnableColor : buttonDisableColor;
  if (eng::Image* i = gifImage_.Get()) i->color = png ? buttonDisableColor : buttonEnableColor;
}

void ShareUIController::SwitchFormat() {
  if (ImageType == ImageFormat::GIF) {
    ImageType = ImageFormat::PNG;
    // Leaving GIF takes its message down here; LoadImage hides the clip player.
    Show(noClipMsg, false);
    LoadImage();
  } else {
    ImageType = ImageFormat::GIF;
    StartRoutine(ClipRoutine());
  }
}

void ShareUIController::SetStatus(const std::string& line) {
  // The line is kept even without a text object, so LastStatus still reports it.
  status_ = line;
  if (eng::Text* t = statusText.Get()) t->text = line;
  Show(statusbar, true);
}

// Starts one clip at a time: makingClip_ is set from MakeClip's result and cleared by the
// callback. This relies on the callback running after MakeClip returns, since the assignment and
// the status line below would otherwise overwrite what it set.
void ShareUIController::ShareClip() {
  if (makingClip_) return;
  Korvo::ScreenshotSharer* sharer = Korvo::ScreenshotSharer::Instance();
  if (!sharer || !sharer->ClipAvailable()) {
    SetStatus("No clip of this run.");
    return;
  }
  // Checked before the clip is made, so no encoding is spent on something that cannot be shared.
  platform::ShareSheet* sheet = eng::Services::Get<platform::ShareSheet>();
  if (!sheet) {
    SetStatus("Sharing is not available here.");
    return;
  }
  const double pressed = eng::Time::RealTime();
  // The callback holds a reference instead of this, and checks it before each use, because the
  // component may be gone by then.
  eng::Ref<ShareUIController> self(this);
  makingClip_ = sharer->MakeClip([self, pressed](eng::ClipResult r) {
    ShareUIController* s = self.Get();
    if (s) s->makingClip_ = false;
    if (!r.ok) {
      eng::LogWarning("clip: %s", r.error.c_str());
      if (s) s->SetStatus("No clip: " + r.error);
      return;
    }
    // Saved even when the panel has closed meanwhile: the player asked for it.
    platform::ShareSheet* sheet = eng::Services::Get<platform::ShareSheet>();
    // If the sheet has gone by now, a failed result takes its place and the ordinary failure
    // branch reports it.
    const platform::ShareResult shared =
        sheet ? sheet->ShareClip(r.gif, kClipFileName) : platform::ShareResult{false, "", "sharing went away"};
    eng::LogInfo("clip: %d frames, %d x %d, %zu bytes, encoded in %.0f ms, ready %.0f ms after CLIP", r.frames, r.width,
                 r.height, r.gif.size(), r.encodeSeconds * 1000, (eng::Time::RealTime() - pressed) * 1000);
    // Without the component there is no status bar to fill, and Shared is not raised either.
    if (!s) return;
    if (shared.shared) {
      s->sharedFile_ = shared.location;
      s->SetStatus(SavedLine(shared.location));
      Shared.Raise(shared.location);
    } else {
      s->SetStatus("Not shared: " + shared.error);
    }
  });
  if (makingClip_) SetStatus("Making the clip...");
  else SetStatus("No clip of this run.");
}

void ShareUIController::Share() {
  if (ImageType == ImageFormat::GIF) {
    ShareClip();
    return;
  }
  if (!ImgTex) {
    eng::LogWarning("SharePNG failed: no captured screenshot.");
    return;
  }
  platform::ShareSheet* sheet = eng::Services::Get<platform::ShareSheet>();
  if (!sheet) {
    SetStatus("Sharing is not available here.");
    return;
  }
  // The sheet takes RGB rows from the top, as the texture keeps them.
  std::vector<uint8_t> rgb;
  const std::vector<uint8_t>& px = ImgTex->Pixels();
  if (ImgTex->Format() == eng::TextureFormat::RGB8) {
    rgb = px;
  } else {
    rgb.reserve(px.size() / 4 * 3);
    // Any format other than RGB8 is read as four bytes a pixel and the fourth is dropped: 8 bytes
    // in give 6 out. The bound i + 3 stops before an incomplete pixel.
    for (size_t i = 0; i + 3 < px.size(); i += 4) rgb.insert(rgb.end(), {px[i], px[i + 1], px[i + 2]});
  }
  const platform::ShareResult r = sheet->ShareImage(rgb, ImgTex->Width(), ImgTex->Height(), kShareFileName);
  if (r.shared) {
    sharedFile_ = r.location;
    SetStatus(SavedLine(r.location));
    Shared.Raise(r.location);
  } else {
    SetStatus("Not shared: " + r.error);
  }
}
