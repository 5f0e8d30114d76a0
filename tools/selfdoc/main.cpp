// selfdoc: makes self-displaying documents for DOS and reads them back.
#include "cli_app.h"

int main(int argc, char** argv) { return selfdoc::RunCommandLine(argc, argv); }
