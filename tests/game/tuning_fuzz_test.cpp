// The tuning reader against mutated copies of the shipped file: each is refused with
// one short line and no value changed, or loads values that hold their rules, as
// floats, and read back the same; never a crash or an abort.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "content/tuning_schema.h"
#include "engine/app/read_file.h"
#include "game/tuning.h"
#include "tests/support/mutator.h"

namespace {

// Every number, however deep (vectors, rows of lists).
void ExpectFinite(const nlohmann::json& value, const std::string& at) {
  if (value.is_number()) EXPECT_TRUE(std::isfinite(value.get<double>())) << at;
  if (value.is_array() || value.is_object())
    for (const auto& [k, v] : value.items()) ExpectFinite(v, at + "." + k);
}

TEST(TuningFuzz, MutatedFilesAreRefusedOrLoadValuesThatHold) {
  RegisterTuningSchema();
  Tuning::ResetToDefaults();
  std::string shipped, why;
  ASSERT_TRUE(eng::ReadWholeFile("content/tuning.json", shipped, why, Tuning::kMaxFileBytes)) << why;
  const uint64_t seed = fuzz::Seed();
  const long runs = fuzz::Runs();
  for (long run = 0; run < runs; ++run) {
    fuzz::Mutator m(seed * 1000003 + uint64_t(run));
    const std::string text = m.Mutate(shipped);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(run));
    const std::string before = Tuning::ToJson();
    std::string error;
    if (!Tuning::LoadText(text, "fuzz.json", error)) {
      EXPECT_EQ(error.rfind("fuzz.json", 0), 0u) << error.substr(0, 300);
      EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
      EXPECT_EQ(error.find('\n'), std::string::npos) << error.substr(0, 300);
      EXPECT_EQ(Tuning::ToJson(), before) << "a refused file changed a value";
    } else {
      // What loaded is finite and, written out, loads again to the same values.
      const std::string now = Tuning::ToJson();
      const nlohmann::json doc = nlohmann::json::parse(now);
      for (const auto& [section, keys] : doc.items())
        for (const auto& [key, value] : keys.items()) ExpectFinite(value, section + "." + key);
      EXPECT_TRUE(Tuning::LoadText(now, "written.json", error)) << error.substr(0, 300);
      EXPECT_EQ(Tuning::ToJson(), now);
      Tuning::ResetToDefaults();
    }
    if (HasFailure()) break;
  }
  Tuning::ResetToDefaults();
}

}  // namespace
