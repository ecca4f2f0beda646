// The stand-in of the program that the shell module's link is checked
// against (src/shell/CMakeLists.txt): it is only linked, never run.
int main() { return 0; }
