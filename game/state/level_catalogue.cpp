/*
 * Turns the catalogue's JSON into a checked LevelCatalogue, or throws at the first entry that
 * breaks a rule. Small helpers each check one thing and pass along a "where" text, which grows on
 * the way down, as in "band 2 leaf 0", so the message points at the entry. Bands are read before
 * levels, because a level's band number is checked against how many bands there are. The overload
 * that takes a file name wraps the same reading and adds the file to the errors.
 */
#include "game/state/level_catalogue.h"

#include <initializer_list>

#include "game/state/level_number.h"
#include "platform/content_numbers.h"
#include "platform/type_registry.h"

namespace game {
namespace {

using nlohmann::json;
using qf::SceneError;

void onlyKeys(const json& j, std::initializer_list<const char*> keys, const std::string& where) {
  if (!j.is_object())
    throw SceneError(where + " must be an object, got " + qf::detail::jsonKind(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    // A misspelled key is named here, before need() could report the right one as missing.
    if (!known) throw SceneError(where + ": unknown key '" + it.key() + "'");
  }
}

// The result refers into `j`, so it holds only as long as the document does.
const json& need(const json& j, const char* key, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) throw SceneError(where + " needs \"" + key + "\"");
  return *it;
}

std::string text(const json& j, const char* key, const std::string& where) {
  const json& v = need(j, key, where);
  // The type test comes first: get_ref on a value that is not a string would throw the JSON
  // library's own error instead of a SceneError.
  if (!v.is_string() || v.get_ref<const std::string&>().empty())
    throw SceneError(where + " \"" + key + "\" must be a name, got " + v.dump());
  return v.get<std::string>();
}

const json& list(const json& j, const char* key, const std::string& where, bool mayBeEmpty) {
  const json& v = need(j, key, where);
  if (!v.is_array() || (!mayBeEmpty && v.empty()))
    throw SceneError(where + " \"" + key + "\" must be " +
                     (mayBeEmpty ? "an array" : "an array of one entry or more"));
  return v;
}

LevelCatalogue::Band readBand(const json& j, const std::string& where) {
  onlyKeys(j, {"background", "music", "leaves"}, where);
  LevelCatalogue::Band band;
  band.background = text(j, "background", where);
  band.music = text(j, "music", where);
  const json& leaves = list(j, "leaves", where, true);
  for (size_t i = 0; i < leaves.size(); ++i) {
    const std::string at = where + " leaf " + std::to_string(i);
    onlyKeys(leaves[i], {"leaf", "gravityScale"}, at);
    band.leaves.push_back(
        {text(leaves[i], "leaf", at),
         qf::content::number(need(leaves[i], "gravityScale", at), at + " \"gravityScale\"",
                             -qf::content::kMaxFactor, qf::content::kMaxFactor)});
  }
  return band;
}

}  // namespace

int LevelCatalogue::bandOf(int level) const {
  // The empty test guards the step below, where a level under 1 takes entry 0. With 20 levels,
  // level 7 reads entry 6, and a band of 2 there gives index 1; level 21 gives -1.
  if (levels.empty() || level > lastLevel()) return -1;
  return levels[static_cast<size_t>(level < 1 ? 0 : level - 1)].band - 1;
}

LevelCatalogue readLevelCatalogue(const json& doc) {
  onlyKeys(doc, {"bands", "levels"}, "the catalogue");
  LevelCatalogue catalogue;
  const json& bands = list(doc, "bands", "the catalogue", false);
  for (size_t i = 0; i < bands.size(); ++i)
    catalogue.bands.push_back(readBand(bands[i], "band " + std::to_string(i + 1)));
  const json& levels = list(doc, "levels", "the catalogue", false);
  if (levels.size() > static_cast<size_t>(kMaxLevels))
    throw SceneError("the catalogue lists " + std::to_string(levels.size()) + " levels; at most " +
                     std::to_string(kMaxLevels) + " can be played");
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string where = "level " + std::to_string(i + 1);
    onlyKeys(levels[i], {"band", "template"}, where);
    const json& band = need(levels[i], "band", where);
    // Kept in 64 bits until the range is known, so the cast to int below cannot lose anything. A
    // fraction such as 1.0 is refused too, as it is not an integer in the JSON.
    if (!band.is_number_integer() || band.get<int64_t>() < 1 ||
        band.get<int64_t>() > static_cast<int64_t>(catalogue.bands.size()))
      throw SceneError(where + " \"band\" must be a band from 1 to " +
                       std::to_string(catalogue.bands.size()) + ", got " + band.dump());
    catalogue.levels.push_back(
        {static_cast<int>(band.get<int64_t>()), text(levels[i], "template", where)});
  }
  return catalogue;
}

LevelCatalogue readLevelCatalogue(qf::ReferenceResolver& content, const std::string& file) {
  LevelCatalogue catalogue;
  try {
    catalogue = readLevelCatalogue(content.readContent(file));
  } catch (const SceneError& e) {
    // rfind from position 0 can match only at the very start, so it tests for a prefix.
    const std::string what = e.what();
    // A file that cannot be read already says so with its name.
    throw SceneError(what.rfind(file, 0) == 0 ? what : file + ": " + what);
  }
  // Only the lookup's check matters here, so its result is dropped. It stands outside the try, so
  // its error passes on without the file's name put in front.
  for (const LevelCatalogue::Band& band : catalogue.bands) content.spriteNamed(band.background);
  catalogue.file = file;
  return catalogue;
}

}  // namespace game
