// The video status port of the simulated PC and the retrace judgement of
// video writes (machine.h, "Status ports" and "Retrace tracking"): a fixed
// cycle of retrace bits over the reads of the port, and whether a write into
// video memory came inside the retrace the last read showed.
#pragma once

#include <stdint.h>

namespace sim {

class VideoStatus {
 public:
  // The value of a read of the adapter's status port: 3BAh (mono) or 3DAh.
  uint8_t Read(bool monoPort, bool hercules);
  // One video cell written now: whether it counts as inside a retrace.
  bool WriteInsideRetrace(bool interruptsEnabled);

 private:
  uint32_t reads_ = 0;
  bool lastReadRetrace_ = false;
  bool writeSinceRead_ = true;
  uint32_t herculesReads_ = 0;
};

}  // namespace sim
