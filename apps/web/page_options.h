#pragma once
// The options a page's address may set (?level=3&ads=nofill&invulnerable): a few of the
// simulator's, each value checked by that option's rule. Anything else is refused, one
// message for each, and the game starts without it.
#include <string>
#include <utility>
#include <vector>

#include "apps/host/options.h"

namespace web {

// `pairs`: the address's keys and values in order (a flag's value is empty).
// Returns what was refused, one message for each.
std::vector<std::string> applyPageOptions(
    const std::vector<std::pair<std::string, std::string>>& pairs, host::Options& out);

// The address's pairs as the page hands them over: a JSON array of [key, value] arrays.
// False when the text is not that.
bool readPagePairs(const std::string& json,
                   std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace web
