// The input-file reader against mutated files: each is refused with one short line
// naming the file and the line, or gives events in time order with finite values.
#include <gtest/gtest.h>

#include <cmath>

#include "program/run_script.h"
#include "tests/support/mutator.h"

namespace {

// Takes one well-formed script, has the mutator alter it afresh each round, and hands the text to
// ParseScript, whose return value picks which checks apply. The seed holds an empty line, a \r\n
// ending, a negative and a fractional coordinate and a key name in both cases, so mutations start
// from these forms too.
const char* kEveryKind =
    "{\"t\": 0.20, \"type\": \"mouse_down\", \"x\": 540, \"y\": 600, \"button\": 0}\n"
    "{\"t\": 0.25, \"type\": \"mouse_up\", \"x\": 540, \"y\": 600}\n"
    "{\"t\": 0.30, \"type\": \"mouse_move\", \"x\": 541.5, \"y\": -3}\n"
    "\n"
    "{\"t\": 0.7, \"type\": \"touch\", \"id\": 0, \"phase\": \"began\", \"x\": 700, \"y\": 300}\n"
    "{\"t\": 0.8, \"type\": \"touch\", \"id\": 0, \"phase\": \"moved\", \"x\": 900, \"y\": 300}\n"
    "{\"t\": 0.9, \"type\": \"touch\", \"id\": 0, \"phase\": \"ended\", \"x\": 900, \"y\": 300}\n"
    "{\"t\": 1.0, \"type\": \"key_down\", \"key\": \"left\"}\r\n"
    "{\"t\": 1.1, \"type\": \"key_up\", \"key\": \"LEFT\"}\n"
    "{\"t\": 2.0, \"type\": \"click\", \"target\": \"PlayButton\"}\n";

TEST(InputFileFuzz, MutatedFilesAreRefusedOrGiveOrderedEvents) {
  fuzz::EachRound([&](fuzz::Mutator& m) {
    const std::string text = m.Mutate(kEveryKind);
    std::vector<ScriptEvent> events;
    std::string error;
    if (!ParseScript(text, "fuzz.jsonl", events, error)) {
      // rfind from position 0 can match only at the very start, so the message must open with the
      // name given to ParseScript.
      EXPECT_EQ(error.rfind("fuzz.jsonl:", 0), 0u) << error.substr(0, 300);
      EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
      EXPECT_EQ(error.find('\n'), std::string::npos) << error.substr(0, 300);
    } else {
      for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_TRUE(std::isfinite(events[i].t) && events[i].t >= 0);
        EXPECT_TRUE(std::isfinite(events[i].x) && std::isfinite(events[i].y));
        // The first event has no neighbour to compare with; equal times pass, since only a step
        // backwards breaks the order.
        if (i) {
          EXPECT_LE(events[i - 1].t, events[i].t);
        }
      }
    }
  });
}

}  // namespace
