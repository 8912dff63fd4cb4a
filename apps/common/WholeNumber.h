#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>

namespace apps {

// A seed is written as plain digits; a sign or anything else is refused
// rather than wrapped round.
inline const CLI::Validator kWholeNumber(
    [](std::string& text) -> std::string {
      const bool digits = !text.empty() && text.size() <= 20 &&
                          std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
      return digits ? std::string{} : "must be a whole number, 0 or more";
    },
    "N");

}  // namespace apps
