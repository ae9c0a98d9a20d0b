#pragma once

// Gritbox's product record: its DSP core, editor, product and package descriptions,
// options and JACK client name, as the program entry takes them.

#include "app/ProgramMain.h"

Orvel::App::SProgramSetup MakeGritboxSetup();
