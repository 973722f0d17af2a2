// Interim version of the pause page, enough to go on with the next pass until the full version lands.
#include "main/procedures.h"

bool PausePage() { return false; }
