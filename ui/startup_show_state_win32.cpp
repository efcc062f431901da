/*
 * Reads the show command Windows handed this process at start and maps its maximized and
 * minimized-without-activation cases onto StartupShowState, anything else to Normal.
 */
#include "startup_show_state.h"

#include <windows.h>

namespace rodozez {

StartupShowState StartupShowStateOfProcess() noexcept {
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    // wShowWindow carries nothing unless this flag is set, so without it the answer is Normal.
    if ((info.dwFlags & STARTF_USESHOWWINDOW) == 0)
        return StartupShowState::Normal;
    switch (info.wShowWindow) {
    case SW_SHOWMAXIMIZED:
        return StartupShowState::Maximized;
    case SW_SHOWMINNOACTIVE:
        return StartupShowState::MinimizedWithoutActivation;
    default:
        return StartupShowState::Normal;
    }
}

} // namespace rodozez
