#pragma once
// Stored settings: int, float and text values under text keys, kept in one file.
//
// Set* never waits on the disk: a background thread writes changed values within a
// second, and the store also writes on Flush, when the window loses focus and on
// quit. Writes are atomic (temporary file, fsync, rename, fsync of the folder), so a
// crash leaves the old file or the new one, never a torn one. A corrupt file (or one
// that is not a regular file, or far too large) is reported once, kept aside as
// "<file>.corrupt" (".corrupt.1", ... when that name is taken), and play starts from
// defaults. A file that cannot be read, or cannot be kept aside, is never written
// over: play goes on from defaults and this run saves nothing. One copy of the game
// at a time writes a folder (an advisory lock on "settings.lock"); a second copy reads
// the values and plays on without saving; a copy that cannot lock the folder at all
// saves nothing either. Values the game cannot use (a rule's wrong type or range) are
// refused the same way as a corrupt file: reported once, the file kept aside, and the
// other values kept and written back. Without Open the store lives in memory only.
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace eng {

class Store {
 public:
  // The file's name in the folder.
  static constexpr const char* kFileName = "settings.txt";
  // Far beyond any file the game writes: a bigger one is not ours (or a link to a device).
  static constexpr size_t kMaxFileBytes = size_t(8) << 20;
  // Empty dir = $XDG_DATA_HOME/stompede (default ~/.local/share/stompede).
  static bool Open(const std::string& dir = "");
  static void Close();
  static bool IsOpen();

  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // What the game can use of a stored value, checked whenever a file is read. Keys
  // without a rule are kept as they are.
  enum class Type { Int, Float, Text };
  struct Rule {
    std::string key;
    Type type = Type::Int;
    double min = -std::numeric_limits<double>::infinity();  // numbers only
    double max = std::numeric_limits<double>::infinity();
    // A rule across records, e.g. "the selected character is unlocked": true when the
    // whole number `value` can be used beside the other records, read through
    // `intOf(key, default)`. `what` says what it must be in the report.
    std::function<bool(int value, const std::function<int(const std::string&, int)>& intOf)> with;
    std::string what;
  };
  // Rules for the files opened from now on.
  static void SetRules(std::vector<Rule> rules);

  // Writes now, on the caller's thread; false when the write failed (values are kept
  // in memory and written at the next flush).
  static bool Flush();
  // Open and writing to disk (false in memory, when this run saves nothing, and while
  // the folder cannot be locked).
  static bool IsSaving();
  static std::string FilePath();

  // Another file of the store's folder (a plain name: letters, digits, '-', '_', '.'),
  // written with the same care as the settings (temporary file, fsync, rename) and only
  // while this run saves. False with `error` saying why not.
  static bool WriteFile(const std::string& name, const std::string& data, std::string& error);
  // Its path ("" without a folder or for a name that is not plain).
  static std::string PathInFolder(const std::string& name);
  // Removes it (true when it is gone, or was never there).
  static bool RemoveFile(const std::string& name);
  static std::string DefaultDirectory();

  // Tests: make the next writes fail at a point, as a full disk or a crash would.
  // ReadSettings: the file cannot be read (as without permission); KeepAside: a bad
  // file cannot be moved aside.
  enum class FailPoint { None, CreateTemp, WriteTemp, BeforeRename, ReadSettings, KeepAside };
  static void SetFailPoint(FailPoint p);
  // Tests: how long the writer waits after a change before writing (default 1 s).
  static void SetWriteDelay(double seconds);
};

}  // namespace eng
