/*
 * Feeds touch, mouse, key, wheel and gamepad events into Input, steps a World and checks what game
 * code would read in that frame. Events arrive by three routes: timed entries in a ScriptedInput,
 * direct calls to Input::Feed, and raw SDL events through Input::FeedSdlEvent. The tests feed
 * first, then run a frame, then read, because the frame is what turns waiting events into down,
 * held and up states. Phases and KeyStates write a frame's state as one string, so a stray extra
 * touch or key fails the comparison as well as a lacking one. Tests without the fixture fetch
 * InputSystem from their world before they feed anything.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input_system.h"

using namespace eng;

namespace {

// A world at 10 frames per second with a script attached: frame n covers real
// time (n-1)/10 .. n/10, so an event at t = 0.25 shows up in frame 3.
struct InputFixture : ::testing::Test {
  World world;
  ScriptedInput script;
  VirtualClock clock{10.0};
  InputFixture() { world.GetSystem<InputSystem>().SetScript(&script); }
  // The clock gives the length of the next step, 0.1 seconds at 10 frames per second, so script
  // times map to fixed frames however long the test really takes.
  void Step() { world.Frame(clock.Tick()); }
};

// Writes the touches of this frame as "id:phase", joined by commas in the order Input lists them;
// no touches give an empty string.
std::string Phases() {
  std::string out;
  for (const Touch& t : Input::Touches()) {
    if (!out.empty()) out += ",";
    out += std::to_string(t.fingerId) + ":" + TouchPhaseName(t.phase);
  }
  return out;
}

}  // namespace

TEST_F(InputFixture, ScriptedSwipeGoesThroughEveryTouchPhase) {
  // Down at 0.05, moves at 0.15 and 0.25, still in frame 4, up at 0.45.
  script.Add(0.05, InputEvent::TouchDown(7, {100, 200}));
  script.Add(0.15, InputEvent::TouchMove(7, {150, 200}));
  script.Add(0.25, InputEvent::TouchMove(7, {250, 210}));
  script.Add(0.45, InputEvent::TouchUp(7, {260, 210}));
  // Frame 4 covers 0.3 to 0.4, where the script has no event, so the finger is Stationary. Ended
  // lasts for one frame, and the touch is gone in frame 6.
  const std::vector<std::string> expected = {"7:Began", "7:Moved", "7:Moved", "7:Stationary", "7:Ended", ""};
  for (size_t f = 0; f < expected.size(); ++f) {
    Step();
    EXPECT_EQ(Phases(), expected[f]) << "frame " << f + 1;
    if (f == 2) {
      EXPECT_EQ(Input::GetTouch(0).position, vec2(250, 210));
      // The delta is measured from the previous frame: (250, 210) minus (150, 200) is (100, 10).
      EXPECT_EQ(Input::GetTouch(0).deltaPosition, vec2(100, 10));
    }
  }
  EXPECT_TRUE(script.Done());
}

// All three events fall in frame 1, yet a touch has one phase per frame. Began is shown first and
// the end is held back to the next frame, so code that polls once a frame sees both.
TEST_F(InputFixture, TapWithinOneFrameStillShowsBeganThenEnded) {
  script.Add(0.01, InputEvent::TouchDown(1, {10, 10}));
  script.Add(0.02, InputEvent::TouchMove(1, {12, 10}));
  script.Add(0.03, InputEvent::TouchUp(1, {14, 10}));
  Step();
  EXPECT_EQ(Phases(), "1:Began");
  Step();
  EXPECT_EQ(Phases(), "1:Ended");
  // The move and the release were not lost while the end waited: the touch ends where the finger
  // was lifted.
  EXPECT_EQ(Input::GetTouch(0).position, vec2(14, 10));
  Step();
  EXPECT_EQ(Input::TouchCount(), 0);
}

// Order follows the time of going down, not the finger id, so 5 stays ahead of 3. Lifting and
// cancelling in the same frame keep their separate phases.
TEST_F(InputFixture, TwoFingersKeepTheOrderTheyWentDownIn) {
  script.Add(0.01, InputEvent::TouchDown(5, {1, 1}));
  script.Add(0.11, InputEvent::TouchDown(3, {2, 2}));
  script.Add(0.21, InputEvent::TouchUp(5, {1, 1}));
  script.Add(0.21, InputEvent::TouchCancel(3));
  Step();
  Step();
  EXPECT_EQ(Phases(), "5:Stationary,3:Began");
  Step();
  EXPECT_EQ(Phases(), "5:Ended,3:Cancelled");
  Step();
  EXPECT_EQ(Phases(), "");
  // Out of range reads a default touch instead of crashing.
  EXPECT_EQ(Input::GetTouch(4).fingerId, 0);
}

TEST_F(InputFixture, MouseButtonsAreDownHeldAndUpForOneFrameEach) {
  script.Add(0.05, InputEvent::MouseDown({30, 40}));
  script.Add(0.25, InputEvent::MouseUp({90, 45}));
  struct Row { bool down, held, up; vec2 pos; };
  // One row per frame. The press at 0.05 is in frame 1 and the release at 0.25 in frame 3, and
  // held is already false in the frame that reports up. The pointer stays at its last place after
  // the release.
  const Row rows[] = {{true, true, false, {30, 40}}, {false, true, false, {30, 40}},
                      {false, false, true, {90, 45}}, {false, false, false, {90, 45}}};
  for (const Row& r : rows) {
    Step();
    EXPECT_EQ(Input::GetMouseButtonDown(0), r.down);
    EXPECT_EQ(Input::GetMouseButton(0), r.held);
    EXPECT_EQ(Input::GetMouseButtonUp(0), r.up);
    EXPECT_EQ(vec2(Input::MousePosition()), r.pos);
  }
  EXPECT_FALSE(Input::GetMouseButtonDown(7));  // out of range is simply "no"
}

// Unlike a touch, a button can report down and up in the same frame, so a fast click is not spread
// over two. Held tells the state at the end of the frame, which is why it is false.
TEST_F(InputFixture, ClickWithinOneFrameReportsBothDownAndUp) {
  script.Add(0.01, InputEvent::MouseDown({5, 5}));
  script.Add(0.02, InputEvent::MouseUp({5, 5}));
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputFixture, KeysAndWheel) {
  // The last argument is how long the key stays down: 0.05 + 0.1 puts the release at 0.15, in
  // frame 2.
  script.AddKeyPress(0.05, Key::Escape, 0.1);
  script.Add(0.05, InputEvent::Wheel({0, 1}));
  script.Add(0.06, InputEvent::Wheel({0, 2}));
  Step();
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKey(Key::Escape));
  EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
  // Wheel steps within a frame add up, 1 + 2 = 3, and the sum starts from 0 again in the next
  // frame.
  EXPECT_EQ(Input::MouseScrollDelta(), vec2(0, 3));
  Step();
  EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
  EXPECT_EQ(Input::MouseScrollDelta(), vec2(0, 0));
  Step();
  EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
  EXPECT_FALSE(Input::GetKey(Key::None));
}

// A component that reads Input in OnFrame must see the events of that same frame. With a single
// Step, sampling after the hooks would leave sawDown false.
TEST_F(InputFixture, InputIsSampledBeforeTheFrameHooks) {
  struct Reader : Component {
    bool sawDown = false;
    void OnFrame() override { sawDown = sawDown || Input::GetKeyDown(Key::Space); }
  };
  auto* r = world.CreateObject("r")->AddComponent<Reader>();
  script.Add(0.05, InputEvent::KeyDown(Key::Space));
  Step();
  EXPECT_TRUE(r->sawDown);
}

TEST_F(InputFixture, ScriptedClickIsAnnouncedByName) {
  std::vector<std::string> clicked;
  const EventToken tok = Input::ClickRequested().Subscribe([&](const std::string& n) { clicked.push_back(n); });
  // 0.15 falls in frame 2, so the list is still empty after the first Step.
  script.Add(0.15, InputEvent::Click("PlayButton"));
  Step();
  EXPECT_TRUE(clicked.empty());
  Step();
  EXPECT_EQ(clicked, std::vector<std::string>{"PlayButton"});
  // The handler holds a reference to the local list, so it has to go before the test returns.
  Input::ClickRequested().Unsubscribe(tok);
}

// SDL counts rows from the top, Input from the bottom, and SDL gives finger positions as fractions
// of the window. The conversion needs the screen size, which is why it is set before any event is
// fed.
TEST(InputSdl, EventsBecomeBottomLeftPixels) {
  World world;
  world.GetSystem<InputSystem>();
  Input::SetScreenSize(540, 960);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 60;
  Input::FeedSdlEvent(e);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 42;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  Input::FeedSdlEvent(f);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_AC_BACK;
  Input::FeedSdlEvent(k);
  world.Frame(0.016);
  EXPECT_TRUE(Input::GetMouseButtonDown(MouseButton::Left));
  // Mouse rows are whole pixels numbered from 0, so the flip is 960 - 1 - 60 = 899.
  EXPECT_EQ(vec2(Input::MousePosition()), vec2(100, 899));  // row 60 from the top of 960 rows
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 42);
  // Fractions are scaled to pixels with no minus one: 0.5 * 540 = 270 across, and (1 - 0.25) * 960
  // = 720 up.
  EXPECT_EQ(Input::GetTouch(0).position, vec2(270, 720));
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));  // the phone's back key is Escape

  // Losing focus lets go of everything, so nothing stays stuck down.
  SDL_Event w{};
  w.type = SDL_WINDOWEVENT;
  w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Input::FeedSdlEvent(w);
  world.Frame(0.016);
  // The mouse button and the key report an ordinary release, while the touch is Cancelled rather
  // than Ended, so game code can tell an interrupted touch from a finished one.
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Cancelled);
}

TEST(InputKeys, NamesRoundTrip) {
  // Runs up to Count, so a key added to the enum is covered here and needs a name that leads back
  // to it. Value 0 is left out.
  for (size_t i = 1; i < size_t(Key::Count); ++i) EXPECT_EQ(KeyFromName(KeyName(Key(i))), Key(i)) << i;
  // Names are read more widely than they are written: "Back" is a second name for Escape, a
  // lower-case letter is taken, and an unknown name gives None.
  EXPECT_EQ(KeyFromName("Back"), Key::Escape);
  EXPECT_EQ(KeyFromName("w"), Key::W);
  EXPECT_EQ(KeyFromName("NoSuchKey"), Key::None);
}

// --- gamepads --------------------------------------------------------------------

namespace {

// Keys down, held and up this frame, as "Left+ Return= P-": + down, = held, - up.
std::string KeyStates() {
  std::string out;
  for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down, Key::Return, Key::Space, Key::Escape, Key::P}) {
    // Down and up are asked before held, because a key that just went down also counts as held and
    // would otherwise show as =.
    const char* mark = Input::GetKeyDown(k) ? "+" : Input::GetKeyUp(k) ? "-" : Input::GetKey(k) ? "=" : nullptr;
    if (!mark) continue;
    if (!out.empty()) out += ' ';
    out += KeyName(k);
    out += mark;
  }
  return out;
}

}  // namespace

// Takes each control through four frames: pressed, held, released, quiet. A stick is pressed by a
// large enough value and released by 0; up on the stick is negative Y.
TEST_F(InputFixture, PadButtonsAndStickActAsTheGameKeys) {
  struct Case {
    InputEvent press, release;
    const char* down;  // what the press gives in its frame
  };
  const Case cases[] = {
      {InputEvent::PadButtonDown(0, PadButton::DpadLeft), InputEvent::PadButtonUp(0, PadButton::DpadLeft), "Left+"},
      {InputEvent::PadButtonDown(0, PadButton::DpadRight), InputEvent::PadButtonUp(0, PadButton::DpadRight),
       "Right+"},
      {InputEvent::PadButtonDown(0, PadButton::DpadUp), InputEvent::PadButtonUp(0, PadButton::DpadUp), "Up+"},
      {InputEvent::PadButtonDown(0, PadButton::DpadDown), InputEvent::PadButtonUp(0, PadButton::DpadDown), "Down+"},
      {InputEvent::PadButtonDown(0, PadButton::South), InputEvent::PadButtonUp(0, PadButton::South),
       "Return+ Space+"},
      {InputEvent::PadButtonDown(0, PadButton::East), InputEvent::PadButtonUp(0, PadButton::East), "Escape+"},
      {InputEvent::PadButtonDown(0, PadButton::Start), InputEvent::PadButtonUp(0, PadButton::Start), "P+"},
      {InputEvent::PadAxisMotion(0, PadAxis::LeftX, -0.9f), InputEvent::PadAxisMotion(0, PadAxis::LeftX, 0), "Left+"},
      {InputEvent::PadAxisMotion(0, PadAxis::LeftX, 1.0f), InputEvent::PadAxisMotion(0, PadAxis::LeftX, 0), "Right+"},
      {InputEvent::PadAxisMotion(0, PadAxis::LeftY, -1.0f), InputEvent::PadAxisMotion(0, PadAxis::LeftY, 0), "Up+"},
      {InputEvent::PadAxisMotion(0, PadAxis::LeftY, 0.7f), InputEvent::PadAxisMotion(0, PadAxis::LeftY, 0), "Down+"},
      // Buttons and axes with no game meaning give no keys.
      {InputEvent::PadButtonDown(0, PadButton::North), InputEvent::PadButtonUp(0, PadButton::North), ""},
      {InputEvent::PadAxisMotion(0, PadAxis::RightX, -1.0f), InputEvent::PadAxisMotion(0, PadAxis::RightX, 0), ""},
  };
  for (const Case& c : cases) {
    // The later strings are made from the first by changing the marks: "Return+ Space+" becomes
    // "Return= Space=" and then "Return- Space-". A row with no keys stays empty throughout.
    std::string held = c.down, up = c.down;
    for (char& ch : held) ch = ch == '+' ? '=' : ch;
    for (char& ch : up) ch = ch == '+' ? '-' : ch;
    // Feed goes to Input directly with no time attached, so the event belongs to the next Step.
    Input::Feed(c.press);
    Step();
    EXPECT_EQ(KeyStates(), c.down);
    Step();
    EXPECT_EQ(KeyStates(), held) << c.down;
    Input::Feed(c.release);
    Step();
    EXPECT_EQ(KeyStates(), up) << c.down;
    Step();
    EXPECT_EQ(KeyStates(), "") << c.down;
  }
}

TEST_F(InputFixture, StickNeedsAFirmPushAndAClearReturn) {
  // value fed -> Left key held after it
  const std::pair<float, bool> steps[] = {{-0.4f, false}, {-0.6f, true}, {-0.4f, true}, {-0.35f, true},
                                          {-0.2f, false}, {-0.45f, false}, {-0.5f, true}, {0.45f, false}};
  for (auto [v, held] : steps) {
    Input::Feed(InputEvent::PadAxisMotion(0, PadAxis::LeftX, v));
    Step();
    EXPECT_EQ(Input::GetKey(Key::Left), held) << v;
  }
  EXPECT_FALSE(Input::GetKey(Key::Right));  // swinging past the middle to a soft push is not a push
}

// A key is down as long as any source holds it. Here the keyboard lets go first and the pad still
// holds, so no release is reported until the pad's button goes up as well.
TEST_F(InputFixture, KeyboardAndPadShareAKeyUntilBothLetGo) {
  Input::Feed(InputEvent::KeyDown(Key::Left));
  Step();
  Input::Feed(InputEvent::PadButtonDown(0, PadButton::DpadLeft));
  Step();
  EXPECT_EQ(KeyStates(), "Left=");  // no second press while the key is down
  Input::Feed(InputEvent::KeyUp(Key::Left));
  Step();
  EXPECT_EQ(KeyStates(), "Left=");
  Input::Feed(InputEvent::PadButtonUp(0, PadButton::DpadLeft));
  Step();
  EXPECT_EQ(KeyStates(), "Left-");
}

TEST_F(InputFixture, UnpluggingAPadReleasesWhatItHeldAndLeavesTheOtherPad) {
  Input::Feed(InputEvent::PadAdded(3));
  Input::Feed(InputEvent::PadAdded(8));
  // Pad 3 holds a button and the stick, pad 8 holds Start, so the unplugging below has to sort out
  // which holds belong to which pad.
  Input::Feed(InputEvent::PadButtonDown(3, PadButton::South));
  Input::Feed(InputEvent::PadAxisMotion(3, PadAxis::LeftX, 1.0f));
  Input::Feed(InputEvent::PadButtonDown(8, PadButton::Start));
  Step();
  EXPECT_EQ(Input::PadCount(), 2);
  EXPECT_EQ(KeyStates(), "Right+ Return+ Space+ P+");
  Input::Feed(InputEvent::PadRemoved(3));
  Step();
  EXPECT_EQ(Input::PadCount(), 1);
  // What pad 3 held is released without any button-up event from it, while P stays held through
  // pad 8.
  EXPECT_EQ(KeyStates(), "Right- Return- Space- P=");
  EXPECT_FALSE(Input::GetPadButton(PadButton::South));
  EXPECT_TRUE(Input::GetPadButton(PadButton::Start));
  // A release from the pad that left changes nothing; plugged back in, it starts afresh.
  Input::Feed(InputEvent::PadButtonUp(3, PadButton::South));
  Input::Feed(InputEvent::PadAdded(3));
  Step();
  // Plugging in under the same id brings no old holds back; the next press counts as a new one.
  EXPECT_EQ(KeyStates(), "P=");
  Input::Feed(InputEvent::PadButtonDown(3, PadButton::East));
  Step();
  EXPECT_EQ(KeyStates(), "Escape+ P=");
}

// No device-added event is fed for pad 5, so its first button event must be enough for it to be
// taken in.
TEST(InputSdl, GameControllerEventsBecomePadEvents) {
  World world;
  world.GetSystem<InputSystem>();
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.which = 5;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  Input::FeedSdlEvent(b);
  SDL_Event a{};
  a.type = SDL_CONTROLLERAXISMOTION;
  a.caxis.which = 5;
  a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // The lowest value of SDL's signed 16-bit axis, a full push to the left.
  a.caxis.value = -32768;
  Input::FeedSdlEvent(a);
  world.Frame(0.016);
  EXPECT_TRUE(Input::GetPadButton(PadButton::South));
  EXPECT_EQ(KeyStates(), "Left+ Return+ Space+");

  // Focus lost: the pad's hold goes too, as the keyboard's does.
  SDL_Event w{};
  w.type = SDL_WINDOWEVENT;
  w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Input::FeedSdlEvent(w);
  world.Frame(0.016);
  EXPECT_EQ(KeyStates(), "Left- Return- Space-");

  SDL_Event d{};
  d.type = SDL_CONTROLLERBUTTONDOWN;
  // Losing focus dropped the holds but not the pad: a press from the same id afterwards works as
  // usual, and the removal further down releases it.
  d.cbutton.which = 5;
  d.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  Input::FeedSdlEvent(d);
  world.Frame(0.016);
  EXPECT_EQ(KeyStates(), "Right+");
  SDL_Event r{};
  r.type = SDL_CONTROLLERDEVICEREMOVED;
  r.cdevice.which = 5;
  Input::FeedSdlEvent(r);
  world.Frame(0.016);
  EXPECT_EQ(KeyStates(), "Right-");
  EXPECT_EQ(Input::PadCount(), 0);
}

TEST(InputPads, NamesRoundTrip) {
  // Starts at 0, unlike the key loop, because the value for an unknown name here is Count and 0 is
  // a real button or axis.
  for (size_t i = 0; i < size_t(PadButton::Count); ++i)
    EXPECT_EQ(PadButtonFromName(PadButtonName(PadButton(i))), PadButton(i)) << i;
  for (size_t i = 0; i < size_t(PadAxis::Count); ++i)
    EXPECT_EQ(PadAxisFromName(PadAxisName(PadAxis(i))), PadAxis(i)) << i;
  // Buttons are named by position, so SDL's A button is South and "A" is not a known name.
  EXPECT_EQ(PadButtonFromName("A"), PadButton::Count);
  EXPECT_EQ(PadAxisFromName(""), PadAxis::Count);
}

// A pad plugged in through SDL's own layer (a virtual one: no device needed), pressed,
// and pulled out while held.
TEST(InputSdl, APadPluggedInPressedAndPulledOut) {
  World world;
  world.GetSystem<InputSystem>();
  ASSERT_TRUE(Input::StartGamepads());
  // Empties the SDL queue before running the frame, so all that SDL has reported by then is seen
  // in that one frame.
  auto frame = [&] {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Input::FeedSdlEvent(e);
    world.Frame(0.016);
  };
  // Takes in the pads that SDL reports at start-up, so the count below includes them and the later
  // checks can be relative to it.
  frame();
  const int before = Input::PadCount();  // a machine may have real pads plugged in

  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // Shifting 1 by n and taking away 1 sets the lowest n bits, which marks all the buttons as
  // present; the next line does the same for the axes.
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "test pad";
  // Returns a device index, negative on failure. It is what SDL_JoystickOpen and
  // SDL_JoystickDetachVirtual take, and differs from the instance id that later events carry.
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  frame();
  EXPECT_EQ(Input::PadCount(), before + 1);

  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr) << SDL_GetError();
  // Setting a virtual button or axis only stores the value. SDL turns it into events when it next
  // updates its joysticks, which happens through the polling in frame().
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
  frame();
  EXPECT_EQ(KeyStates(), "Right+ Return+ Space+");

  // Pulled out with the button and the stick still held: both let go.
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
  frame();
  // Compared with the count from the start, not with 0, as real pads may still be plugged in.
  EXPECT_EQ(Input::PadCount(), before);
  EXPECT_EQ(KeyStates(), "Right- Return- Space-");
  Input::StopGamepads();
}
