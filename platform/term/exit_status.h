// The wizard's exit status, so that scripts and support can tell the outcome.
#pragma once

namespace norvane::platform::term {

enum class WizardOutcome {
  kSucceeded,       // ended on the success page
  kNoUpdateNeeded,  // ended on the no-update page
  kFailed,          // ended on the failure page
  kCancelled,       // the user cancelled before a closing page
  kCouldNotStart,   // no terminal, no resources
};

constexpr int ExitStatusOf(WizardOutcome outcome) {
  switch (outcome) {
    case WizardOutcome::kSucceeded:
    case WizardOutcome::kNoUpdateNeeded:
      return 0;
    case WizardOutcome::kFailed:
      return 1;
    case WizardOutcome::kCancelled:
      return 2;
    case WizardOutcome::kCouldNotStart:
      return 3;
  }
  return 3;
}

}  // namespace norvane::platform::term
