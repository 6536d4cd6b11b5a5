#pragma once
// PNG files of pictures: 3 (RGB) or 4 (RGBA) bytes per pixel, rows from the top.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Writes through a temporary file renamed into place, so a failed write never
// leaves half a picture under `path`. False (logged) on any failure.
bool SavePng(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height, int channels = 3);

// Reads a PNG as RGBA. Empty (logged) when the file is missing or not a picture.
std::vector<uint8_t> LoadPng(const std::string& path, int* width, int* height);

}  // namespace eng
