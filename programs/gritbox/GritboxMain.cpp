// Gritbox as a standalone program.

#include "programs/gritbox/GritboxProduct.h"

int main(int argc, char** argv)
{
    return Orvel::App::ProgramMain(argc, argv, MakeGritboxSetup());
}
