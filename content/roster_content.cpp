#include "content/roster_content.h"

#include <string>

#include "content/animal_content.h"
#include "content/panel_parts.h"
#include "content/ui_art.h"
#include "engine/core/world.h"
#include "content/asset_cache.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/layers.h"
#include "engine/ui/button.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "roster/character_scroller.h"
#include "screens/ui_manager.h"
#include "services/korvo/utilities.h"

using namespace eng;

namespace {

using panel_parts::Element;
using panel_parts::Label;
using panel_parts::Picture;

constexpr int kCarouselLayer = 8;
// Far off the road on its own: no game camera ever looks this way.
const vec3 kStage{0, 0, -5000};

// Shows `stage` exactly while the object it sits on is showing.
class StageWithView : public Component {
 public:
  Ref<GameObject> stage;
  void OnEnable() override {
    if (stage) stage->SetActive(true);
  }
  void OnDisable() override {
    if (stage) stage->SetActive(false);
  }
};

// A pill button in the screens' look, its label centred; `onClick` after the click sound.
GameObject* Pill(World& w, const char* name, GameObject* parent, vec2 anchor, vec2 pos, vec2 size, vec4 fill,
                 const std::string& label, std::function<void()> onClick) {
  GameObject* go = Element(w, name, parent, anchor, pos, size);
  Image* face = Picture(go, ui_art::PillButton(fill));
  face->border = vec4(80.0f);
  face->borderScale = size.y / 160.0f;
  Label(Element(w, "Label", go, vec2(0.5f), vec2(0, 4), size - vec2(40, 0)), label, size.y * 0.4f);
  auto* b = go->AddComponent<Button>();
  b->pressedColor = vec4(0.85f, 0.85f, 0.85f, 1.0f);
  if (onClick)
    b->AddListener([fn = std::move(onClick)] {
      Korvo::Utilities::ButtonClickSound();
      fn();
    });
  return go;
}

// The animals' stage: a warm plinth along the row with a pale spot under the centred
// animal, and a soft two-tone backdrop behind them. Unlit, shaded by hand: the sun of
// the road lights the animals, not the set.
void BuildStageSet(World& w, GameObject* stage) {
  AssetCache& cache = AssetCache::Get();
  auto piece = [&](const char* name, MeshPtr mesh, MaterialPtr mat, vec3 at) {
    GameObject* go = w.CreateObject(name, stage);
    go->transform().SetLocalPosition(at);
    go->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
    go->SetLayer(kCarouselLayer);
  };
  MaterialPtr glow = cache.Material("stage.glow");
  glow->unlit = true;
  glow->fog = false;
  // A plinth: its front face in shade, its top in the light, a pale spot in the middle.
  piece("StageFloor", cache.Mesh("stage.floor", [] { return MakeBox(vec3(140, 2.4f, 18), vec4(0.5f, 0.32f, 0.22f, 1)); }),
        glow, vec3(0, -1.25f, 0));
  piece("StageTop", cache.Mesh("stage.top", [] { return MakeBox(vec3(140, 0.1f, 18), vec4(0.8f, 0.58f, 0.42f, 1)); }),
        glow, vec3(0, -0.04f, 0));
  piece("StageSpot", cache.Mesh("stage.spot", [] { return MakeCylinder(5.5f, 0.1f, 40, vec4(0.99f, 0.9f, 0.7f, 1)); }),
        glow, vec3(0, 0.02f, 0));
  piece("StageBackdrop",
        cache.Mesh("stage.backdrop", [] { return MakeBox(vec3(220, 60, 1), vec4(0.99f, 0.86f, 0.68f, 1)); }), glow,
        vec3(0, 22, -24));
  piece("StageBackdropFoot",
        cache.Mesh("stage.backdropFoot", [] { return MakeBox(vec3(220, 7, 1.2f), vec4(0.93f, 0.62f, 0.45f, 1)); }), glow,
        vec3(0, 3.5f, -23.5f));
}

template <class F>
std::function<void()> OnScroller(CharacterScroller* s, F op) {
  Ref<CharacterScroller> ref(s);
  return [ref, op] {
    if (CharacterScroller* c = ref.Get()) (c->*op)();
  };
}

}  // namespace

