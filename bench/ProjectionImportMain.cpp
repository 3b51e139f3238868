// The program of the paper import figures while they run on their own (see bench/CMakeLists.txt).
#include "bench/BenchProgram.h"

int main(int argc, char** argv)
{
    quor::bench::Program program(argc, argv, {quor::bench::ProgramNeeds::Office::Yes});
    return program.run();
}
