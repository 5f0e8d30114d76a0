#include "cli_app.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>

#include "builder.h"
#include "cli_support.h"
#include "command_registry.h"

namespace selfdoc {
namespace {

// ---- Help text -------------------------------------------------------------

constexpr size_t kHelpWidth = 80;
constexpr size_t kHelpColumn = 30;  // where descriptions start

// Columns a UTF-8 text takes (one a character).
size_t Columns(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// `left`, then `text` from column `column` on, broken between words so that
// no line passes kHelpWidth; an explicit line break in the text starts a new
// line at the same column. A word longer than a line stands alone. With
// `gap`, a left part reaching the column puts the text on the next line.
std::string Entry(const std::string& left, const std::string& text, size_t column, bool gap = true) {
  std::string out = left;
  if (text.empty()) return out + "\n";
  size_t at = Columns(left);
  if (at + (gap ? 1 : 0) > column) {
    out += "\n";
    at = 0;
  }
  out.append(column - at, ' ');
  at = column;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \n", start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    if (!word.empty()) {
      if (at > column && at + 1 + Columns(word) > kHelpWidth) {
        out += "\n" + std::string(column, ' ');
        at = column;
      } else if (at > column) {
        out += ' ';
        ++at;
      }
      out += word;
      at += Columns(word);
    }
    if (end < text.size() && text[end] == '\n') {
      out += "\n" + std::string(column, ' ');
      at = column;
    }
    start = end + 1;
  }
  return out + "\n";
}

// Free text (descriptions, footers): each line wrapped at kHelpWidth, its
// continuation lines indented as the line itself is.
std::string Paragraphs(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) {
      out += "\n";
    } else {
      out += Entry(std::string(indent, ' '), line.substr(indent), indent, false);
    }
    start = end + 1;
  }
  return out;
}

// Help in two columns that fits an 80-column terminal: the option with the
// kind of value it takes, then its description and default.
class HelpFormatter final : public CLI::Formatter {
 public:
  HelpFormatter() {
    column_width(kHelpColumn);
    label("SUBCOMMAND", "COMMAND");
    label("SUBCOMMANDS", "COMMANDS");
  }

  // CLI::Formatter
  std::string make_option(const CLI::Option* opt, bool isPositional) const override {
    return Entry("  " + make_option_name(opt, isPositional) + make_option_opts(opt), make_option_desc(opt),
                 kHelpColumn);
  }
  std::string make_option_opts(const CLI::Option* opt) const override {
    if (opt->get_positional()) return "";
    if (!opt->get_option_text().empty()) return " " + opt->get_option_text();
    if (opt->get_type_size() == 0) return "";
    // The type name without the validators' descriptions CLI11 appends.
    std::string type = opt->get_type_name();
    return " " + type.substr(0, type.find(':'));
  }
  std::string make_option_desc(const CLI::Option* opt) const override {
    std::string desc = opt->get_description();
    if (!opt->get_positional() && !opt->get_default_str().empty()) {
      desc += " (default " + opt->get_default_str() + ")";
    }
    return desc;
  }
  std::string make_subcommand(const CLI::App* sub) const override {
    return Entry("  " + sub->get_display_name(), sub->get_description(), kHelpColumn);
  }
  std::string make_description(const CLI::App* app) const override {
    return Paragraphs(app->get_description());
  }
  std::string make_footer(const CLI::App* app) const override { return Paragraphs(app->get_footer()); }
};

// ---- Suggestions and usage errors ------------------------------------------

// Letters inserted, dropped, changed or swapped with their neighbour to
// turn one word into the other, letter case ignored.
size_t EditDistance(const std::string& a, const std::string& b) {
  auto low = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t change = low(a[i - 1]) == low(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && low(a[i - 1]) == low(b[j - 2]) && low(a[i - 2]) == low(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The subcommand of that name, or nullptr.
CLI::App* Command(CLI::App& app, const std::string& name) {
  for (CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (sub->check_name(name)) return sub;
  }
  return nullptr;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string DidYouMean(const std::string& word, const std::vector<std::string>& names) {
  std::string nearest = NearestName(word, names);
  return nearest.empty() ? "" : "; did you mean " + Quoted(nearest) + "?";
}

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(sub->get_name());
  }
  return names;
}

// Every name of every option of `app` ("-o", "--output", ...).
std::vector<std::string> OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* opt : app.get_options()) {
    for (const std::string& s : opt->get_snames()) names.push_back("-" + s);
    for (const std::string& l : opt->get_lnames()) names.push_back("--" + l);
  }
  return names;
}

