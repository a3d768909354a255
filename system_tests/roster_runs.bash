# Loaded by the bats tests of killed and traced runs after helper.bash: a generated roster of
# any size.

# Writes into folder $1 a roster of $2 invented drivers and the two settings files with
# a line for each of them, so that no car-number mismatch stops a run to wait for a key.
make_roster() {
  awk -v drivers="$2" -v folder="$1" 'BEGIN {
    srand(7)
    split("Dusty Rusty Axel Clutch Piston Sparky Gasket Lugnut", first, " ")
    split("Carburetti Grindlewick Smogbottom Torqueley McGee Sprocketson Throttleby Camberwell",
          last, " ")
    roster = folder "/DRIVERS3.TXT"
    printf "; GENERATED ROSTER - INVENTED DRIVERS\r\n" >roster
    for (i = 0; i < drivers; i++) {
      car = 1 + i % 99
      a = 550 + int(rand() * 350); b = 550 + int(rand() * 350); c = 550 + int(rand() * 350)
      g = 300 + int(rand() * 400)
      printf "DINFO  %2d 1 0 A %3d %3d %3d %3d %3d %3d %3d %3d %-31s GENERATED RACING\r\n",
        car, a, a + 20 + int(rand() * 40), b, b + 20 + int(rand() * 40), c,
        c + 20 + int(rand() * 40), g, g + 50 + int(rand() * 200),
        first[1 + i % 8] " " last[1 + int(i / 8) % 8] >roster
      for (f = 0; f < 2; f++) {
        printf "CARNO %2d%6d%6d%s\r\n", car, int(rand() * 10), 2 + int(rand() * 14),
          substr("BWE", 1 + int(rand() * 3), 1) >(folder (f ? "/PITPREP2.TXT" : "/TUNEPICK.TXT"))
      }
      if (i % 1000 == 999) printf "; PIT ROAD NOTE\r\n" >roster
    }
  }'
}
