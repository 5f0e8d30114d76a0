// The simulated PC's DOS: names, files and devices with injected faults,
// the critical-error interrupt, memory control blocks and program exit.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/sim/machine.h"

namespace sim {

namespace {

using pc::DosError;

constexpr uint32_t kMaxFileBytes = 64u << 20;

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

bool HasWildcard(const std::string& s) { return s.find_first_of("?*") != std::string::npos; }

// Whether a fault numbered from `at` on, `repeat` times (0 = for ever),
// fires on call number n.
bool Fires(uint32_t at, uint32_t repeat, uint32_t n) {
  if (at == 0 || n < at) return false;
  return repeat == 0 || n - at < repeat;
}

}  // namespace

// ---- Names ------------------------------------------------------------------

// Canonicalises a name as function 60h does. Errors: 15 for an unknown
// drive, 3 for a malformed path (an empty or invalid part, ".." above the
// root, a result longer than 127 characters).
Machine::Path Machine::Resolve(std::string_view in) const {
  Path r;
  std::string s(in);
  char drive = currentDrive_;
  size_t i = 0;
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
    if (base.size() > 8) base.resize(8);
    if (ext.size() > 3) ext.resize(3);
    if (k + 1 == comps.size()) deviceBase = base;
    parts.push_back(ext.empty() ? base : base + "." + ext);
  }
  if (!deviceBase.empty() && IsDeviceName(deviceBase)) {
    r.device = true;
    // PRN is another name of LPT1: one printer, one set of faults.
    r.deviceName = deviceBase == "LPT1" ? "PRN" : deviceBase;
    r.canonical = std::string(1, drive) + ":/" + deviceBase;
    return r;
  }
  r.canonical = std::string(1, drive) + ":\\";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k != 0) r.canonical += '\\';
    r.canonical += parts[k];
  }
  if (r.canonical.size() > 127) {
    r.error = DosError::PathNotFound;
    r.canonical.clear();
  }
  return r;
}

std::optional<std::string> Machine::TrueName(std::string_view path) const {
  Path p = Resolve(path);
  if (p.error != DosError::None) return std::nullopt;
  return p.canonical;
}

std::string Machine::ParentOf(const std::string& canonical) {
  size_t slash = canonical.rfind('\\');
  if (slash == std::string::npos || slash <= 2) return canonical.substr(0, 3);
  return canonical.substr(0, slash);
}

bool Machine::DirectoryExists(const std::string& dir) const {
  if (dir.size() == 3) return currentDirs_.count(dir[0]) != 0;  // "C:\"
  return directories_.count(dir) != 0;
}

// ---- Set-up of the file system ----------------------------------------------

void Machine::AddDirectory(std::string_view path) {
  std::string s(path);
  if (s.size() >= 2 && s[1] == ':' && currentDirs_.count(Upper(s[0])) == 0) {
    currentDirs_[Upper(s[0])] = "";
  }
  Path p = Resolve(s);
  if (p.error != DosError::None || p.device) throw std::invalid_argument("bad simulated directory: " + s);
  for (std::string d = p.canonical; d.size() > 3; d = ParentOf(d)) directories_[d] = true;
}

void Machine::AddFile(std::string_view path, std::string_view contents, uint8_t attribute) {
  std::string s(path);
  if (s.size() >= 2 && s[1] == ':' && currentDirs_.count(Upper(s[0])) == 0) {
    currentDirs_[Upper(s[0])] = "";
  }
  Path p = Resolve(s);
  if (p.error != DosError::None || p.device || p.canonical.size() <= 3) {
    throw std::invalid_argument("bad simulated file name: " + s);
  }
  for (std::string d = ParentOf(p.canonical); d.size() > 3; d = ParentOf(d)) directories_[d] = true;
  files_[p.canonical] = File{std::string(contents), attribute};
}

bool Machine::AddHostFile(std::string_view path, const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return false;
  std::ostringstream data;
  data << in.rdbuf();
  AddFile(path, data.str());
  return true;
}

bool Machine::HasFile(std::string_view path) const {
  Path p = Resolve(path);
  return p.error == DosError::None && files_.count(p.canonical) != 0;
}

