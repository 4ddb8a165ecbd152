// The process entry of Orbit Courier.
#include "shell/Run_Main.h"

int main(int argc, char** argv)
{
    return Run_Main(argc, argv);
}
