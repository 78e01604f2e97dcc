// SPDX-License-Identifier: MIT
#include "base/message_text.hpp"

namespace {
// `shown` counts bytes of the input, not of the result, so an escape is never cut in half.
std::string Escape(std::string_view text, std::size_t shown, bool inQuotes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text.substr(0, shown)) {
    // Where plain char is signed, a byte of 0x80 or more would otherwise index kHex below zero.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || (inQuotes && c == '"')) {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte >= 0x7f) {
      out += "\\x";
      // High digit first: byte 0x1b comes out as \x1b.
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  if (text.size() > shown) out += "...";
  return out;
}
}  // namespace

std::string MessageEscaped(std::string_view text, std::size_t shown) {
  return Escape(text, shown, false);
}

std::string MessageQuoted(std::string_view text, std::size_t shown) {
  // The outer quotes are added after escaping, so they stay bare, and the "..." of a cut text
  // falls inside them.
  return '"' + Escape(text, shown, true) + '"';
}
