#pragma once
// Samples input at the start of every frame: pumps the attached script (if any),
// then applies the queued events. world.GetSystem<InputSystem>() installs it; the
// UI system does so itself.
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"

namespace eng {

class InputSystem final : public System {
 public:
  InputSystem() { Input::Reset(); }
  int Order() const override { return -1000; }
  void BeginFrame() override {
    if (script_) script_->Pump(Time::RealTime());
    Input::BeginFrame();
  }
  // The script stays owned by the caller and must outlive its use here.
  void SetScript(ScriptedInput* script) { script_ = script; }
  ScriptedInput* Script() const { return script_; }

 private:
  ScriptedInput* script_ = nullptr;
};

}  // namespace eng
