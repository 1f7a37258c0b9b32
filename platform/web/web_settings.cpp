/*
 * Keeps integer settings in memory and mirrors them to the browser's string storage as one JSON
 * object. Reads are answered from memory; a change goes into memory first, is merged with what the
 * storage holds at that moment and is then written back whole. The first storage error switches
 * the mirror off for the life of the object, and the values in memory carry on. Damaged text is
 * copied to side slots before anything replaces it.
 */
#include "platform/web/web_settings.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/content_file.h"
#include "platform/diagnostics.h"

namespace qf {
namespace {

// The stored text as settings; false with `problem` saying why it is not.
bool parseStored(const std::string& text, std::map<std::string, int32_t>& values,
                 std::string& problem) {
  nlohmann::json j;
  if (!content::parseJson(text, j, problem)) return false;
  if (!j.is_object()) {
    problem = "not a JSON object";
    return false;
  }
  // Cleared only once the text has proved to be an object. A bad entry further on leaves the
  // earlier ones in `values`, so a caller must not use the map after false.
  values.clear();
  for (auto& [k, v] : j.items()) {
    if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        v.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
      problem = "'" + content::excerpt(k) + "' is not a 32-bit integer";
      return false;
    }
    values[k] = static_cast<int32_t>(v.get<int64_t>());
  }
  return true;
}

}  // namespace

WebSettings::WebSettings(StringStorage& storage, std::string key, SettingMergeRule merge)
    : storage_(storage), key_(std::move(key)), merge_(std::move(merge)) {
  load();
}

// Only the first refusal is logged; after it persistent_ is false and later calls return at once.
void WebSettings::refuse(const std::string& why) {
  if (!persistent_) return;
  persistent_ = false;
  warn("settings: the browser keeps no storage (" + why +
       "); settings last until the page is closed");
}

std::string WebSettings::keepAside(const std::string& text) {
  // The older copies move down a slot; the oldest gives way.
  std::string ignored;
  const std::string newest = key_ + ".damaged";
  // Goes from the highest slot down so that no copy is overwritten before it has moved: slot 2
  // goes to 3, then the newest goes to 2.
  for (int slot = kKeptDamaged; slot >= 2; --slot) {
    const std::string from = slot == 2 ? newest : key_ + ".damaged-" + std::to_string(slot - 1);
    if (const std::optional<std::string> older = storage_.read(from, ignored))
      storage_.write(key_ + ".damaged-" + std::to_string(slot), *older, ignored);
  }
  return storage_.write(newest, text, ignored) ? "kept them as '" + newest + "' and " : "";
}

void WebSettings::load() {
  std::string error;
  const std::optional<std::string> text = storage_.read(key_, error);
  // An error means the storage cannot be used; no text without an error is just a first run, which
  // keeps the storage on.
  if (!error.empty()) {
    refuse(error);
    return;
  }
  if (!text) return;
  std::string problem;
  if (parseStored(*text, values_, problem)) return;
  // Drops the entries read before the damaged one, so that defaults apply to every key.
  values_.clear();
  warn("settings: the stored settings '" + key_ + "' are damaged (" + problem + "); " +
       keepAside(*text) + "starting from defaults");
}

int32_t WebSettings::getInt(const std::string& key, int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void WebSettings::setInt(const std::string& key, int32_t value) {
  values_[key] = value;
  // Noted before the merge, which is told the keys this tab has set and not yet saved.
  written_.insert(key);
  if (!persistent_) return;
  std::string error, problem;
  // What another tab may have saved meanwhile: merged, never overwritten.
  const std::optional<std::string> text = storage_.read(key_, error);
  if (!error.empty()) {
    refuse(error);
    return;
  }
  std::map<std::string, int32_t> stored;
  if (text && parseStored(*text, stored, problem)) {
    values_ = mergeSettings(stored, values_, written_, merge_);
  } else if (text) {
    warn("settings: the stored settings '" + key_ + "' are damaged (" + problem + "); " +
         keepAside(*text) + "saving this tab's values");
  }
  if (!storage_.write(key_, nlohmann::json(values_).dump(), error)) {
    refuse(error);
    return;
  }
  // Reached only after a successful write: these keys are now in the storage.
  written_.clear();
}

void WebSettings::storedElsewhere() {
  if (!persistent_) return;
  std::string error, problem;
  const std::optional<std::string> text = storage_.read(key_, error);
  std::map<std::string, int32_t> stored;
  // Damaged or unreadable text is the next save's to deal with.
  if (!error.empty() || !text || !parseStored(*text, stored, problem)) return;
  // written_ is left as it is, because nothing of this tab's was saved here.
  values_ = mergeSettings(stored, values_, written_, merge_);
}

std::map<std::string, int32_t> WebSettings::all() const { return values_; }

}  // namespace qf
