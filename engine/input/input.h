#pragma once
// Per-frame input state: mouse, touches, keys and gamepads.
//
// Events (live SDL ones through FeedSdlEvent, scripted ones through Feed) queue up
// between frames; BeginFrame applies them all at once, so every hook of a frame sees
// the same state and "down this frame" / "up this frame" last exactly one frame.
// An InputSystem calls BeginFrame at the start of each World::Frame.
//
// Positions are in pixels with the origin at the bottom-left of the window.
//
// Gamepads (SDL's game controller layer) act through the keys the game already
// reads, so every screen works with a pad and no code of its own:
//   left stick or d-pad left/right -> Left / Right     stick or d-pad up/down -> Up / Down
//   South -> Return and Space (the screen's main button, a jump)
//   East -> Escape (back)     Start -> P (pause)
// A key held by both the keyboard and a pad goes up when the last of them lets go.
// Unplugging a pad releases whatever it held.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event/event.h"
#include "engine/math/math.h"

union SDL_Event;

namespace eng {

enum class Key : uint16_t {
  None = 0,
  Escape,  // also the back key
  Return, Space, Backspace, Tab,
  Left, Right, Up, Down,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  Minus, Equals, Comma, Period,
  Count
};

// Key for a name such as "Escape", "Left", "A", "F11" (what script files use);
// Key::None when unknown.
Key KeyFromName(const std::string& name);
const char* KeyName(Key k);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Cancelled };
const char* TouchPhaseName(TouchPhase p);

// Buttons and axes of a gamepad, in the layout of SDL's game controller (South is
// the bottom face button, East the right one).
enum class PadButton : uint8_t {
  South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  Count
};
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
// Names as input files write them: "south", "dpad_left", "left_x", "right_trigger" ...
// Count when unknown.
PadButton PadButtonFromName(const std::string& name);
PadAxis PadAxisFromName(const std::string& name);
const char* PadButtonName(PadButton b);
const char* PadAxisName(PadAxis a);

struct Touch {
  int64_t fingerId = 0;
  vec2 position{0.0f};       // pixels, bottom-left origin
  vec2 deltaPosition{0.0f};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

enum class MouseButton : int { Left = 0, Right = 1, Middle = 2 };

// What every source boils down to.
struct InputEvent {
  enum class Type : uint8_t {
    MouseDown, MouseUp, MouseMove, Wheel,
    KeyDown, KeyUp,
    TouchDown, TouchMove, TouchUp, TouchCancel,
    Click,  // press the UI button on the named object (scripted runs)
    PadAdded, PadRemoved, PadButtonDown, PadButtonUp, PadAxisMotion,
  };
  Type type = Type::MouseMove;
  int button = 0;        // mouse button index (0 left, 1 right, 2 middle)
  Key key = Key::None;
  int64_t fingerId = 0;
  vec2 position{0.0f};   // pixels, bottom-left origin (mouse and touch)
  vec2 wheel{0.0f};      // scroll amount (x, y); y > 0 away from the user
  std::string target;    // Click: name of the object
  int pad = 0;           // gamepad events: which pad (SDL's instance id live)
  PadButton padButton = PadButton::South;
  PadAxis padAxis = PadAxis::LeftX;
  float value = 0.0f;    // axis position: sticks -1..1 (y > 0 is down), triggers 0..1

  static InputEvent MouseDown(vec2 p, int button = 0) { return Make(Type::MouseDown, p, button); }
  static InputEvent MouseUp(vec2 p, int button = 0) { return Make(Type::MouseUp, p, button); }
  static InputEvent MouseMove(vec2 p) { return Make(Type::MouseMove, p, 0); }
  static InputEvent Wheel(vec2 amount) {
    InputEvent e;
    e.type = Type::Wheel;
    e.wheel = amount;
    return e;
  }
  static InputEvent KeyDown(Key k) { return MakeKey(Type::KeyDown, k); }
  static InputEvent KeyUp(Key k) { return MakeKey(Type::KeyUp, k); }
  static InputEvent TouchDown(int64_t id, vec2 p) { return MakeTouch(Type::TouchDown, id, p); }
  static InputEvent TouchMove(int64_t id, vec2 p) { return MakeTouch(Type::TouchMove, id, p); }
  static InputEvent TouchUp(int64_t id, vec2 p) { return MakeTouch(Type::TouchUp, id, p); }
  static InputEvent TouchCancel(int64_t id) { return MakeTouch(Type::TouchCancel, id, vec2(0.0f)); }
  static InputEvent PadAdded(int pad) { return MakePad(Type::PadAdded, pad); }
  static InputEvent PadRemoved(int pad) { return MakePad(Type::PadRemoved, pad); }
  static InputEvent PadButtonDown(int pad, PadButton b) {
    InputEvent e = MakePad(Type::PadButtonDown, pad);
    e.padButton = b;
    return e;
  }
  static InputEvent PadButtonUp(int pad, PadButton b) {
    InputEvent e = MakePad(Type::PadButtonUp, pad);
    e.padButton = b;
    return e;
  }
  static InputEvent PadAxisMotion(int pad, PadAxis a, float value) {
    InputEvent e = MakePad(Type::PadAxisMotion, pad);
    e.padAxis = a;
    e.value = value;
    return e;
  }
  static InputEvent Click(std::string objectName) {
    InputEvent e;
    e.type = Type::Click;
    e.target = std::move(objectName);
    return e;
  }

