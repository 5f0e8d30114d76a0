// The processor check at the entry of the DOS viewer stub, run on the host
// over the stub's own bytes. A small interpreter of 8086 instructions (only
// those the entry code may use before it knows the processor) plays the
// FLAGS register of an 8086/8088/80186, a 286 in real mode and a 386: on
// the first two the program must write its refusal through DOS function
// 09h and end with exit code 1; on the 386 it must reach its first 32-bit
// instruction having called DOS for nothing. An instruction the
// interpreter does not know (every 80186, 286 and 386 addition among them)
// ends the run as a failure, so the refusal path is known to run on an
// 8086.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

enum class Cpu { I8086, I286, I386 };

const char* CpuName(Cpu cpu) {
  switch (cpu) {
    case Cpu::I8086: return "8086";
    case Cpu::I286: return "286";
    case Cpu::I386: return "386";
  }
  return "?";
}

// FLAGS after POPF in real mode: bit 1 always set, bits 3 and 5 always
// clear; bits 12-15 always set on an 8086/8088/80186, always clear on a
// 286; a 386 keeps bits 12-14 (IOPL, NT) as written and bit 15 clear.
uint16_t KeptFlags(Cpu cpu, uint16_t value) {
  uint16_t kept = static_cast<uint16_t>((value & 0x0FD5) | 0x0002);
  if (cpu == Cpu::I8086) kept |= 0xF000;
  if (cpu == Cpu::I386) kept |= value & 0x7000;
  return kept;
}

constexpr uint16_t kZeroFlag = 0x0040;
constexpr uint16_t kPsp = 0x1000;
constexpr uint16_t kLoadSegment = kPsp + 0x10;

struct Outcome {
  std::string output;       // what DOS function 09h wrote
  int exitCode = -1;        // function 4Ch's AL; -1 when the program did not end
  bool reached386 = false;  // stopped at a 32-bit prefix or a two-byte opcode
  uint16_t flags = 0;       // FLAGS when it stopped
  std::string fault;        // an instruction the interpreter does not know
};

class Interpreter {
 public:
  Interpreter(Cpu cpu, const std::vector<uint8_t>& exe) : cpu_(cpu), memory_(1 << 20, 0) {
    const unsigned header = Word(exe, 8) * 16u;
    for (size_t i = header; i < exe.size(); ++i)
      memory_[kLoadSegment * 16u + (i - header)] = exe[i];
    ss_ = static_cast<uint16_t>(kLoadSegment + Word(exe, 0x0E));
    reg_[kSp] = Word(exe, 0x10);
    ip_ = Word(exe, 0x14);
    cs_ = static_cast<uint16_t>(kLoadSegment + Word(exe, 0x16));
    ds_ = es_ = kPsp;
    flags_ = KeptFlags(cpu, 0x0202);
    initialFlags_ = flags_;
  }

  uint16_t initialFlags() const { return initialFlags_; }

  Outcome Run() {
    Outcome o;
    for (int steps = 0; steps < 1000 && o.exitCode < 0 && !o.reached386 && o.fault.empty();
         ++steps) {
      Step(o);
    }
    o.flags = flags_;
    return o;
  }

 private:
  enum { kAx, kCx, kDx, kBx, kSp, kBp, kSi, kDi };

