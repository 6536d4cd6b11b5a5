#pragma once
// Replaces a file whole: the bytes go to a temporary file of this process's own
// ("<file>.<pid>.tmp", made exclusively and never through a link), which is synced
// and renamed over the file, and the folder is synced. A crash leaves the old file
// or the new one, never a torn one, and a link planted at the temporary name is
// never written through.
#include <string>

namespace eng {

// Tests: where a write stops, as a full disk or a crash would stop it.
enum class WriteStop { None, CreateTemp, WriteTemp, BeforeRename };

// False with `error` naming the step that failed; the old file is then untouched.
bool WriteFileAtomically(const std::string& path, const std::string& data, std::string& error,
                         WriteStop stop = WriteStop::None);

// The temporary name this process writes `path` through.
std::string TempPathFor(const std::string& path);

// Removes the temporary files that writers of `dir` left when they died: names
// "<prefix><pid>.tmp" (and such a name with more ".tmp" or ".<pid>.tmp" after it)
// whose process is gone (or that carry this process's id: its own writers leave none
// while it runs). Files of other live processes are theirs and stay.
void RemoveStaleTemps(const std::string& dir, const std::string& prefix);

}  // namespace eng