CharacterScroller* BuildCharacterCarousel(World& world, UIManager& ui) {
  GameObject* view = ui.characterSelectionUI.Get();
  if (!view) return nullptr;
  Layers::Define(kCarouselLayer, "CharacterSelectionUI");
  // The carousel's own picture fills the screen: the view needs no veil.
  if (auto* veil = view->GetComponent<Image>()) veil->color.a = 0;

  // --- the stage ---
  // Turned about, so the sun lights the animals' faces and the row's next entry (+X
  // of the scroller) shows on the right.
  GameObject* stage = world.CreateObject("CharacterStage");
  stage->transform().SetPosition(kStage);
  stage->transform().SetRotation(Euler(0, 180, 0));
  GameObject* camObj = world.CreateObject("CharacterScrollerCamera", stage);
  camObj->transform().SetLocalPosition(vec3(0, 5.8f, 40));
  camObj->transform().SetLocalEulerAngles(vec3(0, 180, 0));  // looking back at the row: +X on the right
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 16;
  cam->fieldOfView = 30;
  cam->nearClip = 1;
  cam->farClip = 200;
  cam->depth = 10;  // over the game camera
  cam->clearFlags = ClearFlags::SolidColor;
  cam->backgroundColor = vec4(0.99f, 0.86f, 0.68f, 1);  // the backdrop's own colour, past its edges
  cam->cullingMask = 1u << kCarouselLayer;

  BuildStageSet(world, stage);

  GameObject* holder = world.CreateObject("CharacterScroller", stage);
  auto* s = holder->AddComponent<CharacterScroller>();
  s->characterScrollerCamera = camObj;
  s->scrollerStyle = CharacterScroller::ScrollerStyle::Line;
  s->characterSpace = 8;  // the arrows move the row by 8
  // Neighbours at their own size (the models start at originalScale), the centred
  // one twice as big.
  s->originalScale = vec3(1.0f);
  s->minScale = 1.0f;
  s->maxScale = kDisplayScaleCentred;
  s->moveForwardAmount = 2;
  s->swipeThresholdX = 5;
  s->scrollSpeedFactor = 0.25f;
  s->originalRotation = vec3(0, 210, 0);  // facing the camera, turned a little
  s->centerPoint = vec3(0.0f);

  // --- the view's labels and buttons ---
  GameObject* coins = Element(world, "Coins", view, {1, 1}, {-130, -100}, {230, 100});
  Picture(Element(world, "CoinIcon", coins, {0, 0.5f}, {45, 0}, {80, 80}), ui_art::Coin());
  s->totalCoins = Label(Element(world, "CoinCount", coins, {0, 0.5f}, {155, 4}, {140, 90}), "0", 56);

  s->nameText = Label(Element(world, "Name", view, {0.5f, 0.5f}, {0, 700}, {900, 140}), "", 96, ui_art::kYellow);

  GameObject* price = Element(world, "Price", view, {0.5f, 0.5f}, {0, -500}, {420, 120});
  s->priceImg = Picture(Element(world, "PriceCoin", price, {0, 0.5f}, {60, 0}, {100, 100}), ui_art::Coin());
  s->priceText = Label(Element(world, "PriceText", price, {0, 0.5f}, {250, 4}, {280, 110}), "", 80);

  const vec2 bottom{0.5f, 0}, at{0, 300}, size{560, 160};
  s->unlockButton =
      Pill(world, "UnlockButton", view, bottom, at, size, ui_art::kGreen, "UNLOCK", OnScroller(s, &CharacterScroller::UnlockCharacter));
  GameObject* locked = Pill(world, "LockButton", view, bottom, at, size, vec4(0.55f, 0.55f, 0.6f, 1), "LOCKED", {});
  locked->GetComponent<Button>()->interactable = false;
  s->lockButton = locked;
  GameObject* ride =
      Pill(world, "SelectButton", view, bottom, at, size, ui_art::kOrange, "RIDE", OnScroller(s, &CharacterScroller::SelectCharacter));
  s->selectButon = ride;
  s->selectLabel = ride->transform().Find("Label")->gameObject()->GetComponent<Text>();

  auto arrow = [&](const char* name, vec2 anchor, vec2 pos, bool left, std::function<void()> fn) {
    GameObject* go = Element(world, name, view, anchor, pos, {170, 170});
    Picture(go, ui_art::Arrow());
    if (left) go->transform().SetLocalScale(vec3(-1, 1, 1));
    auto* b = go->AddComponent<Button>();
    b->AddListener([fn = std::move(fn)] {
      Korvo::Utilities::ButtonClickSound();
      fn();
    });
    return go;
  };
  // Down beside the main button, clear of the models.
  s->IncButton = arrow("IncButton", bottom, {430, at.y}, false, OnScroller(s, &CharacterScroller::SnapInc));
  s->DecButton = arrow("DecButton", bottom, {-430, at.y}, true, OnScroller(s, &CharacterScroller::SnapDec));

  auto* link = view->AddComponent<StageWithView>();
  link->stage = stage;
  stage->SetActive(view->ActiveSelf());
  return s;
}
