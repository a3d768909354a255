// Where a file name leads, by the rules of a system's paths: the same code on every system, so
// that a folder and a leaf are found alike on both.
#include "files/platform_file.h"

namespace rosterprep::platform {

namespace {

bool isSeparator(const PathRules& rules, char c) {
  return rules.separators.find(c) != std::string_view::npos;
}

bool hasDrive(const PathRules& rules, std::string_view name) {
  return rules.drives && name.size() >= 2 && name[1] == ':';
}

}  // namespace

std::string joinedPath(const PathRules& rules, const std::string& folder, std::string_view leaf) {
  std::string path = folder;
  bool ended =
      !path.empty() && (isSeparator(rules, path.back()) || (rules.drives && path.back() == ':'));
  if (!ended) path += rules.separators.front();
  path += leaf;
  return path;
}

OpStatus placeName(const PathRules& rules, const std::string& directory, std::string_view name,
                   FoundName& found) {
  std::size_t separator = name.find_last_of(rules.separators);
  // "C:X.TXT" names a file in the working directory of drive C.
  if (separator == std::string_view::npos && hasDrive(rules, name)) separator = 1;
  std::string_view leaf = separator == std::string_view::npos ? name : name.substr(separator + 1);
  std::string base = directory.empty() ? std::string(".") : directory;
  if (separator == std::string_view::npos) {
    found.folder = base;
  } else if (isSeparator(rules, name.front()) || hasDrive(rules, name)) {
    // From a root ("/", "\") or a drive ("C:", "C:\"): a root or a drive keeps its last
    // character.
    bool root = separator == 0 || (hasDrive(rules, name) && separator <= 2);
    found.folder = std::string(name.substr(0, root ? separator + 1 : separator));
  } else {
    found.folder = joinedPath(rules, base, name.substr(0, separator));
  }
  found.exists = false;
  if (leaf.empty()) return STATUS_FILE_NOT_FOUND;
  found.leaf = std::string(leaf);
  found.path = joinedPath(rules, found.folder, found.leaf);
  return STATUS_OK;
}

}  // namespace rosterprep::platform
