#pragma once
// Frame time. Game time is scaled by the time scale, real time is not. Inside a
// physics step DeltaTime() is the step length and GameTime() the physics clock.
#include <chrono>
#include <cstdint>

namespace eng {

class Time {
 public:
  static double GameTime() { return s.inPhysicsStep ? s.physicsTime : s.gameTime; }
  static float DeltaTime() { return s.inPhysicsStep ? s.physicsStep : s.deltaTime; }
  // The frame's game-time step, also inside a physics step (where DeltaTime() is the
  // step length): what a per-frame routine that resumes in the physics phase adds.
  static float FrameDeltaTime() { return s.deltaTime; }
  // The frame's game-time step in steps of 1/`fps` s. An amount tuned per frame at
  // `fps` times this moves by game time at any frame rate, and at `fps` itself
  // exactly as tuned (the step is 1 to the last bit).
  static float FrameSteps(float fps) { return s.deltaTime * fps; }
  static double RealTime() { return s.realTime; }
  static float RealDeltaTime() { return s.realDeltaTime; }
  static float PhysicsStep() { return s.physicsStep; }
  static void SetPhysicsStep(float seconds) { s.physicsStep = seconds > 0 ? seconds : 0.02f; }
  static float TimeScale() { return s.timeScale; }
  static void SetTimeScale(float scale) { s.timeScale = scale < 0 ? 0 : scale; }
  static uint64_t FrameCount() { return s.frameCount; }
  static uint64_t PhysicsStepCount() { return s.physicsStepCount; }
  static bool InPhysicsStep() { return s.inPhysicsStep; }
  // Longest game-time step one frame may take (a stall does not fast-forward the game).
  static float MaxDeltaTime() { return s.maxDeltaTime; }
  static void SetMaxDeltaTime(float seconds) { s.maxDeltaTime = seconds; }
  static int MaxStepsPerFrame() { return s.maxStepsPerFrame; }
  static void SetMaxStepsPerFrame(int n) { s.maxStepsPerFrame = n < 1 ? 1 : n; }
  // -1 asks for the platform's default pacing.
  static int TargetFrameRate() { return s.targetFrameRate; }
  static void SetTargetFrameRate(int fps) { s.targetFrameRate = fps; }

  struct State {
    double gameTime = 0, realTime = 0, physicsTime = 0;
    float deltaTime = 0, realDeltaTime = 0;
    float physicsStep = 0.02f, timeScale = 1.0f, maxDeltaTime = 1.0f / 3.0f;
    int maxStepsPerFrame = 8;
    int targetFrameRate = -1;
    uint64_t frameCount = 0, physicsStepCount = 0;
    double accumulator = 0;
    bool inPhysicsStep = false;
  };
  // The frame loop writes this; everyone else reads through the functions above.
  static State s;
  static void Reset() { s = State{}; }
};

// Where a frame's real duration comes from.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Tick() = 0;  // real seconds since the previous tick
};

// Fixed frame length: tests and headless runs.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double fps = 60.0) : dt_(1.0 / fps) {}
  double Tick() override { return dt_; }
  void SetFps(double fps) { dt_ = 1.0 / fps; }

 private:
  double dt_;
};

// Wall clock: play.
class RealClock final : public Clock {
 public:
  RealClock() : last_(std::chrono::steady_clock::now()) {}
  double Tick() override {
    const auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
  }

 private:
  std::chrono::steady_clock::time_point last_;
};

}  // namespace eng
