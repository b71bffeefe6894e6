// A testlib checker with no rule of its own: testlib opens the files by its
// own argument rules (registerTestlibCmd), and the verdict class and message
// come from the environment (PROBE_CLASS: 0 ok, 1 wa, 2 pe, 3 fail;
// PROBE_MESSAGE), so that testlib itself writes the exit status, the
// standard error and the result file that checker-testlib must match.
#include "testlib.h"

#include <cstdlib>
#include <string>

int main(int argc, char *argv[]) {
    registerTestlibCmd(argc, argv);
    const char *cls = std::getenv("PROBE_CLASS");
    const char *msg = std::getenv("PROBE_MESSAGE");
    std::string message = msg != NULL ? msg : "";
    switch (cls != NULL ? std::atoi(cls) : 3) {
    case 0:
        // testlib fails an accepted output that has unread data ("Extra
        // information in the output file"); the probe reads nothing itself.
        while (!ouf.seekEof()) {
            ouf.readLine();
        }
        quitf(_ok, "%s", message.c_str());
    case 1:
        quitf(_wa, "%s", message.c_str());
    case 2:
        quitf(_pe, "%s", message.c_str());
    default:
        quitf(_fail, "%s", message.c_str());
    }
}
