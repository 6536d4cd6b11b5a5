/*
 * Turns a recorded run into JSON lines and back, and lays out the files a replay starts from. On
 * the writing side, SessionRecorder builds one JSON object per line and flushes it at once; a
 * failed write is remembered and reported by Close. On the reading side, LoadSession hands the
 * text to ParseSession, which takes the first non-empty line through ParseStart and the later ones
 * through ParseFrame. The small readers share one contract: false means `why` has been filled in,
 * and ParseSession adds source and line number. ReplayFolder::Create then writes the parsed tuning
 * and settings to disk.
 */
#include "player/session_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/ad_network.h"
#include "platform/analytics_service.h"

#include "engine/app/excerpt.h"
#include "engine/app/nesting.h"
#include "engine/app/output_file.h"
#include "engine/app/read_file.h"
#include "engine/store/store.h"

namespace {

using nlohmann::json;
using eng::InputEvent;
using T = InputEvent::Type;

constexpr int kFormat = 1;
constexpr double kMaxPosition = 1e6;
constexpr double kMaxStep = 3600;  // a frame longer than an hour is no frame

struct EventName {
  T type;
  const char* name;
};
// Both directions use this table, so a name changed here makes existing recordings unreadable. A
// new event type needs an entry here and a case in both EventToJson and EventFromJson.
constexpr EventName kEventNames[] = {
    {T::MouseDown, "mouse_down"},   {T::MouseUp, "mouse_up"},         {T::MouseMove, "mouse_move"},
    {T::Wheel, "wheel"},            {T::KeyDown, "key_down"},         {T::KeyUp, "key_up"},
    {T::TouchDown, "touch_down"},   {T::TouchMove, "touch_move"},     {T::TouchUp, "touch_up"},
    {T::TouchCancel, "touch_cancel"}, {T::Click, "click"},            {T::PadAdded, "pad_added"},
    {T::PadRemoved, "pad_removed"}, {T::PadButtonDown, "pad_down"},   {T::PadButtonUp, "pad_up"},
    {T::PadAxisMotion, "pad_axis"},
};

const char* EventTypeName(T t) {
  for (const EventName& n : kEventNames)
    if (n.type == t) return n.name;
  // No table entry has this name, so EventFromJson would refuse such an event as unknown.
  return "?";
}

// Writes just the fields that matter for the event's type, and EventFromJson must ask for the same
// ones. The fallthroughs share common tails: a mouse button event adds "button" to the position a
// move has, and a pad axis event adds "axis" and "value" to the "pad" that plugging in has.
json EventToJson(const InputEvent& e) {
  json j;
  j["type"] = EventTypeName(e.type);
  switch (e.type) {
    case T::MouseDown:
    case T::MouseUp:
      j["button"] = e.button;
      [[fallthrough]];
    case T::MouseMove:
      j["x"] = e.position.x;
      j["y"] = e.position.y;
      break;
    case T::Wheel:
      j["x"] = e.wheel.x;
      j["y"] = e.wheel.y;
      break;
    case T::KeyDown:
    case T::KeyUp:
      j["key"] = eng::KeyName(e.key);
      break;
    case T::TouchDown:
    case T::TouchMove:
    case T::TouchUp:
      j["x"] = e.position.x;
      j["y"] = e.position.y;
      [[fallthrough]];
    case T::TouchCancel:
      j["id"] = e.fingerId;
      break;
    case T::Click:
      j["target"] = e.target;
      break;
    case T::PadButtonDown:
    case T::PadButtonUp:
      j["button"] = eng::PadButtonName(e.padButton);
      j["pad"] = e.pad;
      break;
    case T::PadAxisMotion:
      j["axis"] = eng::PadAxisName(e.padAxis);
      j["value"] = e.value;
      [[fallthrough]];
    case T::PadAdded:
    case T::PadRemoved:
      j["pad"] = e.pad;
      break;
  }
  return j;
}

// Decides in Open whether the settings can go in as a JSON string, which has to be valid UTF-8.
// The loop variable is unsigned because a plain char may be negative for bytes from 0x80 up, and
// the comparison would then miss them.
bool IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// Two lower-case digits per byte, high half first: byte 0x4A becomes "4a". Reading the bytes as
// unsigned keeps `c >> 4` within 0 to 15, the range of the digit table.
std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reverses ToHex and also takes upper-case digits: "4a" gives 4 and 10, and 4 << 4 | 10 is 74, the
// byte 0x4A. An odd length or a foreign character fails, and `out` may then hold the bytes decoded
// so far, so callers must not use it. An empty string is valid and gives no bytes.
bool FromHex(const std::string& hex, std::string& out) {
  if (hex.size() % 2) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += char(hi << 4 | lo);
  }
  return true;
}

