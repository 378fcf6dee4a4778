// anvil: the game's executable.
#include "app/App.h"

int main(int argc, char** argv) { return anvil::RunApp(argc, argv); }
