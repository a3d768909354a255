/*
 * Hands runTunepick and its usage text to runMain, whose result becomes the exit code.
 */
#include "tunepick/tunepick.h"

int main(int argc, char** argv) {
  return rosterprep::runMain(rosterprep::runTunepick, rosterprep::TUNEPICK_USAGE, argc, argv);
}
