#include "content/share_content.h"

#include "content/panel_parts.h"

#include <functional>
#include <string>

#include "content/ui_art.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "screens/share_ui_controller.h"
#include "screens/ui_manager.h"
#include "services/links/utilities.h"

using namespace eng;

namespace {

using panel_parts::Element;
using panel_parts::Label;
using panel_parts::Picture;

// The card's place on the game-over screen (left of the continue and restart
// buttons, between the title and the daily reward) and the picture's height.
constexpr float kCardX = -250, kCardY = -100;
constexpr float kCardWidth = 460, kCardHeight = 600;
constexpr float kFrameHeight = 310;

GameObject* SmallButton(World& w, const char* name, GameObject* parent, vec2 pos, vec2 size, vec4 fill,
                        const std::string& label, std::function<void()> onClick) {
  GameObject* go = Element(w, name, parent, {0.5f, 0.5f}, pos, size);
  Image* face = Picture(go, ui_art::PillButton(fill));
  face->border = vec4(80.0f);
  // Ties the border to the button's height: at 110 the scale is 0.6875, and 80 times that is 55,
  // half the height.
  face->borderScale = size.y / 160.0f;
  Label(Element(w, "Label", go, vec2(0.5f), vec2(0, 3), size - vec2(24, 0)), label, size.y * 0.42f);
  auto* b = go->AddComponent<Button>();
  b->pressedColor = vec4(0.85f, 0.85f, 0.85f, 1.0f);
  b->AddListener([fn = std::move(onClick)] {
    Korvo::Utilities::ButtonClickSound();
    // An empty std::function would throw when called, so a button without an action just plays the
    // click.
    if (fn) fn();
  });
  return go;
}

}  // namespace

ShareUIController* BuildSharePanel(World& world, UIManager& ui) {
  GameObject* share = ui.shareUI.Get();
  if (!share) return nullptr;
  // A card of the game-over screen's own layout, at its left beside CONTINUE and
  // RESTART: nothing covers them and nothing has to be closed to go on.
  GameObject* panel = Element(world, "SharePanel", share, {0.5f, 0.5f}, {kCardX, kCardY}, {kCardWidth, kCardHeight});
  Image* back = Picture(panel, ui_art::Panel(ui_art::kCream, ui_art::kInk));
  back->border = vec4(float(ui_art::kPanelBorder));
  back->borderScale = 0.45f;
  auto* c = panel->AddComponent<ShareUIController>();
  // The frame keeps its height; its width follows the picture.
  c->scaleMode = ShareUIController::ScaleMode::AutoWidth;
  const bool wasActive = share->ActiveSelf();
  share->SetActive(false);  // the controller's creation runs once the panel is complete

  const vec2 frameSize(kFrameHeight * 9 / 16, kFrameHeight);
  GameObject* frame = Element(world, "Frame", panel, {0.5f, 1}, {0, -28 - kFrameHeight / 2}, frameSize);
  Picture(frame, nullptr, ui_art::kInk);
  c->container = frame;
  GameObject* mask = Element(world, "Mask", frame, vec2(0.5f), vec2(0), frameSize - vec2(12));
  c->mask = mask;
  c->staticImage = Picture(Element(world, "StaticImage", frame, vec2(0.5f), vec2(0), frameSize), nullptr);
  GameObject* clip = Element(world, "ClipPlayer", frame, vec2(0.5f), vec2(0), frameSize);
  Picture(clip, nullptr, vec4(0.1f, 0.08f, 0.12f, 1));
  c->clipPlayer = clip;
  GameObject* noImage = Element(world, "NoImageMsg", frame, vec2(0.5f), vec2(0), vec2(frameSize.x - 20, 200));
  Label(noImage, "NO PICTURE\nOF THIS RUN", 34, ui_art::kWhite, true);
  c->noImageMsg = noImage;
  GameObject* noClip = Element(world, "NoClipMsg", frame, vec2(0.5f), vec2(0), vec2(frameSize.x - 20, 200));
  Label(noClip, "CLIPS ARE NOT\nAVAILABLE", 34, ui_art::kWhite, true);
  c->noClipMsg = noClip;
  GameObject* modal = Element(world, "Modal", panel, vec2(0.5f), vec2(0), vec2(kCardWidth, kCardHeight));
  Picture(modal, nullptr, vec4(0, 0, 0, 0.5f));
  c->modal = modal;
  c->logo1 = Element(world, "Logo1", panel, {0, 1}, {40, -40}, {48, 48});
  c->logo2 = Element(world, "Logo2", panel, {1, 1}, {-40, -40}, {48, 48});
  for (GameObject* logo : {c->logo1.Get(), c->logo2.Get()}) Picture(logo, ui_art::Coin());

  // Under the picture: the two formats, then SHARE.
  GameObject* bar = Element(world, "Toolbar", panel, {0.5f, 0}, {0, 150}, {kCardWidth - 40, 220});
  c->toolbar = bar;
  Ref<ShareUIController> ref(c);
  // Either format button switches to the other format; pressing the one on show
  // changes nothing.
  const float half = (kCardWidth - 60) / 4;
  c->pngButton = SmallButton(world, "PngButton", bar, {-half - 5, 55}, {2 * half - 10, 90}, ui_art::kBlue, "PICTURE", [ref] {
    if (ShareUIController* s = ref.Get(); s && s->ImageType != ShareUIController::ImageFormat::PNG) s->SwitchFormat();
  });
  // CLIP makes and saves the clip at once (and shows its format).
  c->gifButton = SmallButton(world, "GifButton", bar, {half + 5, 55}, {2 * half - 10, 90}, ui_art::kBlue, "CLIP", [ref] {
    ShareUIController* s = ref.Get();
    if (!s) return;
    if (s->ImageType != ShareUIController::ImageFormat::GIF) s->SwitchFormat();
    s->ShareClip();
  });
  SmallButton(world, "ShareButton", bar, {0, -55}, {kCardWidth - 60, 100}, ui_art::kGreen, "SHARE", [ref] {
    if (ShareUIController* s = ref.Get()) s->Share();
  });

  GameObject* status = Element(world, "Statusbar", panel, {0.5f, 0}, {0, 22}, {kCardWidth - 40, 36});
  Picture(status, nullptr, vec4(0.1f, 0.08f, 0.12f, 0.85f));
  c->statusbar = status;
  GameObject* statusText = Element(world, "StatusText", status, vec2(0.5f), vec2(0), {kCardWidth - 50, 34});
  Text* st = Label(statusText, "", 20, ui_art::kWhite, true);
  st->outline = false;
  c->statusText = st;

  ui.shareUIController = c;
  share->SetActive(wasActive);
  return c;
}
