// The real `stompede` program killed at random moments (start-up, play, shutdown)
// while its stored values change, and two copies on one data folder. After each kill
// the settings load without complaint and hold every value that was on disk more
// than a second before it; a second copy never writes back an older best score.
//
// STOMPEDE_CRASH_RUNS sets the number of kills (default 4; `make fuzz` runs more),
// STOMPEDE_FUZZ_SEED the seed of their moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/log.h"
#include "engine/store/store.h"
#include "tests/support/mutator.h"

extern char** environ;

#include "tests/support/program_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using test_support::Slurp;

std::string Program() { return test_support::ProgramPath(); }

// Starts the program with stdout and stderr in files.
pid_t Start(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  std::vector<std::string> all = {Program()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// The int records of a settings file as it stands ("i <key> <value>" lines); false
// when the file is missing. A file read while the game writes is always whole: the
// game renames a finished file into place.
bool IntRecords(const std::string& path, std::map<std::string, long>& out, bool& complete) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.clear();
  complete = false;
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("end ", 0) == 0) complete = true;
    if (line.size() > 2 && line[0] == 'i' && line[1] == ' ') {
      const size_t sp = line.find(' ', 2);
      if (sp != std::string::npos) out[line.substr(2, sp - 2)] = std::stol(line.substr(sp + 1));
    }
  }
  return true;
}

class StoreCheck {
 public:
  StoreCheck() {
    eng::SetLogSink([this](eng::LogLevel l, const std::string& m) {
      if (l >= eng::LogLevel::Warning) messages.push_back(m);
    });
  }
  ~StoreCheck() {
    eng::Store::Close();
    eng::SetLogSink({});
  }
  std::vector<std::string> messages;
};

TEST(Crash, KilledAtRandomMomentsTheSettingsKeepWhatWasSaved) {
  test_support::ScratchFolder scratch("crash");
  const std::string dir = scratch.Path();
  fs::create_directories(dir + "/data");
  const std::string file = dir + "/data/settings.txt";
  const long runs = fuzz::EnvNumber("STOMPEDE_CRASH_RUNS", 4);
  std::mt19937_64 rng(fuzz::Seed());
  std::map<std::string, long> lastGood;  // what the file held after the previous kill
  for (long run = 0; run < runs; ++run) {
    // Mostly killed during play; some runs end by themselves, so that the kill may
    // fall in the shutdown or miss it.
    const double killAfter = std::uniform_real_distribution<double>(0.0, 2.5)(rng);
    const bool ends = rng() % 3 == 0;
    const std::string seconds = ends ? std::to_string(100 + rng() % 2000) : "10000000";
    SCOPED_TRACE("run " + std::to_string(run) + ": kill after " + std::to_string(killAfter) + " s, --seconds " +
                 seconds);
    const pid_t pid = Start({"--headless", "--autoplay", "--seconds", seconds, "--seed", std::to_string(run),
                             "--data-dir", dir + "/data"},
                            dir + "/out.txt", dir + "/err.txt");
    ASSERT_GT(pid, 0);
    struct Snapshot {
      Clock::time_point at;
      std::map<std::string, long> values;
    };
    std::vector<Snapshot> seen;
    const Clock::time_point start = Clock::now();
    const Clock::time_point kill = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(killAfter));
    int status = 0;
    bool exited = false;
    while (Clock::now() < kill) {
      Snapshot s{Clock::now(), {}};
      bool complete = false;
      if (IntRecords(file, s.values, complete)) {
        EXPECT_TRUE(complete) << "a torn settings file was in place";
        seen.push_back(std::move(s));
      }
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Clock::time_point killedAt = Clock::now();
    if (!exited) {
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(dir + "/err.txt");
    }

    // The file loads as the game would load it: no complaint, nothing set aside.
    std::map<std::string, long> after;
    {
      StoreCheck check;
      ASSERT_TRUE(eng::Store::Open(dir + "/data"));
      EXPECT_TRUE(eng::Store::IsSaving());
      EXPECT_TRUE(check.messages.empty()) << check.messages[0];
      for (const auto& [key, value] : lastGood) EXPECT_EQ(eng::Store::HasKey(key), true) << key;
      bool complete = true;
      if (IntRecords(file, after, complete)) {
        EXPECT_TRUE(complete);
      }
    }
    EXPECT_FALSE(fs::exists(file + ".corrupt"));
    // Everything on disk more than a second before the kill is still there; the best
    // score and the coins only ever grow in these runs.
    for (const Snapshot& s : seen) {
      if (killedAt - s.at < std::chrono::seconds(1)) continue;
      for (const auto& [key, value] : s.values) {
        ASSERT_TRUE(after.count(key)) << key << " was lost";
        if (key == "HIGHSCORE" || key == "KORVO_COINS") {
          EXPECT_GE(after[key], value) << key << " went back";
        }
      }
    }
    for (const auto& [key, value] : lastGood) {
      if (key == "HIGHSCORE") {
        EXPECT_GE(after[key], value) << "the best score went back";
      }
    }
    lastGood = after;
    if (HasFailure()) break;
  }
}

