// standin_server: plays the site's server on 127.0.0.1 for tests and the demo.
#include "core/standin_server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <pthread.h>

namespace {

// Printed on standard output for --help and on standard error after a usage error. A new option
// needs its lines here as well as a branch in main.
const char* kUsage =
    "usage: standin_server [options]\n"
    "  --lines N            number of API lines (default 3)\n"
    "  --port-base P        lines on P, P+1, ...; the file server after them (default: free "
    "ports)\n"
    "  --ca-out FILE        write the CA certificate (PEM) to FILE\n"
    "  --certs DIR          take ca.pem, server.pem, server.key from DIR (made there if missing)\n"
    "  --log FILE           append the request log to FILE as JSON lines\n"
    "  --fixtures DIR       demo content folder\n"
    "  --probe I=SETTING       probe behaviour of line I: 200, 204, 404, none, slow[:MS]\n"
    "  --fault PATH=SETTING    fault of a route, e.g. /api/home/config=refusal:维护中 or "
    "*=delay:500\n"
    "                       (also /upload/image, /upload/video and /r2/ for the pre-signed PUT)\n"
    "  --demo on|off        all operations over the demo content, its pictures and videos\n"
    "                       (default on; off serves only the probe, the configuration and the "
    "user)\n"
    "  --media DIR          folder of the demo videos (demo.mp4, hls/)\n"
    "  --newer-version on|off  a version notice newer than the client (default off; POST\n"
    "                       /admin/version {\"newer\":true} switches it while running)\n"
    "Environment: ORVANE_STANDIN_FAULTS=\"PATH=SETTING;PATH=SETTING\" sets faults as --fault\n"
    "does (entries separated by ';' or line breaks), before the --fault options.\n"
    "Demo accounts: lin_xiaoyu, chen_mo (creator), zhao_ran, su_wan88, zhou_ye, xu_an66 (asks\n"
    "before the club prices), series_buyer, series_short, series_plain, ... with the password\n"
    "orvane123 (the name may be typed without its underscore, as the client must);\n"
    "registration makes more.\n"
    "No mail leaves it: each e-mail code is written to the standard error and listed by GET\n"
    "/admin/mail on the file server.\n"
    "POST /admin/chat {\"user\":\"lin_xiaoyu\",\"picture\":\"800_5000000\"} (or \"message\":TEXT)\n"
    "adds a service-desk message to that user's chat.\n"
    "Prints one JSON line with its addresses, then serves until SIGINT or SIGTERM.\n";

// Returns the exit status, 2, so that main can return the call itself; a server that fails to
// start ends with 1 instead.
int usageError(const std::string& message) {
    std::cerr << "standin_server: " << message << "\n" << kUsage;
    return 2;
}

// Accepts whole decimal numbers from 0 to 65535, the range of a port, and leaves out unchanged on
// failure. Callers narrow the range further where they need to.
bool toInt(const std::string& text, int& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The end pointer must have reached the terminator, so "80x" is refused. Empty text needs its
    // own test, because there the end pointer stands on the terminator too.
    if (text.empty() || *end != '\0' || errno != 0 || v < 0 || v > 65535)
        return false;
    out = int(v);
    return true;
}

bool splitAssign(const std::string& text, std::string& left, std::string& right) {
    // Splits at the first '=', so the right side may hold more of them: "/a=refusal:x=y" gives
    // "/a" and "refusal:x=y". An empty left side is refused, an empty right side is passed on for
    // the setting's parser to judge.
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    left = text.substr(0, eq);
    right = text.substr(eq + 1);
    return true;
}

} // namespace

