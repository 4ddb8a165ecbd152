// The list forms of the collision queries: every instance a query finds goes
// into a ds_list of the game's, by id, in the order found or nearest first.
#pragma once

#include "world/Instance_Commands.h"

class CDS_List;

// Appends the ids of the matches to the list as reals, after what it holds:
// in the order found, or (ordered) by the distance of each instance's position
// from (px, py), nearest first, matches at equal distance in no particular order.
void DsList_AddInstanceIds(const InstanceMatches& found, CDS_List* list, float px, float py, bool ordered);
