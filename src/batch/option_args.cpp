/*
 * Cuts one command-line argument into name and value, fetching the value from the next argument
 * when no "=" gave it.
 */
#include "batch/option_args.h"

namespace datehunt::batch {

OptionArg SplitOptionArg(const std::string& arg) {
  OptionArg option{arg, {}, false};
  // "--a=b=c" gives the name "--a" and the value "b=c"; "x=y" stays whole as a name, lacking the
  // leading "--".
  if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
    option = {arg.substr(0, eq), arg.substr(eq + 1), true};
  }
  return option;
}

bool TakeOptionValue(const std::vector<std::string>& args, size_t& i, OptionArg& option,
                     std::string& error) {
  if (option.inline_value) return true;
  if (i + 1 >= args.size()) {
    error = option.name + " needs a value";
    return false;
  }
  option.value = args[++i];
  return true;
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

}  // namespace datehunt::batch
