// A screen's pictures are painted and sent to the driver before it shows, so its
// first frame is an ordinary frame: the play screen (prepared while the start screen
// waits) and the game-over screen (prepared at the death, shown a little later).
// Played in a window through the program's own loop; counts, not times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "program/game_program.h"
#include "screens/ui_manager.h"
#include "tests/support/files.h"

namespace {

// Seed 5 in a small window, its data in `dir`, played by the input file.
RunOptions SmallRun(const std::string& dir, const std::string& input, int frames) {
  RunOptions opt;
  opt.seed = 5;
  opt.inputFile = input;
  opt.frames = frames;
  opt.screenW = 270, opt.screenH = 480;
  opt.dataDir = dir + "data";
  return opt;
}

ProgramSettings Window() {
  ProgramSettings settings;
  settings.pace = false;
  settings.hiddenWindow = true;
  return settings;
}

TEST(ScreenPictures, AScreensFirstFrameNeitherPaintsNorUploads) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string dir = test_support::ScratchDir("prepaint");
  // Play, the tutorial's two swipes, then nothing: the animal runs into the traffic
  // (seed 5: about 18 s in).
  const std::string input = dir + "input.jsonl";
  test_support::WriteFile(input, "{\"t\": 0.5, \"type\": \"click\", \"target\": \"playBtn\"}\n"
                                 "{\"t\": 1.0, \"type\": \"click\", \"target\": \"swipeLR\"}\n"
                                 "{\"t\": 1.5, \"type\": \"click\", \"target\": \"swipeUp\"}\n");
  GameProgram program(SmallRun(dir, input, 60 * 40), Window());
  std::string error;
  ASSERT_TRUE(program.Open(error)) << error;

  // The object whose coming up marks each screen's first frame.
  struct Screen {
    const char* name;
    eng::Ref<eng::GameObject> UIManager::* marker;
    bool shown = false;
    uint64_t painted = 0, uploaded = 0;
  };
  Screen screens[] = {{"play", &UIManager::PauseButton}, {"game over", &UIManager::restartBtn}};
  const auto showing = [](const Screen& s) {
    UIManager* ui = FindUIManager();
    const eng::GameObject* go = ui ? (ui->*s.marker).Get() : nullptr;
    return go && go->ActiveInHierarchy();
  };
  // The start screen is up at the first frame, painted ahead while it builds.
  ASSERT_TRUE(program.Step());
  for (Screen& s : screens) ASSERT_FALSE(showing(s)) << s.name;
  while (!screens[1].shown) {
    // The painter thread's pace is the machine's (a loaded one may take more than the
    // second before the screen): it is waited for here, so the count tests the frames.
    eng::Texture::FinishPaintingAhead();
    const uint64_t painted = eng::Texture::PaintedOnNeed(), uploaded = eng::Texture::Uploads();
    if (!program.Step()) break;
    for (Screen& s : screens)
      if (!s.shown && showing(s)) {
        s.shown = true;
        s.painted = eng::Texture::PaintedOnNeed() - painted;
        s.uploaded = eng::Texture::Uploads() - uploaded;
      }
  }
  for (const Screen& s : screens) {
    ASSERT_TRUE(s.shown) << s.name << " screen never came up in " << program.Frames() << " frames";
    EXPECT_EQ(s.painted, 0u) << "pictures painted in the " << s.name << " screen's first frame";
    EXPECT_EQ(s.uploaded, 0u) << "pictures sent to the driver in the " << s.name << " screen's first frame";
  }
  program.Finish();
}

// The first run's hints are large pictures: painted ahead for the player who will see
// them, and not held for one who has done the tutorial.
TEST(ScreenPictures, TheHintsArePreparedOnlyForAFirstRun) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string dir = test_support::ScratchDir("prepaint_hints");
  const std::string input = dir + "input.jsonl";
  test_support::WriteFile(input, "{\"t\": 0.5, \"type\": \"click\", \"target\": \"playBtn\"}\n");
  const auto hintsReady = [](int frames, GameProgram& program) {
    for (int i = 0; i < frames; ++i) {
      eng::Texture::FinishPaintingAhead();
      if (!program.Step()) break;
    }
    int ready = 0, images = 0;
    UIManager* ui = FindUIManager();
    for (eng::Ref<eng::GameObject> UIManager::* hint : {&UIManager::tutorial, &UIManager::swipeLR}) {
      eng::GameObject* go = ui ? (ui->*hint).Get() : nullptr;
      if (!go) continue;
      std::vector<eng::Image*> found;
      go->GetComponentsInChildren(found, true);
      for (eng::Image* image : found)
        if (image->sprite && image->sprite->texture) ++images, ready += image->sprite->texture->Ready();
    }
    EXPECT_GT(images, 0) << "the hints have no pictures";
    return ready;
  };
  struct Case {
    const char* run;
    bool firstRun;
  };
  for (const Case c : {Case{"first run", true}, Case{"a later run", false}}) {
    SCOPED_TRACE(c.run);
    // One data folder: the first case's press of Play marks the tutorial as seen.
    GameProgram program(SmallRun(dir, input, 60 * 3), Window());
    std::string error;
    ASSERT_TRUE(program.Open(error)) << error;
    // Twenty frames of the start screen: the play button is pressed at 0.5 s, later.
    const int ready = hintsReady(20, program);
    if (c.firstRun) EXPECT_GT(ready, 0) << "the hints were not prepared for the run that shows them";
    else EXPECT_EQ(ready, 0) << "the hints were painted for a player who will not see them";
    // Through the press of Play (the first run stores the tutorial as seen).
    hintsReady(40, program);
    program.Finish();
  }
}

}  // namespace
