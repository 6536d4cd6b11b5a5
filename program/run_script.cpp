/*
 * Turns two kinds of outside text into checked values: timed input scripts, with one JSON object
 * to a line, and the words of the command line. Script text goes line by line through a depth
 * check, the JSON parser and the field checks, and comes out as a list of events in time order.
 * Command line words go through one option chain that checks each value as it is met, and then
 * through tests for options that exclude each other. Both paths stop at the first error, return
 * false and leave a message for the user. The output may be partly filled by then, so it is only
 * to be used after a true result.
 */
#include "program/run_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/excerpt.h"
#include "engine/app/nesting.h"
#include "engine/app/read_file.h"
#include "engine/input/input.h"
#include "platform/ad_network.h"
#include "platform/analytics_service.h"

namespace {

using nlohmann::json;

std::string At(const std::string& source, int line) { return source + ":" + std::to_string(line) + ": "; }

bool Number(const json& obj, const char* key, double& out, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    why = std::string("missing \"") + key + "\"";
    return false;
  }
  if (!it->is_number()) {
    why = std::string("\"") + key + "\" must be a number";
    return false;
  }
  out = it->get<double>();
  // Once this has passed, callers can use plain comparisons for their ranges; a NaN would slip
  // through a test such as x < low || x > high.
  if (!std::isfinite(out)) {
    why = std::string("\"") + key + "\" must be finite";
    return false;
  }
  return true;
}

