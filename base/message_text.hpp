// SPDX-License-Identifier: MIT
#pragma once
// The user's own text (a path, an option's value, a settings entry) as a message line shows it:
// every byte that is not printable ASCII (control characters, bytes of 0x80 and above) as \xHH
// (\n, \r and \t as such) and a backslash doubled, so that the message stays one line, sends the
// terminal nothing but text and says unambiguously which bytes the user gave.
#include <cstddef>
#include <string>
#include <string_view>

// `text` escaped; with `shown`, only its first `shown` bytes, then "..." when there were more.
std::string MessageEscaped(std::string_view text, std::size_t shown = std::string_view::npos);
// The same in double quotes, a quote inside escaped too: "a \"b\"".
std::string MessageQuoted(std::string_view text, std::size_t shown = std::string_view::npos);
