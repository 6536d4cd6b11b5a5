#pragma once
// What a run costs, for `--stats FILE`: when the first frame was on screen, the work
// time of every frame (from the top of the loop to the frame finished, without the
// wait that paces it) as percentiles, and the resident memory sampled every second.
// Recording allocates nothing: the frame times go into a fixed histogram, and the
// slowest frames, each with its phases and what happened in it (eng::FramePhases),
// into a fixed table.
#include <array>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/time/frame_phases.h"

class FrameStats {
 public:
  FrameStats();

  // The loop's clock: steady (monotonic) nanoseconds, comparable across processes.
  static int64_t NowNs();
  // Resident memory of this process in bytes (0 when it cannot be read).
  static int64_t ResidentBytes();

  void SetStart(int64_t ns) { startNs_ = ns; }
  // A moment of the start-up, by name (a literal), for "startupMs"; the first few are kept.
  void Mark(const char* name);
  // One frame's work, `ns` nanoseconds; `endNs` is when it finished. With the phase
  // clock on, the frame's phases and happenings (eng::FramePhases, ended already) go
  // with it into the slowest frames when it is one of them.
  void AddFrame(int64_t workNs, int64_t endNs);

  // The slowest frames of the run, kept with where their time went.
  // A paced minute (3,600 frames) has its p99 at its 36th slowest frame.
  static constexpr size_t kSlowest = 40;
  struct SlowFrame {
    int64_t frame = 0;  // 1 for the first frame
    int64_t endNs = 0, workNs = 0;
    float scale = 1;  // the render scale it was drawn at
    std::array<int64_t, eng::kFramePhaseCount> phaseNs{};
    std::array<eng::FramePhases::Happening, eng::FramePhases::kMaxHappenings> happened{};
    size_t happenings = 0;
  };
  // Slowest first.
  std::vector<SlowFrame> Slowest() const;
  // The first frames in which the game took a turn (eng::FramePhases::Event), in order,
  // whether slow or not: what a game over or a first pause costs.
  static constexpr size_t kEventful = 48;
  std::vector<SlowFrame> Eventful() const {
    return std::vector<SlowFrame>(eventful_.begin(), eventful_.begin() + std::ptrdiff_t(eventfulCount_));
  }

  int64_t Frames() const { return frames_; }
  int64_t FirstFrameAtNs() const { return firstFrameNs_; }
  // Work time at quantile q (0-1) in milliseconds, to the histogram's 10 us.
  double PercentileMs(double q) const;
  double MeanMs() const { return frames_ ? double(totalNs_) / double(frames_) / 1e6 : 0.0; }
  double MaxMs() const { return double(maxNs_) / 1e6; }
  int64_t PeakResidentBytes() const { return peakRss_; }
  // The scale the 3-D picture was drawn at this frame (windowed runs), and the rule
  // that picks it, for "renderScale".
  void AddScale(float scale);
  void SetScaleRule(std::string rule) { scaleRule_ = std::move(rule); }

  // {"firstFrameAtNs", "firstFrameMs" (from SetStart), "startupMs": {mark: ms from SetStart},
  //  "frames", "workMs": {"p50", "p90", "p99", "max", "mean"},
  //  "rssMB": {"first", "peak", "last", "samples"},
  //  "renderScale": {"last", "min", "mean", "rule"} (windowed runs),
  //  "phasesMeanMs": {phase: mean ms a frame}, "slowest": [{"frame", "atMs", "workMs",
  //  "phasesMs": {phase: ms}, "happened": ["state: GameOver", "shown: restartBtn", "picture painted x3"],
  //  "renderScale" (windowed runs)}],
  //  "eventful": [the same for the first frames in which the game took a turn]
  //  (the last three with the phase clock on)}
  nlohmann::json ToJson() const;
  // Writes ToJson() as one line; false when the write fails.
  bool Write(std::FILE* out) const;

 private:
  void KeepPhases(int64_t workNs, int64_t endNs);
  void Fill(SlowFrame& f, int64_t workNs, int64_t endNs) const;
  static constexpr int64_t kBinNs = 10'000;  // 10 us
  static constexpr size_t kBins = 100'000;   // up to a second; longer frames land in the last bin
  std::vector<uint32_t> histogram_;
  int64_t frames_ = 0, totalNs_ = 0, maxNs_ = 0;
  int64_t startNs_ = 0, firstFrameNs_ = 0, lastSampleNs_ = 0;
  int64_t peakRss_ = 0;
  int64_t scaled_ = 0;
  double scaleSum_ = 0;
  float scaleLast_ = 1, scaleMin_ = 1;
  std::string scaleRule_;
  std::array<SlowFrame, kSlowest> slow_{};
  size_t slowCount_ = 0;
  std::array<SlowFrame, kEventful> eventful_{};
  size_t eventfulCount_ = 0;
  bool phased_ = false;
  std::array<int64_t, eng::kFramePhaseCount> phaseTotalNs_{};
  struct MarkAt {
    const char* name;
    int64_t ns;
  };
  std::array<MarkAt, 8> marks_{};
  size_t markCount_ = 0;
  // One sample a second, kept for the first hour; the peak covers the whole run.
  std::vector<int64_t> rssSamples_;
};
