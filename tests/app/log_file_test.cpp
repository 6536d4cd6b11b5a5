/*
 * Checks how a LogFile splits log lines between the terminal and a file over its lifetime. Lines
 * logged before Open are held and written out once the file opens, and later lines follow them
 * there. Stderr is captured around the object, and inner scopes end it before the terminal text or
 * the file is read.
 */
#include "engine/app/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"

namespace {

using test_support::Slurp;

std::string Scratch(const char* name) { return test_support::ScratchDir("log") + name + ".log"; }

TEST(LogFile, InformationGoesToTheFileWarningsToBoth) {
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "quiet");
    const std::string path = Scratch(verbose ? "verbose" : "quiet");
    // Capture starts before the LogFile exists and ends after it is gone, so the last line can
    // show that the terminal takes information again even after a quiet log.
    testing::internal::CaptureStderr();
    {
      eng::LogFile log(verbose);
      eng::LogInfo("before the file %d", 1);
      eng::LogWarning("a warning before the file");
      // The message brings its own newline and the expected text has just one for it, so no blank
      // line may follow.
      eng::LogInfo("a line that ends in a newline\n");
      ASSERT_TRUE(log.Open(path));
      eng::LogInfo("after the file");
      eng::LogError("an error");
    }
    eng::LogInfo("the terminal again once the log is gone");
    const std::string terminal = testing::internal::GetCapturedStderr();
    const std::string quiet = "[warning] a warning before the file\n[error] an error\n";
    const std::string all =
        "[info] before the file 1\n[warning] a warning before the file\n[info] a line that ends in a newline\n"
        "[info] after the file\n[error] an error\n";
    EXPECT_EQ(terminal, (verbose ? all : quiet) + "[info] the terminal again once the log is gone\n");
    EXPECT_EQ(Slurp(path), all) << "the file has every line, in order, one line each";
    std::filesystem::remove(path);
  }
}

TEST(LogFile, AFileThatCannotBeWrittenIsSaidOnceAndNothingIsHeld) {
  testing::internal::CaptureStderr();
  {
    eng::LogFile log(false);
    eng::LogInfo("held");
    EXPECT_FALSE(log.Open("/nonexistent-folder/stompede.log"));
    eng::LogInfo("dropped");
  }
  const std::string terminal = testing::internal::GetCapturedStderr();
  EXPECT_NE(terminal.find("[warning] cannot write the log file /nonexistent-folder/stompede.log"), std::string::npos)
      << terminal;
  EXPECT_EQ(terminal.find("held"), std::string::npos) << terminal;
  EXPECT_EQ(terminal.find("dropped"), std::string::npos) << terminal;
}

TEST(LogFile, OnlyTheLastLinesWaitForTheFile) {
  const std::string path = Scratch("held");
  {
    eng::LogFile log(false);
    for (size_t i = 0; i < eng::LogFile::kHeldLines + 5; ++i) eng::LogInfo("line %zu", i);
    ASSERT_TRUE(log.Open(path));
  }
  const std::string text = Slurp(path);
  EXPECT_EQ(text.rfind("[info] line 5\n", 0), 0u) << "the oldest five went";
  EXPECT_NE(text.find("line " + std::to_string(eng::LogFile::kHeldLines + 4) + "\n"), std::string::npos);
  std::filesystem::remove(path);
}

}  // namespace
