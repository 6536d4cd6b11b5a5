#pragma once
// The coin's own motion: a spin of 60 degrees a second of game time about its Y (2
// degrees a frame at the phones' 30 fps) and a bounce of half a unit up and down each
// second; GoUp lifts it away for good.
#include "engine/core/component.h"
#include "engine/routine/routine.h"

class CoinController : public eng::Component {
 public:
  static constexpr float kSpinDegreesPerThirtieth = 2.0f;  // of a second
  static constexpr float kBounceTime = 1.0f;
  static constexpr float kBounceHeight = 0.5f;
  static constexpr float kLift = 10.0f;

  // Stops the bounce and lifts the coin 10 units in half a second; then the coin is
  // switched off, its collider on again, and it is kept at the origin under the coin
  // wallet's object. It goes on spinning until it is switched off.
  void GoUp();

  CoinController() = default;
  // A copy starts afresh: routines and the rest height belong to the original.
  CoinController(const CoinController& o) : eng::Component(o), stop(o.stop) {}
  bool Stopped() const { return stop; }

  void OnStart() override;
  void OnEnable() override;

 private:
  eng::Routine Bounce();
  eng::Routine Rotate();
  eng::Routine Up();
  void Begin();

  bool stop = false;
  bool started_ = false;
  float restY_ = 0.0f;  // local height the coin was placed at
  eng::RoutineHandle bounce_, rotate_;
};
