// Start-up: the time from exec to the first expose of the program's window, for the editor and
// for a Qt hello-world window built beside it, on a private Xvfb with the openbox window manager
// (a desktop's path: the window manager reparents and maps the window, the server exposes it).
// Also counts the shared objects the process has mapped when its window is exposed.
//
// Skipped when Xvfb or openbox is not installed. Figures mean something in a Release build.

#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (!dir.empty() && access((dir + '/' + tool).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

using Environment = std::vector<std::pair<std::string, std::string>>;

pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const Environment& env) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    for (const auto& [name, value] : env)
        setenv(name.c_str(), value.c_str(), 1);
    // Quiet children: their output is not the benchmark's.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
}

void stop(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A private X server with openbox on it, for the whole run.
struct Desktop {
    pid_t xvfb = -1;
    pid_t wm = -1;
    std::string display;
    Display* x = nullptr;
    std::string home;

    bool start(std::string& why) {
        for (const char* tool : {"Xvfb", "openbox"})
            if (!onPath(tool)) {
                why = std::string(tool) + " is not installed";
                return false;
            }
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        xvfb = fork();
        if (xvfb == 0) {
            close(fds[0]);
            dup2(fds[1], 3);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1366x768x24",
                   "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        // Xvfb picks a free display and writes its number.
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            why = "Xvfb did not start";
            return false;
        }
        display = ':' + number;
        x = XOpenDisplay(display.c_str());
        // A window asked about may be gone already (BadWindow): its answer is just empty.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (!x) {
            why = "cannot open " + display;
            return false;
        }
        wm = spawn("openbox", {}, {{"DISPLAY", display}});
        // openbox has taken the screen once it names itself on the root window.
        const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; i < 200; ++i) {
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char* data = nullptr;
            const bool ok = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False,
                                               XA_WINDOW, &type, &format, &n, &after,
                                               &data) == Success && n == 1;
            if (data)
                XFree(data);
            if (ok)
                break;
            usleep(50000);
        }
        char dir[] = "/tmp/bench_startup.XXXXXX";
        if (!mkdtemp(dir))
            return false;
        home = dir;
        XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
        XSync(x, False);
        return true;
    }

    ~Desktop() {
        if (x)
            XCloseDisplay(x);
        if (wm > 0)
            stop(wm);
        if (xvfb > 0)
            stop(xvfb);
        if (!home.empty())
            std::system(("rm -rf '" + home + "'").c_str());
    }

    long windowPid(Window w) const {
        const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(x, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n,
                               &after, &data) == Success &&
            n == 1 && format == 32)
            pid = *reinterpret_cast<long*>(data);
        if (data)
            XFree(data);
        return pid;
    }
};

Desktop* desktop = nullptr;
std::string desktopError;

// The shared objects mapped into process `pid`.
int sharedObjects(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos)
            files.insert(path);
    }
    return int(files.size());
}

struct Start {
    double seconds = 0;
    int libraries = 0;
};

// Runs `program` and waits for the first expose of a window of its own.
std::optional<Start> startOnce(const std::string& program, const Environment& extra) {
    Display* x = desktop->x;
    // Events of earlier runs are not this one's.
    XSync(x, True);
    Environment env{{"DISPLAY", desktop->display},
                    {"QT_QPA_PLATFORM", "xcb"},
                    {"HOME", desktop->home},
                    {"XDG_CONFIG_HOME", desktop->home + "/config"},
                    {"XDG_STATE_HOME", desktop->home + "/state"},
                    {"XDG_CACHE_HOME", desktop->home + "/cache"}};
    env.insert(env.end(), extra.begin(), extra.end());
    const auto t0 = Clock::now();
    const pid_t pid = spawn(program, {}, env);
    std::optional<Start> result;
    const auto deadline = t0 + std::chrono::seconds(20);
    while (!result && Clock::now() < deadline) {
        if (!XPending(x)) {
            pollfd p{ConnectionNumber(x), POLLIN, 0};
            poll(&p, 1, 50);
            continue;
        }
        XEvent e;
        XNextEvent(x, &e);
        if (e.type == CreateNotify) {
            // Every new top-level window: the program's own show their first expose to us too.
            const Window w = e.xcreatewindow.window;
            XSelectInput(x, w, ExposureMask);
            // Read late (this process waited for the CPU), the window may have been mapped and
            // exposed before the selection: then the moment it is seen mapped stands for its
            // first expose, a little late and never early.
            XWindowAttributes a;
            if (XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable &&
                desktop->windowPid(w) == pid) {
                const auto t1 = Clock::now();
                result = Start{std::chrono::duration<double>(t1 - t0).count(), sharedObjects(pid)};
            }
        } else if (e.type == Expose && desktop->windowPid(e.xexpose.window) == pid) {
            const auto t1 = Clock::now();
            result = Start{std::chrono::duration<double>(t1 - t0).count(), sharedObjects(pid)};
        }
    }
    stop(pid);
    return result;
}

void run(benchmark::State& state, const std::string& program, const Environment& extra = {}) {
    if (!desktop) {
        state.SkipWithError(("skipped: " + desktopError).c_str());
        return;
    }
    double libraries = 0;
    for (auto _ : state) {
        const std::optional<Start> s = startOnce(program, extra);
        if (!s) {
            state.SkipWithError("no window was exposed within 20 s");
            return;
        }
        state.SetIterationTime(s->seconds);
        libraries = s->libraries;
    }
    state.counters["shared_objects"] = libraries;
}

void BM_StartupHelloWorld(benchmark::State& state) {
    run(state, UTAMARK_HELLO);
}
void BM_StartupEditor(benchmark::State& state) {
    run(state, UTAMARK_EDITOR);
}
// The editor as it started when libmpv and FFmpeg were linked into it: the playback and decoding
// modules loaded by the dynamic linker before main, with all they need.
void BM_StartupEditorEngineAtExec(benchmark::State& state) {
    run(state, UTAMARK_EDITOR, {{"LD_PRELOAD", UTAMARK_ENGINE_MODULES}});
}

BENCHMARK(BM_StartupHelloWorld)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartupEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartupEditorEngineAtExec)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Desktop d;
    if (d.start(desktopError))
        desktop = &d;
    benchmark::RunSpecifiedBenchmarks();
    desktop = nullptr;
    benchmark::Shutdown();
    return 0;
}
