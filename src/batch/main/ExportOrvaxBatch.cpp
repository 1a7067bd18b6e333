// ExportOrvaxBatch: the operator's job unattended (see batch/BatchRun.h).
#include <iostream>

#include "batch/BatchRun.h"
#include "platform/Utf8Console.h"

int main(int argc, char** argv) {
    const Utf8Console console;
    BatchRun run(std::cout, std::cerr);
    return run.main(argc, argv);
}
