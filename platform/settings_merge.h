#pragma once
// Two runs of a game can share one settings store: two windows on one machine, two tabs of
// one browser. Each keeps the values in memory and saves them whole, so a save must not
// undo what the other saved meanwhile. Before it writes, a store reads what is stored now
// and combines it with its own values, setting by setting, by the game's rule.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace qf {

struct SettingMerge {
  enum class Kind {
    LastWriter,  // the value of the run that wrote it last
    Highest,     // the higher of the two (a best score)
    Sticky,      // once either holds `sticky`, that stays; otherwise the last writer's
  };
  Kind kind = Kind::LastWriter;
  int32_t sticky = 0;
};

// The rule for each key; an empty rule is the last writer's for every key.
using SettingMergeRule = std::function<SettingMerge(const std::string& key)>;

// `stored`: what the store holds now; `ours`: this run's values, of which it wrote the
// keys in `written` since it last read the store (the others it read from there). A key
// only one side has keeps that side's value: nothing is ever dropped.
std::map<std::string, int32_t> mergeSettings(const std::map<std::string, int32_t>& stored,
                                             const std::map<std::string, int32_t>& ours,
                                             const std::set<std::string>& written,
                                             const SettingMergeRule& rule);

}  // namespace qf
