// The simulated PC's DOS memory: the chain of memory control blocks and
// functions 48h, 49h and 4Ah.
#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "platform/sim/machine.h"

namespace sim {

using pc::DosError;

// ---- Memory control blocks -------------------------------------------------

void Machine::WriteMcb(uint16_t mcbSeg, bool last, uint16_t owner, uint16_t paras) {
  // The header takes one paragraph directly below its block. The size at offset 3 leaves the
  // header out, and owner 0 marks the block as free.
  Poke(mcbSeg, 0, last ? 'Z' : 'M');
  PokeWord(mcbSeg, 1, owner);
  PokeWord(mcbSeg, 3, paras);
}

// Lays out environment, program and one free block. WalkChain finds each header from the size
// before it, so the segment and size constants must agree. Calling this again drops all earlier
// allocations.
void Machine::BuildMemoryChain(uint16_t freeParagraphs) {
  WriteMcb(kEnvironmentMcb, false, kPsp, kEnvironmentParagraphs);
  WriteMcb(kProgramMcb, false, kPsp, kProgramParagraphs);
  const char name[8] = {'D', 'O', 'C', 0, 0, 0, 0, 0};
  for (uint16_t i = 0; i < 8; ++i)
    Poke(kProgramMcb, static_cast<uint16_t>(8 + i), static_cast<uint8_t>(name[i]));
  WriteMcb(static_cast<uint16_t>(kPsp + kProgramParagraphs), true, 0, freeParagraphs);
}

void Machine::SetFreeParagraphs(uint16_t paragraphs) {
  const uint32_t freeMcb = kPsp + kProgramParagraphs;
  // The sum is the first segment behind the free block, so exactly A000h is still allowed. It is
  // formed in 32 bits and cannot wrap.
  if (freeMcb + 1 + paragraphs > 0xA000)
    throw std::invalid_argument("simulated memory beyond A000h");
  memoryTop_ = static_cast<uint16_t>(freeMcb + 1 + paragraphs);
  PokeWord(kPsp, 0x02, memoryTop_);
  BuildMemoryChain(paragraphs);
}

// True only if the walk reaches a 'Z' header. On a broken chain, out keeps the blocks read before
// the damage.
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
    // The extra 1 steps over the header, so even a block of size 0 moves the walk on. With 32
    // bits, an oversized block runs into the A000h check instead of wrapping to low memory.
    seg += b.paragraphs + 1u;
  }
  return false;
}

std::vector<MemoryBlock> Machine::MemoryBlocks() const {
  std::vector<MemoryBlock> blocks;
  WalkChain(blocks);
  return blocks;
}

// Free neighbours that are not yet joined count separately; the result is 0 when nothing is free.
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
      // The second header becomes usable space too: free blocks of 10 and 5 paragraphs join into
      // 16.
      a.paragraphs = static_cast<uint16_t>(a.paragraphs + b.paragraphs + 1);
      a.last = b.last;
      WriteMcb(a.mcbSegment, a.last, 0, a.paragraphs);
      // The index stays where it is, so a run of three or more free blocks collapses into one.
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    } else {
      ++i;
    }
  }
}

// ---- Functions -------------------------------------------------------------

DosError Machine::DosAllocate(uint16_t paragraphs, uint16_t& seg, uint16_t& largest) {
  // Joining first lets a request use space made up of several freed blocks.
  JoinFree();
  std::vector<MemoryBlock> blocks;
  if (!WalkChain(blocks)) return DosError::MemoryBlocksDestroyed;
  uint16_t biggest = 0;
  for (const MemoryBlock& b : blocks) {
    if (b.owner != 0) continue;
    if (b.paragraphs >= paragraphs) {
      // First fit: the block is cut to size, the rest stays free.
      if (b.paragraphs > paragraphs) {
        // With a free block of 100h paragraphs headed at 2000h, a request for 10h gets segment
        // 2001h; the rest is headed at 2011h and has EFh paragraphs. A surplus of one paragraph
        // leaves a header with size 0.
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

// The segment must be the first paragraph behind a header. Neighbours are not joined here; the
// next allocation or resize does that.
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

// The block never moves: it can grow only into a free block directly behind it. When that is too
// small, the block keeps its size.
DosError Machine::DosResize(uint16_t seg, uint16_t paragraphs, uint16_t& largest) {
  JoinFree();
  std::vector<MemoryBlock> blocks;
  if (!WalkChain(blocks)) return DosError::MemoryBlocksDestroyed;
  for (size_t i = 0; i < blocks.size(); ++i) {
    MemoryBlock b = blocks[i];
    if (b.mcbSegment + 1 != seg) continue;
    uint32_t room = b.paragraphs;
    bool last = b.last;
    // A completed walk ends at the last block, so a block that is not last has a successor at i +
    // 1.
    if (!b.last && blocks[i + 1].owner == 0) {
      room += blocks[i + 1].paragraphs + 1u;
      last = blocks[i + 1].last;
    }
    if (paragraphs > room) {
      largest = static_cast<uint16_t>(room);
      return DosError::InsufficientMemory;
    }
    if (paragraphs == room) {
      // An exact fit swallows the free neighbour with its header, so this block must take over the
      // neighbour's place as last.
      WriteMcb(b.mcbSegment, last, b.owner, paragraphs);
    } else {
      // The space behind the new end becomes (or stays) one free block.
      uint32_t restParas = room - paragraphs - 1;
      // A block of 20h with 0Fh free behind it has room for 30h; resized to 10h, it leaves 1Fh
      // free after the new header.
      WriteMcb(static_cast<uint16_t>(b.mcbSegment + 1 + paragraphs), last, 0,
               static_cast<uint16_t>(restParas));
      WriteMcb(b.mcbSegment, false, b.owner, paragraphs);
    }
    JoinFree();
    return DosError::None;
  }
  return DosError::InvalidBlock;
}

}  // namespace sim
