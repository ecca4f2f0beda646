#pragma once

namespace orvane {

// From now on Qt's warnings and errors go to the program's log instead of the
// terminal, which in a quiet build (a release) shows only what the program
// says to the user. A fatal message still reaches the terminal: Qt ends the
// program with it. Before the application object, main thread.
void send_qt_messages_to_log();

}  // namespace orvane
