#include "apps/web/page_options.h"

#include <nlohmann/json.hpp>

namespace web {
namespace {
constexpr const char* kPageValues[] = {"level", "seed", "ads", "ad-latency", "game-speed"};
// No "network": the page asks the browser whether it is online.
constexpr const char* kPageFlags[] = {"invulnerable", "trace", "bot", "log"};

template <size_t N>
bool among(const std::string& key, const char* const (&names)[N]) {
  for (const char* n : names)
    if (key == n) return true;
  return false;
}

// Keys and values come from anyone who can make a link: shown short and printable.
std::string shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 40))
    out += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  return text.size() > 40 ? out + "..." : out;
}

// A NUL or another control character ends a number early in the C functions that read it
// ("1\0junk" would read as 1): an address holding one is not taken at all.
bool hasControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}
}  // namespace

std::vector<std::string> applyPageOptions(
    const std::vector<std::pair<std::string, std::string>>& pairs, host::Options& out) {
  std::vector<std::string> refused;
  for (const auto& [key, value] : pairs) {
    if (among(key, kPageFlags)) {
      if (value.empty()) {
        host::setFlag(key, out);
      } else {
        refused.push_back("the page's option '" + key + "' takes no value, not '" + shown(value) +
                          "'");
      }
    } else if (among(key, kPageValues)) {
      std::string needs;
      host::Options taken = out;
      const bool control = hasControlCharacter(value);
      if (host::setValueOption(key, value, taken, needs) && !control)
        out = taken;
      else
        refused.push_back("the page's option '" + key + "' " + needs + ", not '" + shown(value) +
                          "'" + (control ? " (it holds a control character)" : ""));
    } else {
      refused.push_back("the page takes no option '" + shown(key) + "'");
    }
  }
  return refused;
}

bool readPagePairs(const std::string& json,
                   std::vector<std::pair<std::string, std::string>>& pairs) {
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_array()) return false;
  for (const nlohmann::json& pair : doc) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      return false;
    pairs.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  return true;
}

}  // namespace web
