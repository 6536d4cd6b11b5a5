// Long games of the real program, headless with the built-in player, watched frame by
// frame: no vehicle drives (or stands parked) with a tanker's crash effects burning,
// the cars, buses and tankers placed each minute keep to the tuning's chances, and
// the vehicles, the scene's objects and the memory stay flat however long one game
// lasts.
//
// `make test` runs a short round: one seed for 400 s and one game of 10 minutes. The
// full round, 20 seeds for 400 s each and one game of 8 hours, prints its figures:
//   STOMPEDE_TRAFFIC_SEEDS=20 STOMPEDE_LONG_GAME_HOURS=8 ./build/test_program --gtest_filter='LongGame.*'
// (from the source folder; about a minute and four minutes on the Release build).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/world.h"
#include "game/game_manager.h"
#include "program/game_program.h"
#include "tests/support/files.h"
#include "traffic/car_controller.h"

namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}
double EnvDouble(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atof(v) : fallback;
}

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A tanker's crash effects are its first two children.
bool Burning(const eng::GameObject& v) {
  if (!v.CompareTag("Tanker")) return false;
  for (int i = 0; i < 2; ++i)
    if (const eng::Transform* fx = v.transform().GetChild(i); fx && fx->gameObject()->ActiveSelf()) return true;
  return false;
}

// What one game scene does over the run, minute by minute of the program's clock.
struct TrafficWatch {
  struct Minute {
    int segments = 0, cars = 0, buses = 0, tankers = 0;
    int heldMost = 0, vehiclesMost = 0;
  };
  std::vector<Minute> minutes;
  int burningFrames = 0;
  std::unordered_set<int64_t> burning;  // vehicles seen driving with the fire on
  int restarts = 0;
  float car = 0, bus = 0, tanker = 0;  // the tuning's chances

  void Observe(const GameProgram& program, bool endless) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // A game that never ends: every death is continued (the continue button, pressed
    // by the built-in player, shows while this game's one is unused).
    if (endless && gm->GameState() == GameState::GameOver) gm->IsRewardedUsed = false;
    if (gm->InstanceId() != scene_) {
      scene_ = gm->InstanceId();
      lastPath_ = gm->ListPathIndex();
      if (!minutes.empty()) ++restarts;
      seen_.clear();
      car = gm->carFrequency, bus = gm->BusFrequency, tanker = gm->TankerFrequency;
    }
    const size_t minute = size_t(double(program.Frames()) / program.Options().fps / 60.0);
    if (minutes.size() <= minute) minutes.resize(minute + 1);
    Minute& m = minutes[minute];
    if (gm->ListPathIndex() != lastPath_) {
      lastPath_ = gm->ListPathIndex();
      ++m.segments;
    }
    now_.clear();
    if (eng::GameObject* active = gm->activeCarManager.Get()) {
      for (eng::Transform* t : active->transform().Children()) {
        eng::GameObject* v = t->gameObject();
        now_.insert(v->InstanceId());
        if (!seen_.count(v->InstanceId())) {
          m.cars += v->CompareTag("Car");
          m.buses += v->CompareTag("Bus");
          m.tankers += v->CompareTag("Tanker");
        }
        const auto* c = v->GetComponent<CarController>();
        // A wreck may burn where it stopped; a vehicle on the move (or parked) may not.
        if (c && v->ActiveInHierarchy() && !c->stopMoving && Burning(*v)) {
          ++burningFrames;
          burning.insert(v->InstanceId());
        }
      }
      const int held = gm->unactiveCarManager ? gm->unactiveCarManager->transform().ChildCount() : 0;
      m.heldMost = std::max(m.heldMost, held);
      m.vehiclesMost = std::max(m.vehiclesMost, held + active->transform().ChildCount());
    }
    seen_.swap(now_);
  }

 private:
  int64_t scene_ = -1;
  int lastPath_ = -1;
  std::unordered_set<int64_t> seen_, now_;
};

// n draws at chance f: the count expected, give or take four standard deviations.
bool WithinChance(int count, int n, float f, int& low, int& high) {
  const double mean = n * double(f), spread = 4 * std::sqrt(n * double(f) * (1 - f)) + 2;
  low = int(std::floor(mean - spread));
  high = int(std::ceil(mean + spread));
  return count >= low && count <= high;
}


class LongGame : public ::testing::Test {};

