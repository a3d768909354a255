// The cost of starting a process: built with the same flags as the programs.
int main() {
  return 0;
}
