#pragma once
// The interface's pictures, drawn by code once per run (kept in the asset cache):
// round icon buttons, rounded panels for nine-slicing, the coin, the gift box, the
// sunburst, the tutorial's arrows and finger, and big outlined lettering (the
// title, the countdown digits) rasterized from the bold font.
#include <string>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace ui_art {

enum class Icon {
  None, Play, Pause, Gear, SoundOn, SoundOff, MusicOn, MusicOff, Podium, Star, Social, Bubble,
  Paw, Close, Home, Restart, Check, Gift, Heart,
};

// Palette shared by every screen.
inline const eng::vec4 kOrange{1.0f, 0.55f, 0.12f, 1.0f};
inline const eng::vec4 kYellow{1.0f, 0.80f, 0.15f, 1.0f};
inline const eng::vec4 kGreen{0.30f, 0.80f, 0.30f, 1.0f};
inline const eng::vec4 kBlue{0.22f, 0.62f, 0.98f, 1.0f};
inline const eng::vec4 kPink{0.98f, 0.36f, 0.55f, 1.0f};
inline const eng::vec4 kRed{0.92f, 0.26f, 0.22f, 1.0f};
inline const eng::vec4 kPurple{0.55f, 0.38f, 0.95f, 1.0f};
inline const eng::vec4 kCream{1.0f, 0.97f, 0.88f, 1.0f};
inline const eng::vec4 kInk{0.20f, 0.12f, 0.10f, 1.0f};
inline const eng::vec4 kWhite{1.0f};

// A round button face: a disc of `fill` on a darker rim (it looks pressable), an
// outline of ink, and a white icon. `size` pixels square.
eng::TexturePtr RoundButton(Icon icon, eng::vec4 fill, int size = 192);
// A pill-shaped button face for nine-slicing (border = size / 2 on every side).
eng::TexturePtr PillButton(eng::vec4 fill, int height = 160);
// A rounded panel for nine-slicing: radius `r` pixels (border = r + 8).
eng::TexturePtr Panel(eng::vec4 fill, eng::vec4 outline, int r = 48);
inline constexpr int kPanelBorder = 56;  // for Panel with r = 48
eng::TexturePtr IconOnly(Icon icon, eng::vec4 color, int size = 128);
eng::TexturePtr Coin(int size = 128);
eng::TexturePtr GiftBox(int size = 384);
eng::TexturePtr Sunburst(int size = 512);
eng::TexturePtr Arrow(int size = 192);   // points right
eng::TexturePtr Finger(int size = 128);  // a fingertip with rings
eng::TexturePtr Badge(int size = 256);   // the new-best rosette
eng::TexturePtr Disc(eng::vec4 color, int size = 64);
// A glow rising from the bottom edge: `color` at the foot fading to nothing at the top.
eng::TexturePtr EdgeGlow(eng::vec4 color, int height = 128);
// The keyboard focus ring: a bright rounded outline for nine-slicing (border 90).
eng::TexturePtr FocusRing();
inline constexpr int kFocusRingBorder = 90;
// Shapes are painted block by block, skipping blocks a shape misses or covers whole;
// off, every pixel of every shape is worked out (the tests compare the two).
void SetBlockPainting(bool on);

// Outlined lettering in the bold font, `pixelHeight` tall; white fill unless given.
eng::TexturePtr Lettering(const std::string& text, int pixelHeight, eng::vec4 fill, eng::vec4 outline,
                          int outlinePx);

}  // namespace ui_art
