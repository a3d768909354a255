#include "common/reports/report_output.h"

namespace rosterprep {

ReportOutput::ReportOutput(Writer writer, void* context) : writer_(writer), context_(context) {
  // Room for a block and the longest addition past it, so that the text held never moves.
  held_.reserve(2 * BLOCK_BYTES);
}

void ReportOutput::add(std::string_view bytes) {
  held_.append(bytes);
  if (writer_ != nullptr && held_.size() >= BLOCK_BYTES) handOn(false);
}

bool ReportOutput::finish() {
  if (writer_ != nullptr) handOn(true);
  return !failed();
}

void ReportOutput::handOn(bool last) {
  if (!failed()) error_ = writer_(context_, held_, last);
  held_.clear();
}

}  // namespace rosterprep