// --- reading -------------------------------------------------------------------------

bool Member(const json& obj, const char* key, const json*& out, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    why = std::string("missing \"") + key + "\"";
    return false;
  }
  // Points into `obj` rather than copying, so the result is good only as long as `obj` lives
  // unchanged.
  out = &*it;
  return true;
}

bool Number(const json& obj, const char* key, double limit, double& out, std::string& why) {
  const json* v;
  if (!Member(obj, key, v, why)) return false;
  // The order matters: `get` runs only once the value is known to be a number, and it assigns
  // `out` on the way to the range test. A refused number may therefore still have overwritten
  // `out`. The limit is inclusive and should be whole, since the message prints it as an integer.
  if (!v->is_number() || !std::isfinite(out = v->get<double>()) || std::fabs(out) > limit) {
    why = std::string("\"") + key + "\" must be a number from -" + std::to_string(int64_t(limit)) + " to " +
          std::to_string(int64_t(limit));
    return false;
  }
  return true;
}

bool Integer(const json& obj, const char* key, int64_t lo, int64_t hi, int64_t& out, std::string& why) {
  const json* v;
  if (!Member(obj, key, v, why)) return false;
  // The parser keeps non-negative whole numbers as unsigned, and one above INT64_MAX would turn
  // negative when read as int64_t. Comparing in uint64_t first stops that: 18446744073709551615
  // would otherwise read as -1 and pass as a finger id. The cast of `hi` requires it to be 0 or
  // more. A value written as 3.0 is a float and is refused.
  const bool whole = v->is_number_integer() && (v->is_number_unsigned() ? v->get<uint64_t>() <= uint64_t(hi)
                                                                        : v->get<int64_t>() >= lo);
  if (!whole || (out = v->get<int64_t>()) < lo || out > hi) {
    why = std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
          std::to_string(hi);
    return false;
  }
  return true;
}

bool Text(const json& obj, const char* key, std::string& out, std::string& why) {
  const json* v;
  if (!Member(obj, key, v, why)) return false;
  if (!v->is_string()) {
    why = std::string("\"") + key + "\" must be a string";
    return false;
  }
  out = v->get<std::string>();
  return true;
}

bool Point(const json& obj, eng::vec2& out, std::string& why) {
  double x, y;
  if (!Number(obj, "x", kMaxPosition, x, why) || !Number(obj, "y", kMaxPosition, y, why)) return false;
  out = eng::vec2(float(x), float(y));
  return true;
}

// Fills in only the fields that belong to the event's type; the rest keep what the caller's fresh
// InputEvent holds. Mouse, wheel, key, touch and click cases return directly, while the pad cases
// break out of the switch to the shared "pad" read at the end.
bool EventFromJson(const json& j, InputEvent& e, std::string& why) {
  if (!j.is_object()) {
    why = "each input event must be a JSON object";
    return false;
  }
  std::string type;
  if (!Text(j, "type", type, why)) return false;
  bool known = false;
  for (const EventName& n : kEventNames)
    if (type == n.name) {
      e.type = n.type;
      known = true;
    }
  if (!known) {
    why = "unknown input event \"" + eng::Excerpt(type) + "\"";
    return false;
  }
  int64_t n = 0;
  std::string name;
  switch (e.type) {
    case T::MouseDown:
    case T::MouseUp:
      if (!Integer(j, "button", 0, eng::Input::kMouseButtons - 1, n, why)) return false;
      e.button = int(n);
      [[fallthrough]];
    case T::MouseMove:
      return Point(j, e.position, why);
    case T::Wheel:
      return Point(j, e.wheel, why);
    case T::KeyDown:
    case T::KeyUp:
      if (!Text(j, "key", name, why)) return false;
      e.key = eng::KeyFromName(name);
      // The name lookups report an unknown name through a special value, None here and Count for
      // pad buttons and axes, so each result is tested before the event is accepted.
      if (e.key == eng::Key::None) {
        why = "unknown key \"" + eng::Excerpt(name) + "\"";
        return false;
      }
      return true;
    case T::TouchDown:
    case T::TouchMove:
    case T::TouchUp:
      if (!Point(j, e.position, why)) return false;
      [[fallthrough]];
    case T::TouchCancel:
      if (!Integer(j, "id", INT64_MIN, INT64_MAX, e.fingerId, why)) return false;
      return true;
    case T::Click:
      return Text(j, "target", e.target, why);
    case T::PadButtonDown:
    case T::PadButtonUp:
      if (!Text(j, "button", name, why)) return false;
      e.padButton = eng::PadButtonFromName(name);
      if (e.padButton == eng::PadButton::Count) {
        why = "unknown pad button \"" + eng::Excerpt(name) + "\"";
        return false;
      }
      break;
    case T::PadAxisMotion: {
      if (!Text(j, "axis", name, why)) return false;
      e.padAxis = eng::PadAxisFromName(name);
      if (e.padAxis == eng::PadAxis::Count) {
        why = "unknown pad axis \"" + eng::Excerpt(name) + "\"";
        return false;
      }
      double v;
      // An axis value must lie between -1 and 1, both included.
      if (!Number(j, "value", 1, v, why)) return false;
      e.value = float(v);
      break;
    }
    case T::PadAdded:
    case T::PadRemoved:
      break;
  }
  if (!Integer(j, "pad", INT32_MIN, INT32_MAX, n, why)) return false;
  e.pad = int(n);
  return true;
}

