#pragma once
// The game-over screen's share panel, inside the screens' `shareUI`: the frame that
// holds the death's picture, the no-picture and no-clip messages, the toolbar with
// the two format buttons, Share and Close, and the status bar that says where a
// shared picture went.
namespace eng {
class World;
}
class UIManager;
class ShareUIController;

ShareUIController* BuildSharePanel(eng::World& world, UIManager& ui);
