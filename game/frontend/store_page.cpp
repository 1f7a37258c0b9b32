/*
 * Checks the store address before the rate and share buttons use it. storePageProblem goes from
 * left to right through scheme, host, path and id, and returns the first problem as text, or an
 * empty string when there is none. checkedStorePage logs that text and gives the address out only
 * when it is empty.
 */
#include "game/frontend/store_page.h"

#include "platform/diagnostics.h"

namespace {
bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string hostProblem(const std::string& host) {
  if (host.empty()) return "no host";
  // A port or a user name is refused here, since ':' and '@' are outside the set.
  for (char c : host)
    if (!isLetterOrDigit(c) && c != '.' && c != '-')
      return "the host has a character other than letters, digits, '.' and '-'";
  if (host.front() == '.' || host.back() == '.' || host.find("..") != std::string::npos)
    return "the host has an empty name part";
  return {};
}

// A package identifier: dotted names of letters, digits and underscores.
std::string packageProblem(const std::string& id) {
  if (id.empty()) return "the id is empty";
  for (char c : id)
    if (!isLetterOrDigit(c) && c != '_' && c != '.')
      return "the id has a character other than letters, digits, '_' and '.'";
  if (id.front() == '.' || id.back() == '.' || id.find("..") != std::string::npos)
    return "the id has an empty name part";
  return {};
}
}  // namespace

std::string storePageProblem(const std::string& address) {
  const std::string scheme = "https://";
  if (address.compare(0, scheme.size(), scheme) != 0) return "it does not start with https://";
  const std::string rest = address.substr(scheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string::npos) return "no path";
  if (std::string why = hostProblem(rest.substr(0, slash)); !why.empty()) return why;
  const std::string pathAndQuery = rest.substr(slash);
  const size_t question = pathAndQuery.find('?');
  // Without a '?', `question` is npos and substr takes everything, so a wrong path is reported
  // before a missing query.
  const std::string path = pathAndQuery.substr(0, question);
  if (path != "/store/apps/details") return "the path is not /store/apps/details";
  if (question == std::string::npos) return "no query with an id";
  const std::string query = pathAndQuery.substr(question + 1);
  const std::string key = "id=";
  if (query.compare(0, key.size(), key) != 0) return "the query is not id=<package>";
  // All that follows "id=" counts as the package, so "id=a.b&x=1" is refused at the '&'.
  return packageProblem(query.substr(key.size()));
}

bool checkedStorePage(const StorePage* page, std::string& address) {
  if (!page) {
    qf::warn("store page address refused: no store page setting");
    return false;
  }
  if (std::string why = storePageProblem(page->address); !why.empty()) {
    qf::warn("store page address refused: " + why + " (" + page->address + ")");
    return false;
  }
  // Written only on success; a refusal leaves the caller's string as it was.
  address = page->address;
  return true;
}
