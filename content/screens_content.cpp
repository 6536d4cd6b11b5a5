/*
 * Builds the whole screen interface in code: one "UI" canvas, the screens below it, and the
 * UIManager that runs them. BuildScreens makes the canvas and the manager first, then passes a
 * Builder through one function per screen. Builder creates the placed objects, pictures, labels
 * and buttons, and its buttons call UIManager methods. The screen functions store the objects that
 * the manager has to show, hide or write to in the manager's own fields, and hide what must not
 * show at the start. The manager needs its player before the HUD is built, because the danger cue
 * copies that pointer.
 */
#include "content/screens_content.h"

#include <memory>
#include <string>
#include <vector>

#include "content/asset_cache.h"
#include "content/ui_art.h"
#include "engine/anim/animator.h"
#include "game/tuning.h"
#include "engine/app/application.h"
#include "engine/anim/clip.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_motion.h"
#include "player/player_controller.h"
#include "screens/danger_cue.h"
#include "screens/reward_ui_controller.h"
#include "screens/screen_prepaint.h"
#include "screens/speed_loss_sign.h"
#include "screens/ui_manager.h"
#include "services/links/utilities.h"

using namespace eng;
using ui_art::Icon;

namespace {

// Everything is laid out at the 1080 x 1920 reference; the canvas fits that
// rectangle into any window and the anchors share out the spare room.
class Builder {
 public:
  Builder(World& w, UIManager* ui) : world_(w), ui_(ui) {}

  // `anchor` is a point of the parent as a fraction, with {0, 0} at the bottom left and {1, 1} at
  // the top right; `pos` is the pivot's offset from it, with y upward. The pause button, 150 wide
  // with anchor {0, 1} and pos {105, -105}, therefore ends 105 - 75 = 30 units from the left and
  // top edges.
  GameObject* Element(const char* name, GameObject* parent, vec2 anchor, vec2 pos, vec2 size,
                      vec2 pivot = vec2(0.5f)) {
    GameObject* go = world_.CreateObject(name, parent);
    go->AddComponent<RectTransform>()->Place(anchor, pos, size, pivot);
    return go;
  }
  // Fills its parent at any size. Callers then set `sizeDelta` to inset it (-10 for the nitro
  // fill) or let it stand out (36 for the focus ring).
  GameObject* Stretched(const char* name, GameObject* parent) {
    GameObject* go = world_.CreateObject(name, parent);
    go->AddComponent<RectTransform>()->Stretch();
    return go;
  }
  // The texture may be null: the countdown passes none and sets the image's sprite itself. The
  // image keeps its default pointer behaviour, so callers clear `raycastTarget` on decoration that
  // lies over something to press.
  Image* Picture(GameObject* go, const TexturePtr& tex, vec4 color = vec4(1.0f)) {
    auto* img = go->AddComponent<Image>();
    img->SetTexture(tex);
    img->color = color;
    return img;
  }
  Image* PanelImage(GameObject* go, vec4 fill = ui_art::kCream, vec4 outline = ui_art::kInk) {
    Image* img = Picture(go, ui_art::Panel(fill, outline));
    // The border keeps the drawn corners in shape when the panel is stretched to its element's
    // size. Thin elements also lower `borderScale`, or the corners would not fit.
    img->border = vec4(float(ui_art::kPanelBorder));
    return img;
  }
  Text* Label(GameObject* go, const std::string& s, float size, vec4 color = ui_art::kWhite,
              TextAnchor align = TextAnchor::MiddleCenter, bool outline = true) {
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->font = bold_;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    t->outline = outline;
    t->outlineColor = ui_art::kInk;
    // The outline grows with the letters, so large and small labels look alike: 10.5 units at size
    // 150, 2.8 at size 40. Labels in dark ink on the cream panels pass `outline` as false.
    t->outlineWidth = size * 0.07f;
    return t;
  }
  // A button that plays the click sound and then runs one of the screens' operations.
  Button* Press(GameObject* go, void (UIManager::*op)()) {
    auto* b = go->AddComponent<Button>();
    b->pressedColor = vec4(0.85f, 0.85f, 0.85f, 1.0f);
    // The listener holds a Ref and looks the manager up at the press, so a press that finds it
    // gone plays the click and does nothing more. `op` is copied into the listener, and the click
    // comes before it, ahead of any change of screen that the operation makes.
    Ref<UIManager> target(ui_);
    b->AddListener([target, op] {
      Korvo::Utilities::ButtonClickSound();
      if (UIManager* u = target.Get()) (u->*op)();
    });
    return b;
  }
  GameObject* RoundButton(const char* name, GameObject* parent, vec2 anchor, vec2 pos, float diameter, Icon icon,
                          vec4 fill, void (UIManager::*op)()) {
    GameObject* go = Element(name, parent, anchor, pos, vec2(diameter));
    Picture(go, ui_art::RoundButton(icon, fill));
    // Without an operation this stays a plain picture with no Button on it, unlike PillButton,
    // which adds a Button in either case.
    if (op) Press(go, op);
    return go;
  }
  GameObject* PillButton(const char* name, GameObject* parent, vec2 anchor, vec2 pos, vec2 size, vec4 fill,
                         const std::string& label, Icon icon, void (UIManager::*op)(), Text** labelOut = nullptr) {
    GameObject* go = Element(name, parent, anchor, pos, size);
    Image* face = Picture(go, ui_art::PillButton(fill));
    // The ends stay half circles at any height: a border of 80 is half of 160, and the scale
    // brings it to half of `size.y`. At a height of 120 the scale is 0.75 and the border 60.
    face->border = vec4(80.0f);
    face->borderScale = size.y / 160.0f;
    // Icon::None gives a size of 0, which also centres the label and gives it back the icon's
    // room. With an icon, the label moves right by half the icon and loses its whole width: a 680
    // x 130 pill has an icon of 80.6 and a label 559.4 wide, moved by 40.3.
    const float iconSize = icon == Icon::None ? 0 : size.y * 0.62f;
    if (icon != Icon::None) {
      GameObject* ic = Element("Icon", go, {0, 0.5f}, {size.y * 0.55f, 4}, vec2(iconSize));
      Picture(ic, ui_art::IconOnly(icon, ui_art::kWhite))->raycastTarget = false;
    }
    GameObject* text = Element("Label", go, {0.5f, 0.5f}, {iconSize * 0.5f, 4}, {size.x - iconSize - 40, size.y});
    Text* t = Label(text, label, size.y * 0.38f);
    // Only callers that rewrite the text later need this, such as the daily reward button with its
    // countdown.
    if (labelOut) *labelOut = t;
    // Buttons whose listeners come from elsewhere (the continue, the daily reward)
    // still get their button.
    if (op) Press(go, op);
    else go->AddComponent<Button>()->pressedColor = vec4(0.85f, 0.85f, 0.85f, 1.0f);
    return go;
  }
  // A full-screen veil that dims the game and keeps the pointer off what lies below.
  GameObject* Veil(const char* name, GameObject* parent, float alpha = 0.62f) {
    GameObject* go = Stretched(name, parent);
    go->AddComponent<Image>()->color = vec4(0.05f, 0.03f, 0.08f, alpha);
    return go;
  }
  // `y` is measured down from the panel's top edge. The returned object is the holder of the Text,
  // so a caller that wants to change the words has to fetch the component from it.
  GameObject* Heading(GameObject* panel, const std::string& s, float y = -90) {
    GameObject* h = Element("Heading", panel, {0.5f, 1}, {0, y}, {720, 120});
    Label(h, s, 84, ui_art::kYellow);
    return h;
  }
  SpritePtr Whole(const TexturePtr& t) { return eng::Sprite::Whole(t); }

