#pragma once
// What identifies the game's content for a recording: a hash of every scene and level
// file (the play scene takes in every level's template and script), so a recording made
// with other content is told apart before it is played against the wrong waves.
#include <string>

namespace host {

// 16 hexadecimal digits (64-bit FNV-1a over each file's name and bytes, in name order).
std::string contentHash(const std::string& assetsDir);

}  // namespace host
