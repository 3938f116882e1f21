#pragma once

// What a program does between the end of its event loop and the destruction
// of anything it made: background queues start nothing new, long work stops
// early, the blocks running now finish (blocks among them that wait for the
// main thread are answered), and only then may the process-wide objects they
// use go. Bounded: when a block is still running after `boundSeconds`, the
// process ends here with `exitCode`, without destroying anything under it.
int finishBackgroundWorkBeforeExit(int exitCode, double boundSeconds = 10);
