// A program as the process tests run it: the product's own record with the tests'
// editor (a native child window that paints) in place of the skin editor.

#include "tests/app/TestPluginGUI.h"

#include TEST_PROGRAM_HEADER

int main(int argc, char** argv)
{
    Orvel::App::SProgramSetup setup = TEST_PROGRAM_SETUP();
    setup.product.createProductGUI = []() -> Orvel::Audio::Plugin::IPluginGUI* {
        return new Orvel::Tests::CTestPluginGUI;
    };
    return Orvel::App::ProgramMain(argc, argv, setup);
}
