// The simulated PC's DOS names and paths (dos_names.h): drives and
// directories, the canonical form of a name (function 60h), devices by name,
// the current directory (function 47h).
#include "platform/sim/dos_names.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace sim {

namespace {

using pc::DosError;

// The entries are in capitals and carry no extension, so a name has to be upper-cased and cut at
// its dot before IsDeviceName compares it.
const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "LPT1", "LPT2", "LPT3", "COM1", "COM2"};

bool IsDeviceName(const std::string& base) {
  return std::any_of(std::begin(kDevices), std::end(kDevices),
                     [&](const char* d) { return base == d; });
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsInvalidNameChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return u < 0x20 || std::strchr("\"+,;:<=>[]|", c) != nullptr;
}

}  // namespace

// ---- Names -----------------------------------------------------------------

DosNames::DosNames() { currentDirs_['C'] = ""; }

// Works on the text alone: directories_ is not consulted, so a path through a directory nobody
// added still resolves. On an error canonical stays empty.
DosPath DosNames::Resolve(std::string_view in) const {
  DosPath r;
  std::string s(in);
  char drive = currentDrive_;
  size_t i = 0;
  // Each drive has its own current directory, so the drive must be settled before a relative name
  // is completed. The check also guarantees that the at(drive) below finds an entry.
  if (s.size() >= 2 && s[1] == ':') {
    drive = Upper(s[0]);
    i = 2;
    if (currentDirs_.find(drive) == currentDirs_.end()) {
      r.error = DosError::InvalidDrive;
      return r;
    }
  }
  std::string rest = s.substr(i);
  std::vector<std::string> parts;
  bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  // A relative name starts from the parts of the drive's current directory: with "DOCS\SUB"
  // current, "..\a.txt" pops SUB and ends as C:\DOCS\A.TXT.
  if (!absolute) {
    std::string cwd = currentDirs_.at(drive);
    std::string part;
    for (char c : cwd) {
      if (c == '\\') {
        parts.push_back(part);
        part.clear();
      } else {
        part.push_back(c);
      }
    }
    if (!part.empty()) parts.push_back(part);
  }
  // Split the rest on either slash.
  std::vector<std::string> comps;
  {
    std::string part;
    // Starting behind the leading slash keeps an absolute path from opening with an empty
    // component, which would be rejected below.
    for (size_t k = absolute ? 1 : 0; k < rest.size(); ++k) {
      char c = rest[k];
      if (c == '\\' || c == '/') {
        comps.push_back(part);
        part.clear();
      } else {
        part.push_back(c);
      }
    }
    comps.push_back(part);
    // A trailing separator names the directory itself.
    if (comps.size() > 1 && comps.back().empty()) comps.pop_back();
    // With nothing left to walk, "" and "C:" give the current directory and "C:\" gives the root.
    if (comps.size() == 1 && comps[0].empty()) comps.clear();
  }
  std::string deviceBase;
  for (size_t k = 0; k < comps.size(); ++k) {
    const std::string& c = comps[k];
    if (c == ".") continue;
    if (c == "..") {
      if (parts.empty()) {
        r.error = DosError::PathNotFound;
        return r;
      }
      parts.pop_back();
      continue;
    }
    // "." and ".." are already dealt with, so a leading dot here means a name without a base. An
    // empty component comes from a doubled slash inside the path.
    if (c.empty() || c[0] == '.' || std::any_of(c.begin(), c.end(), IsInvalidNameChar)) {
      r.error = DosError::PathNotFound;
      return r;
    }
    size_t dot = c.find('.');
    std::string base = c.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : c.substr(dot + 1);
    if (ext.find('.') != std::string::npos) {
      r.error = DosError::PathNotFound;
      return r;
    }
    std::transform(base.begin(), base.end(), base.begin(), Upper);
    std::transform(ext.begin(), ext.end(), ext.begin(), Upper);
    // Over-long parts are cut, not refused: "longfilename.html" becomes LONGFILE.HTM, so different
    // long names can share one canonical form.
    if (base.size() > 8) base.resize(8);
    if (ext.size() > 3) ext.resize(3);
    // Only the last component can name a device, and its extension doesn't count: "nul.txt" is
    // NUL, while CON in "CON\X" is an ordinary directory.
    if (k + 1 == comps.size()) deviceBase = base;
    parts.push_back(ext.empty() ? base : base + "." + ext);
  }
  if (!deviceBase.empty() && IsDeviceName(deviceBase)) {
    r.device = true;
    // PRN is another name of LPT1: one printer, one set of faults.
    r.deviceName = deviceBase == "LPT1" ? "PRN" : deviceBase;
    // The directory is dropped and a forward slash marks a device: "C:\DOCS\lpt1" gives C:/LPT1,
    // although deviceName says PRN.
    r.canonical = std::string(1, drive) + ":/" + deviceBase;
    return r;
  }
  r.canonical = std::string(1, drive) + ":\\";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k != 0) r.canonical += '\\';
    r.canonical += parts[k];
  }
  // 127 characters and the terminating NUL just fill the 128 bytes that TrueName writes to.
  if (r.canonical.size() > 127) {
    r.error = DosError::PathNotFound;
    r.canonical.clear();
  }
  return r;
}

