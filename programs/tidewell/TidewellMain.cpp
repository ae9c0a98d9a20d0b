// Tidewell as a standalone program.

#include "programs/tidewell/TidewellProduct.h"

int main(int argc, char** argv)
{
    return Orvel::App::ProgramMain(argc, argv, MakeTidewellSetup());
}
