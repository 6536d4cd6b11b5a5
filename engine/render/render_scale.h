#pragma once
// How large the 3-D picture is drawn, against the window: a slow machine or a big
// screen draws the scene at a lower scale and stretches it over the window, while the
// interface is still drawn at the window's own size, sharp.
//
// The rule: the mean frame work time (over about half a second) is kept under the
// frame's budget. Over 90 % of it, the scale steps down by 0.1 (to 0.4 at least: a
// 1080 x 1920 screen then draws its scene at 432 x 768); under 60 % of it for a whole
// second, it steps up by 0.1 (to 1). After each step the rule waits half a second, so
// one slow frame never moves it.
#include <string>

namespace eng {

class RenderScaleRule {
 public:
  explicit RenderScaleRule(double budgetMs = 1000.0 / 60.0) : budgetMs_(budgetMs) {}

  static constexpr float kMin = 0.4f, kMax = 1.0f, kStep = 0.1f;

  // One frame's work time; returns the scale for the next frame.
  float Update(double frameMs);
  float Scale() const { return scale_; }
  double MeanMs() const { return mean_; }
  // The rule in words, for the stats.
  std::string Describe() const;

 private:
  double budgetMs_;
  double mean_ = 0;
  float scale_ = kMax;
  int wait_ = 0, under_ = 0;
  bool started_ = false;
};

}  // namespace eng
