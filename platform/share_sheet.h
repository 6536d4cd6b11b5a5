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

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // `rgb`: width x height pixels, 3 bytes each, rows from the top.
  virtual ShareResult ShareImage(const std::vector<uint8_t>& rgb, int width, int height,
                                 const std::string& fileName) = 0;
};

ShareSheet* Sharing();
void SetSharing(ShareSheet* sheet);

// The handed-over name made safe for a file of ours: its last path part only, letters,
// digits, '-', '_' and '.', ending in ".png", not hidden; anything else gives
// "screenshot.png".
std::string SafePictureName(const std::string& fileName);

class PicturesShareSheet final : public ShareSheet {
 public:
  // The folder the pictures go to: <pictures>/Stompede.
  static std::string DefaultFolder();
  // Clears the temporary pictures that sharers of the folder left when they died.
  explicit PicturesShareSheet(std::string folder = DefaultFolder());
  const std::string& Folder() const { return folder_; }

  ShareResult ShareImage(const std::vector<uint8_t>& rgb, int width, int height,
                         const std::string& fileName) override;

 private:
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
  std::vector<Share> shares;
};

}  // namespace platform