// The run: 400 s of autoplay on each seed, every death continued so that one
// scene lasts the whole run and its holder can be compared from minute 2 to minute 6.
TEST_F(LongGame, TrafficKeepsItsMixAndNoVehicleDrivesBurning) {
  const int seeds = EnvInt("STOMPEDE_TRAFFIC_SEEDS", 1);
  const bool report = seeds > 1;
  int runsBurning = 0;
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    test_support::ScratchFolder run("traffic");
    RunOptions opt;
    opt.headless = true;
    opt.autoplay = true;
    opt.seed = uint64_t(seed);
    opt.seconds = 400;
    opt.dataDir = run.Path();
    GameProgram program(opt);
    std::string error;
    ASSERT_TRUE(program.Open(error)) << error;
    TrafficWatch watch;
    while (program.Step()) watch.Observe(program, true);
    EXPECT_EQ(watch.restarts, 0) << "the game was not one game";
    EXPECT_EQ(watch.burningFrames, 0) << watch.burning.size() << " vehicles drove with their crash effects on";
    runsBurning += watch.burningFrames > 0;
    ASSERT_GE(watch.minutes.size(), 7u);
    // Each minute, and minutes 1 to 6 together (the sharper test), keep to the chances.
    TrafficWatch::Minute all;
    for (size_t i = 1; i < 7; ++i) {
      const TrafficWatch::Minute& m = watch.minutes[i];
      all.segments += m.segments, all.cars += m.cars, all.buses += m.buses, all.tankers += m.tankers;
    }
    std::vector<TrafficWatch::Minute> checks(watch.minutes.begin() + 1, watch.minutes.begin() + 7);
    checks.push_back(all);
    for (size_t i = 0; i < checks.size(); ++i) {
      const TrafficWatch::Minute& m = checks[i];
      const std::string when = i + 1 < checks.size() ? "minute " + std::to_string(i + 1) : "minutes 1-6";
      int lo = 0, hi = 0;
      EXPECT_TRUE(WithinChance(m.cars, m.segments, watch.car, lo, hi))
          << when << ": " << m.cars << " cars on " << m.segments << " segments, expected " << lo << "-" << hi;
      EXPECT_TRUE(WithinChance(m.buses, m.segments, watch.bus, lo, hi))
          << when << ": " << m.buses << " buses on " << m.segments << " segments, expected " << lo << "-" << hi;
      EXPECT_TRUE(WithinChance(m.tankers, m.segments, watch.tanker, lo, hi))
          << when << ": " << m.tankers << " tankers on " << m.segments << " segments, expected " << lo << "-" << hi;
    }
    const TrafficWatch::Minute &m2 = watch.minutes[2], &m6 = watch.minutes[6];
    EXPECT_LE(m6.heldMost, m2.heldMost) << "the inactive holder grows";
    if (report) {
      std::printf("seed %2d: segments/cars/buses/tankers by minute", seed);
      for (size_t i = 0; i < 7; ++i)
        std::printf(" %d/%d/%d/%d", watch.minutes[i].segments, watch.minutes[i].cars, watch.minutes[i].buses,
                    watch.minutes[i].tankers);
      std::printf("; held (most) minute 2 %d, minute 6 %d; vehicles %d, %d; burning frames %d\n", m2.heldMost,
                  m6.heldMost, m2.vehiclesMost, m6.vehiclesMost, watch.burningFrames);
    }
  }
  if (report) std::printf("%d of %d seeds had a vehicle driving with its crash effects on\n", runsBurning, seeds);
}

// One game that never ends (every death continued, no restart) at the game's own 30
// frames a second: the vehicles, the scene's objects and the resident memory reach a
// level and stay there.
TEST_F(LongGame, AnEndlessGameKeepsItsCountsAndMemoryFlat) {
  const double hours = EnvDouble("STOMPEDE_LONG_GAME_HOURS", 1.0 / 6.0);
  test_support::ScratchFolder run("endless");
  RunOptions opt;
  opt.headless = true;
  opt.autoplay = true;
  opt.seed = 23;
  opt.fps = 30;
  opt.seconds = hours * 3600;
  opt.dataDir = run.Path();
  GameProgram program(opt);
  std::string error;
  ASSERT_TRUE(program.Open(error)) << error;
  TrafficWatch watch;
  struct Sample {
    double minute;
    int held, vehicles;
    size_t objects;
    long rssKb;
  };
  std::vector<Sample> samples;
  const int64_t every = int64_t(opt.fps * 60 * (hours > 1 ? 10 : 1));  // every 10 minutes (every minute)
  while (program.Step()) {
    watch.Observe(program, true);
    if (program.Frames() % every != 0) continue;
    const GameManager* gm = GameManager::Instance();
    const int held = gm && gm->unactiveCarManager ? gm->unactiveCarManager->transform().ChildCount() : 0;
    const int active = gm && gm->activeCarManager ? gm->activeCarManager->transform().ChildCount() : 0;
    samples.push_back({double(program.Frames()) / opt.fps / 60, held, held + active,
                       program.World().ObjectCount(), ResidentKb()});
  }
  EXPECT_EQ(watch.restarts, 0);
  EXPECT_EQ(watch.burningFrames, 0);
  ASSERT_GE(samples.size(), 6u);
  // From a quarter of the game on, nothing climbs: the most at the end is what the
  // first quarter already reached (memory within a little allocator slack).
  const size_t quarter = samples.size() / 4;
  Sample early{0, 0, 0, 0, 0}, late{0, 0, 0, 0, 0};
  for (size_t i = 0; i < samples.size(); ++i) {
    Sample& s = i <= quarter ? early : late;
    s.held = std::max(s.held, samples[i].held);
    s.vehicles = std::max(s.vehicles, samples[i].vehicles);
    s.objects = std::max(s.objects, samples[i].objects);
    s.rssKb = std::max(s.rssKb, samples[i].rssKb);
  }
  const Sample& last = samples.back();
  EXPECT_LE(last.held, early.held + 4) << "held vehicles climb";
  EXPECT_LE(late.vehicles, early.vehicles + 6) << "vehicles climb";
  EXPECT_LE(double(late.objects), double(early.objects) * 1.05 + 50) << "scene objects climb";
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer's quarantine holds freed memory back on purpose.
  EXPECT_LE(late.rssKb, early.rssKb + 4096) << "memory climbs";
#endif
  if (hours > 1 || EnvInt("STOMPEDE_TRAFFIC_SEEDS", 1) > 1) {
    for (const Sample& s : samples)
      std::printf("minute %6.1f: held %3d, vehicles %3d, objects %5zu, resident %6.1f MB\n", s.minute, s.held,
                  s.vehicles, s.objects, double(s.rssKb) / 1024);
  }
}

}  // namespace
