#pragma once
// Settings kept in the browser's storage (localStorage on the page): one JSON object of
// key -> 32-bit integer under one storage key, saved whole on every change, as the desktop
// keeps its file. Tabs of one site share that storage: a save reads what is stored and
// writes it merged with this tab's values by the game's rule (settings_merge.h), and the
// page passes on the browser's `storage` event, which says another tab saved, so this tab
// takes its values at once. A browser may refuse storage (private mode, a full quota,
// blocked cookies): the store then keeps the values in memory for as long as the page
// lives and says so in one log line; the game never notices. Damaged stored text is kept
// aside, the newest under "<key>.damaged", the two before it under "<key>.damaged-2" and
// "<key>.damaged-3", and the store starts from defaults.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/services.h"
#include "platform/settings_merge.h"

namespace qf {

// The browser's string storage. Each call either works or says why it did not.
class StringStorage {
 public:
  virtual ~StringStorage() = default;
  // Nothing stored: an empty optional and no error.
  virtual std::optional<std::string> read(const std::string& key, std::string& error) = 0;
  virtual bool write(const std::string& key, const std::string& value, std::string& error) = 0;
};

class WebSettings : public SettingsStore {
 public:
  // `key`: the storage key the game keeps its settings under.
  WebSettings(StringStorage& storage, std::string key, SettingMergeRule merge = {});

  int32_t getInt(const std::string& key, int32_t defaultValue) const override;
  void setInt(const std::string& key, int32_t value) override;
  std::map<std::string, int32_t> all() const override;

  // Another tab saved: takes what is stored now, merged with this tab's values.
  void storedElsewhere();

  // False once the browser has refused storage: the values live in memory only.
  bool persistent() const { return persistent_; }

  static constexpr int kKeptDamaged = 3;

 private:
  void load();
  void refuse(const std::string& why);
  // Keeps damaged text aside; returns what the log line says about it.
  std::string keepAside(const std::string& text);

  StringStorage& storage_;
  std::string key_;
  SettingMergeRule merge_;
  bool persistent_ = true;
  std::map<std::string, int32_t> values_;
  std::set<std::string> written_;  // keys set since the storage was last read or written
};

}  // namespace qf
