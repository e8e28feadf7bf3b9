// A command-line option as dhbatch reads it: "--name" or "--name=value", its value the next
// argument when it came without "=".
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace datehunt::batch {

// A command-line option as given: "--name" or "--name=value".
struct OptionArg {
  std::string name;
  std::string value;
  bool inline_value = false;  // the value came after "="
};
// ARG split at its first "=" when it is a long option.
OptionArg SplitOptionArg(const std::string& arg);
// Gives OPTION, when it came without "=", the next argument as its value (I moves past it);
// false, with "NAME needs a value" in ERROR, when there is none.
bool TakeOptionValue(const std::vector<std::string>& args, size_t& i, OptionArg& option,
                     std::string& error);

// Joins PARTS; kept apart from operator+ chains, which GCC 12 at -O3 misreads as overlapping
// copies (-Wrestrict).
std::string Join(std::initializer_list<std::string_view> parts);

}  // namespace datehunt::batch
