#pragma once
// Where the game's icon is: drawn by the build into build/icons/, installed under
// <prefix>/share/icons/hicolor/. Empty when neither is there.
#include <string>

std::string GameIconPath(int size = 128);