bool Text(const json& obj, const char* key, std::string& out, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    why = std::string("missing \"") + key + "\"";
    return false;
  }
  if (!it->is_string()) {
    why = std::string("\"") + key + "\" must be a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

bool Position(const json& obj, ScriptEvent& ev, std::string& why) {
  double x, y;
  if (!Number(obj, "x", x, why) || !Number(obj, "y", y, why)) return false;
  // The range is tested on the doubles, before they are narrowed. A float holds whole numbers
  // exactly up to 16777216, so a whole pixel position within this limit loses nothing below.
  if (std::fabs(x) > 1e6 || std::fabs(y) > 1e6) {
    why = "position out of range";
    return false;
  }
  ev.x = float(x);
  ev.y = float(y);
  return true;
}

// Fills ev from one parsed line. The time and the type are read first, as they are common to all
// events; the type then decides which other fields are required. Keys that the chosen type does
// not use are ignored, and optional ones that are absent leave ev at its defaults. On false, why
// holds the reason and ev may be half filled, so the caller drops it.
bool ParseLine(const json& obj, ScriptEvent& ev, std::string& why) {
  if (!obj.is_object()) {
    why = "each line must be a JSON object";
    return false;
  }
  if (!Number(obj, "t", ev.t, why)) return false;
  if (ev.t < 0) {
    why = "\"t\" must not be negative";
    return false;
  }
  std::string type;
  if (!Text(obj, "type", type, why)) return false;
  using T = ScriptEvent::Type;
  if (type == "mouse_down" || type == "mouse_up" || type == "mouse_move") {
    ev.type = type == "mouse_down" ? T::MouseDown : type == "mouse_up" ? T::MouseUp : T::MouseMove;
    if (!Position(obj, ev, why)) return false;
    // The button is optional: without it ev.button keeps the value the caller's ScriptEvent
    // started with.
    if (obj.contains("button")) {
      double b;
      if (!Number(obj, "button", b, why)) return false;
      // Comparing with the three values also rules out fractions: 1.0 passes, 1.5 does not, so the
      // cast to int is exact.
      if (b != 0 && b != 1 && b != 2) {
        why = "\"button\" must be 0, 1 or 2";
        return false;
      }
      ev.button = int(b);
    }
    return true;
  }
  if (type == "touch") {
    ev.type = T::Touch;
    double id;
    if (!Number(obj, "id", id, why)) return false;
    // The floor test accepts 3 and 3.0 but not 2.5. The range test has to come before the cast
    // below, since converting a double that does not fit an int is undefined.
    if (id < 0 || id > 1000 || id != std::floor(id)) {
      why = "\"id\" must be a whole number from 0 to 1000";
      return false;
    }
    ev.id = int(id);
    std::string phase;
    if (!Text(obj, "phase", phase, why)) return false;
    using P = ScriptEvent::Phase;
    static const std::pair<const char*, P> kPhases[] = {{"began", P::Began},
                                                         {"moved", P::Moved},
                                                         {"stationary", P::Stationary},
                                                         {"ended", P::Ended},
                                                         {"cancelled", P::Cancelled}};
    bool found = false;
    for (auto& [name, p] : kPhases)
      if (phase == name) {
        ev.phase = p;
        found = true;
      }
    if (!found) {
      why = "unknown touch phase \"" + eng::Excerpt(phase) + "\" (began, moved, stationary, ended, cancelled)";
      return false;
    }
    // Coordinates are required in every phase, so an "ended" or "cancelled" touch without x and y
    // is refused as well.
    return Position(obj, ev, why);
  }
  if (type == "key_down" || type == "key_up") {
    ev.type = type == "key_down" ? T::KeyDown : T::KeyUp;
    if (!Text(obj, "key", ev.key, why)) return false;
    // Names are lowercased before the lookup, so "Escape" and "escape" are the same key and ev.key
    // holds the lowercase form. The lambda takes unsigned char because tolower is undefined for
    // negative char values.
    std::transform(ev.key.begin(), ev.key.end(), ev.key.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto& names = ScriptKeyNames();
    if (std::find(names.begin(), names.end(), ev.key) == names.end()) {
      why = "unknown key \"" + eng::Excerpt(ev.key) + "\"";
      return false;
    }
    return true;
  }
  if (type == "click") {
    ev.type = T::Click;
    if (!Text(obj, "target", ev.target, why)) return false;
    // Only an empty target is refused here; whether the name matches something to click cannot be
    // known while parsing.
    if (ev.target.empty()) {
      why = "\"target\" must not be empty";
      return false;
    }
    return true;
  }
  // rfind with position 0 tests for the prefix only. The pad number is shared by all the pad
  // events, so it is read once, before the exact type is looked at. A type such as "pad_jump"
  // matches none of the branches inside and falls out to the unknown type message at the end.
  if (type.rfind("pad_", 0) == 0) {
    if (obj.contains("pad")) {
      double pad;
      if (!Number(obj, "pad", pad, why)) return false;
      if (pad < 0 || pad > 1000 || pad != std::floor(pad)) {
        why = "\"pad\" must be a whole number from 0 to 1000";
        return false;
      }
      ev.pad = int(pad);
    }
    if (type == "pad_added" || type == "pad_removed") {
      ev.type = type == "pad_added" ? T::PadAdded : T::PadRemoved;
      return true;
    }
    if (type == "pad_down" || type == "pad_up") {
      ev.type = type == "pad_down" ? T::PadDown : T::PadUp;
      if (!Text(obj, "button", ev.padControl, why)) return false;
      // Count is the lookup's answer for a name it does not know. The result serves only as a
      // check here: the event keeps the control as text in padControl, for buttons and axes alike.
      if (eng::PadButtonFromName(ev.padControl) == eng::PadButton::Count) {
        why = "unknown pad button \"" + eng::Excerpt(ev.padControl) + "\"";
        return false;
      }
      return true;
    }
    if (type == "pad_axis") {
      ev.type = T::PadAxis;
      if (!Text(obj, "axis", ev.padControl, why)) return false;
      if (eng::PadAxisFromName(ev.padControl) == eng::PadAxis::Count) {
        why = "unknown pad axis \"" + eng::Excerpt(ev.padControl) + "\"";
        return false;
      }
      if (!Number(obj, "value", ev.value, why)) return false;
      if (ev.value < -1 || ev.value > 1) {
        why = "\"value\" must be from -1 to 1";
        return false;
      }
      return true;
    }
  }
  why = "unknown type \"" + eng::Excerpt(type) +
        "\" (mouse_down, mouse_up, mouse_move, touch, key_down, key_up, click, pad_down, pad_up, pad_axis, "
        "pad_added, pad_removed)";
  return false;
}

}  // namespace

// The key names a script may use, in lowercase, because ParseLine lowercases before it searches. A
// name added with a capital letter could never match. The list is built on the first call and the
// reference stays valid for the rest of the run.
const std::vector<std::string>& ScriptKeyNames() {
  static const std::vector<std::string> names = {"escape", "left", "right", "up", "down", "space", "a",
                                                 "d",      "w",    "s",     "return", "f11", "p"};
  return names;
}

// Parses a whole script held in memory; source is only used in messages. The list is emptied
// first, so nothing from an earlier script stays in it. After a failure it holds the events read
// before the bad line, still unsorted.
bool ParseScript(const std::string& text, const std::string& source, std::vector<ScriptEvent>& out,
                 std::string& error) {
  out.clear();
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank lines are skipped, so the number in a message is the one a text editor
    // shows.
    ++number;
    // getline cuts at the newline only, so a file with Windows line ends leaves a carriage return
    // on each line. Without this, a blank line in such a file would go to the parser and fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // Depth is measured on the raw text, before the parser builds anything from it, so a line of
    // thousands of brackets is turned down early.
    if (eng::NestingDepth(line) > eng::kMaxJsonNesting) {
      error = At(source, number) + "nests deeper than " + std::to_string(eng::kMaxJsonNesting) + " levels";
      return false;
    }
    // With exceptions off, a syntax error comes back as a discarded value, which the next test
    // turns into an ordinary message.
    json obj = json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (obj.is_discarded()) {
      error = At(source, number) + "not valid JSON";
      return false;
    }
    ScriptEvent ev;
    ev.line = number;
    std::string why;
    if (!ParseLine(obj, ev, why)) {
      error = At(source, number) + why;
      return false;
    }
    out.push_back(std::move(ev));
  }
  std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
  return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
  std::string text, why;
  const std::string shown = eng::Excerpt(path, 160);  // a path is quoted short, on one line
  // The size limit is handed to the reader, and its reason ends up in brackets in the message. An
  // unreadable file returns before ParseScript, so out is then left as the caller passed it.
  if (!eng::ReadWholeFile(path, text, why, kMaxScriptBytes)) {
    error = shown + ": cannot read the input file (" + why + ")";
    return false;
  }
  return ParseScript(text, shown, out, error);
}

