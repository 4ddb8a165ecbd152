// The test entry's watch on the end of the program: a copy of this program,
// started to run one test that ends the process in its middle, fails and
// names that test, however it ends and with whatever status the code under
// test chose; a test that says it may end the process ends it with its own
// status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Platform_Process.h"
#include "support/HangBound.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

extern char** environ;

namespace {

constexpr const char* kHowVariable = "ORBIT_END_INSIDE_TEST";
constexpr const char* kAllowedVariable = "ORBIT_END_INSIDE_TEST_ALLOWED";

// In the copy: ends the process as the variable says, inside this test.
void EndAsTold(const std::string& how)
{
    if (std::getenv(kAllowedVariable) != nullptr) TestProgram_AllowEnd();
    if (how == "runtime") Platform_Exit(0);
    std::exit(how == "exit-5" ? 5 : 0);
}

} // namespace

TEST(ProgramEnd, AnEndInsideATestFailsTheProgramAndNamesTheTest)
{
    if (const char* how = std::getenv(kHowVariable)) EndAsTold(how);

    const std::string name = "ProgramEnd.AnEndInsideATestFailsTheProgramAndNamesTheTest";
    struct Case {
        const char* how;
        bool allowed;
        int status;
    } cases[] = {
        {"runtime", false, kProgramEndedEarlyStatus},  // the runtime's own end, as a headless run makes it
        {"exit", false, kProgramEndedEarlyStatus},
        {"exit-5", false, kProgramEndedEarlyStatus},
        {"exit", true, 0},
        {"exit-5", true, 5},
    };
    TempFolder folder{"program_end"};
    for (const Case& c : cases) {
        const std::string label = std::string(c.how) + (c.allowed ? " allowed" : "");
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
        environment.push_back(std::string(kHowVariable) + "=" + c.how);
        if (c.allowed) environment.push_back(std::string(kAllowedVariable) + "=1");
        std::vector<char*> envp;
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe";
        std::string filter = "--gtest_filter=" + name;
        char* argv[] = {program.data(), filter.data(), nullptr};
        const std::string said = folder.Join("said.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0) << label;
        int status = 0;
        pid_t ended = 0;
        WaitUntil([&] { return (ended = waitpid(child, &status, WNOHANG)) != 0; }, std::chrono::milliseconds(10));
        if (ended == 0) kill(child, SIGKILL);
        ASSERT_EQ(ended, child) << label << ": the copy did not end";
        ASSERT_TRUE(WIFEXITED(status)) << label << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << label;
        const bool named = TempFolder::Read(said).find("ended while " + name + " ran") != std::string::npos;
        EXPECT_EQ(named, !c.allowed) << label << ":\n" << TempFolder::Read(said);
    }
}
