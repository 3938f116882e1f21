#pragma once

// What a run of either program leaves behind when it is ended by a kill (or
// a power cut) in the middle of its work, removed by the next run at its
// start: the journals of unfinished passes (whose logs of removed files it
// finishes), the list changes a run had still to make once its items were
// gone (ListChangeJournal), the private temporary folders of killed runs in the host's
// temporary folder, the hidden folders of unfinished moves to the Trash
// across devices (a move whose copy already had its real name is finished),
// the hidden temporaries of every file a removal writes atomically (the
// removal logs, the preferences, the Dock's list, the session's login items,
// the loaded jobs, the task starter), and the task starter script that every
// run installs afresh (unless a running task holds it). Only these names, and none that a running program
// still holds. Answers how many items went.
int removeWhatAnInterruptedRunLeft();
