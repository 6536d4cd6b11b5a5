#pragma once
// Small builders for the panels that the character view and the share panel lay out
// in the screens' look: a placed element, an outlined label, a picture.
#include <string>

#include "content/ui_art.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace panel_parts {

eng::GameObject* Element(eng::World& w, const char* name, eng::GameObject* parent, eng::vec2 anchor, eng::vec2 pos,
                         eng::vec2 size);
eng::Text* Label(eng::GameObject* go, const std::string& s, float size, eng::vec4 color = ui_art::kWhite,
                 bool wrap = false);
eng::Image* Picture(eng::GameObject* go, const eng::TexturePtr& tex, eng::vec4 color = eng::vec4(1.0f));

}  // namespace panel_parts
