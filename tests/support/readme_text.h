// The README's own commands, read word for word, so that the tests run what a user is told.
#pragma once

#include <string>

// The first indented command line of the README's "## section" that contains `part` (without
// its indent), or "".
std::string readmeCommand(const std::string& section, const std::string& part);