bool Screen(const json& obj, int& w, int& h, std::string& why) {
  const json* v;
  if (!Member(obj, "screen", v, why)) return false;
  // The array and size tests come first so that indexing stays within the two elements. An
  // unsigned value too big for int64_t reads as negative and so fails the lower bound; what passes
  // fits an int.
  if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number_integer() || !(*v)[1].is_number_integer() ||
      (*v)[0].get<int64_t>() < 1 || (*v)[1].get<int64_t>() < 1 || (*v)[0].get<int64_t>() > 65536 ||
      (*v)[1].get<int64_t>() > 65536) {
    why = "\"screen\" must be [width, height] in pixels, 1 to 65536";
    return false;
  }
  w = int((*v)[0].get<int64_t>());
  h = int((*v)[1].get<int64_t>());
  return true;
}

bool ParseStart(const json& j, SessionStart& s, std::string& why) {
  if (!j.is_object() || !j.contains("session")) {
    why = "not a recorded session (the first line has no \"session\")";
    return false;
  }
  int64_t format = 0;
  if (!Integer(j, "session", 1, INT32_MAX, format, why)) return false;
  // Checked before the other fields, so a recording in another format is refused for its format
  // and not for some field it lacks.
  if (format != kFormat) {
    why = "a session of format " + std::to_string(format) + "; this program plays format " +
          std::to_string(kFormat);
    return false;
  }
  const json* seed;
  if (!Member(j, "seed", seed, why)) return false;
  // Not read through Integer, which stops at INT64_MAX: a seed may use the full uint64_t range.
  // Only values stored as signed need the test for being negative.
  if (!seed->is_number_integer() || (!seed->is_number_unsigned() && seed->get<int64_t>() < 0)) {
    why = "\"seed\" must be a whole number of 0 or more";
    return false;
  }
  s.seed = seed->get<uint64_t>();
  if (!Text(j, "version", s.version, why) || !Text(j, "platform", s.platform, why)) return false;
  if (s.platform != "desktop" && s.platform != "android" && s.platform != "ios") {
    why = "\"platform\" must be desktop, android or ios";
    return false;
  }
  // Older recordings carry neither: the defaults are what those runs had.
  if (auto a = j.find("ads"); a != j.end()) {
    // `b` is only there to validate the word; the start keeps the text itself. The same goes for
    // `st` below.
    platform::AdBehaviour b;
    if (!a->is_string() || !platform::ParseAdBehaviour(a->get<std::string>(), b)) {
      why = "\"ads\" must be fill, nofill, slow or fail";
      return false;
    }
    s.ads = a->get<std::string>();
  }
  if (auto f = j.find("analyticsFail"); f != j.end()) {
    platform::DependencyStatus st;
    if (!f->is_string() || !platform::ParseFailureStatus(f->get<std::string>(), st)) {
      why = "\"analyticsFail\" must name an analytics failure";
      return false;
    }
    s.analyticsFail = f->get<std::string>();
  }
  if (!Screen(j, s.screenW, s.screenH, why)) return false;
  if (!Integer(j, "utc", 0, INT64_MAX, s.utcTicks, why)) return false;
  if (!Text(j, "tuning", s.tuning, why)) return false;
  // When "settingsHex" is present it wins and "settings" is not looked at. Otherwise "settings"
  // must be there: null means the run had no stored settings, which differs from an empty string,
  // and leaving the key out is an error.
  if (auto hex = j.find("settingsHex"); hex != j.end()) {
    std::string bytes;
    if (!hex->is_string() || !FromHex(hex->get<std::string>(), bytes)) {
      why = "\"settingsHex\" must be a string of hex digit pairs";
      return false;
    }
    s.settings = std::move(bytes);
    return true;
  }
  const json* settings;
  if (!Member(j, "settings", settings, why)) return false;
  if (settings->is_null()) {
    s.settings.reset();
  } else if (settings->is_string()) {
    s.settings = settings->get<std::string>();
  } else {
    why = "\"settings\" must be a string or null";
    return false;
  }
  return true;
}

