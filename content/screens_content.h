#pragma once
// The game scene's interface: one canvas at the 1080 x 1920 reference holding every
// screen, panel and HUD element, wired into the scene's UIManager.
namespace eng {
class World;
}
class UIManager;
class PlayerController;

UIManager* BuildScreens(eng::World& world, PlayerController* player);
