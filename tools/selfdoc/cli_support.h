// What the subcommands share: whole-file reads, all-or-nothing writes,
// option definitions with their checks, and the messages on standard error.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "builder.h"

namespace selfdoc {

// A command line the command cannot act on (a bad option value, a missing
// argument): reported like any failure, but with exit status 2.
class UsageError : public BuildError {
 public:
  using BuildError::BuildError;
};

// "selfdoc: MESSAGE" and "selfdoc: warning: MESSAGE" on standard error, as
// one line: control characters in the message are shown as U+XXXX.
void PrintError(const std::string& message);
void PrintWarning(const std::string& message);
void PrintNote(const std::string& message);  // "selfdoc: MESSAGE" for what is not an error
std::string OneLine(const std::string& message);
// "selfdoc: HEADLINE" and each detail on a line of its own below it; each
// line shows its own control characters as U+XXXX, so only the program
// breaks lines.
void PrintLines(const std::string& headline, const std::vector<std::string>& details);
// A failure as PrintError shows it, with a BuildError's details below it.
void PrintFailure(const std::exception& e);

// An option taking one of a fixed set of names (letter case ignored), shown
// in the help as "cut|error|wrap"; any other value is a usage error naming
// the choices.
template <typename T>
CLI::Option* AddChoiceOption(CLI::App* app, const std::string& name, T& value,
                             std::vector<std::pair<std::string, T>> choices, const std::string& description) {
  std::string names;
  for (const auto& choice : choices) names += (names.empty() ? "" : "|") + choice.first;
  auto find = [choices](std::string text) -> const T* {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& choice : choices) {
      if (choice.first == text) return &choice.second;
    }
    return nullptr;
  };
  CLI::Option* opt = app->add_option_function<std::string>(
      name, [&value, find](const std::string& text) { value = *find(text); }, description);
  opt->check(CLI::Validator(
      [find, names](std::string& text) {
        return find(text) != nullptr ? std::string() : "\"" + text + "\" is none of " + names;
      },
      ""));
  opt->type_name(names);
  return opt;
}

// A whole-number option in low..high, shown in the help as "low..high"; a
// value outside is a usage error saying so.
template <typename T>
CLI::Option* AddNumberOption(CLI::App* app, const std::string& name, T& value, T low, T high,
                             const std::string& description) {
  std::string range = std::to_string(low) + ".." + std::to_string(high);
  CLI::Option* opt = app->add_option(name, value, description);
  opt->check(CLI::Validator(
      [low, high, range](std::string& text) {
        size_t used = 0;
        long long n = 0;
        try {
          n = std::stoll(text, &used);
        } catch (const std::exception&) {
          used = 0;
        }
        if (used == 0 || used != text.size()) return "\"" + text + "\" is not a whole number " + range;
        if (n < static_cast<long long>(low) || n > static_cast<long long>(high)) {
          return text + " is outside " + range;
        }
        return std::string();
      },
      ""));
  opt->type_name(range);
  opt->capture_default_str();
  return opt;
}

// The whole file, or standard input for "-". Throws BuildError
// ("NAME: cannot read: reason"), also when it holds more than maxBytes
// ("NAME: tooLarge (at most N bytes)"), which is found before it is read.
std::string ReadWholeFile(const std::string& path, uint64_t maxBytes = UINT64_MAX,
                          const std::string& tooLarge = "too large");

// Refuses, before any work is done, an output that would replace the input
// (the same file, by device and inode, however named or linked), an output
// in a folder that cannot be written, or, without force, a read-only file.
// Throws UsageError, whose hint names `option`, the command's option for
// the output, and `forceOption`, the one that replaces a read-only file
// ("" when the command has none).
void CheckOutputPath(const std::string& output, const std::string& input, bool force,
                     const std::string& option = "-o", const std::string& forceOption = "--force");

// Writes the bytes to a temporary file beside path and renames it over path
// only once everything is written and closed, so a failure leaves no output
// and no partial file; "-" writes to standard output. A file replaced keeps
// its mode; a symbolic link is written through (the file it leads to is
// replaced, the link stays). Throws BuildError.
void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

// A byte value written as decimal ("31"), C hexadecimal ("0x1F") or
// assembler hexadecimal ("1Fh"). Throws UsageError naming the option.
uint16_t ParseByteValue(const std::string& option, const std::string& text);

// The last part of a path ("out/MANUAL.EXE" gives "MANUAL.EXE").
std::string BaseName(const std::string& path);

}  // namespace selfdoc
