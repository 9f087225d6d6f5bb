/*
 * Passes the command line to programEntry and returns its exit code.
 */
#include "app/ProgramEntry.h"

int main(int argc, char **argv)
{
    return programEntry(argc, argv);
}
