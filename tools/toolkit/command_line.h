// Parsing of command-line values shared by the toolkit's programs.
#ifndef PRESOLVE_TOOLS_TOOLKIT_COMMAND_LINE_H
#define PRESOLVE_TOOLS_TOOLKIT_COMMAND_LINE_H

#include <cerrno>
#include <cstdlib>
#include <string>

namespace presolve::toolkit {

// Reads a 32-bit integer written in decimal or as 0x hex; false when the text
// is not exactly such a number.
inline bool parseIntegerText(const std::string& text, long& value) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text.c_str(), &end, hex ? 16 : 10);
  return !text.empty() && *end == '\0' && errno == 0 && value >= -2147483647L &&
         value <= 2147483647L;
}

}  // namespace presolve::toolkit

#endif
