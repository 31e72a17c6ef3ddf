/*
 * Runs the server's command line on the process's standard streams and returns its status.
 */
#include <iostream>

#include "server/ServerCli.h"

int main(int argc, char** argv) { return Vell::Server::RunServerCli(argc, argv, std::cin, std::cout, std::cerr); }