bool IsOptionWord(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// The option an argument names: "--title=x" names "--title", "-ofile" "-o".
std::string OptionWord(const std::string& arg) {
  if (arg.rfind("--", 0) == 0) return arg.substr(0, arg.find('='));
  return arg.substr(0, 2);
}

// Looks for a word the command line does not know: an unknown command or
// an option the chosen command lacks. Gives the message naming it and the
// nearest known name, or "" when every word is known.
std::string UnknownWord(CLI::App& app, const std::vector<std::string>& args) {
  CLI::App* scope = &app;
  std::string where;
  bool valueNext = false;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (valueNext) {
      valueNext = false;
      continue;
    }
    if (IsOptionWord(arg)) {
      std::string word = OptionWord(arg);
      CLI::Option* opt = scope->get_option_no_throw(word);
      if (opt == nullptr) {
        return where + "unknown option " + Quoted(word) + DidYouMean(word, OptionNames(*scope));
      }
      valueNext = opt->get_type_size() != 0 && word == arg;
      continue;
    }
    if (scope == &app) {
      CLI::App* sub = Command(app, arg);
      if (sub == nullptr) return "unknown command " + Quoted(arg) + DidYouMean(arg, CommandNames(app));
      scope = sub;
      where = arg + ": ";
    }
  }
  return "";
}

// CLI11's message as one line, with the command it concerns in front.
std::string ParseErrorLine(CLI::App& app, const CLI::ParseError& e) {
  std::string what = e.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    // CLI11 lists the extra words last first.
    std::vector<std::string> words = CLI::detail::split(what.substr(what.find(':') + 2), ' ');
    std::reverse(words.begin(), words.end());
    what = (words.size() > 1 ? "unexpected arguments: " : "unexpected argument: ") + CLI::detail::join(words, " ");
  } else if (size_t missing = what.find(": 1 required "); missing != std::string::npos) {
    what = what.substr(0, missing) + " needs a value";
  }
  std::replace(what.begin(), what.end(), '\n', ' ');
  for (const CLI::App* sub : app.get_subcommands()) return sub->get_name() + ": " + what;
  return what;
}

// ---- The help command ------------------------------------------------------

void SetUpHelp(CLI::App& app) {
  auto topic = std::make_shared<std::string>();
  CLI::App* help = app.add_subcommand("help", "Show the help of selfdoc or of one of its commands");
  help->add_option("COMMAND", *topic, "The command to explain");
  help->callback([&app, topic] {
    if (topic->empty()) {
      std::cout << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
      return;
    }
    CLI::App* sub = Command(app, *topic);
    if (sub == nullptr) {
      throw UsageError("help: unknown command " + Quoted(*topic) + DidYouMean(*topic, CommandNames(app)));
    }
    std::cout << sub->help(app.get_name());
  });
}

}  // namespace

std::string NearestName(const std::string& word, const std::vector<std::string>& names) {
  std::string best;
  size_t bestDistance = 0;
  for (const std::string& name : names) {
    size_t d = EditDistance(word, name);
    if (best.empty() || d < bestDistance) best = name, bestDistance = d;
  }
  // A likely slip: up to a third of the word's letters wrong, at least one
  // in a word of three letters or more ("-x" is no slip for "-h").
  size_t letters = Columns(word.substr(std::min(word.find_first_not_of('-'), word.size())));
  size_t allowed = letters < 3 ? 0 : std::max<size_t>(1, letters / 3);
  return !best.empty() && bestDistance <= allowed ? best : "";
}

int RunCommandLine(int argc, char** argv) {
  CLI::App app{"Makes self-displaying documents for DOS: one executable that holds a text-mode viewer and the "
               "document's pages.",
               "selfdoc"};
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("-V,--version", "selfdoc " SELFDOC_VERSION);
  app.require_subcommand(1);
  app.footer("Run \"selfdoc help COMMAND\" (or \"selfdoc COMMAND --help\") for a command's options.");
  SetUpCommands(app);
  SetUpHelp(app);
  for (CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    sub->group("Commands");
    // Commands take the application's footer unless they set their own;
    // pointing to the commands' help belongs on the application's page only.
    if (sub->get_footer() == app.get_footer()) sub->footer("");
  }

  if (argc <= 1) {
    std::cerr << app.help();
    return 2;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help, --version
  } catch (const CLI::ParseError& e) {
    std::string unknown = UnknownWord(app, args);
    PrintError(unknown.empty() ? ParseErrorLine(app, e) : unknown);
    return 2;
  } catch (const UsageError& e) {
    PrintFailure(e);
    return 2;
  } catch (const std::exception& e) {
    PrintFailure(e);
    return 1;
  }
  return CommandStatus();
}

}  // namespace selfdoc