bool ParseFrame(const json& j, int64_t expected, SessionFrame& f, std::string& why) {
  if (!j.is_object()) {
    why = "each frame must be a JSON object";
    return false;
  }
  int64_t number = 0;
  if (!Integer(j, "f", 1, INT64_MAX, number, why)) return false;
  // Frame numbers must run 1, 2, 3 without gaps or repeats, so a lost or doubled line is caught
  // here instead of shifting all later input by a frame.
  if (number != expected) {
    why = "frame " + std::to_string(number) + " where frame " + std::to_string(expected) + " belongs";
    return false;
  }
  if (!Number(j, "dt", kMaxStep, f.dt, why)) return false;
  // Number allows the same range on both sides of zero, so the sign needs its own test. A step of
  // exactly 0 is accepted.
  if (f.dt < 0) {
    why = "\"dt\" must not be negative";
    return false;
  }
  if (j.contains("screen") && !Screen(j, f.screenW, f.screenH, why)) return false;
  if (auto it = j.find("in"); it != j.end()) {
    if (!it->is_array()) {
      why = "\"in\" must be a list of input events";
      return false;
    }
    f.events.reserve(it->size());
    for (const json& ev : *it) {
      InputEvent e;
      if (!EventFromJson(ev, e, why)) return false;
      f.events.push_back(std::move(e));
    }
  }
  return true;
}

}  // namespace

SessionRecorder::~SessionRecorder() {
  if (out_) std::fclose(out_);
}

// Needs an open file. Flushing after each line hands it to the system, so it survives a crash of
// the program. Only the first error's text is kept, as later ones tend to follow from it.
bool SessionRecorder::Put(const std::string& line) {
  const bool ok = std::fwrite(line.data(), 1, line.size(), out_) == line.size() && std::fflush(out_) == 0;
  if (!ok && why_.empty()) why_ = std::strerror(errno);
  return ok;
}

bool SessionRecorder::Open(const std::string& path, const SessionStart& s, std::string& error) {
  std::string why;
  out_ = eng::OpenOutputFile(path, false, why);
  if (!out_) {
    error = eng::Excerpt(path, 160) + ": cannot write the session file (" + why + ")";
    return false;
  }
  path_ = path;
  json j;
  j["session"] = kFormat;
  j["version"] = s.version;
  j["seed"] = s.seed;
  j["platform"] = s.platform;
  // Written only when it differs from SessionStart's default, which is what ParseStart leaves in
  // place when the key is absent.
  if (s.ads != "fill") j["ads"] = s.ads;
  if (!s.analyticsFail.empty()) j["analyticsFail"] = s.analyticsFail;
  j["screen"] = {s.screenW, s.screenH};
  j["utc"] = s.utcTicks;
  j["tuning"] = s.tuning;
  // The store writes plain ASCII; a damaged file may hold any bytes, which go as hex
  // so that the replay starts from the very same file.
  if (!s.settings) j["settings"] = nullptr;
  else if (IsAscii(*s.settings)) j["settings"] = *s.settings;
  else j["settingsHex"] = ToHex(*s.settings);
  // The starting size is the baseline for Frame, which writes "screen" only when the size differs
  // from the last one written.
  screenW_ = s.screenW;
  screenH_ = s.screenH;
  frames_ = 0;
  // A failed start line does not make Open return false; like a failed frame, it comes out in
  // Close.
  failed_ = !Put(j.dump() + '\n');
  return true;
}