// Two copies on one data folder: the second starts while the first plays and ends
// after it. Whatever it holds then, it must not replace what the first saved: the
// folder ends with exactly the first copy's best score and balance.
//
// The order is made, not hoped for: each copy writes its trace into a pipe that only
// the test reads, far more than a pipe holds, so neither can finish until the test
// drains its pipe. The first holds the folder's lock from before its first frame to
// its exit; it is let go once the second has found the folder taken, and the second
// once the first has ended. (Stopping the first copy once its lock was seen left a
// gap: a test kept off the processor that long found it already gone.)
class TracePipe {
 public:
  explicit TracePipe(const std::string& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    // The read end first, so that the copy's open of its trace does not wait.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~TracePipe() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ready() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // Whether the copy has written anything by `deadline`.
  bool WaitForData(Clock::time_point deadline) const {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, int(std::min<long long>(left, 1000))) > 0 && (p.revents & POLLIN)) return true;
    }
  }
  // Reads until the copy closes its end, at its exit.
  bool DrainToEnd() const {
    if (::fcntl(fd_, F_SETFL, 0) != 0) return false;
    char buf[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n == 0) return true;
      if (n < 0 && errno != EINTR) return false;
    }
  }

 private:
  std::string path_;
  int fd_ = -1;
};

TEST(Crash, ASecondCopyNeverWritesBackAnOlderBestScore) {
  test_support::ScratchFolder scratch("copies");
  const std::string dir = scratch.Path();
  fs::create_directories(dir + "/data");
  const TracePipe trace1(dir + "/trace1.fifo"), trace2(dir + "/trace2.fifo");
  ASSERT_TRUE(trace1.Ready() && trace2.Ready()) << strerror(errno);
  pid_t first = -1, second = -1;
  struct Cleanup {
    pid_t* pids[2];
    ~Cleanup() {
      for (pid_t* p : pids)
        if (*p > 0) {
          ::kill(*p, SIGKILL);
          ::waitpid(*p, nullptr, 0);
        }
    }
  } cleanup{{&first, &second}};
  auto reap = [](pid_t& pid, int& status) {
    const bool ok = ::waitpid(pid, &status, 0) == pid;
    pid = -1;
    return ok;
  };

  // 3 s of frames, some 140 KB of trace lines: more than the pipe holds.
  first = Start({"--headless", "--autoplay", "--seconds", "3", "--seed", "1", "--data-dir", dir + "/data", "--trace",
                 trace1.Path()},
                dir + "/out1.txt", dir + "/err1.txt");
  ASSERT_GT(first, 0);
  // Its frames have begun, so it holds the folder's lock, and keeps it until it ends.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  ASSERT_TRUE(trace1.WaitForData(deadline)) << "the first copy never played: " << Slurp(dir + "/err1.txt");
  std::string holder = std::to_string(first);
  holder.insert(holder.begin(), ' ');
  holder.push_back(' ');
  bool locked = false;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("FLOCK") != std::string::npos && line.find(holder) != std::string::npos) locked = true;
  ASSERT_TRUE(locked) << "the first copy plays without its data folder's lock";

  // 15000 frames of trace lines.
  second = Start({"--headless", "--autoplay", "--seconds", "15", "--fps", "1000", "--seed", "2", "--data-dir",
                  dir + "/data", "--trace", trace2.Path()},
                 dir + "/out2.txt", dir + "/err2.txt");
  ASSERT_GT(second, 0);
  bool refused = false;
  while (!refused && Clock::now() < deadline + std::chrono::seconds(60)) {
    refused = Slurp(dir + "/err2.txt").find("another copy of the game") != std::string::npos;
    if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(refused) << "the second copy took a folder the first holds: " << Slurp(dir + "/err2.txt");

  int s1 = 0, s2 = 0;
  ASSERT_TRUE(trace1.DrainToEnd()) << strerror(errno);
  ASSERT_TRUE(reap(first, s1));
  ASSERT_TRUE(WIFEXITED(s1) && WEXITSTATUS(s1) == 0) << Slurp(dir + "/err1.txt");
  // The case that lost data: the copy holding other values is the last to save.
  ASSERT_EQ(::waitpid(second, &s2, WNOHANG), 0) << "the second copy ended before the first";
  ASSERT_TRUE(trace2.DrainToEnd()) << strerror(errno);
  ASSERT_TRUE(reap(second, s2));
  ASSERT_TRUE(WIFEXITED(s2) && WEXITSTATUS(s2) == 0) << Slurp(dir + "/err2.txt");

  const nlohmann::json summary1 = nlohmann::json::parse(Slurp(dir + "/out1.txt"));
  const nlohmann::json summary2 = nlohmann::json::parse(Slurp(dir + "/out2.txt"));
  ASSERT_NE(summary1, summary2);
  std::map<std::string, long> values;
  bool complete = false;
  ASSERT_TRUE(IntRecords(dir + "/data/settings.txt", values, complete));
  EXPECT_TRUE(complete);
  EXPECT_EQ(values["HIGHSCORE"], summary1["best"].get<long>());
  EXPECT_EQ(values["KORVO_COINS"], summary1["coins"].get<long>());
}

}  // namespace
