// The body of the program thread: start-up, then the restart loop.
#pragma once

void MainProgram();
