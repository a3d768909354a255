/*
 * Hands runAdjuster and its usage texts to the shared runMain.
 */
#include "adjuster/adjuster.h"

int main(int argc, char** argv) {
  return rosterprep::runMain(rosterprep::runAdjuster, rosterprep::ADJUSTER_USAGE, argc, argv);
}