  // A reference and a plain pointer: the Builder is meant to live only as long as the BuildScreens
  // call that makes it. What outlives it, the button listeners, takes a Ref instead.
  World& world_;
  UIManager* ui_;
  // Kept for the run, as the pictures are: a reload does not bake the font again.
  FontPtr bold_ = AssetCache::Get().Font(Font::kSansBoldPath);
};

// The gold counter waits off the right edge and slides in while "OnScreen" holds.
std::shared_ptr<AnimatorController> GoldCounterAnimation(vec2 shown, vec2 hidden) {
  // Each clip has a single key and so only holds a position; the slide itself is the 0.25 second
  // blend between the two states. The empty path means the object that carries the Animator.
  auto on = std::make_shared<AnimationClip>("GoldOn");
  on->Vec2("", ui::AnchoredPosition(), {{0, shown}});
  auto off = std::make_shared<AnimationClip>("GoldOff");
  off->Vec2("", ui::AnchoredPosition(), {{0, hidden}});
  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("OnScreen", AnimatorParameterType::Bool);
  c->AddState("Off", off);
  c->AddState("On", on);
  // The default state holds the same hidden position the counter is created at, so nothing moves
  // when the animator starts.
  c->SetDefaultState("Off");
  c->AddTransition("Off", "On").If("OnScreen").Duration(0.25f);
  c->AddTransition("On", "Off").IfNot("OnScreen").Duration(0.25f);
  return c;
}

// The score's bump: a quick swell and back.
std::shared_ptr<AnimatorController> ScoreAnimation() {
  // No transition leads into "NewScore", so it has to be played by its name from outside. It falls
  // back to "Idle" once the clip has run its full 0.22 seconds, and since Idle has no clip, the
  // last key must bring the scale back to 1.
  auto bump = std::make_shared<AnimationClip>("NewScore");
  bump->Scale("", {{0, vec3(1)}, {0.08f, vec3(1.18f, 1.18f, 1)}, {0.22f, vec3(1)}});
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Idle");
  c->AddState("NewScore", bump);
  c->SetDefaultState("Idle");
  c->AddTransition("NewScore", "Idle").ExitTime(1.0f);
  return c;
}

// The daily reward button: a lively pulse while the reward is due, a calm faded
// look while it counts down.
std::shared_ptr<AnimatorController> DailyRewardAnimation() {
  // The loop ends on the scale it began with, so it repeats without a jump.
  auto pulse = std::make_shared<AnimationClip>("Active", true);
  pulse->Scale("", {{0, vec3(1)}, {0.45f, vec3(1.07f, 1.07f, 1)}, {0.9f, vec3(1)}});
  pulse->Float("", ui::Alpha(), {{0, 1.0f}});
  // Both clips write scale and alpha, even where the value is plain. A state that left one out
  // could keep what the other state had set, such as a half-swollen button or the faded look.
  auto calm = std::make_shared<AnimationClip>("Inactive");
  calm->Scale("", {{0, vec3(1)}});
  calm->Float("", ui::Alpha(), {{0, 0.7f}});
  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("activate", AnimatorParameterType::Trigger);
  c->AddParameter("deactivate", AnimatorParameterType::Trigger);
  c->AddState("Inactive", calm);
  c->AddState("Active", pulse);
  c->SetDefaultState("Inactive");
  // Either trigger works from whichever state is current, so the caller need not know which look
  // is showing.
  c->AddAnyStateTransition("Active").If("activate").Duration(0.1f);
  c->AddAnyStateTransition("Inactive").If("deactivate").Duration(0.1f);
  return c;
}

// A looping slide of the tutorial's finger, on real time (the world is frozen).
std::shared_ptr<AnimatorController> HintAnimation(std::initializer_list<std::pair<float, vec2>> keys) {
  // The keys are positions that replace the one the finger was placed at. The last key should
  // equal the first, or the finger jumps at each repeat.
  auto slide = std::make_shared<AnimationClip>("Hint", true);
  slide->Vec2("", ui::AnchoredPosition(), keys);
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Hint", slide);
  c->SetDefaultState("Hint");
  return c;
}

// One full turn in `seconds`, cut into thirds. Steps of 120 degrees leave no doubt about the
// direction, whereas 0 and 360 are the same orientation and might not turn at all if blended
// directly. For 12 seconds the keys fall at 0, 4, 8 and 12.
std::shared_ptr<AnimatorController> SpinAnimation(float seconds) {
  auto spin = std::make_shared<AnimationClip>("Spin", true);
  spin->Rotation("", {{0, vec3(0, 0, 0)}, {seconds / 3, vec3(0, 0, 120)}, {2 * seconds / 3, vec3(0, 0, 240)},
                      {seconds, vec3(0, 0, 360)}});
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Spin", spin);
  c->SetDefaultState("Spin");
  return c;
}

// --- the screens -----------------------------------------------------------------------

void BuildHeader(Builder& b, UIManager& u, GameObject* main) {
  // The pivot is at the top centre, so the offsets of the children count down from the top of the
  // screen. The score covers 45 to 215 and the best score 210 to 280; the nitro bar, which belongs
  // to the main canvas and not to this header, follows at 298.
  GameObject* header = b.Element("header", main, {0.5f, 1}, {0, 0}, {1080, 420}, {0.5f, 1});
  u.header = header;

  GameObject* score = b.Element("score", header, {0.5f, 1}, {0, -130}, {760, 170});
  u.score = b.Label(score, "0000", 150, ui_art::kWhite);
  score->AddComponent<Animator>(ScoreAnimation());

  GameObject* best = b.Element("Best", header, {0.5f, 1}, {0, -245}, {600, 70});
  b.Label(b.Element("BestLabel", best, {0.5f, 0.5f}, {-70, 0}, {160, 70}), "BEST", 46, ui_art::kYellow,
          TextAnchor::MiddleRight);
  u.bestScore = b.Label(b.Element("bestScore", best, {0.5f, 0.5f}, {25, 0}, {300, 70}, {0, 0.5f}), "0", 50,
                        ui_art::kWhite, TextAnchor::MiddleLeft);

  // Anchored to the header's right edge, not the window's. The header stays 1080 wide, so in a
  // wider window the coins keep their distance from the score.
  GameObject* coins = b.Element("Coins", header, {1, 1}, {-40, -60}, {340, 90}, {1, 0.5f});
  b.Picture(b.Element("CoinIcon", coins, {1, 0.5f}, {-45, 0}, {84, 84}), ui_art::Coin());
  u.coinText = b.Label(b.Element("coinText", coins, {1, 0.5f}, {-100, 0}, {240, 90}, {1, 0.5f}), "0", 58,
                       ui_art::kWhite, TextAnchor::MiddleRight);
}

void BuildHud(Builder& b, UIManager& u, GameObject* main) {
  u.PauseButton = b.RoundButton("PauseButton", main, {0, 1}, {105, -105}, 150, Icon::Pause, ui_art::kBlue,
                                &UIManager::ShowPauseMenu);

  // Nitro bar: a rounded trough with a bright fill, under the best score.
  GameObject* bar = b.Element("NitroSlider", main, {0.5f, 1}, {0, -320}, {560, 44});
  Image* trough = b.PanelImage(bar, vec4(0.1f, 0.08f, 0.15f, 0.6f), ui_art::kInk);
  trough->borderScale = 0.35f;
  GameObject* fill = b.Stretched("Fill", bar);
  // Five units in from the trough on each side. The fill is a child of the bar, so hiding the bar
  // hides both.
  fill->GetComponent<RectTransform>()->sizeDelta = vec2(-10);
  Image* f = b.PanelImage(fill, vec4(0.25f, 0.9f, 1.0f, 1.0f), vec4(0.1f, 0.55f, 0.95f, 1));
  f->borderScale = 0.3f;
  auto* slider = bar->AddComponent<Slider>();
  slider->fillRect = fill->GetComponent<RectTransform>();
  u.NitroSlider = slider;

  // Gold counter of the nitro boost: slides in from the right edge.
  const vec2 shown(-190, -470), hidden(260, -470);
  // Measured from the right edge to the counter's centre. With a width of 300, the shown counter
  // spans 340 to 40 units inside the edge and the hidden one starts 110 units beyond it.
  GameObject* counter = b.Element("GoldCounter", main, {1, 1}, hidden, {300, 130});
  counter->AddComponent<Animator>(GoldCounterAnimation(shown, hidden));
  GameObject* icon = b.Element("GoldImage", counter, {0, 0.5f}, {70, 0}, {110, 110});
  b.Picture(icon, ui_art::Coin());
  u.GoldImage = icon;
  // Empty at first, because the counter object itself stays active and only its coin picture is
  // switched off below.
  u.GoldCount = b.Label(b.Element("GoldCount", counter, {0, 0.5f}, {140, 0}, {170, 110}, {0, 0.5f}), "", 76,
                        ui_art::kYellow, TextAnchor::MiddleLeft);
  // The Animator sits on the counter, not on the coin picture, so hiding the picture does not stop
  // the slide.
  u.GoldAni = counter->GetComponent<Animator>();
  // The crowd's warning along the lower edge, and the squash's sign over the animal.
  GameObject* danger = b.Element("DangerCue", main, {0.5f, 0}, {0, 0}, {0, 140}, {0.5f, 0});
  // Element can only anchor to a point, so the anchors are spread to both lower corners
  // afterwards. The width of 0 then means no more and no less than the parent's width, and the
  // strip is 140 high in any window.
  if (auto* rt = danger->GetComponent<RectTransform>()) {
    rt->anchorMin = vec2(0, 0);
    rt->anchorMax = vec2(1, 0);
  }
  Image* glow = b.Picture(danger, ui_art::EdgeGlow(vec4(0.95f, 0.1f, 0.08f, 0.9f)));
  glow->raycastTarget = false;
  // Active but fully clear: the glow is shown by raising its alpha, not by activating the object.
  // The speed loss sign below starts in the same way.
  glow->color.a = 0;
  auto* cue = main->AddComponent<DangerCue>();
  // Copied here once, so the manager's `playerController` has to be set before this function runs.
  cue->player = u.playerController;
  cue->glow = glow;
  // Read once while building; a later change to the tuning does not reach the cue.
  cue->far = Tuning::Section("camera").Float("dangerDistance");
  GameObject* sign = b.Element("SpeedLossSign", main, {0.5f, 0.5f}, {0, 260}, {700, 110});
  Text* signText = b.Label(sign, "", 72, ui_art::kRed);
  signText->color.a = 0;
  main->AddComponent<SpeedLossSign>()->label = signText;
  u.dangerCue = cue;

  // Shown by the first vehicle hurled in a boost; the bar by the boost itself.
  icon->SetActive(false);
  bar->SetActive(false);
  u.PauseButton->SetActive(false);
}

void BuildStartAndGameOver(Builder& b, UIManager& u, GameObject* main) {
  GameObject* title = b.Element("title", main, {0.5f, 0.5f}, {0, 470}, {1000, 300});
  Image* t = b.Picture(title, ui_art::Lettering("STOMPEDE", 190, ui_art::kYellow, ui_art::kInk, 14));
  // The lettering is a painted picture, so it must keep its proportions inside the 1000 x 300 box
  // instead of being stretched to fill it.
  t->preserveAspect = true;
  t->raycastTarget = false;
  auto* shadow = title->AddComponent<Shadow>();
  shadow->effectDistance = vec2(10, -16);
  shadow->effectColor = ui_art::kOrange;
  u.title_shadow = shadow;
  // The first colour is the one the shadow already has, so a cycle that starts at the front of the
  // list begins without a jump.
  u.ColorArray = {ui_art::kOrange, ui_art::kPink, ui_art::kPurple, ui_art::kBlue, ui_art::kGreen};
  u.transition_time = 1.0f;
  b.Label(b.Element("Tagline", title, {0.5f, 0}, {0, -40}, {1000, 80}), "OUTRUN THE KEEPERS!", 56);
  u.title = title;

  // Game over: the heading and the note about speed.
  GameObject* note = b.Element("velocityNote", main, {0.5f, 0.5f}, {0, 420}, {960, 360});
  Image* over = b.Picture(b.Element("GameOver", note, {0.5f, 1}, {0, -90}, {900, 180}),
                          ui_art::Lettering("GAME OVER", 150, ui_art::kWhite, ui_art::kInk, 12));
  over->preserveAspect = true;
  over->raycastTarget = false;
  // The note sits on a dark card so it reads over any part of the road.
  GameObject* card = b.Element("Card", note, {0.5f, 0}, {0, 50}, {960, 120});
  Image* cardImage = b.PanelImage(card, vec4(0.08f, 0.05f, 0.12f, 0.72f), vec4(0.08f, 0.05f, 0.12f, 0.9f));
  cardImage->borderScale = 0.6f;
  cardImage->raycastTarget = false;
  b.Label(b.Element("Note", card, {0.5f, 0.5f}, {0, 2}, {920, 100}), "THE LONGER YOU RUN, THE FASTER YOU GO!", 40,
          ui_art::kYellow);
  u.velocityNote = note;

  GameObject* badge = b.Element("newBestScore", main, {0.5f, 1}, {330, -190}, {190, 190});
  b.Picture(badge, ui_art::Badge())->raycastTarget = false;
  b.Label(b.Element("NewBest", badge, {0.5f, 0}, {0, -10}, {300, 70}), "NEW BEST!", 46, ui_art::kYellow);
  u.newBestScore = badge;

  // Below the animal, which stands in the middle of the picture.
  GameObject* play = b.RoundButton("playBtn", main, {0.5f, 0.5f}, {0, -330}, 280, Icon::Play, ui_art::kGreen,
                                   &UIManager::StartGame);
  // A child of the button, so it comes and goes with it. It hangs below the button's lower edge,
  // as does the RESTART label further down.
  b.Label(b.Element("PlayLabel", play, {0.5f, 0}, {0, -50}, {400, 90}), "PLAY", 70);
  u.playBtn = play;
  // Beside PLAY and shown with it: today's road.
  b.PillButton("dailyBtn", play, {1, 0.5f}, {170, 0}, {250, 120}, ui_art::kBlue, "DAILY", Icon::Star,
               &UIManager::StartDaily);

  // The game-over screen's right column; the share card takes the left.
  u.RewardedGameOver = b.PillButton("RewardedGameOver", main, {0.5f, 0.5f}, {265, 130}, {470, 150}, ui_art::kGreen,
                                    "CONTINUE", Icon::Heart, nullptr);
  // On the same centre line as the continue button, x 265. That button covers y 55 to 205 and this
  // one -295 to -45, which leaves 100 units between them.
  GameObject* restart = b.RoundButton("restartBtn", main, {0.5f, 0.5f}, {265, -170}, 250, Icon::Restart,
                                      ui_art::kOrange, &UIManager::RestartGame);
  b.Label(b.Element("RestartLabel", restart, {0.5f, 0}, {0, -45}, {400, 80}), "RESTART", 56);
  u.restartBtn = restart;

  Text* label = nullptr;
  GameObject* daily = b.PillButton("dailyRewardBtn", main, {0.5f, 0.5f}, {0, -640}, {680, 130}, ui_art::kPink,
                                   "FREE REWARD!", Icon::Gift, nullptr, &label);
  // Overrides the size PillButton chose from the height, which would be 130 * 0.38 = 49.4.
  label->fontSize = 46;
  auto* dailyAni = daily->AddComponent<Animator>(DailyRewardAnimation());
  (void)dailyAni;
  u.dailyRewardBtn = daily;
  u.dailyRewardBtnText = label;

  // Has the same place as the daily reward button, and neither is hidden here: which of the two
  // shows is decided outside this function.
  u.watchRewardedAdBtn = b.PillButton("watchRewardedAdBtn", main, {0.5f, 0.5f}, {0, -640}, {560, 130},
                                      ui_art::kPurple, "WATCH AD", Icon::Play, nullptr);

  GameObject* menu = b.Element("menuButtons", main, {0.5f, 0}, {0, 160}, {1040, 170});
  struct Entry {
    const char* name;
    Icon icon;
    vec4 color;
    void (UIManager::*op)();
  };
  const Entry entries[] = {
      {"ShowSettingsUI", Icon::Gear, ui_art::kBlue, &UIManager::ShowSettingsUI},
      {"ShowCharacterSelectionScene", Icon::Paw, ui_art::kOrange, &UIManager::ShowCharacterSelectionScene},
      {"highScoreButton", Icon::Podium, ui_art::kYellow, &UIManager::HighScoreButton},
      {"RateApp", Icon::Star, ui_art::kPink, &UIManager::RateApp},
      {"OpenSocialPage", Icon::Social, ui_art::kPurple, &UIManager::OpenSocialPage},
      {"OpenMicroblogPage", Icon::Bubble, ui_art::kGreen, &UIManager::OpenMicroblogPage},
  };
  // The desktop has no store page to rate the game on: no rate button there, rather
  // than one that does nothing.
  const eng::Platform platform = eng::Application::GetPlatform();
  const bool canRate = platform == eng::Platform::Android || platform == eng::Platform::Ios;
  // Pointers into `entries`, good only until this function returns. The row is gathered first
  // because the spacing below depends on how many buttons remain.
  std::vector<const Entry*> row;
  for (const Entry& e : entries)
    if (e.op != &UIManager::RateApp || canRate) row.push_back(&e);
  for (size_t i = 0; i < row.size(); ++i) {
    // Centres the row for any count, one button every 168 units. Six buttons stand at -420, -252,
    // -84, 84, 252 and 420, and five at -336, -168, 0, 168 and 336. The row is never empty, since
    // only the rate button can drop out, so `size() - 1` cannot wrap around.
    const float x = (float(i) - float(row.size() - 1) * 0.5f) * 168.0f;
    GameObject* go = b.RoundButton(row[i]->name, menu, {0.5f, 0.5f}, {x, 0}, 150, row[i]->icon, row[i]->color,
                                   row[i]->op);
    // Found by its operation and not by its index, which shifts when an earlier entry is left out.
    if (row[i]->op == &UIManager::HighScoreButton) u.highScoreButton = go;
  }
  u.menuButtons = menu;
  // Only the game-over screen shows these.
  for (GameObject* go : {note, badge, restart, u.RewardedGameOver.Get()}) go->SetActive(false);
}

void BuildTutorial(Builder& b, UIManager& u, GameObject* main) {
  GameObject* tut = b.Veil("tutorial", main, 0.35f);
  // Each hint is a wide button: doing what it shows, or tapping it, moves on.
  auto hint = [&](const char* name, void (UIManager::*op)(), const char* text, bool sideways) {
    // The screens read the pointer over a hint themselves (a tap or the right swipe
    // presses it, a wrong swipe does not), so the hint does not catch the pointer.
    GameObject* h = b.Element(name, tut, {0.5f, 0.5f}, {0, -120}, {1000, 760});
    b.Press(h, op);
    if (sideways) {
      GameObject* l = b.Element("ArrowLeft", h, {0.5f, 0.5f}, {-300, 60}, {220, 220});
      b.Picture(l, ui_art::Arrow())->raycastTarget = false;
      // The arrow picture points right: turned by 180 degrees it points left, and by 90 it points
      // up.
      l->transform().SetLocalRotation(Euler(0, 0, 180));
      b.Picture(b.Element("ArrowRight", h, {0.5f, 0.5f}, {300, 60}, {220, 220}), ui_art::Arrow())->raycastTarget =
          false;
    } else {
      GameObject* a = b.Element("ArrowUp", h, {0.5f, 0.5f}, {0, 260}, {220, 220});
      b.Picture(a, ui_art::Arrow())->raycastTarget = false;
      a->transform().SetLocalRotation(Euler(0, 0, 90));
    }
    GameObject* finger = b.Element("Finger", h, {0.5f, 0.5f}, {0, 60}, {150, 150});
    b.Picture(finger, ui_art::Finger())->raycastTarget = false;
    auto* ani = finger->AddComponent<Animator>(
        sideways ? HintAnimation({{0, {-180, 60}}, {0.6f, {180, 60}}, {1.2f, {-180, 60}}})
                 : HintAnimation({{0, {0, -40}}, {0.7f, {0, 200}}, {0.9f, {0, 200}}, {1.0f, {0, -40}}}));
    // The clock is chosen here and not in the clip. On scaled time the finger would stand still
    // while the world is frozen.
    ani->updateMode = Animator::UpdateMode::UnscaledTime;
    b.Label(b.Element("Text", h, {0.5f, 0}, {0, 90}, {1000, 110}), text, 62);
    return h;
  };
  // The operations chain the hints: the first leads to ShowSwipeup, the second to HideTutorial.
  // Both are left active in the same place under the hidden veil, so whoever opens the tutorial
  // must also choose which one shows.
  u.swipeLR = hint("swipeLR", &UIManager::ShowSwipeup, "SWIPE LEFT OR RIGHT TO SWITCH LANES", true);
  u.swipeUp = hint("swipeUp", &UIManager::HideTutorial, "SWIPE UP TO JUMP", false);
  tut->SetActive(false);
  u.tutorial = tut;
}

void BuildCountdown(Builder& b, UIManager& u, GameObject* main) {
  GameObject* num = b.Element("NumImage", main, {0.5f, 0.5f}, {0, 120}, {420, 420});
  Image* img = b.Picture(num, nullptr);
  img->preserveAspect = true;
  img->raycastTarget = false;
  // All three figures are painted now, so the countdown only has to swap sprites on one image.
  u.sprite3 = b.Whole(ui_art::Lettering("3", 320, ui_art::kYellow, ui_art::kInk, 18));
  u.sprite2 = b.Whole(ui_art::Lettering("2", 320, ui_art::kOrange, ui_art::kInk, 18));
  u.sprite1 = b.Whole(ui_art::Lettering("1", 320, ui_art::kGreen, ui_art::kInk, 18));
  img->sprite = u.sprite3;
  num->SetActive(false);
  u.NumImage = img;
}

// A sound or music pair: two buttons in one place, one showing at a time.
void SoundPair(Builder& b, GameObject* parent, vec2 pos, float d, const char* onName, const char* offName, Icon on,
               Icon off, void (UIManager::*toggle)(), Ref<GameObject>& onOut, Ref<GameObject>& offOut) {
  // The results go straight into the manager's fields through the references. Both buttons run the
  // same toggle, and the pair is built as "on" without reading the setting, so a stored "off" has
  // to be applied afterwards.
  onOut = b.RoundButton(onName, parent, {0.5f, 1}, pos, d, on, ui_art::kGreen, toggle);
  offOut = b.RoundButton(offName, parent, {0.5f, 1}, pos, d, off, vec4(0.6f, 0.6f, 0.62f, 1), toggle);
  offOut->SetActive(false);
}

void BuildPauseMenu(Builder& b, UIManager& u, GameObject* main) {
  GameObject* menu = b.Veil("PauseMenu", main);
  // The first child is the panel whose height the back-to-menu prompt grows.
  GameObject* panel = b.Element("Panel", menu, {0.5f, 0.5f}, {0, 380}, {840, 600}, {0.5f, 1});
  b.PanelImage(panel);
  b.Heading(panel, "PAUSED");
  b.RoundButton("ResumeGame", panel, {0.5f, 1}, {-120, -270}, 190, Icon::Play, ui_art::kGreen, &UIManager::ResumeGame);
  b.RoundButton("ShowSureBackToMenu", panel, {0.5f, 1}, {120, -270}, 190, Icon::Home, ui_art::kOrange,
                &UIManager::ShowSureBackToMenu);
  // A second set of the buttons on the settings screen, with the same toggles. A change of sound
  // or music has to update both sets, or the two screens would disagree.
  SoundPair(b, panel, {-120, -470}, 140, "soundOnBtn2", "soundOffBtn2", Icon::SoundOn, Icon::SoundOff,
            &UIManager::ToggleSound, u.soundOnBtn2, u.soundOffBtn2);
  SoundPair(b, panel, {120, -470}, 140, "musicOnBtn2", "musicOffBtn2", Icon::MusicOn, Icon::MusicOff,
            &UIManager::ToggleMusic, u.musicOnBtn2, u.musicOffBtn2);
  GameObject* ask = b.Element("AreYouSure", panel, {0.5f, 1}, {0, -615}, {760, 90});
  b.Label(ask, "BACK TO THE MENU?", 60, ui_art::kInk, TextAnchor::MiddleCenter, false);
  ask->SetActive(false);
  // One holder for both answers, so they are shown and hidden together, while the question above
  // is switched on its own.
  GameObject* yesNo = b.Element("YesNo", panel, {0.5f, 1}, {0, -745}, {760, 130});
  b.PillButton("BackToMenu", yesNo, {0.5f, 0.5f}, {-180, 0}, {320, 120}, ui_art::kGreen, "YES", Icon::Check,
               &UIManager::BackToMenu);
  b.PillButton("UnShowBackToMenu", yesNo, {0.5f, 0.5f}, {180, 0}, {320, 120}, ui_art::kRed, "NO", Icon::Close,
               &UIManager::UnShowBackToMenu);
  yesNo->SetActive(false);
  menu->SetActive(false);
  u.PauseMenu = menu;
  u.AreYouSure = ask;
  u.YesNo = yesNo;
}

void BuildSettings(Builder& b, UIManager& u, GameObject* main) {
  GameObject* settings = b.Veil("settingsUI", main);
  GameObject* panel = b.Element("Panel", settings, {0.5f, 0.5f}, {0, 60}, {840, 800});
  b.PanelImage(panel);
  b.Heading(panel, "SETTINGS");
  SoundPair(b, panel, {-150, -290}, 190, "soundOnBtn", "soundOffBtn", Icon::SoundOn, Icon::SoundOff,
            &UIManager::ToggleSound, u.soundOnBtn, u.soundOffBtn);
  SoundPair(b, panel, {150, -290}, 190, "musicOnBtn", "musicOffBtn", Icon::MusicOn, Icon::MusicOff,
            &UIManager::ToggleMusic, u.musicOnBtn, u.musicOffBtn);
  b.Label(b.Element("SoundLabel", panel, {0.5f, 1}, {-150, -440}, {280, 70}), "SOUND", 48, ui_art::kInk,
          TextAnchor::MiddleCenter, false);
  b.Label(b.Element("MusicLabel", panel, {0.5f, 1}, {150, -440}, {280, 70}), "MUSIC", 48, ui_art::kInk,
          TextAnchor::MiddleCenter, false);
  // For players who need a steady picture: no shake, no blur, no colour cycle. Wide enough
  // that "ON", beside its tick, stays on one line like "OFF".
  u.settings.reducedMotionOffBtn = b.PillButton("reducedMotionOffBtn", panel, {0.5f, 1}, {0, -610}, {720, 130},
                                       vec4(0.6f, 0.6f, 0.62f, 1), "REDUCED MOTION: OFF", Icon::None,
                                       &UIManager::ToggleReducedMotion);
  // The tick takes room from the label: 720 - 80.6 - 40 leaves 599.4 units here, against 680 on
  // the OFF button, which has no icon.
  u.settings.reducedMotionOnBtn = b.PillButton("reducedMotionOnBtn", panel, {0.5f, 1}, {0, -610}, {720, 130}, ui_art::kGreen,
                                      "REDUCED MOTION: ON", Icon::Check, &UIManager::ToggleReducedMotion);
  // The two buttons share one place and one operation, as the sound pairs do, and only one may be
  // active at a time. The built state is OFF.
  u.settings.reducedMotionOnBtn->SetActive(false);
  // Sits on the panel's corner: its centre is 30 units inside and its radius is 65, so it stands
  // out by 35 at the top and on the right.
  b.RoundButton("HideSettingsUI", panel, {1, 1}, {-30, -30}, 130, Icon::Close, ui_art::kRed, &UIManager::HideSettingsUI);
  settings->SetActive(false);
  u.settingsUI = settings;
}

void BuildQuitPrompt(Builder& b, UIManager& u, GameObject* main) {
  GameObject* quit = b.Veil("sureToQuit", main);
  GameObject* panel = b.Element("Panel", quit, {0.5f, 0.5f}, {0, 60}, {840, 480});
  b.PanelImage(panel);
  b.Heading(panel, "QUIT THE GAME?", -110);
  // The answers are anchored to the panel's lower edge and the heading to its upper one, so a
  // change of the panel's height moves them apart or together.
  b.PillButton("Quit", panel, {0.5f, 0}, {-190, 120}, {340, 130}, ui_art::kGreen, "YES", Icon::Check, &UIManager::Quit);
  b.PillButton("UnShowSureToQuitMenu", panel, {0.5f, 0}, {190, 120}, {340, 130}, ui_art::kRed, "NO", Icon::Close,
               &UIManager::UnShowSureToQuitMenu);
  quit->SetActive(false);
  u.sureToQuit = quit;
}

void BuildLeaderboard(Builder& b, UIManager& u, GameObject* main) {
  GameObject* board = b.Veil("leaderboardUI", main);
  GameObject* panel = b.Element("Panel", board, {0.5f, 0.5f}, {0, 0}, {880, 1240});
  b.PanelImage(panel);
  // The heading's Text is handed over so that its words can be changed later; Heading returns only
  // the object that holds it.
  if (Text* heading = b.Heading(panel, "HIGH SCORES")->GetComponentInChildren<Text>()) u.leaderboard.heading = heading;
  b.Picture(b.Element("Trophy", panel, {0.5f, 1}, {0, -200}, {120, 120}), ui_art::IconOnly(Icon::Podium, ui_art::kOrange));
  for (int i = 0; i < 10; ++i) {
    // Rows are 80 high and 86 apart. The tenth is centred at -310 - 774 = -1084 and ends 1124
    // down, inside the 1240 of the panel, so more rows would need a taller panel or a smaller
    // step.
    GameObject* row = b.Element("Row", panel, {0.5f, 1}, {0, -310 - 86.0f * float(i)}, {720, 80});
    if (i % 2 == 0) row->AddComponent<Image>()->color = vec4(0.95f, 0.85f, 0.65f, 0.6f);
    const vec4 ink = i == 0 ? ui_art::kOrange : ui_art::kInk;
    GameObject* text = b.Element("Text", row, {0.5f, 0.5f}, {0, 0}, {680, 80});
    u.leaderboard.rows.emplace_back(b.Label(text, "", 46, ink, TextAnchor::MiddleLeft, false));
    GameObject* date = b.Element("Date", row, {0.5f, 0.5f}, {0, 0}, {680, 80});
    // `rows` and `dates` are filled in step, so the same index in both means the same line of the
    // board. Both texts cover the same rectangle, one aligned left and the other right.
    u.leaderboard.dates.emplace_back(b.Label(date, "", 36, ink, TextAnchor::MiddleRight, false));
  }
  // Lies over the area of the upper rows, so it should show only while their texts are empty.
  GameObject* empty = b.Element("EmptyBoard", panel, {0.5f, 1}, {0, -560}, {760, 420});
  b.Label(empty, "NO SCORES YET!\n\nFINISH A RUN AND\nYOUR SCORE GOES ON\nTHE BOARD", 54, ui_art::kInk, TextAnchor::MiddleCenter,
          false);
  empty->SetActive(false);
  u.leaderboard.emptyNote = empty;
  b.RoundButton("HideLeaderboardUI", panel, {1, 1}, {-30, -30}, 130, Icon::Close, ui_art::kRed,
                &UIManager::HideLeaderboardUI);
  board->SetActive(false);
  u.leaderboardUI = board;
}

void BuildRewardPanel(Builder& b, UIManager& u, GameObject* main) {
  // Opaque: the game-over screen's title and labels must not show through.
  GameObject* panel = b.Veil("rewardUI", main, 1.0f);
  // Added to the panel itself, before its parts exist; the references are filled in below and must
  // be in place before the panel is first shown.
  auto* ctrl = panel->AddComponent<Korvo::RewardUIController>();
  GameObject* burst = b.Element("sunburst", panel, {0.5f, 0.5f}, {0, 80}, {1000, 1000});
  b.Picture(burst, ui_art::Sunburst(), vec4(1, 1, 1, 0.8f))->raycastTarget = false;
  burst->AddComponent<Animator>(SpinAnimation(12.0f));
  GameObject* box = b.Element("animatedGiftBox", panel, {0.5f, 0.5f}, {0, 80}, {400, 400});
  b.Picture(box, ui_art::GiftBox())->raycastTarget = false;
  GameObject* reward = b.Element("reward", panel, {0.5f, 0.5f}, {0, 80}, {600, 240});
  b.Picture(b.Element("Coin", reward, {0.5f, 0.5f}, {-150, 0}, {200, 200}), ui_art::Coin(256));
  ctrl->rewardText = b.Label(b.Element("rewardText", reward, {0.5f, 0.5f}, {80, 0}, {300, 200}, {0, 0.5f}), "0",
                             150, ui_art::kYellow, TextAnchor::MiddleLeft);
  GameObject* congrats = b.Element("congratsText", panel, {0.5f, 0.5f}, {0, 560}, {1000, 200});
  Image* c = b.Picture(congrats, ui_art::Lettering("CONGRATULATIONS!", 120, ui_art::kYellow, ui_art::kInk, 10));
  c->preserveAspect = true;
  c->raycastTarget = false;
  b.Label(b.Element("Sub", congrats, {0.5f, 0}, {0, -40}, {900, 80}), "COINS ADDED TO YOUR PURSE", 48);
  b.PillButton("HideRewardUI", panel, {0.5f, 0.5f}, {0, -520}, {460, 140}, ui_art::kGreen, "COLLECT", Icon::Check,
               &UIManager::HideRewardUI);
  ctrl->animatedGiftBox = box;
  ctrl->sunburst = burst;
  ctrl->reward = reward;
  ctrl->congratsText = congrats;
  // The gift box is left active, so it and the COLLECT button are what the panel opens with. The
  // burst, the coins and the congratulations wait for the controller.
  burst->SetActive(false);
  reward->SetActive(false);
  congrats->SetActive(false);
  panel->SetActive(false);
  u.rewardUI = panel;
}

void BuildCharacterView(Builder& b, UIManager& u, GameObject* root) {
  // The parent is the root and not the main canvas, so this view can stay up while the main canvas
  // is hidden. The carousel's own labels and buttons are not made here.
  GameObject* view = b.Veil("characterSelectionUI", root, 0.45f);
  b.Heading(b.Element("Top", view, {0.5f, 1}, {0, -40}, {1080, 260}, {0.5f, 1}), "CHARACTERS");
  b.RoundButton("CloseCharacterSelectionScene", view, {0, 1}, {105, -105}, 150, Icon::Home, ui_art::kOrange,
                &UIManager::CloseCharacterSelectionScene);
  view->SetActive(false);
  u.characterSelectionUI = view;
}

}  // namespace

