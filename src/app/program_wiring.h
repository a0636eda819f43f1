#pragma once

/// Wires the program once, before start-up: the router's page for every route name whose screen
/// exists, the shell's tab pages, and the service client's token-invalid dialog.
void wireProgram();
