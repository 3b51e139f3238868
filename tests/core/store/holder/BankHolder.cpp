// A second program on a bank: opens the bank named by its argument, prints "open" (or the message that
// refused it) and keeps the bank until a line arrives on its standard input or it is killed.
#include "core/bank/OpenBank.h"
#include "core/bank/Module1.h"
#include "support/ProgramBank.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    quor::test::ProgramBank().DBPath = QString::fromLocal8Bit(argv[1]);
    const quor::BankOpenResult opened = quor::OpenDB(quor::test::ProgramBank());
    const bool open = opened.opened;
    const QString said = opened.message;
    std::printf("%s\n", open ? "open" : qPrintable(said));
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    quor::CloseDB(quor::test::ProgramBank());
    return open ? 0 : 1;
}