namespace {

// Converts the whole string or fails. strtod stops at the first character it cannot use, so "2.5s"
// leaves end at the "s" and is refused. errno is cleared first because strtod sets it on a range
// error such as 1e999 but never resets it. "inf" and "nan" are valid to strtod, hence the isfinite
// test.
bool ToDouble(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s.c_str(), &end);
  return errno == 0 && end && *end == '\0' && std::isfinite(v);
}

// Strict decimal integer. strtoll itself would skip leading blanks and take a plus sign, so both
// are ruled out first. A minus sign is let through: "-5" gives -5, and the callers' range checks
// answer for it. v is written only on success.
bool ToInt(const std::string& s, int64_t& v) {
  if (s.empty() || s[0] == '+' || std::isspace((unsigned char)s[0])) return false;
  char* end = nullptr;
  errno = 0;
  long long r = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0') return false;
  v = r;
  return true;
}

bool ToUInt(const std::string& s, uint64_t& v) {
  // The first character must be a digit because strtoull accepts a minus sign and wraps: "-1"
  // would otherwise become 18446744073709551615.
  if (s.empty() || !std::isdigit((unsigned char)s[0])) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long r = std::strtoull(s.c_str(), &end, 10);
  if (errno != 0 || !end || *end != '\0') return false;
  v = r;
  return true;
}

}  // namespace