// Builds everything once and returns the manager, which is a component of the "UI" object.
// `player` is only stored, in the manager and in the danger cue, and is not used during the build.
UIManager* BuildScreens(World& world, PlayerController* player) {
  GameObject* root = world.CreateObject("UI");
  root->AddComponent<Canvas>()->expand = true;
  auto* ui = root->AddComponent<UIManager>();
  // Has to come before BuildHud, which copies it.
  ui->playerController = player;
  Builder b(world, ui);

  GameObject* main = b.Stretched("mainCanvas", root);
  ui->mainCanvas = main;
  BuildHud(b, *ui, main);
  BuildHeader(b, *ui, main);
  BuildStartAndGameOver(b, *ui, main);
  // An empty, hidden holder that fills the main canvas; its contents are not made here.
  GameObject* share = b.Stretched("shareUI", main);
  share->SetActive(false);
  ui->shareUI = share;
  BuildTutorial(b, *ui, main);
  BuildCountdown(b, *ui, main);
  BuildPauseMenu(b, *ui, main);
  BuildSettings(b, *ui, main);
  BuildLeaderboard(b, *ui, main);
  BuildQuitPrompt(b, *ui, main);
  BuildRewardPanel(b, *ui, main);
  BuildCharacterView(b, *ui, root);

  // The keyboard's focus ring, moved onto whichever button has the focus.
  GameObject* ring = b.Stretched("FocusRing", main);
  // Stands 18 units outside its parent on each side. Being stretched, it takes the size of
  // whichever button it is put on.
  ring->GetComponent<RectTransform>()->sizeDelta = vec2(36);
  Image* ringImage = b.Picture(ring, ui_art::FocusRing());
  ringImage->border = vec4(float(ui_art::kFocusRingBorder));
  ringImage->borderScale = 0.8f;
  // The ring covers the button it marks, so it must let the pointer through.
  ringImage->raycastTarget = false;
  ring->SetActive(false);
  ui->menuKeys.focusRing = ring;
  // The next screen's pictures, painted before it shows.
  root->AddComponent<ScreenPrepaint>()->screens = ui;
  return ui;
}
