// pulpline: plays the game in a window, or headless with --headless.
#include <iostream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"

// Bad arguments end with code 2 and the usage on standard error. Parsing comes before the help
// test, so --help beside an unknown flag is still an error.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    pulpline::Options options;
    std::string error;
    if (!pulpline::ParseOptions(args, options, error)) {
        std::cerr << "pulpline: " << error << "\n" << pulpline::UsageLine() << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << pulpline::UsageLine() << "\n";
        return 0;
    }
    return pulpline::RunGame(options, std::cout);
}
