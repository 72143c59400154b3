// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_host.h"

namespace zv::testing {

// Every setter appends one Call in arrival order; caption, hint and fill also keep the latest
// value per control name, so tests can ask for either the sequence or the final state.
void RecordingHost::SetStatus(std::string_view text) { calls.push_back({"status", "", std::string(text)}); }

void RecordingHost::SetCaption(Cell cell, std::string_view caption) {
  const std::string name(ControlName(cell));
  calls.push_back({"caption", name, std::string(caption)});
  captions_[name] = caption;
}

void RecordingHost::SetHint(Cell cell, std::string_view hint) {
  const std::string name(ControlName(cell));
  calls.push_back({"hint", name, std::string(hint)});
  hints_[name] = hint;
}

void RecordingHost::SetFill(Cell cell, uint32_t bgr) {
  const std::string name(ControlName(cell));
  // The colour travels in the Call's color field with an empty text.
  calls.push_back({"fill", name, "", bgr});
  fills_[name] = bgr;
}

// Text colours are kept only in calls, with no per-cell map, so a test finds the latest one by
// scanning calls.
void RecordingHost::SetTextColor(Cell cell, uint32_t bgr) {
  calls.push_back({"color", std::string(ControlName(cell)), "", bgr});
}

void RecordingHost::ShowMessage(std::string_view text) { calls.push_back({"message", "", std::string(text)}); }

void RecordingHost::ShowError(std::string_view text) { calls.push_back({"error", "", std::string(text)}); }

// The title is stored as the target, and the reply is whatever answer_yes holds at the time of the
// call.
bool RecordingHost::AskYesNo(std::string_view title, std::string_view question) {
  calls.push_back({"ask", std::string(title), std::string(question)});
  return answer_yes;
}

void RecordingHost::ProcessMessages() {
  ++pumps;
  calls.push_back({"pump", "", ""});
}

// With stop_after_pumps 2, this is false after zero or one pump and true from the second on; 0
// makes it true before any pump, and any negative value keeps it false.
bool RecordingHost::StopRequested() { return stop_after_pumps >= 0 && pumps >= stop_after_pumps; }

void RecordingHost::TestStarted(std::string_view id) { calls.push_back({"started", std::string(id), ""}); }

void RecordingHost::TestFinished(std::string_view id, bool measured) {
  calls.push_back({"finished", std::string(id), measured ? "measured" : "failed"});
}

void RecordingHost::TestNoted(std::string_view id, const std::vector<std::string>& texts) {
  std::string joined;
  // Texts are joined with a newline between them and none at the end; an empty list records an
  // empty text.
  for (const std::string& text : texts) joined += (joined.empty() ? "" : "\n") + text;
  calls.push_back({"noted", std::string(id), joined});
}

// Only started and finished calls are listed; every other kind is skipped.
std::vector<std::string> RecordingHost::TestEvents() const {
  std::vector<std::string> out;
  for (const Call& c : calls) {
    if (c.kind == "started") out.push_back("started " + c.target);
    if (c.kind == "finished") out.push_back("finished " + c.target + " " + c.text);
  }
  return out;
}

// A cell that was never captioned gives an empty text, just as Hint does, and Fill gives 0.
std::string RecordingHost::Caption(const std::string& cell) const {
  auto it = captions_.find(cell);
  return it == captions_.end() ? std::string() : it->second;
}

std::string RecordingHost::Hint(const std::string& cell) const {
  auto it = hints_.find(cell);
  return it == hints_.end() ? std::string() : it->second;
}

uint32_t RecordingHost::Fill(const std::string& cell) const {
  auto it = fills_.find(cell);
  return it == fills_.end() ? 0 : it->second;
}

// Keeps the order of the calls, so repeated messages or statuses appear once per call.
std::vector<std::string> RecordingHost::Texts(const std::string& kind) const {
  std::vector<std::string> out;
  for (const Call& c : calls)
    if (c.kind == kind) out.push_back(c.text);
  return out;
}

std::vector<std::string> RecordingHost::Messages() const { return Texts("message"); }
std::vector<std::string> RecordingHost::Errors() const { return Texts("error"); }
std::vector<std::string> RecordingHost::Statuses() const { return Texts("status"); }

}  // namespace zv::testing
