#pragma once
// How the launcher asked the program to show its main window.

namespace rodozez {

enum class StartupShowState { Normal, Maximized, MinimizedWithoutActivation };

// What the program was started with. Only Windows passes a show command to a program; every
// other platform answers Normal.
StartupShowState StartupShowStateOfProcess() noexcept;

} // namespace rodozez
