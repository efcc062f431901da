#include "startup_show_state.h"

namespace rodozez {

// No show command reaches a program here: the window manager decides.
StartupShowState StartupShowStateOfProcess() noexcept {
    return StartupShowState::Normal;
}

} // namespace rodozez
