// The program's entry: the window on the main thread, the program body on its own thread.
#include "main/main_program.h"
#include "platform/backends.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    catch_end_signals();
    return run_window(argc, argv, MainProgram);
}
