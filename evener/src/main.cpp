/*
 * Runs the evener through runMain, whose result is the exit code.
 */
#include "evener/evener.h"

int main(int argc, char** argv) {
  return rosterprep::runMain(rosterprep::runEvener, rosterprep::EVENER_USAGE, argc, argv);
}