void SessionRecorder::Frame(double dt, const std::vector<InputEvent>& events, int screenW, int screenH) {
  if (!out_) return;
  json j;
  // Counts up before writing, so the first frame is 1, as ParseFrame expects.
  j["f"] = ++frames_;
  j["dt"] = dt;
  if (screenW != screenW_ || screenH != screenH_) {
    j["screen"] = {screenW, screenH};
    screenW_ = screenW;
    screenH_ = screenH;
  }
  if (!events.empty()) {
    json in = json::array();
    for (const InputEvent& e : events) in.push_back(EventToJson(e));
    j["in"] = std::move(in);
  }
  // With `replace`, bytes that are not valid UTF-8, in a click target for instance, become
  // replacement characters instead of making `dump` throw in the middle of a run. The `|=` keeps
  // an earlier failure from being cleared by a later line that succeeds.
  failed_ |= !Put(j.dump(-1, ' ', false, json::error_handler_t::replace) + '\n');
}

bool SessionRecorder::Close(std::string& error) {
  if (!out_) return true;
  // Closing can itself fail to write out data, so its result counts as well. The pointer is
  // cleared even on failure, which keeps the destructor from closing the file twice; a second
  // Close then returns true without repeating the error.
  if (std::fclose(out_) != 0 && why_.empty()) why_ = std::strerror(errno);
  failed_ |= !why_.empty();
  out_ = nullptr;
  if (failed_) {
    error = eng::Excerpt(path_, 160) + ": could not write the session (" + why_ + "); the recording is incomplete";
    return false;
  }
  return true;
}

bool ParseSession(const std::string& text, const std::string& source, Session& out, std::string& error,
                  std::string* warning) {
  out = Session{};
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool started = false;
  while (std::getline(in, line)) {
    ++number;
    // Reaching the end of input while reading a line means no newline closed it. That alone is no
    // error: a final line that parses is used like any other.
    const bool last = in.eof();  // no newline after it
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // Measured on the raw text, so a line nested too deeply is never given to the parser. The
    // discarded value merely stands in for a result, and `tooDeep` is tested first below, which
    // makes this an error even on the last line.
    const bool tooDeep = eng::NestingDepth(line) > eng::kMaxJsonNesting;
    json j = tooDeep ? json(json::value_t::discarded) : json::parse(line, nullptr, /*allow_exceptions=*/false);
    std::string why;
    if (tooDeep) {
      why = "nests deeper than " + std::to_string(eng::kMaxJsonNesting) + " levels";
    } else if (j.is_discarded()) {
      if (last && started) {
        if (warning)
          *warning = source + ":" + std::to_string(number) + ": the recording ends mid-line; replaying the " +
                     std::to_string(out.frames.size()) + " whole frames before it";
        break;
      }
      why = "not valid JSON";
    } else if (!started) {
      started = ParseStart(j, out.start, why);
    } else {
      SessionFrame f;
      if (ParseFrame(j, int64_t(out.frames.size()) + 1, f, why)) out.frames.push_back(std::move(f));
    }
    // Failure is recognised by `why` alone, so a reader that returned false without setting it
    // would have its line silently dropped. On an error `out` still holds the frames read before
    // it.
    if (!why.empty()) {
      error = source + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  if (!started) {
    error = source + ": not a recorded session (it is empty)";
    return false;
  }
  return true;
}

bool LoadSession(const std::string& path, Session& out, std::string& error, std::string* warning) {
  std::string text, why;
  const std::string shown = eng::Excerpt(path, 160);  // a path is quoted short, on one line
  if (!eng::ReadWholeFile(path, text, why, kMaxSessionBytes)) {
    error = shown + ": cannot read the session file: " + why;
    return false;
  }
  return ParseSession(text, shown, out, error, warning);
}

ReplayFolder::~ReplayFolder() {
  // `dir_` is empty until Create has made a folder, so there is nothing to remove. The error_code
  // overload keeps a failed removal from throwing out of the destructor.
  if (dir_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

bool ReplayFolder::Create(const SessionStart& start, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "stompede-replay-XXXXXX").string();
  // mkdtemp replaces the X's in place with a unique ending, hence the writable string.
  if (!mkdtemp(pattern.data())) {
    error = "cannot make a folder for the replay in " + base.string();
    return false;
  }
  // Set before the files are written, so that the destructor also clears away a folder whose
  // writing failed halfway.
  dir_ = pattern;
  auto write = [&](const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    // Closed before the test, because buffered text may only fail to reach the disk at this point.
    f.close();
    if (!f) {
      error = path + ": cannot write it for the replay";
      return false;
    }
    return true;
  };
  if (!write(TuningPath(), start.tuning)) return false;
  // Without recorded settings no file is made, so the game finds none, as in the recorded run;
  // empty settings still produce an empty file.
  return !start.settings || write(dir_ + "/" + eng::Store::kFileName, *start.settings);
}