// The root is its own parent, so a loop that climbs with this must stop at length 3.
std::string DosNames::ParentOf(const std::string& canonical) {
  size_t slash = canonical.rfind('\\');
  if (slash == std::string::npos || slash <= 2) return canonical.substr(0, 3);
  return canonical.substr(0, slash);
}

bool DosNames::IsDirectory(const std::string& dir) const {
  if (dir.size() == 3) return currentDirs_.count(dir[0]) != 0;  // "C:\"
  return directories_.count(dir) != 0;
}

// ---- Drives and directories ------------------------------------------------

void DosNames::AddDrive(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && currentDirs_.count(Upper(path[0])) == 0) {
    currentDirs_[Upper(path[0])] = "";
  }
}

void DosNames::AddDirectory(std::string_view path) {
  std::string s(path);
  // The drive has to exist first, or Resolve would answer InvalidDrive for a new letter.
  AddDrive(s);
  DosPath p = Resolve(s);
  if (p.error != DosError::None || p.device)
    throw std::invalid_argument("bad simulated directory: " + s);
  if (p.canonical.size() > 3) directories_[p.canonical] = true;
  AddDirectoriesAbove(p.canonical);
}

void DosNames::AddDirectoriesAbove(const std::string& canonical) {
  // For C:\A\B\C this records C:\A\B and then C:\A. Roots are left out because IsDirectory answers
  // for them from currentDirs_.
  for (std::string d = ParentOf(canonical); d.size() > 3; d = ParentOf(d)) directories_[d] = true;
}

void DosNames::SetCurrentDirectory(std::string_view path) {
  AddDirectory(path);
  DosPath p = Resolve(path);
  // AddDirectory has thrown for a bad name by now, so the canonical form starts with drive, colon
  // and backslash. Cutting those three leaves "" for a root. The current drive itself does not
  // change.
  currentDirs_[p.canonical[0]] = p.canonical.substr(3);
}

// ---- Functions -------------------------------------------------------------

DosError DosNames::CurrentDirectory(uint8_t drive, char* out64) const {
  // Drives count from 1 here: 1 is A:, 3 is C:.
  char d = drive == 0 ? currentDrive_ : static_cast<char>('A' + drive - 1);
  auto it = currentDirs_.find(d);
  if (it == currentDirs_.end()) return DosError::InvalidDrive;
  // At most 63 characters are copied, which leaves room for the NUL in the caller's 64 bytes.
  size_t n = std::min<size_t>(it->second.size(), 63);
  std::memcpy(out64, it->second.data(), n);
  out64[n] = 0;
  return DosError::None;
}

DosError DosNames::TrueName(const char* path, char* out128) const {
  DosPath p = Resolve(path);
  if (p.error != DosError::None) {
    out128[0] = 0;
    return p.error;
  }
  std::memcpy(out128, p.canonical.c_str(), p.canonical.size() + 1);
  return DosError::None;
}

}  // namespace sim
