// A second program on a bank: opens the bank named by its argument, prints "open" (or the box that
// refused it) and keeps the bank until a line arrives on its standard input or it is killed.
#include "core/BankState.h"
#include "core/Module1.h"
#include "platform/ui/MessageBoxes.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    quor::ui::ScriptedMessageBoxes boxes{quor::ui::Answer::Ok};
    quor::DBPath = QString::fromLocal8Bit(argv[1]);
    const bool open = quor::OpenDB();
    const QString said = boxes.shown().isEmpty() ? QString() : boxes.shown().first().text;
    std::printf("%s\n", open ? "open" : qPrintable(said));
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    quor::CloseDB();
    return open ? 0 : 1;
}
