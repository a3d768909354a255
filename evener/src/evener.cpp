#include "evener/evener.h"

#include "adjuster/car_change.h"
#include "common/program/program_steps.h"
#include "common/program/roster_options.h"
#include "common/records/roster.h"
#include "common/reports/field_check.h"
#include "evener/car_values.h"
#include "evener/evener_dialogue.h"
#include "evener/field_averages.h"

namespace rosterprep {

namespace {

constexpr FieldCheckNames EVENER_SETTINGS = {PITPREP_SETTINGS_NAME,
                                             "TUNEPICK --update PITPREP2.TXT"};

// One driver record: its settings line and draws, then, unless the car is left alone, its
// values, the car-number check and the announcement. The pass has read it and writes it afterwards.
class EvenDriverRecord : public DriverRecordWork {
 public:
  // values_ keeps references to both, so they must outlive this object.
  EvenDriverRecord(Runtime& runtime, const EvenerOptions& options, const FieldAverages& averages)
      : runtime_(runtime), values_(options, averages) {}

  void onDriverRecord(RosterRecord& record) override {
    TextValue settingsLine;
    readSettingsLineOrStop(runtime_, PITPREP_SETTINGS_NAME, settingsLine);
    CarChangePlan plan = planCarChange(settingsLine, runtime_.random);
    std::string_view carNumber = record.field(RosterField::carNumber);
    if (carIsLeftAlone(carNumber)) return;
    values_.adjust(record, plan);
    checkCarNumbers(runtime_.console, plan, carNumber, PITPREP_SETTINGS_NAME, "PITPREP.EXE");
    announceCarChange(runtime_.console, plan, carNumber);
  }

 private:
  Runtime& runtime_;
  CarValueWork values_;
};

// With the master roster open, opens the settings and the output, rewrites the roster line
// for line and ends the program; `averages` is read only when the field is evened.
[[noreturn]] void rewriteRoster(Runtime& runtime, const EvenerOptions& options,
                                const FieldAverages& averages) {
  openSettingsFile(runtime, PITPREP_SETTINGS_NAME,
                   "***ERROR - PITPREP2.TXT FILE DOES NOT EXIST - RUN PITPREP2.EXE");
  createOutput(runtime, OUTPUT_ROSTER_NAME);
  EvenDriverRecord work(runtime, options, averages);
  rewriteAndCloseRoster(runtime, work);
  endProgram();
}

}  // namespace

const ProgramUsage EVENER_USAGE = {
    "evener",
    "Asks whether to even the cars out for a superspeedway race (and then how far a\n"
    "car may stay from the field's average, and whether to raise the aggression\n"
    "ranges), reads the master roster DRIVERS3.TXT and the settings PITPREP2.TXT in\n"
    "the current folder, and writes the roster with the changed cars to\n"
    "DRIVERS2.TXT. It waits for Enter after a message. A settings line whose car\n"
    "number differs from the roster's gives a warning that waits for Enter; the run\n"
    "goes on and ends with exit code 0.\n",
    ROSTER_PROGRAM_OPTIONS, &EVENER_SETTINGS};

void runEvener(Runtime& runtime) {
  EvenerOptions options = askEvenerOptions(runtime.console);
  // Opened once for both readings, so that the second reads the same file as the first.
  openMasterRosterOrSendToPitprep2(runtime);
  refuseMasterThatIsTheOutput(runtime);
  FieldAverages averages;
  if (options.evensField) averages = computeFieldAverages(runtime);
  rewriteRoster(runtime, options, averages);
}

}  // namespace rosterprep
