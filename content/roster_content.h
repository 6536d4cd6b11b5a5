#pragma once
// The character selection view's carousel: the display models on a stage of their
// own far from the road, seen by the carousel's camera on the render layer
// "CharacterSelectionUI", with the labels and buttons of the view (coins, name,
// price, unlock / locked / ride, the two arrows). The stage shows exactly while the
// view does.
namespace eng {
class World;
}
class UIManager;
class CharacterScroller;

CharacterScroller* BuildCharacterCarousel(eng::World& world, UIManager& ui);
