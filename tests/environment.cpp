// Built into every test program: no display and no sound device are needed, whatever
// the shell that starts the tests has set, and the sanitizers' options come with the
// program instead of through CTest (its list of variables does not survive the test
// discovery whole). Programs that a test starts inherit the same variables.
#include <cstdlib>

namespace {
const bool kEnvironmentSet = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef STOMPEDE_LSAN_SUPPRESSIONS
  // The game programs a test starts read their sanitizer options from here.
  setenv("ASAN_OPTIONS", "intercept_tls_get_addr=0", 0);
  setenv("LSAN_OPTIONS", "suppressions=" STOMPEDE_LSAN_SUPPRESSIONS ":print_suppressions=0", 0);
  setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", 0);
#endif
  return true;
}();
}  // namespace

#ifdef STOMPEDE_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_options() { return "suppressions=" STOMPEDE_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// The leak check follows each thread's dynamically loaded TLS blocks by catching
// __tls_get_addr, and guesses a block's bounds from the memory in front of it; with
// the GL driver's libraries loaded the guess can name an address near zero, and the
// check then dies after the test has passed ("Tracer caught signal 11"), or not,
// depending on where the heap put the block. The blocks are ordinary heap reached
// through the thread's TLS table, so the leak check finds what they hold without it.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
