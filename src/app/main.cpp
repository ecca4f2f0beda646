#include "app/run.h"

int main() { return orvane::run(); }
