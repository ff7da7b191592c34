#include "records/pages/losses/CrossBorderRoyalties.h"

void FreeCrossBorderRoyalties(CT600CrossBorderRoyalties& block) {
    while (block.rows != nullptr) {
        CT600CrossBorderRoyaltyNode* next = block.rows->next;
        delete block.rows;
        block.rows = next;
    }
}
