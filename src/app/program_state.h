// Program-wide state of the run.
//
// Each subsystem keeps its state in plain records with every member
// initialised. On DOS the state starts from the loaded image (.data, cleared
// .bss). The host runs many programs in one process, so the simulated-PC
// test support calls ResetProgramState before each run; a subsystem that
// adds a state record adds its reset here.
#pragma once

void ResetProgramState();
