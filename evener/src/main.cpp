#include "evener/evener.h"

int main() {
  return rosterprep::runMain(rosterprep::runEvener);
}
