#pragma once
// The run's trace: what happened in each frame (state changes, deaths, sounds,
// analytics, scene loads) and one JSON line of the state that matters.
#include <nlohmann/json.hpp>

namespace eng {
class World;
}

// Events of the frames since the last trace line, and the run's tallies. Events are
// only built when a trace is written (`collecting`): a run without one makes no JSON
// in its frames.
struct Recorder {
  nlohmann::json events = nlohmann::json::array();
  int deaths = 0;
  int restarts = 0;
  bool collecting = false;
  bool nitro = false, catched = false;  // last frame's, to see them change

  void Push(nlohmann::json e) {
    if (collecting) events.push_back(std::move(e));
  }
};

// One trace line: frame, clocks, state, player, score, camera, screens showing,
// counts of active and pooled things, and the recorder's events.
nlohmann::json TraceLine(eng::World& world, const Recorder& rec);