// Writes into o as it goes, over whatever the caller put there, so options not given keep their
// defaults. When an option that takes a value is repeated, the last one wins. Each value is
// checked on the spot, while conflicts between options wait until the loop is done, so their order
// on the command line does not matter.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    bool hasInline = false;
    if (a.rfind("--", 0) == 0) {
      const auto eq = a.find('=');
      // Splits at the first equals sign only, so "--input=a=b.txt" gives the option "--input" and
      // the value "a=b.txt". hasInline is kept apart from value because "--input=" is a value that
      // was given but is empty.
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
        a = a.substr(0, eq);
        hasInline = true;
      }
    }
    auto next = [&](std::string& v) {
      if (hasInline) {
        v = value;
        return true;
      }
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      // Moves the loop's own index, so the value is not read again as an option. The word is taken
      // whatever it looks like: in "--frames -3" the -3 gets as far as the range check and its
      // message.
      v = argv[++i];
      return true;
    };
    auto flag = [&]() {
      if (hasInline) {
        error = a + " takes no value";
        return false;
      }
      return true;
    };
    // A file option with an empty name is as good as a missing one.
    auto path = [&](std::string& dst) {
      if (!next(dst)) return false;
      if (dst.empty()) {
        error = a + " needs a file name";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--headless") {
      if (!flag()) return false;
      o.headless = true;
    } else if (a == "--autoplay") {
      if (!flag()) return false;
      o.autoplay = true;
    } else if (a == "--help" || a == "-h") {
      if (!flag()) return false;
      // Only noted; parsing goes on, so an unknown option after --help still returns false.
      o.help = true;
    } else if (a == "--version") {
      if (!flag()) return false;
      o.version = true;
    } else if (a == "--verbose") {
      if (!flag()) return false;
      o.verbose = true;
    } else if (a == "--seconds") {
      double d;
      if (!next(v)) return false;
      // The conversion comes first in the test, so d is compared only once it has been set.
      if (!ToDouble(v, d) || d <= 0 || d > 1e7) {
        error = "--seconds needs a positive number of seconds, not \"" + eng::Excerpt(v) + "\"";
        return false;
      }
      o.seconds = d;
    } else if (a == "--frames") {
      int64_t n;
      if (!next(v)) return false;
      if (!ToInt(v, n) || n <= 0) {
        error = "--frames needs a positive whole number, not \"" + eng::Excerpt(v) + "\"";
        return false;
      }
      o.frames = n;
    } else if (a == "--fps") {
      double d;
      if (!next(v)) return false;
      if (!ToDouble(v, d) || d < 1 || d > 1000) {
        error = "--fps needs a frame rate from 1 to 1000, not \"" + eng::Excerpt(v) + "\"";
        return false;
      }
      o.fps = d;
    } else if (a == "--render-scale") {
      double d;
      if (!next(v)) return false;
      if (!ToDouble(v, d) || d < 0.25 || d > 1) {
        error = "--render-scale needs a scale from 0.25 to 1, not \"" + eng::Excerpt(v) + "\"";
        return false;
      }
      o.renderScale = float(d);
    } else if (a == "--seed") {
      uint64_t n;
      if (!next(v)) return false;
      if (!ToUInt(v, n)) {
        error = "--seed needs a whole number of 0 or more, not \"" + eng::Excerpt(v) + "\"";
        return false;
      }
      // The seed is optional in o, so a seed of 0 is a real choice and differs from giving none.
      o.seed = n;
    } else if (a == "--no-clips") {
      o.clips = false;
    } else if (a == "--daily") {
      if (!next(v)) return false;
      if (v.empty()) {
        error = "--daily needs a date (YYYY-MM-DD) or \"today\"";
        return false;
      }
      // Taken as text; only an empty value is refused at this point, and the form of the date is
      // not looked at.
      o.daily = v;
    } else if (a == "--data-dir") {
      if (!next(v)) return false;
      if (v.empty()) {
        error = "--data-dir needs a folder";
        return false;
      }
      o.dataDir = v;
    } else if (a == "--platform") {
      if (!next(v)) return false;
      if (v != "desktop" && v != "android" && v != "ios") {
        error = "--platform must be desktop, android or ios, not \"" + eng::Excerpt(v) + "\"";
        return false;
      }
      o.platform = v;
    } else if (a == "--screen") {
      if (!next(v)) return false;
      const auto x = v.find('x');
      int64_t w = 0, h = 0;
      // For "1080x1920" the x is at 4, giving "1080" and "1920". A missing x must be caught first,
      // as substr could not be used with npos. "1080x" leaves an empty height and "1080x1920x2"
      // leaves "1920x2"; ToInt refuses both. The upper limit is tested before the casts to int
      // below.
      if (x == std::string::npos || !ToInt(v.substr(0, x), w) || !ToInt(v.substr(x + 1), h) || w < 16 ||
          h < 16 || w > 16384 || h > 16384) {
        error = "--screen needs WIDTHxHEIGHT in pixels (16 to 16384), not \"" + eng::Excerpt(v) + "\"";
        return false;
      }
      o.screenW = int(w);
      o.screenH = int(h);
    } else if (a == "--input") {
      if (!path(o.inputFile)) return false;
    } else if (a == "--trace") {
      if (!path(o.traceFile)) return false;
    } else if (a == "--trace-every") {
      int64_t n;
      if (!next(v)) return false;
      if (!ToInt(v, n) || n < 1 || n > 1000000) {
        error = "--trace-every needs a whole number of 1 or more, not \"" + eng::Excerpt(v) + "\"";
        return false;
      }
      o.traceEvery = int(n);
    } else if (a == "--screenshot") {
      if (!path(o.screenshotFile)) return false;
    } else if (a == "--tuning") {
      if (!path(o.tuningFile)) return false;
    } else if (a == "--record") {
      if (!path(o.recordFile)) return false;
    } else if (a == "--replay") {
      if (!path(o.replayFile)) return false;
    } else if (a == "--ads") {
      if (!next(v)) return false;
      platform::AdBehaviour b;
      // The parsed value b is used for the check alone; o keeps the word itself, and
      // --analytics-fail works the same way.
      if (!platform::ParseAdBehaviour(v, b)) {
        error = "--ads must be fill, nofill, slow or fail, not \"" + v + "\"";
        return false;
      }
      o.ads = v;
    } else if (a == "--analytics") {
      if (!path(o.analyticsFile)) return false;
    } else if (a == "--analytics-fail") {
      if (!next(v)) return false;
      platform::DependencyStatus st;
      if (!platform::ParseFailureStatus(v, st)) {
        error = "--analytics-fail must be disabled, invalid, missing, permission, update-required, updating or "
                "other, not \"" + v + "\"";
        return false;
      }
      o.analyticsFail = v;
    } else if (a == "--stats") {
      if (!path(o.statsFile)) return false;
    } else {
      error = "unknown option \"" + eng::Excerpt(a) + "\" (see --help)";
      return false;
    }
  }
  // Both are optionals, so this asks whether they were given, not whether they are zero.
  if (o.seconds && o.frames) {
    error = "give --seconds or --frames, not both";
    return false;
  }
  if (!o.daily.empty() && !o.recordFile.empty()) {
    error = "--daily does not go with --record: a recording does not hold the daily road";
    return false;
  }
  if (!o.replayFile.empty()) {
    // The recording holds the run's seed, input, clock, screen, tuning and settings.
    const std::pair<bool, const char*> clashes[] = {
        {!o.recordFile.empty(), "--record"}, {!o.inputFile.empty(), "--input"}, {o.autoplay, "--autoplay"},
        {o.seed.has_value(), "--seed"},      {o.seconds.has_value(), "--seconds"},
        {o.frames.has_value(), "--frames"},  {!o.screenshotFile.empty(), "--screenshot"},
        {o.screenW != 0, "--screen"},        {!o.tuningFile.empty(), "--tuning"},
        {!o.dataDir.empty(), "--data-dir"},  {o.platform != "desktop", "--platform"},
        {o.fps != 60, "--fps"},              {o.ads != "fill", "--ads"},
        {!o.analyticsFail.empty(), "--analytics-fail"}, {!o.daily.empty(), "--daily"}};
    // The first clash in table order is named, not the first on the command line. Platform, fps
    // and ads have no "given" mark and are compared with their defaults, so "--fps 60" passes
    // beside --replay. These literals must match the defaults in RunOptions, or a plain --replay
    // would be refused. A screenW of 0 can stand for "not given" because --screen accepts nothing
    // below 16.
    for (auto [given, name] : clashes)
      if (given) {
        error = std::string(name) + " does not go with --replay: the recording says how the run goes";
        return false;
      }
  }
  return true;
}

