#include "cli_test.h"
