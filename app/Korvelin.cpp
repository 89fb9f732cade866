#include "Korvelin.h"

#include <QApplication>

int Korvelin(int argc, char *argv[])
{
    QApplication application(argc, argv);
    return 0;
}
