#pragma once
// The web build's share sheet: the picture (or the clip) goes to the browser's system
// share sheet (Web Share with files) where it has one, else it downloads as a PNG (a
// GIF) under a fresh name ("<name>-<date>-<time>[-n].png"). The page does both
// (web/library_stompede.js).
#include <string>

#include "platform/share_sheet.h"

namespace platform {

class BrowserShareSheet final : public ShareSheet {
 public:
  ShareResult ShareImage(const std::vector<uint8_t>& rgb, int width, int height,
                         const std::string& fileName) override;
  ShareResult ShareClip(const std::vector<uint8_t>& gif, const std::string& fileName) override;

 private:
  // "<stem>-<date>-<time>[-n]<ext>" of a safe name, fresh for each share.
  std::string FreshName(const std::string& safeName);
  std::string lastStamp_;
  int sameStamp_ = 0;
};

}  // namespace platform
