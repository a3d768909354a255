#include "tunepick/tunepick.h"

int main() {
  return rosterprep::runMain(rosterprep::runTunepick);
}
