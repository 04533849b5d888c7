// reference.c's job in a program linked as tovaline is: with C++'s standard library and
// Boost.JSON, fully statically. Every such program pays their start-up before main (static
// initialisers, the exit handlers they register), whatever it then does; the difference between
// this program and reference.c linked statically on its own is that share.
#include <boost/json.hpp>

extern "C" int referenceMain(void);

int main(int argc, char** argv) {
    // Never taken in the benchmark: it only makes the parser part of the program.
    if (argc > 1) {
        boost::json::error_code error;
        boost::json::parse(argv[1], error);
        return error ? 1 : 0;
    }
    return referenceMain();
}