std::string Machine::FileContents(std::string_view path) const {
  Path p = Resolve(path);
  auto it = files_.find(p.canonical);
  return it == files_.end() ? std::string() : it->second.data;
}

uint8_t Machine::FileAttribute(std::string_view path) const {
  Path p = Resolve(path);
  auto it = files_.find(p.canonical);
  return it == files_.end() ? 0 : it->second.attribute;
}

void Machine::RemoveFile(std::string_view path) {
  Path p = Resolve(path);
  files_.erase(p.canonical);
}

void Machine::SetFaults(std::string_view path, const FileFaults& faults) {
  Path p = Resolve(path);
  if (p.error != DosError::None) throw std::invalid_argument("bad simulated file name: " + std::string(path));
  faults_[FaultKey(p)] = FaultState{faults, 0, 0, 0};
}

void Machine::SetCurrentDirectory(std::string_view path) {
  AddDirectory(path);
  Path p = Resolve(path);
  currentDirs_[p.canonical[0]] = p.canonical.substr(3);
}

void Machine::SetCurrentDrive(char letter) {
  char d = Upper(letter);
  if (currentDirs_.count(d) == 0) throw std::invalid_argument("no simulated drive " + std::string(1, d));
  currentDrive_ = d;
}

std::string Machine::DeviceOutput(std::string_view device) const {
  auto it = deviceOutput_.find(std::string(device));
  return it == deviceOutput_.end() ? std::string() : it->second;
}

size_t Machine::OpenHandleCount() const {
  return static_cast<size_t>(std::count_if(std::begin(handles_), std::end(handles_),
                                           [](const Handle& h) { return h.kind != HandleKind::Free; }));
}

// Files by canonical name; devices by device name, whatever drive or
// directory they were named in.
std::string Machine::FaultKey(const Path& p) { return p.device ? p.deviceName : p.canonical; }

Machine::FaultState* Machine::FaultsFor(const std::string& canonical) {
  auto it = faults_.find(canonical);
  return it == faults_.end() ? nullptr : &it->second;
}

// ---- Critical-error interrupt -----------------------------------------------

// DOS calls INT 24h with AH bit 0 set for a write and the error in DI
// (02h: drive not ready); the handler answers in AL: 0 ignore, 1 retry,
// 2 abort, 3 fail. Only "ignore" lets the call go on; every other answer
// ends it with error 83 (the simulated drive never becomes ready, and the
// program under test never asks for an abort).
bool Machine::RaiseCriticalError(bool writing) {
  Registers r;
  r.ax = writing ? 0x0100 : 0x0000;
  r.di = 0x0002;
  Interrupt(0x24, r);
  return r.al() == 0;
}

// ---- Program and drive ------------------------------------------------------

DosError Machine::DosCurrentDirectory(uint8_t drive, char* out64) {
  char d = drive == 0 ? currentDrive_ : static_cast<char>('A' + drive - 1);
  auto it = currentDirs_.find(d);
  if (it == currentDirs_.end()) return DosError::InvalidDrive;
  size_t n = std::min<size_t>(it->second.size(), 63);
  std::memcpy(out64, it->second.data(), n);
  out64[n] = 0;
  return DosError::None;
}

[[noreturn]] void Machine::DosExit(uint8_t code) {
  exitCode_ = code;
  // DOS closes every handle of the ending program.
  for (Handle& h : handles_) h = Handle{};
  throw ProgramExit{code};
}

// ---- Handles ----------------------------------------------------------------

Machine::Handle* Machine::HandleAt(uint16_t handle) {
  if (handle >= kHandleCount || handles_[handle].kind == HandleKind::Free) return nullptr;
  return &handles_[handle];
}

int Machine::FreeHandle() const {
  for (int i = 0; i < kHandleCount; ++i) {
    if (handles_[i].kind == HandleKind::Free) return i;
  }
  return -1;
}

