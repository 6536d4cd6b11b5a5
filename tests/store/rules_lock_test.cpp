// Values the game cannot use, and a folder that cannot be locked: both are refused
// out loud, and neither loses what is on disk.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "engine/app/log.h"
#include "engine/store/store.h"
#include "tests/support/files.h"

using eng::Store;
using test_support::Slurp;
namespace fs = std::filesystem;

namespace {

class StoreRules : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::SetLogSink([this](eng::LogLevel l, const std::string& m) {
      if (l >= eng::LogLevel::Error) errors_.push_back(m);
    });
  }
  void TearDown() override {
    Store::Close();
    Store::SetRules({});
    eng::SetLogSink({});
  }
  // A whole, sealed file written by the store itself, holding what `fill` sets.
  void Sealed(const std::function<void()>& fill) {
    Store::SetRules({});
    ASSERT_TRUE(Store::Open(dir_));
    fill();
    ASSERT_TRUE(Store::Flush());
    Store::Close();
  }
  static std::vector<Store::Rule> Rules() {
    using T = Store::Type;
    Store::Rule pick{"PICK", T::Int, 0, 2, {}, "an unlocked one"};
    pick.with = [](int v, const std::function<int(const std::string&, int)>& intOf) {
      return v == 0 || intOf("UNLOCKED" + std::to_string(v), 0) == 1;
    };
    return {{"BEST", T::Int, 0, INT_MAX, {}, {}}, {"COINS", T::Int, 0, INT_MAX, {}, {}},
            {"NAME", T::Text, 0, 0, {}, {}},       {"UNLOCKED1", T::Int, 0, 1, {}, {}},
            {"VOLUME", T::Float, 0, 1, {}, {}},    pick};
  }
  std::string File() const { return dir_ + "/settings.txt"; }
  test_support::ScratchFolder scratch_{"rules"};
  const std::string dir_ = scratch_.Path();
  std::vector<std::string> errors_;
};

// One bad record: said once, the very file kept aside, the other values kept in play
// and written back at once, so a kill right after start loses nothing more.
TEST_F(StoreRules, AValueOfTheWrongTypeOrRangeIsRefusedAndTheFileKept) {
  struct Case {
    const char* what;
    std::function<void()> bad;
    const char* key;
    const char* says;
  };
  const Case cases[] = {
      {"a float where an int belongs", [] { Store::SetFloat("BEST", 321); }, "BEST", "a number where a whole number"},
      {"text where an int belongs", [] { Store::SetString("COINS", "5000"); }, "COINS", "text where a whole number"},
      {"an int where text belongs", [] { Store::SetInt("NAME", 3); }, "NAME", "a whole number where text"},
      {"a negative balance", [] { Store::SetInt("COINS", -5); }, "COINS", "-5 is outside 0 to"},
      {"a float out of range", [] { Store::SetFloat("VOLUME", 7.5f); }, "VOLUME", "7.5 is outside 0 to 1"},
      {"a pick out of range", [] { Store::SetInt("PICK", 3); }, "PICK", "3 is outside 0 to 2"},
      {"a locked pick", [] { Store::SetInt("PICK", 1); }, "PICK", "is not an unlocked one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Sealed([&] {
      Store::SetInt("KEEP", 77);
      Store::SetInt("BEST", 40);
      c.bad();
    });
    const std::string before = Slurp(File());
    errors_.clear();
    Store::SetRules(Rules());
    ASSERT_TRUE(Store::Open(dir_));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find(c.says), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find("kept as"), std::string::npos) << errors_[0];
    EXPECT_EQ(Slurp(File() + ".corrupt"), before);
    EXPECT_FALSE(Store::HasKey(c.key));
    EXPECT_EQ(Store::GetInt("KEEP"), 77);
    EXPECT_TRUE(Store::IsSaving());
    ASSERT_TRUE(Store::Flush());
    Store::Close();
    // Written back without the bad value, and it now loads without complaint.
    errors_.clear();
    ASSERT_TRUE(Store::Open(dir_));
    EXPECT_TRUE(errors_.empty()) << errors_[0];
    EXPECT_EQ(Store::GetInt("KEEP"), 77);
    EXPECT_FALSE(Store::HasKey(c.key));
    Store::Close();
  }
}

TEST_F(StoreRules, ValuesThatKeepTheirRulesLoadAsTheyAre) {
  Sealed([] {
    Store::SetInt("BEST", 40);
    Store::SetInt("COINS", 0);
    Store::SetInt("UNLOCKED1", 1);
    Store::SetInt("PICK", 1);
    Store::SetFloat("VOLUME", 1);
    Store::SetString("NAME", "x");
    Store::SetFloat("UNRULED", -3);
  });
  const std::string before = Slurp(File());
  Store::SetRules(Rules());
  ASSERT_TRUE(Store::Open(dir_));
  EXPECT_TRUE(errors_.empty()) << errors_[0];
  EXPECT_EQ(Store::GetInt("PICK"), 1);
  EXPECT_EQ(Store::GetFloat("UNRULED"), -3.0f);
  Store::Close();
  EXPECT_EQ(Slurp(File()), before);
  EXPECT_FALSE(fs::exists(File() + ".corrupt"));
}

// A lock file that cannot be opened (a link to a missing path) is a folder that
// cannot be locked: this copy says so once and never writes, however often it saves.
TEST_F(StoreRules, AFolderThatCannotBeLockedIsNeverWritten) {
  Sealed([] { Store::SetInt("BEST", 135); });
  const std::string before = Slurp(File());
  fs::remove(dir_ + "/settings.lock");
  fs::create_symlink(dir_ + "/nowhere/lock", dir_ + "/settings.lock");
  errors_.clear();
  ASSERT_TRUE(Store::Open(dir_));
  EXPECT_EQ(Store::GetInt("BEST"), 135);
  EXPECT_FALSE(Store::IsSaving());
  for (int i = 0; i < 3; ++i) {
    Store::SetInt("BEST", 10 + i);
    EXPECT_FALSE(Store::Flush());
  }
  Store::Close();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("cannot lock"), std::string::npos) << errors_[0];
  EXPECT_EQ(Slurp(File()), before);
  // Once the folder can be locked, this copy saves again.
  fs::remove(dir_ + "/settings.lock");
  ASSERT_TRUE(Store::Open(dir_));
  Store::SetInt("BEST", 140);
  EXPECT_TRUE(Store::Flush());
}

}  // namespace
