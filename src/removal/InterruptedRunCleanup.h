#pragma once

// What a run of either program leaves behind when it is ended by a kill (or
// a power cut) in the middle of its work, removed by the next run at its
// start: the journals of unfinished passes (whose logs of removed files it
// finishes), the private temporary folders of killed runs in the host's
// temporary folder, the hidden copies of unfinished moves to the Trash across devices,
// the hidden temporaries of the removal logs and of the preferences, and the
// task starter script that every run installs afresh. Only these names, and
// none that a running program still holds. Answers how many items went.
int removeWhatAnInterruptedRunLeft();