DosError Machine::OpenPath(const Path& p, uint8_t mode, uint16_t& handle) {
  int h = FreeHandle();
  if (h < 0) return DosError::TooManyOpenFiles;
  Handle& slot = handles_[h];
  slot = Handle{};
  slot.mode = mode;
  if (p.device) {
    slot.name = p.deviceName;
    if (p.deviceName == "CON") slot.kind = HandleKind::Con;
    else if (p.deviceName == "NUL") slot.kind = HandleKind::Nul;
    else if (p.deviceName == "PRN") slot.kind = HandleKind::Printer;
    else slot.kind = HandleKind::Device;
  } else {
    slot.kind = HandleKind::File;
    slot.name = p.canonical;
  }
  handle = static_cast<uint16_t>(h);
  return DosError::None;
}

DosError Machine::DosOpen(const char* path, uint8_t mode, uint16_t& handle) {
  Path p = Resolve(path);
  if (p.error != DosError::None) return p.error == DosError::InvalidDrive ? DosError::PathNotFound : p.error;
  if (FaultState* f = FaultsFor(FaultKey(p)); f != nullptr && f->faults.openError != DosError::None) {
    return f->faults.openError;
  }
  const uint8_t access = mode & 0x07;
  if (access > 2) return DosError::InvalidAccessCode;
  if (p.device) return OpenPath(p, access, handle);
  if (HasWildcard(p.canonical)) return DosError::FileNotFound;
  auto it = files_.find(p.canonical);
  if (it == files_.end()) {
    if (directories_.count(p.canonical) != 0 || p.canonical.size() == 3) return DosError::AccessDenied;
    return DirectoryExists(ParentOf(p.canonical)) ? DosError::FileNotFound : DosError::PathNotFound;
  }
  if (access != 0 && (it->second.attribute & 0x01) != 0) return DosError::AccessDenied;
  return OpenPath(p, access, handle);
}

DosError Machine::DosCreate(const char* path, uint16_t attribute, uint16_t& handle) {
  Path p = Resolve(path);
  if (p.error != DosError::None) return p.error == DosError::InvalidDrive ? DosError::PathNotFound : p.error;
  if (FaultState* f = FaultsFor(FaultKey(p)); f != nullptr && f->faults.openError != DosError::None) {
    return f->faults.openError;
  }
  if (p.device) return OpenPath(p, 2, handle);
  if (HasWildcard(p.canonical)) return DosError::PathNotFound;
  if (directories_.count(p.canonical) != 0 || p.canonical.size() == 3) return DosError::AccessDenied;
  if (!DirectoryExists(ParentOf(p.canonical))) return DosError::PathNotFound;
  auto it = files_.find(p.canonical);
  if (it != files_.end() && (it->second.attribute & 0x01) != 0) return DosError::AccessDenied;
  if (FreeHandle() < 0) return DosError::TooManyOpenFiles;
  files_[p.canonical] = File{std::string(), static_cast<uint8_t>(attribute & 0x27)};
  return OpenPath(p, 2, handle);
}

DosError Machine::DosClose(uint16_t handle) {
  Handle* h = HandleAt(handle);
  if (h == nullptr) return DosError::InvalidHandle;
  *h = Handle{};
  return DosError::None;
}

DosError Machine::ReadBytes(uint16_t handle, uint16_t count, std::string& data, uint16_t& got) {
  ++counters_.readCalls;
  data.clear();
  got = 0;
  Handle* h = HandleAt(handle);
  if (h == nullptr) return DosError::InvalidHandle;
  if (h->mode == 1) return DosError::AccessDenied;
  FaultState* f = FaultsFor(h->name);
  uint16_t limit = count;
  if (f != nullptr) {
    uint32_t n = ++f->reads;
    if (Fires(f->faults.criticalReadAt, f->faults.criticalReadRepeat, n)) {
      if (!RaiseCriticalError(false)) return DosError::FailOnCriticalError;
      // "Ignore": DOS reports the transfer as done.
      got = count;
      if (h->kind == HandleKind::File) h->position += count;
      return DosError::None;
    }
    if (Fires(f->faults.readErrorAt, f->faults.readErrorRepeat, n)) return f->faults.readError;
    if (f->faults.maxBytesPerRead != 0) limit = std::min(limit, f->faults.maxBytesPerRead);
  }
  if (h->kind != HandleKind::File) return DosError::None;  // devices and stdin: end of input
  const std::string& file = files_[h->name].data;
  if (h->position < file.size()) {
    size_t n = std::min<size_t>(limit, file.size() - h->position);
    data.assign(file, h->position, n);
  }
  h->position += static_cast<uint32_t>(data.size());
  got = static_cast<uint16_t>(data.size());
  counters_.bytesRead += data.size();
  return DosError::None;
}

