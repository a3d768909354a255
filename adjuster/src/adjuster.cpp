#include "adjuster/adjuster.h"

#include "adjuster/car_change.h"
#include "common/program_steps.h"
#include "common/roster.h"
#include "common/settings.h"

namespace rosterprep {

namespace {

constexpr std::string_view SETTINGS_NAME = "TUNEPICK.TXT";

// The work on one driver record: read its settings line, change the car if the draw says so,
// check the car numbers match and announce the change. The rewrite pass reads the record
// before and writes it afterwards.
class AdjustDriverRecord : public DriverRecordWork {
 public:
  explicit AdjustDriverRecord(Runtime& runtime) : runtime_(runtime) {}

  void onDriverRecord(RosterRecord& record) override {
    TextValue settingsLine;
    readSettingsLine(runtime_.files, runtime_.opStatus, SLOT_SETTINGS, settingsLine);
    CarChangePlan plan = planCarChange(settingsLine, runtime_.random);
    std::string_view carNumber = record.field(RosterField::carNumber);
    if (carNumber == " 0") return;
    if (carChanges(plan)) applyCarChange(plan, record);
    checkCarNumbers(runtime_.console, plan, carNumber, SETTINGS_NAME, "TUNEPICK.EXE");
    announceCarChange(runtime_.console, plan, carNumber);
  }

 private:
  Runtime& runtime_;
};

}  // namespace

const ProgramUsage ADJUSTER_USAGE = {
    "adjuster",
    "Reads the master roster DRIVERS3.TXT and the settings TUNEPICK.TXT (made by TUNEPICK)\n"
    "in the current folder, draws for each car whether its settings change it, and writes\n"
    "the roster with the changed cars to DRIVERS2.TXT. It asks nothing; it waits for Enter\n"
    "after a message.\n"};

void runAdjuster(Runtime& runtime) {
  openSourceRosterForTunepickSettings(runtime);
  openSettingsFile(runtime, SETTINGS_NAME,
                   "***ERROR - TUNEPICK.TXT FILE DOES NOT EXIST - RUN TUNEPICK.EXE");
  createOutput(runtime, OUTPUT_ROSTER_NAME);
  AdjustDriverRecord work(runtime);
  rewriteAndCloseRoster(runtime, work);
  endProgram();
}

}  // namespace rosterprep
