// The desktop's browser, through xdg-open.
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "platform/Device.h"
#include "platform/Log.h"

namespace platform {

bool LaunchBrowser(const std::string& url) {
    // No shell: the address is one argument of xdg-open.
    pid_t pid = 0;
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("Device::OpenURL()[ xdg-open could not be started ] : " + url);
        return false;
    }
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}

}  // namespace platform
