/*
 * Gives each ad kind a fixed lowercase name.
 */
#include "platform/ads.h"

namespace qf {

const char* adKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner:
      return "banner";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Rewarded:
      return "rewarded";
  }
  // Only a value outside the enumerators gets here.
  return "ad";
}

}  // namespace qf
