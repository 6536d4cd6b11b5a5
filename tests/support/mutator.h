#pragma once
// Mutates a valid file into the kinds of bad file a player, an editor or a disk makes:
// cut short, bytes flipped, long runs and odd numbers inserted, values of the wrong
// type, pieces deleted, repeated or swapped. Deterministic for a seed, so a failure
// names the seed and the round that reproduce it.
//
// The fuzz tests run a short round in `make test` and a long one in `make fuzz`:
//   STOMPEDE_FUZZ_RUNS  rounds per reader (default 1000)
//   STOMPEDE_FUZZ_SEED  first seed (default 1)
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fuzz {

inline long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end && *end == '\0' ? n : fallback;
}

inline long Runs() { return EnvNumber("STOMPEDE_FUZZ_RUNS", 1000); }
inline uint64_t Seed() { return uint64_t(EnvNumber("STOMPEDE_FUZZ_SEED", 1)); }

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : rng_(seed) {}

  size_t Below(size_t n) { return n ? size_t(rng_() % n) : 0; }
  bool Chance(int percent) { return Below(100) < size_t(percent); }

  // One to four mutations of `text`.
  std::string Mutate(std::string text) {
    const size_t count = 1 + Below(4);
    for (size_t i = 0; i < count; ++i) MutateOnce(text);
    return text;
  }

 private:
  std::string Run() {
    static const char kRunBytes[] = {'9', 'a', '[', '{', '"', '\\', '%', ' ', '\n', '\0', '\xff', '-', '.', 'e'};
    static const size_t kLengths[] = {1, 2, 7, 64, 1000, 4096, 100000, 1 << 20};
    const char c = kRunBytes[Below(sizeof kRunBytes)];
    return std::string(kLengths[Below(sizeof kLengths / sizeof kLengths[0])], c);
  }

  std::string OddNumber() {
    static const char* kNumbers[] = {"1e400", "-1e400", "1e-400", "NaN", "nan", "Infinity", "-inf", "-0", "0x1F",
                                     "1e39", "1e-300", "3.4028236e38", "99999999999999999999999", "-2147483649",
                                     "2147483648", "4294967296", "18446744073709551616", "1.", "-", "+1", ".5",
                                     "1e", "0e0", "00", "1_000", "%zz", "%00"};
    return kNumbers[Below(sizeof kNumbers / sizeof kNumbers[0])];
  }

  std::string WrongType() {
    static const char* kValues[] = {"\"text\"", "[]", "{}", "null", "true", "false", "[1, 2, 3]",
                                    "{\"a\": 1}", "\"\"", "[[[[[]]]]]", "s", "i", "f"};
    return kValues[Below(sizeof kValues / sizeof kValues[0])];
  }

  // A place just after a separator (":", ",", " ", "[", newline), where a value starts.
  size_t ValueStart(const std::string& text) {
    std::vector<size_t> at;
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == ':' || text[i] == ',' || text[i] == ' ' || text[i] == '[' || text[i] == '\n') at.push_back(i + 1);
    return at.empty() ? Below(text.size() + 1) : at[Below(at.size())];
  }

  void MutateOnce(std::string& text) {
    const size_t pos = Below(text.size() + 1);
    switch (Below(9)) {
      case 0: text.resize(pos); break;  // cut short
      case 1:
        if (!text.empty()) text[Below(text.size())] ^= char(1u << Below(8));
        break;
      case 2:
        if (!text.empty()) text[Below(text.size())] = char(Below(256));
        break;
      case 3: text.insert(pos, Run()); break;
      case 4: {  // an odd number where a value starts, replacing what stood there
        const size_t at = ValueStart(text);
        size_t end = at;
        while (end < text.size() && end - at < 24 && text[end] != ',' && text[end] != '}' && text[end] != '\n') ++end;
        text.replace(at, Chance(50) ? end - at : 0, OddNumber());
        break;
      }
      case 5: {  // a value of another type
        const size_t at = ValueStart(text);
        size_t end = at;
        while (end < text.size() && end - at < 24 && text[end] != ',' && text[end] != '}' && text[end] != '\n') ++end;
        text.replace(at, end - at, WrongType());
        break;
      }
      case 6: text.erase(pos, Below(64)); break;
      case 7: {  // a piece repeated elsewhere
        const std::string piece = text.substr(Below(text.size() + 1), Below(80));
        text.insert(Below(text.size() + 1), piece);
        break;
      }
      case 8: {  // two lines swapped
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i)
          if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
          }
        if (lines.size() > 1) std::swap(lines[Below(lines.size())], lines[Below(lines.size())]);
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
        text = joined;
        break;
      }
    }
  }

  std::mt19937_64 rng_;
};

// Runs() rounds of `round`, each with a mutator of its own and a trace naming the seed
// and the round that reproduce it; stops after the first round that fails.
template <class Round>
void EachRound(Round&& round) {
  const uint64_t seed = Seed();
  const long runs = Runs();
  for (long run = 0; run < runs; ++run) {
    Mutator m(seed * 1000003 + uint64_t(run));
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(run));
    round(m);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace fuzz
