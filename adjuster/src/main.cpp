#include "adjuster/adjuster.h"

int main() {
  return rosterprep::runMain(rosterprep::runAdjuster);
}
