#pragma once
// Generated derivations as stored rows, in the row orders a prover may send them, with or
// without rows that can never be placed.

#include "treeForm/rowStore.h"

#include <QString>
#include <cstdint>

namespace treeFormTest {

enum class shape { chain, bushy, wide };
enum class rowOrder { parentsFirst, random, deepestFirst, childrenFirst };

struct derivationRecipe {
    shape form = shape::bushy;
    rowOrder order = rowOrder::parentsFirst;
    bool badRows = false;
    int nodes = 200;
    std::uint32_t seed = 1;
};

treeFormCore::rowStore derivationRows(const derivationRecipe& recipe);

QString name(shape s);
QString name(rowOrder o);

} // namespace treeFormTest
