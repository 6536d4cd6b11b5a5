/*
 * Lists the rules for stored settings: the fixed ones first, then two for each animal in the
 * roster, then the selected character, whose rule reads the unlock entries of those same animals.
 */
#include "content/settings_rules.h"

#include <cctype>
#include <climits>

#include "content/animal_content.h"
#include "services/korvo/store_keys.h"

namespace {
std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char may hold, hence the cast.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

std::vector<eng::Store::Rule> SettingsRules() {
  using T = eng::Store::Type;
  using Rule = eng::Store::Rule;
  namespace K = Korvo::Keys;
  std::vector<Rule> rules = {
      {K::kHighScore, T::Int, 0, INT_MAX, {}, {}},
      {K::kCoins, T::Int, 0, INT_MAX, {}, {}},
      {K::kMusicPreference, T::Int, 0, 1, {}, {}},
      {K::kSoundPreference, T::Int, 0, 1, {}, {}},
      {K::kNextDailyRewardTime, T::Text, 0, 0, {}, {}},
      {K::kFirstTime, T::Int, 0, 1, {}, {}},
      {K::kReducedMotion, T::Int, 0, 1, {}, {}},
  };
  const std::vector<AnimalEntry> roster = AnimalRoster();
  for (const AnimalEntry& a : roster) {
    // A name such as "Cow" is stored under "COW", where 1 means unlocked; its upgrade level starts
    // at 1.
    rules.push_back({Upper(a.name), T::Int, 0, 1, {}, {}});
    rules.push_back({Upper(a.name) + K::kUpgradeSuffix, T::Int, 1, INT_MAX, {}, {}});
  }
  Rule current{K::kCurrentCharacter, T::Int, 0, double(roster.size()) - 1, {}, "a character the player has"};
  // The roster is captured by copy because the rule outlives this function.
  current.with = [roster](int index, const std::function<int(const std::string&, int)>& intOf) {
    const AnimalEntry& a = roster[size_t(index)];  // in range: the rules of ranges come first
    return a.isFree || intOf(Upper(a.name), 0) == 1;
  };
  rules.push_back(std::move(current));
  return rules;
}
