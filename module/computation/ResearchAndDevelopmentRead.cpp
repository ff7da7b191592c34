#include "computation/ResearchAndDevelopmentRead.h"

int CT600ReadResearchAndDevelopment(int /*code*/, bool /*force*/) { return 1; }
