// Tests stop a command at a chosen point of its writes, in place of at a moment of the clock: each write, sync,
// truncation, rename, link or removal of a record file, a journal or another file the data folder keeps is a step,
// taken (TestWriteStep) just before it is done.
//  - CTAX_TEST_KILL_AT_STEP=N: the process raises SIGKILL at its Nth step, as a kill at that point would stop it
//    (the step itself not done).
//  - CTAX_TEST_KILL_AT_WORKER_STEP=N: the processes forked from it (its workers) count their steps together, in the
//    order they take them; the one that takes the Nth kills the command (the process it was forked from, whose
//    workers die with it) and itself, as a kill of the command while its workers write would. With one worker at a
//    time (--jobs 1) the point is the same on every run.
//  - CTAX_TEST_COUNT_STEPS=FILE: the process writes into FILE the steps it took and those its workers took ("M W"),
//    at each of its steps and as it ends: a test learns how many points a whole run has and spreads its kills over
//    them (1 .. M, 1 .. W).
// The variables are read as the process starts; without them a step does nothing.
#pragma once

namespace kq {

void TestWriteStep();
// Whether a variable above was set as the process started (the record store then sees its SQLite writes as steps).
bool TestWriteStepsWanted();

// For a test that forks a process of its own to kill (no variable read): from now on this process counts its steps
// afresh and raises SIGKILL at its step `step` (0: it only counts). The record store's SQLite writes are steps only
// where a variable was set as the process started.
void KillAtTestWriteStep(long step);
// The steps this process took since it began to count.
long TestWriteStepsTaken();

}  // namespace kq
