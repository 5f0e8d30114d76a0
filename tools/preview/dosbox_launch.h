// `selfdoc run`: opens a document in a DOSBox window. The document is
// copied into a fresh temporary folder under a DOS name, the folder is
// mounted as drive C: and the program started from a generated conf; the
// folder is removed when DOSBox ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace preview {

struct DosBoxOptions {
  std::string dosbox;               // the program to run; empty: "dosbox" on PATH
  std::string machine = "svga_s3";  // DOSBox's machine= (hercules, cga, ega, vgaonly, ...)
  std::string cycles = "auto";      // DOSBox's cycles=
  bool stayAtPrompt = false;        // keep DOSBox open at the DOS prompt afterwards
  std::string captures;  // folder for DOSBox's screenshots (Ctrl+F5); empty: the temporary one
  bool verbose = false;  // let DOSBox's own output through to the terminal
};

// Why a value cannot be given to DOSBox, or "" when it can; checked before
// DOSBox starts, since DOSBox takes a value it does not know for its
// default and says so only in its own output. The machine type must be one
// of DOSBox's (hercules, cga, tandy, pcjr, ega, vgaonly, svga_s3,
// svga_et3000, svga_et4000, svga_paradise, vesa_nolfb, vesa_oldvbe); the
// cycles auto, max or a positive whole number (both in any letter case,
// given back in lower case); the captures folder one that exists.
std::string MachineProblem(std::string& machine);
std::string CyclesProblem(std::string& cycles);
std::string CapturesProblem(const std::string& folder);

// The 8.3 name the document gets on drive C:, from the host file's stem as
// pack derives stored names (upper case, cut to 8, characters DOS refuses
// as "_"), then ".EXE".
std::string DosNameFor(const std::string& hostPath);

// The conf file's text for a document copied to `folder` as `dosName`.
std::string DosBoxConf(const std::string& folder, const std::string& dosName,
                       const std::string& captures, const DosBoxOptions& options);

// The program's full path: an explicit one if it is executable, else the
// first "dosbox" in the folders of PATH. Nothing when there is none.
std::optional<std::string> FindDosBox(const std::string& explicitPath);

struct LaunchOutcome {
  int status = 0;       // DOSBox's exit status, 1 when it could not start, 128 + n after signal n
  std::string message;  // why, for standard error; empty on success
};

// Checks the document, then DOSBox and the display, and runs the document;
// waits for DOSBox to end. SIGINT, SIGTERM and SIGHUP end DOSBox; the
// temporary folder is removed on every way out.
LaunchOutcome RunInDosBox(const std::string& documentPath, const DosBoxOptions& options);

}  // namespace preview
