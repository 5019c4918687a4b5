// norvane's command line: the modes and the choice of front-end.
#include "app/program/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace norvane::app {
namespace {

// One command line and what parsing it must give. Rows that leave frontEnd out still demand kAuto
// when they parse, as --help and --check do; in a usage-error row the field is never compared.
struct Case {
  std::vector<std::string> args;
  std::optional<ProgramMode> mode;  // nullopt: a usage error
  FrontEndChoice frontEnd = FrontEndChoice::kAuto;
};

TEST(ProgramCommandLineTest, ModesAndFrontEnds) {
  const Case cases[] = {
      {{}, ProgramMode::kWizard, FrontEndChoice::kAuto},
      {{"--window"}, ProgramMode::kWizard, FrontEndChoice::kWindow},
      {{"--terminal"}, ProgramMode::kWizard, FrontEndChoice::kTerminal},
      {{"--window", "--window"}, ProgramMode::kWizard, FrontEndChoice::kWindow},
      {{"--window", "--terminal"}, std::nullopt},
      {{"--terminal", "--check"}, std::nullopt},  // the choice goes with the wizard only
      {{"--help"}, ProgramMode::kHelp},
      {{"--check"}, ProgramMode::kCheck},
      {{"--version", "--check"}, std::nullopt},
      {{"--windows"}, std::nullopt},
      {{"window"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Both outputs start fresh for each row, so neither a message nor a front-end choice can carry
    // over and let a later row pass.
    std::string why;
    FrontEndChoice frontEnd = FrontEndChoice::kAuto;
    const std::optional<ProgramMode> mode = ParseCommandLine(c.args, &why, &frontEnd);
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(mode, c.mode) << line;
    // On a usage error only the message is held to anything: it must point the user to "norvane
    // --help", and the rest of its wording is free.
    if (mode) {
      EXPECT_EQ(frontEnd, c.frontEnd) << line;
    } else {
      EXPECT_NE(why.find("norvane --help"), std::string::npos) << line << ": " << why;
    }
  }
}

// Only these three words are pinned, so the help can be reworded freely around them.
TEST(ProgramCommandLineTest, HelpNamesBothFrontEnds) {
  const std::string help = HelpText();
  EXPECT_NE(help.find("--window"), std::string::npos);
  EXPECT_NE(help.find("--terminal"), std::string::npos);
  EXPECT_NE(help.find("DISPLAY"), std::string::npos);
}

}  // namespace
}  // namespace norvane::app
