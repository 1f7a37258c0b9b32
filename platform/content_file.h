#pragma once
// Reading the files a designer or a player hands the game (scenes, included objects, level
// scripts, sprite and clip descriptions, input scripts) so that a stray file cannot hurt:
// only a regular file is opened (a FIFO would block the start, a device or a link to
// /dev/zero never ends, a folder cannot be read), never more than a size limit, and JSON
// nested deeper than a limit is refused before anything walks it (copying, printing and
// reading nested values recurse, one stack frame a level).
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace qf::content {

// The biggest content file: fifty times the largest scene the game has.
constexpr std::size_t kMaxFileBytes = 4u << 20;
// Arrays and objects inside one another, at most: a scene's objects nest up to 64 deep,
// two levels each ("children": [ { ... } ]), with room for their components' fields.
constexpr int kMaxJsonNesting = 256;

// Reads `path` whole. False with `problem` saying what is wrong, put to follow the file's
// name: "is a folder, not a file", "has 5000000 bytes, more than the 4194304 allowed",
// "cannot be read (No such file or directory)".
bool readFile(const std::string& path, std::size_t maxBytes, std::string& text,
              std::string& problem);

// Where JSON text first nests deeper than `maxNesting` (a byte offset), or npos when it
// never does. Text inside strings does not count.
std::size_t tooDeep(const std::string& text, int maxNesting);

// Parses JSON content. False with `problem` when it is not valid JSON or nests deeper
// than `maxNesting`; never throws.
bool parseJson(const std::string& text, nlohmann::json& out, std::string& problem,
               int maxNesting = kMaxJsonNesting);

// Reads and parses a JSON content file; `problem` as above.
bool readJsonFile(const std::string& path, nlohmann::json& out, std::string& problem);

// Text from a file or a line shown in a message: printable, and cut to `maxChars` with
// "..." and the full length when longer.
std::string excerpt(const std::string& text, std::size_t maxChars = 60);

}  // namespace qf::content
