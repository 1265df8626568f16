#pragma once
// Starting external programs: always a program and a list of arguments, never
// a command line for a shell, so no name or text can add commands.

#include <string>
#include <vector>

namespace zk350 {

struct ProgramStart {
    std::string program;
    std::vector<std::string> arguments;
    std::string workingFolder;  // empty: the current folder
};

// Starts the program without waiting for it; false when it could not start.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder = {});

// Splits a text into arguments as a command line would (blanks separate,
// double quotes group, "" inside quotes is one quote). Nothing is expanded.
std::vector<std::string> SplitArguments(const std::string& text);

// While alive, StartProgram records every start instead of starting anything,
// and answers with `result`.
class ScopedProgramStarter {
public:
    explicit ScopedProgramStarter(bool result = true);
    ~ScopedProgramStarter();
    ScopedProgramStarter(const ScopedProgramStarter&) = delete;
    ScopedProgramStarter& operator=(const ScopedProgramStarter&) = delete;

    const std::vector<ProgramStart>& Starts() const { return starts_; }
    bool Start(ProgramStart start);

private:
    bool result_;
    std::vector<ProgramStart> starts_;
    ScopedProgramStarter* previous_;
};

}  // namespace zk350
