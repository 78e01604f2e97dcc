// SPDX-License-Identifier: MIT
// The command line's one table: the parser takes what it lists, --help and the manual page print
// it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "control/usage_table.hpp"

TEST(Options, EveryOptionTheParserKnowsHasItsEntryAndNoNameTwoMeanings) {
  std::set<int> listed;
  std::set<std::string> names;
  for (const OptionHelp& o : kOptionHelp) {
    listed.insert(static_cast<int>(o.id));
    const std::string_view option = o.option;
    const std::string name(option.substr(0, option.find(' ')));
    EXPECT_EQ(name.rfind("--", 0), 0u) << o.option;
    // The one option with two entries: --record FILE and --record DIR/.
    if (o.id != OptionId::kRecord) {
      EXPECT_TRUE(names.insert(name).second) << name;
    }
  }
  for (int id = 0; id < static_cast<int>(OptionId::kCount); ++id)
    EXPECT_TRUE(listed.count(id)) << "option " << id << " has no entry";
}
