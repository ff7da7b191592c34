/*
 * The readers ignore their argument and return 1; freeing a directors list does nothing.
 */
#include "schedules/DirectorsAndLeasedCars.h"

int ReadDirectorsRemunerationDetails(int /*code*/) { return 1; }
int ReadDirectorsRemuneration(int /*code*/) { return 1; }
int ReadDirectorsReconciliation(int /*code*/) { return 1; }

void FreeDirectorsList(CT600DirectorNode* /*head*/, bool /*version2*/) {}
