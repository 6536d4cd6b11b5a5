#pragma once
// Our share sheet: the game hands over one picture and the file name it should go
// by. On desktop (PicturesShareSheet) sharing saves the picture as a PNG in a
// "Stompede" folder of the user's pictures folder ($XDG_PICTURES_DIR, else
// ~/Pictures), under a fresh name each time: an earlier share is never overwritten.
// FakeShareSheet records what it was given, for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ShareResult {
  bool shared = false;
  std::string location;  // where the picture went (desktop: the file's path)
  std::string error;     // why not, when not
};

// The program provides its sheet to eng::Services.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // `rgb`: width x height pixels, 3 bytes each, rows from the top.
  virtual ShareResult ShareImage(const std::vector<uint8_t>& rgb, int width, int height,
                                 const std::string& fileName) = 0;
  // An animated clip: the bytes of a GIF file, under a name ending in ".gif".
  virtual ShareResult ShareClip(const std::vector<uint8_t>& gif, const std::string& fileName) {
    (void)gif;
    (void)fileName;
    return {false, "", "clips cannot be shared here"};
  }
};

// The handed-over name made safe for a file of ours: its last path part only, letters,
// digits, '-', '_' and '.', ending in ".png", not hidden; anything else gives
// "screenshot.png".
std::string SafePictureName(const std::string& fileName);
// The same for a clip: ending in ".gif", else "clip.gif".
std::string SafeClipName(const std::string& fileName);

class PicturesShareSheet final : public ShareSheet {
 public:
  // The folder the pictures go to: <pictures>/Stompede.
  static std::string DefaultFolder();
  // Clears the temporary pictures that sharers of the folder left when they died.
  explicit PicturesShareSheet(std::string folder = DefaultFolder());
  const std::string& Folder() const { return folder_; }

  ShareResult ShareImage(const std::vector<uint8_t>& rgb, int width, int height,
                         const std::string& fileName) override;
  ShareResult ShareClip(const std::vector<uint8_t>& gif, const std::string& fileName) override;

 private:
  // Writes the file under a private name with `write`, then gives it the first free
  // name "<stem>-<time>[-n]<ext>" of the folder.
  template <class Write>
  ShareResult Publish(const std::string& name, const std::string& ext, Write&& write);
  std::string folder_;
};

class FakeShareSheet final : public ShareSheet {
 public:
  struct Share {
    int width, height;
    std::string fileName;
    size_t bytes;
  };
  ShareResult ShareImage(const std::vector<uint8_t>& rgb, int width, int height,
                         const std::string& fileName) override {
    shares.push_back({width, height, fileName, rgb.size()});
    return {true, "fake:" + fileName, ""};
  }
  ShareResult ShareClip(const std::vector<uint8_t>& gif, const std::string& fileName) override {
    clips.push_back(gif);
    return {true, "fake:" + fileName, ""};
  }
  std::vector<std::vector<uint8_t>> clips;
  std::vector<Share> shares;
};

}  // namespace platform
