#pragma once
// Short forms for building UI trees in code: a box with a colour, a label, a button
// with its label. Positions and sizes are reference pixels, as in RectTransform.
//
//   GameObject* panel = ui::Stretched(canvasObj, "Panel", vec4(0, 0, 0, 0.8f));
//   ui::Label(panel, "Title", "HELLO", vec2(0.5f, 1), vec2(0, -200), vec2(900, 120), 90);
//   ui::MakeButton(panel, "CloseButton", "X", vec2(1), vec2(-90), vec2(140), red, [] { ... });
#include <functional>
#include <string>

#include "engine/math/math.h"
#include "engine/ui/text.h"

namespace eng {
class Button;
class GameObject;
class Image;
class RectTransform;
}  // namespace eng

namespace eng::ui {

// An object with a RectTransform pinned at `anchor` (pivot at its centre).
GameObject* Node(GameObject* parent, const char* name, vec2 anchor, vec2 position, vec2 size);
// The same with an Image of `color`.
Image* Box(GameObject* parent, const char* name, vec2 anchor, vec2 position, vec2 size, vec4 color);
// An Image filling its parent (inset by `margin`).
Image* Stretched(GameObject* parent, const char* name, vec4 color, float margin = 0.0f);
Text* Label(GameObject* parent, const char* name, std::string text, vec2 anchor, vec2 position, vec2 size,
            float fontSize, TextAnchor alignment = TextAnchor::MiddleCenter, vec4 color = vec4(1.0f));
// A button (an Image in `color`) with a centred label child named "Label".
Button* MakeButton(GameObject* parent, const char* name, std::string label, vec2 anchor, vec2 position, vec2 size,
                   vec4 color, std::function<void()> onClick = {}, float fontSize = 56);

}  // namespace eng::ui
