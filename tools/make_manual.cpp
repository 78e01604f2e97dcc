// SPDX-License-Identifier: MIT
// make-manual TEMPLATE OUT VERSION DATE: the manual page, from its template and the same
// tables of options and keys that `--help` prints. The template's @OPTIONS@ and @KEYS@ lines
// become the tables; @VERSION@ and @DATE@ are filled in.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "control/usage_table.hpp"

namespace {
// Text as roff shows it: backslashes kept, a dash that starts an option (after a blank, an
// opening bracket or another dash) as a minus sign, and a leading dot or quote made harmless.
std::string Roff(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char before = i == 0 ? ' ' : text[i - 1];
    if (c == '\\')
      out += "\\e";
    else if (c == '-' && (before == ' ' || before == '(' || before == '-' || before == ','))
      out += "\\-";
    else
      out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// A tagged paragraph's text starts on the tag's line when the tag is narrower than the
// paragraph's indent (7 characters on a terminal): with a tag of 6, such as "--help", it would
// follow one blank after it and read as part of the tag. From that width on, the text starts on a
// line of its own, as it does anyway under a longer tag.
constexpr std::size_t kWidestBesideText = 5;

std::string Paragraph(const std::string& tagLine, std::size_t tagWidth, const std::string& text) {
  return ".TP\n" + tagLine + (tagWidth > kWidestBesideText ? "\n.br\n" : "\n") + Roff(text) + "\n";
}

// "--data DIR" as a tagged paragraph's tag: the option in bold, its argument in italics; an
// argument that may be left out, "--check-data [DIR]", in italics within its plain brackets.
std::string OptionTag(const std::string& option) {
  const auto space = option.find(' ');
  if (space == std::string::npos) return ".B " + Roff(option);
  const std::string name = Roff(option.substr(0, space)), value = option.substr(space + 1);
  if (value.size() > 2 && value.front() == '[' && value.back() == ']')
    return "\\fB" + name + "\\fR [\\fI" + Roff(value.substr(1, value.size() - 2)) + "\\fR]";
  return ".BI \"" + name + " \" " + Roff(value);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make-manual TEMPLATE OUT VERSION DATE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make-manual: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  std::ostringstream options, keys;
  for (const OptionHelp& o : kOptionHelp)
    options << Paragraph(OptionTag(o.option), std::string(o.option).size(), o.text);
  for (const KeyHelp& k : kKeyHelp)
    keys << Paragraph(".B " + Roff(k.keys), std::string(k.keys).size(), k.text);
  std::string opts = options.str(), ks = keys.str();
  opts.pop_back();
  ks.pop_back();
  page = Replace(page, "@OPTIONS@", opts);
  page = Replace(page, "@KEYS@", ks + "\n.PP");
  page = Replace(page, "@VERSION@", argv[3]);
  page = Replace(page, "@DATE@", argv[4]);

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-manual: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
