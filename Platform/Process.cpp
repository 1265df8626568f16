/*
 * Starts detached programs through QProcess, or hands the request to the ScopedProgramStarter in
 * force. Starters form a stack through g_starter: each remembers the one before it and puts it
 * back when destroyed, so they must end in reverse order of creation.
 */
#include "Platform/Process.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace zk350 {
namespace {
ScopedProgramStarter* g_starter = nullptr;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder) {
    // Asked before the check for an empty program, so such a start is recorded too and gets the
    // starter's result.
    if (g_starter) return g_starter->Start({program, arguments, workingFolder});
    if (program.empty()) return false;
    QStringList args;
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(args);
    if (!workingFolder.empty()) process.setWorkingDirectory(QString::fromStdString(workingFolder));
    // The program reads end of file at once instead of sharing the host's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

std::vector<std::string> SplitArguments(const std::string& text) {
    const QStringList parts = QProcess::splitCommand(QString::fromStdString(text));
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(parts.size()));
    for (const QString& p : parts) out.push_back(p.toStdString());
    return out;
}

ScopedProgramStarter::ScopedProgramStarter(bool result) : result_(result), previous_(g_starter) {
    g_starter = this;
}

ScopedProgramStarter::~ScopedProgramStarter() { g_starter = previous_; }

bool ScopedProgramStarter::Start(ProgramStart start) {
    starts_.push_back(std::move(start));
    return result_;
}

}  // namespace zk350
