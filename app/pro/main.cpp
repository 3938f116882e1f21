#include "pro/ProProgram.h"

int main(int argc, char** argv) { return runBrisqoPro(argc, argv); }
