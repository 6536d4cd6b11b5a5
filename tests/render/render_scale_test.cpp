// The rule that picks the 3-D picture's scale from frame times: down while frames are
// over budget, up when they have room for a while, never moved by one slow frame.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/render_scale.h"

using eng::RenderScaleRule;

namespace {

struct Spell {
  double ms;
  int frames;
};

float Feed(RenderScaleRule& rule, const std::vector<Spell>& spells) {
  for (const Spell& s : spells)
    for (int i = 0; i < s.frames; ++i) rule.Update(s.ms);
  return rule.Scale();
}

TEST(RenderScaleRule, FollowsTheFrameTimeWithinItsBounds) {
  struct Case {
    const char* what;
    std::vector<Spell> spells;
    float scale;
  };
  const Case cases[] = {
      {"frames in budget stay at full scale", {{12, 600}}, 1.0f},
      {"one slow frame among fast ones moves nothing", {{8, 100}, {60, 1}, {8, 100}}, 1.0f},
      {"slow frames step down, half a second a step", {{25, 31}}, 0.9f},
      {"and again after it", {{25, 32}}, 0.8f},
      {"a long slow spell ends at the smallest scale", {{40, 600}}, 0.4f},
      {"room again: back up to full scale", {{40, 600}, {5, 900}}, 1.0f},
      {"the mean comes back slowly, then holds between the thresholds", {{25, 31}, {12, 600}}, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderScaleRule rule;
    EXPECT_NEAR(Feed(rule, c.spells), c.scale, 1e-4f);
  }
}

TEST(RenderScaleRule, IgnoresTimesThatAreNotTimes) {
  RenderScaleRule rule;
  for (double bad : {-1.0, 1.0 / 0.0, 0.0 / 0.0}) rule.Update(bad);
  EXPECT_FLOAT_EQ(rule.Scale(), 1.0f);
  EXPECT_FALSE(rule.Describe().empty());
}

}  // namespace