  static uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
  }
  uint8_t& At(uint16_t seg, uint16_t off) { return memory_[(seg * 16u + off) & 0xFFFFF]; }
  uint8_t Fetch() { return At(cs_, ip_++); }
  uint16_t FetchWord() {
    uint16_t lo = Fetch();
    return static_cast<uint16_t>(lo | Fetch() << 8);
  }
  void Push(uint16_t v) {
    reg_[kSp] = static_cast<uint16_t>(reg_[kSp] - 2);
    At(ss_, reg_[kSp]) = static_cast<uint8_t>(v);
    At(ss_, static_cast<uint16_t>(reg_[kSp] + 1)) = static_cast<uint8_t>(v >> 8);
  }
  uint16_t Pop() {
    uint16_t v = static_cast<uint16_t>(At(ss_, reg_[kSp]) |
                                       At(ss_, static_cast<uint16_t>(reg_[kSp] + 1)) << 8);
    reg_[kSp] = static_cast<uint16_t>(reg_[kSp] + 2);
    return v;
  }
  void SetZero(uint16_t result) {
    flags_ = static_cast<uint16_t>(result == 0 ? flags_ | kZeroFlag : flags_ & ~kZeroFlag);
  }
  void Jump(bool taken) {
    auto rel = static_cast<int8_t>(Fetch());
    if (taken) ip_ = static_cast<uint16_t>(ip_ + rel);
  }
  uint16_t& Segment(int n) {
    static uint16_t none = 0;
    switch (n) {
      case 0: return es_;
      case 1: return cs_;
      case 2: return ss_;
      case 3: return ds_;
    }
    return none;
  }

  void Step(Outcome& o) {
    const uint16_t at = ip_;
    const uint8_t op = Fetch();
    auto unknown = [&] {
      o.fault = "opcode " + std::to_string(op) + " at offset " + std::to_string(at);
    };
    if (op == 0x66 || op == 0x67 || op == 0x0F || op == 0x64 || op == 0x65) {
      o.reached386 = true;
      return;
    }
    if (op >= 0x50 && op <= 0x57) return Push(reg_[op - 0x50]);
    if (op >= 0x58 && op <= 0x5F) {
      reg_[op - 0x58] = Pop();
      return;
    }
    if (op >= 0xB8 && op <= 0xBF) {
      reg_[op - 0xB8] = FetchWord();
      return;
    }
    if (op >= 0xB0 && op <= 0xB7) {  // MOV r8, imm8: AL CL DL BL AH CH DH BH
      const int r = op - 0xB0;
      uint16_t& w = reg_[r & 3];
      const uint8_t v = Fetch();
      w = static_cast<uint16_t>(r < 4 ? (w & 0xFF00) | v : (w & 0x00FF) | v << 8);
      return;
    }
    switch (op) {
      case 0x9C: return Push(flags_);
      case 0x9D: flags_ = KeptFlags(cpu_, Pop()); return;
      case 0x0E: return Push(cs_);
      case 0x1E: return Push(ds_);
      case 0x1F: ds_ = Pop(); return;
      case 0x89:    // MOV r/m16, r16 (register form only)
      case 0x8B: {  // MOV r16, r/m16
        const uint8_t modrm = Fetch();
        if ((modrm >> 6) != 3) return unknown();
        const int reg = (modrm >> 3) & 7;
        const int rm = modrm & 7;
        if (op == 0x89)
          reg_[rm] = reg_[reg];
        else
          reg_[reg] = reg_[rm];
        return;
      }
      case 0x8C:    // MOV r16, sreg
      case 0x8E: {  // MOV sreg, r16
        const uint8_t modrm = Fetch();
        if ((modrm >> 6) != 3 || ((modrm >> 3) & 7) > 3) return unknown();
        if (op == 0x8C)
          reg_[modrm & 7] = Segment((modrm >> 3) & 7);
        else
          Segment((modrm >> 3) & 7) = reg_[modrm & 7];
        return;
      }
      case 0x05:
        reg_[kAx] = static_cast<uint16_t>(reg_[kAx] + FetchWord());
        SetZero(reg_[kAx]);
        return;
      case 0x25:
        reg_[kAx] &= FetchWord();
        SetZero(reg_[kAx]);
        return;
      case 0x0D:
        reg_[kAx] |= FetchWord();
        SetZero(reg_[kAx]);
        return;
      case 0x3D: SetZero(static_cast<uint16_t>(reg_[kAx] - FetchWord())); return;
      case 0xA9: SetZero(static_cast<uint16_t>(reg_[kAx] & FetchWord())); return;
      case 0x74: return Jump((flags_ & kZeroFlag) != 0);
      case 0x75: return Jump((flags_ & kZeroFlag) == 0);
      case 0xEB: return Jump(true);
      case 0xE9: {
        const uint16_t rel = FetchWord();
        ip_ = static_cast<uint16_t>(ip_ + rel);
        return;
      }
      case 0xFA: flags_ &= static_cast<uint16_t>(~0x0200); return;
      case 0xFB: flags_ |= 0x0200; return;
      case 0xFC: flags_ &= static_cast<uint16_t>(~0x0400); return;
      case 0xCD: {
        if (Fetch() != 0x21) return unknown();
        const uint8_t ah = static_cast<uint8_t>(reg_[kAx] >> 8);
        if (ah == 0x09) {
          for (uint16_t off = reg_[kDx]; At(ds_, off) != '$' && o.output.size() < 200; ++off) {
            o.output += static_cast<char>(At(ds_, off));
          }
          return;
        }
        if (ah == 0x4C) {
          o.exitCode = reg_[kAx] & 0xFF;
          return;
        }
        return unknown();  // no other DOS call belongs before the verdict
      }
      default: return unknown();
    }
  }

  Cpu cpu_;
  std::vector<uint8_t> memory_;
  uint16_t reg_[8] = {};
  uint16_t cs_ = 0, ds_ = 0, es_ = 0, ss_ = 0, ip_ = 0;
  uint16_t flags_ = 0;
  uint16_t initialFlags_ = 0;
};

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(EntryCpuCheck, Entry_EachProcessor_RefusesBeforeA386OrGoesOn) {
  const char* const kRefusal = "This document needs an 80386 or later processor.\r\n";
  const struct {
    const char* exe;
    Cpu cpu;
    bool refuses;
  } cases[] = {
      {SELFDOC_VIEWER_EXE_PATH, Cpu::I8086, true},
      {SELFDOC_VIEWER_EXE_PATH, Cpu::I286, true},
      {SELFDOC_VIEWER_EXE_PATH, Cpu::I386, false},
      // The test build that DOSBox runs to show the message.
      {SELFDOC_OLDCPU_EXE_PATH, Cpu::I386, true},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.exe) + " on a " + CpuName(c.cpu);
    // Given the stub as DOS loads it, on that processor
    std::vector<uint8_t> exe = ReadFile(c.exe);
    ASSERT_GT(exe.size(), 64u) << name;
    Interpreter cpu(c.cpu, exe);
    // When it runs from its entry point
    Outcome o = cpu.Run();
    // Then it refuses with one line and exit code 1, or goes on to its 32-bit
    // code with nothing written and the flags as DOS gave them
    EXPECT_EQ(o.fault, "") << name;
    if (c.refuses) {
      EXPECT_EQ(o.output, kRefusal) << name;
      EXPECT_EQ(o.exitCode, 1) << name;
      EXPECT_FALSE(o.reached386) << name;
    } else {
      EXPECT_TRUE(o.reached386) << name;
      EXPECT_EQ(o.output, "") << name;
      EXPECT_EQ(o.exitCode, -1) << name;
      EXPECT_EQ(o.flags & 0x7000, cpu.initialFlags() & 0x7000) << name;
    }
  }
}

}  // namespace