// Gathers settings from the environment and then the command line, checks them, starts the server
// and waits for a stop signal. Nothing is started until every option has been accepted. Faults and
// probes are collected in lists first, because faults need the server object and probes need the
// final number of lines.
int main(int argc, char** argv) {
    StandinServer::Options options;
    std::vector<std::pair<std::string, Fault>> faults;
    std::vector<std::pair<int, ProbeBehaviour>> probes;

    // The environment reaches the stand-in where no one writes its command line: the demo
    // script starts it, and a fault set this way shows a failure on screen.
    if (const char* env = std::getenv("ORVANE_STANDIN_FAULTS")) {
        std::string why;
        const auto list = Fault::parseList(env, &why);
        if (!list)
            return usageError("bad ORVANE_STANDIN_FAULTS: " + why);
        // The list begins with the environment's entries and --fault appends to it, so the command
        // line's faults are set after them.
        faults = *list;
    }

    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            std::cout << kUsage;
            return 0;
        }
        // Every option past this point takes a value, so a flag at the end of the line is an
        // error, even an unknown one. The value is taken as it stands, also when it begins with
        // "--".
        if (i + 1 >= argc)
            return usageError("missing value after " + flag);
        const std::string value = argv[++i];
        if (flag == "--lines") {
            // toInt comes first in the condition, so the range is tested only on a number it has
            // stored.
            if (!toInt(value, options.lines) || options.lines < 1 || options.lines > 64)
                return usageError("--lines needs a number from 1 to 64");
        } else if (flag == "--port-base") {
            if (!toInt(value, options.portBase) || options.portBase < 1)
                return usageError("--port-base needs a port number");
        } else if (flag == "--ca-out") {
            options.caOut = value;
        } else if (flag == "--certs") {
            options.certsDir = value;
        } else if (flag == "--log") {
            options.logFile = value;
        } else if (flag == "--demo") {
            if (value != "on" && value != "off")
                return usageError("--demo needs on or off");
            options.demo = value == "on";
        } else if (flag == "--newer-version") {
            if (value != "on" && value != "off")
                return usageError("--newer-version needs on or off");
            options.newerVersion = value == "on";
        } else if (flag == "--media") {
            options.mediaDir = value;
        } else if (flag == "--fixtures") {
            options.fixturesDir = value;
        } else if (flag == "--probe") {
            std::string line, setting;
            int index = 0;
            // A value that doesn't split gives an empty optional, the same result as a setting
            // that doesn't parse, so one test below covers both.
            const auto p = splitAssign(value, line, setting) ? ProbeBehaviour::parse(setting)
                                                             : std::optional<ProbeBehaviour>();
            if (!p || !toInt(line, index))
                return usageError("bad --probe " + value);
            // Not checked against the number of lines yet, since --lines may follow later on the
            // command line.
            probes.emplace_back(index, *p);
        } else if (flag == "--fault") {
            std::string path, setting, why;
            if (!splitAssign(value, path, setting))
                return usageError("bad --fault " + value);
            const auto f = Fault::parse(setting, &why);
            if (!f)
                return usageError("bad --fault " + value + ": " + why);
            faults.emplace_back(path, *f);
        } else {
            return usageError("unknown option " + flag);
        }
    }
    for (const auto& [index, p] : probes) {
        if (index >= options.lines)
            return usageError("--probe names line " + std::to_string(index) + " of " +
                              std::to_string(options.lines));
        // Grows the list just far enough: a first --probe 2=404 makes three entries, and 0 and 1
        // keep their default value. A later --probe for the same line overwrites the earlier one.
        if (options.probes.size() <= size_t(index))
            options.probes.resize(size_t(index) + 1);
        options.probes[size_t(index)] = p;
    }

    // Blocked before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit this mask from the one that creates them. A stop signal that arrives while
    // the server is starting stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed raises SIGPIPE, which would end the process by
    // default; ignored, the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    options.mailToConsole = true;
    StandinServer server(options);
    // Set before the start, so that the first request already meets them.
    for (const auto& [path, f] : faults)
        server.faults().set(path, f);
    std::string error;
    if (!server.start(&error)) {
        std::cerr << "standin_server: " << error << "\n";
        return 1;
    }
    // Written only after a successful start, so whoever reads the line knows the server is up. The
    // flush of endl matters when the output is a pipe, where the line would otherwise sit in the
    // buffer while the program waits.
    std::cout << server.addressesJson() << std::endl;

    int received = 0;
    // Holds the main thread until SIGINT or SIGTERM comes. The signal is taken here as a plain
    // return, not in a handler, so the stop below runs as ordinary code.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
