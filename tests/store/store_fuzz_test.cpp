// The settings reader against mutated files: every mutation either loads cleanly or is
// reported once and kept aside byte for byte; never a crash, a hang, or a file lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/app/log.h"
#include "engine/store/store.h"
#include "tests/support/files.h"
#include "tests/support/mutator.h"

using eng::Store;
using test_support::Slurp;
using test_support::WriteFile;
namespace fs = std::filesystem;

namespace {

// Gives a mutated body a valid end line again, so that the records themselves reach
// the parser instead of stopping at the checksum.
std::string Seal(const std::string& text, bool rightCount) {
  std::string body = text.substr(0, text.rfind("\nend ") == std::string::npos ? text.size() : text.rfind("\nend ") + 1);
  if (!body.empty() && body.back() != '\n') body += '\n';
  size_t records = 0;
  for (char c : body) records += c == '\n';
  records = records ? records - 1 : 0;  // the header line
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : body) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char end[64];
  snprintf(end, sizeof end, "end %zu %016llx\n", rightCount ? records : records + 1, (unsigned long long)h);
  return body + end;
}

TEST(StoreFuzz, MutatedFilesLoadCleanlyOrAreKeptAside) {
  test_support::ScratchFolder scratch("store_fuzz");
  const std::string dir = scratch.Path();
  const std::string file = dir + "/settings.txt";
  ASSERT_TRUE(Store::Open(dir));
  Store::SetInt("HIGHSCORE", 48210);
  Store::SetInt("Coins", -7);
  Store::SetFloat("volume", 0.75f);
  Store::SetString("NextDailyRewardTime", "638412345678901234");
  Store::SetString("name with spaces%", "line\none\x01");
  ASSERT_TRUE(Store::Flush());
  Store::Close();
  const std::string valid = Slurp(file);

  std::vector<std::string> errors;
  eng::SetLogSink([&](eng::LogLevel l, const std::string& m) {
    if (l >= eng::LogLevel::Error) errors.push_back(m);
  });
  fuzz::EachRound([&](fuzz::Mutator& m) {
    std::string text = m.Mutate(valid);
    if (m.Chance(50)) text = Seal(text, m.Chance(90));
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    WriteFile(file, text);
    errors.clear();
    ASSERT_TRUE(Store::Open(dir));
    if (errors.empty()) {
      // Loaded: the file is the one written, and it stays so.
      EXPECT_TRUE(Store::IsSaving());
      Store::Close();
      EXPECT_EQ(Slurp(file), text);
    } else {
      // Refused: said once, and the very bytes are kept.
      EXPECT_EQ(errors.size(), 1u) << errors[0];
      EXPECT_NE(errors[0].find("kept as"), std::string::npos) << errors[0];
      EXPECT_EQ(Slurp(file + ".corrupt"), text);
      EXPECT_FALSE(fs::exists(file));
      EXPECT_LT(errors[0].size(), 400u);
      Store::Close();
    }
  });
  eng::SetLogSink({});
}

}  // namespace
