#pragma once
// A component that writes every lifecycle hook it gets into a shared journal, so a
// test can compare the whole order of calls as one string.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace testing_core {

struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  // Everything written since the last Take, space separated.
  std::string Take() {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : " ") + l;
    lines.clear();
    return out;
  }
};

inline Journal* gJournal = nullptr;

struct Rec : eng::Component {
  void Note(const char* hook) {
    if (gJournal) gJournal->Add(Name() + "." + hook);
  }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override { Note("frame"); }
  void OnPhysicsStep() override { Note("phys"); }
  void OnLateFrame() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

// Journals only the hooks that are not per frame.
struct Life : eng::Component {
  void Note(const char* hook) {
    if (gJournal) gJournal->Add(Name() + "." + hook);
  }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

// Sets up a journal for one test.
struct JournalScope {
  Journal j;
  JournalScope() { gJournal = &j; }
  ~JournalScope() { gJournal = nullptr; }
  std::string Take() { return j.Take(); }
};

// One frame of exactly one default physics step, so every frame runs one step.
constexpr double kShortFrame = 0.02;

}  // namespace testing_core
