#include "Korvelin.h"

int main(int argc, char *argv[])
{
    return Korvelin(argc, argv);
}
