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
#include "services/korvo/utilities.h"

using namespace eng;

namespace {

using panel_parts::Element;
using panel_parts::Label;
using panel_parts::Picture;

// The frame's width on the game-over screen; its height follows the picture.
constexpr float kFrameWidth = 440;
constexpr float kPanelHeight = 1320;

GameObject* SmallButton(World& w, const char* name, GameObject* parent, vec2 pos, vec2 size, vec4 fill,
                        const std::string& label, std::function<void()> onClick) {
  GameObject* go = Element(w, name, parent, {0.5f, 0.5f}, pos, size);
  Image* face = Picture(go, ui_art::PillButton(fill));
  face->border = vec4(80.0f);
  face->borderScale = size.y / 160.0f;
  Label(Element(w, "Label", go, vec2(0.5f), vec2(0, 3), size - vec2(24, 0)), label, size.y * 0.42f);
  auto* b = go->AddComponent<Button>();
  b->pressedColor = vec4(0.85f, 0.85f, 0.85f, 1.0f);
  b->AddListener([fn = std::move(onClick)] {
    Korvo::Utilities::ButtonClickSound();
    if (fn) fn();
  });
  return go;
}

}  // namespace

ShareUIController* BuildSharePanel(World& world, UIManager& ui) {
  GameObject* share = ui.shareUI.Get();
  if (!share) return nullptr;
  // The panel opens over the game-over screen, whose buttons wait under a veil until
  // it is closed.
  GameObject* veil = world.CreateObject("Veil", share);
  veil->AddComponent<RectTransform>()->Stretch();
  Picture(veil, nullptr, vec4(0.05f, 0.03f, 0.08f, 0.6f));
  GameObject* panel = Element(world, "SharePanel", share, {0.5f, 0.5f}, {0, -40}, {640, kPanelHeight});
  Image* back = Picture(panel, ui_art::Panel(ui_art::kCream, ui_art::kInk));
  back->border = vec4(float(ui_art::kPanelBorder));
  back->borderScale = 0.6f;
  auto* c = panel->AddComponent<ShareUIController>();
  const bool wasActive = share->ActiveSelf();
  share->SetActive(false);  // the controller's creation runs once the panel is complete

  GameObject* frame = Element(world, "Frame", panel, {0.5f, 1}, {0, -470}, {kFrameWidth, 500});
  Picture(frame, nullptr, ui_art::kInk);
  c->container = frame;
  GameObject* mask = Element(world, "Mask", frame, vec2(0.5f), vec2(0), vec2(kFrameWidth - 12, 488));
  c->mask = mask;
  c->staticImage = Picture(Element(world, "StaticImage", frame, vec2(0.5f), vec2(0), vec2(kFrameWidth, 500)), nullptr);
  GameObject* clip = Element(world, "ClipPlayer", frame, vec2(0.5f), vec2(0), vec2(kFrameWidth, 500));
  Picture(clip, nullptr, vec4(0.1f, 0.08f, 0.12f, 1));
  c->clipPlayer = clip;
  GameObject* noImage = Element(world, "NoImageMsg", frame, vec2(0.5f), vec2(0), vec2(kFrameWidth - 30, 300));
  Label(noImage, "NO PICTURE\nOF THIS RUN", 52, ui_art::kWhite, true);
  c->noImageMsg = noImage;
  GameObject* noClip = Element(world, "NoClipMsg", frame, vec2(0.5f), vec2(0), vec2(kFrameWidth - 30, 300));
  Label(noClip, "CLIPS ARE NOT\nAVAILABLE", 52, ui_art::kWhite, true);
  c->noClipMsg = noClip;
  GameObject* modal = Element(world, "Modal", panel, vec2(0.5f), vec2(0), vec2(640, kPanelHeight));
  Picture(modal, nullptr, vec4(0, 0, 0, 0.5f));
  c->modal = modal;
  c->logo1 = Element(world, "Logo1", panel, {0, 1}, {50, -50}, {64, 64});
  c->logo2 = Element(world, "Logo2", panel, {1, 1}, {-50, -50}, {64, 64});
  for (GameObject* logo : {c->logo1.Get(), c->logo2.Get()}) Picture(logo, ui_art::Coin());

  // The toolbar: the two formats, then Share and Close.
  GameObject* bar = Element(world, "Toolbar", panel, {0.5f, 0}, {0, 215}, {600, 240});
  c->toolbar = bar;
  Ref<ShareUIController> ref(c);
  // Either format button switches to the other format; pressing the one on show
  // changes nothing.
  c->pngButton = SmallButton(world, "PngButton", bar, {-145, 60}, {270, 100}, ui_art::kBlue, "PICTURE", [ref] {
    if (ShareUIController* s = ref.Get(); s && s->ImageType != ShareUIController::ImageFormat::PNG) s->SwitchFormat();
  });
  // CLIP makes and saves the clip at once (and shows its format).
  c->gifButton = SmallButton(world, "GifButton", bar, {145, 60}, {270, 100}, ui_art::kBlue, "CLIP", [ref] {
    ShareUIController* s = ref.Get();
    if (!s) return;
    if (s->ImageType != ShareUIController::ImageFormat::GIF) s->SwitchFormat();
    s->ShareClip();
  });
  SmallButton(world, "ShareButton", bar, {-145, -60}, {270, 110}, ui_art::kGreen, "SHARE", [ref] {
    if (ShareUIController* s = ref.Get()) s->Share();
  });
  Ref<UIManager> uiRef(&ui);
  SmallButton(world, "CloseShareButton", bar, {145, -60}, {270, 110}, ui_art::kRed, "CLOSE", [uiRef] {
    if (UIManager* u = uiRef.Get()) u->HideShareUI();
  });

  GameObject* status = Element(world, "Statusbar", panel, {0.5f, 0}, {0, 50}, {600, 90});
  Picture(status, nullptr, vec4(0.1f, 0.08f, 0.12f, 0.85f));
  c->statusbar = status;
  GameObject* statusText = Element(world, "StatusText", status, vec2(0.5f), vec2(0), {580, 84});
  Text* st = Label(statusText, "", 26, ui_art::kWhite, true);
  st->outline = false;
  c->statusText = st;

  ui.shareUIController = c;
  share->SetActive(wasActive);
  return c;
}