// CX bytes into the program's near buffer, or into far memory at DS:DX.
DosError Machine::DosRead(uint16_t handle, Registers& r, uint16_t& got) {
  std::string data;
  DosError err = ReadBytes(handle, r.cx, data, got);
  if (r.nearOut != nullptr) {
    if (!data.empty()) std::memcpy(r.nearOut, data.data(), data.size());
    return err;
  }
  for (size_t i = 0; i < data.size(); ++i) {
    memory_[Linear(r.ds, static_cast<uint16_t>(r.dx + i))] = static_cast<uint8_t>(data[i]);
  }
  return err;
}

DosError Machine::DosWrite(uint16_t handle, const void* src, uint16_t count, uint16_t& written) {
  ++counters_.writeCalls;
  written = 0;
  Handle* h = HandleAt(handle);
  if (h == nullptr) return DosError::InvalidHandle;
  if (h->mode == 0) return DosError::AccessDenied;
  FaultState* f = FaultsFor(h->name);
  uint32_t allowed = count;
  if (f != nullptr) {
    uint32_t n = ++f->writes;
    if (Fires(f->faults.criticalWriteAt, f->faults.criticalWriteRepeat, n)) {
      if (!RaiseCriticalError(true)) return DosError::FailOnCriticalError;
      written = count;  // "ignore": reported as written, nothing stored
      if (h->kind == HandleKind::File) h->position += count;
      return DosError::None;
    }
    if (Fires(f->faults.writeErrorAt, f->faults.writeErrorRepeat, n)) return f->faults.writeError;
    if (f->faults.diskFullAfter >= 0) {
      int64_t room = std::max<int64_t>(0, f->faults.diskFullAfter - f->written);
      allowed = static_cast<uint32_t>(std::min<int64_t>(allowed, room));
    }
  }
  const char* bytes = static_cast<const char*>(src);
  switch (h->kind) {
    case HandleKind::Stdout:
    case HandleKind::Stdin:  // handle 0 is the console opened for both
    case HandleKind::Con:
      stdout_.append(bytes, allowed);
      break;
    case HandleKind::Stderr:
      stderr_.append(bytes, allowed);
      break;
    case HandleKind::Printer:
      printer_.append(bytes, allowed);
      break;
    case HandleKind::Device:
      deviceOutput_[h->name].append(bytes, allowed);
      break;
    case HandleKind::Nul:
      break;
    case HandleKind::File: {
      std::string& file = files_[h->name].data;
      if (count == 0) {
        // A write of no bytes sets the file's end at the position.
        if (h->position <= kMaxFileBytes) file.resize(h->position, '\0');
        return DosError::None;
      }
      if (h->position >= kMaxFileBytes) {
        allowed = 0;
      } else {
        allowed = std::min<uint32_t>(allowed, kMaxFileBytes - h->position);
      }
      if (allowed != 0) {
        if (file.size() < h->position) file.resize(h->position, '\0');
        file.replace(h->position, std::min<size_t>(allowed, file.size() - h->position), bytes, allowed);
        h->position += allowed;
      }
      break;
    }
    case HandleKind::Free:
      break;
  }
  if (f != nullptr) f->written += allowed;
  counters_.bytesWritten += allowed;
  written = static_cast<uint16_t>(allowed);
  return DosError::None;
}

DosError Machine::DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t& pos) {
  Handle* h = HandleAt(handle);
  if (h == nullptr) return DosError::InvalidHandle;
  if (whence > 2) return DosError::InvalidFunction;
  if (h->kind != HandleKind::File) {
    pos = 0;
    return DosError::None;
  }
  uint32_t base = 0;
  if (whence == 1) base = h->position;
  if (whence == 2) base = static_cast<uint32_t>(files_[h->name].data.size());
  // CX:DX is added with 32-bit wrap-around: a negative offset moves back.
  h->position = base + offset;
  pos = h->position;
  return DosError::None;
}

