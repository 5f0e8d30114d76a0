// selfdoc info: a document's trailer fields and page statistics.
#include <cstdio>
#include <iostream>
#include <memory>

#include "builder.h"
#include "cli_support.h"
#include "command_registry.h"

namespace selfdoc {
namespace {

std::string Trimmed(const char* field, size_t size) {
  std::string s(field, size);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string Hex(uint16_t v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*Xh", width, v);
  return buf;
}

std::string Flag(uint16_t v) { return v ? "yes" : "no"; }

void PrintInfo(const std::string& path, uint64_t fileBytes, const DocumentContents& doc) {
  const DocumentTrailer& t = doc.trailer;
  size_t storedLines = 0, emptyLines = 0, textChars = 0, encodedBytes = 0;
  size_t largestBlock = 0, largestBlockPage = 0, longestLine = 0, longestPage = 0,
         longestLineNo = 0;
  size_t hiddenLines = 0;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    storedLines += doc.pages[p].size();
    encodedBytes += doc.index[p].BlockLength;
    if (doc.index[p].BlockLength > largestBlock)
      largestBlock = doc.index[p].BlockLength, largestBlockPage = p + 1;
    for (size_t k = 0; k < doc.pages[p].size(); ++k) {
      size_t n = doc.pages[p][k].size();
      textChars += n;
      if (n == 0) ++emptyLines;
      if (n > kMaxVisibleLineChars) ++hiddenLines;
      if (n > longestLine) longestLine = n, longestPage = p + 1, longestLineNo = k + 1;
    }
  }
  // The text as a file of CR LF lines, the raw size the stored form saves on.
  const size_t rawBytes = textChars + 2 * storedLines;
  auto& out = std::cout;
  out << "File:            " << path << " (" << ByteCount(fileBytes) << ")\n";
  out << "Program image:   " << ByteCount(doc.imageBytes) << "\n";
  out << "FileName:        \"" << Cp437ToUtf8(Trimmed(t.FileName, sizeof t.FileName)) << "\"\n";
  out << "Title1:          \"" << Cp437ToUtf8(Trimmed(t.Title1, sizeof t.Title1)) << "\"\n";
  out << "Title2:          \"" << Cp437ToUtf8(Trimmed(t.Title2, sizeof t.Title2)) << "\"\n";
  out << "IndexPosition:   " << t.IndexPosition << "\n";
  out << "PageCount:       " << t.PageCount;
  if (t.PageCount > kMaxNamedPages) {
    out << " (over " << kMaxNamedPages
        << ": the page prompt and print dialog cannot name the later pages)";
  }
  out << "\n";
  out << "LinesPerPage:    " << t.LinesPerPage << "\n";
  out << "PrintMargin:     " << t.PrintMargin << "\n";
  out << "MonoAttr:        " << Hex(t.MonoAttr, 2) << "\n";
  out << "ColorAttr:       " << Hex(t.ColorAttr, 2) << "\n";
  out << "BackgroundAttr:  " << Hex(t.BackgroundAttr, 2) << "\n";
  out << "StartInViewer:   " << Flag(t.StartInViewer) << "\n";
  out << "PrintAllowed:    " << Flag(t.PrintAllowed) << "\n";
  out << "ResidentAllowed: " << Flag(t.ResidentAllowed) << "\n";
  out << "SeparatorRule:   " << Flag(t.SeparatorRule) << "\n";
  out << "PageRoom:        " << t.PageRoom;
  // What a half of the viewer's page window holds (format::PageTextRoom):
  // the recorded room or 154 characters a line, within one segment beside
  // the page's line ends.
  const bool recorded = t.PageRoom != 0;
  const uint32_t wanted = recorded ? t.PageRoom : uint32_t{t.LinesPerPage} * format::kMaxLineChars;
  const bool capped = doc.pageRoom < wanted;
  const std::string segment =
      "64 KB less 2 bytes for each of " + std::to_string(t.LinesPerPage) + " lines";
  const std::string cuts = "page " + std::to_string(doc.cutPage) +
                           (recorded ? " needs " : " holds ") + std::to_string(doc.cutPageNeeds) +
                           ": the viewer cuts its text there";
  if (!recorded) {
    out << " (not recorded: the viewer keeps room for 154 characters a line";
    if (capped) out << ", within " << segment << ": " << doc.pageRoom;
    out << ", and reads each page into a buffer of its own)";
    if (doc.cutPage != 0) out << ", but " << cuts;
  } else if (capped) {
    out << " bytes, but the viewer's page window holds only " << doc.pageRoom << " (" << segment
        << ")";
    out << (doc.cutPage != 0 ? " and " + cuts : "; every page fits");
  } else if (doc.cutPage != 0) {
    out << " bytes, but " << cuts;
  } else {
    out << " bytes (each half of the viewer's page window: a page's codes are read into its end"
           " and expanded from its start)";
  }
  out << "\n";
  out << "Stored lines:    " << storedLines << " (" << emptyLines << " empty)\n";
  out << "Text:            " << textChars << " characters, " << ByteCount(rawBytes)
      << " as CR LF text\n";
  char ratio[32];
  std::snprintf(
      ratio, sizeof ratio, "%.1f%%",
      rawBytes ? 100.0 * static_cast<double>(encodedBytes) / static_cast<double>(rawBytes) : 0.0);
  out << "Page blocks:     " << ByteCount(encodedBytes) << " (" << ratio << " of the text)\n";
  out << "Largest block:   " << ByteCount(largestBlock) << " (page " << largestBlockPage << ")\n";
  if (longestLine > 0) {
    out << "Longest line:    " << longestLine << " characters (page " << longestPage << ", line "
        << longestLineNo << ")\n";
  }
  if (hiddenLines > 0) {
    out << "Hidden text:     " << hiddenLines << (hiddenLines == 1 ? " line is" : " lines are")
        << " longer than " << kMaxVisibleLineChars
        << " characters and cannot be fully seen on screen\n";
  }
}

void SetUpInfo(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  CLI::App* info =
      app.add_subcommand("info", "Show a document's trailer fields and page statistics");
  info->add_option("FILE", *path, "Document to read (- for standard input)")->required();
  info->callback([path] {
    DocumentFile file = ReadDocumentFile(*path);
    PrintInfo(*path, file.fileBytes, file.contents);
  });
}

const CommandRegistration registration("info", SetUpInfo);

}  // namespace
}  // namespace selfdoc
