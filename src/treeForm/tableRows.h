#pragma once
// The table rows made from a query's stored rows: rules rows of three texts, unifier rows of
// four texts with the term of the node they name.

#include "platform/ui/tableedControl.h"
#include "platform/ui/treeViewControl.h"
#include "treeForm/rowStore.h"

#include <vector>

namespace treeFormCore {

using tableRow = platform::tableedControl::row;

// One table row per stored row of three texts; other rows are passed over.
std::vector<tableRow> ruleTableRows(const rowStore& rows);

// One table row per stored row of four texts A, B, C, D: A, B, "->", C and the term: D when it
// begins with "[", else the one-line text of the subtree of item C. Raises when C is not an
// unsigned 32-bit number or not an item of the tree, whatever D is; other rows are passed over.
std::vector<tableRow> unifierTableRows(const rowStore& rows, const platform::treeViewControl& tree);

} // namespace treeFormCore
