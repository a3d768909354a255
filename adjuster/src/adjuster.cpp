#include "adjuster/adjuster.h"

#include "adjuster/car_change.h"
#include "common/program/program_steps.h"
#include "common/program/roster_options.h"
#include "common/records/roster.h"
#include "common/reports/field_check.h"

namespace rosterprep {

namespace {

constexpr FieldCheckNames ADJUSTER_SETTINGS = {TUNEPICK_SETTINGS_NAME, "TUNEPICK --update"};

// The work on one driver record: read its settings line, change the car if the draw says so,
// check the car numbers match and announce the change. The rewrite pass reads the record
// before and writes it afterwards.
class AdjustDriverRecord : public DriverRecordWork {
 public:
  explicit AdjustDriverRecord(Runtime& runtime) : runtime_(runtime) {}

  void onDriverRecord(RosterRecord& record) override {
    TextValue settingsLine;
    readSettingsLineOrStop(runtime_, TUNEPICK_SETTINGS_NAME, settingsLine);
    CarChangePlan plan = planCarChange(settingsLine, runtime_.random);
    std::string_view carNumber = record.field(RosterField::carNumber);
    if (carIsLeftAlone(carNumber)) return;
    if (plan.changes) applyCarChange(plan, record);
    checkCarNumbers(runtime_.console, plan, carNumber, TUNEPICK_SETTINGS_NAME, "TUNEPICK.EXE");
    announceCarChange(runtime_.console, plan, carNumber);
  }

 private:
  Runtime& runtime_;
};

}  // namespace

const ProgramUsage ADJUSTER_USAGE = {
    "adjuster",
    "Reads the master roster DRIVERS3.TXT and the settings TUNEPICK.TXT (made by\n"
    "TUNEPICK) in the current folder, draws for each car whether its settings\n"
    "change it, and writes the roster with the changed cars to DRIVERS2.TXT. It\n"
    "asks nothing; it waits for Enter after a message. A settings line whose car\n"
    "number differs from the roster's gives a warning that waits for Enter; the run\n"
    "goes on and ends with exit code 0.\n",
    ROSTER_PROGRAM_OPTIONS, &ADJUSTER_SETTINGS};

void runAdjuster(Runtime& runtime) {
  openMasterRosterOrSendToTunepick(runtime);
  refuseMasterThatIsTheOutput(runtime);
  openSettingsFile(runtime, TUNEPICK_SETTINGS_NAME,
                   "***ERROR - TUNEPICK.TXT FILE DOES NOT EXIST - RUN TUNEPICK.EXE");
  createOutput(runtime, OUTPUT_ROSTER_NAME);
  AdjustDriverRecord work(runtime);
  rewriteAndCloseRoster(runtime, work);
  endProgram();
}

}  // namespace rosterprep
