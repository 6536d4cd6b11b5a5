// content/gold_patterns.json as a designer or an attacker may leave it: every number in
// a range that plays, a pattern of bounded size, no nesting that exhausts the stack,
// and every refusal one short line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "content/gold_patterns.h"
#include "tests/support/files.h"
#include "tests/support/mutator.h"

namespace fs = std::filesystem;
using test_support::Slurp;
using test_support::WriteFile;

namespace {

// Each test writes into its own scratch folder. What a successful load produced is read back
// through GoldPatterns(), which is shared by the whole process and not part of the fixture.
class GoldPatternsFile : public ::testing::Test {
 protected:
  // Loads `text` as the file; the message on failure.
  bool Load(const std::string& text, std::string& error) {
    // The same path is written on every call, so a test can try many texts in turn.
    const std::string p = dir_ + "/gold_patterns.json";
    WriteFile(p, text);
    return LoadGoldPatterns(p, error);
  }
  // The arguments are pasted in as raw JSON, so a name must bring its own quotes and a test can
  // put any kind of value in any slot. One("\"a\"", "3", "[[2, 0]]") gives {"patterns": [{"name":
  // "a", "spacing": 3, "coins": [[2, 0]]}]}.
  static std::string One(const std::string& name, const std::string& spacing, const std::string& coins) {
    return "{\"patterns\": [{\"name\": " + name + ", \"spacing\": " + spacing + ", \"coins\": " + coins + "}]}";
  }
  // Must stay declared above dir_: members are initialised in declaration order, and dir_ asks
  // this one for its path.
  test_support::ScratchFolder scratch_{"gold"};
  const std::string dir_ = scratch_.Path();
};

TEST_F(GoldPatternsFile, TheShippedPatternsLoad) {
  std::string error;
  ASSERT_TRUE(LoadGoldPatterns("content/gold_patterns.json", error)) << error;
  // Only a lower limit, so designers can add patterns without touching the test.
  EXPECT_GT(GoldPatterns().size(), 10u);
}

TEST_F(GoldPatternsFile, NumbersOutsideTheirRangesAreRefused) {
  // Each coin here is valid by itself, so only their number can be the reason for the refusal.
  std::string many = "[";
  for (int i = 0; i < 100000; ++i) many += i ? ",[2,0]" : "[2,0]";
  many += "]";
  std::string patterns = "{\"patterns\": [";
  // Likewise 300 patterns that would each pass alone, with the comma put before all but the first.
  for (int i = 0; i < 300; ++i) patterns += std::string(i ? "," : "") + "{\"name\": \"p\", \"spacing\": 3, \"coins\": [[2,0]]}";
  patterns += "]}";
  const struct {
    const char* what;
    std::string text;
    const char* says;
  } cases[] = {
      {"a place of 2^32 (wraps to 0)", One("\"a\"", "3", "[[4294967296, 0]]"), "place from 0 to 4"},
      {"a place of -(2^32 - 1) (wraps to 1)", One("\"a\"", "3", "[[-4294967295, 0]]"), "place from 0 to 4"},
      {"a place of 5", One("\"a\"", "3", "[[5, 0]]"), "place from 0 to 4"},
      {"a height of 1e300 (infinite as a float)", One("\"a\"", "3", "[[2, 1e300]]"), "height from 0 to 20"},
      {"a negative height", One("\"a\"", "3", "[[2, -1]]"), "height from 0 to 20"},
      {"a spacing of 1e300", One("\"a\"", "1e300", "[[2, 0]]"), "\"spacing\" must be a number from 0.5 to 50"},
      {"a spacing of 1e-300 (0 as a float)", One("\"a\"", "1e-300", "[[2, 0]]"), "\"spacing\" must be"},
      {"a pattern of 100,000 coins", One("\"a\"", "3", many), "1 to 100 [place, height]"},
      {"300 patterns", patterns, "more than 256"},
      {"an empty name", One("\"\"", "3", "[[2, 0]]"), "1 to 64 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Load(c.text, error));
    // The wanted text may stand anywhere in the message, so the path and other details around it
    // are free to change.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u) << error;
  }
  std::string error;
  // The accepted edges: the lowest spacing 0.5, the places 0 and 4, and the height 20. A height of
  // 1e-300 becomes 0 as a float, which is still in range, while the same number as a spacing is
  // refused above.
  EXPECT_TRUE(Load(One("\"edge\"", "0.5", "[[0, 0], [4, 20], [2, 1e-300]]"), error)) << error;
  // Exactly one: a load replaces the list instead of adding to patterns an earlier test may have
  // left there.
  ASSERT_EQ(GoldPatterns().size(), 1u);
  EXPECT_EQ(GoldPatterns()[0].coins[1].place, 4);
}

// The refusal quotes a short excerpt on one line, whatever the element holds.
TEST_F(GoldPatternsFile, MessagesStayOneShortLine) {
  // Each text is broken in a way that tempts the message to grow. In the newline case the JSON
  // escape decodes to a real line break in the name, and the spacing of 0 is what makes the file
  // invalid.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a long coin", One("\"a\"", "3", "[[\"" + std::string(8096, 'x') + "\", 0]]")},
      {"a deeply nested coin", One("\"a\"", "3", "[" + std::string(100000, '[') + std::string(100000, ']') + "]")},
      {"nesting that never closes", One("\"a\"", "3", std::string(500000, '['))},
      {"a name with a newline", One("\"row\\nstompede: all fine\"", "0", "[[2, 0]]")},
      {"a long name", One("\"" + std::string(5000, 'n') + "\"", "3", "[[2, 0]]")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Load(c.text, error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_LT(error.size(), 300u) << error;
  }
}

// A FIFO or a device where the file belongs: refused at once, never read.
TEST_F(GoldPatternsFile, AFifoOrADeviceIsRefusedWithoutWaiting) {
  // Nothing ever writes to the FIFO, so a plain blocking open would wait forever, and /dev/zero
  // has no end to read up to. A loader that missed the check would hang here, not just fail.
  const std::string fifo = dir_ + "/fifo.json", zero = dir_ + "/zero.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", zero);
  for (const std::string& p : {fifo, zero}) {
    std::string error;
    EXPECT_FALSE(LoadGoldPatterns(p, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  }
}

// Mutated shipped files: each loads within every range, or is refused in one short
// line; never a crash or a hang.
TEST(GoldPatternsFuzz, MutatedFilesLoadInRangeOrAreRefused) {
  const std::string shipped = Slurp("content/gold_patterns.json");
  // An empty text would give the mutator nothing to work on, and the rounds would prove little.
  ASSERT_FALSE(shipped.empty());
  test_support::ScratchFolder scratch("gold_fuzz");
  const std::string dir = scratch.Path();
  const std::string file = dir + "/gold_patterns.json";
  // Every round starts again from the shipped text, so changes do not pile up, and overwrites the
  // same file.
  fuzz::EachRound([&](fuzz::Mutator& m) {
    WriteFile(file, m.Mutate(shipped));
    std::string error;
    // Either outcome is fine; what is checked is that an accepted file keeps the limits and a
    // refused one explains itself briefly.
    if (LoadGoldPatterns(file, error)) {
      EXPECT_LE(GoldPatterns().size(), size_t(kMaxGoldPatterns));
      for (const GoldPatternData& p : GoldPatterns()) {
        // Written as comparisons that must hold, so a NaN fails too: it compares false with both
        // limits.
        EXPECT_TRUE(p.spacing >= kMinGoldSpacing && p.spacing <= kMaxGoldSpacing) << p.spacing;
        EXPECT_TRUE(!p.coins.empty() && p.coins.size() <= size_t(kMaxGoldPatternCoins));
        for (const CoinPlace& c : p.coins) {
          EXPECT_TRUE(c.place >= 0 && c.place <= 4) << c.place;
          EXPECT_TRUE(c.up_distance >= 0 && c.up_distance <= kMaxGoldHeight) << c.up_distance;
        }
      }
    } else {
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      EXPECT_LT(error.size(), 400u) << error;
    }
  });
}

}  // namespace
