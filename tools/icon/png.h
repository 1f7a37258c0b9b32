#pragma once
// A small PNG encoder for 8-bit RGBA pictures: per-row filters chosen as most encoders
// do, and zlib data compressed with deflate's fixed codes and a hash-chain match finder.
// Enough for icons; no other PNG features.
#include <cstdint>
#include <string>
#include <vector>

namespace icon {

// `rgba`: rows top to bottom, 4 bytes a pixel (not premultiplied).
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba);
// False with a reason when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

// zlib-wrapped deflate of `data` (what a PNG's image data holds).
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data);

}  // namespace icon
