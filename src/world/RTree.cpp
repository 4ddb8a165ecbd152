// The collision tree's instantiation, compiled once here.
#include "world/RTree.h"

template class RTree<CInstance*, int, float, 6, 2>;
