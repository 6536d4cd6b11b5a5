/*
 * Holds a constant table with one row per screen object and hands it out in two orders. ScreenRows
 * gives the rows as written; ScreensTopFirst gives just those with a height above zero, highest
 * first, so that a reader can stop at the first one showing. Both return views into static
 * storage, so the caller owns nothing.
 */
#include "screens/screen_table.h"

#include <algorithm>

#include "screens/ui_manager.h"

namespace {

using U = UIManager;
using F = ScreenRow::Focus;

// A field left out takes its default from ScreenRow: height 0, not modal, no Enter target,
// Focus::None and no back action. The names must keep ScreenRow's declaration order or the table
// does not compile. Keep the heights different from one another, since std::sort leaves equal ones
// in no fixed order.
const ScreenRow kRows[] = {
    {.name = "mainCanvas", .object = &U::mainCanvas, .focus = F::Base},
    {.name = "characterSelectionUI", .object = &U::characterSelectionUI, .focus = F::Blocks,
     .back = &U::CloseCharacterSelectionScene},
    {.name = "settingsUI", .object = &U::settingsUI, .height = 7, .modal = true,
     .enter = {{{&U::settingsUI, "HideSettingsUI"}}}, .focus = F::Layer},
    {.name = "header", .object = &U::header},
    {.name = "title", .object = &U::title},
    {.name = "newBestScore", .object = &U::newBestScore},
    {.name = "playBtn", .object = &U::playBtn, .height = 2, .enter = {{{&U::playBtn}}}},
    {.name = "restartBtn", .object = &U::restartBtn, .height = 1, .enter = {{{&U::restartBtn}}}},
    {.name = "menuButtons", .object = &U::menuButtons},
    {.name = "dailyRewardBtn", .object = &U::dailyRewardBtn},
    // The share card is part of the game-over screen's layout: nothing to close.
    {.name = "shareUI", .object = &U::shareUI},
    {.name = "watchRewardedAdBtn", .object = &U::watchRewardedAdBtn},
    {.name = "velocityNote", .object = &U::velocityNote},
    {.name = "RewardedGameOver", .object = &U::RewardedGameOver},
    // With the back-to-menu prompt up, Enter answers it.
    {.name = "PauseMenu", .object = &U::PauseMenu, .height = 5, .modal = true,
     .enter = {{{&U::YesNo, "BackToMenu"}, {&U::PauseMenu, "ResumeGame"}}}, .focus = F::Layer},
    {.name = "PauseButton", .object = &U::PauseButton, .focus = F::Blocks},
    {.name = "highScoreButton", .object = &U::highScoreButton},
    {.name = "tutorial", .object = &U::tutorial, .height = 4, .modal = true,
     .enter = {{{&U::swipeLR}, {&U::swipeUp}}}, .focus = F::Blocks},
    {.name = "swipeLR", .object = &U::swipeLR},
    {.name = "swipeUp", .object = &U::swipeUp},
    {.name = "AreYouSure", .object = &U::AreYouSure},
    {.name = "YesNo", .object = &U::YesNo},
    {.name = "sureToQuit", .object = &U::sureToQuit, .height = 8, .modal = true,
     .enter = {{{&U::sureToQuit, "Quit"}}}, .focus = F::Layer},
    {.name = "rewardUI", .object = &U::rewardUI, .height = 10, .modal = true,
     .enter = {{{&U::rewardUI, "HideRewardUI"}}}, .focus = F::Layer},
    {.name = "leaderboardUI", .object = &U::leaderboardUI, .height = 9, .modal = true,
     .enter = {{{&U::leaderboardUI, "HideLeaderboardUI"}}}, .focus = F::Layer},
};

}  // namespace

std::span<const ScreenRow> ScreenRows() { return kRows; }

// The order is built on the first call and kept. With these heights it runs from rewardUI (10) and
// leaderboardUI (9) down to playBtn (2) and restartBtn (1).
std::span<const ScreenRow* const> ScreensTopFirst() {
  static const auto order = [] {
    // There is room for the whole table, and n counts the slots filled. Those past n stay null, so
    // the sort, which dereferences its pointers, and the returned span both end at n.
    std::array<const ScreenRow*, std::size(kRows)> all{};
    size_t n = 0;
    for (const ScreenRow& r : kRows)
      if (r.height > 0) all[n++] = &r;
    std::sort(all.begin(), all.begin() + n, [](const ScreenRow* a, const ScreenRow* b) { return a->height > b->height; });
    return std::pair{all, n};
  }();
  return {order.first.data(), order.second};
}
