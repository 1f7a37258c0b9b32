/*
 * Combines two maps of settings by walking this run's values over a copy of the stored ones,
 * leaving both inputs unchanged.
 */
#include "platform/settings_merge.h"

#include <algorithm>

namespace qf {

std::map<std::string, int32_t> mergeSettings(const std::map<std::string, int32_t>& stored,
                                             const std::map<std::string, int32_t>& ours,
                                             const std::set<std::string>& written,
                                             const SettingMergeRule& rule) {
  std::map<std::string, int32_t> merged = stored;
  for (const auto& [key, value] : ours) {
    auto it = merged.find(key);
    if (it == merged.end()) {
      merged.emplace(key, value);
      continue;
    }
    const int32_t theirs = it->second;
    // A key this run only read may be stale: with 7 stored, 5 here and no write, LastWriter keeps
    // 7.
    const bool oursIsLater = written.count(key) > 0;
    // Calling an empty std::function is an error, so it is tested first.
    const SettingMerge how = rule ? rule(key) : SettingMerge{};
    switch (how.kind) {
      case SettingMerge::Kind::LastWriter:
        it->second = oursIsLater ? value : theirs;
        break;
      case SettingMerge::Kind::Highest:
        it->second = std::max(value, theirs);
        break;
      case SettingMerge::Kind::Sticky:
        // The sticky value wins even over a later write: with sticky 1, a stored 1 outlasts a
        // written 0.
        if (value == how.sticky || theirs == how.sticky)
          it->second = how.sticky;
        else
          it->second = oursIsLater ? value : theirs;
        break;
    }
  }
  return merged;
}

}  // namespace qf
