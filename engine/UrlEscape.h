#pragma once

#include <string>
#include <string_view>

namespace engine {

// The form encoding of URLs (application/x-www-form-urlencoded): the text's
// UTF-8 bytes, ASCII letters, digits and "*-._" as they are, a space as "+",
// every other byte as "%" and two upper-case hexadecimal digits.
std::string EscapeUrlForm(std::string_view text);

}  // namespace engine
