// promo-server: the cross-promotion feeds of assets/crosspromo/server on loopback.
#include <string>
#include <vector>

#include "promo_server.hpp"

int main(int argc, char** argv) { return promo_server::RunCommandLine({argv + 1, argv + argc}); }
