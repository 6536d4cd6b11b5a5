/*
 * Keeps a running mean of frame work times and steps the render scale by tenths, down when the
 * mean nears the budget, up after a long light stretch.
 */
#include "engine/render/render_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {

namespace {
constexpr double kSmoothing = 1.0 / 30.0;  // about half a second at 60 frames a second
constexpr int kSettleFrames = 30, kUpAfterFrames = 60;
constexpr double kDownAt = 0.9, kUpAt = 0.6;
}  // namespace

float RenderScaleRule::Update(double frameMs) {
  if (!std::isfinite(frameMs) || frameMs < 0) return scale_;
  // The first valid time seeds the mean, which would otherwise climb slowly from zero.
  mean_ = started_ ? mean_ + (frameMs - mean_) * kSmoothing : frameMs;
  started_ = true;
  if (wait_ > 0) {
    --wait_;
    return scale_;
  }
  // Waiting frames return before this count, so a step up comes at least 30 + 60 = 90 frames after
  // the last step.
  under_ = mean_ < kUpAt * budgetMs_ ? under_ + 1 : 0;
  if (mean_ > kDownAt * budgetMs_ && scale_ > kMin + 1e-4f) {
    // Rounding to tenths stops float error building up over repeated steps.
    scale_ = std::max(kMin, std::round((scale_ - kStep) * 10.0f) / 10.0f);
    wait_ = kSettleFrames;
    under_ = 0;
  } else if (under_ >= kUpAfterFrames && scale_ < kMax - 1e-4f) {
    scale_ = std::min(kMax, std::round((scale_ + kStep) * 10.0f) / 10.0f);
    wait_ = kSettleFrames;
    under_ = 0;
  }
  return scale_;
}

// The times are literal text: change them along with the smoothing and frame counts.
std::string RenderScaleRule::Describe() const {
  char text[200];
  std::snprintf(text, sizeof text,
                "mean work over ~0.5 s above %.0f%% of %.1f ms: scale -%.1f; under %.0f%% for 1 s: +%.1f; "
                "%.1f to %.1f, 0.5 s between steps",
                kDownAt * 100, budgetMs_, double(kStep), kUpAt * 100, double(kStep), double(kMin), double(kMax));
  return text;
}

}  // namespace eng
