// The main of a test program whose tests start no child of the program's own: its tests, in
// folders of the program's own (support/own_home.hpp).
#include "support/job_modes.hpp"

int main(int argc, char** argv) { return brovik::testing::run_job_mode_or_tests(argc, argv, {}); }
