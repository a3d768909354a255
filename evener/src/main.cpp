#include "evener/evener_program.h"

int main() {
  return rosterprep::runMain(rosterprep::runEvener);
}
