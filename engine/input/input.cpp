/*
 * Translates SDL events into engine events, queues them, and once per frame folds the queue into
 * one static state that the getters read. FeedSdlEvent converts and calls Feed, which just
 * appends; BeginFrame clears the one-frame flags and runs the events through Apply. Keyboard and
 * pads meet in Press and Release, which keep a bit per source for a key, so one source letting go
 * does not release what the other holds. Pad events update the pad list first, and SyncPadKeys
 * derives the keys from it. Touch events that would hide a phase wait in carry and run ahead of
 * the next frame's events.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/app/log.h"

namespace eng {

Input::State Input::s;

namespace {

// Indexed by the value of Key, so the order must match the enum. The assert below checks just the
// count; two swapped names would still compile.
constexpr const char* kKeyNames[] = {
    "None", "Escape", "Return", "Space", "Backspace", "Tab", "Left", "Right", "Up", "Down",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "Comma", "Period"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == size_t(Key::Count));

bool ValidKey(Key k) { return k > Key::None && k < Key::Count; }

// Same order as PadButton, which FeedSdlEvent casts straight from SDL's button number, so
// reordering the enum would change live input as well as names.
constexpr const char* kPadButtonNames[] = {"south",         "east",           "west",       "north",
                                           "back",          "guide",          "start",      "left_stick",
                                           "right_stick",   "left_shoulder",  "right_shoulder",
                                           "dpad_up",       "dpad_down",      "dpad_left",  "dpad_right"};
static_assert(sizeof(kPadButtonNames) / sizeof(kPadButtonNames[0]) == size_t(PadButton::Count));
constexpr const char* kPadAxisNames[] = {"left_x", "left_y", "right_x", "right_y", "left_trigger", "right_trigger"};
static_assert(sizeof(kPadAxisNames) / sizeof(kPadAxisNames[0]) == size_t(PadAxis::Count));

// The stick counts as pushed past this much, and as back at rest below the second.
constexpr float kStickPush = 0.5f, kStickRest = 0.3f;

// Hysteresis: the previous direction decides between the two thresholds. From rest 0.4 gives 0 and
// 0.6 gives 1; falling back to 0.4 keeps 1, and 0.2 gives 0.
int8_t StickDirection(int8_t was, float v) {
  const float a = v < 0 ? -v : v;
  const int8_t sign = v < 0 ? -1 : 1;
  if (a >= kStickPush) return sign;
  // The sign test covers a stick at rest, since no sign equals 0, and one that crossed over: after
  // +1, -0.4 gives 0 until it reaches -0.5.
  if (a <= kStickRest || sign != was) return 0;
  return was;
}

// The pads opened through SDL, by instance id.
std::vector<std::pair<int, SDL_GameController*>> gControllers;
// Set once SDL's layer has started and left set by StopGamepads, so a later StartGamepads returns
// true without calling SDL.
bool gGamepadsStarted = false;

Key FromSdlKey(SDL_Keycode k) {
  // SDL's letter keycodes are the lowercase character codes, in a row like the enum's letters: 'd'
  // is 3 past 'a' and gives Key::D. Digits and F1 to F12 work the same way.
  if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + int(k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Num0) + int(k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + int(k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // phones' back key
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    case SDLK_SPACE: return Key::Space;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_EQUALS: return Key::Equals;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_PERIOD: return Key::Period;
    default: return Key::None;
  }
}

// SDL numbers the middle button before the right one, the engine the other way round, so a plain
// subtraction would swap them. The caller drops -1.
int FromSdlButton(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

// Pixels per window point of the event's window (high-DPI windows differ), and the
// window's size in pixels. False when SDL knows no such window.
bool WindowMetrics(uint32_t windowId, float& scale, glm::ivec2& pixels) {
  // On every false return both outputs keep what the caller put there, so a failed lookup leaves
  // its scale and size usable.
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  if (!w) return false;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) return false;
  // A window 800 points wide with 1600 pixels gives 2. The width alone decides, and callers use
  // the factor for both axes.
  scale = float(pw) / float(ww);
  pixels = {pw, ph};
  return true;
}

}  // namespace

// Exact, case-sensitive names win, then the aliases below. The loop skips index 0, so "None" falls
// through to the same Key::None as an unknown name.
Key KeyFromName(const std::string& name) {
  for (size_t i = 1; i < size_t(Key::Count); ++i)
    if (name == kKeyNames[i]) return Key(i);
  if (name == "Back") return Key::Escape;
  if (name == "Enter") return Key::Return;
  // "d" is 3 past 'a' and gives Key::D; uppercase letters were already matched in the table.
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return Key(int(Key::A) + (name[0] - 'a'));
  return Key::None;
}

const char* KeyName(Key k) { return size_t(k) < size_t(Key::Count) ? kKeyNames[size_t(k)] : "None"; }

PadButton PadButtonFromName(const std::string& name) {
  for (size_t i = 0; i < size_t(PadButton::Count); ++i)
    if (name == kPadButtonNames[i]) return PadButton(i);
  return PadButton::Count;
}

PadAxis PadAxisFromName(const std::string& name) {
  for (size_t i = 0; i < size_t(PadAxis::Count); ++i)
    if (name == kPadAxisNames[i]) return PadAxis(i);
  return PadAxis::Count;
}

const char* PadButtonName(PadButton b) { return b < PadButton::Count ? kPadButtonNames[size_t(b)] : "?"; }
const char* PadAxisName(PadAxis a) { return a < PadAxis::Count ? kPadAxisNames[size_t(a)] : "?"; }

const char* TouchPhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Cancelled: return "Cancelled";
  }
  return "?";
}

// The range check must come first, because shifting by a negative or too large count is undefined.
// A press and release within one frame sets both the down and the up flag while the held one reads
// false.
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kMouseButtons && (s.mouseDown >> b & 1); }
bool Input::GetMouseButton(int b) { return b >= 0 && b < kMouseButtons && (s.mouseHeld >> b & 1); }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kMouseButtons && (s.mouseUp >> b & 1); }
bool Input::GetKeyDown(Key k) { return ValidKey(k) && s.keyDown[size_t(k)]; }
bool Input::GetKey(Key k) { return ValidKey(k) && s.keyHeld[size_t(k)]; }
bool Input::GetKeyUp(Key k) { return ValidKey(k) && s.keyUp[size_t(k)]; }

float Input::GetAxis(std::string_view name) {
  // Either key counts once, so Right and D together still give 1, not 2.
  auto held = [](Key a, Key b) { return GetKey(a) || GetKey(b); };
  if (name == "Horizontal") return float(held(Key::Right, Key::D)) - float(held(Key::Left, Key::A));
  if (name == "Vertical") return float(held(Key::Up, Key::W)) - float(held(Key::Down, Key::S));
  return 0.0f;
}

Touch Input::GetTouch(int i) {
  if (i < 0 || i >= int(s.touches.size())) return Touch{};
  return s.touches[size_t(i)];
}

void Input::SetScreenSize(int width, int height) {
  // A zero or negative size is ignored and the last good one stays, since touch positions are
  // scaled by it.
  if (width > 0 && height > 0) s.screen = {width, height};
}

void Input::Feed(const InputEvent& e) { s.queue.push_back(e); }

// Reads the pads' own bits, not the keys derived from them, so buttons that map to no key, such as
// the shoulders, can be read here.
bool Input::GetPadButton(PadButton b) {
  if (b >= PadButton::Count) return false;
  for (const Pad& p : s.pads)
    if (p.buttons >> int(b) & 1) return true;
  return false;
}

bool Input::StartGamepads() {
  if (gGamepadsStarted) return true;
  // SDL returns 0 on success. After a failure the flag stays false, so the next call tries again.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    LogWarning("input: no gamepads: %s", SDL_GetError());
    return false;
  }
  gGamepadsStarted = true;
  return true;
}

void Input::StopGamepads() {
  for (auto& [id, gc] : gControllers) SDL_GameControllerClose(gc);
  gControllers.clear();
}

// Queues zero or more events for one SDL event. The screen size and the list of opened controllers
// change at once; the rest waits for BeginFrame.
void Input::FeedSdlEvent(const SDL_Event& e) {
  float scale = 1.0f;
  glm::ivec2 px;
  auto refresh = [&](uint32_t windowId) {
    // If the window is unknown, the scale stays 1 and the last screen size is used.
    if (WindowMetrics(windowId, scale, px)) s.screen = px;
  };
  // SDL gives window points from the top-left; we keep pixels from the bottom-left,
  // so the top row is height - 1 and the bottom row 0.
  auto toPixels = [&](int x, int y) {
    // Needs refresh to have run, as it sets both scale and height. With 1920 pixel rows and scale
    // 2, y = 10 becomes 1919 - 20 = 1899.
    return vec2(float(x) * scale, float(s.screen.y - 1) - float(y) * scale);
  };
  switch (e.type) {
    case SDL_MOUSEMOTION:
      refresh(e.motion.windowID);
      Feed(InputEvent::MouseMove(toPixels(e.motion.x, e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int b = FromSdlButton(e.button.button);
      if (b < 0) break;
      refresh(e.button.windowID);
      const vec2 p = toPixels(e.button.x, e.button.y);
      Feed(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown(p, b) : InputEvent::MouseUp(p, b));
      break;
    }
    case SDL_MOUSEWHEEL: {
      // SDL reports flipped ("natural") scrolling with the signs reversed; multiplying by -1
      // restores the usual direction.
      const float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      Feed(InputEvent::Wheel(vec2(e.wheel.preciseX, e.wheel.preciseY) * dir));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;  // held keys report once
      const Key k = FromSdlKey(e.key.keysym.sym);
      if (k == Key::None) break;
      Feed(e.type == SDL_KEYDOWN ? InputEvent::KeyDown(k) : InputEvent::KeyUp(k));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      refresh(e.tfinger.windowID);
      // SDL gives fingers as fractions from the top-left: on a 540 by 960 screen, (0.5, 0.25)
      // becomes (270, 720).
      const vec2 p(e.tfinger.x * float(s.screen.x), (1.0f - e.tfinger.y) * float(s.screen.y));
      const int64_t id = int64_t(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) Feed(InputEvent::TouchDown(id, p));
      else if (e.type == SDL_FINGERMOTION) Feed(InputEvent::TouchMove(id, p));
      else Feed(InputEvent::TouchUp(id, p));
      break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is the device index here; every later event names the instance id.
      SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
      if (!gc) {
        LogWarning("input: cannot open gamepad %d: %s", int(e.cdevice.which), SDL_GetError());
        break;
      }
      const int id = int(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)));
      const bool known = std::any_of(gControllers.begin(), gControllers.end(),
                                     [&](const auto& c) { return c.first == id; });
      if (known) {  // SDL announced it twice; one open is enough
        // SDL counts the opens of a device, so this undoes just the extra one and the stored
        // handle stays open.
        SDL_GameControllerClose(gc);
        break;
      }
      gControllers.emplace_back(id, gc);
      const char* name = SDL_GameControllerName(gc);
      LogInfo("input: gamepad connected: %s", name ? name : "unnamed");
      Feed(InputEvent::PadAdded(id));
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const int id = int(e.cdevice.which);
      for (size_t i = 0; i < gControllers.size(); ++i)
        if (gControllers[i].first == id) {
          SDL_GameControllerClose(gControllers[i].second);
          // Erasing shifts the indices, so the loop must stop here; an id is stored once at most.
          gControllers.erase(gControllers.begin() + std::ptrdiff_t(i));
          LogInfo("input: gamepad disconnected");
          break;
        }
      Feed(InputEvent::PadRemoved(id));
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // SDL has further buttons past the d-pad, such as paddles. They have no PadButton and would
      // make an out-of-range cast.
      if (e.cbutton.button >= uint8_t(PadButton::Count)) break;
      Feed(e.type == SDL_CONTROLLERBUTTONDOWN
               ? InputEvent::PadButtonDown(int(e.cbutton.which), PadButton(e.cbutton.button))
               : InputEvent::PadButtonUp(int(e.cbutton.which), PadButton(e.cbutton.button)));
      break;
    case SDL_CONTROLLERAXISMOTION: {
      if (e.caxis.axis >= uint8_t(PadAxis::Count)) break;
      // The raw range is -32768 to 32767, so full left divides to slightly below -1 and needs the
      // clamp.
      const float v = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      Feed(InputEvent::PadAxisMotion(int(e.caxis.which), PadAxis(e.caxis.axis), v));
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        refresh(e.window.windowID);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases that happen elsewhere never reach us: let go of everything now,
        // so no key or button stays stuck down.
        for (size_t k = 1; k < size_t(Key::Count); ++k)
          if (s.keyHeld[k] & kKeyboard) Feed(InputEvent::KeyUp(Key(k)));
        // Pads report nothing to a window without focus either.
        for (const Pad& p : s.pads) {
          for (int b = 0; b < int(PadButton::Count); ++b)
            if (p.buttons >> b & 1) Feed(InputEvent::PadButtonUp(p.id, PadButton(b)));
          // A value of 0 is under the rest threshold, so StickDirection returns 0 whatever the
          // direction was.
          if (p.stickX) Feed(InputEvent::PadAxisMotion(p.id, PadAxis::LeftX, 0.0f));
          if (p.stickY) Feed(InputEvent::PadAxisMotion(p.id, PadAxis::LeftY, 0.0f));
        }
        // The releases are queued like other events and show up as ordinary "up this frame" flags
        // after the next BeginFrame.
        for (int b = 0; b < kMouseButtons; ++b)
          if (s.mouseHeld >> b & 1) Feed(InputEvent::MouseUp(s.mouse, b));
        for (const Touch& t : s.touches)
          if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled)
            Feed(InputEvent::TouchCancel(t.fingerId));
      }
      break;
    default:
      break;
  }
}

void Input::BeginFrame() {
  // Last frame's ended touches leave; the rest stand still until an event moves them.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
  });
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = vec2(0.0f);
  }
  // The clearing has to come before the Apply loop, which sets these flags and lists again for the
  // new frame.
  s.beganThisFrame.clear();
  s.mouseDown = s.mouseUp = 0;
  std::memset(s.keyDown, 0, sizeof s.keyDown);
  std::memset(s.keyUp, 0, sizeof s.keyUp);
  s.anyKeyDown = false;
  s.wheel = vec2(0.0f);

  // Events held back from the previous frame come first, then the new ones.
  s.fresh.swap(s.queue);
  // The swap left last frame's events in the queue. Whatever a click listener feeds while Apply
  // runs lands in this emptied queue and waits for the next frame.
  s.queue.clear();
  // The applying list is empty here, so the swap also empties carry. Apply can then push into
  // carry without growing the list being walked.
  s.applying.swap(s.carry);
  // Copied, not moved: FrameEvents hands out the fresh list until the next frame.
  s.applying.insert(s.applying.end(), s.fresh.begin(), s.fresh.end());
  for (size_t i = 0; i < s.applying.size(); ++i) Apply(s.applying[i]);
  s.applying.clear();
}

void Input::Apply(const InputEvent& e) {
  using T = InputEvent::Type;
  auto findTouch = [](int64_t id) -> Touch* {
    for (Touch& t : s.touches)
      if (t.fingerId == id) return &t;
    return nullptr;
  };
  auto beganNow = [](int64_t id) {
    return std::find(s.beganThisFrame.begin(), s.beganThisFrame.end(), id) != s.beganThisFrame.end();
  };
  switch (e.type) {
    case T::MouseMove:
      s.mouse = e.position;
      break;
    case T::MouseDown:
      // Scripted events can name any button, and the shifts below need one that fits the mask.
      if (e.button < 0 || e.button >= kMouseButtons) break;
      s.mouse = e.position;
      s.mouseDown |= uint8_t(1u << e.button);
      s.mouseHeld |= uint8_t(1u << e.button);
      break;
    case T::MouseUp:
      if (e.button < 0 || e.button >= kMouseButtons) break;
      s.mouse = e.position;
      // A release without a held button moves the mouse but raises no up flag.
      if (s.mouseHeld >> e.button & 1) s.mouseUp |= uint8_t(1u << e.button);
      s.mouseHeld &= uint8_t(~(1u << e.button));
      break;
    case T::Wheel:
      // Several wheel events in one frame add up.
      s.wheel += e.wheel;
      break;
    case T::KeyDown:
      // A repeated keyboard press is ignored, but a key held by a pad alone still goes to Press,
      // which adds the keyboard bit.
      if (!ValidKey(e.key) || (s.keyHeld[size_t(e.key)] & kKeyboard)) break;
      Press(e.key, kKeyboard);
      break;
    case T::KeyUp:
      if (!ValidKey(e.key)) break;
      Release(e.key, kKeyboard);
      break;
    case T::PadAdded:
      FindPad(e.pad, true);
      break;
    case T::PadRemoved: {
      std::erase_if(s.pads, [&](const Pad& p) { return p.id == e.pad; });
      // With the pad gone from the list, this releases the keys that no remaining pad wants.
      SyncPadKeys();
      break;
    }
    case T::PadButtonDown:
    case T::PadButtonUp: {
      if (e.padButton >= PadButton::Count) break;
      // A press adds an unknown pad, so a script need not feed PadAdded first; a release from an
      // unknown pad has nothing to undo and is dropped.
      Pad* p = FindPad(e.pad, e.type == T::PadButtonDown);
      if (!p) break;
      // The enum value is the bit number: DpadUp is 11, so its bit is 2048.
      const uint32_t bit = 1u << int(e.padButton);
      if (e.type == T::PadButtonDown) p->buttons |= bit;
      else p->buttons &= ~bit;
      SyncPadKeys();
      break;
    }
    case T::PadAxisMotion: {
      if (e.padAxis != PadAxis::LeftX && e.padAxis != PadAxis::LeftY) break;
      Pad* p = FindPad(e.pad, true);
      // The reference points into the pad vector and holds only until a pad is added or removed;
      // SyncPadKeys does neither.
      int8_t& dir = e.padAxis == PadAxis::LeftX ? p->stickX : p->stickY;
      dir = StickDirection(dir, e.value);
      SyncPadKeys();
      break;
    }
    case T::TouchDown: {
      Touch* t = findTouch(e.fingerId);
      if (t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Cancelled) {
        // A second down for a finger we think is down: treat it as a move.
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        // Began is kept so the first frame still shows it; the movement is visible in
        // deltaPosition.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        break;
      }
      if (t) {  // ended earlier in this frame: the new touch waits for the next one
        // BeginFrame erases the ended touch before it applies carry, so a finger lifted and put
        // down again in one frame shows Ended now and Began in the next.
        s.carry.push_back(e);
        break;
      }
      Touch n;
      n.fingerId = e.fingerId;
      n.position = e.position;
      n.phase = TouchPhase::Began;
      s.touches.push_back(n);
      s.beganThisFrame.push_back(e.fingerId);
      break;
    }
    case T::TouchMove: {
      Touch* t = findTouch(e.fingerId);
      if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Cancelled) {
        // The down before this move was held back too, so the move has to queue behind it. Moves
        // of unknown fingers are dropped.
        if (t) s.carry.push_back(e);
        break;
      }
      // Moves within a frame add up: x going 10, 14, 20 gives 4 + 6 = 10.
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      break;
    }
    case T::TouchUp:
    case T::TouchCancel: {
      Touch* t = findTouch(e.fingerId);
      if (!t) break;
      // A touch shows every phase for at least one frame: one that began in this
      // frame ends in the next.
      if (beganNow(e.fingerId) || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Cancelled) {
        // Up, down, up in one frame for a finger already on screen therefore spreads over three:
        // Ended, then Began, then Ended again.
        s.carry.push_back(e);
        break;
      }
      if (e.type == T::TouchUp) {
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Ended;
      } else {
        // A cancel event carries no real position, so the touch keeps its last one.
        t->phase = TouchPhase::Cancelled;
      }
      break;
    }
    case T::Click:
      // Raised at its place in the order: earlier events are already in the state, later ones are
      // not.
      s.clickRequested.Raise(e.target);
      break;
  }
}

// The down flag is set just when no source held the key. Keyboard then pad on Left gives 1, then
// 3, with one down flag. The index is unchecked, so callers pass valid keys.
void Input::Press(Key k, uint8_t by) {
  uint8_t& held = s.keyHeld[size_t(k)];
  if (!held) {
    s.keyDown[size_t(k)] = 1;
    s.anyKeyDown = true;
  }
  held |= by;
}

void Input::Release(Key k, uint8_t by) {
  uint8_t& held = s.keyHeld[size_t(k)];
  // A source that does not hold the key changes nothing. From 3, the keyboard letting go leaves 2
  // and no up flag; the pad letting go leaves 0 and sets it.
  if (!(held & by)) return;
  held &= uint8_t(~by);
  if (!held) s.keyUp[size_t(k)] = 1;
}

// The returned pointer lasts until the pad list next changes.
Input::Pad* Input::FindPad(int id, bool add) {
  for (Pad& p : s.pads)
    if (p.id == id) return &p;
  if (!add) return nullptr;
  s.pads.push_back(Pad{id});
  return &s.pads.back();
}

// Recomputes the keys from all pads instead of mapping single events, because several inputs share
// a key: releasing d-pad left must not drop Left while a stick still points there.
void Input::SyncPadKeys() {
  auto held = [](PadButton b) {
    for (const Pad& p : s.pads)
      if (p.buttons >> int(b) & 1) return true;
    return false;
  };
  // On the vertical axis -1 is up, since SDL's y grows downwards.
  auto stick = [](bool x, int8_t dir) {
    for (const Pad& p : s.pads)
      if ((x ? p.stickX : p.stickY) == dir) return true;
    return false;
  };
  const std::pair<Key, bool> wanted[] = {
      {Key::Left, held(PadButton::DpadLeft) || stick(true, -1)},
      {Key::Right, held(PadButton::DpadRight) || stick(true, +1)},
      {Key::Up, held(PadButton::DpadUp) || stick(false, -1)},
      {Key::Down, held(PadButton::DpadDown) || stick(false, +1)},
      {Key::Return, held(PadButton::South)},
      {Key::Space, held(PadButton::South)},
      {Key::Escape, held(PadButton::East)},
      {Key::P, held(PadButton::Start)},
  };
  for (auto [k, on] : wanted) {
    // Looks at the pad bit alone, so a key the keyboard already holds still gets the pad's hold,
    // and Press and Release run on changes only.
    const bool now = s.keyHeld[size_t(k)] & kPad;
    if (on && !now) Press(k, kPad);
    else if (!on && now) Release(k, kPad);
  }
}

// Clears held input without raising up flags. The screen size, click listeners and opened
// controllers stay; a pad returns to the list with its next button press or left stick event.
void Input::Reset() {
  s.pads.clear();
  s.queue.clear();
  s.fresh.clear();
  s.carry.clear();
  s.applying.clear();
  s.touches.clear();
  s.beganThisFrame.clear();
  s.mouse = s.wheel = vec2(0.0f);
  s.mouseHeld = s.mouseDown = s.mouseUp = 0;
  std::memset(s.keyHeld, 0, sizeof s.keyHeld);
  std::memset(s.keyDown, 0, sizeof s.keyDown);
  std::memset(s.keyUp, 0, sizeof s.keyUp);
  s.anyKeyDown = false;
}

}  // namespace eng
