// The main of a test program that plays no child job itself: its tests, in folders of the
// program's own (support/own_home.hpp).
#include "support/job_modes.hpp"

int main(int argc, char** argv) { return brovik::testing::run_job_mode_or_tests(argc, argv, {}); }
