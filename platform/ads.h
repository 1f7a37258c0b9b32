#pragma once
// The advertising service.

namespace qf {

class AdService {
 public:
  virtual ~AdService() = default;
};

}  // namespace qf
