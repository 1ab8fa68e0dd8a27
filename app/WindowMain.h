#pragma once

// Starting the program as a window.

#include <optional>
#include <string>

namespace quillet {

// Opens the main window and returns the exit status when it is closed. Where no display can be opened,
// prints one line saying so, pointing to the command line, and returns a non-zero status.
int runWindow(int argc, char** argv);

// Why no window can be opened here, as one line for the user; nullopt when a display is there (or the
// user chose a platform with QT_QPA_PLATFORM, which is then theirs to get right).
std::optional<std::string> missingDisplayReason();

} // namespace quillet
