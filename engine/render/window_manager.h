#pragma once
// Whether a window manager looks after the window. Full screen on X11 is a request to
// the window manager; with none running (a bare X server), nothing answers it and
// the window has to be placed and sized by the program itself.
struct SDL_Window;

namespace eng {

// False only on an X server that has no (EWMH) window manager: on every other
// system and driver the platform's own full screen works.
bool HasWindowManager(SDL_Window* window);

}  // namespace eng