DosError Machine::DosTrueName(const char* path, char* out128) {
  Path p = Resolve(path);
  if (p.error != DosError::None) {
    out128[0] = 0;
    return p.error;
  }
  std::memcpy(out128, p.canonical.c_str(), p.canonical.size() + 1);
  return DosError::None;
}

// ---- Memory control blocks --------------------------------------------------

void Machine::WriteMcb(uint16_t mcbSeg, bool last, uint16_t owner, uint16_t paras) {
  Poke(mcbSeg, 0, last ? 'Z' : 'M');
  PokeWord(mcbSeg, 1, owner);
  PokeWord(mcbSeg, 3, paras);
}

void Machine::BuildMemoryChain(uint16_t freeParagraphs) {
  WriteMcb(kEnvironmentMcb, false, kPsp, kEnvironmentParagraphs);
  WriteMcb(kProgramMcb, false, kPsp, kProgramParagraphs);
  const char name[8] = {'D', 'O', 'C', 0, 0, 0, 0, 0};
  for (uint16_t i = 0; i < 8; ++i) Poke(kProgramMcb, static_cast<uint16_t>(8 + i), static_cast<uint8_t>(name[i]));
  WriteMcb(static_cast<uint16_t>(kPsp + kProgramParagraphs), true, 0, freeParagraphs);
}

void Machine::SetFreeParagraphs(uint16_t paragraphs) {
  const uint32_t freeMcb = kPsp + kProgramParagraphs;
  if (freeMcb + 1 + paragraphs > 0xA000) throw std::invalid_argument("simulated memory beyond A000h");
  memoryTop_ = static_cast<uint16_t>(freeMcb + 1 + paragraphs);
  PokeWord(kPsp, 0x02, memoryTop_);
  BuildMemoryChain(paragraphs);
}

bool Machine::WalkChain(std::vector<MemoryBlock>& out) const {
  out.clear();
  uint32_t seg = kEnvironmentMcb;
  for (int guard = 0; guard < 0x10000; ++guard) {
    if (seg >= 0xA000) return false;
    uint8_t sig = Peek(static_cast<uint16_t>(seg), 0);
    if (sig != 'M' && sig != 'Z') return false;
    MemoryBlock b;
    b.mcbSegment = static_cast<uint16_t>(seg);
    b.owner = PeekWord(static_cast<uint16_t>(seg), 1);
    b.paragraphs = PeekWord(static_cast<uint16_t>(seg), 3);
    b.last = sig == 'Z';
    out.push_back(b);
    if (b.last) return true;
    seg += b.paragraphs + 1u;
  }
  return false;
}

std::vector<MemoryBlock> Machine::MemoryBlocks() const {
  std::vector<MemoryBlock> blocks;
  WalkChain(blocks);
  return blocks;
}

uint16_t Machine::LargestFreeBlock() const {
  uint16_t largest = 0;
  for (const MemoryBlock& b : MemoryBlocks()) {
    if (b.owner == 0) largest = std::max(largest, b.paragraphs);
  }
  return largest;
}