 private:
  static InputEvent Make(Type t, vec2 p, int b) {
    InputEvent e;
    e.type = t;
    e.position = p;
    e.button = b;
    return e;
  }
  static InputEvent MakeKey(Type t, Key k) {
    InputEvent e;
    e.type = t;
    e.key = k;
    return e;
  }
  static InputEvent MakePad(Type t, int pad) {
    InputEvent e;
    e.type = t;
    e.pad = pad;
    return e;
  }
  static InputEvent MakeTouch(Type t, int64_t id, vec2 p) {
    InputEvent e;
    e.type = t;
    e.fingerId = id;
    e.position = p;
    return e;
  }
};

class Input {
 public:
  static constexpr int kMouseButtons = 5;

  // --- mouse ---
  static bool GetMouseButtonDown(int button);  // went down this frame
  static bool GetMouseButton(int button);      // held
  static bool GetMouseButtonUp(int button);    // went up this frame
  static bool GetMouseButtonDown(MouseButton b) { return GetMouseButtonDown(int(b)); }
  static bool GetMouseButton(MouseButton b) { return GetMouseButton(int(b)); }
  static bool GetMouseButtonUp(MouseButton b) { return GetMouseButtonUp(int(b)); }
  static vec3 MousePosition() { return vec3(s.mouse, 0.0f); }
  static vec2 MouseScrollDelta() { return s.wheel; }

  // --- touch ---
  static int TouchCount() { return int(s.touches.size()); }
  // The i-th touch in the order the fingers went down; a default touch when out of range.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& Touches() { return s.touches; }

  // --- keys ---
  static bool GetKeyDown(Key k);
  static bool GetKey(Key k);
  static bool GetKeyUp(Key k);
  static bool AnyKeyDown() { return s.anyKeyDown; }
  // The two movement axes, -1, 0 or +1: "Horizontal" from Left/Right and A/D,
  // "Vertical" from Down/Up and S/W; a pad's left stick and d-pad arrive as those
  // keys. Opposite keys held together cancel. Any other name reads 0.
  static float GetAxis(std::string_view name);

  // --- gamepads ---
  // Starts SDL's game controller layer (once; after the window opened): pads plugged
  // in now and later arrive as events. False, logged, when SDL cannot.
  static bool StartGamepads();
  // Closes every pad opened; the layer stops with SDL.
  static void StopGamepads();
  static int PadCount() { return int(s.pads.size()); }
  static bool GetPadButton(PadButton b);  // held on any pad

  // --- feeding ---
  // The window's size in pixels: SDL's top-left, normalised touch coordinates are
  // turned into bottom-left pixels with it. The SDL path keeps it up to date itself
  // when SDL can tell (the window named by the event), this is for the rest.
  static void SetScreenSize(int width, int height);
  static glm::ivec2 ScreenSize() { return s.screen; }
  static void FeedSdlEvent(const SDL_Event& e);
  static void Feed(const InputEvent& e);
  // Applies the events queued since the last call; once per frame.
  static void BeginFrame();
  // The events that arrived for this frame, in the order they came (not the ones
  // held back from the frame before): what a session recorder writes down. Fed again
  // before the same frame, they give the same input state.
  static const std::vector<InputEvent>& FrameEvents() { return s.fresh; }
  // Forgets every held button, key and touch (focus lost, tests).
  static void Reset();

  // Raised from BeginFrame for every scripted click, with the object's name; the UI
  // module presses the button on it.
  static Event<const std::string&>& ClickRequested() { return s.clickRequested; }

  // What one pad holds: its buttons, and where its left stick points (-1, 0, +1 on
  // each axis, with some slack so a stick resting near the edge does not chatter).
  struct Pad {
    int id = 0;
    uint32_t buttons = 0;
    int8_t stickX = 0, stickY = 0;
  };

  struct State {
    std::vector<InputEvent> queue, carry, applying, fresh;
    std::vector<Pad> pads;
    std::vector<Touch> touches;
    std::vector<int64_t> beganThisFrame;
    vec2 mouse{0.0f}, wheel{0.0f};
    glm::ivec2 screen{540, 960};
    uint8_t mouseHeld = 0, mouseDown = 0, mouseUp = 0;
    // keyHeld: who holds the key, kKeyboard and/or kPad bits.
    uint8_t keyHeld[size_t(Key::Count)] = {}, keyDown[size_t(Key::Count)] = {}, keyUp[size_t(Key::Count)] = {};
    bool anyKeyDown = false;
    Event<const std::string&> clickRequested;
  };

 private:
  static constexpr uint8_t kKeyboard = 1, kPad = 2;
  static void Apply(const InputEvent& e);
  static void Press(Key k, uint8_t by);
  static void Release(Key k, uint8_t by);
  // Brings the keys the pads hold in line with the pads' state.
  static void SyncPadKeys();
  static Pad* FindPad(int id, bool add);
  static State s;
};

}  // namespace eng
