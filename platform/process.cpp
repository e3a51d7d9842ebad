// Started programs on QProcess::startDetached. A detached program is not our
// child, so whether it still runs is read from /proc; its start time, taken
// when it was started, tells it from a later program given the same id.
#include "platform/process.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sched.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

struct PlatformProcess {
    qint64 pid = 0;
    unsigned long long start_ticks = 0;  // 0 when /proc could not tell
};

namespace {

// State letter and start time (field 22) of /proc/<pid>/stat; false when the
// process does not exist.
bool read_stat(qint64 pid, char* state, unsigned long long* start_ticks) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    if (!f) return false;
    std::string line;
    std::getline(f, line);
    // The command name in parentheses may hold blanks: fields follow its ')'.
    size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    rest >> field;  // field 3, the state
    if (field.empty()) return false;
    *state = field[0];
    for (int i = 4; i < 22 && rest >> field; ++i) {
    }
    unsigned long long ticks = 0;
    if (!(rest >> ticks)) return false;
    *start_ticks = ticks;
    return true;
}

}  // namespace

PlatformProcess* platform_process_start(std::string_view program, std::string_view folder,
                                        const std::vector<std::string>& args, int timeout_ms) {
    (void)timeout_ms;  // startDetached returns once the program has been executed or failed
    if (program.empty()) return nullptr;
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    qint64 pid = 0;
    const QString prog = QString::fromUtf8(program.data(), static_cast<qsizetype>(program.size()));
    const QString dir = QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size()));
    if (!QProcess::startDetached(prog, list, dir, &pid) || pid <= 0) return nullptr;
    auto* p = new PlatformProcess;
    p->pid = pid;
    char state = 0;
    if (!read_stat(pid, &state, &p->start_ticks)) p->start_ticks = 0;
    return p;
}

bool platform_process_running(const PlatformProcess* process) {
    if (!process || process->pid <= 0) return false;
    char state = 0;
    unsigned long long ticks = 0;
    if (!read_stat(process->pid, &state, &ticks)) return false;
    if (state == 'Z' || state == 'X') return false;
    return process->start_ticks == 0 || ticks == process->start_ticks;
}

long platform_process_id(const PlatformProcess* process) {
    return process ? static_cast<long>(process->pid) : 0;
}

void platform_process_terminate(PlatformProcess* process) {
    if (platform_process_running(process)) ::kill(static_cast<pid_t>(process->pid), SIGKILL);
}

void platform_process_close(PlatformProcess* process) {
    delete process;
}

std::string platform_find_on_path(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::istringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty() || dir[0] != '/') continue;  // relative entries are not trusted
        std::string candidate = dir + "/" + std::string(name);
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

int platform_usable_processors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
