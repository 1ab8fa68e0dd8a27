#pragma once

// The application: builds the main window and runs it until it is closed.

namespace quillet {

class Prompter;

class CMainApp {
public:
    // Runs the main window modally with the given prompter; needs a QApplication. Returns the exit
    // status: 0 however the window was closed, as closing it is the normal end of the program.
    int InitInstance(Prompter& prompter);
};

} // namespace quillet
