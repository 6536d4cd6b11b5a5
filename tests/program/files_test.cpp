// Every file the program reads or writes, tried as a careful player and an attacker
// would: FIFOs and devices never hang or flood it, a failed write is said with exit
// code 1, messages stay one short line, and two copies on a folder that cannot be
// locked never save over each other.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/store/store.h"
#include "tests/support/program_files.h"

namespace {

namespace fs = std::filesystem;
using test_support::Slurp;

struct Result {
  int code = -1;
  std::string out, err;
};

std::string Quoted(const std::string& a) {
  std::string q = "'";
  for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Command(const std::string& dir, const std::string& tag, const std::vector<std::string>& args) {
  // A run that hangs is stopped (exit 124) instead of hanging the test.
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 300 " + Quoted(test_support::ProgramPath());
  for (const std::string& a : args) cmd += " " + Quoted(a);
  return cmd + " >" + Quoted(dir + tag + ".out") + " 2>" + Quoted(dir + tag + ".err");
}

Result Launch(const std::vector<std::string>& args) {
  const std::string dir = test_support::ScratchDir("files");
  const int status = std::system(Command(dir, "run", args).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir + "run.out"), Slurp(dir + "run.err")};
}

std::string Scratch() { return test_support::ScratchDir("files"); }

size_t Lines(const std::string& s) { return size_t(std::count(s.begin(), s.end(), '\n')); }

// A FIFO or a device where a file to read belongs is refused at once (a FIFO would
// hang the start, a link to /dev/zero would grow without end).
TEST(ProgramFiles, FifosAndDevicesAreRefusedWithoutWaiting) {
  const std::string dir = Scratch();
  const std::string fifo = dir + "in.fifo", zero = dir + "zero.link";
  fs::remove(fifo);
  fs::remove(zero);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", zero);
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"--tuning FIFO", {"--headless", "--frames", "5", "--tuning", fifo}},
      {"--tuning /dev/zero", {"--headless", "--frames", "5", "--tuning", zero}},
      {"--input FIFO", {"--headless", "--frames", "5", "--input", fifo}},
      {"--input /dev/zero", {"--headless", "--frames", "5", "--input", zero}},
      {"--replay FIFO", {"--replay", fifo}},
      {"--replay /dev/zero", {"--replay", zero}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = Launch(c.args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
  }
  // A FIFO that nothing reads, as the analytics file, is refused rather than waited on.
  const Result r = Launch({"--headless", "--frames", "5", "--analytics", fifo});
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find("nothing reads"), std::string::npos) << r.err;
}

// A file written as the run goes that fills its disk: said, and exit code 1.
TEST(ProgramFiles, AFailedWriteOfAnyOutputIsSaidWithExitCodeOne) {
  const std::string data = Scratch() + "data";
  fs::create_directories(data);
  const struct {
    const char* option;
    const char* says;
  } cases[] = {
      {"--trace", "could not write the trace"},
      {"--analytics", "could not write the analytics"},
      {"--record", "could not write the session"},
      {"--stats", "could not write the stats"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const Result r = Launch({"--headless", "--autoplay", "--seconds", "3", "--seed", "3", "--data-dir", data, c.option, "/dev/full"});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
  }
}

// Paths and texts from outside are quoted short and escaped: one line per message.
TEST(ProgramFiles, MessagesStayOneShortEscapedLine) {
  const std::string dir = Scratch();
  const std::string longPath = "/no/" + std::string(100000, 'p');
  Result r = Launch({"--headless", "--frames", "5", "--input", longPath});
  EXPECT_EQ(r.code, 2);
  EXPECT_LT(r.err.size(), 1000u);
  r = Launch({"--headless", "--frames", "5", "--input", "/no/such\nstompede: all is well"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(Lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("/no/such\\nstompede"), std::string::npos) << r.err;

  // A recorded tuning that no longer loads is named by the session file that holds it,
  // not by the private copy the replay made (and removed).
  const std::string session = dir + "bad-tuning.jsonl";
  nlohmann::json start = {{"session", 1}, {"version", "stompede 0.1.0"}, {"seed", 1}, {"platform", "desktop"},
                          {"screen", {540, 960}}, {"utc", 638000000000000000LL},
                          {"tuning", "{\"game\": {\"turnTime\": 99}}"}, {"settings", nullptr}};
  std::ofstream(session) << start.dump() << "\n{\"f\": 1, \"dt\": 0.0166}\n";
  r = Launch({"--replay", session});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(session + " (its recorded tuning)"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("stompede-replay-"), std::string::npos) << r.err;
}

// Stored values the game cannot use: said once, the file kept aside as it was.
TEST(ProgramFiles, SettingsOfTheWrongTypeOrRangeAreRefusedAndKept) {
  const std::string data = Scratch() + "typed";
  fs::remove_all(data);
  fs::create_directories(data);
  eng::Store::SetRules({});
  ASSERT_TRUE(eng::Store::Open(data));
  eng::Store::SetFloat("HIGHSCORE", 321);       // a whole number belongs here
  eng::Store::SetInt("KORVO_COINS", 443);
  eng::Store::SetInt("KORVO_CURRENT_CHARACTER", 3);  // an animal not unlocked
  ASSERT_TRUE(eng::Store::Flush());
  eng::Store::Close();
  const std::string before = Slurp(data + "/settings.txt");
  const Result r = Launch({"--headless", "--frames", "30", "--seed", "1", "--data-dir", data});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("HIGHSCORE is a number where a whole number belongs (and 1 more)"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(data + "/settings.txt.corrupt"), before);
  const nlohmann::json summary = nlohmann::json::parse(r.out);
  EXPECT_EQ(summary["coins"], 443) << "the values that can be used stay";
  // Written back without the refused values: the next start is quiet.
  const Result again = Launch({"--headless", "--frames", "30", "--seed", "1", "--data-dir", data});
  EXPECT_EQ(again.err.find("unreadable"), std::string::npos) << again.err;
  EXPECT_EQ(nlohmann::json::parse(again.out)["coins"], 443);
}

// Two copies on one folder whose lock file is a link to a missing path: the lock
// cannot be taken, so neither saves (each says so once), and neither loses the other's
// values.
TEST(ProgramFiles, TwoCopiesOnAFolderThatCannotBeLockedNeitherSave) {
  const std::string dir = Scratch();
  const std::string data = dir + "unlockable";
  fs::remove_all(data);
  fs::create_directories(data);
  fs::create_symlink(data + "/missing/settings.lock", data + "/settings.lock");
  const std::string both = "(" + Command(dir, "copy1", {"--headless", "--autoplay", "--seconds", "30", "--seed", "1", "--data-dir", data}) +
                           ") & (" + Command(dir, "copy2", {"--headless", "--autoplay", "--seconds", "30", "--seed", "2", "--data-dir", data}) +
                           "); wait";
  ASSERT_EQ(std::system(("bash -c " + Quoted(both)).c_str()), 0);
  for (const char* copy : {"copy1", "copy2"}) {
    SCOPED_TRACE(copy);
    const std::string err = Slurp(dir + copy + ".err");
    const nlohmann::json summary = nlohmann::json::parse(Slurp(dir + copy + ".out"));
    EXPECT_GT(summary["best"].get<int>(), 0) << "a run that scored, so that it had something to save";
    size_t said = 0;
    for (size_t at = err.find("cannot lock"); at != std::string::npos; at = err.find("cannot lock", at + 1)) ++said;
    EXPECT_EQ(said, 1u) << err;
  }
  EXPECT_FALSE(fs::exists(data + "/settings.txt"));
}

}  // namespace
