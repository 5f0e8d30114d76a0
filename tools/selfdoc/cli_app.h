// The `selfdoc` command line as a whole: the application with its
// subcommands and `help`, help text wrapped to 80 columns, and every error
// turned into one line on standard error with the exit status of a Unix
// command (2 for a usage error, 1 for a failure).
#pragma once

#include <string>
#include <vector>

namespace selfdoc {

// Parses the arguments, runs the chosen subcommand and gives the exit status.
int RunCommandLine(int argc, char** argv);

// The name among `names` closest to `word` (edit distance, letter case
// ignored), or "" when none is close enough to be a likely misspelling.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);

}  // namespace selfdoc
