#pragma once
// The web build's main: the game program opened once, then driven by the browser's
// main loop (one call per display refresh; the game's frame runs when its period is
// due). main() returns at once and the program lives as long as the page.
#include "program/run_script.h"

// 0 once the loop is set up; 2 (with the message on stderr) when the game cannot start.
int RunInBrowser(RunOptions options);
