#include "platform/web/web_settings.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/diagnostics.h"

namespace qf {

WebSettings::WebSettings(StringStorage& storage, std::string key)
    : storage_(storage), key_(std::move(key)) {
  load();
}

void WebSettings::refuse(const std::string& why) {
  if (!persistent_) return;
  persistent_ = false;
  warn("settings: the browser keeps no storage (" + why +
      "); settings last until the page is closed");
}

void WebSettings::load() {
  std::string error;
  const std::optional<std::string> text = storage_.read(key_, error);
  if (!error.empty()) {
    refuse(error);
    return;
  }
  if (!text) return;
  std::string problem;
  std::map<std::string, int32_t> values;
  try {
    const nlohmann::json j = nlohmann::json::parse(*text);
    if (!j.is_object()) {
      problem = "not a JSON object";
    } else {
      for (auto& [k, v] : j.items()) {
        if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            v.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
          problem = "'" + k + "' is not a 32-bit integer";
          break;
        }
        values[k] = static_cast<int32_t>(v.get<int64_t>());
      }
    }
  } catch (const nlohmann::json::exception& e) {
    problem = std::string("not valid JSON: ") + e.what();
  }
  if (problem.empty()) {
    values_ = std::move(values);
    return;
  }
  std::string ignored;
  const std::string aside = key_ + ".damaged";
  const bool kept = storage_.write(aside, *text, ignored);
  warn("settings: the stored settings '" + key_ + "' are damaged (" + problem + "); " +
      (kept ? "kept them as '" + aside + "' and " : "") + "starting from defaults");
}

int32_t WebSettings::getInt(const std::string& key, int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void WebSettings::setInt(const std::string& key, int32_t value) {
  values_[key] = value;
  if (!persistent_) return;
  std::string error;
  if (!storage_.write(key_, nlohmann::json(values_).dump(), error)) refuse(error);
}

std::map<std::string, int32_t> WebSettings::all() const { return values_; }

}  // namespace qf