// The two defaults are passed in and spliced into the text; the rest is fixed. Nothing ties this
// text to the option chain in ParseRunOptions, so a new option, range or default has to be changed
// in both places.
std::string RunOptionsHelp(const std::string& defaultTuning, const std::string& defaultDataDir) {
  return "usage: stompede [options]\n"
         "  --headless            no window, no sound device, virtual clock, as fast as it can\n"
         "                        (60 seconds unless --seconds or --frames says)\n"
         "  --seconds S           length of the run in seconds (of play, headless: on the virtual clock)\n"
         "  --frames N            length of a run in frames, on the virtual clock also in a window\n"
         "                        (with --screenshot: the frame to save)\n"
         "  --fps F               frame rate of the virtual clock (default 60)\n"
         "  --render-scale S      draw the 3-D picture at S (0.25 to 1) of the window's size; by\n"
         "                        default the scale follows the frame time (the interface stays sharp)\n"
         "  --seed N              seed of the game's random generator (same seed + input = same run)\n"
         "  --data-dir DIR        folder of the saved settings and the log (stompede.log)\n"
         "                        (default " + defaultDataDir + ")\n"
         "  --no-clips            record no clip of the last seconds (CLIP then has none)\n"
         "  --daily DATE          play the daily road of DATE (YYYY-MM-DD, UTC) or of \"today\"\n"
         "  --tuning FILE         tuning values (default " + defaultTuning + ")\n"
         "  --platform P          desktop, android or ios: which input reader runs; the phones also\n"
         "                        get the simulated ad network (see --ads)\n"
         "  --screen WxH          screen size in pixels (default 1080x1920 headless, else the window)\n"
         "  --input FILE          timed input events, JSON lines: {\"t\": s, \"type\": ...}\n"
         "  --trace FILE          one JSON line per frame of the state that matters\n"
         "  --trace-every K       trace every K-th frame only\n"
         "  --screenshot FILE     save a PNG of the game view after --frames N, then quit\n"
         "  --ads MODE            phone builds' simulated ad network: fill (default), nofill, slow, fail\n"
         "  --analytics FILE      also write the analytics events to FILE, one JSON line each\n"
         "  --analytics-fail S    the analytics check reports failure S (missing, disabled, invalid,\n"
         "                        permission, update-required, updating, other)\n"
         "  --autoplay            a simple built-in player swipes and jumps\n"
         "  --record FILE         write the session (seed, time steps, input) to play it again\n"
         "  --replay FILE         play a recorded session again, headless, frame for frame\n"
         "  --stats FILE          at the end, write the run's costs as JSON: first frame time,\n"
         "                        work time per frame (percentiles), resident memory\n"
         "  --verbose             information lines on the terminal too (they always go to the log)\n"
         "  --help, --version\n"
         "\n"
         "controls (a gamepad works too: stick or d-pad, South, East for back, Start to pause):\n"
         "  Left/A, Right/D       change lane (or drag the mouse sideways)\n"
         "  Up/W/Space            jump (or click)\n"
         "  P                     pause\n"
         "  Escape                back: the pause menu in play, the quit prompt on the start screen\n"
         "  arrows, Enter         move between the buttons of a screen, press the ringed one\n"
         "  F11                   full screen on and off\n";
}