// DOS joins neighbouring free blocks as it walks the chain to allocate.
void Machine::JoinFree() {
  std::vector<MemoryBlock> blocks;
  if (!WalkChain(blocks)) return;
  for (size_t i = 0; i + 1 < blocks.size();) {
    MemoryBlock& a = blocks[i];
    const MemoryBlock& b = blocks[i + 1];
    if (a.owner == 0 && b.owner == 0) {
      a.paragraphs = static_cast<uint16_t>(a.paragraphs + b.paragraphs + 1);
      a.last = b.last;
      WriteMcb(a.mcbSegment, a.last, 0, a.paragraphs);
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else {
      ++i;
    }
  }
}

DosError Machine::DosAllocate(uint16_t paragraphs, uint16_t& seg, uint16_t& largest) {
  JoinFree();
  std::vector<MemoryBlock> blocks;
  if (!WalkChain(blocks)) return DosError::MemoryBlocksDestroyed;
  uint16_t biggest = 0;
  for (const MemoryBlock& b : blocks) {
    if (b.owner != 0) continue;
    if (b.paragraphs >= paragraphs) {
      // First fit: the block is cut to size, the rest stays free.
      if (b.paragraphs > paragraphs) {
        uint16_t rest = static_cast<uint16_t>(b.mcbSegment + 1 + paragraphs);
        WriteMcb(rest, b.last, 0, static_cast<uint16_t>(b.paragraphs - paragraphs - 1));
        WriteMcb(b.mcbSegment, false, kPsp, paragraphs);
      } else {
        WriteMcb(b.mcbSegment, b.last, kPsp, paragraphs);
      }
      seg = static_cast<uint16_t>(b.mcbSegment + 1);
      return DosError::None;
    }
    biggest = std::max(biggest, b.paragraphs);
  }
  largest = biggest;  // BX is set only when the call fails
  return DosError::InsufficientMemory;
}

DosError Machine::DosFree(uint16_t seg) {
  std::vector<MemoryBlock> blocks;
  if (!WalkChain(blocks)) return DosError::MemoryBlocksDestroyed;
  for (const MemoryBlock& b : blocks) {
    if (b.mcbSegment + 1 == seg) {
      WriteMcb(b.mcbSegment, b.last, 0, b.paragraphs);
      return DosError::None;
    }
  }
  return DosError::InvalidBlock;
}

DosError Machine::DosResize(uint16_t seg, uint16_t paragraphs, uint16_t& largest) {
  JoinFree();
  std::vector<MemoryBlock> blocks;
  if (!WalkChain(blocks)) return DosError::MemoryBlocksDestroyed;
  for (size_t i = 0; i < blocks.size(); ++i) {
    MemoryBlock b = blocks[i];
    if (b.mcbSegment + 1 != seg) continue;
    uint32_t room = b.paragraphs;
    bool last = b.last;
    if (!b.last && blocks[i + 1].owner == 0) {
      room += blocks[i + 1].paragraphs + 1u;
      last = blocks[i + 1].last;
    }
    if (paragraphs > room) {
      largest = static_cast<uint16_t>(room);
      return DosError::InsufficientMemory;
    }
    if (paragraphs == room) {
      WriteMcb(b.mcbSegment, last, b.owner, paragraphs);
    } else {
      // The space behind the new end becomes (or stays) one free block.
      uint32_t restParas = room - paragraphs - 1;
      WriteMcb(static_cast<uint16_t>(b.mcbSegment + 1 + paragraphs), last, 0,
               static_cast<uint16_t>(restParas));
      WriteMcb(b.mcbSegment, false, b.owner, paragraphs);
    }
    JoinFree();
    return DosError::None;
  }
  return DosError::InvalidBlock;
}

// ---- The dispatcher (INT 21h) -----------------------------------------------

namespace {

// Ends a call as DOS does: carry and the error code in AX on failure.
void Finish(Registers& r, DosError err) {
  r.carry = err != DosError::None;
  if (r.carry) r.ax = static_cast<uint16_t>(err);
}

const char* NearName(const Registers& r) { return static_cast<const char*>(r.nearIn); }
char* NearOut(Registers& r) { return static_cast<char*>(r.nearOut); }

}  // namespace

bool Machine::IsConsole(uint16_t handle) {
  const Handle* h = HandleAt(handle);
  return h != nullptr && (h->kind == HandleKind::Stdin || h->kind == HandleKind::Stdout ||
                          h->kind == HandleKind::Stderr || h->kind == HandleKind::Con);
}

void Machine::CheckBreak(uint8_t function, const Registers& r) {
  if (dosCallHook_) dosCallHook_();
  const bool fileCall = function >= 0x3C && function <= 0x42;
  const bool console = (function == 0x3F || function == 0x40) && IsConsole(r.bx);
  if (!console && !(breakChecking_ && fileCall)) return;
  const uint8_t flag = Peek(0x40, 0x71);
  if ((flag & 0x80) != 0) {
    Poke(0x40, 0x71, static_cast<uint8_t>(flag & 0x7F));
  } else if (!BufferEmpty() && (BufferPeek() & 0xFF) == 3) {
    BufferTake();
  } else {
    return;
  }
  for (char c : {'^', 'C', '\r', '\n'}) Teletype(static_cast<uint8_t>(c), ActivePage());
  Registers b;
  Interrupt(0x23, b);  // DOS's own handler does not come back
}

void Machine::DosService(Registers& r) {
  const uint8_t function = r.ah();
  ++counters_.dosCalls[function];
  CheckBreak(function, r);
  uint16_t value = 0;
  switch (function) {
    case 0x19:  // current drive in AL, 0 = A
      r.SetAl(static_cast<uint8_t>(currentDrive_ - 'A'));
      break;
    case 0x25:  // set vector AL to DS:DX
      SetVector(r.al(), r.ds, r.dx);
      break;
    case 0x33:  // break checking: AL 0 reads it into DL, AL 1 sets it from DL
      if (r.al() == 0) r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | (breakChecking_ ? 1 : 0));
      if (r.al() == 1) breakChecking_ = (r.dx & 0xFF) != 0;
      break;
    case 0x30:  // version: AL major, AH minor
      r.ax = dosVersion_;
      break;
    case 0x35:  // vector AL in ES:BX
      r.es = static_cast<uint16_t>(Vector(r.al()) >> 16);
      r.bx = static_cast<uint16_t>(Vector(r.al()));
      break;
    case 0x3C:  // create DS:DX with attribute CX: handle in AX
      Finish(r, DosCreate(NearName(r), r.cx, value));
      if (!r.carry) r.ax = value;
      break;
    case 0x3D:  // open DS:DX with access mode AL: handle in AX
      Finish(r, DosOpen(NearName(r), r.al(), value));
      if (!r.carry) r.ax = value;
      break;
    case 0x3E:  // close BX
      Finish(r, DosClose(r.bx));
      break;
    case 0x3F:  // read CX bytes of BX into DS:DX: count in AX
      Finish(r, DosRead(r.bx, r, value));
      if (!r.carry) r.ax = value;
      break;
    case 0x40:  // write CX bytes of DS:DX to BX: count in AX
      Finish(r, DosWrite(r.bx, r.nearIn, r.cx, value));
      if (!r.carry) r.ax = value;
      break;
    case 0x42: {  // move BX's position by CX:DX from AL's origin: DX:AX
      uint32_t pos = 0;
      Finish(r, DosSeek(r.bx, r.al(), static_cast<uint32_t>(r.cx) << 16 | r.dx, pos));
      if (!r.carry) {
        r.dx = static_cast<uint16_t>(pos >> 16);
        r.ax = static_cast<uint16_t>(pos);
      }
      break;
    }
    case 0x47:  // current directory of drive DL into DS:SI
      Finish(r, DosCurrentDirectory(static_cast<uint8_t>(r.dx), NearOut(r)));
      break;
    case 0x48: {  // allocate BX paragraphs: segment in AX, else largest in BX
      uint16_t seg = 0;
      Finish(r, DosAllocate(r.bx, seg, r.bx));
      if (!r.carry) r.ax = seg;
      break;
    }
    case 0x49:  // free the block at ES
      Finish(r, DosFree(r.es));
      break;
    case 0x4A:  // resize the block at ES to BX paragraphs, else largest in BX
      Finish(r, DosResize(r.es, r.bx, r.bx));
      break;
    case 0x4C:  // end the program with code AL
      DosExit(r.al());
    case 0x60:  // canonical form of DS:SI into ES:DI
      Finish(r, DosTrueName(NearName(r), NearOut(r)));
      break;
    case 0x62:  // PSP segment in BX
      r.bx = kPsp;
      break;
    case 0x1A:  // the resident life's functions: resident.cpp
    case 0x2F:
    case 0x31:
    case 0x34:
    case 0x50:
    case 0x51:
    case 0x52:
      ResidentDosService(r);
      break;
    default:  // not offered: the function number is invalid
      Finish(r, DosError::InvalidFunction);
      break;
  }
}

}  // namespace sim
