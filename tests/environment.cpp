// Built into every test program: no display and no sound device are needed, whatever
// the shell that starts the tests has set, and the sanitizers' options come with the
// program instead of through CTest (its list of variables does not survive the test
// discovery whole). Programs that a test starts inherit the same variables.
#include <cstdlib>

namespace {
const bool kEnvironmentSet = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();
}  // namespace

#ifdef STOMPEDE_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_options() { return "suppressions=" STOMPEDE_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
#endif
