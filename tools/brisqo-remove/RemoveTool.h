#pragma once

// The whole of brisqo-remove after the start of its main: reads the
// arguments, removes the application and answers the exit status.
int removeToolMain(int argc, char** argv);
