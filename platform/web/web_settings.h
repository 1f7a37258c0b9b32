#pragma once
// Settings kept in the browser's storage (localStorage on the page): one JSON object of
// key -> 32-bit integer under one storage key, replaced whole on every change, as the
// desktop keeps its file. A browser may refuse storage (private mode, a full quota,
// blocked cookies): the store then keeps the values in memory for as long as the page
// lives and says so in one log line; the game never notices. Damaged stored text is
// kept aside under "<key>.damaged" and the store starts from defaults.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/services.h"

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
  WebSettings(StringStorage& storage, std::string key);

  int32_t getInt(const std::string& key, int32_t defaultValue) const override;
  void setInt(const std::string& key, int32_t value) override;
  std::map<std::string, int32_t> all() const override;

  // False once the browser has refused storage: the values live in memory only.
  bool persistent() const { return persistent_; }

 private:
  void load();
  void refuse(const std::string& why);

  StringStorage& storage_;
  std::string key_;
  bool persistent_ = true;
  std::map<std::string, int32_t> values_;
};

}  // namespace qf
